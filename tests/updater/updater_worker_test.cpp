// The workers: what the window's initialisation starts, and the Update button pressed twice.

#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "procedure_fixture.h"

namespace vx7::updater::test {
namespace {

TEST_F(ProcedureTest, StartShowsTheReadyScreenAndPreparesOnAWorker)
{
    WriteFiles(1);
    updater.Start();
    updater.Wait();
    const auto lines = trace.Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "view ready");  // after the presence check's look
    EXPECT_EQ(lines.back(), "view cancel on");
    EXPECT_EQ(updater.Mode(), DeviceMode::Normal);
}

TEST_F(ProcedureTest, StartWithoutMouseShowsTheFailureScreenOnly)
{
    WriteFiles(1);
    mouse.productId = 0;
    updater.Start();
    updater.Wait();
    EXPECT_EQ(trace.Only("view"), (std::vector<std::string>{"view failure"}));
    EXPECT_EQ(trace.Sleeps(), Repeat(500, 3));
}

TEST_F(ProcedureTest, UpdateBeforeThePreparationStartsNothing)
{
    WriteFiles(1);
    EXPECT_FALSE(updater.PressUpdate());
    updater.Wait();
    EXPECT_TRUE(mouse.sent.empty());
}

TEST_F(ProcedureTest, TwoPressesStartOneWorker)
{
    WriteFiles(3);
    updater.Start();
    updater.Wait();
    trace.Clear();

    std::latch go(2);
    std::atomic<int> started{0};
    auto press = [&] {
        go.arrive_and_wait();
        if (updater.PressUpdate()) ++started;
    };
    std::thread a(press);
    std::thread b(press);
    a.join();
    b.join();
    updater.Wait();
    EXPECT_EQ(started.load(), 1);
    EXPECT_FALSE(updater.PressUpdate());  // and none after it either
    EXPECT_EQ(mouse.Sent(0x3A).size(), 1u);
    EXPECT_EQ(mouse.Sent(0x03).size(), 1u);
    EXPECT_EQ(trace.Only("set 06").size(), 3u);
    EXPECT_EQ(trace.Lines().back(), "view current 1.10");
}

TEST_F(ProcedureTest, PressRightAfterPreparationWaitsForItsWorker)
{
    WriteFiles(1);
    mouse.productId = 0x1802;
    updater.Start();
    // Pressing as soon as the button could be enabled: the press is refused until the
    // preparation is done, and once accepted runs after the preparation's worker.
    while (!updater.PressUpdate()) std::this_thread::yield();
    updater.Wait();
    EXPECT_EQ(mouse.Sent(0x03).size(), 1u);
    EXPECT_EQ(trace.Lines().back(), "view current 1.10");
}

}  // namespace
}  // namespace vx7::updater::test
