// vx7ctl's device commands as a user runs them, against the real emulator.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "sim_process.h"

namespace vx7 {
namespace {

// Starts the built vx7ctl as a separate program against an emulated mouse and compares its exit
// status, output and error text with what a user should see. Each test has a fixture of its own
// and so an emulator object of its own, which keeps a changed version or an unplugged mouse from
// reaching the next test. Within one test that state lasts from run to run, so a control command
// sent with sim.Ctl must come before the run it is meant to affect.
const std::string kCtl = std::string(VX7_BUILD_DIR) + "/opt/vx7/vx7ctl";

class CtlTest : public ::testing::Test {
protected:
    test::ProgramResult Run(std::vector<std::string> args, std::vector<std::string> env = {})
    {
        // The program's path has to lead the list, since it is the command to start; args is a
        // copy, so the caller's list stays as it was.
        args.insert(args.begin(), kCtl);
        env.push_back(sim.EnvEntry());
        return test::RunProgram(args, env);
    }
    test::SimProcess sim;
};

TEST_F(CtlTest, InfoShowsFirmwareVersionOrDashes)
{
    auto r = Run({"info"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "V1.09\n");

    // The version's hex digits are its decimal digits: 0x0210 reads as 2 and 10. Printing the low
    // byte as a plain number would give 16, and this expectation would fail.
    sim.Ctl("version 0x0210");
    auto j = Run({"info", "--json"});
    auto parsed = nlohmann::json::parse(j.out);
    EXPECT_EQ(parsed["firmware"], "V2.10");
    EXPECT_EQ(parsed["found"], true);

    // Without a mouse the dashes still go to standard output, while the sentence goes to standard
    // error and the status turns to 1.
    sim.Ctl("unplug");
    r = Run({"info"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "-.--\n");
    EXPECT_EQ(r.err, "vx7ctl: No VX7 mouse was found.\n");
}

TEST_F(CtlTest, BlockWriteThenReadShowsTheBytesAsTheEmulatorDumpsThem)
{
    const auto file = sim.Dir() / "block.bin";
    {
        std::ofstream out(file, std::ios::binary);
        // A period of 251 does not line up with rows of 16 or with powers of two: offset 256 holds
        // 5, not 0, so a piece written 256 bytes off would show in the dump.
        for (int i = 0; i < 1024; ++i) out.put(static_cast<char>(i % 251));
    }
    auto w = Run({"block", "write", file.string()});
    ASSERT_EQ(w.status, 0) << w.err;
    auto r = Run({"block", "read"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The emulator's own dump is the reference, so a write and a read that were wrong in the same
    // way could not hide each other.
    EXPECT_EQ(r.out, sim.Ctl("dump-block"));
    // One row is 16 bytes of two digits and a separator, 48 characters, the last separator being
    // the newline; 1024 bytes make the 64 rows counted next.
    EXPECT_EQ(r.out.substr(0, 48), "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f\n");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 64);
}

TEST_F(CtlTest, ErrorsAreOneSentenceWithTheRightStatus)
{
    const auto shortFile = sim.Dir() / "short.bin";
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes the three
        // bytes before vx7ctl opens the file.
        std::ofstream(shortFile) << "abc";
    }
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errPart;
    };
    // Status 1 is for a command that was understood but could not be done, 2 for a command line
    // that is itself wrong, an empty one included.
    const std::vector<Case> cases = {
        {{"block", "write", shortFile.string()}, 1, "holds 3 bytes"},
        {{"block", "write", "/nonexistent/file"}, 1, "Cannot open"},
        {{"block"}, 2, "vx7ctl:"},
        {{"frobnicate"}, 2, "vx7ctl:"},
        {{}, 2, "vx7ctl:"},
    };
    for (const auto& c : cases) {
        auto r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
    }
    // The mouse refusing is status 1 too, with the step that failed and why.
    sim.Ctl("fail 1 access-denied");
    auto r = Run({"block", "read"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vx7ctl: Reading the mouse's status failed: permission denied.\n");
}

TEST_F(CtlTest, AFailedSequenceSaysWhichStepFailedAndWhy)
{
    // Transfers count from 1 at each run, every repeat included: the status request and its
    // reply, then the block's request and reply, then the commit's.
    const auto file = sim.Dir() / "block.bin";
    {
        std::ofstream(file, std::ios::binary) << std::string(1024, '\x01');
    }
    struct Case {
        std::vector<std::string> faults;  // "K CLASS" for the emulator's fail
        std::vector<std::string> args;
        std::string sentence;
    };
    // Transfer 3 is the block's request. With a CRC error on it, the repeats are transfers 4, 5
    // and 6, hence "4 times". In the second case the count covers only the last kind of error: one
    // CRC error, then three write faults, gives "3 times". A reply lost at transfer 4 ends the run
    // without a repeat. A clean block write puts the commit at 5, so its four tries are 5 to 8.
    const std::vector<Case> cases = {
        {{"3 crc", "4 crc", "5 crc", "6 crc"},
         {"block", "write", file.string()},
         "Writing the settings block failed: the mouse reported a CRC error 4 times."},
        {{"3 crc", "4 write-fault", "5 write-fault", "6 write-fault"},
         {"block", "write", file.string()},
         "Writing the settings block failed: the mouse did not take the transfer 3 times."},
        {{"4 not-connected"},
         {"block", "write", file.string()},
         "Writing the settings block failed: no reply (the mouse is not connected)."},
        {{"5 function-failed", "6 function-failed", "7 function-failed", "8 function-failed"},
         {"block", "write", file.string()},
         "Committing the settings failed: the request failed in the mouse 4 times."},
        {{"2 general"},
         {"block", "read"},
         "Reading the mouse's status failed: no reply (the transfer failed)."},
        {{"3 invalid-handle"},
         {"block", "read"},
         "Reading the settings block failed: the mouse is not open."},
        {{"3 not-ready", "4 not-ready", "5 not-ready", "6 not-ready"},
         {"apply", "--data", sim.Dir().string()},
         "Writing the settings block failed: the mouse was not ready 4 times."},
        {{"4 access-denied"},
         {"read", "--data", sim.Dir().string()},
         "Reading the settings block failed: no reply (permission denied)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        // All of a case's faults are set before the one run that meets them, because the repeats
        // happen inside that run.
        for (const std::string& fault : c.faults) sim.Ctl("fail " + fault);
        auto r = Run(c.args);
        EXPECT_EQ(r.status, 1);
        // Each case uses up its faults, so none is left for the next.
        EXPECT_EQ(r.err, "vx7ctl: " + c.sentence + "\n");
    }
}

TEST_F(CtlTest, DevicesListsEveryInterfaceWithMode)
{
    auto r = Run({"devices", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto list = nlohmann::json::parse(r.out);
    // The sizes are asserted, not just expected, because the lines below index into these arrays.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["mode"], "normal");
    EXPECT_EQ(list[0]["version"], "0x0109");
    const auto& interfaces = list[0]["interfaces"];
    ASSERT_EQ(interfaces.size(), 3u);
    EXPECT_EQ(interfaces[2]["usagePage"], "0xFF01");
    // The emulator shows each collection as an interface of its own, as Windows does.
    ASSERT_EQ(interfaces[2]["collections"].size(), 1u);
    EXPECT_EQ(interfaces[2]["collections"][0]["usagePage"], "0xFF01");
    EXPECT_EQ(interfaces[2]["collections"][0]["usage"], "0x0002");
    // The device's node is the path of its third interface, the one with usage page 0xFF01, and
    // not simply the first one listed.
    EXPECT_EQ(list[0]["node"], interfaces[2]["path"]);
}

TEST_F(CtlTest, DebugTraceShowsEveryReport)
{
    auto r = Run({"info"}, {"VX7_DEBUG=1"});
    EXPECT_TRUE(r.err.empty());  // info sends no report
    r = Run({"block", "read"}, {"VX7_DEBUG=1"});
    ASSERT_EQ(r.status, 0);
    // Two bytes are printed and the trailing zeros only counted: 2 + 62 = 64. For the reply just
    // the start is matched, as what follows depends on the data read.
    EXPECT_NE(r.err.find("vx7: set 64 bytes: a1 03 (+62 zero) -> ok"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("vx7: get 1041 bytes: a1 01"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vx7
