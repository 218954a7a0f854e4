#pragma once
// Export macro and namespace of the widget library.
#include <QtGlobal>

#ifndef WIDGETRY_NAMESPACE
#define WIDGETRY_NAMESPACE Widgetry
#endif

#if defined(WIDGETRY_LIBRARY)
#define WIDGETRY_EXPORT Q_DECL_EXPORT
#else
#define WIDGETRY_EXPORT Q_DECL_IMPORT
#endif
