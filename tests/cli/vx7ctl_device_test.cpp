// vx7ctl's device commands as a user runs them, against the real emulator.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "sim_process.h"

namespace vx7 {
namespace {

const std::string kCtl = std::string(VX7_BUILD_DIR) + "/opt/vx7/vx7ctl";

class CtlTest : public ::testing::Test {
protected:
    test::ProgramResult Run(std::vector<std::string> args, std::vector<std::string> env = {})
    {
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

    sim.Ctl("version 0x0210");
    auto j = Run({"info", "--json"});
    auto parsed = nlohmann::json::parse(j.out);
    EXPECT_EQ(parsed["firmware"], "V2.10");
    EXPECT_EQ(parsed["found"], true);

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
        for (int i = 0; i < 1024; ++i) out.put(static_cast<char>(i % 251));
    }
    auto w = Run({"block", "write", file.string()});
    ASSERT_EQ(w.status, 0) << w.err;
    auto r = Run({"block", "read"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, sim.Ctl("dump-block"));
    EXPECT_EQ(r.out.substr(0, 48), "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f\n");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 64);
}

TEST_F(CtlTest, ErrorsAreOneSentenceWithTheRightStatus)
{
    const auto shortFile = sim.Dir() / "short.bin";
    { std::ofstream(shortFile) << "abc"; }
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errPart;
    };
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
    // The mouse refusing is status 1 too.
    sim.Ctl("fail 1 access-denied");
    auto r = Run({"block", "read"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vx7ctl: The mouse did not return its settings block.\n");
}

TEST_F(CtlTest, DevicesListsEveryInterfaceWithMode)
{
    auto r = Run({"devices", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto list = nlohmann::json::parse(r.out);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2]["usagePage"], "0xFF01");
    EXPECT_EQ(list[2]["mode"], "normal");
    EXPECT_EQ(list[2]["version"], "0x0109");
}

TEST_F(CtlTest, DebugTraceShowsEveryReport)
{
    auto r = Run({"info"}, {"VX7_DEBUG=1"});
    EXPECT_TRUE(r.err.empty());  // info sends no report
    r = Run({"block", "read"}, {"VX7_DEBUG=1"});
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("vx7: set 64 bytes: a1 03 (+62 zero) -> ok"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("vx7: get 1041 bytes: a1 01"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vx7
