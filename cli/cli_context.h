#pragma once
// What every vx7ctl command shares: the transport and channel (opened on first use), the
// clock, and the one way to report a failure.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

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

class CliContext {
public:
    CliContext();
    ~CliContext();

    // The emulator's socket when VX7_HID_SIMULATOR is set, else hidraw.
    HidTransport& Transport();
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
    std::unique_ptr<HidTransport> transport_;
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
