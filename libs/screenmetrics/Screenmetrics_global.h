/*
 * Marks the library's symbols for export while the library itself is built (SCREENMETRICS_LIBRARY
 * defined) and for import everywhere else.
 */
#pragma once
#include <QtGlobal>

#if defined(SCREENMETRICS_LIBRARY)
#define SCREENMETRICS_EXPORT Q_DECL_EXPORT
#else
#define SCREENMETRICS_EXPORT Q_DECL_IMPORT
#endif
