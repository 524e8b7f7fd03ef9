#pragma once
// A fake clock whose time stands still until the test lets it run. While the gate is shut a
// sleep waits (for real) until the gate opens or its stop signal ends it; once open, sleeps pass
// at once and advance the tick count, as on FakeClock. So a test sees a wait in progress for as
// long as it needs, however slow the machine, and then ends it at will.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "vx7/base/clock.h"

namespace vx7::test {

class GateClock final : public Clock {
public:
    // A gate left shut this long opens by itself (and says so): a fault makes a case fail, not
    // hang the suite.
    static constexpr std::chrono::seconds kGiveUp{60};

    void Sleep(Milliseconds duration) override { (void)SleepFor(duration, nullptr); }
    bool SleepFor(Milliseconds duration, StopSignal* stop) override
    {
        std::unique_lock lock(mutex_);
        ++sleepers_;
        changed_.notify_all();
        // The stop signal has a condition of its own: it is looked at every few milliseconds.
        while (!open_ && (stop == nullptr || !stop->Requested())) {
            if (std::chrono::steady_clock::now() >= shutUntil_) {
                open_ = true;
                openedByItself_ = true;
                break;
            }
            changed_.wait_for(lock, std::chrono::milliseconds(5));
        }
        --sleepers_;
        if (stop != nullptr && stop->Requested()) return false;
        ticks_ += static_cast<std::uint32_t>(duration.count());
        return true;
    }
    [[nodiscard]] std::uint32_t TickCount() override
    {
        std::lock_guard lock(mutex_);
        return ticks_;
    }

    void Open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    void Shut()
    {
        std::lock_guard lock(mutex_);
        open_ = false;
        shutUntil_ = std::chrono::steady_clock::now() + kGiveUp;
    }
    // Whether a sleep is waiting at the shut gate now.
    [[nodiscard]] bool Waiting() const
    {
        std::lock_guard lock(mutex_);
        return sleepers_ > 0;
    }
    [[nodiscard]] bool OpenedByItself() const
    {
        std::lock_guard lock(mutex_);
        return openedByItself_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    bool openedByItself_ = false;
    int sleepers_ = 0;
    std::uint32_t ticks_ = 0;
    std::chrono::steady_clock::time_point shutUntil_ = std::chrono::steady_clock::now() + kGiveUp;
};

}  // namespace vx7::test
