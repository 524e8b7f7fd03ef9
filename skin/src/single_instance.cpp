#include "vx7/skin/single_instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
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

// The system's words for why nothing can be written into `folder`: a trial file is created,
// written and removed (the lock file itself says only "permission" or "unknown").
QString WhyNotWritable(const QString& folder, QLockFile::LockError error)
{
    QByteArray pattern = QFile::encodeName(folder) + "/.vx7-lock-trial-XXXXXX";
    int failure = 0;
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        failure = errno;
    } else {
        if (::write(fd, "0", 1) != 1) failure = errno;
        if (failure == 0 && ::fsync(fd) != 0) failure = errno;
        ::close(fd);
        ::unlink(pattern.constData());
    }
    if (failure != 0) return QString::fromLocal8Bit(std::strerror(failure)).toLower();
    return error == QLockFile::PermissionError ? QStringLiteral("permission denied")
                                               : QStringLiteral("it cannot be written");
}

}  // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), name_(name), folder_(RuntimeFolder())
{}

SingleInstance::~SingleInstance()
{
    if (server_ != nullptr) server_->close();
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
    lock_ = std::make_unique<QLockFile>(LockPath());
    // A lock counts as stale only when its process is gone, never by age: instances live long.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) return LockResult::Taken;
    const QLockFile::LockError error = lock_->error();
    lock_.reset();
    if (error == QLockFile::LockFailedError) return LockResult::HeldByAnother;
    unavailable_ = QStringLiteral(
                       "The lock file %1 cannot be created (%2), so the program starts "
                       "without the check for a second copy.")
                       .arg(LockPath(), WhyNotWritable(folder_, error));
    return LockResult::Unavailable;
}

void SingleInstance::ReportUnavailable(const char* command, const QString& title) const
{
    std::fprintf(stderr, "%s: %s\n", command, qPrintable(unavailable_));
    QMessageBox box(QMessageBox::Warning, title, unavailable_, QMessageBox::Ok);
    box.exec();
}

bool SingleInstance::Listen()
{
    if (folder_.isEmpty()) return false;
    if (server_ == nullptr) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
    }
    // We hold the lock, so a socket left at the path belongs to a crashed instance.
    QLocalServer::removeServer(SocketPath());
    return server_->listen(SocketPath());
}

void SingleInstance::OnConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Only the one request we know; anything else is ignored.
            while (socket->canReadLine()) {
                if (socket->readLine(64) == kShowRequest) emit showRequested();
            }
            if (socket->bytesAvailable() > 64) socket->abort();
        });
    }
}

bool SingleInstance::SendShowRequest(int timeoutMs)
{
    if (folder_.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kShowRequest);
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return written;
}

}  // namespace vx7
