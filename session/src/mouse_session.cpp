#include "vx7/session/mouse_session.h"

#include <utility>

#include "vx7/device/mouse_commands.h"
#include "vx7/profiles/settings_block.h"

namespace vx7 {

namespace {

constexpr char kWatcherReason[] = "the system's device notifications do not answer";

}  // namespace

MouseSession::MouseSession(HidTransport& transport, Clock& clock, SessionListener& listener)
    : transport_(transport), clock_(clock), listener_(listener), channel_(transport, clock)
{
    channel_.SetStopSignal(&operationStop_);
    channel_.SetWaitObserver([this](bool waiting) {
        {
            std::lock_guard lock(mutex_);
            waiting_ = waiting;
        }
        listener_.Waiting(waiting);
    });
}

MouseSession::~MouseSession()
{
    Stop();
}

void MouseSession::SetBusyWait(Milliseconds wait)
{
    std::lock_guard lock(mutex_);
    // Only between operations: before Start the worker does not exist.
    if (!started_) channel_.SetBusyWait(wait);
}

void MouseSession::Start()
{
    std::lock_guard lock(mutex_);
    if (started_ || stopping_) return;
    started_ = true;
    startUp_ = true;
    worker_ = std::thread([this] { RunWorker(); });
    // On its own thread: a stalled emulator or system keeps neither the worker nor the owner.
    watcher_ = std::thread([this] { RunWatcher(); });
}

void MouseSession::ReadMouse()
{
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    read_ = true;
    // A newer request ends a read that only waits for another program.
    if (running_ == Running::kRead && waiting_) operationStop_.Request();
    wake_.notify_all();
}

void MouseSession::Apply(const ProfileRecord& record, std::string dataFolder,
                         std::uint64_t readGeneration)
{
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    int presses = 1;
    // Newest wins: the record is whole, so the waiting one's edits are all in the newer one.
    if (apply_) presses += apply_->presses;
    apply_ = ApplyRequest{record,         std::move(dataFolder),
                          readGeneration, presses,
                          ++applySerial_, running_ == Running::kApply ? runningApply_ : 0};
    if (running_ == Running::kApply && waiting_) operationStop_.Request();
    wake_.notify_all();
}

void MouseSession::ResetToDefaults(std::string dataFolder, std::uint64_t readGeneration)
{
    Apply(FactoryProfile(), std::move(dataFolder), readGeneration);
}

void MouseSession::Probe()
{
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    probe_ = true;
    wake_.notify_all();
}

void MouseSession::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // An apply queued behind a running operation is dropped; one the idle worker is about
        // to take is the press the user made last, and is let run (its waits end at once).
        if (running_ != Running::kNothing) apply_.reset();
        read_ = probe_ = arrival_ = recheck_ = startUp_ = false;
        operationStop_.Request();
        wake_.notify_all();
    }
    watcherStop_.Request();
    if (worker_.joinable()) worker_.join();
    if (watcher_.joinable()) watcher_.join();
}

bool MouseSession::HasWorkLocked() const
{
    return stopping_ || startUp_ || recheck_ || arrival_ || removal_ || read_ || apply_ || probe_;
}

void MouseSession::OnDeviceEvent(const DeviceEvent& event)
{
    // The same rule as ever for which events are the mouse's.
    if (!IsMouseDevicePath(event.name)) return;
    DeviceIds ids = ParseDeviceIds(event.name);
    bool noticed = false;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        if (const auto known = known_.find(event.name); known != known_.end()) ids = known->second;
        if (event.kind == DeviceEventKind::Arrival) {
            // Several interfaces arrive at once: the first one starts the settle time.
            noticed = !arrival_;
            arrival_ = true;
            arrivalNoticed_ = true;
            arrivalIds_ = ids;
        } else {
            // A removal cancels an arrival not acted on yet and ends any wait on the mouse.
            arrival_ = false;
            removal_ = true;
            removalIds_ = ids;
            operationStop_.Request();
        }
        wake_.notify_all();
    }
    if (noticed) listener_.ArrivalNoticed(ids);
}

void MouseSession::RunWatcher()
{
    bool told = false;
    bool failedOnce = false;
    for (;;) {
        if (watcherStop_.Requested()) return;
        std::unique_ptr<DeviceWatcher> watcher =
            transport_.Watch([this](const DeviceEvent& event) { OnDeviceEvent(event); });
        if (watcher) {
            if (failedOnce) {
                // What came and went while nothing watched is found by looking again.
                std::lock_guard lock(mutex_);
                recheck_ = true;
                wake_.notify_all();
            }
            while (watcherStop_.WaitFor(std::chrono::hours(1))) {
            }
            // Destroyed without the session's lock: its thread may be delivering an event.
            watcher.reset();
            return;
        }
        failedOnce = true;
        if (!told) {
            told = true;
            listener_.WatcherProblem(kWatcherReason);
        }
        if (!watcherStop_.WaitFor(kWatcherRetry)) return;
    }
}

bool MouseSession::Settle()
{
    std::unique_lock lock(mutex_);
    const auto until = std::chrono::steady_clock::now() + kArrivalSettle;
    // Real time, whatever clock the channel runs on: the interfaces settle in the world.
    wake_.wait_until(lock, until, [this] { return stopping_ || removal_ || !arrival_; });
    if (stopping_ || removal_ || !arrival_) return false;
    arrival_ = false;
    return true;
}

void MouseSession::RunWorker()
{
    for (;;) {
        enum class Job { kStartUp, kRecheck, kArrival, kRemoval, kRead, kApply, kProbe } job;
        std::optional<ApplyRequest> apply;
        DeviceIds removed;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return HasWorkLocked(); });
            if (stopping_ && !apply_) return;
            if (stopping_) {
                job = Job::kApply;
                apply = std::move(apply_);
                apply_.reset();
            } else if (removal_) {
                // Removal first: nothing is done for a mouse that is gone.
                job = Job::kRemoval;
                removal_ = false;
                removed = removalIds_;
            } else if (arrival_) {
                job = Job::kArrival;
            } else if (startUp_) {
                job = Job::kStartUp;
                startUp_ = false;
            } else if (recheck_) {
                job = Job::kRecheck;
                recheck_ = false;
            } else if (read_) {
                job = Job::kRead;
                read_ = false;
            } else if (apply_) {
                job = Job::kApply;
                apply = std::move(apply_);
                apply_.reset();
                runningApply_ = apply->serial;
            } else {
                job = Job::kProbe;
                probe_ = false;
            }
            running_ = job == Job::kRead    ? Running::kRead
                       : job == Job::kApply ? Running::kApply
                                            : Running::kOther;
            // A stop asked for an earlier operation is no reason to end this one.
            if (!stopping_) operationStop_.Reset();
        }
        switch (job) {
            case Job::kRemoval:
                Removed(removed);
                break;
            case Job::kArrival:
                if (!Settle()) break;
                // A late interface of a mouse already read: its reading stands, and the pages
                // keep what the user is editing.
                if (present_ && generation_ != 0 &&
                    channel_.OpenHidDevice(kVendorId, kProductIdNormal) == 1) {
                    listener_.MousePresence(true, channel_.GetVersionNumber());
                } else {
                    OpenAndRead();
                }
                break;
            case Job::kStartUp:
                OpenAndRead(readAtStart_);
                break;
            case Job::kRecheck: {
                // Either way may have been missed while nothing watched.
                const bool there = channel_.OpenHidDevice(kVendorId, kProductIdNormal) == 1;
                if (there && !present_) {
                    OpenAndRead();
                } else if (!there && present_) {
                    Removed(DeviceIds{kVendorId, kProductIdNormal, kVendorUsagePage, kVendorUsage});
                }
                break;
            }
            case Job::kRead:
                ReadNow();
                break;
            case Job::kApply:
                ApplyNow(std::move(*apply));
                break;
            case Job::kProbe: {
                const bool present = channel_.OpenHidDevice(kVendorId, kProductIdNormal) == 1;
                listener_.Probed(present, present ? channel_.GetVersionNumber() : -1);
                break;
            }
        }
        std::lock_guard lock(mutex_);
        running_ = Running::kNothing;
    }
}

void MouseSession::Removed(const DeviceIds& ids)
{
    channel_.CloseHidDevice();
    bool told = present_;
    {
        // Each interface leaves with its own event: the mouse is gone once.
        std::lock_guard lock(mutex_);
        told = told || arrivalNoticed_;
        arrivalNoticed_ = false;
    }
    present_ = false;
    generation_ = 0;
    written_.reset();
    if (told) listener_.MouseGone(ids);
}

void MouseSession::OpenAndRead(bool read)
{
    // The names of the mouse's interfaces, so a removal can tell what left.
    std::map<std::string, DeviceIds> known;
    for (const HidInterfaceInfo& info : transport_.Enumerate()) {
        known[info.name] = DeviceIds{info.vendorId, info.productId, info.usagePage, info.usage};
    }
    {
        std::lock_guard lock(mutex_);
        for (auto& [name, ids] : known) known_[name] = ids;
    }
    present_ = channel_.OpenHidDevice(kVendorId, kProductIdNormal) == 1;
    generation_ = 0;
    listener_.MousePresence(present_, present_ ? channel_.GetVersionNumber() : -1);
    if (present_ && read) ReadNow();
}

FlowResult MouseSession::ReadNow()
{
    SettingsBlock block{};
    const FlowResult result = ReadMouseSettings(channel_, block);
    if (!result.Ok()) {
        generation_ = 0;
        if (result.status == FlowStatus::kNoMouse) present_ = false;
        // Ended by a removal, a newer request or Stop: what comes next tells the owner.
        if (!channel_.WaitStopped()) listener_.MouseRead(result, std::nullopt);
        return result;
    }
    present_ = true;
    generation_ = ++lastGeneration_;
    listener_.MouseRead(result, MouseReading{block, channel_.GetVersionNumber(), generation_});
    return result;
}

void MouseSession::ApplyNow(ApplyRequest request)
{
    ApplyReport report;
    report.presses = request.presses;
    if (request.generation == 0 || request.generation != generation_) {
        // Never written over settings that were not read from the mouse present now.
        const FlowResult read = ReadNow();
        if (read.Ok()) {
            report.outcome = ApplyOutcome::kReadAgain;
            report.message = kReadAgainSentence;
        } else if (read.status == FlowStatus::kNoMouse) {
            report.outcome = ApplyOutcome::kNoMouse;
            report.message = read.message;
        } else if (channel_.WaitStopped()) {
            report.outcome = ApplyOutcome::kCancelled;
        } else {
            report.outcome = channel_.MouseBusy() ? ApplyOutcome::kBusy : ApplyOutcome::kFailed;
            report.message = read.message;
        }
        listener_.ApplyDone(report);
        return;
    }

    const SettingsBlock block = ProfileToBlock(request.record);
    const std::uint8_t onboard = request.record.onboardProfile;
    FlowResult written;
    if (written_ && written_->serial == request.queuedDuring && written_->block == block &&
        written_->onboardProfile == onboard) {
        // A second press of the same settings: saved again, the mouse already holds them.
        report.save = SaveRecord(request.record, request.dataFolder);
    } else {
        const ApplyFlowResult applied =
            SaveAndWriteRecord(channel_, request.record, request.dataFolder);
        report.save = applied.save;
        written = applied.write;
    }
    bool pulledOut = false;
    {
        std::lock_guard lock(mutex_);
        pulledOut = removal_;
    }
    if (written.Ok()) {
        written_ = Written{block, onboard, request.serial};
        report.outcome = ApplyOutcome::kWritten;
    } else if (written.status == FlowStatus::kNoMouse || pulledOut) {
        // Pulled out during the write: that is what the user is told, not the step it broke.
        report.outcome = ApplyOutcome::kNoMouse;
        report.message = written.message;
    } else if (channel_.WaitStopped()) {
        std::lock_guard lock(mutex_);
        // Ended for a newer press: that one answers for this one too.
        if (apply_ && !stopping_) {
            apply_->presses += request.presses;
            return;
        }
        report.outcome = ApplyOutcome::kCancelled;
    } else if (channel_.MouseBusy()) {
        report.outcome = ApplyOutcome::kBusy;
        report.message = kMouseBusySentence;
    } else {
        report.outcome = ApplyOutcome::kFailed;
        report.message = written.message;
        // The next sequence starts from a fresh handle; what the mouse holds is not known.
        channel_.DropHidHandle();
        written_.reset();
    }
    listener_.ApplyDone(report);
}

}  // namespace vx7
