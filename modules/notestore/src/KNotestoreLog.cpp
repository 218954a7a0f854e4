#include "KNotestoreLog.h"

#include "tw/repeatlog.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace notestore {

namespace {
QJsonValue cutTexts(const QJsonValue &value)
{
    if (value.isString()) {
        const QByteArray utf8 = value.toString().toUtf8();
        if (std::size_t(utf8.size()) <= OutsideTextLimit)
            return value;
        return QString::fromStdString(outsideText(utf8));
    }
    if (value.isObject())
        return outsideTextsCut(value.toObject());
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &item : value.toArray())
            out.append(cutTexts(item));
        return out;
    }
    return value;
}
} // namespace

std::string outsideText(const QByteArray &text)
{
    return tw::log::cutText(text.constData(), std::size_t(text.size()), OutsideTextLimit);
}

std::string outsideText(const std::string &text)
{
    return tw::log::cutText(text, OutsideTextLimit);
}

std::string outsideText(const QString &text)
{
    return outsideText(text.toUtf8());
}

QJsonObject outsideTextsCut(const QJsonObject &json)
{
    QJsonObject out;
    for (auto it = json.begin(); it != json.end(); ++it)
        out.insert(it.key(), cutTexts(it.value()));
    return out;
}

log4cxx::LoggerPtr logger()
{
    static const log4cxx::LoggerPtr s_logger = log4cxx::Logger::getLogger("Notestore");
    return s_logger;
}

KScopeLog::KScopeLog(const char *name) : m_pName(name)
{
    LOG4CXX_DEBUG(logger(), "******" << m_pName << " in ******");
}

KScopeLog::~KScopeLog()
{
    LOG4CXX_DEBUG(logger(), "******" << m_pName << " out ******");
}

} // namespace notestore
