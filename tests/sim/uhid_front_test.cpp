// The emulator's kernel front without the kernel: the report descriptors it hands to uhid, the
// unique-id text that carries the version, and the sentences that refuse a start. What needs
// /dev/uhid runs in the kernel stage (scripts/kernel-stage.sh).

#include "uhid_front.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fake_sysfs.h"
#include "vx7/device/hid_channel.h"
#include "vx7/device/report_descriptor.h"

namespace vx7 {
namespace {

namespace fs = std::filesystem;

TEST(UhidFront, EachInterfaceDescriptorNamesItsOwnTopLevelCollection)
{
    struct Case {
        std::uint16_t page;
        std::uint16_t usage;
    };
    for (const Case& c : {Case{0xFF01, 0x0002}, Case{0x0001, 0x0002}, Case{0x0001, 0x0006}}) {
        const auto d = sim::InterfaceReportDescriptor(c.page, c.usage);
        const auto collections = ParseTopLevelCollections(d);
        ASSERT_EQ(collections.size(), 1u) << c.page << "/" << c.usage;
        EXPECT_EQ(collections[0].usagePage, c.page);
        EXPECT_EQ(collections[0].usage, c.usage);
    }
    EXPECT_TRUE(sim::InterfaceReportDescriptor(0x000C, 0x0001).empty());

    // The vendor collection declares both feature reports, 0xA1 and 0xA0, with 1040 data bytes
    // after the id: the longest the programs move.
    const std::vector<std::uint8_t> vendor = {0x06, 0x01, 0xFF, 0x09, 0x02, 0xA1, 0x01, 0x15, 0x00,
                                              0x26, 0xFF, 0x00, 0x75, 0x08, 0x85, 0xA1, 0x96, 0x10,
                                              0x04, 0x09, 0x01, 0xB1, 0x02, 0x85, 0xA0, 0x96, 0x10,
                                              0x04, 0x09, 0x01, 0xB1, 0x02, 0xC0};
    EXPECT_EQ(sim::InterfaceReportDescriptor(0xFF01, 0x0002), vendor);
}

TEST(UhidFront, UniqueIdCarriesTheVersionTheHidrawTransportReads)
{
    EXPECT_EQ(sim::UhidUniqueId(0x0109), "vx7-sim/0109");
    EXPECT_EQ(sim::UhidUniqueId(0x1A0F), "vx7-sim/1a0f");
    // What the front writes is what the transport reads back.
    test::FakeSysfs sysfs;
    sysfs.AddVirtual(3, "0002", "22D4:1803", sim::InterfaceReportDescriptor(0xFF01, 0x0002),
                     sim::UhidUniqueId(0x0215));
    auto list = sysfs.Transport().Enumerate();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].versionNumber, 0x0215);
}

TEST(UhidFront, RefusesClearlyWhenItCannotOrMustNotStart)
{
    test::TempDir dir;
    const auto vendor = sim::InterfaceReportDescriptor(0xFF01, 0x0002);
    test::FakeSysfs none;
    auto noDevices = none.Transport();

    const std::string missing = (dir.Path() / "uhid").string();
    EXPECT_EQ(sim::UhidRefusal(missing, noDevices),
              missing + " does not exist; load the uhid module (modprobe uhid) first.");

    const std::string folder = dir.Path().string();
    EXPECT_EQ(sim::UhidRefusal(folder, noDevices), "cannot open " + folder + ": is a directory.");

    // A stand-in for the uhid node that opens: only the devices present decide now.
    const std::string node = (dir.Path() / "uhid-node").string();
    std::ofstream(node) << "";
    EXPECT_EQ(sim::UhidRefusal(node, noDevices), "");

    test::FakeSysfs real;
    real.Add(5, 2, "0004", "22D4:1803", vendor);
    auto withReal = real.Transport();
    const std::string realNode = withReal.Enumerate().at(0).path;
    EXPECT_EQ(sim::UhidRefusal(node, withReal),
              "a real VX7 is plugged in (" + realNode +
                  "); unplug it first, so that no program takes one for the other.");

    test::FakeSysfs bootLoader;
    bootLoader.Add(1, 0, "0009", "22D4:1802", vendor);
    auto withBootLoader = bootLoader.Transport();
    EXPECT_NE(sim::UhidRefusal(node, withBootLoader).find("a real VX7 is plugged in"),
              std::string::npos);

    test::FakeSysfs emulated;
    emulated.AddVirtual(0, "0001", "22D4:1803", vendor, sim::UhidUniqueId(0x0109));
    auto withEmulated = emulated.Transport();
    EXPECT_EQ(sim::UhidRefusal(node, withEmulated), "another emulated VX7 is already present (" +
                                                        withEmulated.Enumerate().at(0).path +
                                                        "); stop that emulator first.");

    // Other vendors' devices are no reason to refuse.
    test::FakeSysfs other;
    other.Add(2, 0, "0005", "046D:C077", vendor);
    auto withOther = other.Transport();
    EXPECT_EQ(sim::UhidRefusal(node, withOther), "");
}

}  // namespace
}  // namespace vx7
