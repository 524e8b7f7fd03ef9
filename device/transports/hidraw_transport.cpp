#include "vx7/device/hidraw_transport.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>

#include "vx7/device/file_lock.h"
#include "vx7/device/report_descriptor.h"

namespace fs = std::filesystem;

namespace vx7 {

// errno -> transfer error class. The retried classes are the transient ones:
//
//   errno                          class             retried  why
//   EAGAIN, EBUSY, EINTR           NotReady          yes      device or driver momentarily busy
//   EPROTO, EILSEQ                 Crc               yes      bad data on the wire
//   EIO                            WriteFault        yes      the control transfer did not complete
//   EINVAL                         InvalidParameter  yes      request refused by the driver
//   EPIPE, ETIMEDOUT               FunctionFailed    yes      the device stalled or did not answer
//   EACCES, EPERM                  AccessDenied      no       no permission: the udev rule is
//   missing ENODEV, ENXIO, ENOENT, ESHUTDOWN NotConnected    no       the device is gone EBADF
//   InvalidHandle     no       nothing open anything else                  GeneralFailure    no
TransferError TransferErrorFromErrno(int err)
{
    switch (err) {
        case EAGAIN:
        case EBUSY:
        case EINTR:
            return TransferError::NotReady;
        case EPROTO:
        case EILSEQ:
            return TransferError::Crc;
        case EIO:
            return TransferError::WriteFault;
        case EINVAL:
            return TransferError::InvalidParameter;
        case EPIPE:
        case ETIMEDOUT:
            return TransferError::FunctionFailed;
        case EACCES:
        case EPERM:
            return TransferError::AccessDenied;
        case ENODEV:
        case ENXIO:
        case ENOENT:
        case ESHUTDOWN:
            return TransferError::NotConnected;
        case EBADF:
            return TransferError::InvalidHandle;
        default:
            return TransferError::GeneralFailure;
    }
}

std::string SystemErrorText(int err)
{
    std::string text = std::strerror(err);
    // strerror capitalises; the text goes inside a sentence.
    if (!text.empty() && std::isupper(static_cast<unsigned char>(text[0])) &&
        (text.size() < 2 || !std::isupper(static_cast<unsigned char>(text[1]))))
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    if (err == EACCES || err == EPERM) text += " (install the udev rule, see README)";
    return text;
}

namespace {

constexpr std::size_t kMaxSysfsFile = 64 * 1024;  // report descriptors are at most 4 KiB

std::string ReadSmallFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in) return {};
    std::string data;
    data.resize(kMaxSysfsFile);
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    data.resize(static_cast<std::size_t>(in.gcount()));
    return data;
}

bool ParseHex16(std::string_view text, std::uint16_t& out)
{
    if (text.empty() || text.size() > 8) return false;
    unsigned long v = 0;
    for (char c : text) {
        int d = std::isxdigit(static_cast<unsigned char>(c)) == 0 ? -1
                : std::isdigit(static_cast<unsigned char>(c)) != 0
                    ? c - '0'
                    : (std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        if (d < 0) return false;
        v = v * 16 + static_cast<unsigned long>(d);
    }
    if (v > 0xFFFF) return false;
    out = static_cast<std::uint16_t>(v);
    return true;
}

// HID_ID=0003:000022D4:00001803 (bus, vendor, product).
bool ParseHidId(const std::string& uevent, std::uint16_t& vendor, std::uint16_t& product)
{
    std::istringstream lines(uevent);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("HID_ID=", 0) != 0) continue;
        std::string_view v(line);
        v.remove_prefix(7);
        auto c1 = v.find(':');
        if (c1 == std::string_view::npos) return false;
        auto c2 = v.find(':', c1 + 1);
        if (c2 == std::string_view::npos) return false;
        return ParseHex16(v.substr(c1 + 1, c2 - c1 - 1), vendor) &&
               ParseHex16(v.substr(c2 + 1), product);
    }
    return false;
}

// The USB device above the HID device carries bcdDevice; other buses have none.
std::optional<std::uint16_t> UsbVersionNumber(const fs::path& hidDevice, const fs::path& sysRoot)
{
    std::error_code ec;
    fs::path p = hidDevice;
    for (int level = 0; level < 4 && p.has_parent_path(); ++level) {
        p = p.parent_path();
        if (p == sysRoot || p.string().size() <= sysRoot.string().size()) break;
        fs::path f = p / "bcdDevice";
        if (fs::exists(f, ec)) {
            std::string text = ReadSmallFile(f);
            while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
                text.pop_back();
            std::uint16_t v = 0;
            if (ParseHex16(text, v)) return v;
            return 0;
        }
    }
    return std::nullopt;
}

// Without a USB parent Linux shows the version a HID device was created with nowhere; the
// emulator's kernel device (vx7-sim --uhid) repeats it in its unique-id text, "vx7-sim/0109".
// A real VX7 always has its USB parent, so this never speaks for one.
std::uint16_t EmulatorVersionNumber(const std::string& uevent)
{
    std::istringstream lines(uevent);
    std::string line;
    constexpr std::string_view kPrefix = "HID_UNIQ=vx7-sim/";
    while (std::getline(lines, line)) {
        if (line.rfind(kPrefix, 0) != 0) continue;
        std::uint16_t v = 0;
        const std::string_view digits = std::string_view(line).substr(kPrefix.size());
        if (digits.size() == 4 && ParseHex16(digits, v)) return v;
        return 0;
    }
    return 0;
}

std::uint16_t FindVersionNumber(const fs::path& hidDevice, const fs::path& sysRoot,
                                const std::string& uevent)
{
    if (auto usb = UsbVersionNumber(hidDevice, sysRoot)) return *usb;
    return EmulatorVersionNumber(uevent);
}

class HidrawDevice final : public HidDevice {
public:
    explicit HidrawDevice(int fd) : fd_(fd) {}
    ~HidrawDevice() override { ::close(fd_); }

    TransferError SetFeature(std::span<const std::uint8_t> report) override
    {
        if (report.empty()) return TransferError::InvalidParameter;
        std::vector<std::uint8_t> buf(report.begin(), report.end());
        if (::ioctl(fd_, HIDIOCSFEATURE(buf.size()), buf.data()) < 0) return Failed(errno);
        return TransferError::None;
    }

    TransferError GetFeature(std::span<std::uint8_t> report) override
    {
        if (report.empty()) return TransferError::InvalidParameter;
        const int n = ::ioctl(fd_, HIDIOCGFEATURE(report.size()), report.data());
        if (n < 0) return Failed(errno);
        // The kernel says how much the mouse answered; less than the report is no reply, and
        // nothing of the request or of the cut reply is left to be read as settings.
        if (static_cast<std::size_t>(n) < report.size()) {
            std::fill(report.begin() + 1, report.end(), std::uint8_t{0});
            lastError_ = ShortReplyText(static_cast<std::size_t>(n), report.size());
            return kShortReplyError;
        }
        return TransferError::None;
    }

    std::string LastSystemError() const override { return lastError_; }
    // On the node itself too, for tools that lock the node; it ends when the node closes, as
    // at a restart of the mouse, which the transport's lock file outlasts.
    bool Hold(std::chrono::milliseconds wait) override { return LockFileWithin(fd_, wait); }
    void Release() override { (void)::flock(fd_, LOCK_UN); }

private:
    TransferError Failed(int err)
    {
        lastError_ = SystemErrorText(err);
        return TransferErrorFromErrno(err);
    }

    int fd_;
    std::string lastError_;
};

class UdevWatcher final : public DeviceWatcher {
public:
    static std::unique_ptr<UdevWatcher> Start(DeviceEventHandler handler)
    {
        udev* u = udev_new();
        if (u == nullptr) return nullptr;
        udev_monitor* mon = udev_monitor_new_from_netlink(u, "udev");
        if (mon == nullptr ||
            udev_monitor_filter_add_match_subsystem_devtype(mon, "hidraw", nullptr) < 0 ||
            udev_monitor_enable_receiving(mon) < 0) {
            if (mon != nullptr) udev_monitor_unref(mon);
            udev_unref(u);
            return nullptr;
        }
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            udev_monitor_unref(mon);
            udev_unref(u);
            return nullptr;
        }
        return std::unique_ptr<UdevWatcher>(new UdevWatcher(u, mon, pipeFds, std::move(handler)));
    }

    ~UdevWatcher() override
    {
        const char stop = 1;
        [[maybe_unused]] auto n = ::write(stopWrite_, &stop, 1);
        thread_.join();
        ::close(stopRead_);
        ::close(stopWrite_);
        udev_monitor_unref(monitor_);
        udev_unref(udev_);
    }

private:
    UdevWatcher(udev* u, udev_monitor* m, int pipeFds[2], DeviceEventHandler handler)
        : udev_(u),
          monitor_(m),
          stopRead_(pipeFds[0]),
          stopWrite_(pipeFds[1]),
          handler_(std::move(handler))
    {
        thread_ = std::thread([this] { Run(); });
    }

    void Run()
    {
        pollfd fds[2] = {{udev_monitor_get_fd(monitor_), POLLIN, 0}, {stopRead_, POLLIN, 0}};
        for (;;) {
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if ((fds[1].revents & POLLIN) != 0) return;
            if ((fds[0].revents & POLLIN) == 0) continue;
            udev_device* dev = udev_monitor_receive_device(monitor_);
            if (dev == nullptr) continue;
            const char* action = udev_device_get_action(dev);
            const char* devpath = udev_device_get_devpath(dev);
            if (action != nullptr && devpath != nullptr) {
                if (std::strcmp(action, "add") == 0)
                    handler_(DeviceEvent{DeviceEventKind::Arrival, devpath});
                else if (std::strcmp(action, "remove") == 0)
                    handler_(DeviceEvent{DeviceEventKind::Removal, devpath});
            }
            udev_device_unref(dev);
        }
    }

    udev* udev_;
    udev_monitor* monitor_;
    int stopRead_;
    int stopWrite_;
    DeviceEventHandler handler_;
    std::thread thread_;
};

}  // namespace

HidrawTransport::HidrawTransport(std::string sysRoot, std::string devRoot, std::string lockDir)
    : sysRoot_(std::move(sysRoot)), devRoot_(std::move(devRoot)), lockDir_(std::move(lockDir))
{}

std::vector<HidInterfaceInfo> HidrawTransport::Enumerate()
{
    std::vector<HidInterfaceInfo> out;
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(sysRoot_, ec);
    const fs::path classDir = fs::path(sysRoot_) / "class" / "hidraw";
    std::vector<std::string> nodes;
    for (const auto& entry : fs::directory_iterator(classDir, ec))
        nodes.push_back(entry.path().filename());
    // hidraw2 before hidraw10, as the kernel numbered them.
    std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const std::string& node : nodes) {
        const fs::path entry = classDir / node;
        const fs::path device = fs::canonical(entry / "device", ec);
        if (ec) continue;
        HidInterfaceInfo info;
        const std::string uevent = ReadSmallFile(device / "uevent");
        if (!ParseHidId(uevent, info.vendorId, info.productId)) continue;
        const std::string desc = ReadSmallFile(device / "report_descriptor");
        const auto collections = ParseTopLevelCollections(
            std::span(reinterpret_cast<const std::uint8_t*>(desc.data()), desc.size()));
        if (!collections.empty()) {
            info.usagePage = collections.front().usagePage;
            info.usage = collections.front().usage;
        }
        info.collections = collections;
        info.versionNumber = FindVersionNumber(device, root, uevent);
        // Events name devices by their devpath below /sys; so do we.
        const fs::path real = fs::canonical(entry, ec);
        std::string name = ec ? entry.string() : real.string();
        if (name.rfind(root.string(), 0) == 0) name.erase(0, root.string().size());
        info.name = name;
        info.path = (fs::path(devRoot_) / node).string();
        if (::access(info.path.c_str(), R_OK | W_OK) != 0) {
            info.accessible = false;
            info.problem = SystemErrorText(errno);
        }
        out.push_back(std::move(info));
    }
    return out;
}

std::unique_ptr<HidDevice> HidrawTransport::Open(const HidInterfaceInfo& info, TransferError& error)
{
    const int fd = ::open(info.path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        error = TransferErrorFromErrno(err);
        std::lock_guard lock(openErrorLock_);
        openError_ = SystemErrorText(err);
        return nullptr;
    }
    error = TransferError::None;
    return std::make_unique<HidrawDevice>(fd);
}

std::string HidrawTransport::LastOpenError() const
{
    std::lock_guard lock(openErrorLock_);
    return openError_;
}

std::unique_ptr<DeviceWatcher> HidrawTransport::Watch(DeviceEventHandler handler)
{
    return UdevWatcher::Start(std::move(handler));
}

std::string HidrawLockPath(const std::string& lockDir)
{
    return (fs::path(lockDir) / ("vx7-mouse-" + std::to_string(::geteuid()) + ".lock")).string();
}

std::unique_ptr<MouseHold> HidrawTransport::HoldMouse(std::chrono::milliseconds wait, bool& busy,
                                                      std::string& problem)
{
    busy = false;
    // Ours alone: another user's programs meet ours on the node, which only the mouse's users
    // can open.
    const int fd = OpenOwnLockFile(HidrawLockPath(lockDir_), std::nullopt, problem);
    if (fd < 0) return nullptr;
    if (!LockFileWithin(fd, wait)) {
        ::close(fd);
        busy = true;
        return nullptr;
    }
    return std::make_unique<LockFileHold>(fd);
}

}  // namespace vx7
