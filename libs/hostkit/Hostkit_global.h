/*
 * Marks the library's symbols for export while it is being built. For its users the macro is
 * empty.
 */
#pragma once

#if defined(HOSTKIT_LIBRARY)
#define HOSTKIT_EXPORT __attribute__((visibility("default")))
#else
#define HOSTKIT_EXPORT
#endif
