// The mouse session against the real emulator on a real clock: arrivals and removals, another
// program's hold, coalesced applies, Stop and a watcher that cannot start at once.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "gate_clock.h"
#include "sim_process.h"
#include "vx7/device/mouse_commands.h"
#include "vx7/device/sim_transport.h"
#include "vx7/profiles/settings_block.h"
#include "vx7/session/mouse_session.h"

namespace vx7 {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

TEST(DeviceIds, MouseEventsAndTheirIds)
{
    struct Case {
        const char* name;
        bool mouse;
        DeviceIds ids;
    };
    const Case cases[] = {
        {"/devices/pci0000:00/usb1/1-1/1-1:1.2/0003:22D4:1803.0004/hidraw/hidraw2",
         true,
         {0x22D4, 0x1803, 0, 0}},
        {"\\\\?\\hid#vid_22d4&pid_1803&mi_02#7&1", true, {0x22D4, 0x1803, 0, 0}},
        {"/devices/x/0003:22D4:1802.0001/hidraw/hidraw0", false, {0x22D4, 0x1802, 0, 0}},
        {"22D4:1803", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsMouseDevicePath(c.name), c.mouse) << c.name;
        EXPECT_EQ(ParseDeviceIds(c.name), c.ids) << c.name;
    }
}

// Everything the session reports, in order, with waits for what a test expects next.
class Recorder : public SessionListener {
public:
    struct Event {
        enum Kind { Presence, Arrival, Gone, Read, Apply, Probe, Wait, Watcher };
        Kind kind = Presence;
        bool flag = false;  // present, waiting, or the read succeeded
        DeviceIds ids;
        FlowResult result;
        std::optional<MouseReading> reading;
        ApplyReport report;
        std::string text;
        SteadyClock::time_point at = SteadyClock::now();
    };

    static Event Make(Event::Kind kind, bool flag = false)
    {
        Event e;
        e.kind = kind;
        e.flag = flag;
        return e;
    }

    void MousePresence(bool present, int) override { Add(Make(Event::Presence, present)); }
    void ArrivalNoticed(const DeviceIds& ids) override
    {
        Event e = Make(Event::Arrival);
        e.ids = ids;
        Add(e);
    }
    void MouseGone(const DeviceIds& ids) override
    {
        Event e = Make(Event::Gone);
        e.ids = ids;
        Add(e);
    }
    void MouseRead(const FlowResult& result, const std::optional<MouseReading>& reading) override
    {
        Event e = Make(Event::Read, result.Ok());
        e.result = result;
        e.reading = reading;
        Add(e);
    }
    void ApplyDone(const ApplyReport& report) override
    {
        Event e = Make(Event::Apply);
        e.report = report;
        Add(e);
    }
    void Probed(bool present, int) override { Add(Make(Event::Probe, present)); }
    void Waiting(bool waiting) override { Add(Make(Event::Wait, waiting)); }
    void WatcherProblem(const std::string& reason) override
    {
        Event e = Make(Event::Watcher);
        e.text = reason;
        Add(e);
    }

    // Waits for the first event of this kind after position `from` that passes `test`; its
    // index, or nullopt after the timeout.
    std::optional<std::size_t> WaitFor(Event::Kind kind, std::size_t from,
                                       std::chrono::milliseconds timeout,
                                       const std::function<bool(const Event&)>& test = {})
    {
        std::unique_lock lock(mutex_);
        std::optional<std::size_t> found;
        changed_.wait_for(lock, timeout, [&] {
            for (std::size_t i = from; i < events_.size(); ++i) {
                if (events_[i].kind == kind && (!test || test(events_[i]))) {
                    found = i;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    Event At(std::size_t i)
    {
        std::lock_guard lock(mutex_);
        return events_.at(i);
    }
    std::size_t Size()
    {
        std::lock_guard lock(mutex_);
        return events_.size();
    }
    int Count(Event::Kind kind, std::size_t from = 0)
    {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (std::size_t i = from; i < events_.size(); ++i) n += events_[i].kind == kind;
        return n;
    }
    int AnsweredPresses()
    {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const Event& e : events_) n += e.kind == Event::Apply ? e.report.presses : 0;
        return n;
    }

private:
    void Add(Event e)
    {
        e.at = SteadyClock::now();
        {
            std::lock_guard lock(mutex_);
            events_.push_back(std::move(e));
        }
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

using Ev = Recorder::Event;

// The emulator's transport, counting the commits that reach the mouse.
class CommitCounter final : public HidTransport {
public:
    explicit CommitCounter(HidTransport& inner) : inner_(inner) {}
    std::vector<HidInterfaceInfo> Enumerate() override { return inner_.Enumerate(); }
    std::unique_ptr<HidDevice> Open(const HidInterfaceInfo& info, TransferError& error) override
    {
        auto device = inner_.Open(info, error);
        if (!device) return nullptr;
        return std::make_unique<Device>(std::move(device), commits_);
    }
    std::string LastOpenError() const override { return inner_.LastOpenError(); }
    std::unique_ptr<DeviceWatcher> Watch(DeviceEventHandler handler) override
    {
        return inner_.Watch(std::move(handler));
    }
    std::unique_ptr<MouseHold> HoldMouse(std::chrono::milliseconds wait, bool& busy,
                                         std::string& problem) override
    {
        return inner_.HoldMouse(wait, busy, problem);
    }
    [[nodiscard]] int Commits() const { return commits_; }

private:
    class Device final : public HidDevice {
    public:
        Device(std::unique_ptr<HidDevice> inner, std::atomic<int>& commits)
            : inner_(std::move(inner)), commits_(commits)
        {}
        TransferError SetFeature(std::span<const std::uint8_t> report) override
        {
            const TransferError e = inner_->SetFeature(report);
            if (e == TransferError::None && report.size() > report::kCommandOffset &&
                report[report::kCommandOffset] == command::kCommit) {
                ++commits_;
            }
            return e;
        }
        TransferError GetFeature(std::span<std::uint8_t> report) override
        {
            return inner_->GetFeature(report);
        }
        std::string LastSystemError() const override { return inner_->LastSystemError(); }
        bool Hold(std::chrono::milliseconds wait) override { return inner_->Hold(wait); }
        void Release() override { inner_->Release(); }

    private:
        std::unique_ptr<HidDevice> inner_;
        std::atomic<int>& commits_;
    };

    HidTransport& inner_;
    std::atomic<int> commits_{0};
};

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sim_.Running()); }

    // Starts the session and waits for its first reading; the reading's generation.
    std::uint64_t StartAndRead()
    {
        session_.Start();
        const auto read = events_.WaitFor(Ev::Read, 0, 10s);
        EXPECT_TRUE(read.has_value());
        if (!read) return 0;
        const Ev e = events_.At(*read);
        EXPECT_TRUE(e.flag) << e.result.message;
        return e.reading ? e.reading->generation : 0;
    }

    ProfileRecord Record(std::uint16_t cpi)
    {
        ProfileRecord record = StartupProfile();
        record.cpiX[0] = record.cpiY[0] = cpi;
        return record;
    }

    std::vector<std::uint8_t> MouseBlock()
    {
        const std::string text = sim_.Ctl("dump-block");
        std::string digits;
        for (char c : text) {
            if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
        }
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
        }
        return bytes;
    }

    static std::vector<std::uint8_t> Bytes(const ProfileRecord& record)
    {
        const SettingsBlock block = ProfileToBlock(record);
        return {block.begin(), block.end()};
    }

    test::SimProcess sim_;
    test::TempDir data_;
    SimTransport sim_transport_{sim_.Socket()};
    CommitCounter transport_{sim_transport_};
    RealClock clock_;
    Recorder events_;
    MouseSession session_{transport_, clock_, events_};
};

TEST_F(SessionTest, FollowsRemovalAndArrival)
{
    const std::uint64_t first = StartAndRead();
    ASSERT_NE(first, 0u);
    std::size_t from = events_.Size();
    sim_.Ctl("unplug");
    const auto gone = events_.WaitFor(Ev::Gone, from, 5s);
    ASSERT_TRUE(gone);
    EXPECT_EQ(events_.At(*gone).ids.vendorId, 0x22D4);
    EXPECT_EQ(events_.At(*gone).ids.productId, 0x1803);

    from = events_.Size();
    sim_.Ctl("plug");
    const auto arrival = events_.WaitFor(Ev::Arrival, from, 5s);
    ASSERT_TRUE(arrival);
    const auto present =
        events_.WaitFor(Ev::Presence, from, 5s, [](const Ev& e) { return e.flag; });
    ASSERT_TRUE(present);
    // The interfaces settle before the mouse is opened.
    EXPECT_GE(events_.At(*present).at - events_.At(*arrival).at, kArrivalSettle - 50ms);
    const auto read = events_.WaitFor(Ev::Read, from, 5s);
    ASSERT_TRUE(read);
    ASSERT_TRUE(events_.At(*read).reading);
    EXPECT_GT(events_.At(*read).reading->generation, first);
}

// A mouse that cuts its replies at arrival: the read failed, and is told so with what came,
// never handed on as settings read with zeros where the cut bytes were (CPI 0 for 700).
TEST_F(SessionTest, CutRepliesAtArrivalAreAFailedReadNotZeros)
{
    const std::uint64_t first = StartAndRead();
    ASSERT_NE(first, 0u);
    std::size_t from = events_.Size();
    session_.Apply(Record(700), data_.Path().string(), first);
    const auto applied = events_.WaitFor(Ev::Apply, from, 10s);
    ASSERT_TRUE(applied);
    ASSERT_EQ(events_.At(*applied).report.outcome, ApplyOutcome::kWritten);
    ASSERT_EQ(MouseBlock(), Bytes(Record(700)));

    from = events_.Size();
    sim_.Ctl("unplug");
    ASSERT_TRUE(events_.WaitFor(Ev::Gone, from, 5s));
    // The status reply goes whole; each read of the block stops before the CPI steps.
    ASSERT_EQ(sim_.Ctl("short 64 5"), "next 5 replies cut to 64 bytes");
    from = events_.Size();
    sim_.Ctl("plug");
    const auto read = events_.WaitFor(Ev::Read, from, 10s);
    ASSERT_TRUE(read);
    const Ev e = events_.At(*read);
    EXPECT_FALSE(e.flag);
    EXPECT_FALSE(e.reading.has_value());
    EXPECT_EQ(e.result.status, FlowStatus::kFailed);
    EXPECT_NE(e.result.message.find("the mouse's reply was cut short: 64 of its 1041 bytes"),
              std::string::npos)
        << e.result.message;

    // Read again once the mouse answers whole: its own 700.
    from = events_.Size();
    session_.ReadMouse();
    const auto again = events_.WaitFor(Ev::Read, from, 10s);
    ASSERT_TRUE(again);
    ASSERT_TRUE(events_.At(*again).reading.has_value()) << events_.At(*again).result.message;
    ProfileRecord record = StartupProfile();
    BlockToProfile(events_.At(*again).reading->block, record);
    EXPECT_EQ(record.cpiX[0], 700);
}

// An owner that reads the mouse itself gets the presence at start and the reading only when it
// asks; arrivals are still read at once.
TEST_F(SessionTest, WithoutTheReadAtStartOnlyThePresenceComesUntilAsked)
{
    session_.SetReadAtStart(false);
    session_.Start();
    const auto present = events_.WaitFor(Ev::Presence, 0, 5s, [](const Ev& e) { return e.flag; });
    ASSERT_TRUE(present);
    EXPECT_FALSE(events_.WaitFor(Ev::Read, 0, 300ms));
    session_.ReadMouse();
    const auto read = events_.WaitFor(Ev::Read, 0, 5s);
    ASSERT_TRUE(read);
    EXPECT_TRUE(events_.At(*read).reading.has_value());

    std::size_t from = events_.Size();
    sim_.Ctl("unplug");
    ASSERT_TRUE(events_.WaitFor(Ev::Gone, from, 5s));
    from = events_.Size();
    sim_.Ctl("plug");
    const auto again = events_.WaitFor(Ev::Read, from, 5s);
    ASSERT_TRUE(again);
    EXPECT_TRUE(events_.At(*again).reading.has_value());
}

// Whatever happens during an arrival, the next removal and arrival are followed, and nothing is
// reported present for a mouse that is gone.
TEST_F(SessionTest, ArrivalsThatFailAreFollowedByTheNextOnes)
{
    constexpr auto kBusyWait = 10s;
    session_.SetBusyWait(kBusyWait);
    (void)StartAndRead();
    struct Case {
        const char* what;
        bool holdDuringSettle;
        std::chrono::milliseconds unplugAfter;
    };
    const Case cases[] = {
        {"pulled out during the settle time", false, 300ms},
        {"held, then pulled out while the read waits", true, 1500ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = events_.Size();
        sim_.Ctl("unplug");
        ASSERT_TRUE(events_.WaitFor(Ev::Gone, before, 5s));
        std::optional<test::ForeignHold> hold;
        if (c.holdDuringSettle) {
            ASSERT_TRUE(hold.emplace(sim_.Socket()).Locked());
        }
        std::size_t from = events_.Size();
        sim_.Ctl("plug");
        ASSERT_TRUE(events_.WaitFor(Ev::Arrival, from, 5s));
        std::this_thread::sleep_for(c.unplugAfter);
        const auto pulled = SteadyClock::now();
        sim_.Ctl("unplug");
        const auto gone = events_.WaitFor(Ev::Gone, from, 5s);
        ASSERT_TRUE(gone);
        // A read waiting for the other program ends with the removal, not after its wait.
        EXPECT_LT(events_.At(*gone).at - pulled, kBusyWait);
        std::this_thread::sleep_for(1200ms);
        // Nothing after the removal says the mouse is there.
        EXPECT_FALSE(events_.WaitFor(Ev::Presence, *gone, 0ms, [](const Ev& e) { return e.flag; }));
        EXPECT_FALSE(events_.WaitFor(Ev::Read, *gone, 0ms));
        hold.reset();

        from = events_.Size();
        sim_.Ctl("plug");
        const auto read = events_.WaitFor(Ev::Read, from, 5s);
        ASSERT_TRUE(read);
        EXPECT_TRUE(events_.At(*read).flag) << events_.At(*read).result.message;
    }
}

// The session's waits run on a clock whose time stands still until the test lets it pass.
TEST_F(SessionTest, AnotherProgramsHoldIsToldAndNeverWrittenOver)
{
    test::GateClock gate;
    MouseSession session{transport_, gate, events_};
    session.SetBusyWait(1500ms);
    test::ForeignHold hold(sim_.Socket());
    ASSERT_TRUE(hold.Locked());
    session.Start();
    // Start returned while the read still waits for the other program: it says so, then, once
    // its time has passed, tells the busy mouse.
    EXPECT_EQ(events_.Count(Ev::Read), 0);
    ASSERT_TRUE(events_.WaitFor(Ev::Wait, 0, 30s, [](const Ev& e) { return e.flag; }));
    EXPECT_EQ(events_.Count(Ev::Read), 0);
    gate.Open();
    const auto read = events_.WaitFor(Ev::Read, 0, 5s);
    ASSERT_TRUE(read);
    EXPECT_FALSE(events_.At(*read).reading);
    EXPECT_EQ(events_.At(*read).result.message, kMouseBusySentence);
    ASSERT_TRUE(events_.WaitFor(Ev::Wait, 0, 5s, [](const Ev& e) { return !e.flag; }));

    // Apply while held: the busy sentence, nothing written.
    const std::vector<std::uint8_t> before = MouseBlock();
    std::size_t from = events_.Size();
    session.Apply(Record(1200), data_.Path().string(), 0);
    auto applied = events_.WaitFor(Ev::Apply, from, 5s);
    ASSERT_TRUE(applied);
    EXPECT_EQ(events_.At(*applied).report.outcome, ApplyOutcome::kBusy);
    EXPECT_EQ(events_.At(*applied).report.message, kMouseBusySentence);
    EXPECT_EQ(MouseBlock(), before);

    // Let go: an apply over no reading reads first and writes nothing.
    hold.Release();
    from = events_.Size();
    session.Apply(Record(1200), data_.Path().string(), 0);
    applied = events_.WaitFor(Ev::Apply, from, 5s);
    ASSERT_TRUE(applied);
    EXPECT_EQ(events_.At(*applied).report.outcome, ApplyOutcome::kReadAgain);
    const auto reread = events_.WaitFor(Ev::Read, from, 0ms);
    ASSERT_TRUE(reread);
    ASSERT_TRUE(events_.At(*reread).reading);
    EXPECT_EQ(MouseBlock(), before);
    EXPECT_EQ(transport_.Commits(), 0);

    // Over that reading it writes.
    from = events_.Size();
    session.Apply(Record(1200), data_.Path().string(), events_.At(*reread).reading->generation);
    applied = events_.WaitFor(Ev::Apply, from, 5s);
    ASSERT_TRUE(applied);
    EXPECT_EQ(events_.At(*applied).report.outcome, ApplyOutcome::kWritten);
    EXPECT_EQ(MouseBlock(), Bytes(Record(1200)));
}

// The first write's waits stand still while the presses come: however slow the machine, the
// worker cannot finish a write between two of them.
TEST_F(SessionTest, PressesCoalesceNewestWins)
{
    test::GateClock gate;
    gate.Open();
    MouseSession session{transport_, gate, events_};
    session.Start();
    const auto read = events_.WaitFor(Ev::Read, 0, 10s);
    ASSERT_TRUE(read);
    ASSERT_TRUE(events_.At(*read).reading);
    const std::uint64_t generation = events_.At(*read).reading->generation;
    constexpr int kPresses = 30;
    gate.Shut();
    for (int i = 1; i <= kPresses; ++i) {
        session.Apply(Record(static_cast<std::uint16_t>(100 * i)), data_.Path().string(),
                      generation);
    }
    gate.Open();
    const auto deadline = SteadyClock::now() + 15s;
    while (events_.AnsweredPresses() < kPresses && SteadyClock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(events_.AnsweredPresses(), kPresses);
    EXPECT_LE(transport_.Commits(), 2);
    EXPECT_EQ(MouseBlock(), Bytes(Record(100 * kPresses)));

    // A double-click of the same settings commits once.
    const int commits = transport_.Commits();
    const std::size_t from = events_.Size();
    session.Apply(Record(4000), data_.Path().string(), generation);
    session.Apply(Record(4000), data_.Path().string(), generation);
    const auto deadline2 = SteadyClock::now() + 10s;
    while (events_.AnsweredPresses() < kPresses + 2 && SteadyClock::now() < deadline2) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(events_.AnsweredPresses(), kPresses + 2);
    EXPECT_EQ(transport_.Commits(), commits + 1);
    for (std::size_t i = from; i < events_.Size(); ++i) {
        if (events_.At(i).kind == Ev::Apply) {
            EXPECT_EQ(events_.At(i).report.outcome, ApplyOutcome::kWritten);
        }
    }
}

// The wait for the other program stands still until Stop: Stop ends it, it is not waited out.
TEST_F(SessionTest, StopDuringAWaitingApplyReturnsPromptly)
{
    test::GateClock gate;
    gate.Open();
    MouseSession session{transport_, gate, events_};
    session.Start();
    const auto read = events_.WaitFor(Ev::Read, 0, 10s);
    ASSERT_TRUE(read);
    ASSERT_TRUE(events_.At(*read).reading);
    const std::uint64_t generation = events_.At(*read).reading->generation;
    const std::vector<std::uint8_t> before = MouseBlock();
    test::ForeignHold hold(sim_.Socket());
    ASSERT_TRUE(hold.Locked());
    gate.Shut();
    const std::size_t from = events_.Size();
    session.Apply(Record(2200), data_.Path().string(), generation);
    session.Apply(Record(2400), data_.Path().string(), generation);
    ASSERT_TRUE(events_.WaitFor(Ev::Wait, from, 30s, [](const Ev& e) { return e.flag; }));
    session.Stop();
    EXPECT_FALSE(gate.OpenedByItself()) << "Stop waited for the other program";
    EXPECT_EQ(MouseBlock(), before);
    EXPECT_EQ(transport_.Commits(), 0);
}

TEST_F(SessionTest, WatcherIsRetriedWhenTheEmulatorStallsAtStart)
{
    ASSERT_EQ(::kill(sim_.Pid(), SIGSTOP), 0);
    session_.Start();
    // Start returned without waiting for the stalled emulator: the watcher has not given up yet.
    EXPECT_EQ(events_.Count(Ev::Watcher), 0);
    const auto problem = events_.WaitFor(Ev::Watcher, 0, 15s);
    ASSERT_EQ(::kill(sim_.Pid(), SIGCONT), 0);
    ASSERT_TRUE(problem);
    EXPECT_FALSE(events_.At(*problem).text.empty());

    // Once the emulator answers, the watcher comes up, the mouse is found and then followed.
    ASSERT_TRUE(events_.WaitFor(Ev::Read, 0, 20s, [](const Ev& e) { return e.flag; }));
    const std::size_t from = events_.Size();
    sim_.Ctl("unplug");
    EXPECT_TRUE(events_.WaitFor(Ev::Gone, from, 5s));
    sim_.Ctl("plug");
    EXPECT_TRUE(events_.WaitFor(Ev::Presence, from, 5s, [](const Ev& e) { return e.flag; }));
    EXPECT_EQ(events_.Count(Ev::Watcher), 1);
}

}  // namespace
}  // namespace vx7
