#pragma once
// Shared by the settings plug-in's tests: the settings file, the stand-in updater in the
// application folder and the command it was started with, the versioned product program.
#include "StubRecord.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>

namespace pptest {

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

// The "Topic" section with these texts, beside a section that must survive every save.
inline QByteArray settingsText(const QString &red, const QString &green, const QString &blue,
                               const QString &transparent)
{
    const QJsonObject o{{"Topic", QJsonObject{{"TopicColor_Red", red}, {"TopicColor_Green", green},
                                              {"TopicColor_Blue", blue}, {"TopicTransparent", transparent}}},
                        {"Other", QJsonObject{{"keep", "me"}, {"n", 7}}}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

inline QJsonObject topicOf(const QString &path)
{
    return readJson(path).value("Topic").toObject();
}

inline QString updaterPath(const QString &appDir)
{
    return appDir + "/VeskSoftwareUpdate";
}

// A fresh stand-in updater that records each start and ends at once.
inline bool installUpdater(const QString &appDir)
{
    QFile::remove(updaterPath(appDir) + ".record");
    return installProgram(QStringLiteral(TW_STUB_RECORDER), updaterPath(appDir));
}

inline QList<StubStart> updaterStarts(const QString &appDir)
{
    return readStubStarts(updaterPath(appDir));
}

// The command of one start: its single argument must be one Base64 word. Empty when it is not.
inline QJsonObject decodeCommand(const StubStart &start, QString *text = nullptr)
{
    if (start.args.size() != 2)  // the program itself and the one argument
        return {};
    const QString arg = start.args.at(1);
    static const QRegularExpression base64(QStringLiteral("^[A-Za-z0-9+/]+={0,2}$"));
    if (!base64.match(arg).hasMatch())
        return {};
    const QByteArray json = QByteArray::fromBase64(arg.toLatin1());
    if (text)
        *text = QString::fromUtf8(json);
    return QJsonDocument::fromJson(json).object();
}

// What the settings send: automatic update on, the product's name, style "3", green everywhere.
inline QJsonObject expectedCommand(const QString &appDir, const QString &regeditVersion)
{
    const QString green = "#36c681";
    const QJsonObject property{
        {"versionInfoFilePath", appDir + "/version.ini"}, {"appname", "Tarnwell"}, {"apppath", appDir},
        {"regeditversion", regeditVersion}, {"autoupdate", true}, {"style", "3"}, {"colorType", "2"},
        {"defaultColor", green}, {"hoverColor", green}, {"disableColor", green},
        {"btnDefaultColor", green}, {"btnHoverColor", green}, {"btnDisableColor", green},
        {"backPicPath", appDir + "/update_back_pic.png"}};
    return QJsonObject{{"scenario", "ID_SCENARIO_UNKNOW"}, {"from", "ID_PC_VESKENTRANCE"},
                       {"eventid", "ID_VESKENTRANCE_UPDATE_CMD"}, {"property", property}};
}

} // namespace pptest
