#include "ModuleEventRecord.h"

#include <QJsonDocument>

#include <limits>

ModuleEventRecord::ModuleEventRecord(const QString &category, const QString &action)
    : Category(category), Action(action)
{
}

void ModuleEventRecord::setData(const QString &type, const QByteArray &data)
{
    Type = type;
    // With the size given, a zero byte does not end the text.
    Data = QString::fromLatin1(data.constData(), data.size());
}

void ModuleEventRecord::setData(const QString &type, QDataStream &stream)
{
    qint32 unused = 0;
    quint32 count = 0;
    stream >> unused >> count;
    QByteArray bytes;
    // The count comes from outside: read in chunks, so a count larger than the stream (or
    // beyond what a byte array holds) yields what is there instead of a huge allocation.
    const quint32 maxCount = quint32(std::numeric_limits<int>::max() - 32);
    quint32 remaining = stream.status() == QDataStream::Ok ? qMin(count, maxCount) : 0;
    while (remaining > 0) {
        const int chunk = int(qMin<quint32>(remaining, 64 * 1024));
        const int before = bytes.size();
        bytes.resize(before + chunk);
        const int got = stream.readRawData(bytes.data() + before, chunk);
        bytes.resize(before + (got < 0 ? 0 : got));
        if (got < chunk)
            break;
        remaining -= quint32(chunk);
    }
    setData(type, bytes);
}

void ModuleEventRecord::insertExtra(const QString &key, int value) { Extra.insert(key, value); }
void ModuleEventRecord::insertExtra(const QString &key, short value) { Extra.insert(key, int(value)); }
void ModuleEventRecord::insertExtra(const QString &key, long value) { Extra.insert(key, QString::number(value)); }
void ModuleEventRecord::insertExtra(const QString &key, float value) { Extra.insert(key, double(value)); }
void ModuleEventRecord::insertExtra(const QString &key, double value) { Extra.insert(key, value); }
void ModuleEventRecord::insertExtra(const QString &key, char value)
{
    // The char's signed value widened to 16 bits: 0x80..0xFF become U+FF80..U+FFFF.
    const ushort code = ushort(short(static_cast<signed char>(value)));
    Extra.insert(key, QString(QChar(code)));
}
void ModuleEventRecord::insertExtra(const QString &key, const QString &value) { Extra.insert(key, value); }
void ModuleEventRecord::insertExtra(const QString &key, bool value) { Extra.insert(key, value); }
void ModuleEventRecord::insertExtra(const QString &key, const QJsonArray &value) { Extra.insert(key, value); }

QJsonObject ModuleEventRecord::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("Category"), Category);
    json.insert(QStringLiteral("Action"), Action);
    if (!Type.isEmpty()) {
        json.insert(QStringLiteral("Type"), Type);
        json.insert(QStringLiteral("Data"), Data);
    }
    json.insert(QStringLiteral("Extra"), Extra);
    return json;
}

QString ModuleEventRecord::toString() const
{
    return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}
