#include "KStickerApp.h"

#include <UpdateCommand.h>

#include <tw/logsetup.h>

int main(int argc, char *argv[])
{
    // Before anything logs: no configuration from the working folder, early lines to stderr.
    tw::log::installEarlySetup();

    KStickerApp app(argc, argv);
    qputenv("QT_BEARER_POLL_TIMEOUT", QByteArray::number(-1));
    if (!app.checkSingleInstance(QStringLiteral("ani.gtd.ntncqjan.qznlihbc.qtspw")))
        return 1;

    app.initApp();
    app.setAppName(QStringLiteral("Tarnwell"));
    app.startService(QStringLiteral("VeskAppLoaderService"));
    app.initLog();
    app.setQuitOnLastWindowClosed(false);

    const QString strColor = QStringLiteral("#36c681");
    checkUpdate(false, QStringLiteral("Tarnwell"), QStringLiteral("3"), strColor, strColor, strColor);

    return app.exec();
}
