// The host never deletes its plug-ins: the plug-in library's unloading at exit does, after the
// application object and the logging system have gone. The built plug-in, loaded the way the
// host loads it and with a result screen still open, must let the process end cleanly.
#include <QApplication>
#include <QPluginLoader>

#include <cstdio>

#include "KUIInterface.h"

class Relay : public QObject
{
    Q_OBJECT
signals:
    void sigSendUIMessage(TProtocol protocol);
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TProtocol::registerMetaType();
    QObject *pPlugin = nullptr;
    {
        QPluginLoader loader(QStringLiteral(TW_BIN_DIR "/libSnapgrab.so"));
        pPlugin = loader.instance();
    }
    KUIInterface *pInterface = qobject_cast<KUIInterface *>(pPlugin);
    Relay relay;
    if (!pInterface || !pInterface->connectFromKUIEventDispatcherHelper(&relay)) {
        fprintf(stderr, "FAIL: the plug-in did not load\n");
        return 1;
    }
    emit relay.sigSendUIMessage(TProtocol(0, 2, EKAddStickerResult, QStringLiteral("3,name")));
    printf("1 passed, 0 failed\n");
    return 0;
}

#include "tst_snapgrab_exit.moc"
