/*
 * Builds the fixed-length feature reports that drive the mouse's boot loader, sends them and turns
 * each answer into a result code. A boot command starts from a builder that fills in a zeroed
 * report, and Transact then carries it out as one send, wait and read. EnterBootloader stands
 * apart because it uses the short report format instead of the boot report. VerifyBlock combines
 * the read and write commands to check a flashed block and rewrite it if it differs. Nothing is
 * kept between calls, so the caller is responsible for the order of commands.
 */
#include "vx7/updater/boot_loader_commands.h"

#include <algorithm>
#include <optional>

#include "vx7/base/little_endian.h"
#include "vx7/base/retry.h"

namespace vx7::updater {

namespace {

// The same buffer shape serves both ways: BootRequest fills it in for sending, and Transact passes
// it with the id already set so the read asks for the right report.
std::vector<std::uint8_t> BootReplyBuffer()
{
    std::vector<std::uint8_t> r(boot_report::kLength, 0);
    r[boot_report::kIdOffset] = boot_report::kId;
    return r;
}

// An empty reply means no answer was read. Test that instead of the result where it matters,
// because a status byte may have the same value as one of the two failure codes.
struct Exchange {
    int result;  // 2 not sent, 0 no reply, else the status byte
    std::vector<std::uint8_t> reply;
};

// One boot-loader command: send, give the mouse its time, read the reply. The wait is taken
// whether or not the request went out, as with the entry request's further attempts.
Exchange Transact(HidChannel& channel, const std::vector<std::uint8_t>& request, Milliseconds wait)
{
    const int sent = channel.SetFeatureReport(request);
    channel.GetClock().Sleep(wait);
    if (sent == 0) return {kResultNotSent, {}};
    auto reply = BootReplyBuffer();
    if (channel.GetFeatureReport(reply) == 0) return {kResultNoReply, {}};
    // Braced initialisers are evaluated left to right, so the status byte is read before the
    // buffer is moved away. Swapping the two members of Exchange would break this.
    return {reply[boot_report::kStatusOffset], std::move(reply)};
}

}  // namespace

// Maps an index within the image to a block number in the mouse's flash. The number travels in one
// byte, so a sum of 256 would become 0.
std::uint8_t DeviceBlockNumber(int imageBlock)
{
    return static_cast<std::uint8_t>((firstFlashBlock + imageBlock) & 0xFF);
}

std::vector<std::uint8_t> EnterBootloaderRequest()
{
    std::vector<std::uint8_t> r(report::kShortLength, 0);
    r[report::kIdOffset] = report::kShortId;
    r[report::kCommandOffset] = command::kEnterBootLoader;
    PutLe16(r, entry_report::kGuardOffset, entryGuard);
    r[entry_report::kTailOffset] = entry_report::kTail;
    return r;
}

std::vector<std::uint8_t> BootRequest(std::uint8_t command)
{
    auto r = BootReplyBuffer();
    r[boot_report::kCommandOffset] = command;
    return r;
}

// Sends the whole first block along with a mark in place of a block number. CheckFirstBlock later
// expects the same data back at the same offset.
std::vector<std::uint8_t> CheckFirstBlockRequest(const ImageBlock& block0)
{
    auto r = BootRequest(boot_command::kCheckFirstBlock);
    r[boot_report::kBlockNumberOffset] = boot_report::kFirstBlockMark;
    std::copy(block0.begin(), block0.end(), r.begin() + boot_report::kDataOffset);
    return r;
}

std::vector<std::uint8_t> BeginUpdateRequest(std::int32_t blockCount, std::uint32_t checksum)
{
    auto r = BootRequest(boot_command::kBegin);
    r[boot_report::kBlockCountOffset] = static_cast<std::uint8_t>(blockCount & 0xFF);
    // The checksum goes out low byte first: 0x00012345 becomes 45 23 01 00.
    for (std::size_t i = 0; i < 4; ++i)
        r[boot_report::kChecksumOffset + i] =
            static_cast<std::uint8_t>((checksum >> (8 * i)) & 0xFF);
    return r;
}

std::vector<std::uint8_t> WriteBlockRequest(const ImageBlock& block, std::uint8_t deviceBlock)
{
    auto r = BootRequest(boot_command::kWriteBlock);
    r[boot_report::kBlockNumberOffset] = deviceBlock;
    PutLe16(r, boot_report::kBlockSumOffset, BlockSum(block));
    std::copy(block.begin(), block.end(), r.begin() + boot_report::kDataOffset);
    return r;
}

std::vector<std::uint8_t> ReadBlockRequest(std::uint8_t deviceBlock)
{
    auto r = BootRequest(boot_command::kReadBlock);
    r[boot_report::kBlockNumberOffset] = deviceBlock;
    return r;
}

// Succeeds if a short report can be read back after the wait; the contents of that reply are not
// examined.
int EnterBootloader(HidChannel& channel)
{
    const int sent = channel.SetFeatureReport(EnterBootloaderRequest());
    channel.GetClock().Sleep(boot_wait::kEnter);
    if (sent == 0) return kCommandFailed;
    std::vector<std::uint8_t> reply(report::kShortLength, 0);
    reply[report::kIdOffset] = report::kShortId;
    return channel.GetFeatureReport(reply) == 1 ? kCommandOk : kCommandFailed;
}

int CheckFirstBlock(HidChannel& channel, const ImageBlock& block0)
{
    const Exchange x =
        Transact(channel, CheckFirstBlockRequest(block0), boot_wait::kCheckFirstBlock);
    if (x.reply.empty()) return x.result;
    const auto echo = x.reply.begin() + boot_report::kDataOffset;
    // The echo is compared before the status is considered, so a reply carrying other data fails
    // even if its status byte says done.
    if (!std::equal(block0.begin(), block0.end(), echo)) return kCommandFailed;
    return x.result;
}

int ReadBootloaderInfo(HidChannel& channel, BootloaderInfo& info)
{
    const Exchange x =
        Transact(channel, BootRequest(boot_command::kReadInfo), boot_wait::kReadInfo);
    // The info bytes are copied whenever a reply arrived, whatever its status, so check the result
    // before using them. Without a reply, info keeps its earlier contents.
    if (!x.reply.empty())
        std::copy_n(x.reply.begin() + boot_report::kInfoOffset, info.size(), info.begin());
    return x.result;
}

int BeginUpdate(HidChannel& channel, std::int32_t blockCount, std::uint32_t checksum)
{
    return Transact(channel, BeginUpdateRequest(blockCount, checksum), boot_wait::kBegin).result;
}

int WriteBlock(HidChannel& channel, const ImageBlock& block, std::uint8_t deviceBlock)
{
    return Transact(channel, WriteBlockRequest(block, deviceBlock), boot_wait::kWriteBlock).result;
}

// The caller's reply is replaced only when the status is done; otherwise it is left as it was.
// VerifyBlock therefore returns before indexing its still empty vector.
int ReadBlock(HidChannel& channel, std::uint8_t deviceBlock, std::vector<std::uint8_t>& reply)
{
    Exchange x = Transact(channel, ReadBlockRequest(deviceBlock), boot_wait::kReadBlock);
    if (x.result == kResultDone) reply = std::move(x.reply);
    return x.result;
}

int FinishUpdate(HidChannel& channel)
{
    return Transact(channel, BootRequest(boot_command::kFinish), boot_wait::kFinish).result;
}

// Returns 1 if the block matched or a rewrite was answered with done, 2 if the rewrites did not
// succeed, and 0 if the block could not be read back. These values are separate from the result
// codes of the other commands: 2 here does not mean "not sent".
int VerifyBlock(HidChannel& channel, const ImageBlock& block, std::uint8_t deviceBlock)
{
    const std::uint16_t sum = BlockSum(block);
    std::vector<std::uint8_t> reply;
    if (ReadBlock(channel, deviceBlock, reply) != kResultDone) return 0;
    channel.GetClock().Sleep(boot_wait::kAfterReadBack);
    const bool sameData =
        std::equal(block.begin(), block.end(), reply.begin() + boot_report::kDataOffset);
    // Both the data and the sum reported by the mouse must agree; a mismatch in either one leads
    // to a rewrite.
    if (sameData && GetLe16(reply, boot_report::kReplySumOffset) == sum) return 1;

    // Shared by the two lambdas below: the first stores the outcome of each write, and the second
    // uses it to choose the pause before the next.
    int last = 0;
    const bool rewritten = RepeatUntilSuccess(
        channel.GetClock(), boot_wait::kRewrites,
        [&](int) {
            last = WriteBlock(channel, block, deviceBlock);
            return last == kResultDone;
        },
        [&](int k) -> std::optional<Milliseconds> {
            // A busy mouse gets a growing pause; any other failure is tried again at once.
            if (last != kStatusBusy) return std::nullopt;
            // The pause grows in proportion to k, so k = 3 waits three steps.
            return boot_wait::kRewriteBusyStep * k;
        });
    return rewritten ? 1 : 2;
}

std::uint16_t InfoVendorId(const BootloaderInfo& info)
{
    return GetLe16(info, info_block::kVendorOffset);
}

std::uint16_t InfoProductId(const BootloaderInfo& info)
{
    return GetLe16(info, info_block::kProductOffset);
}

}  // namespace vx7::updater
