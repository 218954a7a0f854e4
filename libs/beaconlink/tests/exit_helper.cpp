// Ends normally while an IoT client is still alive, as a module that is never unloaded does.
#include <cstdio>
#include <memory>

#include "Beaconlink.h"

int main()
{
    auto *pLeaked = new std::shared_ptr<iot::Beaconlink>(iot::Beaconlink::newInstance());
    std::puts((*pLeaked)->subscribe("leak", {}) ? "subscribed" : "not subscribed");
    return 0;
}
