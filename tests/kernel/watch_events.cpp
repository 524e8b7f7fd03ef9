// Prints the hidraw arrivals and removals the real device watcher (the udev monitor) delivers,
// one line each ("arrival /devices/.../0003:22D4:1803.0001/hidraw/hidraw0"), for the given
// number of seconds. The kernel stage runs it beside the emulator's unplug and plug.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "vx7/device/hidraw_transport.h"

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    vx7::HidrawTransport transport;
    auto watcher = transport.Watch([](const vx7::DeviceEvent& e) {
        std::printf("%s %s\n", e.kind == vx7::DeviceEventKind::Arrival ? "arrival" : "removal",
                    e.name.c_str());
        std::fflush(stdout);
    });
    if (!watcher) {
        std::fprintf(stderr, "vx7-watch-events: cannot watch udev.\n");
        return 1;
    }
    std::printf("watching\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return 0;
}
