#pragma once
// The bounds the school's IT staff may tune: section "Limits" of appConfig.json in the product's
// configuration folder, each a positive number of its unit. The model and Corvane's shutdown
// watchdog both read them here, so the two never disagree on a value.

#include <QJsonObject>
#include <QtGlobal>

// The Limits object, read once; empty when the file cannot be read or holds no object.
QJsonObject limitSettings();
// limits' <name> when it is a number from 1 up to (not including) nCeiling; nDefault otherwise.
qint64 limitSetting(const QJsonObject &limits, const char *name, qint64 nDefault, qint64 nCeiling = qint64(9e18));
// The same, read from the file.
qint64 getLimitSetting(const char *name, qint64 nDefault, qint64 nCeiling = qint64(9e18));

// How long the model's teardown waits for its event handlers (Limits/teardownWaitMs): 6 s by
// default, and below 10^9 ms, so it always fits an int and Corvane's watchdog bound.
qint64 teardownWaitMs();
