#include "sim_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "vx7/device/sim_protocol.h"

namespace vx7::sim {

namespace {

// What one client may leave unread before it is dropped: far more than a client that reads its
// replies ever has waiting, small enough that a stalled one costs little.
constexpr std::size_t kMaxPendingOutput = 256 * 1024;

struct Client {
    FrameBuffer frames;
    bool watcher = false;
    bool greeted = false;
    std::vector<std::uint8_t> out;  // replies and events the socket has not taken yet
    bool overflowed = false;
};

class Server {
public:
    Server(SimMouse& mouse, int listenFd) : mouse_(mouse), listenFd_(listenFd)
    {
        mouse_.SetEventSink([this](const DeviceEvent& e) { Broadcast(e); });
        spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    ~Server()
    {
        mouse_.SetEventSink(nullptr);
        for (auto& [fd, c] : clients_) ::close(fd);
        if (spareFd_ >= 0) ::close(spareFd_);
    }

    // False when nothing could be accepted for want of descriptors: the caller stops listening
    // for a moment instead of spinning on a socket that stays readable.
    bool Accept()
    {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            clients_.emplace(fd, Client{});
            return true;
        }
        if (errno != EMFILE && errno != ENFILE) return true;
        // Out of descriptors: give up the spare one to take the waiting client and close it at
        // once, so it learns now that the emulator is full rather than waiting for ever.
        if (spareFd_ >= 0) {
            ::close(spareFd_);
            const int refused = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (refused >= 0) ::close(refused);
            spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (refused >= 0) return true;
        }
        return false;
    }

    // Sends what the socket takes now, never waiting. False when the client must be dropped.
    bool Flush(int fd)
    {
        Client& c = clients_.at(fd);
        while (!c.out.empty()) {
            const ssize_t n = ::send(fd, c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (n <= 0) return false;
            c.out.erase(c.out.begin(), c.out.begin() + n);
        }
        return !c.overflowed;
    }

    [[nodiscard]] bool WantsToWrite(int fd) const { return !clients_.at(fd).out.empty(); }

    // False when the client must be dropped.
    bool Serve(int fd)
    {
        Client& c = clients_.at(fd);
        std::uint8_t buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
        if (n <= 0) return false;
        c.frames.Feed(std::span(buf, static_cast<std::size_t>(n)));
        while (auto payload = c.frames.Next()) {
            if (!Handle(fd, c, *payload)) {
                (void)Flush(fd);  // a refusal still reaches a client that reads it
                return false;
            }
        }
        return !c.frames.Broken() && Flush(fd);
    }

    void Drop(int fd)
    {
        for (auto h : owned_[fd]) mouse_.Close(h);
        owned_.erase(fd);
        ::close(fd);
        clients_.erase(fd);
    }

    std::vector<int> ClientFds() const
    {
        std::vector<int> fds;
        for (const auto& [fd, c] : clients_) fds.push_back(fd);
        return fds;
    }

private:
    // Queues a reply; false when the client has left too much unread and must be dropped.
    bool Queue(int fd, const std::vector<std::uint8_t>& frame)
    {
        Client& c = clients_.at(fd);
        if (c.out.size() + frame.size() > kMaxPendingOutput) {
            c.overflowed = true;
            return false;
        }
        c.out.insert(c.out.end(), frame.begin(), frame.end());
        return true;
    }

    bool Handle(int fd, Client& c, const std::vector<std::uint8_t>& payload)
    {
        Reader r(payload);
        auto op = r.U8();
        if (!op) return false;
        if (!c.greeted && *op != static_cast<std::uint8_t>(Op::Hello)) return false;
        switch (static_cast<Op>(*op)) {
            case Op::Hello: {
                auto version = r.U16();
                const bool ok = version && *version == kProtocolVersion;
                c.greeted = ok;
                return Queue(fd, Writer(Op::Reply).U8(ok ? 0 : 1).U16(kProtocolVersion).Frame()) &&
                       ok;
            }
            case Op::Enumerate: {
                auto list = mouse_.Interfaces();
                Writer w(Op::Reply);
                w.U8(0).U16(static_cast<std::uint16_t>(list.size()));
                for (const auto& i : list)
                    w.Str(i.path)
                        .Str(i.name)
                        .U16(i.vendorId)
                        .U16(i.productId)
                        .U16(i.versionNumber)
                        .U16(i.usagePage)
                        .U16(i.usage);
                return Queue(fd, w.Frame());
            }
            case Op::Open: {
                auto path = r.Str();
                if (!path) return false;
                std::uint32_t handle = 0;
                TransferError e = mouse_.Open(*path, handle);
                if (e == TransferError::None) owned_[fd].push_back(handle);
                return Queue(
                    fd, Writer(Op::Reply).U8(static_cast<std::uint8_t>(e)).U32(handle).Frame());
            }
            case Op::Close: {
                auto handle = r.U32();
                if (!handle) return false;
                mouse_.Close(*handle);
                return Queue(fd, Writer(Op::Reply).U8(0).Frame());
            }
            case Op::SetFeature: {
                auto handle = r.U32();
                auto report = r.Bytes();
                if (!handle || !report) return false;
                TransferError e = mouse_.SetFeature(*handle, *report);
                return Queue(fd, Writer(Op::Reply).U8(static_cast<std::uint8_t>(e)).Frame());
            }
            case Op::GetFeature: {
                auto handle = r.U32();
                auto report = r.Bytes();
                if (!handle || !report) return false;
                TransferError e = mouse_.GetFeature(*handle, *report);
                Writer w(Op::Reply);
                w.U8(static_cast<std::uint8_t>(e));
                if (e == TransferError::None) w.Bytes(*report);
                return Queue(fd, w.Frame());
            }
            case Op::Watch:
                c.watcher = true;
                return Queue(fd, Writer(Op::Reply).U8(0).Frame());
            case Op::Control: {
                auto line = r.Str();
                if (!line) return false;
                ControlAnswer a = mouse_.Control(*line);
                // Long answers (a flash dump) are cut to what one frame carries.
                if (a.text.size() > kMaxFrame - 16) a.text.resize(kMaxFrame - 16);
                return Queue(fd, Writer(Op::Reply).U8(a.ok ? 0 : 1).Str(a.text).Frame());
            }
            default:
                return false;
        }
    }

    void Broadcast(const DeviceEvent& e)
    {
        auto frame =
            Writer(Op::Event).U8(e.kind == DeviceEventKind::Arrival ? 0 : 1).Str(e.name).Frame();
        for (auto& [fd, c] : clients_) {
            // A watcher that stops reading loses events rather than stalling the mouse; what
            // fits is sent by the poll loop.
            if (c.watcher && c.out.size() + frame.size() <= kMaxPendingOutput)
                c.out.insert(c.out.end(), frame.begin(), frame.end());
        }
    }

    SimMouse& mouse_;
    int listenFd_;
    std::map<int, Client> clients_;
    std::map<int, std::vector<std::uint32_t>> owned_;
    int spareFd_ = -1;  // given up for a moment when the descriptors run out
};

// Refuses to replace anything that is not a stale socket of ours.
bool PrepareSocketPath(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISSOCK(st.st_mode)) {
        std::fprintf(stderr, "vx7-sim: %s exists and is not a socket; choose another path.\n",
                     path.c_str());
        return false;
    }
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const bool live = ::connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(probe);
    if (live) {
        std::fprintf(stderr, "vx7-sim: another emulator is already serving %s.\n", path.c_str());
        return false;
    }
    ::unlink(path.c_str());
    return true;
}

}  // namespace

int RunServer(SimMouse& mouse, const std::string& socketPath, ServerFront* front)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socketPath.empty() || socketPath.size() >= sizeof addr.sun_path) {
        std::fprintf(stderr, "vx7-sim: the socket path must be 1 to %zu bytes long.\n",
                     sizeof addr.sun_path - 1);
        return 2;
    }
    if (!PrepareSocketPath(socketPath)) return 1;
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);

    const int listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Only this user may talk to the emulated mouse, as only they may open their hidraw nodes.
    const mode_t oldMask = ::umask(0077);
    const bool bound =
        listenFd >= 0 && ::bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(oldMask);
    if (!bound || ::listen(listenFd, 16) != 0) {
        std::fprintf(stderr, "vx7-sim: cannot listen on %s: %s.\n", socketPath.c_str(),
                     std::strerror(errno));
        if (listenFd >= 0) ::close(listenFd);
        return 1;
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    const int sigFd = ::signalfd(-1, &signals, SFD_CLOEXEC);
    std::signal(SIGPIPE, SIG_IGN);

    {
        Server server(mouse, listenFd);
        std::fprintf(stdout, "vx7-sim: serving %s\n", socketPath.c_str());
        std::fflush(stdout);
        using Clock = std::chrono::steady_clock;
        // While the descriptors are used up, the listening socket rests instead of spinning.
        Clock::time_point listenAgain{};
        for (bool running = true; running;) {
            const bool listening = Clock::now() >= listenAgain;
            std::vector<pollfd> fds{{sigFd, POLLIN, 0}, {listening ? listenFd : -1, POLLIN, 0}};
            for (int fd : server.ClientFds())
                fds.push_back(
                    {fd, static_cast<short>(POLLIN | (server.WantsToWrite(fd) ? POLLOUT : 0)), 0});
            const std::size_t frontFirst = fds.size();
            if (front != nullptr)
                for (int fd : front->Fds()) fds.push_back({fd, POLLIN, 0});
            std::optional<Clock::time_point> wake = mouse.NextDeadline();
            if (!listening && (!wake || listenAgain < *wake)) wake = listenAgain;
            int timeout = -1;
            if (wake) {
                auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(*wake - Clock::now());
                timeout = static_cast<int>(std::max<long long>(0, left.count() + 1));
            }
            if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
            mouse.RunDue(Clock::now());
            if ((fds[0].revents & POLLIN) != 0) running = false;
            if ((fds[1].revents & POLLIN) != 0 && !server.Accept())
                listenAgain = Clock::now() + std::chrono::milliseconds(100);
            for (std::size_t i = frontFirst; i < fds.size(); ++i)
                if (fds[i].revents != 0) front->Readable(fds[i].fd);
            for (std::size_t i = 2; i < frontFirst; ++i) {
                if (fds[i].revents == 0) continue;
                const bool keep = (fds[i].revents & POLLIN) != 0    ? server.Serve(fds[i].fd)
                                  : (fds[i].revents & POLLOUT) != 0 ? server.Flush(fds[i].fd)
                                                                    : false;
                if (!keep) server.Drop(fds[i].fd);
            }
            // Events raised while serving wait in the watchers' buffers; send what fits now.
            for (int fd : server.ClientFds())
                if (server.WantsToWrite(fd) && !server.Flush(fd)) server.Drop(fd);
            if (front != nullptr) front->Sync();
        }
    }
    ::close(listenFd);
    ::close(sigFd);
    ::unlink(socketPath.c_str());
    return 0;
}

}  // namespace vx7::sim
