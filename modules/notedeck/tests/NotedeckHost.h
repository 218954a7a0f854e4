#pragma once
// Loads the real Notedeck module the way Corvane does and reaches the stand-in UI plug-ins
// it loaded from the test program's folder (the application folder).

#include <QCoreApplication>
#include <QImage>
#include <QPluginLoader>
#include <QVariantList>

#include "BaseModule.h"

namespace NotedeckHost {

inline BaseModule *loadModule()
{
    QPluginLoader loader(QStringLiteral(TW_BIN_DIR "/Notedeck"));
    QObject *instance = loader.instance();
    if (!instance)
        qWarning() << loader.errorString();
    return qobject_cast<BaseModule *>(instance);
}

// The instance the host got for that plug-in file (Qt keeps one per file).
inline QObject *plugin(const QString &baseName)
{
    QPluginLoader loader(QCoreApplication::applicationDirPath() + QLatin1Char('/') + baseName);
    return loader.instance();
}

inline void send(QObject *plugin, int dest, int major, const QString &string, const QImage &image = QImage())
{
    QMetaObject::invokeMethod(plugin, "send", Qt::DirectConnection, Q_ARG(int, dest), Q_ARG(int, major),
                              Q_ARG(QString, string), Q_ARG(QImage, image));
}

inline QVariantList received(QObject *plugin)
{
    QVariantList list;
    QMetaObject::invokeMethod(plugin, "received", Qt::DirectConnection, Q_RETURN_ARG(QVariantList, list));
    return list;
}

inline void clearReceived(QObject *plugin)
{
    QMetaObject::invokeMethod(plugin, "clearReceived", Qt::DirectConnection);
}

inline QStringList fixtureLog() { return qApp->property("uiFixtureLog").toStringList(); }
inline void clearFixtureLog() { qApp->setProperty("uiFixtureLog", QStringList()); }

} // namespace NotedeckHost
