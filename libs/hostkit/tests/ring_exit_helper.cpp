// Rings once and ends: its exit status tells whether the player went cleanly.
//   thread | main   rings from a plain thread or the application's own; ends the ordinary way
//   exit            ends through std::exit from inside the event loop (the application object stays)
//   leak            never destroys its application object, and returns from main
// The event loop runs a little longer than the sound lasts, so it really plays.
#include "Hostkit.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

int main(int argc, char *argv[])
{
    const char *how = argc > 1 ? argv[1] : "main";
    const bool leak = std::strcmp(how, "leak") == 0;
    std::unique_ptr<QApplication> owned;
    QApplication *app = nullptr;
    if (leak) {
        // Never destroyed, and still reachable at exit.
        static QApplication *s_pNeverDestroyed = new QApplication(argc, argv);
        app = s_pNeverDestroyed;
    } else {
        owned = std::make_unique<QApplication>(argc, argv);
        app = owned.get();
    }
    bool rang = false;
    if (std::strcmp(how, "thread") == 0) {
        std::thread ringer([&rang] { rang = Hostkit::getInstance()->doRing(); });
        ringer.join();
    } else {
        rang = Hostkit::getInstance()->doRing();
    }
    if (!rang)
        return 2;
    const bool viaExit = std::strcmp(how, "exit") == 0;
    QTimer::singleShot(1200, app, [viaExit] {
        if (viaExit)
            std::exit(0);
        QCoreApplication::quit();
    });
    return app->exec();
}
