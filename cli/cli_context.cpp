#include "cli_context.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "vx7/device/transport_factory.h"
#include "vx7/profiles/mouse_flows.h"
#include "vx7/profiles/text.h"

namespace vx7::cli {

CliContext::CliContext() = default;
CliContext::~CliContext() = default;

HidTransport& CliContext::Transport()
{
    if (!transport_) transport_ = CreateTransportFromEnvironment();
    return *transport_;
}

HidChannel& CliContext::Channel()
{
    if (!channel_) channel_ = std::make_unique<HidChannel>(Transport(), GetClock());
    return *channel_;
}

void CliContext::Fail(std::string_view sentence)
{
    std::fprintf(stderr, "vx7ctl: %.*s\n", static_cast<int>(sentence.size()), sentence.data());
    exitCode = kExitFailed;
}

bool CliContext::Check(SequenceResult result, std::string_view failedSentence,
                       std::string_view detail)
{
    if (result != SequenceResult::Ok && !detail.empty()) {
        // The detail names the device path, which comes from the transport.
        Fail(Shown(AsSentence(detail)));
        return false;
    }
    switch (result) {
        case SequenceResult::Ok:
            return true;
        case SequenceResult::NoMouse:
            Fail("No VX7 mouse was found.");
            return false;
        case SequenceResult::Busy:
            Fail("The mouse is busy with another program.");
            return false;
        case SequenceResult::Failed:
            break;
    }
    Fail(failedSentence);
    return false;
}

bool CliContext::Check(const FlowResult& result)
{
    switch (result.status) {
        case FlowStatus::kDone:
            return true;
        case FlowStatus::kNoMouse:
            return Check(SequenceResult::NoMouse, {});
        case FlowStatus::kFailed:
            break;
    }
    // The flows' sentences name folders and device paths as they are.
    Fail(Shown(result.message));
    return false;
}

void CliContext::UsageError(std::string_view sentence)
{
    std::fprintf(stderr, "vx7ctl: %.*s\n", static_cast<int>(sentence.size()), sentence.data());
    exitCode = kExitUsage;
}

std::string Shown(std::string_view text)
{
    constexpr std::size_t kLongestShown = 4096;
    return DisplayText(text, kLongestShown);
}

std::string JsonText(const nlohmann::json& value)
{
    return value.dump(2, ' ', true, nlohmann::json::error_handler_t::replace);
}

std::string JsonText(const nlohmann::ordered_json& value)
{
    return value.dump(2, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

void AddJsonFlag(CLI::App& command, bool& json)
{
    command.add_flag("--json", json, "Machine-readable output");
}

}  // namespace vx7::cli
