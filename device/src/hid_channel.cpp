#include "vx7/device/hid_channel.h"

#include <charconv>
#include <cstdio>
#include <utility>
#include <vector>

#include "vx7/base/retry.h"
#include "vx7/device/trace.h"

namespace vx7 {

namespace {
// A failed transient transfer is repeated up to three times, 50 ms after each failure.
constexpr RetryRule kTransferRetry{3, Milliseconds{50}};
// Busy polls: sleeps of 0, 100, ..., 900 ms after busy replies.
constexpr int kBusyPollStep = 100;
constexpr int kBusyPollLimit = 1000;
// How often the hold of another program is tried again while waiting for it.
constexpr Milliseconds kHoldPoll{20};
constexpr Milliseconds kNoWait{0};
}  // namespace

HidChannel::HidChannel(HidTransport& transport, Clock& clock) : transport_(transport), clock_(clock)
{}

HidChannel::~HidChannel() = default;

int HidChannel::OpenHidDevice(std::uint16_t vendorId, std::uint16_t productId)
{
    hidHandle_.reset();
    openFailure_.clear();
    for (const HidInterfaceInfo& info : transport_.Enumerate()) {
        // Ids and usage come with the enumeration, so only the mouse's own vendor collection
        // is ever opened; nodes of other devices are never touched.
        if (info.vendorId != vendorId || info.productId != productId) continue;
        // A hidraw node is a whole USB interface: the vendor collection may stand behind a
        // keyboard or consumer-control collection of the same node.
        if (!info.HasTopLevelCollection(kVendorUsagePage, kVendorUsage)) continue;
        TransferError error = TransferError::None;
        auto handle = transport_.Open(info, error);
        if (!handle) {
            lastError_ = error;
            std::string why = transport_.LastOpenError();
            if (why.empty()) why = std::string(TransferErrorText(error));
            openFailure_ = "opening " + info.path + " failed: " + why;
            continue;
        }
        openFailure_.clear();
        // Inside a sequence the handle is ours alone, or not used at all.
        if (sequenceDepth_ > 0 && !WaitForHold([&] { return handle->Hold(kNoWait); })) {
            mouseBusy_ = true;
            continue;
        }
        hidHandle_ = std::move(handle);
        hidConnected_ = 1;
        hidVersionNumber_ = info.versionNumber;
        return 1;
    }
    return 0;
}

HidChannel::AccessLock HidChannel::LockAccess()
{
    std::unique_lock lock(accessLock_);
    if (sequenceDepth_ == 0) {
        mouseBusy_ = false;
        waitStopped_ = false;
        holdProblem_.clear();
        bool busy = false;
        const bool held = WaitForHold([&] {
            mouseHold_ = transport_.HoldMouse(kNoWait, busy, holdProblem_);
            // A lock that cannot be used is no other program's turn: told at once, not waited on.
            return !busy || !holdProblem_.empty();
        });
        if (!holdProblem_.empty()) {
            mouseHold_.reset();
            return AccessLock(nullptr, {});
        }
        busy = !held;
        // A handle kept from an earlier sequence is held again before it is used.
        if (!busy && hidHandle_ && !WaitForHold([&] { return hidHandle_->Hold(kNoWait); })) {
            busy = true;
        }
        if (busy) {
            mouseHold_.reset();
            mouseBusy_ = true;
            return AccessLock(nullptr, {});
        }
    }
    ++sequenceDepth_;
    return AccessLock(this, std::move(lock));
}

bool HidChannel::WaitForHold(const std::function<bool()>& tryOnce)
{
    if (tryOnce()) return true;
    if (waitObserver_) waitObserver_(true);
    // Polled with the clock's own sleeps, so Exit, a removal or a newer request ends the wait.
    const std::uint32_t start = clock_.TickCount();
    bool held = false;
    for (;;) {
        if (!clock_.SleepFor(kHoldPoll, stop_)) {
            waitStopped_ = true;
            break;
        }
        if (tryOnce()) {
            held = true;
            break;
        }
        if (clock_.TickCount() - start >= static_cast<std::uint32_t>(busyWait_.count())) break;
    }
    if (waitObserver_) waitObserver_(false);
    return held;
}

HidChannel::AccessLock::AccessLock(AccessLock&& other) noexcept
    : channel_(std::exchange(other.channel_, nullptr)), lock_(std::move(other.lock_))
{}

HidChannel::AccessLock::~AccessLock()
{
    if (channel_ == nullptr) return;
    if (--channel_->sequenceDepth_ == 0) {
        if (channel_->hidHandle_) channel_->hidHandle_->Release();
        channel_->mouseHold_.reset();
    }
}

int HidChannel::CloseHidDevice()
{
    hidHandle_.reset();
    hidConnected_ = 0;
    return 1;
}

void HidChannel::DropHidHandle()
{
    hidHandle_.reset();
}

void HidChannel::NoteAttempt(TransferError e)
{
    if (e == TransferError::None) return;
    sameFailures_ = e == lastError_ ? sameFailures_ + 1 : 1;
    lastError_ = e;
    lastSystemError_ = hidHandle_ ? hidHandle_->LastSystemError() : std::string();
}

TransferError HidChannel::AttemptSet(std::span<const std::uint8_t> report)
{
    TransferError e = hidHandle_ ? hidHandle_->SetFeature(report) : TransferError::InvalidHandle;
    TraceReport("set", report, e);
    NoteAttempt(e);
    return e;
}

TransferError HidChannel::AttemptGet(std::span<std::uint8_t> report)
{
    TransferError e = hidHandle_ ? hidHandle_->GetFeature(report) : TransferError::InvalidHandle;
    TraceReport("get", report, e);
    NoteAttempt(e);
    return e;
}

std::string HidChannel::LastFailureText() const
{
    std::string text =
        lastSystemError_.empty() ? std::string(TransferErrorText(lastError_)) : lastSystemError_;
    if (sameFailures_ > 1) text += " " + std::to_string(sameFailures_) + " times";
    return text;
}

int HidChannel::SetFeatureReport(std::span<const std::uint8_t> report)
{
    sameFailures_ = 0;
    // The transport may scribble on a failed buffer; every repeat starts from this copy.
    const std::vector<std::uint8_t> copy(report.begin(), report.end());
    TransferError e = AttemptSet(copy);
    if (e == TransferError::None) return 1;
    if (!IsRetried(e)) return 0;
    return RepeatUntilSuccess(clock_, kTransferRetry, stop_,
                              [&] { return AttemptSet(copy) == TransferError::None; })
               ? 1
               : 0;
}

int HidChannel::GetFeatureReport(std::span<std::uint8_t> report)
{
    sameFailures_ = 0;
    const std::vector<std::uint8_t> copy(report.begin(), report.end());
    auto restore = [&] { std::copy(copy.begin(), copy.end(), report.begin()); };
    auto statusByte = [&] {
        return report.size() > kStatusByteOffset ? report[kStatusByteOffset] : 0;
    };

    TransferError e = AttemptGet(report);
    if (e == TransferError::None) {
        if (statusByte() != kStatusBusy) return 1;
        bool lastOk = true;
        for (int delay = 0; delay < kBusyPollLimit; delay += kBusyPollStep) {
            restore();
            lastOk = AttemptGet(report) == TransferError::None;
            if (lastOk && statusByte() == kStatusDone) return 1;
            if (lastOk && statusByte() == kStatusBusy) clock_.Sleep(Milliseconds{delay});
        }
        // The last reply's status byte is the caller's to judge.
        return lastOk ? 1 : 0;
    }
    if (!IsRetried(e)) return 0;
    return RepeatUntilSuccess(clock_, kTransferRetry, stop_,
                              [&] {
                                  restore();
                                  return AttemptGet(report) == TransferError::None;
                              })
               ? 1
               : 0;
}

std::uint16_t VersionNumberToFirmwareNumber(std::uint16_t versionNumber)
{
    char hex[8];
    int n = std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(versionNumber));
    unsigned long value = 0;
    // Leading decimal digits only; "10a" reads as 10, a text without digits as 0.
    std::from_chars(hex, hex + n, value);
    return static_cast<std::uint16_t>(value & 0xFFFF);
}

std::uint16_t HidChannel::GetVersionNumber() const
{
    return VersionNumberToFirmwareNumber(hidVersionNumber_);
}

int HidChannel::RegisterHidNotification(DeviceEventHandler handler)
{
    watcher_.reset();
    watcher_ = transport_.Watch(std::move(handler));
    return watcher_ ? 1 : 0;
}

}  // namespace vx7
