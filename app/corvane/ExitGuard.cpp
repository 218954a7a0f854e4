// Libraries end the process with exit() where they cannot go on: Qt's X11 platform does when
// its display has gone, from inside the event loop, with every module and its threads running.
// The exit handlers would then destroy the loggers and the libraries' static objects under
// those threads, and unload the plug-ins with the modules still in them. The program's own
// exit() comes first for every library (it is exported for them), so such an exit tears the
// modules down first.
#include "BaseApplication.h"

#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

extern "C" void exit(int nStatus) noexcept
{
    BaseApplication::beforeExit(nStatus);
    using ExitFunction = void (*)(int);
    if (const auto fnExit = reinterpret_cast<ExitFunction>(::dlsym(RTLD_NEXT, "exit")))
        fnExit(nStatus);
    ::_exit(nStatus);
}
