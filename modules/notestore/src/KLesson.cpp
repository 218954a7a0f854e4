/*
 * Builds a lesson from Qt strings, stored as UTF-8 std::string, and gives it back as JSON or
 * compares it field by field.
 */
#include "KLesson.h"

KLesson::KLesson(int nId, const QString &strName, const QString &strType, const QString &strPeriod, int nState)
    : m_nId(nId),
      m_strName(strName.toStdString()),
      m_strType(strType.toStdString()),
      m_strPeriod(strPeriod.toStdString()),
      m_nState(nState)
{
}

QJsonObject KLesson::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), m_nId);
    // The name goes out under the key "lesson", not "name".
    json.insert(QStringLiteral("lesson"), name());
    json.insert(QStringLiteral("type"), type());
    json.insert(QStringLiteral("period"), period());
    json.insert(QStringLiteral("state"), m_nState);
    return json;
}

bool KLesson::operator==(const KLesson &other) const
{
    // All five fields count, so two lessons with the same id but a different state are unequal.
    return m_nId == other.m_nId && m_strName == other.m_strName && m_strType == other.m_strType
        && m_strPeriod == other.m_strPeriod && m_nState == other.m_nState;
}
