// The boot-loader commands byte for byte, their waits and results, and the read-back check.

#include "vx7/updater/boot_loader_commands.h"

#include <gtest/gtest.h>

#include "fake_mouse.h"

namespace vx7::updater {
namespace {

using test::FakeMouse;
using test::Trace;
using test::TraceClock;

std::vector<std::uint8_t> Zeros(std::size_t n)
{
    return std::vector<std::uint8_t>(n, 0);
}

// Compares whole requests, so a stray byte anywhere fails. The 1041-byte requests carry block data
// at 16 to 1039, and the last byte, 1040, stays zero.
TEST(BootLoaderRequestTest, GoldenBytes)
{
    auto entry = Zeros(64);
    entry[0] = 0xA1;
    entry[1] = 0x3A;
    entry[5] = 0x0C;  // entryGuard 0xB00C, low byte first
    entry[6] = 0xB0;
    entry[7] = 0x32;
    EXPECT_EQ(EnterBootloaderRequest(), entry);

    ImageBlock ff;
    ff.fill(0xFF);
    auto write = Zeros(1041);
    write[0] = 0xA0;
    write[1] = 0x06;
    // Image block 0 goes to device block 8.
    write[2] = 8;
    // 1024 x 0xFF is 0x3FC00; the low 16 bits, 0xFC00, are sent low byte first.
    write[3] = 0x00;  // block sum 0xFC00
    write[4] = 0xFC;
    std::fill(write.begin() + 16, write.begin() + 1040, 0xFF);
    EXPECT_EQ(WriteBlockRequest(ff, DeviceBlockNumber(0)), write);

    auto begin = Zeros(1041);
    begin[0] = 0xA0;
    begin[1] = 0x03;
    begin[16] = 0x64;  // 100 blocks
    // The second argument, 0x12345678, follows the block count, low byte first.
    begin[17] = 0x78;
    begin[18] = 0x56;
    begin[19] = 0x34;
    begin[20] = 0x12;
    EXPECT_EQ(BeginUpdateRequest(100, 0x12345678), begin);

    ImageBlock first{};
    first[0] = 0x5A;
    first[1023] = 0xA5;
    auto check = Zeros(1041);
    check[0] = 0xA0;
    check[1] = 0x01;
    check[2] = 0x01;
    check[16] = 0x5A;
    check[1039] = 0xA5;
    EXPECT_EQ(CheckFirstBlockRequest(first), check);

    auto read = Zeros(1041);
    read[0] = 0xA0;
    read[1] = 0x07;
    // Image block 119 plus the offset of 8.
    read[2] = 127;
    EXPECT_EQ(ReadBlockRequest(DeviceBlockNumber(119)), read);

    auto finish = Zeros(1041);
    finish[0] = 0xA0;
    finish[1] = 0x09;
    EXPECT_EQ(BootRequest(0x09), finish);
}

TEST(BootLoaderRequestTest, BlockSumWrapsAtSixteenBits)
{
    ImageBlock ff;
    ff.fill(0xFF);
    EXPECT_EQ(BlockSum(ff), 0xFC00);
    EXPECT_EQ(DeviceBlockNumber(0), 8);
    EXPECT_EQ(DeviceBlockNumber(119), 127);
}

// Opens the fake mouse in its boot loader before each test, so commands can go straight through
// the channel. The hooks on the mouse then spoil single steps, and the trace shows which waits
// took place.
class BootCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mouse.productId = bootloaderProductId;
        ASSERT_EQ(channel.OpenHidDevice(kVendorId, bootloaderProductId), 1);
    }

    // Runs one command by its byte, as the procedure would.
    int Run(std::uint8_t command)
    {
        ImageBlock block{};
        BootloaderInfo info{};
        std::vector<std::uint8_t> reply;
        switch (command) {
            case 0x01:
                return CheckFirstBlock(channel, block);
            case 0x02:
                return ReadBootloaderInfo(channel, info);
            case 0x03:
                return BeginUpdate(channel, 1, 0);
            case 0x06:
                return WriteBlock(channel, block, 8);
            case 0x07:
                return ReadBlock(channel, 8, reply);
            case 0x09:
                return FinishUpdate(channel);
        }
        // A command missing from the switch gives -1, which matches none of the results the tests
        // expect.
        return -1;
    }

    // The order of these members matters: clock and mouse are built from the trace, and the
    // channel from mouse and clock, so each must exist before the next. Destruction runs the other
    // way round.
    Trace trace;
    TraceClock clock{trace};
    FakeMouse mouse{trace};
    HidChannel channel{mouse, clock};
};

// Puts each command through four outcomes: success, a request that was not sent, a missing reply
// and an unusual status. The hooks capture the variables below by reference, so changing a
// variable changes the next transfer without installing the hook again.
TEST_F(BootCommandTest, WaitsAndResults)
{
    struct Case {
        std::uint8_t command;
        long wait;
    };
    const Case cases[] = {{0x01, 20}, {0x02, 100}, {0x03, 50}, {0x06, 60}, {0x07, 20}, {0x09, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        // The variables are new in each round, so the hooks must be set again for each case.
        std::uint8_t failing = 0;
        TransferError setError = TransferError::None;
        TransferError getError = TransferError::None;
        std::optional<std::uint8_t> status;
        mouse.setError = [&](std::uint8_t cmd, int) {
            return cmd == failing ? setError : TransferError::None;
        };
        mouse.getError = [&](std::uint8_t cmd, int) {
            return cmd == failing ? getError : TransferError::None;
        };
        mouse.status = [&](std::uint8_t cmd, int) {
            // An empty optional leaves the fake mouse's own status in place.
            return cmd == failing ? status : std::nullopt;
        };
        failing = c.command;

        // Drops the sleeps of earlier runs, so that the check below sees just this command's wait.
        trace.Clear();
        EXPECT_EQ(Run(c.command), 1);
        EXPECT_EQ(trace.Sleeps(), std::vector<long>{c.wait});

        setError = TransferError::AccessDenied;  // not sent: 2, no reply read
        EXPECT_EQ(Run(c.command), 2);
        setError = TransferError::None;

        getError = TransferError::NotConnected;  // no reply: 0
        EXPECT_EQ(Run(c.command), 0);
        getError = TransferError::None;

        status = 0x07;  // any other status is handed back as it is
        EXPECT_EQ(Run(c.command), 7);
        status.reset();
    }
}

// The status 0x02 would be handed back by the other commands, but here it still counts as success.
// SetUp opened the boot loader, so the test first opens the channel again in normal mode.
TEST_F(BootCommandTest, EnterBootloaderLooksOnlyAtWhetherAReplyCame)
{
    mouse.productId = kProductIdNormal;
    ASSERT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), 1);
    mouse.status = [](std::uint8_t, int) { return std::uint8_t{0x02}; };
    EXPECT_EQ(EnterBootloader(channel), 1);
    EXPECT_EQ(trace.Sleeps(), std::vector<long>{50});
    // Sent, but no reply: 2, not 0.
    mouse.getError = [](std::uint8_t, int) { return TransferError::NotConnected; };
    EXPECT_EQ(EnterBootloader(channel), 2);
}

TEST_F(BootCommandTest, CheckFirstBlockWantsItsBlockBack)
{
    ImageBlock block;
    block.fill(0x42);
    EXPECT_EQ(CheckFirstBlock(channel, block), 1);
    mouse.tamper = [](std::uint8_t, std::vector<std::uint8_t>& reply, int) {
        // Flips one bit in the last data byte, at 1039. The result turns to 2 though the status is
        // untouched, so the comparison reaches the end of the block.
        reply[16 + 1023] ^= 1;
    };
    EXPECT_EQ(CheckFirstBlock(channel, block), 2);
}

TEST_F(BootCommandTest, InformationAndReadBackReachTheCaller)
{
    BootloaderInfo info{};
    mouse.infoProductId = 0x1234;
    ASSERT_EQ(ReadBootloaderInfo(channel, info), 1);
    EXPECT_EQ(InfoVendorId(info), 0x22D4);
    EXPECT_EQ(InfoProductId(info), 0x1234);

    ImageBlock block;
    block.fill(3);
    mouse.flash[9] = block;
    std::vector<std::uint8_t> reply;
    ASSERT_EQ(ReadBlock(channel, 9, reply), 1);
    ASSERT_EQ(reply.size(), 1041u);
    // The block sum comes back at bytes 6 and 7, low byte first: 1024 x 3 is 0x0C00, so 0x00 and
    // then 0x0C.
    EXPECT_EQ(reply[6] | (reply[7] << 8), 3 * 1024);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), reply.begin() + 16));

    // No data unless the status is 1.
    reply.clear();
    mouse.status = [](std::uint8_t, int) { return std::uint8_t{2}; };
    EXPECT_EQ(ReadBlock(channel, 9, reply), 2);
    // The buffer was emptied before the call, so this shows that the failed read put nothing into
    // it.
    EXPECT_TRUE(reply.empty());
}

// Starts with device block 8 already holding the expected data, so an undisturbed read-back
// matches and each test adds its own disturbance.
class VerifyBlockTest : public BootCommandTest {
protected:
    void SetUp() override
    {
        BootCommandTest::SetUp();
        block.fill(0x11);
        mouse.flash[8] = block;
        trace.Clear();
    }
    ImageBlock block;
};

TEST_F(VerifyBlockTest, GoodBlockIsLeftAlone)
{
    EXPECT_EQ(VerifyBlock(channel, block, 8), 1);
    // 20 ms belong to the read command, 30 ms to the check itself after a successful read.
    EXPECT_EQ(trace.Sleeps(), (std::vector<long>{20, 30}));
    EXPECT_TRUE(mouse.Sent(0x06).empty());
}

TEST_F(VerifyBlockTest, ReadBackThatStaysBusyWritesNothing)
{
    mouse.status = [](std::uint8_t cmd, int) -> std::optional<std::uint8_t> {
        if (cmd == 0x07) return 4;
        return std::nullopt;
    };
    EXPECT_EQ(VerifyBlock(channel, block, 8), 0);
    // The read's own wait, then the channel's ten busy polls; no 30 ms, no write.
    EXPECT_EQ(trace.Sleeps(),
              (std::vector<long>{20, 0, 100, 200, 300, 400, 500, 600, 700, 800, 900}));
    EXPECT_TRUE(mouse.Sent(0x06).empty());
}

// Bytes 6 and 7 hold the sum, 16 and 1039 the first and last data byte, so sum and data must each
// be checked. With 0x11 throughout the sum is 0x4400; flipping the top bit of byte 6 makes it
// 0x4480.
TEST_F(VerifyBlockTest, WrongSumOrDataIsWrittenAgain)
{
    for (std::size_t at : {std::size_t{6}, std::size_t{7}, std::size_t{16}, std::size_t{1039}}) {
        SCOPED_TRACE(at);
        mouse.sent.clear();
        trace.Clear();
        mouse.tamper = [at](std::uint8_t cmd, std::vector<std::uint8_t>& reply, int) {
            if (cmd == 0x07) reply[at] ^= 0x80;
        };
        // The read-back would still be corrupt, yet the result is 1 and the sleeps show one read
        // and one write: a successful rewrite is not read again.
        EXPECT_EQ(VerifyBlock(channel, block, 8), 1);
        ASSERT_EQ(mouse.Sent(0x06).size(), 1u);
        EXPECT_EQ(mouse.Sent(0x06)[0], WriteBlockRequest(block, 8));
        EXPECT_EQ(trace.Sleeps(), (std::vector<long>{20, 30, 60}));
    }
}

TEST_F(VerifyBlockTest, RewritesGiveUpAfterTen)
{
    mouse.tamper = [](std::uint8_t cmd, std::vector<std::uint8_t>& reply, int) {
        if (cmd == 0x07) reply[16] ^= 1;
    };
    // Failures other than busy are retried at once.
    mouse.status = [](std::uint8_t cmd, int) -> std::optional<std::uint8_t> {
        if (cmd == 0x06) return 2;
        return std::nullopt;
    };
    // Giving up yields 2 in both runs, whether the writes answered 2 or stayed busy with 4, so it
    // is not simply the mouse's status passed on.
    EXPECT_EQ(VerifyBlock(channel, block, 8), 2);
    std::vector<long> expected{20, 30};
    for (int k = 0; k < 10; ++k) expected.push_back(60);
    EXPECT_EQ(trace.Sleeps(), expected);

    // A busy mouse gets k x 100 ms after attempt k, after the channel's own busy polls.
    trace.Clear();
    mouse.status = [](std::uint8_t cmd, int) -> std::optional<std::uint8_t> {
        if (cmd == 0x06) return 4;
        return std::nullopt;
    };
    EXPECT_EQ(VerifyBlock(channel, block, 8), 2);
    expected = {20, 30};
    // k counts from 0, so the first attempt adds a pause of 0 and the last one 900 ms. For k = 3
    // the sleeps are 60 for the write, 0 to 900 for the channel's polls, then 300.
    for (int k = 0; k < 10; ++k) {
        expected.push_back(60);
        for (int d = 0; d < 1000; d += 100) expected.push_back(d);
        expected.push_back(100L * k);
    }
    EXPECT_EQ(trace.Sleeps(), expected);
    // The list of sent requests was not cleared between the runs, so it holds ten writes from
    // each.
    EXPECT_EQ(mouse.Sent(0x06).size(), 20u);
}

}  // namespace
}  // namespace vx7::updater
