#include "vx7/skin/single_instance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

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
    ASSERT_TRUE(first.TryLock());
    ASSERT_TRUE(first.Listen());
    EXPECT_TRUE(first.LockPath().startsWith(dir_.path()));

    SingleInstance second("VX7 test instance");
    EXPECT_FALSE(second.TryLock());

    QSignalSpy shown(&first, &SingleInstance::showRequested);
    EXPECT_TRUE(second.SendShowRequest());
    EXPECT_TRUE(shown.wait(2000));
    EXPECT_EQ(shown.count(), 1);

    // Another name is another program.
    SingleInstance other("VX7 other program");
    EXPECT_TRUE(other.TryLock());
}

TEST_F(SingleInstanceTest, LockOfAProcessThatDiedIsTakenOver)
{
    const QString path = SingleInstance("VX7 crashed").LockPath();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(path);
        const bool locked = lock.tryLock(0);
        ::_exit(locked ? 0 : 1);  // gone without unlocking, as after a crash
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(QFile::exists(path));

    SingleInstance next("VX7 crashed");
    EXPECT_TRUE(next.TryLock());
    EXPECT_TRUE(next.Listen());  // a socket file left behind does not stand in the way either
}

TEST_F(SingleInstanceTest, NoShowRequestWithoutARunningInstance)
{
    SingleInstance alone("VX7 alone");
    EXPECT_FALSE(alone.SendShowRequest(200));
}

}  // namespace
}  // namespace vx7
