#include "vx7/device/mouse_commands.h"

#include <algorithm>
#include <vector>

namespace vx7 {

namespace {

std::vector<std::uint8_t> ShortRequest(std::uint8_t code, std::uint8_t onboardProfile = 0)
{
    std::vector<std::uint8_t> r(report::kShortLength, 0);
    r[report::kIdOffset] = report::kShortId;
    r[report::kCommandOffset] = code;
    r[report::kProfileOffset] = onboardProfile;
    return r;
}

std::vector<std::uint8_t> ReplyBuffer(std::size_t length)
{
    std::vector<std::uint8_t> r(length, 0);
    r[report::kIdOffset] = report::kShortId;
    return r;
}

}  // namespace

int ReadMouseStatus(HidChannel& channel, std::uint8_t& status)
{
    if (channel.SetFeatureReport(ShortRequest(command::kReadStatus)) == 0) return kCommandFailed;
    channel.GetClock().Sleep(wait::kAfterStatus);
    auto reply = ReplyBuffer(report::kShortLength);
    if (channel.GetFeatureReport(reply) == 0) return kCommandFailed;
    status = reply[report::kStatusValueOffset];
    return kCommandOk;
}

int ReadSettingsBlock(HidChannel& channel, SettingsBlock& block)
{
    const int sent = channel.SetFeatureReport(ShortRequest(command::kReadBlock));
    // The mouse gets its time whether or not the request went out.
    channel.GetClock().Sleep(wait::kAfterBlock);
    if (sent == 0) return kCommandFailed;
    auto reply = ReplyBuffer(report::kLongLength);
    if (channel.GetFeatureReport(reply) == 0) return kCommandFailed;
    if (reply[kStatusByteOffset] != kStatusDone) return kCommandFailed;
    std::copy_n(reply.begin() + report::kBlockOffset, kSettingsBlockSize, block.begin());
    return kCommandOk;
}

int WriteSettingsBlock(HidChannel& channel, const SettingsBlock& block, std::uint8_t onboardProfile)
{
    std::vector<std::uint8_t> request(report::kLongLength, 0);
    request[report::kIdOffset] = report::kLongId;
    request[report::kCommandOffset] = command::kWriteBlock;
    request[report::kProfileOffset] = onboardProfile;
    std::copy(block.begin(), block.end(), request.begin() + report::kBlockOffset);
    const int sent = channel.SetFeatureReport(request);
    channel.GetClock().Sleep(wait::kAfterBlock);
    if (sent == 0) return kCommandFailed;
    auto reply = ReplyBuffer(report::kShortLength);
    return channel.GetFeatureReport(reply) == 1 ? kCommandOk : kCommandFailed;
}

int CommitMouseSettings(HidChannel& channel, std::uint8_t onboardProfile)
{
    if (channel.SetFeatureReport(ShortRequest(command::kCommit, onboardProfile)) == 0)
        return kCommandFailed;
    channel.GetClock().Sleep(wait::kAfterCommit);
    auto reply = ReplyBuffer(report::kShortLength);
    return channel.GetFeatureReport(reply) == 1 ? kCommandOk : kCommandFailed;
}

SequenceResult ReadMouseBlock(HidChannel& channel, SettingsBlock& block)
{
    auto lock = channel.LockAccess();
    if (!lock.Held()) return SequenceResult::Busy;
    if (channel.OpenHidDevice(kVendorId, kProductIdNormal) == 0)
        return channel.MouseBusy() ? SequenceResult::Busy : SequenceResult::NoMouse;
    std::uint8_t status = 0;
    if (ReadMouseStatus(channel, status) != kCommandOk) return SequenceResult::Failed;
    if (ReadSettingsBlock(channel, block) != kCommandOk) return SequenceResult::Failed;
    return SequenceResult::Ok;
}

SequenceResult WriteMouseBlock(HidChannel& channel, const SettingsBlock& block,
                               std::uint8_t onboardProfile)
{
    auto lock = channel.LockAccess();
    if (!lock.Held()) return SequenceResult::Busy;
    if (channel.OpenHidDevice(kVendorId, kProductIdNormal) == 0)
        return channel.MouseBusy() ? SequenceResult::Busy : SequenceResult::NoMouse;
    std::uint8_t status = 0;
    if (ReadMouseStatus(channel, status) != kCommandOk) return SequenceResult::Failed;
    if (WriteSettingsBlock(channel, block, onboardProfile) != kCommandOk)
        return SequenceResult::Failed;
    if (CommitMouseSettings(channel, onboardProfile) != kCommandOk) return SequenceResult::Failed;
    return SequenceResult::Ok;
}

}  // namespace vx7
