#pragma once
// The device half of what the configuration program and vx7ctl do with a profile: read the
// mouse into a record; save a record, then write and commit its block. The front ends call these
// and only decide how to tell the user.

#include <cstdint>
#include <string>
#include <string_view>

#include "vx7/device/hid_channel.h"
#include "vx7/device/mouse_commands.h"
#include "vx7/profiles/profile_record.h"

namespace vx7 {

enum class FlowStatus { kDone, kNoMouse, kFailed };

struct FlowResult {
    FlowStatus status = FlowStatus::kDone;
    // One sentence for the user when the flow did not succeed: what failed and why.
    std::string message;

    [[nodiscard]] bool Ok() const { return status == FlowStatus::kDone; }
};

// Open, status, then the settings block as the mouse holds it.
[[nodiscard]] FlowResult ReadMouseSettings(HidChannel& channel, SettingsBlock& block);

// Status, then the settings block; on success the block is laid over the record.
[[nodiscard]] FlowResult ReadMouseIntoRecord(HidChannel& channel, ProfileRecord& record);

// Saves the record as the active profile in the data folder (the profile file and the list).
[[nodiscard]] FlowResult SaveRecord(ProfileRecord& record, std::string_view dataFolder);

// Status, block write, commit: the block becomes the mouse's on-board settings.
[[nodiscard]] FlowResult WriteBlockToMouse(HidChannel& channel, const SettingsBlock& block,
                                           std::uint8_t onboardProfile);

// What an apply came to: the save and the write apart, as a failed save still writes the mouse.
struct ApplyFlowResult {
    FlowResult save;
    FlowResult write;
};

// The one apply chain of the windows and vx7ctl: the record saved as the active profile in the
// data folder, then its block written and committed.
[[nodiscard]] ApplyFlowResult SaveAndWriteRecord(HidChannel& channel, ProfileRecord& record,
                                                 std::string_view dataFolder);

}  // namespace vx7
