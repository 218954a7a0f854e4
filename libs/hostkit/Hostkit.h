#pragma once
// Operating-system utilities for the programs of the classroom platform: one process-wide
// object whose methods read and act on the machine. No program of the suite links this
// library, so this class is its whole contract. Methods never throw; a failure shows as
// false, an empty text or collection, or the integer each method names.
//
// Not thread-safe: getInstance() and the cached figures take no lock, so create the
// instance and use it from one thread at a time.

#include "Hostkit_global.h"

#include <string>

class HOSTKIT_EXPORT Hostkit
{
public:
    Hostkit();
    Hostkit(const Hostkit &other);
    ~Hostkit();
    Hostkit &operator=(const Hostkit &other);

    // Created on first use and never destroyed.
    static Hostkit *getInstance();

    // Little-endian integer from the first min(len, 4) bytes; 0 for len <= 0.
    int byteArrayToInt(unsigned char *data, int len);
    // The min(len, 4) lowest-order bytes of value, least significant first; nothing for len <= 0.
    void intToByteArray(int value, unsigned char *buf, int len);

    // The process-wide instance; null until the first getInstance().
    static Hostkit *m_pInstance;

private:
    // Figures that never change while the machine runs: filled by the first non-empty
    // answer, asked again while empty.
    std::string m_strCpuInfo;
    std::string m_strOsVersion;
    std::string m_strDiskDriveSN;
    std::string m_strMainBoardModel;
};
