/*
 * Plays a mouse over its HID transport entirely in memory, for tests of the update procedure. A
 * feature request goes through Set, which logs it, builds a reply with Answer and lets the test's
 * hooks alter it; the following Get hands that stored reply out. Mode changes happen in Get rather
 * than Set, so a restart takes effect only once the answer has been read. Get works from the last
 * command set, so each Set must be followed by its own Get before the next Set replaces the reply.
 */
#include "fake_mouse.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace vx7::updater::test {

namespace {

// Holds no state of its own: every device opened from one mouse shares that mouse's pending reply
// and counters, and the mouse must outlive them.
class FakeDevice final : public HidDevice {
public:
    explicit FakeDevice(FakeMouse& mouse) : mouse_(mouse) {}
    TransferError SetFeature(std::span<const std::uint8_t> report) override
    {
        return mouse_.Set(report);
    }
    TransferError GetFeature(std::span<std::uint8_t> report) override { return mouse_.Get(report); }

private:
    FakeMouse& mouse_;
};

std::string Hex2(unsigned v)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02x", v & 0xFF);
    return text;
}

std::string Hex4(unsigned v)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", v & 0xFFFF);
    return text;
}

}  // namespace

std::vector<std::string> Trace::Only(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const auto& l : Lines())
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

std::vector<long> Trace::Sleeps() const
{
    std::vector<long> out;
    // The prefix is six characters long, so "sleep 250" yields 250.
    for (const auto& l : Only("sleep ")) out.push_back(std::stol(l.substr(6)));
    return out;
}

std::vector<std::vector<std::uint8_t>> FakeMouse::Sent(std::uint8_t command) const
{
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& r : sent)
        if (r.size() > 1 && r[1] == command) out.push_back(r);
    return out;
}

std::vector<HidInterfaceInfo> FakeMouse::Enumerate()
{
    std::lock_guard lock(mutex_);
    ++enumerations_;
    // Absence is counted in enumerations, not time: after StayAway(2) two calls return nothing and
    // the third finds the mouse. A product id of 0 stays absent whatever the counter says.
    if (absentLeft_ > 0 || productId == 0) {
        if (absentLeft_ > 0) --absentLeft_;
        trace_.Add("enum -");
        return {};
    }
    trace_.Add("enum " + Hex4(productId));
    HidInterfaceInfo info;
    info.path = "fake:" + Hex4(productId);
    info.name = "/devices/fake/0003:22D4:" + Hex4(productId) + ".0001/hidraw/hidraw0";
    info.vendorId = kVendorId;
    info.productId = productId;
    info.versionNumber = versionNumber;
    info.usagePage = kVendorUsagePage;
    info.usage = kVendorUsage;
    return {info};
}

std::unique_ptr<HidDevice> FakeMouse::Open(const HidInterfaceInfo& info, TransferError& error)
{
    std::lock_guard lock(mutex_);
    trace_.Add("open " + Hex4(info.productId));
    error = TransferError::None;
    return std::make_unique<FakeDevice>(*this);
}

TransferError FakeMouse::Set(std::span<const std::uint8_t> report)
{
    // The hooks below run with this lock held; the mutex is recursive, so a hook may call StayAway
    // or other locking methods from the same thread.
    std::lock_guard lock(mutex_);
    // Recorded before any error hook runs, so requests that fail also appear in the list and use
    // up a count.
    sent.emplace_back(report.begin(), report.end());
    const std::uint8_t command = report.size() > 1 ? report[1] : 0;
    const int nth = setCounts_[command]++;
    std::string line = "set " + Hex2(command);
    if (command == boot_command::kWriteBlock || command == boot_command::kReadBlock)
        line += " " + Hex2(report[boot_report::kBlockNumberOffset]);
    trace_.Add(line);
    lastCommand_ = command;
    if (setError) {
        const TransferError e = setError(command, nth);
        if (e != TransferError::None) {
            // With the reply emptied, a Get after a failed Set returns GeneralFailure instead of
            // an older answer.
            reply_.clear();
            return e;
        }
    }
    Answer(report);
    if (tamper) tamper(command, reply_, nth);
    // Runs after tamper, so a status given here replaces whatever tamper left in byte 1.
    if (status) {
        if (auto s = status(command, nth); s && reply_.size() > 1) reply_[1] = *s;
    }
    // The flash changes only if the final status is 1, so a write that a hook turned into a
    // refusal leaves the old block in place.
    if (command == boot_command::kWriteBlock && reply_[1] == 1 &&
        report.size() == boot_report::kLength) {
        ImageBlock block;
        std::copy_n(report.begin() + boot_report::kDataOffset, block.size(), block.begin());
        flash[report[boot_report::kBlockNumberOffset]] = block;
    }
    return TransferError::None;
}

void FakeMouse::Answer(std::span<const std::uint8_t> report)
{
    reply_.assign(boot_report::kLength, 0);
    reply_[1] = 1;
    const std::uint8_t command = report.size() > 1 ? report[1] : 0;
    // These requests get the bare reply, status 1 and zeros elsewhere; the length check also
    // guards the fixed offsets read below.
    if (command == command::kEnterBootLoader || report.size() != boot_report::kLength) return;
    const std::uint8_t number = report[boot_report::kBlockNumberOffset];
    switch (command) {
        case boot_command::kCheckFirstBlock:
            std::copy_n(report.begin() + boot_report::kDataOffset, boot_report::kDataSize,
                        reply_.begin() + boot_report::kDataOffset);
            break;
        case boot_command::kReadInfo:
            // Both ids go out low byte first: a product id of 0x1234 is stored as 0x34, 0x12.
            reply_[boot_report::kInfoOffset + 0] = kVendorId & 0xFF;
            reply_[boot_report::kInfoOffset + 1] = kVendorId >> 8;
            reply_[boot_report::kInfoOffset + 2] = static_cast<std::uint8_t>(infoProductId & 0xFF);
            reply_[boot_report::kInfoOffset + 3] = static_cast<std::uint8_t>(infoProductId >> 8);
            break;
        case boot_command::kReadBlock: {
            // A block that was never written reads as zeros, and its sum is computed over those
            // zeros.
            ImageBlock block{};
            if (auto it = flash.find(number); it != flash.end()) block = it->second;
            std::copy(block.begin(), block.end(), reply_.begin() + boot_report::kDataOffset);
            const std::uint16_t sum = BlockSum(block);
            reply_[boot_report::kReplySumOffset] = sum & 0xFF;
            reply_[boot_report::kReplySumOffset + 1] = sum >> 8;
            break;
        }
        default:
            break;
    }
}

TransferError FakeMouse::Get(std::span<std::uint8_t> report)
{
    std::lock_guard lock(mutex_);
    const std::uint8_t command = lastCommand_;
    const int nth = getCounts_[command]++;
    if (getError) {
        const TransferError e = getError(command, nth);
        if (e != TransferError::None) {
            // The caller's buffer is overwritten, but the stored reply is kept and no restart
            // happens, so a repeated Get can still succeed.
            std::fill(report.begin(), report.end(), std::uint8_t{0xEE});
            return e;
        }
    }
    if (reply_.empty()) return TransferError::GeneralFailure;
    // Byte 0 belongs to the caller and survives the copy, so the buffer needs at least one byte.
    // Shorter buffers receive a truncated reply, longer ones are padded with zeros.
    const std::uint8_t id = report[0];
    std::fill(report.begin(), report.end(), std::uint8_t{0});
    std::copy_n(reply_.begin(), std::min(report.size(), reply_.size()), report.begin());
    report[0] = id;
    // The mouse answers, then restarts.
    if (command == command::kEnterBootLoader) Restart(bootloaderProductId);
    // A refused finish leaves the mouse in its current mode with its old version number.
    if (command == boot_command::kFinish && reply_[1] == 1) {
        versionNumber = newVersionNumber;
        Restart(neverBack ? 0 : kProductIdNormal);
    }
    return TransferError::None;
}

void FakeMouse::StayAway(int enumerations)
{
    std::lock_guard lock(mutex_);
    absentLeft_ = enumerations;
}

// Expects the mutex to be held by the caller. The new absence replaces any count still left from
// StayAway.
void FakeMouse::Restart(std::uint16_t intoProduct)
{
    productId = intoProduct;
    absentLeft_ = restartAbsence;
    // Forgetting the command keeps a second Get from triggering the same restart again.
    lastCommand_ = 0;
}

std::vector<std::uint8_t> PatternPayload(std::size_t size, std::uint8_t seed)
{
    std::vector<std::uint8_t> p(size);
    // Values wrap at 256. In the first block with seed 1, index 2 gives 2 * 7 + 0 + 1 = 15; each
    // later block shifts the pattern by a further 13.
    for (std::size_t i = 0; i < size; ++i)
        p[i] = static_cast<std::uint8_t>(i * 7 + (i / kImageBlockSize) * 13 + seed);
    return p;
}

void FillImage(FirmwareImage& image, std::span<const std::uint8_t> payload)
{
    std::vector<std::uint8_t> file;
    // If packing fails, the image is left untouched and the caller gets no signal.
    if (BuildFirmwareImageFile(payload, "test", file) != PackError::None) return;
    std::istringstream in(std::string(file.begin(), file.end()));
    ImageError error = ImageError::None;
    (void)ReadFirmwareImage(in, image, error);
}

}  // namespace vx7::updater::test
