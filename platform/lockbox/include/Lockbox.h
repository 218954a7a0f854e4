#pragma once
// AES-128-CBC with PKCS#7 padding; the sealed form is the 16-byte IV followed by the ciphertext.
// The key is a setting (see configuredKey): the source holds none.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class Lockbox
{
public:
    // A box for a 16-byte key; empty when the key has another length.
    static std::shared_ptr<Lockbox> newInstance(const std::string &key);

    // The service-configuration key: $TARNWELL_CONFIG_KEY, else the first line of the file that
    // $TARNWELL_CONFIG_KEY_FILE names; "" when neither is set.
    static std::string configuredKey();

    ~Lockbox();
    Lockbox(const Lockbox &) = delete;
    Lockbox &operator=(const Lockbox &) = delete;

    // IV + ciphertext in; the plain bytes are appended to out. False (out unchanged) when the
    // data is cut short, not whole blocks, or the padding does not check out (wrong key).
    bool decrypt(const unsigned char *data, std::size_t length, std::vector<unsigned char> &out) const;
    // Plain bytes in; a fresh random IV and the ciphertext are appended to out.
    bool encrypt(const unsigned char *data, std::size_t length, std::vector<unsigned char> &out) const;
    // Same, with a given 16-byte IV (for reproducible tests).
    bool encrypt(const unsigned char *data, std::size_t length, const unsigned char *iv,
                 std::vector<unsigned char> &out) const;

    // Lower-case hexadecimal text of bytes (the form sealed documents travel in).
    static std::string toHex(const std::vector<unsigned char> &bytes);

private:
    explicit Lockbox(const std::string &key);
    unsigned char m_key[16];
};
