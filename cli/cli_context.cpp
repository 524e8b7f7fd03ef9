/*
 * Works out which mouse a command acts on and gives it one transport and one channel, both made on
 * first use and kept for later calls. Sources supplies the transports, Mice groups the interfaces
 * they list by physical mouse, Transport picks one mouse by the device text, and Channel is built
 * over that pick. A picked mouse is wrapped so that other mice stay out of its listings and
 * events. The device text has to be set before the first Transport call, since a choice once made
 * is not looked at again. The remaining methods turn results into one sentence on stderr and an
 * exit code.
 */
#include "cli_context.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

#include "vx7/device/hid_channel.h"
#include "vx7/device/sim_transport.h"
#include "vx7/device/transport_factory.h"
#include "vx7/profiles/mouse_flows.h"
#include "vx7/profiles/text.h"

namespace vx7::cli {

namespace {

// "0003:22D4:1803.0004": the kernel's name of one HID device.
bool IsHidDeviceName(std::string_view part)
{
    // The digits themselves are not checked, just the separators and the length: 4+1+4+1+4+1+4 =
    // 19. The length test comes first and keeps the indexing in range.
    return part.size() == 19 && part[4] == ':' && part[9] == ':' && part[14] == '.';
}

// What the interfaces of one mouse share in their sysfs names: the USB device above the
// interfaces ("/sys/devices/.../usb1/1-1"); a HID device that hangs from no USB interface (a
// uhid one) is a mouse of its own.
std::string MouseKey(const std::string& name)
{
    std::vector<std::string_view> parts;
    std::string_view rest = name;
    while (true) {
        const auto slash = rest.find('/');
        parts.push_back(rest.substr(0, slash));
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!IsHidDeviceName(parts[i])) continue;
        // A USB interface directory such as "1-1:1.0" holds both a ':' and a '.'. So
        // ".../usb1/1-1/1-1:1.0/0003:22D4:1803.0004" gives ".../usb1/1-1", while
        // ".../uhid/0003:22D4:1803.0004" keeps its HID part and stays apart from its neighbours.
        const bool underUsbInterface = i > 0 && parts[i - 1].find(':') != std::string_view::npos &&
                                       parts[i - 1].find('.') != std::string_view::npos;
        const std::size_t end = underUsbInterface ? i - 1 : i + 1;
        std::string key;
        for (std::size_t j = 0; j < end; ++j)
            key += std::string(parts[j]) + (j + 1 < end ? "/" : "");
        return key;
    }
    // Without a HID device part the whole name is the key, so only interfaces with equal names are
    // grouped.
    return name;
}

// The chosen mouse's interfaces and events only, so the channel and the update procedure
// never reach another one, even while it restarts under a new node.
class OneMouseTransport final : public HidTransport {
public:
    // The inner transport is borrowed and must outlive this one. The key has to come from
    // MouseKey, because it is compared with MouseKey's results.
    OneMouseTransport(HidTransport& inner, std::string key) : inner_(inner), key_(std::move(key)) {}

    std::vector<HidInterfaceInfo> Enumerate() override
    {
        std::vector<HidInterfaceInfo> list = inner_.Enumerate();
        // The key is worked out afresh from each listing. For a USB mouse it leaves out the
        // interface and HID parts, so it still fits when those change in a restart.
        std::erase_if(list, [&](const HidInterfaceInfo& i) { return MouseKey(i.name) != key_; });
        return list;
    }
    std::unique_ptr<HidDevice> Open(const HidInterfaceInfo& info, TransferError& error) override
    {
        // No key is checked here: the limit to one mouse relies on the caller passing an entry
        // from Enumerate above.
        return inner_.Open(info, error);
    }
    std::string LastOpenError() const override { return inner_.LastOpenError(); }
    std::unique_ptr<DeviceWatcher> Watch(DeviceEventHandler handler) override
    {
        // The key is copied into the callback, so filtering events does not depend on this object
        // still being there.
        return inner_.Watch([key = key_, handler = std::move(handler)](const DeviceEvent& event) {
            if (MouseKey(event.name) == key) handler(event);
        });
    }
    bool ReachesHardware() const override { return inner_.ReachesHardware(); }
    std::unique_ptr<MouseHold> HoldMouse(std::chrono::milliseconds wait, bool& busy,
                                         std::string& problem) override
    {
        return inner_.HoldMouse(wait, busy, problem);
    }

private:
    HidTransport& inner_;
    std::string key_;
};

// Empty text, signs and spaces give false, so text that passes can go to stoul without an
// invalid-argument exception.
bool AllDigits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Three mice read "--device 1 (a), --device 2 (b) or --device 3 (c)". The numbers are positions in
// the list plus one, the same that Transport accepts.
std::string Choices(const std::vector<MouseEntry>& mice)
{
    std::string list;
    for (std::size_t i = 0; i < mice.size(); ++i) {
        list += (i == 0                 ? ""
                 : i + 1 == mice.size() ? " or "
                                        : ", ") +
                std::string("--device ") + std::to_string(i + 1) + " (" + Shown(mice[i].node) + ")";
    }
    return list;
}

}  // namespace

CliContext::CliContext() = default;
CliContext::~CliContext() = default;

std::vector<std::unique_ptr<HidTransport>>& CliContext::Sources()
{
    // The list is never left empty below, so the environment is read once and later calls get the
    // same transports.
    if (!sources_.empty()) return sources_;
    const char* variable = std::getenv("VX7_HID_SIMULATOR");
    const std::string value = variable != nullptr ? variable : "";
    std::error_code ec;
    // Several emulators are several mice; one socket stays one even with a ':' in its name.
    if (value.find(':') != std::string::npos && !std::filesystem::exists(value, ec)) {
        std::string_view rest = value;
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const std::string socket(rest.substr(0, colon));
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
            // Empty pieces, as in "a::b" or a trailing ':', are skipped. A value of nothing but
            // colons adds no source and falls through to the factory below.
            if (socket.empty()) continue;
            sources_.push_back(std::make_unique<SimTransport>(socket));
            sourceNames_.push_back(socket);
        }
    }
    if (sources_.empty()) {
        sources_.push_back(CreateTransportFromEnvironment());
        sourceNames_.clear();
    }
    // Names serve only to tell several sources apart; with one source, nodes are shown as plain
    // paths.
    if (sources_.size() == 1) sourceNames_.clear();
    return sources_;
}

std::vector<MouseEntry> CliContext::Mice()
{
    auto& sources = Sources();
    std::vector<MouseEntry> mice;
    for (std::size_t s = 0; s < sources.size(); ++s) {
        // Mice are numbered in the order their first interface turns up, source by source, so
        // --device numbers depend on this order.
        for (HidInterfaceInfo& info : sources[s]->Enumerate()) {
            if (info.vendorId != kVendorId) continue;
            const std::string key = MouseKey(info.name);
            auto mouse = std::find_if(mice.begin(), mice.end(), [&](const MouseEntry& m) {
                // The source is compared too, because two emulators may report the same interface
                // names.
                return m.source == s && m.key == key;
            });
            if (mouse == mice.end()) mouse = mice.insert(mice.end(), MouseEntry{s, key, {}, {}, 0});
            mouse->interfaces.push_back(std::move(info));
        }
    }
    // Only an interface with the vendor collection can be talked to; a group without one is
    // some other device of the same maker.
    std::erase_if(mice, [](MouseEntry& m) {
        for (std::size_t i = 0; i < m.interfaces.size(); ++i) {
            if (m.interfaces[i].HasTopLevelCollection(kVendorUsagePage, kVendorUsage)) {
                m.vendorIndex = i;
                return false;
            }
        }
        return true;
    });
    for (MouseEntry& m : mice) {
        // With several emulators the node reads "socket:path", which keeps equal paths distinct.
        m.node = (sourceNames_.empty() ? "" : sourceNames_[m.source] + ":") + m.Vendor().path;
    }
    return mice;
}

HidTransport& CliContext::Transport()
{
    if (transport_ != nullptr) return *transport_;
    auto& sources = Sources();
    const std::vector<MouseEntry> mice = Mice();
    const MouseEntry* chosen = nullptr;
    if (device.empty()) {
        if (mice.size() > 1) {
            throw CommandStop(std::to_string(mice.size()) +
                                  " VX7 mice are plugged in; pick one with " + Choices(mice) + ".",
                              kExitUsage);
        }
        // One mouse or none: every interface, as it always was.
        if (sources.size() == 1) {
            // The source is used unwrapped here, so a mouse plugged in later is seen as well.
            transport_ = sources.front().get();
            return *transport_;
        }
        if (mice.empty()) throw CommandStop("No VX7 mouse was found.", kExitFailed);
        chosen = &mice.front();
    } else if (AllDigits(device)) {
        // Over six digits becomes 0, which matches no mouse and keeps stoul from overflowing. "2"
        // picks mice[1].
        const auto number = device.size() > 6 ? 0 : std::stoul(device);
        if (number >= 1 && number <= mice.size()) chosen = &mice[number - 1];
    } else {
        for (const MouseEntry& m : mice) {
            const bool named =
                m.node == device ||
                std::any_of(m.interfaces.begin(), m.interfaces.end(),
                            [&](const HidInterfaceInfo& i) { return i.path == device; });
            if (named) chosen = &m;
        }
    }
    if (chosen == nullptr) {
        if (mice.empty()) throw CommandStop("No VX7 mouse was found.", kExitFailed);
        throw CommandStop(
            "There is no VX7 mouse " + Shown(device) + "; pick one with " + Choices(mice) + ".",
            kExitFailed);
    }
    // The chosen entry lives in a local list, so its key is copied; the source stays owned by this
    // context.
    oneMouse_ = std::make_unique<OneMouseTransport>(*sources[chosen->source], chosen->key);
    transport_ = oneMouse_.get();
    return *transport_;
}

HidChannel& CliContext::Channel()
{
    if (channel_) return *channel_;
    // Transport may throw CommandStop; no channel is kept then, and the next call tries again.
    channel_ = std::make_unique<HidChannel>(Transport(), GetClock());
    // How long to wait for another program's turn, in milliseconds; for scripts and tests that
    // want an answer sooner than the 10 s the windows wait.
    if (const char* text = std::getenv("VX7_BUSY_WAIT_MS"); text != nullptr && AllDigits(text)) {
        const std::string_view digits(text);
        // Seven digits allow up to 9999999 ms, under three hours. Longer or non-numeric text
        // leaves the channel's own wait in place.
        if (digits.size() <= 7)
            channel_->SetBusyWait(Milliseconds{std::stoul(std::string(digits))});
    }
    return *channel_;
}

// Sets the exit code but does not stop the command; the caller has to return by itself.
void CliContext::Fail(std::string_view sentence)
{
    std::fprintf(stderr, "vx7ctl: %.*s\n", static_cast<int>(sentence.size()), sentence.data());
    exitCode = kExitFailed;
}

bool CliContext::Check(SequenceResult result, std::string_view failedSentence,
                       std::string_view detail)
{
    // A detail takes the place of the fixed sentences for every result but Ok, NoMouse and Busy
    // included.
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
            // Goes through the other Check so both report a missing mouse in the same words.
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
    // A separate overload keeps the keys in the order they were added; plain json sorts them.
    return value.dump(2, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

void AddJsonFlag(CLI::App& command, bool& json)
{
    // The flag is bound by reference, so the bool must live until parsing is over.
    command.add_flag("--json", json, "Machine-readable output");
}

}  // namespace vx7::cli
