#include "vx7/skin/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vx7 {
namespace {

constexpr char kShowRequest[] = "show\n";

// A folder only we can enter: created 0700 if missing, refused when it is a link or another
// user's (someone else could otherwise hold our lock or listen on our socket).
bool IsPrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) {
        if (::mkdir(native.constData(), 0700) != 0) return false;
        if (::lstat(native.constData(), &info) != 0) return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

}  // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), name_(name), folder_(RuntimeFolder())
{}

SingleInstance::~SingleInstance()
{
    for (auto& [fd, peer] : peers_) {
        delete peer.notifier;
        ::close(fd);
    }
    if (listenFd_ >= 0) ::close(listenFd_);
    if (lockFd_ >= 0) ::close(lockFd_);
}

QString SingleInstance::RuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return runtime;
    const QString fallback = QDir::tempPath() + QStringLiteral("/vx7-%1").arg(::getuid());
    return IsPrivateFolder(fallback) ? fallback : QString();
}

SingleInstance::LockResult SingleInstance::TryLock()
{
    unavailable_.clear();
    // Without a usable folder there is nothing to coordinate on: run rather than refuse.
    if (folder_.isEmpty()) {
        unavailable_ = QStringLiteral(
            "No private folder for the single-instance lock was found (XDG_RUNTIME_DIR), so the "
            "program starts without the check for a second copy.");
        return LockResult::Unavailable;
    }
    if (lockFd_ >= 0) return LockResult::Taken;
    // The kernel's lock on the open file: it ends with the process, however that ends, so a
    // lock is never stale and a file left behind stands in nobody's way.
    const QByteArray path = QFile::encodeName(LockPath());
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lockFd_ = fd;
            return LockResult::Taken;
        }
        error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return LockResult::HeldByAnother;
    }
    unavailable_ = QStringLiteral(
                       "The lock file %1 cannot be created (%2), so the program starts "
                       "without the check for a second copy.")
                       .arg(LockPath(), QString::fromLocal8Bit(std::strerror(error)).toLower());
    return LockResult::Unavailable;
}

void SingleInstance::ReportUnavailable(const char* command, const QString& title) const
{
    std::fprintf(stderr, "%s: %s\n", command, qPrintable(unavailable_));
    QMessageBox box(QMessageBox::Warning, title, unavailable_, QMessageBox::Ok);
    box.exec();
}

namespace {

// The socket's address, or false when the path does not fit in one.
bool SocketAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray native = QFile::encodeName(path);
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (native.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
    std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
    return true;
}

}  // namespace

// A plain socket and the event loop's notifier: no networking library is loaded at start-up for
// the one line a second start sends.
bool SingleInstance::Listen()
{
    if (folder_.isEmpty()) return false;
    if (listenFd_ >= 0) return true;
    sockaddr_un address{};
    if (!SocketAddress(SocketPath(), address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // We hold the lock, so a socket left at the path belongs to a crashed instance.
    ::unlink(address.sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, 0600) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    listenFd_ = fd;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SingleInstance::OnConnection);
    return true;
}

void SingleInstance::OnConnection()
{
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        // Only the user's own programs may ask.
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
            peer.uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        peers_[fd] = Peer{notifier, {}};
        connect(notifier, &QSocketNotifier::activated, this, [this, fd] { ReadPeer(fd); });
    }
}

void SingleInstance::ReadPeer(int fd)
{
    const auto found = peers_.find(fd);
    if (found == peers_.end()) return;
    Peer& peer = found->second;
    char chunk[64];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got > 0) peer.received.append(chunk, got);
    // Only the one request we know; anything else is ignored.
    qsizetype end = 0;
    while ((end = peer.received.indexOf('\n')) >= 0) {
        if (peer.received.left(end + 1) == kShowRequest) emit showRequested();
        peer.received.remove(0, end + 1);
    }
    if (got <= 0 || peer.received.size() > 64) {
        // Off before the descriptor closes: its number may be given out again at once.
        peer.notifier->setEnabled(false);
        peer.notifier->deleteLater();
        ::close(fd);
        peers_.erase(found);
    }
}

bool SingleInstance::SendShowRequest(int timeoutMs)
{
    if (folder_.isEmpty()) return false;
    sockaddr_un address{};
    if (!SocketAddress(SocketPath(), address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A full queue of the running instance's socket is waited for, no longer than the timeout.
    const timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    bool written = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const auto length = static_cast<ssize_t>(std::strlen(kShowRequest));
        written =
            ::send(fd, kShowRequest, static_cast<std::size_t>(length), MSG_NOSIGNAL) == length;
        // The running instance reads the line, then sees the end.
        ::shutdown(fd, SHUT_WR);
        pollfd wait{fd, POLLIN, 0};
        char rest = 0;
        if (written && ::poll(&wait, 1, timeoutMs) > 0) (void)::read(fd, &rest, 1);
    }
    ::close(fd);
    return written;
}

}  // namespace vx7
