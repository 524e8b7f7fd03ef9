#pragma once
// What every vx7ctl command shares: the transport and channel (opened on first use), the
// clock, and the one way to report a failure.

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "vx7/base/clock.h"
#include "vx7/device/hid_channel.h"
#include "vx7/device/hid_transport.h"
#include "vx7/device/mouse_commands.h"

namespace CLI {
class App;
}  // namespace CLI

namespace vx7 {
struct FlowResult;
}  // namespace vx7

namespace vx7::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// One mouse as the user sees it: the interfaces of one USB device (or one emulator), named by
// the node of its vendor collection, the one the channel opens.
struct MouseEntry {
    std::size_t source = 0;  // which transport it was found on
    std::string key;         // what its interfaces share: the USB device in sysfs
    std::string node;        // what --device takes and `devices` prints
    std::vector<HidInterfaceInfo> interfaces;
    std::size_t vendorIndex = 0;  // the interface with the vendor collection

    [[nodiscard]] const HidInterfaceInfo& Vendor() const { return interfaces[vendorIndex]; }
};

// A command that cannot start: the sentence and the exit status. Thrown where a command first
// reaches for the mouse, caught once in main.
class CommandStop : public std::runtime_error {
public:
    CommandStop(const std::string& sentence, int status)
        : std::runtime_error(sentence), status_(status)
    {}
    [[nodiscard]] int Status() const { return status_; }

private:
    int status_;
};

class CliContext {
public:
    CliContext();
    ~CliContext();

    // The emulator's socket when VX7_HID_SIMULATOR is set (several, separated by ':', are
    // several mice), else hidraw; narrowed to the mouse --device picks. Throws CommandStop when
    // more than one mouse is plugged in and none is picked, or the one picked is not there.
    HidTransport& Transport();
    // Every VX7 on every transport, in enumeration order; numbered from 1 by `devices`.
    std::vector<MouseEntry> Mice();
    // What --device said: a number from `devices` or a node; empty for the only mouse.
    std::string device;
    HidChannel& Channel();
    Clock& GetClock() { return SystemClock(); }

    // Prints one sentence to stderr and makes the exit status 1.
    void Fail(std::string_view sentence);
    // True for Ok; otherwise reports what failed and exit status 1: the sequence's `detail` as a
    // sentence when it has one, else no mouse or `failedSentence`.
    bool Check(SequenceResult result, std::string_view failedSentence,
               std::string_view detail = {});
    // The same for a flow of the core: its own sentence when it failed.
    bool Check(const FlowResult& result);
    // Same, for a usage error: exit status 2.
    void UsageError(std::string_view sentence);

    int exitCode = kExitOk;

private:
    std::vector<std::unique_ptr<HidTransport>>& Sources();

    std::vector<std::unique_ptr<HidTransport>> sources_;
    std::vector<std::string> sourceNames_;  // the emulators' sockets, when there are several
    std::unique_ptr<HidTransport> oneMouse_;
    HidTransport* transport_ = nullptr;
    std::unique_ptr<HidChannel> channel_;
};

// Outside text (a path or word of the user's, text from a file or the mouse) as a message
// quotes it: safe for the terminal, cut only when far longer than any path.
[[nodiscard]] std::string Shown(std::string_view text);

// JSON output: every character past ASCII written as \\u escape, so text from a file or the
// mouse steers no terminal and the JSON stays exact.
[[nodiscard]] std::string JsonText(const nlohmann::json& value);
[[nodiscard]] std::string JsonText(const nlohmann::ordered_json& value);

// The data folder of --data (made absolute), or the settings file's when it is empty.
std::string ResolveDataFolder(const std::string& option);

// The --json flag every printing command takes.
void AddJsonFlag(CLI::App& command, bool& json);

}  // namespace vx7::cli
