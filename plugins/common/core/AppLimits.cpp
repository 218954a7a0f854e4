/*
 * Reads tunable bounds from the Limits object of appConfig.json in the configuration folder and
 * turns each into a whole number, with a default when the value is missing, not a number, below 1,
 * or not under its ceiling.
 */
#include "AppLimits.h"

#include "JsonConfigFile.h"

#include <tw/paths.h>

namespace {
constexpr qint64 kDefaultTeardownWaitMs = 6000;
constexpr qint64 kTeardownWaitCeilingMs = 1000000000;
} // namespace

QJsonObject limitSettings()
{
    JsonConfigFile config;
    if (!config.readJsonFile((tw::paths::configDir() + QStringLiteral("/appConfig.json")).toStdWString()))
        return QJsonObject();
    return config.getJsonObject().value(QStringLiteral("Limits")).toObject();
}

qint64 limitSetting(const QJsonObject &limits, const char *name, qint64 nDefault, qint64 nCeiling)
{
    const double value = limits.value(QLatin1String(name)).toDouble();
    // Missing keys and non-numbers read as 0 and take the default. A fraction is truncated, so 2.7
    // gives 2 while 0.5 gives the default.
    return value >= 1 && value < double(nCeiling) ? qint64(value) : nDefault;
}

qint64 getLimitSetting(const char *name, qint64 nDefault, qint64 nCeiling)
{
    // Each call reads the file anew, so an edit counts from the next call.
    return limitSetting(limitSettings(), name, nDefault, nCeiling);
}

qint64 teardownWaitMs()
{
    return getLimitSetting("teardownWaitMs", kDefaultTeardownWaitMs, kTeardownWaitCeilingMs);
}
