/*
 * Holds five object-storage strings: endpoint, access key id, access key secret, bucket name and
 * region. Each has a getter and a setter, and nothing is checked on the way in.
 */
#pragma once
// Object-storage settings of the sticker service, filled from the service configuration.

#include <string>

class KOssConfig
{
public:
    // Getters return copies, so a value a caller keeps does not change when a setter runs later.
    std::string endpoint() const { return m_strEndpoint; }
    std::string accessKeyId() const { return m_strAccessKeyId; }
    std::string accessKeySecret() const { return m_strAccessKeySecret; }
    std::string bucketName() const { return m_strBucketName; }
    std::string region() const { return m_strRegion; }   // kept, used by no call

    void setEndpoint(const std::string &value) { m_strEndpoint = value; }
    void setAccessKeyId(const std::string &value) { m_strAccessKeyId = value; }
    void setAccessKeySecret(const std::string &value) { m_strAccessKeySecret = value; }
    void setBucketName(const std::string &value) { m_strBucketName = value; }
    void setRegion(const std::string &value) { m_strRegion = value; }

private:
    std::string m_strEndpoint;
    std::string m_strAccessKeyId;
    std::string m_strAccessKeySecret;
    std::string m_strBucketName;
    std::string m_strRegion;
};
