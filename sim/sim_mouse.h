#pragma once
// One emulated VX7: its HID interfaces, its answers to feature reports in normal mode, its
// on-board settings block, and the faults a test can ask of it. No sockets here: the server
// feeds it requests and forwards the events it raises.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vx7/device/hid_transport.h"
#include "vx7/device/mouse_commands.h"
#include "vx7/device/transfer_error.h"

namespace vx7::sim {

using SteadyTime = std::chrono::steady_clock::time_point;

enum class Mode { Normal, BootLoader };

struct ControlAnswer {
    bool ok = true;
    std::string text;
};

class SimMouse {
public:
    using EventSink = std::function<void(const DeviceEvent&)>;
    using Verb = std::function<ControlAnswer(const std::vector<std::string>& args)>;

    SimMouse();

    // Persist the block (and what else a mode stores) to this file; loads it when present.
    void SetStateFile(std::string path);
    void SetEventSink(EventSink sink) { sink_ = std::move(sink); }

    // Enumeration as the host sees it now (empty while unplugged or restarting).
    [[nodiscard]] std::vector<HidInterfaceInfo> Interfaces() const;
    // A handle for an enumerated path, or an error.
    [[nodiscard]] TransferError Open(const std::string& path, std::uint32_t& handle);
    void Close(std::uint32_t handle);
    [[nodiscard]] TransferError SetFeature(std::uint32_t handle,
                                           const std::vector<std::uint8_t>& report);
    [[nodiscard]] TransferError GetFeature(std::uint32_t handle, std::vector<std::uint8_t>& report);

    // A control command line ("busy 3", "unplug", ...).
    [[nodiscard]] ControlAnswer Control(const std::string& line);
    void AddVerb(const std::string& name, Verb verb) { verbs_[name] = std::move(verb); }

    // Timed work (restarts): run everything due by `now`; the next deadline, if any.
    void RunDue(SteadyTime now);
    [[nodiscard]] std::optional<SteadyTime> NextDeadline() const;
    void Schedule(std::chrono::milliseconds delay, std::function<void()> work);

    // Leave enumeration (removal events) and come back (arrival events).
    void Unplug();
    void Plug();

    // State shared with the boot-loader mode.
    [[nodiscard]] Mode CurrentMode() const { return mode_; }
    void SetMode(Mode mode) { mode_ = mode; }
    [[nodiscard]] bool Plugged() const { return plugged_; }
    [[nodiscard]] const SettingsBlock& Block() const { return block_; }
    [[nodiscard]] std::uint16_t VersionNumber() const { return version_; }
    void SetVersionNumber(std::uint16_t v) { version_ = v; }
    void SaveState();
    // Lines "key=value" that another mode keeps in the state file.
    using StateHook = std::function<void(std::map<std::string, std::string>&)>;
    void AddStateHooks(StateHook save, StateHook load)
    {
        saveHooks_.push_back(std::move(save));
        loadHooks_.push_back(std::move(load));
    }
    void LoadState();

    // Normal-mode command 0x3A lands here; the boot-loader module installs the handler.
    using CommandHandler = std::function<void(const std::vector<std::uint8_t>& report,
                                              std::vector<std::uint8_t>& reply)>;
    void SetBootLoaderEntry(CommandHandler handler) { enterBootLoader_ = std::move(handler); }
    // Reports in boot-loader mode go to this handler (set, then the reply to read).
    void SetBootLoaderHandler(CommandHandler handler) { bootLoader_ = std::move(handler); }

    // Every 1041 / 64 byte reply starts from the command's answer; busy and faults apply on top.
    void SetPendingReply(std::vector<std::uint8_t> reply) { pending_ = std::move(reply); }
    // Runs `work` once, right after the next reply that does not say busy has been read: a
    // command that restarts the mouse answers first and leaves enumeration then.
    void AfterNextReply(std::function<void()> work) { afterReply_ = std::move(work); }

private:
    struct Handle {
        std::string path;
        std::uint64_t generation;
        bool vendor;
    };
    struct Timer {
        SteadyTime due;
        std::function<void()> work;
    };

    [[nodiscard]] std::optional<TransferError> ScheduledFault();
    void Emit(DeviceEventKind kind);
    void HandleNormalCommand(const std::vector<std::uint8_t>& report);
    [[nodiscard]] std::string InterfaceName(int index) const;

    Mode mode_ = Mode::Normal;
    bool plugged_ = true;
    bool vendorFirst_ = false;
    std::uint64_t generation_ = 1;
    std::uint16_t version_ = 0x0109;
    std::uint16_t productOverride_ = 0;  // 0: the mode's own product id
    SettingsBlock block_{};
    std::map<std::uint8_t, SettingsBlock> staged_;  // written, not yet committed, per profile
    std::uint64_t commits_ = 0;
    std::vector<std::uint8_t> pending_;
    int busyReads_ = 0;
    int shortReply_ = 0;  // the next shortReplies_ replies carry only this many bytes
    int shortReplies_ = 0;

    std::uint64_t transfers_ = 0;
    std::map<std::uint64_t, TransferError> faults_;  // transfer number -> error
    std::map<std::uint32_t, Handle> handles_;
    std::uint32_t nextHandle_ = 1;
    std::vector<Timer> timers_;
    std::map<std::string, Verb> verbs_;
    std::string stateFile_;
    std::vector<StateHook> saveHooks_;
    std::vector<StateHook> loadHooks_;
    EventSink sink_;
    CommandHandler enterBootLoader_;
    CommandHandler bootLoader_;
    std::function<void()> afterReply_;

public:
    // The product id the interfaces report: the mode's, unless a fault overrides it.
    [[nodiscard]] std::uint16_t ProductId() const;
    void SetProductOverride(std::uint16_t pid) { productOverride_ = pid; }
};

// The settings block a new mouse carries.
[[nodiscard]] SettingsBlock FactoryBlock();

}  // namespace vx7::sim
