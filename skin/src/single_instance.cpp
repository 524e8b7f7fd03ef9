#include "vx7/skin/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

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
    if (holderFd_ >= 0) ::close(holderFd_);
    if (lockFd_ >= 0) ::close(lockFd_);
}

QString SingleInstance::RuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return runtime;
    const QString fallback = QDir::tempPath() + QStringLiteral("/vx7-%1").arg(::getuid());
    return IsPrivateFolder(fallback) ? fallback : QString();
}

namespace {

constexpr char kStartsAnyway[] = ", so the program starts without the check for a second copy.";

QString SystemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error)).toLower();
}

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

enum class Holder { Ours, NotYet, Foreign, NoSocket };

// Connects to the socket at `address` and says whose it is; `fd` keeps the connection when it
// is ours. The listener's credentials are the kernel's, taken when it began to listen.
Holder ConnectToHolder(const sockaddr_un& address, int timeoutMs, int& fd)
{
    fd = -1;
    struct stat info {};
    if (::lstat(address.sun_path, &info) != 0)
        return errno == ENOENT ? Holder::NotYet : Holder::NoSocket;
    // A folder stays; a file left behind is replaced by the holder's socket in a moment.
    if (S_ISDIR(info.st_mode)) return Holder::NoSocket;
    if (!S_ISSOCK(info.st_mode)) return Holder::NotYet;
    if (info.st_uid != ::geteuid()) return Holder::Foreign;
    const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0) return Holder::NotYet;
    // A full queue of the running instance's socket is waited for, no longer than the timeout.
    const timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(connection);
        // A socket nobody listens on yet: the holder may be between its lock and its listen.
        return Holder::NotYet;
    }
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        peer.uid != ::geteuid()) {
        ::close(connection);
        return Holder::Foreign;
    }
    fd = connection;
    return Holder::Ours;
}

}  // namespace

SingleInstance::LockResult SingleInstance::TryLock(int waitMs)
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
    if (fd < 0) {
        unavailable_ = QStringLiteral("The lock file %1 cannot be created (%2)")
                           .arg(LockPath(), SystemText(errno)) +
                       QLatin1String(kStartsAnyway);
        return LockResult::Unavailable;
    }
    // In a folder others can write to, another user's file is no sign of our copy (and root
    // could lock anybody's).
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        const QString why = info.st_uid != ::geteuid()
                                ? QStringLiteral("The lock file %1 belongs to another user")
                                : QStringLiteral("The lock file %1 is not a plain file");
        unavailable_ = why.arg(LockPath()) + QLatin1String(kStartsAnyway);
        return LockResult::Unavailable;
    }
    sockaddr_un address{};
    if (!SocketAddress(SocketPath(), address)) {
        ::close(fd);
        unavailable_ = QStringLiteral("The socket %1 cannot be made (%2)")
                           .arg(SocketPath(), SystemText(ENAMETOOLONG)) +
                       QLatin1String(kStartsAnyway);
        return LockResult::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lockFd_ = fd;
        // Listening at once, before any window: a later start can tell our copy from the
        // moment the lock is ours. Without a socket nobody could, so the lock is let go.
        if (MakeSocket()) return LockResult::Taken;
        ::close(lockFd_);
        lockFd_ = -1;
        return LockResult::Unavailable;
    }
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return ReachHolder(waitMs);
    unavailable_ = QStringLiteral("The lock file %1 cannot be locked (%2)")
                       .arg(LockPath(), SystemText(error)) +
                   QLatin1String(kStartsAnyway);
    return LockResult::Unavailable;
}

bool SingleInstance::MakeSocket()
{
    sockaddr_un address{};
    if (!SocketAddress(SocketPath(), address)) return false;
    int error = 0;
    // We hold the lock, so a file left at the path belongs to a crashed instance. A folder is
    // not removed: it may hold what somebody keeps there.
    struct stat info {};
    if (::lstat(address.sun_path, &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            error = EISDIR;
        } else {
            ::unlink(address.sun_path);
        }
    }
    const int fd =
        error != 0 ? -1 : ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (error == 0 && fd < 0) error = errno;
    if (fd >= 0) {
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::chmod(address.sun_path, 0600) != 0 || ::listen(fd, 8) != 0) {
            error = errno;
            ::close(fd);
        } else {
            listenFd_ = fd;
            return true;
        }
    }
    const QString reason =
        error == EISDIR ? QStringLiteral("a folder is in its place") : SystemText(error);
    unavailable_ = QStringLiteral("The socket %1 cannot be made (%2)").arg(SocketPath(), reason) +
                   QLatin1String(kStartsAnyway);
    return false;
}

SingleInstance::LockResult SingleInstance::ReachHolder(int waitMs)
{
    sockaddr_un address{};
    (void)SocketAddress(SocketPath(), address);  // checked before the lock was tried
    QElapsedTimer waited;
    waited.start();
    Holder holder = Holder::NotYet;
    for (;;) {
        int fd = -1;
        holder = ConnectToHolder(address, 1000, fd);
        if (holder == Holder::Ours) {
            holderFd_ = fd;
            return LockResult::HeldByAnother;
        }
        if (holder != Holder::NotYet || waited.elapsed() >= waitMs) break;
        ::usleep(50 * 1000);
    }
    const QString why =
        holder == Holder::Foreign
            ? QStringLiteral("The lock file %1 is held by a program of another user on %2")
        : holder == Holder::NoSocket
            ? QStringLiteral("The lock file %1 is held, but %2 is a folder")
            : QStringLiteral("The lock file %1 is held by a program that does not answer on %2");
    unavailable_ = why.arg(LockPath(), SocketPath()) + QLatin1String(kStartsAnyway);
    return LockResult::Unavailable;
}

void SingleInstance::ReportUnavailable(const char* command, const QString& title) const
{
    std::fprintf(stderr, "%s: %s\n", command, qPrintable(unavailable_));
    QMessageBox box(QMessageBox::Warning, title, unavailable_, QMessageBox::Ok);
    box.exec();
}

// A plain socket and the event loop's notifier: no networking library is loaded at start-up for
// the one line a second start sends.
bool SingleInstance::Listen()
{
    if (folder_.isEmpty()) return false;
    if (listening_ != nullptr) return true;
    if (listenFd_ < 0 && (lockFd_ < 0 || !MakeSocket())) return false;
    listening_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
    connect(listening_, &QSocketNotifier::activated, this, &SingleInstance::OnConnection);
    // Starts that came while we had no event loop wait in the socket's queue.
    OnConnection();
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
            peer.uid != ::geteuid()) {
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
    int fd = std::exchange(holderFd_, -1);
    if (fd < 0) {
        if (folder_.isEmpty()) return false;
        sockaddr_un address{};
        if (!SocketAddress(SocketPath(), address)) return false;
        if (ConnectToHolder(address, timeoutMs, fd) != Holder::Ours) return false;
    }
    const auto length = static_cast<ssize_t>(std::strlen(kShowRequest));
    const bool written =
        ::send(fd, kShowRequest, static_cast<std::size_t>(length), MSG_NOSIGNAL) == length;
    // The running instance reads the line, then sees the end.
    ::shutdown(fd, SHUT_WR);
    pollfd wait{fd, POLLIN, 0};
    char rest = 0;
    if (written && ::poll(&wait, 1, timeoutMs) > 0) (void)::read(fd, &rest, 1);
    ::close(fd);
    return written;
}

}  // namespace vx7
