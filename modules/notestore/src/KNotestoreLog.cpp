/*
 * Cuts text from outside to a bounded size for logging, and supplies the module logger and the
 * scope entry and exit lines. utf8Size counts UTF-8 bytes straight from the UTF-16 units, so
 * outsideText converts only the head it needs. cutTexts walks JSON values recursively so that
 * every string at any depth is bounded.
 */
#include "KNotestoreLog.h"

#include "tw/repeatlog.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace notestore {

namespace {
// Declared ahead because cutTexts and outsideTextsCut call each other.
QJsonValue cutTexts(const QJsonValue &value);
} // namespace

std::size_t utf8Size(const QString &text)
{
    std::size_t n = 0;
    const int nUnits = text.size();
    for (int i = 0; i < nUnits; ++i) {
        // Units below 0x80 count one byte and below 0x800 two; a valid surrogate pair counts four;
        // anything else, a lone surrogate included, counts three. For example, "aé中" counts 1 + 2
        // + 3 = 6.
        const ushort u = text.at(i).unicode();
        if (u < 0x80)
            n += 1;
        else if (u < 0x800)
            n += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < nUnits && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            n += 4;
            ++i;
        } else
            n += 3;
    }
    return n;
}

namespace {
QJsonValue cutTexts(const QJsonValue &value)
{
    if (value.isString()) {
        const QString text = value.toString();
        // A string within the limit is returned as the original value, unconverted.
        if (utf8Size(text) <= OutsideTextLimit)
            return value;
        return QString::fromStdString(outsideText(text));
    }
    // Objects and arrays recurse; numbers, booleans and null pass through unchanged.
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
    const std::size_t nBytes = utf8Size(text);
    if (nBytes <= OutsideTextLimit)
        return text.toUtf8().toStdString();
    // Only the start is converted (a picture's text may have megabytes): OutsideTextLimit + 1
    // UTF-16 units make more than OutsideTextLimit bytes, so the cut lies inside them.
    const QByteArray head = text.left(int(OutsideTextLimit) + 1).toUtf8();
    // The full byte count goes to cutText, so the line can report the whole length although only
    // the head was converted.
    return tw::log::cutText(head.constData(), std::size_t(head.size()), OutsideTextLimit, nBytes);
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
    // A function-local static, created once on the first call, even when several threads make that
    // first call at once.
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
