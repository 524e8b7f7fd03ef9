#pragma once
// The one path to the mouse: finds its vendor collection, keeps one handle for the process,
// moves fixed-length feature reports with the transfer retry and busy-poll rules.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "vx7/base/clock.h"
#include "vx7/device/hid_transport.h"

namespace vx7 {

inline constexpr std::uint16_t kVendorUsagePage = 0xFF01;
inline constexpr std::uint16_t kVendorUsage = 0x0002;

inline constexpr std::size_t kStatusByteOffset = 1;
inline constexpr std::uint8_t kStatusDone = 1;
inline constexpr std::uint8_t kStatusBusy = 4;

class HidChannel {
public:
    HidChannel(HidTransport& transport, Clock& clock);
    ~HidChannel();
    HidChannel(const HidChannel&) = delete;
    HidChannel& operator=(const HidChannel&) = delete;

    // 1 = found and opened; 0 = not found (hidConnected and the version number keep their values).
    [[nodiscard]] int OpenHidDevice(std::uint16_t vendorId, std::uint16_t productId);
    // Always 1.
    int CloseHidDevice();
    // Closes the handle but leaves hidConnected as it is.
    void DropHidHandle();

    // 1 = sent, 0 = failed. report[0] is the report id.
    [[nodiscard]] int SetFeatureReport(std::span<const std::uint8_t> report);
    // 1 = a reply was read (not necessarily "done": callers test the status byte), 0 = failed.
    [[nodiscard]] int GetFeatureReport(std::span<std::uint8_t> report);

    // The version number read as the decimal firmware number (0x0109 -> 109).
    [[nodiscard]] std::uint16_t GetVersionNumber() const;

    // 1 = registered; 0 = watching is impossible. The handler runs on the watcher's thread;
    // a window posts to its own thread from there. Replaces any earlier registration.
    [[nodiscard]] int RegisterHidNotification(DeviceEventHandler handler);

    [[nodiscard]] bool HidConnected() const { return hidConnected_ != 0; }
    [[nodiscard]] bool HasHandle() const { return hidHandle_ != nullptr; }
    [[nodiscard]] std::uint16_t HidVersionNumber() const { return hidVersionNumber_; }
    // The error of the last failed transfer attempt.
    [[nodiscard]] TransferError LastError() const { return lastError_; }
    // Why the last failed SetFeatureReport or GetFeatureReport failed, for the user: the
    // system's words where the transport has them, else the error class, and how often when
    // the transfer was retried ("the mouse reported a CRC error 4 times").
    [[nodiscard]] std::string LastFailureText() const;
    // After an OpenHidDevice that found the mouse's interface but could not open it:
    // "opening /dev/hidraw3 failed: permission denied (...)"; empty otherwise.
    [[nodiscard]] const std::string& OpenFailureText() const { return openFailure_; }

    // Held for a whole command sequence (status, write, commit; status, read), so a read from
    // the window never interleaves with an apply on a worker, nor with another program's: the
    // outermost lock also takes the transport's cross-process hold on the mouse. Recursive: a
    // sequence may call helpers that lock again.
    class AccessLock {
    public:
        AccessLock(AccessLock&& other) noexcept;
        AccessLock& operator=(AccessLock&&) = delete;
        ~AccessLock();
        // False when another program kept the mouse past the wait; the sequence must not run.
        [[nodiscard]] bool Held() const { return channel_ != nullptr; }

    private:
        friend class HidChannel;
        AccessLock(HidChannel* channel, std::unique_lock<std::recursive_mutex> lock)
            : channel_(channel), lock_(std::move(lock))
        {}
        HidChannel* channel_;
        std::unique_lock<std::recursive_mutex> lock_;
    };
    [[nodiscard]] AccessLock LockAccess();
    // This program's lock alone, for opening, closing or asking about the handle between
    // sequences: that sends nothing to the mouse, so it never waits for another program to let
    // go of it (a window would freeze for the whole wait), yet never races a sequence on a worker.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> LockHandle()
    {
        return std::unique_lock(accessLock_);
    }
    // True when the last sequence found the mouse held by another program.
    [[nodiscard]] bool MouseBusy() const { return mouseBusy_; }
    // Why the last sequence could not take the hold on the mouse at all (another user's lock
    // file, a link in its place), a clause for the user; empty when it could or was only busy.
    [[nodiscard]] const std::string& HoldProblem() const { return holdProblem_; }
    // How long a sequence waits for another program to let go of the mouse.
    void SetBusyWait(Milliseconds wait) { busyWait_ = wait; }
    // Ends the wait for another program's hold and the transfer retries early when requested;
    // the signal outlives the channel's use of it. nullptr: waits run to their end.
    void SetStopSignal(StopSignal* stop) { stop_ = stop; }
    [[nodiscard]] StopSignal* GetStopSignal() const { return stop_; }
    // True when the last sequence's wait for the mouse was ended by the stop signal.
    [[nodiscard]] bool WaitStopped() const { return waitStopped_; }
    // Told true when a sequence starts waiting for another program to let go of the mouse, and
    // false when that wait ends either way; runs on the thread of the sequence.
    void SetWaitObserver(std::function<void(bool waiting)> observer)
    {
        waitObserver_ = std::move(observer);
    }

    [[nodiscard]] Clock& GetClock() { return clock_; }
    [[nodiscard]] HidTransport& Transport() { return transport_; }

private:
    TransferError AttemptSet(std::span<const std::uint8_t> report);
    // Repeats `tryOnce` (an attempt that does not wait) until it holds the mouse, the busy wait
    // has passed or a stop was requested.
    bool WaitForHold(const std::function<bool()>& tryOnce);
    TransferError AttemptGet(std::span<std::uint8_t> report);

    HidTransport& transport_;
    Clock& clock_;
    std::unique_ptr<HidDevice> hidHandle_;
    std::uint16_t hidConnected_ = 0;
    std::uint16_t hidVersionNumber_ = 0;
    void NoteAttempt(TransferError e);

    TransferError lastError_ = TransferError::None;
    // The failed attempts of the transfer now running or last run.
    std::string lastSystemError_;
    int sameFailures_ = 0;  // attempts in a row that failed with lastError_
    std::string openFailure_;
    std::unique_ptr<DeviceWatcher> watcher_;
    std::recursive_mutex accessLock_;
    int sequenceDepth_ = 0;
    std::unique_ptr<MouseHold> mouseHold_;
    bool mouseBusy_ = false;
    std::string holdProblem_;
    bool waitStopped_ = false;
    StopSignal* stop_ = nullptr;
    std::function<void(bool)> waitObserver_;
    // Longer than any normal-mode sequence another program may be running.
    Milliseconds busyWait_{10000};
};

// The version number's hexadecimal digits read as a decimal number (0x010A -> 10).
[[nodiscard]] std::uint16_t VersionNumberToFirmwareNumber(std::uint16_t versionNumber);

}  // namespace vx7
