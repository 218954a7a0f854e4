#pragma once
// Usage-event reporter: report() queues an event and returns at once; a worker thread of the
// library signs each event and posts it as an HTML form to the statistics endpoint, one at a
// time, in the order reported. Callers hold the process-wide instance from getInstance().

#include <QJsonObject>
#include <QString>

#include <memory>

#if defined(TRACEMARK_LIBRARY)
#define TRACEMARK_EXPORT __attribute__((visibility("default")))
#else
#define TRACEMARK_EXPORT
#endif

class TRACEMARK_EXPORT Tracemark
{
public:
    virtual ~Tracemark();

    virtual void setUrl(const QString &url) = 0;
    virtual void setSecret(const QString &secret) = 0;
    virtual void setAppName(const QString &appName) = 0;
    // With the stored application name.
    virtual void report(const QString &eventId, const QJsonObject &property) = 0;
    virtual void report(const QString &appName, const QString &eventId, const QJsonObject &property) = 0;

    // The shared instance, created (and its worker started) on first use.
    static std::shared_ptr<Tracemark> getInstance();
    // Forgets the shared instance; it ends when the last copy a caller holds goes. Always false.
    static bool destroyInstance();

    // Longest wait for the answer to one post (default 30 s). A post that fails or gets no
    // answer in that time is dropped, not sent again; destroying the instance lets a post in
    // progress finish for at most 1.5 s, then abandons it.
    static void setPostTimeoutMs(int ms);
    static int postTimeoutMs();
    // Most events waiting to be posted (default 1000); when more come, the oldest are dropped
    // and counted in the log.
    static void setQueueLimit(int n);
    static int queueLimit();
};
