#include "sim_server.h"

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

#include "vx7/device/sim_protocol.h"

namespace vx7::sim {

namespace {

struct Client {
    FrameBuffer frames;
    bool watcher = false;
    bool greeted = false;
};

class Server {
public:
    Server(SimMouse& mouse, int listenFd) : mouse_(mouse), listenFd_(listenFd)
    {
        mouse_.SetEventSink([this](const DeviceEvent& e) { Broadcast(e); });
    }
    ~Server()
    {
        mouse_.SetEventSink(nullptr);
        for (auto& [fd, c] : clients_) ::close(fd);
    }

    void Accept()
    {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) clients_.emplace(fd, Client{});
    }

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
            if (!Handle(fd, c, *payload)) return false;
        }
        return !c.frames.Broken();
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
            return SendAll(fd, Writer(Op::Reply).U8(ok ? 0 : 1).U16(kProtocolVersion).Frame()) && ok;
        }
        case Op::Enumerate: {
            auto list = mouse_.Interfaces();
            Writer w(Op::Reply);
            w.U8(0).U16(static_cast<std::uint16_t>(list.size()));
            for (const auto& i : list)
                w.Str(i.path).Str(i.name).U16(i.vendorId).U16(i.productId).U16(i.versionNumber)
                    .U16(i.usagePage).U16(i.usage);
            return SendAll(fd, w.Frame());
        }
        case Op::Open: {
            auto path = r.Str();
            if (!path) return false;
            std::uint32_t handle = 0;
            TransferError e = mouse_.Open(*path, handle);
            if (e == TransferError::None) owned_[fd].push_back(handle);
            return SendAll(fd, Writer(Op::Reply).U8(static_cast<std::uint8_t>(e)).U32(handle).Frame());
        }
        case Op::Close: {
            auto handle = r.U32();
            if (!handle) return false;
            mouse_.Close(*handle);
            return SendAll(fd, Writer(Op::Reply).U8(0).Frame());
        }
        case Op::SetFeature: {
            auto handle = r.U32();
            auto report = r.Bytes();
            if (!handle || !report) return false;
            TransferError e = mouse_.SetFeature(*handle, *report);
            return SendAll(fd, Writer(Op::Reply).U8(static_cast<std::uint8_t>(e)).Frame());
        }
        case Op::GetFeature: {
            auto handle = r.U32();
            auto report = r.Bytes();
            if (!handle || !report) return false;
            TransferError e = mouse_.GetFeature(*handle, *report);
            Writer w(Op::Reply);
            w.U8(static_cast<std::uint8_t>(e));
            if (e == TransferError::None) w.Bytes(*report);
            return SendAll(fd, w.Frame());
        }
        case Op::Watch:
            c.watcher = true;
            return SendAll(fd, Writer(Op::Reply).U8(0).Frame());
        case Op::Control: {
            auto line = r.Str();
            if (!line) return false;
            ControlAnswer a = mouse_.Control(*line);
            // Long answers (a flash dump) are cut to what one frame carries.
            if (a.text.size() > kMaxFrame - 16) a.text.resize(kMaxFrame - 16);
            return SendAll(fd, Writer(Op::Reply).U8(a.ok ? 0 : 1).Str(a.text).Frame());
        }
        default:
            return false;
        }
    }

    void Broadcast(const DeviceEvent& e)
    {
        auto frame = Writer(Op::Event)
                         .U8(e.kind == DeviceEventKind::Arrival ? 0 : 1)
                         .Str(e.name)
                         .Frame();
        for (auto& [fd, c] : clients_) {
            // A watcher that stops reading loses events rather than stalling the mouse.
            if (c.watcher) (void)::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
    }

    SimMouse& mouse_;
    int listenFd_;
    std::map<int, Client> clients_;
    std::map<int, std::vector<std::uint32_t>> owned_;
};

// Refuses to replace anything that is not a stale socket of ours.
bool PrepareSocketPath(const std::string& path)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISSOCK(st.st_mode)) {
        std::fprintf(stderr, "vx7-sim: %s exists and is not a socket; choose another path.\n", path.c_str());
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

int RunServer(SimMouse& mouse, const std::string& socketPath)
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
    const bool bound = listenFd >= 0 && ::bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(oldMask);
    if (!bound || ::listen(listenFd, 16) != 0) {
        std::fprintf(stderr, "vx7-sim: cannot listen on %s: %s.\n", socketPath.c_str(), std::strerror(errno));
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
        for (bool running = true; running;) {
            std::vector<pollfd> fds{{sigFd, POLLIN, 0}, {listenFd, POLLIN, 0}};
            for (int fd : server.ClientFds()) fds.push_back({fd, POLLIN, 0});
            int timeout = -1;
            if (auto next = mouse.NextDeadline()) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    *next - std::chrono::steady_clock::now());
                timeout = static_cast<int>(std::max<long long>(0, left.count()));
            }
            if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
            mouse.RunDue(std::chrono::steady_clock::now());
            if ((fds[0].revents & POLLIN) != 0) running = false;
            if ((fds[1].revents & POLLIN) != 0) server.Accept();
            for (std::size_t i = 2; i < fds.size(); ++i) {
                if (fds[i].revents == 0) continue;
                if (!server.Serve(fds[i].fd)) server.Drop(fds[i].fd);
            }
        }
    }
    ::close(listenFd);
    ::close(sigFd);
    ::unlink(socketPath.c_str());
    return 0;
}

}  // namespace vx7::sim
