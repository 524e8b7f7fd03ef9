/*
 * Waits and counts in real time; with a signal, the wait runs on its condition variable, so a
 * request wakes it early.
 */
#include "vx7/base/clock.h"

#include <thread>

namespace vx7 {

void RealClock::Sleep(Milliseconds duration)
{
    if (duration.count() > 0) std::this_thread::sleep_for(duration);
}

bool RealClock::SleepFor(Milliseconds duration, StopSignal* stop)
{
    if (stop == nullptr) {
        Sleep(duration);
        return true;
    }
    return stop->WaitFor(duration);
}

std::uint32_t RealClock::TickCount()
{
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Keeps the low 32 bits, so the count wraps after about 49.7 days.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<Milliseconds>(now).count());
}

Clock& SystemClock()
{
    static RealClock clock;
    return clock;
}

}  // namespace vx7
