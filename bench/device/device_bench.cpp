// Open, status and block read against the real emulator, beside the protocol's own floor:
// the fixed waits (50 ms after status, 80 ms after the block request). Reports; never fails.

#include <benchmark/benchmark.h>

#include <chrono>

#include "sim_process.h"
#include "vx7/device/hid_channel.h"
#include "vx7/device/mouse_commands.h"
#include "vx7/device/sim_transport.h"

namespace {

using namespace vx7;

constexpr double kFloorMs = 50.0 + 80.0;

void BM_OpenStatusBlockRead(benchmark::State& state)
{
    test::SimProcess sim;
    if (!sim.Running()) {
        state.SkipWithError("emulator did not start");
        return;
    }
    SimTransport transport(sim.Socket());
    HidChannel channel(transport, SystemClock());
    SettingsBlock block{};
    for (auto _ : state) {
        if (ReadMouseBlock(channel, block) != SequenceResult::Ok) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(block);
    }
    state.counters["floor_ms"] = kFloorMs;
}
BENCHMARK(BM_OpenStatusBlockRead)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same sequence with waits taken out (a clock that does not sleep): what the transport and
// the emulator cost on top of the floor.
class NoWaitClock final : public Clock {
public:
    void Sleep(Milliseconds) override {}
    std::uint32_t TickCount() override { return 0; }
};

void BM_OpenStatusBlockReadTransferOnly(benchmark::State& state)
{
    test::SimProcess sim;
    SimTransport transport(sim.Socket());
    NoWaitClock clock;
    HidChannel channel(transport, clock);
    SettingsBlock block{};
    for (auto _ : state) {
        if (ReadMouseBlock(channel, block) != SequenceResult::Ok) {
            state.SkipWithError("read failed");
            break;
        }
    }
}
BENCHMARK(BM_OpenStatusBlockReadTransferOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

// Prints the ratio of the measured sequence to the protocol floor after the table.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    {
        test::SimProcess sim;
        SimTransport transport(sim.Socket());
        HidChannel channel(transport, SystemClock());
        SettingsBlock block{};
        const auto start = std::chrono::steady_clock::now();
        constexpr int kRuns = 5;
        for (int i = 0; i < kRuns; ++i) (void)ReadMouseBlock(channel, block);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count() /
            kRuns;
        std::printf("open+status+block read: %.1f ms, protocol floor %.0f ms, ratio %.3f\n", ms,
                    kFloorMs, ms / kFloorMs);
    }
    benchmark::Shutdown();
    return 0;
}
