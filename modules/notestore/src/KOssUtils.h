#pragma once
// Calls into the object-storage client: put one picture, fetch one object by URL. Every call
// sets the client up and releases it again, so all calls are serialised by one process-wide lock.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <string>

class KOssUtils
{
public:
    // Puts data as one object. pStop, when set during the transfer, aborts it (false).
    bool sendToOss(const std::string &endpoint, const std::string &accessKeyId, const std::string &accessKeySecret,
                   const std::string &bucketName, const std::string &objectKey, const QByteArray &data,
                   const std::atomic<bool> *pStop = nullptr);
    // The object at url (signed or public); empty on any failure.
    QByteArray loadFileDataFromOss(const QString &url, const std::atomic<bool> *pStop = nullptr);

    // "ossPoint" of an upload: the address the bucket's objects are reached under, ending in "/":
    // scheme://bucket.host/ for a named endpoint, scheme://host[:port]/bucket/ for an IP address
    // or "localhost" (the form the client then uses).
    static QString ossPoint(const QString &endpoint, const QString &bucketName);

    // Upper bound of one transfer, connect included (default 30 s).
    static void setTransferTimeoutMs(long ms);
    static long transferTimeoutMs();
};
