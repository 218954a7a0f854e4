#pragma once
// log4cxx set-up of the programs.

#include <QString>

namespace tw::log {

// Call first thing in main: marks log4cxx as configured so it never configures itself from a
// file in the working folder, and sends everything logged before configure() to standard
// error (level info) instead of dropping it.
void installEarlySetup();

// The folder the product's log files go to: paths::productDir() + "/log". Exported to the
// environment as TARNWELL_LOG_DIR, which log4j.properties can use as ${TARNWELL_LOG_DIR}.
QString logDir();

// Configures log4cxx from a properties file. A missing file changes nothing (false).
bool configure(const QString &propertiesFile);

} // namespace tw::log
