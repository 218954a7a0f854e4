#include "KUsageEventHelper.h"

#include "JsonConfigFile.h"
#include "KNotestoreLog.h"
#include "KStickerUtils.h"
#include "Tracemark.h"

#include <QDebug>
#include <QJsonObject>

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

} // namespace

KUsageEventHelper::KUsageEventHelper()
{
    init();
}

void KUsageEventHelper::init()
{
    const std::shared_ptr<Tracemark> reporter = Tracemark::getInstance();
    reporter->setUrl(readReportUrl());
    reporter->setSecret(readReportSecret());
    reporter->setAppName(QString::fromLatin1(kAppName));
    reporter->report(QString::fromLatin1(kAppName), QStringLiteral("app_launch"), QJsonObject());
}

void KUsageEventHelper::endReporter()
{
    // The reporter's own teardown (a short grace for a post in progress, then a cancel) needs
    // the HTTP client's threads, which the process's exit handlers take away.
    Tracemark::destroyInstance();
}

void KUsageEventHelper::report(const QString &usageId)
{
    qDebug() << QString::fromStdString(notestore::outsideText(usageId));
    Tracemark::getInstance()->report(QString::fromLatin1(kAppName), usageId, QJsonObject());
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
    if (!strId.isEmpty())
        Tracemark::getInstance()->report(QString::fromLatin1(kAppName), strId, QJsonObject());
}

void KUsageEventHelper::reportSelectSubject(const QString &subject)
{
    qDebug() << QString::fromStdString(notestore::outsideText(subject));
    const QString strId = subjectUsageId(subject, true);
    if (!strId.isEmpty())
        Tracemark::getInstance()->report(QString::fromLatin1(kAppName), strId, QJsonObject());
}

QString KUsageEventHelper::readReportUrl()
{
    return readSetting("url", "TARNWELL_STATS_URL");
}

QString KUsageEventHelper::readReportSecret()
{
    return readSetting("secret", "TARNWELL_STATS_SECRET");
}
