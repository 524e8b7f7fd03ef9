#pragma once
// Every wait of the device protocol goes through a Clock, so tests can prove exact waits
// without waiting.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vx7 {

using Milliseconds = std::chrono::milliseconds;

// A request to end the waits of an operation early: set from another thread (Exit, a removal,
// a newer request), seen by every wait that was handed it.
class StopSignal {
public:
    void Request()
    {
        {
            std::lock_guard lock(mutex_);
            requested_ = true;
        }
        wake_.notify_all();
    }
    void Reset()
    {
        std::lock_guard lock(mutex_);
        requested_ = false;
    }
    [[nodiscard]] bool Requested() const
    {
        std::lock_guard lock(mutex_);
        return requested_;
    }
    // Waits up to `duration` in real time; false when a stop was requested before or meanwhile.
    bool WaitFor(Milliseconds duration)
    {
        std::unique_lock lock(mutex_);
        return !wake_.wait_for(lock, duration, [this] { return requested_; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual void Sleep(Milliseconds duration) = 0;
    // A sleep that a stop request ends at once; false when it was stopped (or already was).
    // Without a signal it is a plain Sleep.
    virtual bool SleepFor(Milliseconds duration, StopSignal* stop)
    {
        if (stop != nullptr && stop->Requested()) return false;
        Sleep(duration);
        return stop == nullptr || !stop->Requested();
    }
    // Milliseconds since an arbitrary start; wraps like a 32-bit tick count.
    [[nodiscard]] virtual std::uint32_t TickCount() = 0;
};

class RealClock final : public Clock {
public:
    void Sleep(Milliseconds duration) override;
    bool SleepFor(Milliseconds duration, StopSignal* stop) override;
    [[nodiscard]] std::uint32_t TickCount() override;
};

// The process-wide real clock.
Clock& SystemClock();

// Records every sleep and advances its tick count by it; never blocks (a stopped SleepFor is not
// recorded). Safe to share with a
// worker thread.
class FakeClock final : public Clock {
public:
    void Sleep(Milliseconds duration) override
    {
        std::lock_guard lock(mutex_);
        sleeps_.push_back(duration);
        ticks_ += static_cast<std::uint32_t>(duration.count());
    }
    [[nodiscard]] std::uint32_t TickCount() override
    {
        std::lock_guard lock(mutex_);
        return ticks_;
    }
    void Advance(Milliseconds duration)
    {
        std::lock_guard lock(mutex_);
        ticks_ += static_cast<std::uint32_t>(duration.count());
    }
    // Each sleep in order, in milliseconds.
    [[nodiscard]] std::vector<long> Sleeps() const
    {
        std::lock_guard lock(mutex_);
        std::vector<long> out;
        for (auto s : sleeps_) out.push_back(static_cast<long>(s.count()));
        return out;
    }
    [[nodiscard]] long TotalSlept() const
    {
        std::lock_guard lock(mutex_);
        long sum = 0;
        for (auto s : sleeps_) sum += static_cast<long>(s.count());
        return sum;
    }
    void ClearSleeps()
    {
        std::lock_guard lock(mutex_);
        sleeps_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Milliseconds> sleeps_;
    std::uint32_t ticks_ = 0;
};

}  // namespace vx7
