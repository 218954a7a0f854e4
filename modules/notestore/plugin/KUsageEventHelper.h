#pragma once
// Hands the model's usage events to the usage-event reporter: configures it when the module is
// created, reports "app_launch", and turns "buryingpoints" events into reports.

#include <QString>

class KUsageEventHelper
{
public:
    // Configures the reporter and reports "app_launch".
    KUsageEventHelper();

    void init();
    void report(const QString &usageId);
    void reportViewSubject(const QString &subject);
    void reportSelectSubject(const QString &subject);
    // Ends the reporter now, dropping what waits: at teardown, before the program's main
    // returns. No reporter is made again in this process: a later event is dropped, and the
    // log counts them.
    static void endReporter();

    // "url" and "secret" of section "BuryingPoint" in "buryingpoint.json"; when the file cannot
    // be read or the value is empty, the settings TARNWELL_STATS_URL and TARNWELL_STATS_SECRET
    // (the program holds no address or secret of its own; without both, reports are dropped).
    static QString readReportUrl();
    static QString readReportSecret();

    // The usage id of a subject name ("" when none of the six subjects is in it).
    static QString subjectUsageId(const QString &subject, bool bSelect);

private:
    // A test seam: holds a usage event's handler before it reaches the reporter, for as long as
    // the function set through the plug-in's notestoreHoldUsageEvents() returns.
    static void holdForTest();
};
