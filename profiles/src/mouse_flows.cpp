/*
 * Runs the read, save and write steps between a mouse, a profile record and the data folder, and
 * turns each outcome into a FlowResult with text for the user on failure. FromSequence translates
 * both mouse directions, so they report alike, and the combined flows chain the smaller ones.
 */
#include "vx7/profiles/mouse_flows.h"

#include "vx7/profiles/profile_store.h"
#include "vx7/profiles/settings_block.h"

namespace vx7 {
namespace {

// The sequence's own account of the failed step when it has one, else the flow's general text.
FlowResult FromSequence(SequenceResult result, const std::string& detail, const char* failure)
{
    switch (result) {
        case SequenceResult::Ok:
            return {};
        case SequenceResult::NoMouse:
            // The mouse's interface may be there but not openable; then say why.
            return {FlowStatus::kNoMouse, detail.empty() ? std::string("No VX7 mouse is connected.")
                                                         : AsSentence(detail)};
        case SequenceResult::Busy:
            // detail is ignored here: a busy mouse gets the same sentence whatever the sequence
            // reported.
            return {FlowStatus::kFailed, "The mouse is busy with another program."};
        case SequenceResult::Failed:
            break;
    }
    return {FlowStatus::kFailed, detail.empty() ? std::string(failure) : AsSentence(detail)};
}

}  // namespace

FlowResult ReadMouseSettings(HidChannel& channel, SettingsBlock& block)
{
    std::string detail;
    const SequenceResult sequence = ReadMouseBlock(channel, block, &detail);
    return FromSequence(sequence, detail, "Reading the settings block failed.");
}

FlowResult ReadMouseIntoRecord(HidChannel& channel, ProfileRecord& record)
{
    SettingsBlock block{};
    FlowResult result = ReadMouseSettings(channel, block);
    // Converted only after a successful read, so a failed one leaves record as it was.
    if (result.Ok()) BlockToProfile(block, record);
    return result;
}

FlowResult SaveRecord(ProfileRecord& record, std::string_view dataFolder)
{
    // SaveProfileFiles signals success with 1; any other value becomes the failure text.
    if (SaveProfileFiles(record, dataFolder) == 1) return {};
    return {FlowStatus::kFailed,
            "The profile could not be saved in " + ProfileFolder(dataFolder) + "."};
}

FlowResult WriteBlockToMouse(HidChannel& channel, const SettingsBlock& block,
                             std::uint8_t onboardProfile)
{
    std::string detail;
    const SequenceResult sequence = WriteMouseBlock(channel, block, onboardProfile, &detail);
    return FromSequence(sequence, detail, "Writing the settings block failed.");
}

ApplyFlowResult SaveAndWriteRecord(HidChannel& channel, ProfileRecord& record,
                                   std::string_view dataFolder)
{
    ApplyFlowResult result;
    result.save = SaveRecord(record, dataFolder);
    // Runs even when the save failed, and both results go back separately. The block is built
    // after the save, so it carries any change the save makes to record.
    result.write = WriteBlockToMouse(channel, ProfileToBlock(record), record.onboardProfile);
    return result;
}

}  // namespace vx7
