#include "KStickerApp.h"

#include <UpdateCommand.h>

#include <QFont>

#include <tw/logsetup.h>

int main(int argc, char *argv[])
{
    // Before anything logs: no configuration from the working folder, early lines to stderr.
    tw::log::installEarlySetup();

    // The environment is set here, while this is the only thread: the application object starts
    // Qt's own threads and the modules theirs, and a setenv() beside any thread's getenv() can
    // crash it.
    // Qt 5 on Wayland cannot dock, keep a window on top, read the cursor position or grab the
    // screen: where an X server is there too (Xwayland included), use it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_BEARER_POLL_TIMEOUT", QByteArray::number(-1));

    KStickerApp app(argc, argv);
    // The interface font is asked for by its Windows name; started without the project's
    // fontconfig set-up (launchers, log-in) the same text must come out.
    for (const QString &name : {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei")})
        QFont::insertSubstitutions(name, {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    if (!app.checkSingleInstance(QStringLiteral("ani.gtd.ntncqjan.qznlihbc.qtspw")))
        return 1;
    app.quitOnTerminationSignals();

    // Logging is set up before the modules load: their threads log from the moment they start.
    app.setAppName(QStringLiteral("Tarnwell"));
    app.initLog();
    app.guardExit();
    app.initApp();
    app.startService(QStringLiteral("VeskAppLoaderService"));
    app.logStartup();
    app.setQuitOnLastWindowClosed(false);

    const QString strColor = QStringLiteral("#36c681");
    checkUpdate(false, QStringLiteral("Tarnwell"), QStringLiteral("3"), strColor, strColor, strColor);

    const int nExitCode = app.exec();
    // The modules go now, while logging works; left to the libraries' unloading at process
    // exit they would stop their threads and log after the logging system has gone.
    app.endRun(nExitCode);
    return nExitCode;
}
