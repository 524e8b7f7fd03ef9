#include "uhid_front.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "vx7/device/hid_channel.h"
#include "vx7/device/hidraw_transport.h"
#include "vx7/device/mouse_commands.h"

namespace vx7::sim {

namespace {

// The vendor collection: feature reports 0xA1 (64 and 1041 bytes are read and written) and
// 0xA0 (1041 bytes). Both are declared at their longest; the kernel passes shorter ones on.
constexpr std::uint8_t kVendorDescriptor[] = {
    0x06, 0x01, 0xFF,  // usage page 0xFF01
    0x09, 0x02,        // usage 2
    0xA1, 0x01,        // collection (application)
    0x15, 0x00,        //   logical minimum 0
    0x26, 0xFF, 0x00,  //   logical maximum 255
    0x75, 0x08,        //   report size 8
    0x85, 0xA1,        //   report id 0xA1
    0x96, 0x10, 0x04,  //   report count 1040
    0x09, 0x01,        //   usage 1
    0xB1, 0x02,        //   feature (data, variable, absolute)
    0x85, 0xA0,        //   report id 0xA0
    0x96, 0x10, 0x04,  //   report count 1040
    0x09, 0x01,        //   usage 1
    0xB1, 0x02,        //   feature (data, variable, absolute)
    0xC0,              // end collection
};

// Five buttons, x, y and the wheel, as the mouse's pointer interface.
constexpr std::uint8_t kPointerDescriptor[] = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19,
    0x01, 0x29, 0x05, 0x15, 0x00, 0x25, 0x01, 0x95, 0x05, 0x75, 0x01, 0x81, 0x02,
    0x95, 0x01, 0x75, 0x03, 0x81, 0x01, 0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x09,
    0x38, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x03, 0x81, 0x06, 0xC0, 0xC0,
};

// A boot keyboard, as the interface that sends the key bindings.
constexpr std::uint8_t kKeyboardDescriptor[] = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25, 0x01,
    0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0x95, 0x05, 0x75, 0x01,
    0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0x95, 0x06,
    0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0,
};

constexpr std::uint16_t kBusUsb = 0x03;
constexpr std::chrono::milliseconds kLeaveDelay{100};

// The kernel takes whole events; a short write is an error like any other.
bool WriteEvent(int fd, const uhid_event& ev)
{
    for (;;) {
        const ssize_t n = ::write(fd, &ev, sizeof ev);
        if (n < 0 && errno == EINTR) continue;
        return n == static_cast<ssize_t>(sizeof ev);
    }
}

void CopyText(__u8* out, std::size_t size, const std::string& text)
{
    std::memset(out, 0, size);
    std::memcpy(out, text.data(), std::min(size - 1, text.size()));
}

}  // namespace

std::vector<std::uint8_t> InterfaceReportDescriptor(std::uint16_t usagePage, std::uint16_t usage)
{
    if (usagePage == kVendorUsagePage && usage == kVendorUsage)
        return {std::begin(kVendorDescriptor), std::end(kVendorDescriptor)};
    if (usagePage == 0x0001 && usage == 0x0002)
        return {std::begin(kPointerDescriptor), std::end(kPointerDescriptor)};
    if (usagePage == 0x0001 && usage == 0x0006)
        return {std::begin(kKeyboardDescriptor), std::end(kKeyboardDescriptor)};
    return {};
}

std::string UhidUniqueId(std::uint16_t versionNumber)
{
    char text[16];
    std::snprintf(text, sizeof text, "vx7-sim/%04x", versionNumber);
    return text;
}

std::string UhidRefusal(const std::string& uhidPath, HidTransport& hidraw)
{
    const int fd = ::open(uhidPath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT)
            return uhidPath + " does not exist; load the uhid module (modprobe uhid) first.";
        if (err == EACCES || err == EPERM)
            return uhidPath + " is not writable for this user; --uhid needs root.";
        return "cannot open " + uhidPath + ": " + SystemErrorText(err) + ".";
    }
    ::close(fd);
    for (const HidInterfaceInfo& info : hidraw.Enumerate()) {
        if (info.vendorId != kVendorId ||
            (info.productId != kProductIdNormal && info.productId != kProductIdBootLoader))
            continue;
        if (info.name.find("/virtual/misc/uhid/") != std::string::npos)
            return "another emulated VX7 is already present (" + info.path +
                   "); stop that emulator first.";
        return "a real VX7 is plugged in (" + info.path +
               "); unplug it first, so that no program takes one for the other.";
    }
    return {};
}

UhidFront::UhidFront(SimMouse& mouse, std::string uhidPath, UhidInterfaces which)
    : mouse_(mouse), uhidPath_(std::move(uhidPath)), which_(which)
{}

UhidFront::~UhidFront()
{
    DestroyAll();
}

std::vector<HidInterfaceInfo> UhidFront::Wanted() const
{
    std::vector<HidInterfaceInfo> out;
    for (auto& info : mouse_.Interfaces())
        if (which_ == UhidInterfaces::All ||
            (info.usagePage == kVendorUsagePage && info.usage == kVendorUsage))
            out.push_back(std::move(info));
    return out;
}

std::string UhidFront::Start()
{
    present_.clear();
    for (const auto& info : Wanted()) {
        std::string why = Create(info, static_cast<int>(devices_.size()));
        if (!why.empty()) {
            DestroyAll();
            return why;
        }
        present_.push_back(info.name);
    }
    return {};
}

std::string UhidFront::Create(const HidInterfaceInfo& info, int index)
{
    const int fd = ::open(uhidPath_.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return "cannot open " + uhidPath_ + ": " + SystemErrorText(errno) + ".";
    const auto descriptor = InterfaceReportDescriptor(info.usagePage, info.usage);
    uhid_event ev{};
    ev.type = UHID_CREATE2;
    auto& c = ev.u.create2;
    CopyText(c.name, sizeof c.name, "Quorvex VX7");
    CopyText(c.phys, sizeof c.phys, "vx7-sim/input" + std::to_string(index));
    CopyText(c.uniq, sizeof c.uniq, UhidUniqueId(info.versionNumber));
    c.rd_size = static_cast<__u16>(descriptor.size());
    std::copy(descriptor.begin(), descriptor.end(), c.rd_data);
    c.bus = kBusUsb;
    c.vendor = info.vendorId;
    c.product = info.productId;
    c.version = info.versionNumber;
    if (!WriteEvent(fd, ev)) {
        const int err = errno;
        ::close(fd);
        return "the kernel refused the HID device: " + SystemErrorText(err) + ".";
    }
    Device d;
    d.fd = fd;
    d.name = info.name;
    if (mouse_.Open(info.path, d.handle) != TransferError::None) d.handle = 0;
    devices_.push_back(d);
    return {};
}

void UhidFront::DestroyAll()
{
    for (const Device& d : devices_) {
        uhid_event ev{};
        ev.type = UHID_DESTROY;
        (void)WriteEvent(d.fd, ev);
        ::close(d.fd);
        if (d.handle != 0) mouse_.Close(d.handle);
    }
    devices_.clear();
    present_.clear();
}

std::vector<int> UhidFront::Fds() const
{
    std::vector<int> fds;
    for (const Device& d : devices_) fds.push_back(d.fd);
    return fds;
}

void UhidFront::Readable(int fd)
{
    auto it = std::find_if(devices_.begin(), devices_.end(),
                           [fd](const Device& d) { return d.fd == fd; });
    if (it == devices_.end()) return;
    uhid_event ev{};
    const ssize_t n = ::read(fd, &ev, sizeof ev);
    if (n <= 0) return;
    uhid_event reply{};
    switch (ev.type) {
        case UHID_GET_REPORT: {
            reply.type = UHID_GET_REPORT_REPLY;
            auto& r = reply.u.get_report_reply;
            r.id = ev.u.get_report.id;
            // The request carries no length: answer the longest report, the kernel hands the
            // caller what it asked for.
            std::vector<std::uint8_t> report(report::kLongLength, 0);
            report[0] = ev.u.get_report.rnum;
            const bool feature = ev.u.get_report.rtype == UHID_FEATURE_REPORT;
            const TransferError e = feature && it->handle != 0
                                        ? mouse_.GetFeature(it->handle, report)
                                        : TransferError::InvalidParameter;
            if (e == TransferError::None) {
                r.size = static_cast<__u16>(std::min<std::size_t>(report.size(), UHID_DATA_MAX));
                std::copy_n(report.begin(), r.size, r.data);
            } else {
                r.err = EIO;
            }
            break;
        }
        case UHID_SET_REPORT: {
            reply.type = UHID_SET_REPORT_REPLY;
            auto& r = reply.u.set_report_reply;
            r.id = ev.u.set_report.id;
            const auto size = std::min<std::size_t>(ev.u.set_report.size, UHID_DATA_MAX);
            std::vector<std::uint8_t> report(ev.u.set_report.data, ev.u.set_report.data + size);
            const bool feature = ev.u.set_report.rtype == UHID_FEATURE_REPORT;
            const TransferError e = feature && it->handle != 0
                                        ? mouse_.SetFeature(it->handle, report)
                                        : TransferError::InvalidParameter;
            if (e != TransferError::None) r.err = EIO;
            break;
        }
        default:
            return;  // start, stop, open, close, output (keyboard lights): nothing to answer
    }
    if (!WriteEvent(fd, reply) && !reported_) {
        std::fprintf(stderr, "vx7-sim: the kernel did not take an answer: %s.\n",
                     SystemErrorText(errno).c_str());
        reported_ = true;
    }
}

void UhidFront::Sync()
{
    // The interface names change with every plug, restart and mode, so equal names mean the
    // kernel's devices still stand for what the mouse enumerates.
    const auto wanted = Wanted();
    std::vector<std::string> names;
    for (const auto& info : wanted) names.push_back(info.name);
    if (names == present_) {
        changeSeen_.reset();
        return;
    }
    // The kernel's device follows a moment later, as a USB disconnect follows the end of the
    // last transfer: uhid fails a reader still waiting for its answer with EIO once the device
    // is gone, even when the answer is there, so the restart's own answer must be collected
    // first. The reader runs as soon as this process sleeps.
    const auto now = std::chrono::steady_clock::now();
    if (!changeSeen_) {
        changeSeen_ = now;
        mouse_.Schedule(kLeaveDelay, [] {});  // wakes the loop
        return;
    }
    if (now - *changeSeen_ < kLeaveDelay) return;
    changeSeen_.reset();
    DestroyAll();
    for (const auto& info : wanted) {
        std::string why = Create(info, static_cast<int>(devices_.size()));
        if (!why.empty()) {
            if (!reported_) std::fprintf(stderr, "vx7-sim: %s\n", why.c_str());
            reported_ = true;
            continue;
        }
    }
    present_ = names;
}

}  // namespace vx7::sim
