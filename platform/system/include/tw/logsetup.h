#pragma once
// log4cxx set-up of the programs.

#include <QString>

namespace tw::log {

// Call first thing in main: marks log4cxx as configured so it never configures itself from a
// file in the working folder, and sends everything logged before configure() to standard
// error (level info) instead of dropping it.
void installEarlySetup();

// The folder the product's log files go to: paths::productDir() + "/log". log4j.properties
// names it ${TARNWELL_LOG_DIR}; configure() fills it in and leaves the environment alone.
QString logDir();

// Configures log4cxx from a properties file. A missing or unreadable file changes nothing
// (false). Call it once, before any thread that logs is started: log4cxx is not configured
// safely while other threads log.
bool configure(const QString &propertiesFile);

} // namespace tw::log
