// Ends normally while an IoT client is still alive, as a module that is never unloaded does.
#include <cstdio>
#include <memory>

#include "Beaconlink.h"

int main()
{
    // Never freed, and still reachable at exit, like a module's client.
    static auto *s_pNeverFreed = new std::shared_ptr<iot::Beaconlink>(iot::Beaconlink::newInstance());
    std::puts((*s_pNeverFreed)->subscribe("leak", {}) ? "subscribed" : "not subscribed");
    return 0;
}
