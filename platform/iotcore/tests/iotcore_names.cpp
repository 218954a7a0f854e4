// iotcore-names: a client process holding many names, for tests and benchmarks of iotcored's
// bounds. It creates and announces n client names, subscribes each to the channel, prints
// "subscribed <k>" (the subscribes the service took) and then waits until it is ended.
//   iotcore-names <socket> <prefix> <n> <channel>
#include "tw/iotcore.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace iotc = tw::iotcore;

int main(int argc, char *argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: iotcore-names <socket> <prefix> <n> <channel>\n");
        return 2;
    }
    const std::string socket = argv[1];
    const std::string prefix = argv[2];
    const int n = std::atoi(argv[3]);
    const std::string channel = argv[4];
    std::vector<std::unique_ptr<iotc::NamedSemaphore>> semaphores;
    iotc::Binding binding(socket);
    int nTaken = 0;
    for (int i = 0; i < n; ++i) {
        const std::string name = prefix + std::to_string(i);
        semaphores.push_back(iotc::NamedSemaphore::create(name, 0, 1000));
        iotc::announceClient(socket, name);
        nTaken += binding.callBool(iotc::ProcSubscribe, {name, channel}) ? 1 : 0;
    }
    std::printf("subscribed %d\n", nTaken);
    std::fflush(stdout);
    // Ended by a signal: a killed one leaves its names, semaphores and markers behind.
    for (;;)
        ::pause();
}
