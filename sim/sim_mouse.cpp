/*
 * Emulates the mouse as a HID device with feature reports, hot-plugging, injected faults and a
 * saved state. A host opens a path from Interfaces, SetFeature runs one command and leaves its
 * answer in pending_, and GetFeature copies that answer out. Unplugging raises generation_, which
 * cuts off handles opened earlier. Control looks up text verbs that change the same state, and
 * other code can add verbs, boot-loader callbacks and state hooks. Scheduled work runs only when
 * RunDue is called, so whoever drives the mouse has to call it once NextDeadline is reached.
 */
#include "sim_mouse.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "vx7/base/hex_dump.h"
#include "vx7/device/file_io.h"
#include "vx7/device/hid_channel.h"
#include "vx7/device/trace.h"
#include "vx7/profiles/byte_stream.h"

namespace vx7::sim {

namespace {

struct InterfaceKind {
    std::uint16_t usagePage;
    std::uint16_t usage;
};
// The mouse's three collections: pointer, keyboard (for key bindings), and the vendor one.
constexpr InterfaceKind kPointer{0x0001, 0x0002};
constexpr InterfaceKind kKeyboard{0x0001, 0x0006};
constexpr InterfaceKind kVendor{kVendorUsagePage, kVendorUsage};

// The answer to the status command (reply byte 16): "ready".
constexpr std::uint8_t kStatusValueReady = 0x01;
constexpr std::uint8_t kStatusError = 0x02;

std::vector<std::string> Split(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

std::optional<long long> ParseNumber(const std::string& text)
{
    try {
        std::size_t used = 0;
        long long v = std::stoll(text, &used, 0);
        if (used != text.size()) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

// Two digits make one byte: "01ff" gives 0x01 and 0xFF. On false, out may hold the bytes read so
// far.
bool ParseHexText(const std::string& text, std::vector<std::uint8_t>& out)
{
    if (text.size() % 2 != 0) return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned v = 0;
        if (std::sscanf(text.c_str() + i, "%2x", &v) != 1) return false;
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return true;
}

}  // namespace

// The verbs capture this, so the mouse must stay at one address once it is built.
SimMouse::SimMouse() : block_(FactoryBlock())
{
    AddVerb("unplug", [this](const auto&) {
        if (!plugged_) return ControlAnswer{true, "already unplugged"};
        Unplug();
        return ControlAnswer{true, "unplugged"};
    });
    AddVerb("plug", [this](const auto&) {
        if (plugged_) return ControlAnswer{true, "already plugged"};
        Plug();
        return ControlAnswer{true, "plugged"};
    });
    AddVerb("busy", [this](const auto& args) {
        auto n = args.size() == 1 ? ParseNumber(args[0]) : std::nullopt;
        if (!n || *n < 0 || *n > 1000) return ControlAnswer{false, "usage: busy N (0 to 1000)"};
        busyReads_ = static_cast<int>(*n);
        return ControlAnswer{true, "busy for " + std::to_string(*n) + " reads"};
    });
    AddVerb("fail", [this](const auto& args) {
        auto k = args.size() == 2 ? ParseNumber(args[0]) : std::nullopt;
        auto e = args.size() == 2 ? TransferErrorFromName(args[1]) : std::nullopt;
        if (!k || *k < 1 || !e || *e == TransferError::None)
            return ControlAnswer{false,
                                 "usage: fail K CLASS (K >= 1; CLASS one of not-ready, crc, "
                                 "write-fault, invalid-parameter, function-failed, "
                                 "access-denied, not-connected, invalid-handle, general)"};
        // Keyed by absolute transfer number: after 10 transfers, "fail 3" marks number 13. Several
        // faults can wait at the same time.
        faults_[transfers_ + static_cast<std::uint64_t>(*k)] = *e;
        return ControlAnswer{true, "transfer " + std::to_string(*k) + " from now fails"};
    });
    AddVerb("short", [this](const auto& args) {
        auto n = !args.empty() && args.size() <= 2 ? ParseNumber(args[0]) : std::nullopt;
        auto times = args.size() == 2 ? ParseNumber(args[1]) : std::optional<long long>(1);
        if (!n || *n < 0 || *n > 1041 || !times || *times < 0 || *times > 1000)
            return ControlAnswer{false, "usage: short N [TIMES] (N 0 to 1041, TIMES 0 to 1000)"};
        shortReply_ = static_cast<int>(*n);
        shortReplies_ = static_cast<int>(*times);
        if (*times == 1)
            return ControlAnswer{true, "next reply cut to " + std::to_string(*n) + " bytes"};
        return ControlAnswer{true, "next " + std::to_string(*times) + " replies cut to " +
                                       std::to_string(*n) + " bytes"};
    });
    AddVerb("version", [this](const auto& args) {
        auto v = args.size() == 1 ? ParseNumber(args[0]) : std::nullopt;
        if (!v || *v < 0 || *v > 0xFFFF) return ControlAnswer{false, "usage: version 0xNNNN"};
        version_ = static_cast<std::uint16_t>(*v);
        SaveState();
        return ControlAnswer{true, "version set"};
    });
    AddVerb("order", [this](const auto& args) {
        if (args.size() == 1 && args[0] == "vendor-last")
            vendorFirst_ = false;
        else if (args.size() == 1 && args[0] == "vendor-first")
            vendorFirst_ = true;
        else
            return ControlAnswer{false, "usage: order vendor-last|vendor-first"};
        return ControlAnswer{true, "order " + args[0]};
    });
    AddVerb("dump-block", [this](const auto&) { return ControlAnswer{true, HexDump(block_)}; });
    // How many commits this run took: tests count the writes a front end made.
    AddVerb("commit-count", [this](const auto&) {
        return ControlAnswer{true, std::to_string(commits_)};
    });
}

std::uint16_t SimMouse::ProductId() const
{
    if (productOverride_ != 0) return productOverride_;
    return mode_ == Mode::Normal ? kProductIdNormal : kProductIdBootLoader;
}

std::string SimMouse::InterfaceName(int index) const
{
    // The sysfs form a real mouse has, so watchers can filter on "22D4:1803".
    char name[128];
    // The last four hex digits of the HID name depend on the generation, so a re-plugged interface
    // gets a new name: generation 2, index 1 gives 2 * 3 + 1 = 0007. The factor 3 leaves room for
    // the three interfaces of normal mode.
    std::snprintf(
        name, sizeof name, "/devices/sim/usb1/1-1/1-1:1.%d/0003:%04X:%04X.%04X/hidraw/hidraw%d",
        index, kVendorId, ProductId(),
        static_cast<unsigned>((generation_ * 3 + static_cast<unsigned>(index)) & 0xFFFF), index);
    return name;
}

std::vector<HidInterfaceInfo> SimMouse::Interfaces() const
{
    std::vector<HidInterfaceInfo> out;
    if (!plugged_) return out;
    std::vector<InterfaceKind> kinds;
    if (mode_ == Mode::Normal)
        kinds = {kPointer, kKeyboard, kVendor};
    else
        kinds = {kVendor};
    // Moves the last entry to the front: pointer, keyboard, vendor becomes vendor, pointer,
    // keyboard. A single entry stays where it is. Names are numbered after this, so the index in a
    // path follows the new order.
    if (vendorFirst_) std::rotate(kinds.begin(), kinds.end() - 1, kinds.end());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        HidInterfaceInfo info;
        info.name = InterfaceName(static_cast<int>(i));
        info.path = "sim:" + info.name;
        info.vendorId = kVendorId;
        info.productId = ProductId();
        info.versionNumber = version_;
        info.usagePage = kinds[i].usagePage;
        info.usage = kinds[i].usage;
        out.push_back(std::move(info));
    }
    return out;
}

TransferError SimMouse::Open(const std::string& path, std::uint32_t& handle)
{
    for (const auto& info : Interfaces()) {
        if (info.path != path) continue;
        handle = nextHandle_++;
        // The generation is stored so that a handle stops working once the mouse it was opened on
        // has been unplugged.
        handles_[handle] = Handle{path, generation_, info.usagePage == kVendorUsagePage};
        return TransferError::None;
    }
    return TransferError::NotConnected;
}

void SimMouse::Close(std::uint32_t handle)
{
    handles_.erase(handle);
}

// Counts transfers in both directions, but only those that got past the handle and connection
// checks. A fault is removed as it fires, so it hits one transfer.
std::optional<TransferError> SimMouse::ScheduledFault()
{
    ++transfers_;
    auto it = faults_.find(transfers_);
    if (it == faults_.end()) return std::nullopt;
    TransferError e = it->second;
    faults_.erase(it);
    return e;
}

TransferError SimMouse::SetFeature(std::uint32_t handle, const std::vector<std::uint8_t>& report)
{
    auto h = handles_.find(handle);
    // Handle and connection are checked before the injected fault, so a closed or stale handle
    // does not use one up.
    if (h == handles_.end()) return TransferError::InvalidHandle;
    if (!plugged_ || h->second.generation != generation_) return TransferError::NotConnected;
    if (auto fault = ScheduledFault()) return *fault;
    if (!h->second.vendor) return TransferError::InvalidParameter;  // no feature reports there
    if (report.empty()) return TransferError::InvalidParameter;
    // A non-empty report goes on whatever its length or id; the boot loader answers a malformed
    // one with a refused status, not with a transfer error.
    if (mode_ == Mode::BootLoader) {
        if (!bootLoader_) return TransferError::FunctionFailed;
        std::vector<std::uint8_t> reply;
        bootLoader_(report, reply);
        pending_ = std::move(reply);
        return TransferError::None;
    }
    // The short and the long report each have their own id and exact length. A mismatch fails the
    // transfer itself and leaves the previous answer in place.
    const bool shortReport = report.size() == report::kShortLength && report[0] == report::kShortId;
    const bool longReport = report.size() == report::kLongLength && report[0] == report::kLongId;
    if (!shortReport && !longReport) return TransferError::InvalidParameter;
    HandleNormalCommand(report);
    return TransferError::None;
}

// Starts from a reply that says done, which the branches fill in or turn into an error. It has the
// short id and the long length whichever report came in.
void SimMouse::HandleNormalCommand(const std::vector<std::uint8_t>& report)
{
    std::vector<std::uint8_t> reply(report::kLongLength, 0);
    reply[0] = report::kShortId;
    reply[kStatusByteOffset] = kStatusDone;
    const std::uint8_t profile = report[report::kProfileOffset];
    switch (report[report::kCommandOffset]) {
        case command::kReadStatus:
            reply[report::kStatusValueOffset] = kStatusValueReady;
            break;
        case command::kReadBlock:
            std::copy(block_.begin(), block_.end(), reply.begin() + report::kBlockOffset);
            break;
        case command::kWriteBlock:
            if (report.size() == report::kLongLength) {
                SettingsBlock b;
                std::copy_n(report.begin() + report::kBlockOffset, b.size(), b.begin());
                // A write is only staged, per profile, and a second one replaces the first; reads
                // keep returning block_ until a commit.
                staged_[profile] = b;
            } else {
                reply[kStatusByteOffset] = kStatusError;
            }
            break;
        case command::kCommit:
            // A commit with nothing staged for this profile changes nothing and still answers
            // done. The staged entry is used up, so repeating the commit is not counted again.
            if (auto it = staged_.find(profile); it != staged_.end()) {
                block_ = it->second;
                staged_.erase(it);
                ++commits_;
                SaveState();
            }
            break;
        case command::kEnterBootLoader:
            if (enterBootLoader_)
                enterBootLoader_(report, reply);
            else
                reply[kStatusByteOffset] = kStatusError;
            break;
        default:
            reply[kStatusByteOffset] = kStatusError;
            break;
    }
    pending_ = std::move(reply);
}

// The caller's buffer sets the most bytes returned, and its first byte is the report id, which is
// put back after the copy. pending_ is kept, so the same answer can be read again.
TransferError SimMouse::GetFeature(std::uint32_t handle, std::vector<std::uint8_t>& report)
{
    auto h = handles_.find(handle);
    if (h == handles_.end()) return TransferError::InvalidHandle;
    if (!plugged_ || h->second.generation != generation_) return TransferError::NotConnected;
    if (auto fault = ScheduledFault()) return *fault;
    if (!h->second.vendor || report.empty()) return TransferError::InvalidParameter;
    const std::uint8_t id = report[0];
    std::fill(report.begin(), report.end(), std::uint8_t{0});
    report[0] = id;
    const std::size_t n = std::min(report.size(), pending_.size());
    std::copy_n(pending_.begin(), n, report.begin());
    if (!report.empty()) report[0] = id;
    // Busy is written over the copy only, so the real status comes through once the count runs
    // out.
    if (busyReads_ > 0 && report.size() > kStatusByteOffset) {
        --busyReads_;
        report[kStatusByteOffset] = kStatusBusy;
    }
    // Taken before the cut below, which may remove the status byte.
    const bool busy = report.size() > kStatusByteOffset && report[kStatusByteOffset] == kStatusBusy;
    if (shortReplies_ > 0) {
        report.resize(std::min(report.size(), static_cast<std::size_t>(shortReply_)));
        --shortReplies_;
    }
    // Runs with the first answer that is not busy: after "busy 2", the third read sets it off. The
    // report is already filled, so an unplug inside the work does not lose it.
    if (afterReply_ && !busy) {
        // Moved out first because the work may set or clear afterReply_ itself, which could
        // destroy the function while it runs.
        auto work = std::move(afterReply_);
        afterReply_ = nullptr;
        work();
    }
    return TransferError::None;
}

ControlAnswer SimMouse::Control(const std::string& line)
{
    auto words = Split(line);
    if (words.empty()) return {false, "empty command"};
    auto it = verbs_.find(words[0]);
    if (it == verbs_.end()) return {false, "unknown command: " + words[0]};
    words.erase(words.begin());
    return it->second(words);
}

// Reports the interfaces present at the moment of the call, so it yields nothing while unplugged.
// That is why Unplug calls it before clearing plugged_ and Plug after setting it.
void SimMouse::Emit(DeviceEventKind kind)
{
    if (!sink_) return;
    for (const auto& info : Interfaces()) sink_(DeviceEvent{kind, info.name});
}

void SimMouse::Unplug()
{
    if (!plugged_) return;
    Emit(DeviceEventKind::Removal);
    plugged_ = false;
    // Handles from before now fail with NotConnected, even after a re-plug. Staged writes are lost
    // below, while the committed block stays.
    ++generation_;
    pending_.clear();
    staged_.clear();
    // Off the bus the mouse loses power: the work that kept it busy and a reply being cut end
    // with it, as on a real one.
    busyReads_ = 0;
    shortReplies_ = 0;
}

void SimMouse::Plug()
{
    if (plugged_) return;
    plugged_ = true;
    Emit(DeviceEventKind::Arrival);
}

void SimMouse::Schedule(std::chrono::milliseconds delay, std::function<void()> work)
{
    // The steady clock keeps a change of the system time from moving the deadline.
    timers_.push_back(Timer{std::chrono::steady_clock::now() + delay, std::move(work)});
}

void SimMouse::RunDue(SteadyTime now)
{
    // Work may schedule more work; take the due ones out first.
    std::vector<Timer> due;
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
    // timers_ is in order of scheduling, not of due time. Work that gets scheduled while these run
    // waits for the next call, even with no delay.
    std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
    for (auto& t : due) t.work();
}

std::optional<SteadyTime> SimMouse::NextDeadline() const
{
    if (timers_.empty()) return std::nullopt;
    return std::min_element(timers_.begin(), timers_.end(),
                            [](const Timer& a, const Timer& b) { return a.due < b.due; })
        ->due;
}

// Loads at once, so load hooks have to be added before this call.
void SimMouse::SetStateFile(std::string path)
{
    stateFile_ = std::move(path);
    LoadState();
}

void SimMouse::SaveState()
{
    if (stateFile_.empty()) return;
    std::map<std::string, std::string> values;
    char v[8];
    std::snprintf(v, sizeof v, "%04x", version_);
    values["version"] = v;
    std::string hex = HexBytes(block_);
    // ParseHexText reads digit pairs with no gaps, so the spaces are taken out.
    hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
    values["block"] = hex;
    for (auto& hook : saveHooks_) hook(values);
    std::string text;
    for (const auto& [k, val] : values) text += k + '=' + val + '\n';
    // Whole file or nothing: a crash mid-write keeps the previous state. A new file of our own
    // is renamed into place, so a link planted at the name is never written through.
    (void)WriteFileReplacing(
        stateFile_, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void SimMouse::LoadState()
{
    if (stateFile_.empty()) return;
    // A regular file of a sane size only: the state is a few kilobytes of hex.
    std::string bytes;
    std::string problem;
    // If the read does not succeed, the mouse stays as it was and the load hooks do not run. The
    // bound is 16 MiB.
    if (ReadBoundedFile(stateFile_, 16 << 20, bytes, problem) != BoundedRead::Ok) return;
    std::istringstream in(bytes);
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first equals sign; lines without one are skipped, and the last of repeated
        // keys counts.
        auto eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    if (auto it = values.find("version"); it != values.end()) {
        // The file holds bare hex digits. Without the prefix, "0103" would be read as octal and
        // give 67 instead of 259.
        if (auto v = ParseNumber("0x" + it->second); v && *v >= 0 && *v <= 0xFFFF)
            version_ = static_cast<std::uint16_t>(*v);
    }
    if (auto it = values.find("block"); it != values.end()) {
        std::vector<std::uint8_t> bytes;
        // A block of the wrong length or with unreadable digits is ignored, and the current one
        // stays.
        if (ParseHexText(it->second, bytes) && bytes.size() == block_.size())
            std::copy(bytes.begin(), bytes.end(), block_.begin());
    }
    for (auto& hook : loadHooks_) hook(values);
}

}  // namespace vx7::sim
