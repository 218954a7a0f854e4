/*
 * A value type for one lesson: id, name, type, period and state. It keeps Qt-string accessors over
 * std::string storage and offers JSON output and equality. It is registered as a Qt metatype so it
 * can travel inside QVariant.
 */
#pragma once
// One lesson subject (for example "数学") as the service configuration and t_lesson give it.

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <string>

class KLesson
{
public:
    KLesson() = default;
    // nState defaults to 0, matching a default-constructed lesson.
    KLesson(int nId, const QString &strName, const QString &strType, const QString &strPeriod, int nState = 0);

    int id() const { return m_nId; }
    void setId(int nId) { m_nId = nId; }
    // Each getter builds a new QString from the stored UTF-8 on every call, and each setter
    // converts back to UTF-8.
    QString name() const { return QString::fromStdString(m_strName); }
    void setName(const QString &strName) { m_strName = strName.toStdString(); }
    QString type() const { return QString::fromStdString(m_strType); }
    void setType(const QString &strType) { m_strType = strType.toStdString(); }
    QString period() const { return QString::fromStdString(m_strPeriod); }
    void setPeriod(const QString &strPeriod) { m_strPeriod = strPeriod.toStdString(); }
    int state() const { return m_nState; }
    void setState(int nState) { m_nState = nState; }

    // {"id": number, "lesson": name, "type", "period", "state": number}
    QJsonObject toJson() const;

    bool operator==(const KLesson &other) const;

private:
    int m_nId = 0;
    std::string m_strName;
    std::string m_strType;
    std::string m_strPeriod;
    int m_nState = 0;
};

Q_DECLARE_METATYPE(KLesson)
