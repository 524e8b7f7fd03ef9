/*
 * Carries HID requests to an emulated mouse over a Unix stream socket. SimTransport keeps one
 * connection, opened when first needed, and its Call holds the mutex from the send to the reply so
 * that replies match their requests. Open returns a SimDevice that works through the same Call, so
 * the transport must outlive its devices. Watch opens a separate connection, where a SimWatcher
 * thread passes arrivals and removals to the handler. HoldMouse uses a lock file beside the socket
 * to take turns with other programs.
 */
#include "vx7/device/sim_transport.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "vx7/device/file_lock.h"

namespace vx7 {

using sim::Op;

namespace {

// The emulator answers every request at once; a reply this late means it is stalled or gone.
// Well past the longest wait of any command, so a slow machine is not taken for a dead one.
constexpr int kReplyTimeoutSeconds = 5;

// Zero seconds means no limit, which Watch relies on. When a limit passes, the send or receive
// fails with EAGAIN, and Call uses that to tell a stalled emulator from a lost one.
void SetReplyTimeout(int fd, int seconds)
{
    const timeval tv{seconds, 0};
    (void)::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    (void)::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

}  // namespace

int ConnectToSimulator(const std::string& socketPath)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path must hold the terminating null as well: with Linux's 108 bytes, the longest path
    // taken is 107 characters.
    if (socketPath.size() >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    SetReplyTimeout(fd, kReplyTimeoutSeconds);
    std::vector<std::uint8_t> reply;
    // The descriptor is handed out only after the hello is answered by a Reply with error 0; the
    // caller then owns it. The time limit is already set, so a silent peer cannot block this
    // exchange forever.
    auto hello = sim::Writer(Op::Hello).U16(sim::kProtocolVersion).Frame();
    if (!sim::SendAll(fd, hello) || !sim::ReadFrame(fd, reply)) {
        ::close(fd);
        return -1;
    }
    sim::Reader r(reply);
    auto op = r.U8();
    auto err = r.U8();
    if (!op || *op != static_cast<std::uint8_t>(Op::Reply) || !err || *err != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

namespace {

class SimDevice final : public HidDevice {
public:
    SimDevice(SimTransport& transport, std::uint32_t handle)
        : transport_(transport), handle_(handle), connection_(transport.Connection())
    {}
    ~SimDevice() override
    {
        // The emulator closes a connection's handles with it; a new connection has none of ours.
        std::vector<std::uint8_t> reply;
        (void)transport_.Call(sim::Writer(Op::Close).U32(handle_), reply, connection_);
    }

    TransferError SetFeature(std::span<const std::uint8_t> report) override
    {
        lastError_.clear();
        // The 16 bytes kept back leave room for what is sent around the report, such as the
        // four-byte handle and the two-byte count.
        if (report.empty() || report.size() > sim::kMaxFrame - 16)
            return TransferError::InvalidParameter;
        std::vector<std::uint8_t> reply;
        if (!transport_.Call(sim::Writer(Op::SetFeature).U32(handle_).Bytes(report), reply))
            return TransferError::NotConnected;
        sim::Reader r(reply);
        (void)r.U8();
        auto err = r.U8();
        return err && *err < kTransferErrorCount ? static_cast<TransferError>(*err)
                                                 : TransferError::GeneralFailure;
    }

    TransferError GetFeature(std::span<std::uint8_t> report) override
    {
        lastError_.clear();
        if (report.empty() || report.size() > sim::kMaxFrame - 16)
            return TransferError::InvalidParameter;
        std::vector<std::uint8_t> reply;
        if (!transport_.Call(sim::Writer(Op::GetFeature).U32(handle_).Bytes(report), reply))
            return TransferError::NotConnected;
        sim::Reader r(reply);
        (void)r.U8();
        auto err = r.U8();
        if (!err || *err >= kTransferErrorCount) return TransferError::GeneralFailure;
        if (*err != 0) return static_cast<TransferError>(*err);
        auto data = r.Bytes();
        if (!data) return TransferError::GeneralFailure;
        // A reply shorter than the report is no reply: neither the request's bytes nor zeros
        // in place of the missing ones are ever read as the mouse's answer.
        if (data->size() < report.size()) {
            // The first byte keeps what the caller put there. The report is known not to be empty
            // by now, so begin() + 1 is valid.
            std::fill(report.begin() + 1, report.end(), std::uint8_t{0});
            lastError_ = ShortReplyText(data->size(), report.size());
            return kShortReplyError;
        }
        // A longer reply is cut: 70 bytes for a 64-byte report give the first 64.
        std::copy_n(data->begin(), report.size(), report.begin());
        return TransferError::None;
    }

    std::string LastSystemError() const override { return lastError_; }

private:
    SimTransport& transport_;
    std::uint32_t handle_;
    // The connection the handle belongs to. The destructor passes it to Call so that its Close is
    // not sent on a newer connection, where the same number could be another device's handle.
    std::uint64_t connection_;
    std::string lastError_;  // what the last failed read got, in words
};

class SimWatcher final : public DeviceWatcher {
public:
    SimWatcher(int fd, DeviceEventHandler handler) : fd_(fd), handler_(std::move(handler))
    {
        // Started in the body, once fd_ and handler_ are ready. The handler runs on this thread,
        // so it must not destroy the watcher: the thread would then have to join itself.
        thread_ = std::thread([this] { Run(); });
    }
    ~SimWatcher() override
    {
        // Shutting the socket down wakes the blocked receive, which then sees the end.
        ::shutdown(fd_, SHUT_RDWR);
        // The join comes before the close, because a descriptor closed earlier could be reused
        // while the thread still reads from it.
        thread_.join();
        ::close(fd_);
    }

private:
    void Run()
    {
        sim::FrameBuffer frames;
        std::uint8_t buf[1024];
        for (;;) {
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;  // stopped, or the emulator went away: no more events
            frames.Feed(std::span(buf, static_cast<std::size_t>(n)));
            while (auto payload = frames.Next()) {
                sim::Reader r(*payload);
                auto op = r.U8();
                auto kind = r.U8();
                auto name = r.Str();
                if (!op || *op != static_cast<std::uint8_t>(Op::Event) || !kind || !name) continue;
                handler_(DeviceEvent{
                    *kind == 0 ? DeviceEventKind::Arrival : DeviceEventKind::Removal, *name});
            }
            if (frames.Broken()) return;
        }
    }

    int fd_;
    DeviceEventHandler handler_;
    std::thread thread_;
};

}  // namespace

SimTransport::SimTransport(std::string socketPath) : socketPath_(std::move(socketPath)) {}

SimTransport::~SimTransport()
{
    Disconnect();
}

// Call holds mutex_ around this. The number goes up with each new connection, which is how Call
// notices that a handle's connection is gone.
bool SimTransport::EnsureConnected()
{
    if (fd_ >= 0) return true;
    fd_ = ConnectToSimulator(socketPath_);
    if (fd_ >= 0) ++connection_;
    return fd_ >= 0;
}

std::uint64_t SimTransport::Connection()
{
    std::lock_guard lock(mutex_);
    return connection_;
}

void SimTransport::Disconnect()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool SimTransport::Call(const sim::Writer& request, std::vector<std::uint8_t>& reply,
                        std::optional<std::uint64_t> onConnection)
{
    std::lock_guard lock(mutex_);
    // A request tied to a connection fails here rather than reconnect, since a new connection
    // would not know its handle.
    if (onConnection && (fd_ < 0 || *onConnection != connection_)) return false;
    // One reconnect: the emulator may have been restarted since the last call.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!EnsureConnected()) return false;
        // An orderly close by the peer or a bad frame length sets no errno; without this reset an
        // old EAGAIN would pass for a timeout and stop the retry.
        errno = 0;
        if (sim::SendAll(fd_, request.Frame()) && sim::ReadFrame(fd_, reply)) {
            sim::Reader r(reply);
            auto op = r.U8();
            if (op && *op == static_cast<std::uint8_t>(Op::Reply)) return true;
            Disconnect();
            return false;
        }
        // No answer in time: a stalled emulator, not a restarted one; asking again would only
        // wait as long once more.
        const bool timedOut = errno == EAGAIN || errno == EWOULDBLOCK;
        // timedOut is worked out before this call because close() may change errno.
        Disconnect();
        if (timedOut || onConnection) return false;
    }
    return false;
}

std::vector<HidInterfaceInfo> SimTransport::Enumerate()
{
    std::vector<HidInterfaceInfo> out;
    std::vector<std::uint8_t> reply;
    if (!Call(sim::Writer(Op::Enumerate), reply)) return out;
    sim::Reader r(reply);
    (void)r.U8();
    (void)r.U8();
    auto count = r.U16();
    for (std::uint16_t i = 0; count && i < *count; ++i) {
        HidInterfaceInfo info;
        auto path = r.Str();
        auto name = r.Str();
        auto vid = r.U16();
        auto pid = r.U16();
        auto ver = r.U16();
        auto page = r.U16();
        auto usage = r.U16();
        // One failed read makes the later ones fail, so a single check after all seven is enough.
        // A reply cut short still yields the interfaces read before the cut.
        if (!path || !name || !vid || !pid || !ver || !page || !usage) break;
        info.path = *path;
        info.name = *name;
        info.vendorId = *vid;
        info.productId = *pid;
        info.versionNumber = *ver;
        info.usagePage = *page;
        info.usage = *usage;
        out.push_back(std::move(info));
    }
    return out;
}

std::unique_ptr<HidDevice> SimTransport::Open(const HidInterfaceInfo& info, TransferError& error)
{
    std::vector<std::uint8_t> reply;
    if (!Call(sim::Writer(Op::Open).Str(info.path), reply)) {
        error = TransferError::NotConnected;
        return nullptr;
    }
    sim::Reader r(reply);
    (void)r.U8();
    auto err = r.U8();
    auto handle = r.U32();
    // A refusal must carry the handle field too; without it the emulator's own error code is
    // replaced by GeneralFailure.
    if (!err || !handle) {
        error = TransferError::GeneralFailure;
        return nullptr;
    }
    if (*err != 0) {
        error = *err < kTransferErrorCount ? static_cast<TransferError>(*err)
                                           : TransferError::GeneralFailure;
        return nullptr;
    }
    error = TransferError::None;
    return std::make_unique<SimDevice>(*this, *handle);
}

// Events get their own connection, so they do not mix with the replies Call waits for.
std::unique_ptr<DeviceWatcher> SimTransport::Watch(DeviceEventHandler handler)
{
    const int fd = ConnectToSimulator(socketPath_);
    if (fd < 0) return nullptr;
    std::vector<std::uint8_t> reply;
    // ReadFrame takes exactly one frame, so events sent right behind the reply stay in the socket
    // for the watcher thread.
    if (!sim::SendAll(fd, sim::Writer(Op::Watch).Frame()) || !sim::ReadFrame(fd, reply)) {
        ::close(fd);
        return nullptr;
    }
    // Events come when they come: the watcher waits without a limit.
    SetReplyTimeout(fd, 0);
    return std::make_unique<SimWatcher>(fd, std::move(handler));
}

std::string SimulatorLockPath(const std::string& socketPath)
{
    return socketPath + ".lock";
}

// Null has three causes: with busy set, the lock was not obtained within the wait; with busy
// clear, either the socket is not there, which leaves problem empty, or the lock file could not be
// opened. The descriptor is closed here on failure and handed to the LockFileHold on success.
std::unique_ptr<MouseHold> SimTransport::HoldMouse(std::chrono::milliseconds wait, bool& busy,
                                                   std::string& problem)
{
    busy = false;
    problem.clear();
    // Without the socket there is no emulated mouse to take turns on.
    struct stat socket {};
    if (::stat(socketPath_.c_str(), &socket) != 0) return nullptr;
    // The socket is its user's alone: that user's programs and ours are the mouse's users.
    const int fd = OpenOwnLockFile(SimulatorLockPath(socketPath_), socket.st_uid, problem);
    if (fd < 0) return nullptr;
    if (!LockFileWithin(fd, wait)) {
        ::close(fd);
        busy = true;
        return nullptr;
    }
    return std::make_unique<LockFileHold>(fd);
}

// A false result may still come with a new answer: a non-zero status returns the emulator's text
// as well. The answer stays as it was when the call fails or the reply is incomplete.
bool SimTransport::Control(const std::string& line, std::string& answer)
{
    std::vector<std::uint8_t> reply;
    if (!Call(sim::Writer(Op::Control).Str(line), reply)) return false;
    sim::Reader r(reply);
    (void)r.U8();
    auto status = r.U8();
    auto text = r.Str();
    if (!status || !text) return false;
    answer = *text;
    return *status == 0;
}

}  // namespace vx7
