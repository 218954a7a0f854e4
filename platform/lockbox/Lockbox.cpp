/*
 * Seals and opens byte buffers with AES-128-CBC through OpenSSL's EVP interface, and keeps the
 * 16-byte key inside the object until the destructor wipes it. newInstance is the only way to
 * build a box, and it refuses a key of any other length, so m_key always holds exactly kBlock
 * bytes. encrypt writes the IV block followed by the padded ciphertext, and decrypt reads the
 * first block back as its IV, so the two share that layout. Both append to the caller's vector,
 * and only after every EVP step has succeeded.
 */
#include "Lockbox.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {
// AES block size in bytes, which here is also the key length and the IV length.
constexpr std::size_t kBlock = 16;

// Frees the EVP context on every return path, early failures included; ctx is null when allocation
// failed, and both callers check for that before using it.
struct CipherCtx
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};
} // namespace

std::shared_ptr<Lockbox> Lockbox::newInstance(const std::string &key)
{
    if (key.size() != kBlock)
        return {};
    return std::shared_ptr<Lockbox>(new Lockbox(key));
}

std::string Lockbox::configuredKey()
{
    if (const char *key = std::getenv("TARNWELL_CONFIG_KEY"); key && *key)
        return key;
    if (const char *file = std::getenv("TARNWELL_CONFIG_KEY_FILE"); file && *file) {
        std::ifstream in(file);
        std::string line;
        if (in && std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return line;
        }
    }
    return {};
}

Lockbox::Lockbox(const std::string &key)
{
    // Reads exactly kBlock bytes; newInstance has already checked the length, so the read never
    // runs past the end of the string.
    std::memcpy(m_key, key.data(), kBlock);
}

Lockbox::~Lockbox()
{
    OPENSSL_cleanse(m_key, sizeof m_key);
}

bool Lockbox::decrypt(const unsigned char *data, std::size_t length, std::vector<unsigned char> &out) const
{
    // The IV plus at least one block, whole blocks only.
    if (!data || length < 2 * kBlock || length % kBlock != 0)
        return false;
    CipherCtx c;
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_128_cbc(), nullptr, m_key, data) != 1)
        return false;
    // Sized to the whole input, which is more room than the output needs: the IV block is never
    // decrypted, and the padding removes at least one byte.
    std::vector<unsigned char> plain(length);
    int n = 0;
    int tail = 0;
    if (EVP_DecryptUpdate(c.ctx, plain.data(), &n, data + kBlock, int(length - kBlock)) != 1
        || EVP_DecryptFinal_ex(c.ctx, plain.data() + n, &tail) != 1) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return false;
    }
    // Only n + tail bytes are plaintext, because DecryptFinal has already stripped the padding;
    // the rest of the buffer is wiped below, on this path as on the failure path.
    out.insert(out.end(), plain.begin(), plain.begin() + n + tail);
    OPENSSL_cleanse(plain.data(), plain.size());
    return true;
}

bool Lockbox::encrypt(const unsigned char *data, std::size_t length, std::vector<unsigned char> &out) const
{
    unsigned char iv[kBlock];
    if (RAND_bytes(iv, sizeof iv) != 1)
        return false;
    return encrypt(data, length, iv, out);
}

bool Lockbox::encrypt(const unsigned char *data, std::size_t length, const unsigned char *iv,
                      std::vector<unsigned char> &out) const
{
    if ((!data && length) || !iv)
        return false;
    CipherCtx c;
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_128_cbc(), nullptr, m_key, iv) != 1)
        return false;
    // Holds the IV, the input and one whole block of slack, because PKCS#7 always adds 1 to 16
    // bytes: 20 input bytes seal to 16 + 32 = 48.
    std::vector<unsigned char> sealed(kBlock + length + kBlock);
    std::memcpy(sealed.data(), iv, kBlock);
    int n = 0;
    int tail = 0;
    if (EVP_EncryptUpdate(c.ctx, sealed.data() + kBlock, &n, data, int(length)) != 1
        || EVP_EncryptFinal_ex(c.ctx, sealed.data() + kBlock + n, &tail) != 1)
        return false;
    out.insert(out.end(), sealed.begin(), sealed.begin() + kBlock + n + tail);
    return true;
}

std::string Lockbox::toHex(const std::vector<unsigned char> &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 0xF];
    }
    return text;
}
