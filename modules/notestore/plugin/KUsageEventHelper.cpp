#include "KUsageEventHelper.h"

#include "JsonConfigFile.h"
#include "KNotestoreLog.h"
#include "KStickerUtils.h"
#include "Tracemark.h"

#include <QDebug>
#include <QJsonObject>

#include <atomic>
#include <mutex>

#include "tw/repeatlog.h"

namespace {

const char *const kAppName = "Tarnwell";

QString readSetting(const char *key, const char *fallbackVariable)
{
    const QString strPath = KStickerUtils::getInstance()->getAppDataDir(QStringLiteral("\\Veyra\\Tarnwell\\config\\"))
        + QStringLiteral("buryingpoint.json");
    JsonConfigFile config;
    if (config.readJsonFile(strPath.toStdWString())) {
        const QString strValue = QString::fromStdString(config.getJsonString("BuryingPoint", key));
        if (!strValue.isEmpty())
            return strValue;
    }
    return qEnvironmentVariable(fallbackVariable);
}

struct SubjectRow
{
    const char *text;
    const char *viewId;
    const char *selectId;
};

const SubjectRow kSubjects[] = {
    {"语文", "tarnwell_viewChinese", "tarnwell_selectChinese"},
    {"数学", "tarnwell_viewMath", "tarnwell_selectMath"},
    {"外语", "tarnwell_viewEnglish", "tarnwell_selectEnglish"},
    {"其他", "tarnwell_viewother", "tarnwell_selectother"},
    {"值日", "tarnwell_viewduty", "tarnwell_selectduty"},
    {"通知", "tarnwell_viewnotify", "tarnwell_selectnotify"},
};

// Set by endReporter(): the process is ending and no reporter is made again.
std::mutex g_endMutex;
bool g_bEnded = false;   // under g_endMutex
tw::log::RepeatedLine g_logDroppedLate;

// The reporter, or none once it has been ended (the late event is dropped and counted).
std::shared_ptr<Tracemark> reporter(const QString &usageId)
{
    {
        // Checked and made under one lock: endReporter() cannot come in between.
        std::lock_guard<std::mutex> lock(g_endMutex);
        if (!g_bEnded)
            return Tracemark::getInstance();
    }
    std::uint64_t n = 0;
    if (g_logDroppedLate.occur(&n))
        LOG4CXX_INFO(notestore::logger(), "usage event " << notestore::outsideText(usageId)
                                              << " dropped: the reporter has ended (" << n << " so far)");
    return nullptr;
}

} // namespace

KUsageEventHelper::KUsageEventHelper()
{
    init();
}

void KUsageEventHelper::init()
{
    std::shared_ptr<Tracemark> pReporter;
    {
        // Not in a process whose reporter has ended.
        std::lock_guard<std::mutex> lock(g_endMutex);
        if (g_bEnded)
            return;
        pReporter = Tracemark::getInstance();
    }
    pReporter->setUrl(readReportUrl());
    pReporter->setSecret(readReportSecret());
    pReporter->setAppName(QString::fromLatin1(kAppName));
    pReporter->report(QString::fromLatin1(kAppName), QStringLiteral("app_launch"), QJsonObject());
}

void KUsageEventHelper::endReporter()
{
    // The reporter's own teardown (a short grace for a post in progress, then a cancel) needs
    // the HTTP client's threads, which the process's exit handlers take away. A handler still
    // running must not make a new one then.
    {
        std::lock_guard<std::mutex> lock(g_endMutex);
        g_bEnded = true;
    }
    Tracemark::destroyInstance();
}

void KUsageEventHelper::report(const QString &usageId)
{
    qDebug() << QString::fromStdString(notestore::outsideText(usageId));
    holdForTest();
    if (const std::shared_ptr<Tracemark> pReporter = reporter(usageId))
        pReporter->report(QString::fromLatin1(kAppName), usageId, QJsonObject());
}

QString KUsageEventHelper::subjectUsageId(const QString &subject, bool bSelect)
{
    for (const SubjectRow &row : kSubjects) {
        if (subject.contains(QString::fromUtf8(row.text)))
            return QString::fromLatin1(bSelect ? row.selectId : row.viewId);
    }
    return QString();
}

void KUsageEventHelper::reportViewSubject(const QString &subject)
{
    qDebug() << QString::fromStdString(notestore::outsideText(subject));
    const QString strId = subjectUsageId(subject, false);
    holdForTest();
    if (strId.isEmpty())
        return;
    if (const std::shared_ptr<Tracemark> pReporter = reporter(strId))
        pReporter->report(QString::fromLatin1(kAppName), strId, QJsonObject());
}

void KUsageEventHelper::reportSelectSubject(const QString &subject)
{
    qDebug() << QString::fromStdString(notestore::outsideText(subject));
    const QString strId = subjectUsageId(subject, true);
    holdForTest();
    if (strId.isEmpty())
        return;
    if (const std::shared_ptr<Tracemark> pReporter = reporter(strId))
        pReporter->report(QString::fromLatin1(kAppName), strId, QJsonObject());
}

QString KUsageEventHelper::readReportUrl()
{
    return readSetting("url", "TARNWELL_STATS_URL");
}

QString KUsageEventHelper::readReportSecret()
{
    return readSetting("secret", "TARNWELL_STATS_SECRET");
}

namespace {
std::atomic<void (*)()> g_fnHold{nullptr};
} // namespace

void KUsageEventHelper::holdForTest()
{
    if (void (*fnHold)() = g_fnHold)
        fnHold();
}

extern "C" Q_DECL_EXPORT void notestoreHoldUsageEvents(void (*fnHold)())
{
    g_fnHold = fnHold;
}
