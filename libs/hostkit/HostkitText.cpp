/*
 * Builds the library's debug lines. boundedMessage puts one text into a pattern and caps the
 * result, debugMessage escapes the text and logs it through a fixed "%s" format, and exactPath
 * turns a path into file-system bytes, checked by decoding them back.
 */
#include "HostkitText.h"

#include <QFile>
#include <QtDebug>

#include <tw/repeatlog.h>

namespace hostkit {

QByteArray boundedMessage(const char *pattern, const QByteArray &text)
{
    QByteArray message(pattern);
    const int at = message.indexOf("%s");
    if (at >= 0)
        message.replace(at, 2, text);
    // One byte is kept back for the terminating zero, so the limit is 1023.
    const int limit = kMessageBufferSize - 1;
    if (message.size() <= limit)
        return message;
    int cut = limit;
    // Step back over continuation bytes so no character is split.
    while (cut > 0 && (static_cast<unsigned char>(message.at(cut)) & 0xC0) == 0x80)
        --cut;
    message.truncate(cut);
    return message;
}

void debugMessage(const char *pattern, const QByteArray &text)
{
    const std::string escaped = tw::log::escapeText(text.constData(), size_t(text.size()));
    qDebug("%s", boundedMessage(pattern, QByteArray::fromStdString(escaped)).constData());
}

bool exactPath(const char *call, const QString &path, QByteArray &bytes)
{
    bytes = QFile::encodeName(path);
    // The path is accepted only if the bytes decode back to the same text and hold no zero.
    if (!bytes.contains('\0') && QFile::decodeName(bytes) == path)
        return true;
    debugMessage((QByteArray(call) + ": refusing %s: not a name a file can have").constData(), path.toUtf8());
    return false;
}

} // namespace hostkit
