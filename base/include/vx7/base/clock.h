#pragma once
// Every wait of the device protocol goes through a Clock, so tests can prove exact waits
// without waiting.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vx7 {

using Milliseconds = std::chrono::milliseconds;

class Clock {
public:
    virtual ~Clock() = default;
    virtual void Sleep(Milliseconds duration) = 0;
    // Milliseconds since an arbitrary start; wraps like a 32-bit tick count.
    [[nodiscard]] virtual std::uint32_t TickCount() = 0;
};

class RealClock final : public Clock {
public:
    void Sleep(Milliseconds duration) override;
    [[nodiscard]] std::uint32_t TickCount() override;
};

// The process-wide real clock.
Clock& SystemClock();

// Records every sleep and advances its tick count by it; never blocks. Safe to share with a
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
