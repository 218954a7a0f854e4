/*
 * Defines the lazily created process-wide instance, copying of the four cached machine figures,
 * and conversion between an int and up to four little-endian bytes.
 */
#include "Hostkit.h"

#include <algorithm>

Hostkit *Hostkit::m_pInstance = nullptr;

// Windows' socket library is started and stopped around its use; Linux sockets need neither,
// so copies and destruction keep their meaning without them.
Hostkit::Hostkit() = default;

// Copies only the cached figures; the instance pointer is static and stays shared.
Hostkit::Hostkit(const Hostkit &other)
    : m_strCpuInfo(other.m_strCpuInfo)
    , m_strOsVersion(other.m_strOsVersion)
    , m_strDiskDriveSN(other.m_strDiskDriveSN)
    , m_strMainBoardModel(other.m_strMainBoardModel)
{
}

Hostkit::~Hostkit() = default;

Hostkit &Hostkit::operator=(const Hostkit &other)
{
    if (this != &other) {
        m_strCpuInfo = other.m_strCpuInfo;
        m_strOsVersion = other.m_strOsVersion;
        m_strDiskDriveSN = other.m_strDiskDriveSN;
        m_strMainBoardModel = other.m_strMainBoardModel;
    }
    return *this;
}

Hostkit *Hostkit::getInstance()
{
    if (!m_pInstance)
        m_pInstance = new Hostkit();
    return m_pInstance;
}

int Hostkit::byteArrayToInt(unsigned char *data, int len)
{
    // Bytes {0x34, 0x12} with len 2 give 0x1234; bytes past the fourth are ignored.
    const int n = std::min(len, 4);
    unsigned int value = 0;
    for (int i = 0; i < n; ++i)
        value |= static_cast<unsigned int>(data[i]) << (8 * i);
    return static_cast<int>(value);
}

void Hostkit::intToByteArray(int value, unsigned char *buf, int len)
{
    const int n = std::min(len, 4);
    const unsigned int bits = static_cast<unsigned int>(value);
    // Byte i takes bits 8i to 8i+7; with len above 4, buf past its fourth byte is left untouched.
    for (int i = 0; i < n; ++i)
        buf[i] = static_cast<unsigned char>((bits >> (8 * i)) & 0xFFu);
}
