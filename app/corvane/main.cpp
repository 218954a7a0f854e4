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
    app.quitOnTerminationSignals();

    app.initApp();
    app.setAppName(QStringLiteral("Tarnwell"));
    app.startService(QStringLiteral("VeskAppLoaderService"));
    app.initLog();
    app.setQuitOnLastWindowClosed(false);

    const QString strColor = QStringLiteral("#36c681");
    checkUpdate(false, QStringLiteral("Tarnwell"), QStringLiteral("3"), strColor, strColor, strColor);

    const int nExitCode = app.exec();
    // The modules go now, while logging works; left to the libraries' unloading at process
    // exit they would stop their threads and log after the logging system has gone.
    app.releaseModules();
    return nExitCode;
}
