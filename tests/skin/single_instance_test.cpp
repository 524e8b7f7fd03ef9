#include "vx7/skin/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <vector>

namespace vx7 {
namespace {

// Each case gets a runtime folder of its own.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        saved_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", saved_); }

    QTemporaryDir dir_;
    QByteArray saved_;
};

TEST_F(SingleInstanceTest, SecondStartIsRefusedAndItsShowRequestReachesTheFirst)
{
    SingleInstance first("VX7 test instance");
    ASSERT_EQ(first.TryLock(), SingleInstance::LockResult::Taken);
    ASSERT_TRUE(first.Listen());
    EXPECT_TRUE(first.LockPath().startsWith(dir_.path()));

    SingleInstance second("VX7 test instance");
    EXPECT_EQ(second.TryLock(), SingleInstance::LockResult::HeldByAnother);
    EXPECT_TRUE(second.UnavailableText().isEmpty());

    QSignalSpy shown(&first, &SingleInstance::showRequested);
    EXPECT_TRUE(second.SendShowRequest());
    EXPECT_TRUE(shown.wait(2000));
    EXPECT_EQ(shown.count(), 1);

    // Another name is another program.
    SingleInstance other("VX7 other program");
    EXPECT_EQ(other.TryLock(), SingleInstance::LockResult::Taken);
}

TEST_F(SingleInstanceTest, LockOfAProcessThatDiedIsTakenOver)
{
    const QString path = SingleInstance("VX7 crashed").LockPath();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstance crashed("VX7 crashed");
        const bool locked = crashed.TryLock() == SingleInstance::LockResult::Taken;
        ::_exit(locked ? 0 : 1);  // gone without unlocking, as after a crash
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(QFile::exists(path));

    SingleInstance next("VX7 crashed");
    EXPECT_EQ(next.TryLock(), SingleInstance::LockResult::Taken);
    EXPECT_TRUE(next.Listen());  // a socket file left behind does not stand in the way either
}

// A folder where no lock file can be made is not another copy: the caller is told why and runs.
TEST_F(SingleInstanceTest, LockThatCannotBeCreatedIsNotTakenForAnotherCopy)
{
    std::vector<QString> folders{QStringLiteral("/proc")};  // no file can be made there
    QTemporaryDir readOnly;
    if (::geteuid() != 0) {  // permissions do not stop root
        ASSERT_TRUE(
            QFile::setPermissions(readOnly.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        folders.push_back(readOnly.path());
    }
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        qputenv("XDG_RUNTIME_DIR", folder.toLocal8Bit());
        SingleInstance instance("VX7 nowhere");
        EXPECT_EQ(instance.TryLock(), SingleInstance::LockResult::Unavailable);
        const QString text = instance.UnavailableText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("The lock file ") + folder +
                                    QStringLiteral("/VX7 nowhere.lock cannot be created (")))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(
            QStringLiteral("), so the program starts without the check for a second copy.")))
            << text.toStdString();
    }
}

// Every way a runtime folder can hold something that is not our running copy: the start is told
// why in one sentence and runs (no hand-over, no show request sent anywhere).
TEST_F(SingleInstanceTest, WhatIsNotOurRunningCopyIsToldAndTheProgramStarts)
{
    const QString name = QStringLiteral("VX7 planted");
    const QString tail =
        QStringLiteral(", so the program starts without the check for a second copy.");
    const bool root = ::geteuid() == 0;
    constexpr uid_t kOther = 65534;  // nobody
    struct Case {
        const char* what;
        bool needsRoot;
        // Plants what the case needs in the folder; returns a clean-up.
        std::function<std::function<void()>(const QString& lock, const QString& socket)> plant;
        QString expected;  // the sentence, with %1 the lock file and %2 the socket
    };
    // A lock held by a process of ours that never listens.
    const auto holdLock = [](const QString& lock) {
        const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT, 0600);
        EXPECT_EQ(::flock(fd, LOCK_EX), 0);
        return std::function<void()>([fd] { ::close(fd); });
    };
    const Case cases[] = {
        {"the socket's path is a folder", false,
         [](const QString&, const QString& socket) {
             EXPECT_TRUE(QDir().mkdir(socket));
             return std::function<void()>([] {});
         },
         QStringLiteral("The socket %2 cannot be made (a folder is in its place)")},
        {"the socket's path is a folder and the lock is held", false,
         [&](const QString& lock, const QString& socket) {
             EXPECT_TRUE(QDir().mkdir(socket));
             return holdLock(lock);
         },
         QStringLiteral("The lock file %1 is held, but %2 is a folder")},
        {"the lock is held and nobody listens", false,
         [&](const QString& lock, const QString&) { return holdLock(lock); },
         QStringLiteral("The lock file %1 is held by a program that does not answer on %2")},
        {"the lock file is another user's", true,
         [](const QString& lock, const QString&) {
             const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT, 0600);
             EXPECT_EQ(::fchown(fd, kOther, kOther), 0);
             ::close(fd);
             return std::function<void()>([] {});
         },
         QStringLiteral("The lock file %1 belongs to another user")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !root) continue;
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        qputenv("XDG_RUNTIME_DIR", folder.path().toLocal8Bit());
        SingleInstance probe(name);
        const std::function<void()> cleanUp = c.plant(probe.LockPath(), probe.SocketPath());
        {
            SingleInstance start(name);
            EXPECT_EQ(start.TryLock(200), SingleInstance::LockResult::Unavailable);
            QString expected = c.expected;
            expected.replace(QStringLiteral("%1"), probe.LockPath())
                .replace(QStringLiteral("%2"), probe.SocketPath());
            EXPECT_EQ(start.UnavailableText().toStdString(), (expected + tail).toStdString());
            EXPECT_FALSE(start.Listen());
        }
        cleanUp();
    }
}

// A runtime folder so deep that the socket's path does not fit in a socket address.
TEST_F(SingleInstanceTest, SocketPathTooLongIsToldAndTheProgramStarts)
{
    QString deep = dir_.path();
    while (deep.size() < 120) deep += QStringLiteral("/runtime-folder-of-some-length");
    ASSERT_TRUE(QDir().mkpath(deep));
    qputenv("XDG_RUNTIME_DIR", deep.toLocal8Bit());
    for (int start = 0; start < 2; ++start) {
        SingleInstance instance("VX7 deep");
        EXPECT_EQ(instance.TryLock(200), SingleInstance::LockResult::Unavailable);
        EXPECT_EQ(instance.UnavailableText().toStdString(),
                  (QStringLiteral("The socket ") + instance.SocketPath() +
                   QStringLiteral(" cannot be made (file name too long), so the program starts "
                                  "without the check for a second copy."))
                      .toStdString());
    }
}

// Our lock file, held and listened on by a process of another user (as when a root program's
// runtime folder is shared): not our copy, and it is sent nothing.
TEST_F(SingleInstanceTest, ListenerOfAnotherUserIsNotHandedOver)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
    SingleInstance probe("VX7 foreign");
    const QByteArray lock = QFile::encodeName(probe.LockPath());
    const QByteArray socketPath = QFile::encodeName(probe.SocketPath());
    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        ::close(done[1]);
        // Lock and address taken as root, then the listening is another user's: the kernel
        // gives a connection the listener's credentials from the moment it listens.
        const int fd = ::open(lock.constData(), O_RDWR | O_CREAT, 0600);
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.constData(),
                    static_cast<std::size_t>(socketPath.size()));
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0 ||
            ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0 ||
            ::listen(s, 8) != 0) {
            ::_exit(2);
        }
        char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(done[0], &byte, 1);  // until the parent has tried
        // Whatever reached us: a connection in the queue and its bytes.
        ::fcntl(s, F_SETFL, O_NONBLOCK);
        int heard = 0;
        for (int peer; (peer = ::accept(s, nullptr, nullptr)) >= 0; ::close(peer)) {
            char buffer[16];
            heard += static_cast<int>(std::max<ssize_t>(0, ::read(peer, buffer, sizeof buffer)));
        }
        ::_exit(heard == 0 ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(done[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);

    SingleInstance start("VX7 foreign");
    EXPECT_EQ(start.TryLock(200), SingleInstance::LockResult::Unavailable);
    EXPECT_EQ(start.UnavailableText().toStdString(),
              QStringLiteral("The lock file %1 is held by a program of another user on %2, so the "
                             "program starts without the check for a second copy.")
                  .arg(probe.LockPath(), probe.SocketPath())
                  .toStdString());
    EXPECT_FALSE(start.SendShowRequest(200));
    ::close(done[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's program was sent something";
    ::close(ready[0]);
}

// A copy that took the lock a moment ago answers as soon as it listens: the start waits for it.
TEST_F(SingleInstanceTest, SecondStartWaitsForAFirstThatIsStillStarting)
{
    SingleInstance probe("VX7 starting");
    const int fd = ::open(QFile::encodeName(probe.LockPath()).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const QByteArray socketPath = QFile::encodeName(probe.SocketPath());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(go[1]);
        char byte = 0;
        (void)!::read(go[0], &byte, 1);  // the second start is waiting by now, or soon
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.constData(),
                    static_cast<std::size_t>(socketPath.size()));
        if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(s, 8) != 0) {
            ::_exit(2);
        }
        const int peer = ::accept(s, nullptr, nullptr);
        char line[16] = {};
        const ssize_t got = peer < 0 ? -1 : ::read(peer, line, sizeof line - 1);
        ::_exit(got > 0 && std::strcmp(line, "show\n") == 0 ? 0 : 1);
    }
    ::close(go[0]);
    char byte = 1;
    ASSERT_EQ(::write(go[1], &byte, 1), 1);
    SingleInstance second("VX7 starting");
    EXPECT_EQ(second.TryLock(60000), SingleInstance::LockResult::HeldByAnother)
        << second.UnavailableText().toStdString();
    const bool heard = second.SendShowRequest(200);
    EXPECT_TRUE(heard);
    if (!heard) ::kill(child, SIGKILL);  // it would wait for the request for ever
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the first copy did not hear the show request";
    ::close(go[1]);
    ::close(fd);
}

TEST_F(SingleInstanceTest, NoShowRequestWithoutARunningInstance)
{
    SingleInstance alone("VX7 alone");
    EXPECT_FALSE(alone.SendShowRequest(200));
}

}  // namespace
}  // namespace vx7
