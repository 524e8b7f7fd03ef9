#include "vx7/skin/single_instance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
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

TEST_F(SingleInstanceTest, NoShowRequestWithoutARunningInstance)
{
    SingleInstance alone("VX7 alone");
    EXPECT_FALSE(alone.SendShowRequest(200));
}

}  // namespace
}  // namespace vx7
