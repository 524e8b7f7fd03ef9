#include "vx7/profiles/mouse_flows.h"

#include "vx7/profiles/profile_store.h"
#include "vx7/profiles/settings_block.h"

namespace vx7 {
namespace {

FlowResult FromSequence(SequenceResult result, const char* failure)
{
    switch (result) {
    case SequenceResult::Ok:
        return {};
    case SequenceResult::NoMouse:
        return {FlowStatus::kNoMouse, "No VX7 mouse is connected."};
    case SequenceResult::Busy:
        return {FlowStatus::kFailed, "The mouse is busy with another program."};
    case SequenceResult::Failed:
        break;
    }
    return {FlowStatus::kFailed, failure};
}

}  // namespace

FlowResult ReadMouseIntoRecord(HidChannel& channel, ProfileRecord& record)
{
    SettingsBlock block{};
    FlowResult result =
        FromSequence(ReadMouseBlock(channel, block), "Reading the settings block failed.");
    if (result.Ok()) BlockToProfile(block, record);
    return result;
}

FlowResult SaveRecord(ProfileRecord& record, std::string_view dataFolder)
{
    if (SaveProfileFiles(record, dataFolder) == 1) return {};
    return {FlowStatus::kFailed,
            "The profile could not be saved in " + ProfileFolder(dataFolder) + "."};
}

FlowResult WriteBlockToMouse(HidChannel& channel, const SettingsBlock& block,
                             std::uint8_t onboardProfile)
{
    return FromSequence(WriteMouseBlock(channel, block, onboardProfile),
                        "Writing the settings block failed.");
}

}  // namespace vx7
