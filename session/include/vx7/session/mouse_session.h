#pragma once
// One mouse session for a front end: owns the channel to the mouse, one worker thread that runs
// every read, apply and probe in turn, and the device watcher. The owner asks; the answers and
// the mouse's arrivals and removals come back through a SessionListener on the session's
// threads, so nothing the owner runs ever waits on the mouse.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "vx7/base/clock.h"
#include "vx7/device/hid_channel.h"
#include "vx7/device/hid_transport.h"
#include "vx7/profiles/mouse_flows.h"
#include "vx7/profiles/profile_record.h"
#include "vx7/session/device_ids.h"

namespace vx7 {

// What the mouse held when it was read. The generation names this reading: an apply is only
// written over the reading of the mouse present now.
struct MouseReading {
    SettingsBlock block{};
    int firmwareNumber = -1;
    std::uint64_t generation = 0;
};

enum class ApplyOutcome {
    kWritten,    // saved and written
    kReadAgain,  // the mouse was read again instead of written: the settings shown were not its
    kNoMouse,
    kBusy,       // another program kept the mouse past the wait
    kFailed,     // a step failed; the message says which and why
    kCancelled,  // the session stopped before it was written
};

struct ApplyReport {
    ApplyOutcome outcome = ApplyOutcome::kWritten;
    std::string message;  // one or more sentences for the user when not written
    FlowResult save;      // the save's own result: a failed save still writes the mouse
    int presses = 1;  // the Apply requests this answer stands for (newer ones replace waiting ones)
};

inline constexpr char kMouseBusySentence[] = "The mouse is busy with another program.";
inline constexpr char kReadAgainSentence[] =
    "The mouse was connected again or not read yet, so its settings were read first and nothing "
    "was written. Check them and press Apply again.";
// Between an arrival and opening the mouse: its interfaces settle first.
inline constexpr Milliseconds kArrivalSettle{900};
// How often a device watcher that could not start is tried again.
inline constexpr Milliseconds kWatcherRetry{2000};

// Called on the session's threads (worker and watcher), never on the owner's; keep them short.
class SessionListener {
public:
    virtual ~SessionListener() = default;
    // After start-up and after each arrival's open: whether the mouse is there, and its version.
    virtual void MousePresence(bool present, int firmwareNumber) = 0;
    // An arrival of the mouse was noticed; its settle time runs.
    virtual void ArrivalNoticed(const DeviceIds& ids) = 0;
    virtual void MouseGone(const DeviceIds& ids) = 0;
    virtual void MouseRead(const FlowResult& result,
                           const std::optional<MouseReading>& reading) = 0;
    virtual void ApplyDone(const ApplyReport& report) = 0;
    virtual void Probed(bool present, int firmwareNumber) = 0;
    // True while an operation waits for another program to let go of the mouse.
    virtual void Waiting(bool waiting) = 0;
    // The device watcher could not start; told once, while it is retried.
    virtual void WatcherProblem(const std::string& reason) = 0;
};

class MouseSession {
public:
    MouseSession(HidTransport& transport, Clock& clock, SessionListener& listener);
    // Stops first.
    ~MouseSession();
    MouseSession(const MouseSession&) = delete;
    MouseSession& operator=(const MouseSession&) = delete;

    // Starts the worker (it opens and reads the mouse) and the device watcher; returns at once.
    void Start();
    // Reads the mouse; answered with MouseRead.
    void ReadMouse();
    // Saves the record in the data folder, then writes it to the mouse, over the reading with
    // this generation only. While one apply runs, a newer one replaces the one waiting.
    void Apply(const ProfileRecord& record, std::string dataFolder, std::uint64_t readGeneration);
    // Applies the default record as "Default Profile".
    void ResetToDefaults(std::string dataFolder, std::uint64_t readGeneration);
    // Whether the mouse is there now; answered with Probed. Sends the mouse nothing.
    void Probe();
    // Drops what has not started, ends any wait at once, lets a running write reach its commit
    // and ends the threads. Later requests are ignored.
    void Stop();

    // How long an operation waits for another program to let go of the mouse (default 10 s).
    void SetBusyWait(Milliseconds wait);
    // Before Start: false leaves the first read to the owner (ReadMouse), which can then show
    // its window before the mouse is read; the presence is reported at start either way.
    void SetReadAtStart(bool read) { readAtStart_ = read; }

private:
    struct ApplyRequest {
        ProfileRecord record;
        std::string dataFolder;
        std::uint64_t generation = 0;
        int presses = 1;
        std::uint64_t serial = 0;
        // The apply that was running when this one was asked for; 0 for none.
        std::uint64_t queuedDuring = 0;
    };
    // What our last write left on the mouse, and which apply wrote it: a press made while that
    // very write ran, with the same settings (a double-click), is not written twice.
    struct Written {
        SettingsBlock block{};
        std::uint8_t onboardProfile = 0;
        std::uint64_t serial = 0;
    };
    enum class Running { kNothing, kRead, kApply, kOther };

    void RunWorker();
    void RunWatcher();
    void OnDeviceEvent(const DeviceEvent& event);
    // Opens the mouse; reports the presence, then reads it when there.
    void OpenAndRead(bool read = true);
    FlowResult ReadNow();
    void ApplyNow(ApplyRequest request);
    void Removed(const DeviceIds& ids);
    // Waits the arrival's settle time; false when a removal or Stop ended it.
    bool Settle();
    [[nodiscard]] bool HasWorkLocked() const;

    HidTransport& transport_;
    Clock& clock_;
    SessionListener& listener_;
    HidChannel channel_;
    // Ends the running operation's waits; reset before each operation.
    StopSignal operationStop_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool started_ = false;
    bool stopping_ = false;
    // Requests, newest state only.
    bool startUp_ = false;
    bool readAtStart_ = true;
    bool recheck_ = false;
    bool arrival_ = false;
    // An arrival was told since the last removal was.
    bool arrivalNoticed_ = false;
    DeviceIds arrivalIds_;
    bool removal_ = false;
    DeviceIds removalIds_;
    bool read_ = false;
    std::optional<ApplyRequest> apply_;
    bool probe_ = false;
    Running running_ = Running::kNothing;
    std::uint64_t applySerial_ = 0;
    std::uint64_t runningApply_ = 0;
    bool waiting_ = false;

    // The worker's own state.
    bool present_ = false;
    std::uint64_t generation_ = 0;      // of the reading of the mouse present now; 0: none
    std::uint64_t lastGeneration_ = 0;  // the last one handed out
    std::optional<Written> written_;
    // The mouse's interfaces as last enumerated, by event name: a removal's usage comes from here.
    std::map<std::string, DeviceIds> known_;

    StopSignal watcherStop_;
    std::thread worker_;
    std::thread watcher_;
};

}  // namespace vx7
