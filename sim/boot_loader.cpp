/*
 * Emulates the mouse's boot loader on top of SimMouse: a flash array, the commands that erase,
 * fill, read and check it, and the restarts between the two modes. A guarded entry command in
 * normal mode sets off a restart; once the mouse is back, Handle answers the reports SimMouse
 * passes on. An update runs begin, block writes, finish, and firmwareValid_ stays false in
 * between, which decides the mode after a restart or a state load. Restarts and re-plugs carry a
 * token, so a newer one makes older timers do nothing.
 */
#include "boot_loader.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "vx7/base/hex_dump.h"
#include "vx7/base/little_endian.h"
#include "vx7/device/boot_loader_layout.h"
#include "vx7/device/sim_protocol.h"

namespace vx7::sim {

namespace {

using std::chrono::milliseconds;

constexpr std::uint8_t kStatusOk = 1;
constexpr std::uint8_t kStatusRefused = 2;
constexpr milliseconds kDefaultRestartDelay{1500};
// A restart waits for its answer to be read, but not for ever: as long as the kernel waits for
// an answer to a report (uhid, 5 s), so that a reader slowed down by a loaded machine still gets
// its answer before the mouse leaves.
constexpr milliseconds kUnreadAnswerRestart{5000};
constexpr std::uint16_t kBootLoaderVersion = 0x0100;
// One hex line of 16 bytes is 48 characters: a block dumps to 3072 of them.
constexpr std::size_t kDumpBlockChars = kImageBlockSize / 16 * 48;
constexpr int kMaxDumpBlocks = static_cast<int>((kMaxFrame - 64) / kDumpBlockChars);
static_assert(kMaxDumpBlocks >= 1);

// Base 0 lets the prefix choose: "16", "0x10" and "020" all give 16. Trailing text, as in "12x",
// empty text and values too large for long long give nullopt.
std::optional<long long> Number(const std::string& text)
{
    try {
        std::size_t used = 0;
        const long long v = std::stoll(text, &used, 0);
        if (used != text.size()) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

std::string HexLine(std::span<const std::uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

// Takes exactly two digits per byte, in either case, so "5a" and "5A" both give 0x5A. A bad digit
// stops the loop with the earlier bytes already overwritten, so the caller must reset the block on
// false.
bool FromHexLine(const std::string& text, ImageBlock& block)
{
    if (text.size() != block.size() * 2) return false;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < block.size(); ++i) {
        const int hi = digit(text[2 * i]);
        const int lo = digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        block[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}

// Three digits keep the keys of a sorted map in block order, and Save and Load both build their
// keys here.
std::string FlashKey(int block)
{
    char key[16];
    std::snprintf(key, sizeof key, "flash.%03d", block);
    return key;
}

// The callbacks given to the mouse own this object through shared pointers, while it holds the
// mouse by plain reference. The restart timers capture a bare this, so they rely on those
// callbacks to keep the object alive.
class BootLoader {
public:
    explicit BootLoader(SimMouse& mouse) : mouse_(mouse) { FactoryFlash(); }

    void Install(const std::shared_ptr<BootLoader>& self)
    {
        mouse_.SetBootLoaderEntry(
            [self](const auto& report, auto& reply) { self->Enter(report, reply); });
        mouse_.SetBootLoaderHandler(
            [self](const auto& report, auto& reply) { self->Handle(report, reply); });
        mouse_.AddStateHooks([self](auto& values) { self->Save(values); },
                             [self](auto& values) { self->Load(values); });
        AddVerbs(self);
    }

private:
    // Normal-mode 0x3A: the reply already says done; a wrong guard makes it say refused.
    void Enter(const std::vector<std::uint8_t>& report, std::vector<std::uint8_t>& reply)
    {
        // The length is tested first, so that the tail byte exists before it is read.
        const bool guarded = report.size() > entry_report::kTailOffset &&
                             GetLe16(report, entry_report::kGuardOffset) == entryGuard &&
                             report[entry_report::kTailOffset] == entry_report::kTail;
        if (!guarded) {
            reply[kStatusByteOffset] = kStatusRefused;
            return;
        }
        // The mode does not change here: the host still has to read this answer in normal mode.
        RestartAfterAnswer(Mode::BootLoader);
    }

    // Builds a full-length reply marked refused and turns it to done only when the chosen command
    // reports success, so an unknown command or a malformed report needs no answer of its own.
    void Handle(const std::vector<std::uint8_t>& report, std::vector<std::uint8_t>& reply)
    {
        reply.assign(boot_report::kLength, 0);
        reply[boot_report::kIdOffset] = boot_report::kId;
        reply[boot_report::kStatusOffset] = kStatusRefused;
        if (report.size() != boot_report::kLength ||
            report[boot_report::kIdOffset] != boot_report::kId)
            return;
        const auto data =
            std::span(report).subspan(boot_report::kDataOffset, boot_report::kDataSize);
        const std::uint8_t number = report[boot_report::kBlockNumberOffset];
        bool ok = false;
        switch (report[boot_report::kCommandOffset]) {
            case boot_command::kCheckFirstBlock:
                ok = number == boot_report::kFirstBlockMark;
                if (ok)
                    std::copy(data.begin(), data.end(), reply.begin() + boot_report::kDataOffset);
                break;
            case boot_command::kReadInfo:
                FillInfo(reply);
                ok = true;
                break;
            case boot_command::kBegin:
                ok = Begin(report);
                break;
            case boot_command::kWriteBlock:
                ok = Write(number, data, report);
                break;
            case boot_command::kReadBlock:
                ok = Read(number, reply);
                break;
            case boot_command::kFinish:
                ok = Finish();
                break;
            default:
                break;
        }
        if (ok) reply[boot_report::kStatusOffset] = kStatusOk;
    }

    void FillInfo(std::vector<std::uint8_t>& reply) const
    {
        // Zero stands for no override, and the id is then the boot loader's own. An override
        // changes the information block, not the id the mouse enumerates with.
        const std::uint16_t product = infoProduct_ != 0 ? infoProduct_ : bootloaderProductId;
        const auto info =
            std::span(reply).subspan(boot_report::kInfoOffset, boot_report::kInfoSize);
        PutLe16(info, info_block::kVendorOffset, kVendorId);
        PutLe16(info, info_block::kProductOffset, product);
        PutLe16(info, 4, kBootLoaderVersion);
        reply[boot_report::kInfoOffset + 6] = static_cast<std::uint8_t>(kFlashBlocks);
        reply[boot_report::kInfoOffset + 7] = static_cast<std::uint8_t>(firstFlashBlock);
        reply[boot_report::kInfoOffset + 8] = firmwareValid_ ? 1 : 0;
    }

    bool Begin(const std::vector<std::uint8_t>& report)
    {
        const int count = report[boot_report::kBlockCountOffset];
        // Checked before anything is erased, so a refused begin leaves the firmware as it was. The
        // most an image can have is 120 blocks, what remains of 128 after the first 8.
        if (count < 1 || count > kMaxImageBlocks) return false;
        const std::uint32_t checksum = GetLe32(report, boot_report::kChecksumOffset);
        ++begins_;
        announcedCount_ = count;
        announcedChecksum_ = checksum;
        begun_ = true;
        // The old firmware is gone from here on: until a good finish the mouse starts in its
        // boot loader.
        firmwareValid_ = false;
        // Erases the whole firmware area, not just the announced blocks, so nothing of a longer
        // old image is left behind a shorter new one.
        for (int b = firstFlashBlock; b < kFlashBlocks; ++b)
            flash_[static_cast<std::size_t>(b)].fill(0xFF);
        // Saved at once: if the emulator ends before the finish, the next run loads "incomplete"
        // and starts in the boot loader.
        mouse_.SaveState();
        return true;
    }

    bool Write(std::uint8_t number, std::span<const std::uint8_t> data,
               const std::vector<std::uint8_t>& report)
    {
        // The lower bound keeps the boot loader's own blocks from being overwritten, the upper one
        // keeps the index inside flash_.
        if (!begun_ || number < firstFlashBlock || number >= kFlashBlocks) return false;
        // The sum is compared before the copy, so a block damaged on the way leaves the flash
        // unchanged.
        if (GetLe16(report, boot_report::kBlockSumOffset) != BlockSum(data)) return false;
        std::copy(data.begin(), data.end(), flash_[number].begin());
        ++writes_;
        // Counts accepted writes down: with 3 armed, the first two leave 2 and 1, the third
        // reaches 0 and drops the mouse. Reaching 0 also disarms the fault.
        if (dropAfterWrites_ > 0 && --dropAfterWrites_ == 0) {
            // The write went in; the answer never reaches the host.
            RestartNow(Mode::BootLoader);
        }
        return true;
    }

    // Works without a begin, and for blocks 0 to 7 too.
    bool Read(std::uint8_t number, std::vector<std::uint8_t>& reply)
    {
        if (number >= kFlashBlocks) return false;
        ++reads_;
        const ImageBlock& block = flash_[number];
        std::copy(block.begin(), block.end(), reply.begin() + boot_report::kDataOffset);
        PutLe16(reply, boot_report::kReplySumOffset, BlockSum(block));
        // The sum above was taken from the intact block, so changing a byte afterwards gives the
        // host a mismatch to detect. The fault waits until its block is read and then clears
        // itself.
        if (corruptRead_ && *corruptRead_ == number) {
            corruptRead_.reset();
            // XOR with a non-zero value always changes the byte: an erased 0xFF comes back as
            // 0xA5. The flash itself keeps the right value.
            reply[boot_report::kDataOffset + 100] ^= 0x5A;
        }
        return true;
    }

    bool Finish()
    {
        if (!begun_) return false;
        std::uint32_t sum = 0;
        // Adds up the announced blocks byte by byte from block 8 on. The largest sum, 120 * 1024 *
        // 255 = 31334400, fits in 32 bits.
        for (int b = 0; b < announcedCount_; ++b)
            for (std::uint8_t x : flash_[static_cast<std::size_t>(firstFlashBlock + b)]) sum += x;
        // A mismatch leaves begun_ set, so the host may write blocks again and retry the finish
        // without another erase.
        if (sum != announcedChecksum_) return false;
        ++finishes_;
        begun_ = false;
        firmwareValid_ = true;
        const ImageBlock& first = flash_[firstFlashBlock];
        using namespace firmware_descriptor;
        // An image without the marker is still accepted; the mouse then keeps its previous version
        // number.
        if (std::equal(kMarker.begin(), kMarker.end(), first.begin() + kMarkerOffset))
            mouse_.SetVersionNumber(GetLe16(first, kVersionOffset));
        mouse_.SaveState();
        RestartAfterAnswer(Mode::Normal);
        return true;
    }

    // A restarting command is answered first; the mouse leaves once the answer is read (or
    // after five seconds if nobody reads it).
    void RestartAfterAnswer(Mode target)
    {
        // Both triggers share one token and the first to fire wins. With token 5, reading the
        // answer calls RestartNow, which raises it to 6; the five-second timer then finds 6 and
        // does nothing.
        const std::uint64_t token = ++restartToken_;
        auto go = [this, token, target] {
            if (token == restartToken_) RestartNow(target);
        };
        mouse_.AfterNextReply(go);
        mouse_.Schedule(kUnreadAnswerRestart, go);
    }

    void RestartNow(Mode target)
    {
        ++restartToken_;
        mouse_.AfterNextReply(nullptr);
        // Must come before SetMode, because the removal events are built from the current mode's
        // interfaces and product id.
        mouse_.Unplug();
        // Firmware that did not finish cannot run: the boot loader takes over.
        mouse_.SetMode(firmwareValid_ ? target : Mode::BootLoader);
        begun_ = false;
        mouse_.SaveState();
        // Used up by one restart. No timer is set, so the mouse stays away until something else
        // plugs it in.
        if (neverBack_) {
            neverBack_ = false;
            return;
        }
        // Read after the increment above, so it is this restart's own number; a later restart or
        // the bootloader verb raises the count and cancels this re-plug.
        const std::uint64_t token = restartToken_;
        mouse_.Schedule(restartDelay_, [this, token] {
            if (token == restartToken_) mouse_.Plug();
        });
    }

    void FactoryFlash()
    {
        for (int b = 0; b < kFlashBlocks; ++b) {
            ImageBlock& block = flash_[static_cast<std::size_t>(b)];
            if (b < firstFlashBlock) {
                // Boot-loader blocks get a fixed pattern, so their read-backs can be predicted:
                // block 1, byte 2 is 31 + 14 = 45. It depends on the position alone, which is why
                // Save can leave these blocks out.
                for (std::size_t i = 0; i < block.size(); ++i)
                    block[i] = static_cast<std::uint8_t>((b * 31 + static_cast<int>(i) * 7) & 0xFF);
            } else {
                block.fill(0xFF);
            }
        }
        // The factory firmware describes itself like any other.
        using namespace firmware_descriptor;
        ImageBlock& first = flash_[firstFlashBlock];
        std::copy(kMarker.begin(), kMarker.end(), first.begin() + kMarkerOffset);
        PutLe16(first, kVersionOffset, mouse_.VersionNumber());
    }

    void Save(std::map<std::string, std::string>& values) const
    {
        values["firmware"] = firmwareValid_ ? "valid" : "incomplete";
        for (int b = firstFlashBlock; b < kFlashBlocks; ++b) {
            const ImageBlock& block = flash_[static_cast<std::size_t>(b)];
            // Erased blocks are left out of the file; Load treats a missing key as a block of
            // 0xFF.
            if (std::all_of(block.begin(), block.end(), [](std::uint8_t x) { return x == 0xFF; }))
                continue;
            values[FlashKey(b)] = HexLine(block);
        }
    }

    void Load(std::map<std::string, std::string>& values)
    {
        auto it = values.find("firmware");
        if (it == values.end()) return;  // a state file from before the flash was kept
        for (int b = firstFlashBlock; b < kFlashBlocks; ++b) {
            ImageBlock& block = flash_[static_cast<std::size_t>(b)];
            // Starting from erased covers missing keys, and the second fill clears what a
            // half-parsed line left behind.
            block.fill(0xFF);
            if (auto f = values.find(FlashKey(b));
                f != values.end() && !FromHexLine(f->second, block))
                block.fill(0xFF);
        }
        firmwareValid_ = it->second == "valid";
        if (!firmwareValid_) mouse_.SetMode(Mode::BootLoader);
    }

    void AddVerbs(const std::shared_ptr<BootLoader>& self)
    {
        mouse_.AddVerb("dump-flash", [self](const auto& args) { return self->DumpFlash(args); });
        // Skips both the wait for an answer and the restart delay. Raising the token keeps an
        // earlier timer from restarting or re-plugging the mouse afterwards. firmwareValid_ is not
        // touched, so complete firmware stays complete.
        mouse_.AddVerb("bootloader", [self](const auto&) {
            BootLoader& b = *self;
            ++b.restartToken_;
            b.mouse_.AfterNextReply(nullptr);
            b.mouse_.Unplug();
            b.mouse_.SetMode(Mode::BootLoader);
            b.begun_ = false;
            b.mouse_.Plug();
            return ControlAnswer{true, "boot-loader mode"};
        });
        mouse_.AddVerb("restart-delay", [self](const auto& args) {
            auto ms = args.size() == 1 ? Number(args[0]) : std::nullopt;
            if (!ms || *ms < 0 || *ms > 60000)
                return ControlAnswer{false, "usage: restart-delay MS (0 to 60000)"};
            // Read when a restart begins; a re-plug already scheduled keeps its time.
            self->restartDelay_ = milliseconds(*ms);
            return ControlAnswer{true, "restart delay " + std::to_string(*ms) + " ms"};
        });
        mouse_.AddVerb("drop-after-write", [self](const auto& args) {
            auto k = args.size() == 1 ? Number(args[0]) : std::nullopt;
            if (!k || *k < 0 || *k > 100000)
                return ControlAnswer{false, "usage: drop-after-write K (K >= 1; 0 clears)"};
            self->dropAfterWrites_ = static_cast<int>(*k);
            return ControlAnswer{true, *k == 0
                                           ? "no drop-off"
                                           : "drops off after block write " + std::to_string(*k)};
        });
        mouse_.AddVerb("corrupt-read", [self](const auto& args) {
            auto n = args.size() == 1 ? Number(args[0]) : std::nullopt;
            if (!n || *n < 0 || *n >= kFlashBlocks)
                return ControlAnswer{false, "usage: corrupt-read BLOCK (0 to 127)"};
            self->corruptRead_ = static_cast<int>(*n);
            return ControlAnswer{true,
                                 "next read-back of block " + std::to_string(*n) + " is corrupt"};
        });
        mouse_.AddVerb("info-product", [self](const auto& args) {
            auto p = args.size() == 1 ? Number(args[0]) : std::nullopt;
            if (!p || *p < 0 || *p > 0xFFFF)
                return ControlAnswer{false, "usage: info-product 0xNNNN (0: its own)"};
            self->infoProduct_ = static_cast<std::uint16_t>(*p);
            return ControlAnswer{true, "information names product " + args[0]};
        });
        mouse_.AddVerb("never-back", [self](const auto&) {
            self->neverBack_ = true;
            return ControlAnswer{true, "the next restart leaves for good"};
        });
        mouse_.AddVerb("flash-stats", [self](const auto&) {
            const BootLoader& b = *self;
            return ControlAnswer{
                true, "begins=" + std::to_string(b.begins_) + " writes=" +
                          std::to_string(b.writes_) + " reads=" + std::to_string(b.reads_) +
                          " finishes=" + std::to_string(b.finishes_) +
                          " firmware=" + (b.firmwareValid_ ? "valid" : "incomplete")};
        });
    }

    ControlAnswer DumpFlash(const std::vector<std::string>& args) const
    {
        // Both numbers are required. "126 2" passes because 126 + 2 = 128, while "127 2" runs past
        // the end and is refused.
        auto first = args.size() == 2 ? Number(args[0]) : std::nullopt;
        auto count = args.size() == 2 ? Number(args[1]) : std::nullopt;
        if (!first || !count || *first < 0 || *count < 1 || *count > kMaxDumpBlocks ||
            *first + *count > kFlashBlocks)
            return ControlAnswer{false,
                                 "usage: dump-flash FIRST COUNT (blocks 0 to 127, COUNT 1 to " +
                                     std::to_string(kMaxDumpBlocks) + ")"};
        std::string out;
        for (long long b = *first; b < *first + *count; ++b)
            out += HexDump(flash_[static_cast<std::size_t>(b)]);
        return ControlAnswer{true, out};
    }

    SimMouse& mouse_;
    std::array<ImageBlock, kFlashBlocks> flash_{};
    bool firmwareValid_ = true;
    // Set by an accepted begin and cleared by a good finish, a restart or the bootloader verb;
    // without it writes and finishes are refused.
    bool begun_ = false;
    int announcedCount_ = 0;
    std::uint32_t announcedChecksum_ = 0;
    std::uint64_t restartToken_ = 0;
    milliseconds restartDelay_ = kDefaultRestartDelay;
    // Faults.
    int dropAfterWrites_ = 0;
    std::optional<int> corruptRead_;
    std::uint16_t infoProduct_ = 0;
    bool neverBack_ = false;
    // Counts for flash-stats.
    int begins_ = 0;
    int writes_ = 0;
    int reads_ = 0;
    int finishes_ = 0;
};

}  // namespace

// Has to run before a state file is set: the saved flash comes back only through the load hook
// registered here.
void InstallBootLoader(SimMouse& mouse)
{
    auto bootLoader = std::make_shared<BootLoader>(mouse);
    bootLoader->Install(bootLoader);
}

}  // namespace vx7::sim
