/*
 * Runs the updater from files to finished update without hardware and lets tests judge it by the
 * trace it leaves. Prepare writes the release, sets the mouse's mode, has the updater prepare
 * itself and then empties the trace, so what a test reads later comes from its own steps. The
 * mouse, the clock and the view share one Trace, which keeps their events in a single sequence.
 * Progress and Saw search that trace by exact text, so the view's wording is part of the contract
 * with the tests.
 */
#pragma once
// A prepared update against the in-memory mouse: real config.ini and image files in a temporary
// folder, the trace clock, and a view that writes into the same trace ("view ...").

#include <gtest/gtest.h>

#include <fstream>

#include "fake_mouse.h"
#include "sim_process.h"
#include "vx7/updater/update_procedure.h"

namespace vx7::updater::test {

// Turns each call into one trace line and keeps no state of its own. It holds the trace by
// reference, so the trace must outlive it.
class RecordingView final : public UpdaterView {
public:
    explicit RecordingView(Trace& trace) : trace_(trace) {}
    void SetUpdateEnabled(bool on) override
    {
        trace_.Add(on ? "view update on" : "view update off");
    }
    void SetCancelEnabled(bool on) override
    {
        trace_.Add(on ? "view cancel on" : "view cancel off");
    }
    void SetCurrentVersionText(const std::string& t) override { trace_.Add("view current " + t); }
    void SetLatestVersionText(const std::string& t) override { trace_.Add("view latest " + t); }
    void SetProgress(int value) override { trace_.Add("view progress " + std::to_string(value)); }
    void ShowReadyScreen() override { trace_.Add("view ready"); }
    void ShowSuccessScreen() override { trace_.Add("view success"); }
    void ShowFailureScreen() override { trace_.Add("view failure"); }
    void ShowMessage(const std::string& text) override { trace_.Add("view message " + text); }
    void SetUpdateOffered(bool on) override
    {
        trace_.Add(on ? "view update shown" : "view update hidden");
    }

private:
    Trace& trace_;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    // An existing file is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

inline void WriteImageFile(const std::filesystem::path& path, std::span<const std::uint8_t> payload)
{
    std::vector<std::uint8_t> file;
    // A failed ASSERT leaves only this function, before the file is opened; the calling test goes
    // on.
    ASSERT_EQ(BuildFirmwareImageFile(payload, "VX7", file), PackError::None);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
}

class ProcedureTest : public ::testing::Test {
protected:
    // config.ini naming fw_V1.10.bin, and that image with `blocks` blocks of payload.
    void WriteFiles(int blocks)
    {
        WriteFile(dir.Path() / "config.ini", "[VX7]\nVersion=V1.10\nName=fw_V1.10.bin\n");
        // Kept as a member so that tests can compare it with what the mouse received. Whole blocks
        // only, so no zero fill is involved.
        payload = PatternPayload(static_cast<std::size_t>(blocks) * kImageBlockSize);
        WriteImageFile(dir.Path() / "fw_V1.10.bin", payload);
    }

    // The preparation with the mouse in the mode of `product`; the trace starts afresh after it.
    void Prepare(int blocks, std::uint16_t product = kProductIdNormal)
    {
        WriteFiles(blocks);
        // Must be set before PrepareUpdate, which already deals with the mouse.
        mouse.productId = product;
        ASSERT_EQ(updater.PrepareUpdate(), PrepareOutcome::Ready);
        trace.Clear();
    }

    [[nodiscard]] std::vector<int> Progress() const
    {
        std::vector<int> out;
        // "view progress " is 14 characters long, so "view progress 40" yields 40.
        for (const auto& l : trace.Only("view progress ")) out.push_back(std::stoi(l.substr(14)));
        return out;
    }

    [[nodiscard]] bool Saw(const std::string& line) const
    {
        const auto lines = trace.Lines();
        // Compares whole lines: "view latest 1.1" does not match "view latest 1.10".
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // The order matters: each member is built from ones above it and destroyed before them. The
    // updater gets the folder while it is still empty, so files need only exist by the time of
    // PrepareUpdate.
    vx7::test::TempDir dir;
    std::vector<std::uint8_t> payload;
    Trace trace;
    TraceClock clock{trace};
    FakeMouse mouse{trace};
    HidChannel channel{mouse, clock};
    RecordingView view{trace};
    FirmwareUpdater updater{channel, view, dir.Path()};
};

// `count` copies of `value`.
inline std::vector<long> Repeat(long value, int count)
{
    // Parentheses are needed: Repeat(5, 3) gives 5, 5, 5, while braces would make the two-element
    // list 3, 5.
    return std::vector<long>(count, value);
}

inline std::vector<long> Join(std::initializer_list<std::vector<long>> parts)
{
    std::vector<long> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace vx7::updater::test
