// A whole N-block update against the real emulator in real time, beside the sum of the waits
// the procedure itself asks for. The ratio shows what transfers and the emulator's restarts
// add on top of the fixed waits. Reports; never fails.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>

#include "sim_process.h"
#include "vx7/device/hid_channel.h"
#include "vx7/device/sim_transport.h"
#include "vx7/updater/update_procedure.h"

namespace {

using namespace vx7;
using namespace vx7::updater;

// The real clock, counting what it is asked to sleep.
class CountingClock final : public Clock {
public:
    void Sleep(Milliseconds duration) override
    {
        asked_ += duration.count();
        real_.Sleep(duration);
    }
    std::uint32_t TickCount() override { return real_.TickCount(); }
    long long Asked() const { return asked_.load(); }
    void Reset() { asked_ = 0; }

private:
    RealClock real_;
    std::atomic<long long> asked_{0};
};

class QuietView final : public UpdaterView {
public:
    void SetUpdateEnabled(bool) override {}
    void SetCancelEnabled(bool) override {}
    void SetCurrentVersionText(const std::string&) override {}
    void SetLatestVersionText(const std::string&) override {}
    void SetProgress(int) override {}
    void ShowReadyScreen() override {}
    void ShowSuccessScreen() override {}
    void ShowFailureScreen() override {}
    void ShowMessage(const std::string&) override {}
};

// The release is 9.99, and its image says so where the emulator reads its version from: the
// emulated mouse comes back on 9.99, which is what a finished update waits to see.
constexpr std::uint16_t kReleaseVersionNumber = 0x0999;

void WriteUpdateFolder(const std::filesystem::path& dir, int blocks)
{
    std::vector<std::uint8_t> payload(static_cast<std::size_t>(blocks) * kImageBlockSize);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(i * 13 + 1);
    using namespace firmware_descriptor;
    std::copy(kMarker.begin(), kMarker.end(), payload.begin() + kMarkerOffset);
    payload[kVersionOffset] = kReleaseVersionNumber & 0xFF;
    payload[kVersionOffset + 1] = kReleaseVersionNumber >> 8;
    std::vector<std::uint8_t> file;
    (void)BuildFirmwareImageFile(payload, "bench", file);
    std::ofstream(dir / "fw_V9.99.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    std::ofstream(dir / "config.ini") << "[VX7]\nVersion=V9.99\nName=fw_V9.99.bin\n";
}

// Args: block count, 1 = start in normal mode (restart into the boot loader first).
void BM_Update(benchmark::State& state)
{
    const int blocks = static_cast<int>(state.range(0));
    const bool fromNormal = state.range(1) != 0;
    double wall = 0;
    double fixed = 0;
    for (auto _ : state) {
        test::SimProcess sim;
        if (!sim.Running()) {
            state.SkipWithError("emulator did not start");
            return;
        }
        (void)sim.Ctl("restart-delay 300");
        if (!fromNormal) (void)sim.Ctl("bootloader");
        test::TempDir dir;
        WriteUpdateFolder(dir.Path(), blocks);
        CountingClock clock;
        SimTransport transport(sim.Socket());
        HidChannel channel(transport, clock);
        QuietView view;
        FirmwareUpdater updater(channel, view, dir.Path());
        if (!updater.PresenceCheck() || updater.PrepareUpdate() != PrepareOutcome::Ready) {
            state.SkipWithError("preparation failed");
            return;
        }
        clock.Reset();
        const auto start = std::chrono::steady_clock::now();
        const int result = updater.RunUpdate();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (result != 1) {
            state.SkipWithError("update failed");
            return;
        }
        state.SetIterationTime(took.count());
        wall += took.count();
        fixed += static_cast<double>(clock.Asked()) / 1000.0;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["wall_s"] = wall / n;
    state.counters["fixed_waits_s"] = fixed / n;
    state.counters["ratio"] = fixed > 0 ? wall / fixed : 0;
}
BENCHMARK(BM_Update)
    ->ArgNames({"blocks", "from_normal"})
    ->Args({1, 0})
    ->Args({16, 0})
    ->Args({64, 0})
    ->Args({16, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
