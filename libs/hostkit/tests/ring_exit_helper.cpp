// Rings once, from a plain thread or from the application's own, lets the sound play out and
// ends the program the ordinary way: its exit status tells whether the player went cleanly.
#include "Hostkit.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstring>
#include <thread>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool fromThread = argc > 1 && std::strcmp(argv[1], "thread") == 0;
    bool rang = false;
    if (fromThread) {
        std::thread ringer([&rang] { rang = Hostkit::getInstance()->doRing(); });
        ringer.join();
    } else {
        rang = Hostkit::getInstance()->doRing();
    }
    if (!rang)
        return 2;
    // The sound lasts under a second; the loop runs that long so it really plays.
    QTimer::singleShot(1200, &app, &QCoreApplication::quit);
    return app.exec();
}
