// The emulator's boot-loader mode driven directly, without a socket: what it accepts, what it
// refuses, and when it leaves and comes back.

#include <gtest/gtest.h>

#include "boot_loader.h"
#include "fake_mouse.h"
#include "sim_mouse.h"
#include "vx7/updater/boot_loader_commands.h"

namespace vx7::updater {
namespace {

using sim::Mode;
using sim::SimMouse;

// Each test gets a fresh emulated mouse in normal mode. Requests go through Exchange as feature
// reports. Restarts happen when LetTimePass moves the clock, so a test can look at the mouse
// between its answer and its return.
class SimBootLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { sim::InstallBootLoader(mouse); }

    // Sends one report to the vendor collection and reads the reply; the reply's status byte,
    // or -1 when the transfer failed.
    int Exchange(const std::vector<std::uint8_t>& request, std::vector<std::uint8_t>* out = nullptr)
    {
        // Every exchange finds and opens the vendor collection anew, because a restart makes the
        // interfaces go and come back. With nothing enumerated no handle opens, the result is -1
        // and `out` is left as it was.
        std::uint32_t handle = 0;
        bool opened = false;
        for (const auto& i : mouse.Interfaces())
            if (i.usagePage == kVendorUsagePage)
                opened = mouse.Open(i.path, handle) == TransferError::None;
        if (!opened) return -1;
        // The request's length picks the report: a short one is answered on the short id, any
        // other on the boot loader's. Byte 0 of the reply buffer has to name that report before
        // the transfer.
        const bool shortReport = request.size() == report::kShortLength;
        std::vector<std::uint8_t> reply(request.size(), 0);
        reply[0] = shortReport ? report::kShortId : boot_report::kId;
        int status = -1;
        // The reply is fetched once the request went through, on the same handle. If either
        // transfer fails, the status stays -1.
        if (mouse.SetFeature(handle, request) == TransferError::None &&
            mouse.GetFeature(handle, reply) == TransferError::None)
            status = reply[1];
        mouse.Close(handle);
        // The buffer is handed over even after a failed transfer, so check the returned status
        // before reading it.
        if (out) *out = reply;
        return status;
    }

    // Lets every pending restart run.
    void LetTimePass() { mouse.RunDue(std::chrono::steady_clock::now() + std::chrono::minutes(1)); }

    // Returns 0 while nothing enumerates, as in the middle of a restart.
    std::uint16_t Product() const
    {
        const auto list = mouse.Interfaces();
        return list.empty() ? 0 : list.front().productId;
    }

    // The ASSERT macros need a void function and return from this helper alone.
    void EnterBootLoader()
    {
        ASSERT_EQ(Exchange(EnterBootloaderRequest()), 1);
        LetTimePass();
        ASSERT_EQ(Product(), bootloaderProductId);
    }

    SimMouse mouse;
};

TEST_F(SimBootLoaderTest, EntryNeedsTheGuardAndLeavesOnlyAfterAnswering)
{
    auto wrong = EnterBootloaderRequest();
    // Flipping one bit is sure to change the guard byte, whatever its value. The refusal must also
    // leave no restart pending, hence the look at the product after time has passed.
    wrong[entry_report::kGuardOffset] ^= 1;
    EXPECT_EQ(Exchange(wrong), 2);
    LetTimePass();
    EXPECT_EQ(Product(), kProductIdNormal);

    EXPECT_EQ(Exchange(EnterBootloaderRequest()), 1);  // the answer was read
    EXPECT_TRUE(mouse.Interfaces().empty());           // then it left
    LetTimePass();
    EXPECT_EQ(Product(), bootloaderProductId);
    // Only the vendor collection enumerates in boot-loader mode.
    EXPECT_EQ(mouse.Interfaces().size(), 1u);
}

// The order matters: refused begins must not open an update, and refusals after the good begin
// must not close it, since the last write and finish still succeed.
TEST_F(SimBootLoaderTest, RefusesWritesOutsideAnUpdate)
{
    EnterBootLoader();
    ImageBlock block;
    block.fill(0x21);
    EXPECT_EQ(Exchange(WriteBlockRequest(block, 8)), 2);  // no begin yet
    EXPECT_EQ(Exchange(BeginUpdateRequest(0, 0)), 2);     // nothing to write
    EXPECT_EQ(Exchange(BeginUpdateRequest(121, 0)), 2);   // more than the flash holds
    ASSERT_EQ(Exchange(BeginUpdateRequest(1, PayloadChecksum(block))), 1);
    EXPECT_EQ(Exchange(WriteBlockRequest(block, 7)), 2);  // the boot loader's own block
    // The block's data stays right and its sum field alone is spoiled, so the refusal can come
    // from nothing else.
    auto badSum = WriteBlockRequest(block, 8);
    badSum[boot_report::kBlockSumOffset] ^= 1;
    EXPECT_EQ(Exchange(badSum), 2);
    EXPECT_EQ(Exchange(BootRequest(boot_command::kFinish)), 2);  // the flash does not add up yet
    EXPECT_EQ(Exchange(WriteBlockRequest(block, 8)), 1);
    EXPECT_EQ(Exchange(BootRequest(boot_command::kFinish)), 1);
}

TEST_F(SimBootLoaderTest, FinishRestartsIntoTheFirmwaresOwnVersion)
{
    EnterBootLoader();
    auto payload = test::PatternPayload(1500);
    std::copy(firmware_descriptor::kMarker.begin(), firmware_descriptor::kMarker.end(),
              payload.begin());
    // The two bytes after the marker hold the version, low byte first: 0x34, 0x02 is 0x0234, the
    // number expected after the restart.
    payload[4] = 0x34;
    payload[5] = 0x02;
    auto image = std::make_unique<FirmwareImage>();
    // 1500 bytes fill one block and part of a second, hence two blocks.
    test::FillImage(*image, payload);
    ASSERT_EQ(image->blockCount, 2);

    std::vector<std::uint8_t> reply;
    // No update has begun yet, and the answer still carries the image's first block from byte 16
    // on.
    ASSERT_EQ(Exchange(CheckFirstBlockRequest(image->blocks[0]), &reply), 1);
    EXPECT_TRUE(std::equal(image->blocks[0].begin(), image->blocks[0].end(), reply.begin() + 16));
    ASSERT_EQ(Exchange(BootRequest(boot_command::kReadInfo), &reply), 1);
    // The shift binds tighter than the OR, so each pair is read low byte first: vendor at 16,
    // product at 18.
    EXPECT_EQ(reply[16] | reply[17] << 8, kVendorId);
    EXPECT_EQ(reply[18] | reply[19] << 8, bootloaderProductId);

    ASSERT_EQ(Exchange(BeginUpdateRequest(2, image->checksum)), 1);
    // Each block is read back right after its write. The reply has the data from byte 16 and the
    // block's sum in bytes 6 and 7, low byte first.
    for (int j = 0; j < 2; ++j) {
        ASSERT_EQ(Exchange(WriteBlockRequest(image->blocks[j], DeviceBlockNumber(j))), 1);
        ASSERT_EQ(Exchange(ReadBlockRequest(DeviceBlockNumber(j)), &reply), 1);
        EXPECT_TRUE(
            std::equal(image->blocks[j].begin(), image->blocks[j].end(), reply.begin() + 16));
        EXPECT_EQ(reply[6] | reply[7] << 8, BlockSum(image->blocks[j]));
    }
    ASSERT_EQ(Exchange(BootRequest(boot_command::kFinish)), 1);
    EXPECT_TRUE(mouse.Interfaces().empty());
    LetTimePass();
    EXPECT_EQ(Product(), kProductIdNormal);
    EXPECT_EQ(mouse.VersionNumber(), 0x0234);
}

}  // namespace
}  // namespace vx7::updater
