/*
 * Builds the school side of the model's tests under XDG_DATA_HOME: a log4cxx file log, the model's
 * config, log and storage paths, and JSON configuration files. It also writes the management
 * agent's registry identity and a service document carrying the loopback peers' URLs and storage
 * credentials. seal() encrypts that document with the test key and hex-encodes it. Small pictures
 * and their encoded bytes serve as sticker data.
 */
#pragma once
// Test helper: the school's servers as loopback peers, the configuration files that point at
// them, the device identity of the management agent and a sealed service configuration.

#include <tw/peers.h>
#include <tw/registry.h>

#include <Lockbox.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QString>

#include <log4cxx/helpers/properties.h>
#include <log4cxx/propertyconfigurator.h>

namespace classroom {

// The key seal() encrypts with.
inline const char *const ConfigKey = "tw-test-key-0123";   // 16 characters, tests only
inline const char *const Bucket = "tarnwell-test";
// Registry key under the current user where seedDevice() writes the agent's identity.
inline const char *const AgentKey = "Software\\Brennic\\Fleetdesk\\Appconfig";

// Every log line (INFO and up, message only) into a new file of that name in the current folder.
// With a size ("1MB"), the file rolls as the product's log does, keeping one old file.
inline void logToFile(const QString &name, const std::string &maxFileSize = std::string())
{
    log4cxx::helpers::Properties props;
    props.setProperty(LOG4CXX_STR("log4j.rootLogger"), LOG4CXX_STR("INFO, F"));
    // Without a size the file just grows; with one it rolls over, keeping a single backup.
    if (maxFileSize.empty()) {
        props.setProperty(LOG4CXX_STR("log4j.appender.F"), LOG4CXX_STR("org.apache.log4j.FileAppender"));
    } else {
        props.setProperty(LOG4CXX_STR("log4j.appender.F"), LOG4CXX_STR("org.apache.log4j.RollingFileAppender"));
        props.setProperty(LOG4CXX_STR("log4j.appender.F.MaxFileSize"), maxFileSize);
        props.setProperty(LOG4CXX_STR("log4j.appender.F.MaxBackupIndex"), LOG4CXX_STR("1"));
    }
    props.setProperty(LOG4CXX_STR("log4j.appender.F.File"), QDir::current().absoluteFilePath(name).toStdString());
    // Each run starts the file empty, and every line reaches the disk at once, so a test can read
    // it right away.
    props.setProperty(LOG4CXX_STR("log4j.appender.F.Append"), LOG4CXX_STR("false"));
    props.setProperty(LOG4CXX_STR("log4j.appender.F.ImmediateFlush"), LOG4CXX_STR("true"));
    props.setProperty(LOG4CXX_STR("log4j.appender.F.layout"), LOG4CXX_STR("org.apache.log4j.PatternLayout"));
    // Message and line end only, so tests match lines without timestamps or levels.
    props.setProperty(LOG4CXX_STR("log4j.appender.F.layout.ConversionPattern"), LOG4CXX_STR("%m%n"));
    log4cxx::PropertyConfigurator::configure(props);
}

inline QString configDir()
{
    // An unset XDG_DATA_HOME yields a path from the root, "/Veyra/Tarnwell/config/".
    return qEnvironmentVariable("XDG_DATA_HOME") + "/Veyra/Tarnwell/config/";
}

// The model's log as written so far.
inline QString logText()
{
    QFile file(qEnvironmentVariable("XDG_DATA_HOME") + "/Veyra/Tarnwell/log/Tarnwell.log");
    // With no log yet the open fails and readAll() gives nothing, so the text is "".
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

inline QString storageDir()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + "/Veyra/Tarnwell/FileStorage/";
}

inline bool writeJson(const QString &name, const QJsonObject &json)
{
    QDir().mkpath(configDir());
    // QSaveFile writes a temporary file that commit() renames into place, so a reader never sees a
    // half-written file. A failed write makes commit() return false.
    QSaveFile file(configDir() + name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(json).toJson());
    return file.commit();
}

inline QJsonObject readJson(const QString &name)
{
    QFile file(configDir() + name);
    // A missing file gives an empty object, and so does text that is not a JSON object.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// requestConfig.json pointing at the peers, and the files the service writes into.
inline bool writeConfigFiles(const tw::peers::PeersProcess &peers)
{
    // The && chain stops at the first failed write, so later files are then not written. Stickers
    // are kept one day (retentionDays 1).
    return writeJson("requestConfig.json",
                     QJsonObject{{"network", QJsonObject{{"serverURL", peers.deviceUrl() + "/bbs"},
                                                         {"configURL", peers.configUrl() + "/service.dat"}}}})
        && writeJson("fileConfig.json", QJsonObject{{"fileConfig", QJsonObject{{"retentionDays", 1}}},
                                                    {"network", QJsonObject{{"doRequestURL", ""}}}})
        && writeJson("appConfig.json", QJsonObject{{"AddSticker", QJsonObject{{"terminalExist", 0}}}});
}

inline void seedDevice(const QString &deviceCode)
{
    using tw::registry::Hive;
    // Five string values; only the device code changes between tests.
    tw::registry::writeString(Hive::CurrentUser, AgentKey, "schoolCode", "SC-0042");
    tw::registry::writeString(Hive::CurrentUser, AgentKey, "schoolName", "Tarnwell Demo School");
    tw::registry::writeString(Hive::CurrentUser, AgentKey, "deviceCode", deviceCode.toStdString());
    tw::registry::writeString(Hive::CurrentUser, AgentKey, "deviceName", "Room 101 board");
    tw::registry::writeString(Hive::CurrentUser, AgentKey, "deviceType", "Classboard");
}

inline QJsonArray sixSubjects()
{
    const char *const names[] = {"语文", "数学", "外语", "其他", "值日", "通知"};
    QJsonArray list;
    // Ids 1 to 6, with picClass "period1" to "period6" in the same order.
    for (int i = 0; i < 6; ++i)
        list.append(QJsonObject{{"id", i + 1}, {"picTypeName", QString::fromUtf8(names[i])},
                                {"picClassName", "class"}, {"picClass", QStringLiteral("period%1").arg(i + 1)}});
    return list;
}

inline QJsonObject serviceDocument(const tw::peers::PeersProcess &peers, const QString &bucket = Bucket)
{
    // Retention "30" days, a doRequestUrl on the device peer under "/ad", and storage at the
    // peer's endpoint with its key pair. The bucket defaults to Bucket, so a test can pass another
    // name.
    return QJsonObject{{"delTime", "30"},
                       {"doRequestUrl", peers.deviceUrl() + "/ad"},
                       {"oss", QJsonObject{{"ossEndPoint", peers.storageEndpoint()},
                                           {"ossAccessKeyId", QString::fromLatin1(peers.accessKeyId())},
                                           {"ossAccessKeySecret", QString::fromLatin1(peers.accessKeySecret())},
                                           {"ossBucketName", bucket},
                                           {"ossRegion", "loopback"}}},
                       {"picType", sixSubjects()}};
}

// The hexadecimal text of the document sealed with the test key.
inline QByteArray seal(const QByteArray &plain)
{
    // The output is the hexadecimal form that aesDecrypt parses back into bytes.
    const auto box = Lockbox::newInstance(ConfigKey);
    std::vector<unsigned char> out;
    box->encrypt(reinterpret_cast<const unsigned char *>(plain.constData()), size_t(plain.size()), out);
    return QByteArray::fromStdString(Lockbox::toHex(out));
}

inline QByteArray seal(const QJsonObject &json)
{
    // The JSON is sealed in compact form, with no whitespace.
    return seal(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

inline QByteArray encoded(const QImage &image, const char *format = "JPG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The default format is "JPG". If saving fails, the bytes stay empty.
    image.save(&buffer, format);
    return bytes;
}

inline QImage picture(int w = 64, int h = 48)
{
    // A solid RGB32 picture, 64 × 48 unless sized otherwise.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(30, 140, 90));
    return image;
}

} // namespace classroom
