/*
 * Talks to the mouse in feature reports: a command sends a request, waits a set time, then fetches
 * a reply, and gives the cause in words when it fails. ReadMouseBlock and WriteMouseBlock take the
 * channel's lock, open the mouse, read its status and then move the settings block, stopping at
 * the first step that fails. A write ends with a commit for the same onboard profile. The channel
 * carries the state between steps, including the text of the last failure.
 */
#include "vx7/device/mouse_commands.h"

#include <algorithm>
#include <cstdio>
#include <string>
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

// A feature read takes the report id from the buffer it is to fill, so the id is set before the
// fetch.
std::vector<std::uint8_t> ReplyBuffer(std::size_t length)
{
    std::vector<std::uint8_t> r(length, 0);
    r[report::kIdOffset] = report::kShortId;
    return r;
}

// Each command's body gives the cause of a failure in `cause`; the public commands keep their
// 1/2 results and the sequences put the step in front of the cause.

std::string NoReply(const HidChannel& channel)
{
    return "no reply (" + channel.LastFailureText() + ")";
}

int ReadMouseStatus(HidChannel& channel, std::uint8_t& status, std::string& cause)
{
    if (channel.SetFeatureReport(ShortRequest(command::kReadStatus)) == 0) {
        cause = channel.LastFailureText();
        return kCommandFailed;
    }
    // Gives the mouse time before it is asked for the reply; a request that did not go out has
    // already returned without waiting.
    channel.GetClock().Sleep(wait::kAfterStatus);
    auto reply = ReplyBuffer(report::kShortLength);
    if (channel.GetFeatureReport(reply) == 0) {
        cause = NoReply(channel);
        return kCommandFailed;
    }
    status = reply[report::kStatusValueOffset];
    return kCommandOk;
}

int ReadSettingsBlock(HidChannel& channel, SettingsBlock& block, std::string& cause)
{
    const int sent = channel.SetFeatureReport(ShortRequest(command::kReadBlock));
    if (sent == 0) cause = channel.LastFailureText();
    // The mouse gets its time whether or not the request went out.
    channel.GetClock().Sleep(wait::kAfterBlock);
    if (sent == 0) return kCommandFailed;
    auto reply = ReplyBuffer(report::kLongLength);
    if (channel.GetFeatureReport(reply) == 0) {
        cause = NoReply(channel);
        return kCommandFailed;
    }
    // Only a finished reply is copied; any other status returns first and `block` keeps its old
    // contents. A status byte of 0x5A, if neither done nor busy, is reported as "the mouse
    // answered with status 0x5A".
    if (const std::uint8_t s = reply[kStatusByteOffset]; s != kStatusDone) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(s));
        cause = s == kStatusBusy ? std::string("the mouse was still busy after every poll")
                                 : std::string("the mouse answered with status ") + hex;
        return kCommandFailed;
    }
    // kLongLength has to be at least kBlockOffset plus kSettingsBlockSize, here and for the copy
    // in WriteSettingsBlock, since neither copy checks the length.
    std::copy_n(reply.begin() + report::kBlockOffset, kSettingsBlockSize, block.begin());
    return kCommandOk;
}

// The block goes out at the same offset where a read finds it, in a request that is otherwise zero
// after its header. Success means that the request was sent and a reply came back; the reply's
// bytes are not looked at.
int WriteSettingsBlock(HidChannel& channel, const SettingsBlock& block, std::uint8_t onboardProfile,
                       std::string& cause)
{
    std::vector<std::uint8_t> request(report::kLongLength, 0);
    request[report::kIdOffset] = report::kLongId;
    request[report::kCommandOffset] = command::kWriteBlock;
    request[report::kProfileOffset] = onboardProfile;
    std::copy(block.begin(), block.end(), request.begin() + report::kBlockOffset);
    const int sent = channel.SetFeatureReport(request);
    if (sent == 0) cause = channel.LastFailureText();
    channel.GetClock().Sleep(wait::kAfterBlock);
    if (sent == 0) return kCommandFailed;
    auto reply = ReplyBuffer(report::kShortLength);
    if (channel.GetFeatureReport(reply) == 0) {
        cause = NoReply(channel);
        return kCommandFailed;
    }
    return kCommandOk;
}

int CommitMouseSettings(HidChannel& channel, std::uint8_t onboardProfile, std::string& cause)
{
    if (channel.SetFeatureReport(ShortRequest(command::kCommit, onboardProfile)) == 0) {
        cause = channel.LastFailureText();
        return kCommandFailed;
    }
    // Sent: a program that is ending does not stay to see the mouse confirm it.
    if (!channel.GetClock().SleepFor(wait::kAfterCommit, channel.GetStopSignal())) {
        // The commit has already gone out here, so this failure does not mean that the mouse kept
        // its old settings.
        cause = "the program stopped before the mouse confirmed the commit";
        return kCommandFailed;
    }
    auto reply = ReplyBuffer(report::kShortLength);
    if (channel.GetFeatureReport(reply) == 0) {
        cause = NoReply(channel);
        return kCommandFailed;
    }
    return kCommandOk;
}

// "<step> failed: <cause>" into `detail`, when the caller asked for it.
SequenceResult Failed(std::string* detail, std::string_view step, const std::string& cause)
{
    if (detail != nullptr) *detail = std::string(step) + " failed: " + cause;
    return SequenceResult::Failed;
}

SequenceResult NoMouse(const HidChannel& channel, std::string* detail)
{
    if (detail != nullptr) *detail = channel.OpenFailureText();
    return SequenceResult::NoMouse;
}

// The hold was not taken: another program's turn, or a lock that cannot be used, said as such.
SequenceResult NotHeld(const HidChannel& channel, std::string* detail)
{
    // An empty problem text means that another program has the turn. `detail` then stays empty, as
    // the sequences cleared it beforehand.
    if (channel.HoldProblem().empty()) return SequenceResult::Busy;
    if (detail != nullptr) *detail = channel.HoldProblem();
    return SequenceResult::Failed;
}

}  // namespace

// Takes no lock and opens nothing: the caller must have the mouse open already, as the sequences
// do. The same holds for the three public commands below.
int ReadMouseStatus(HidChannel& channel, std::uint8_t& status)
{
    std::string cause;
    return ReadMouseStatus(channel, status, cause);
}

int ReadSettingsBlock(HidChannel& channel, SettingsBlock& block)
{
    std::string cause;
    return ReadSettingsBlock(channel, block, cause);
}

int WriteSettingsBlock(HidChannel& channel, const SettingsBlock& block, std::uint8_t onboardProfile)
{
    std::string cause;
    return WriteSettingsBlock(channel, block, onboardProfile, cause);
}

int CommitMouseSettings(HidChannel& channel, std::uint8_t onboardProfile)
{
    std::string cause;
    return CommitMouseSettings(channel, onboardProfile, cause);
}

SequenceResult ReadMouseBlock(HidChannel& channel, SettingsBlock& block, std::string* detail)
{
    // Held until the function returns, by whichever path, so that no program honouring the lock
    // can put its own commands between the steps.
    auto lock = channel.LockAccess();
    // Cleared before the first return, so that text from an earlier call never goes with Ok or
    // Busy.
    if (detail != nullptr) detail->clear();
    if (!lock.Held()) return NotHeld(channel, detail);
    if (channel.OpenHidDevice(kVendorId, kProductIdNormal) == 0)
        return channel.MouseBusy() ? SequenceResult::Busy : NoMouse(channel, detail);
    std::uint8_t status = 0;
    std::string cause;
    if (ReadMouseStatus(channel, status, cause) != kCommandOk)
        return Failed(detail, "reading the mouse's status", cause);
    if (ReadSettingsBlock(channel, block, cause) != kCommandOk)
        return Failed(detail, "reading the settings block", cause);
    return SequenceResult::Ok;
}

SequenceResult WriteMouseBlock(HidChannel& channel, const SettingsBlock& block,
                               std::uint8_t onboardProfile, std::string* detail)
{
    auto lock = channel.LockAccess();
    if (detail != nullptr) detail->clear();
    if (!lock.Held()) return NotHeld(channel, detail);
    if (channel.OpenHidDevice(kVendorId, kProductIdNormal) == 0)
        return channel.MouseBusy() ? SequenceResult::Busy : NoMouse(channel, detail);
    std::uint8_t status = 0;
    std::string cause;
    if (ReadMouseStatus(channel, status, cause) != kCommandOk)
        return Failed(detail, "reading the mouse's status", cause);
    // A failure here returns before the commit, so a block without a reply is not committed by
    // this call.
    if (WriteSettingsBlock(channel, block, onboardProfile, cause) != kCommandOk)
        return Failed(detail, "writing the settings block", cause);
    if (CommitMouseSettings(channel, onboardProfile, cause) != kCommandOk)
        return Failed(detail, "committing the settings", cause);
    return SequenceResult::Ok;
}

// Makes a cause fit to stand alone: "permission denied" becomes "Permission denied." Only a to z
// is raised, a final period is not doubled, and empty text stays empty.
std::string AsSentence(std::string_view clause)
{
    std::string text(clause);
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

}  // namespace vx7
