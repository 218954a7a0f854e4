// Decryption of the sealed service configuration.
#include "KStickerUtils.h"

#include "KNotestoreLog.h"

#include <Lockbox.h>

#include <openssl/crypto.h>

// The hexadecimal digits are joined in pairs into bytes, which are decrypted with the configured
// key. The text ends at the first zero byte and is read as UTF-8, and the decrypted bytes are
// overwritten before they are freed. Empty input, no key or a failed decryption all give "". An
// odd digit count leaves the last digit unused: "4a1" yields only the byte 0x4a.
QString KStickerUtils::aesDecrypt(const QByteArray &hexText)
{
    LOG4CXX_DEBUG(notestore::logger(), "******KStickerUtils::aesDecrypt in ******");
    // Pairs of hexadecimal digits; anything else (line breaks, spaces) is skipped.
    QByteArray bin;
    bin.reserve(hexText.size() / 2);
    // First digit of the pair being built, or -1 when no digit is pending.
    int high = -1;
    for (const char c : hexText) {
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            // The first digit is the high half: 'a' then '1' gives 10 << 4 | 1 = 0xa1.
            bin.append(char(high << 4 | v));
            high = -1;
        }
    }
    if (bin.isEmpty())
        return QString();

    const std::shared_ptr<Lockbox> box = Lockbox::newInstance(Lockbox::configuredKey());
    // A null instance means no usable key: this is logged and "" returned.
    if (!box) {
        LOG4CXX_WARN(notestore::logger(), "KStickerUtils::aesDecrypt: no configuration key of 16 characters is set");
        return QString();
    }
    std::vector<unsigned char> out;
    if (!box->decrypt(reinterpret_cast<const unsigned char *>(bin.constData()), size_t(bin.size()), out))
        return QString();
    // Zero bytes after the text do not reach the string.
    size_t length = 0;
    while (length < out.size() && out[length] != 0)
        ++length;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(out.data()), int(length));
    OPENSSL_cleanse(out.data(), out.size());
    LOG4CXX_DEBUG(notestore::logger(), "******KStickerUtils::aesDecrypt out ******");
    return text;
}
