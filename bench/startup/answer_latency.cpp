// Answer-time benchmark: how long the configuration window leaves an event waiting on its thread
// while another program keeps the mouse. A thread of its own posts an event to the window's
// thread every 10 ms; each one's wait there is kept. Figures for the busy start-up (the window
// shown while the first read waits), an Apply that waits, and the update program asked for
// during a waiting Apply; and for the update window, while it looks for the mouse at opening
// (mouse there, or not) and while Update waits for a held mouse. Our goal: the worst wait under
// 100 ms on an idle machine.
//   vx7-answer-latency PROGRAM_FOLDER [ROUNDS]   (the folder of vx7-config, with its Resources)
// It starts its own emulator and holds the mouse the way another program would.
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "main_window.h"
#include "sim_process.h"
#include "support_page.h"
#include "vx7/base/clock.h"
#include "vx7/base/program_folders.h"
#include "vx7/device/hid_channel.h"
#include "vx7/device/sim_transport.h"
#include "vx7/layout/windows.h"
#include "vx7/skin/skin_images.h"
#include "vx7/updater_window/update_window.h"

namespace {

using namespace vx7;
using SteadyClock = std::chrono::steady_clock;

// Posts from its own thread; the receiver on the window's thread notes how long each waited.
class AnswerMeter {
public:
    AnswerMeter()
    {
        poster_ = std::thread([this] {
            while (!stop_.load()) {
                QCoreApplication::postEvent(&receiver_, new Ping(SteadyClock::now()));
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~AnswerMeter() { Stop(); }
    void Stop()
    {
        stop_.store(true);
        if (poster_.joinable()) poster_.join();
        QCoreApplication::processEvents();
    }
    // The waits in milliseconds, sorted.
    [[nodiscard]] std::vector<double> Waits()
    {
        std::lock_guard lock(receiver_.mutex);
        std::vector<double> waits = receiver_.waits;
        std::sort(waits.begin(), waits.end());
        return waits;
    }

private:
    static constexpr QEvent::Type kPing = QEvent::User;
    struct Ping final : QEvent {
        explicit Ping(SteadyClock::time_point at) : QEvent(kPing), posted(at) {}
        SteadyClock::time_point posted;
    };
    class Receiver final : public QObject {
    public:
        bool event(QEvent* e) override
        {
            if (e->type() != kPing) return QObject::event(e);
            const auto waited = SteadyClock::now() - static_cast<Ping*>(e)->posted;
            std::lock_guard lock(mutex);
            waits.push_back(std::chrono::duration<double, std::milli>(waited).count());
            return true;
        }
        std::mutex mutex;
        std::vector<double> waits;
    };

    Receiver receiver_;
    std::atomic<bool> stop_{false};
    std::thread poster_;
};

struct Figure {
    const char* name;
    std::vector<double> worst;  // one per round
    std::vector<double> median;
    std::vector<double> count;
};

double At(std::vector<double> values, double share)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

void Note(Figure& figure, AnswerMeter& meter)
{
    meter.Stop();
    const std::vector<double> waits = meter.Waits();
    figure.worst.push_back(waits.empty() ? 0 : waits.back());
    figure.median.push_back(At(waits, 0.5));
    figure.count.push_back(static_cast<double>(waits.size()));
}

bool WaitFor(const std::function<bool()>& done, int ms = 20000)
{
    return QTest::qWaitFor(done, ms);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vx7-answer-latency PROGRAM_FOLDER [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    test::SimProcess sim;
    if (!sim.Running()) {
        std::fprintf(stderr, "answer-latency: the emulator did not start\n");
        return 1;
    }
    SimTransport transport(sim.Socket());
    // A program folder of its own: the settings file, and a stand-in update program that notes
    // its start (the real one would open its window over ours).
    test::TempDir folder;
    const std::filesystem::path data = folder.Path() / "data";
    std::filesystem::create_directories(folder.Path() / "Resources");
    std::filesystem::create_directories(data);
    std::ofstream(folder.Path() / "Resources" / "Config.ini")
        << "[ConfigData]\nDataPath=" << data.string() << "\n";
    const std::filesystem::path tool = FirmwareUpdateProgramPath(folder.Path().string());
    const std::filesystem::path starts = folder.Path() / "starts";
    std::filesystem::create_directories(tool.parent_path());
    std::ofstream(tool) << "#!/bin/sh\necho started >> '" << starts.string() << "'\n";
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);

    SkinImageSet skin(QString::fromStdString(ResourceFolder(argv[1])));
    skin.EnsureLoaded();
    RealClock clock;
    const QString busy = QStringLiteral("The mouse is busy with another program.");

    Figure startUp{"busy start-up (shown, first read waits)", {}, {}, {}};
    Figure apply{"Apply waiting for the mouse", {}, {}, {}};
    Figure update{"Update asked during a waiting Apply", {}, {}, {}};
    std::vector<double> shownMs;
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round) {
        ModelConstants model;
        ProgramSettings settings;
        ProfileRecord profile;
        std::vector<QString> messages;
        MainWindowHooks hooks;
        hooks.showMessage = [&](const QString& text) { messages.push_back(text); };
        hooks.showPopup = [](int) { return 1; };
        hooks.trayAvailable = [] { return true; };
        hooks.quit = [] {};
        hooks.busyWait = std::chrono::milliseconds(3000);
        const auto told = [&] {
            return std::find(messages.begin(), messages.end(), busy) != messages.end();
        };

        std::filesystem::remove(starts);
        std::optional<test::ForeignHold> hold(std::in_place, sim.Socket());
        const auto begin = SteadyClock::now();
        MainWindow window(MainWindowContext{transport, clock, model, settings, profile, skin,
                                            folder.Path().string()},
                          std::move(hooks));
        window.OnInitDialog();
        window.show();
        shownMs.push_back(
            std::chrono::duration<double, std::milli>(SteadyClock::now() - begin).count());
        {
            AnswerMeter meter;
            ok = WaitFor(told);
            Note(startUp, meter);
        }
        hold.reset();
        ok = ok && WaitFor([&] { return !window.WaitingForMouse(); });

        // An Apply while held: it waits, then tells the busy mouse.
        messages.clear();
        hold.emplace(sim.Socket());
        {
            AnswerMeter meter;
            window.ApplyActiveProfile();
            ok = ok && WaitFor([&] { return !window.ApplyRunning(); });
            Note(apply, meter);
        }

        // Update pressed during a waiting Apply: started once the Apply has ended.
        {
            AnswerMeter meter;
            window.ApplyActiveProfile();
            ok = ok && WaitFor([&] { return window.WaitingForMouse(); });
            window.Button(layout::main_window::kSupport.id)->click();
            window.supportPage()->UpdateButton()->click();
            ok = ok && WaitFor([&] { return std::filesystem::exists(starts); });
            Note(update, meter);
        }
        hold.reset();
        window.ExitSoftware();
        if (!ok) std::fprintf(stderr, "answer-latency: round %d did not finish\n", round + 1);
    }
    if (!ok) return 1;

    // The update window, against the demo release beside the update program.
    const std::filesystem::path releases =
        std::filesystem::path(argv[1]) / "VX7 Firmware Update Tool";
    Figure openThere{"update window opening, mouse there", {}, {}, {}};
    Figure openGone{"update window opening, no mouse", {}, {}, {}};
    Figure pressed{"Update pressed while the mouse is held", {}, {}, {}};
    // Message boxes are answered as they show.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) box->accept();
        }
    });
    answer.start(20);
    for (int round = 0; round < rounds && ok; ++round) {
        for (Figure* figure : {&openThere, &openGone}) {
            (void)sim.Ctl(figure == &openThere ? "plug" : "unplug");
            test::ForeignHold hold(sim.Socket());
            HidChannel channel(transport, SystemClock());
            AnswerMeter meter;
            UpdateWindow w(channel, releases);
            w.Open();
            // The presence check without a mouse takes 1.5 s; the search looks every 1.5 s.
            QTest::qWait(2500);
            Note(*figure, meter);
        }
        (void)sim.Ctl("plug");
        test::ForeignHold hold(sim.Socket());
        HidChannel channel(transport, SystemClock());
        channel.SetBusyWait(std::chrono::milliseconds(500));
        UpdateWindow w(channel, releases);
        w.Open();
        ok = WaitFor([&] { return w.UpdateButton().isEnabled(); });
        int shown = 0;
        QObject::connect(&w, &UpdateWindow::messageShown, [&] { ++shown; });
        AnswerMeter meter;
        QTest::mouseClick(&w.UpdateButton(), Qt::LeftButton);
        ok = ok && WaitFor([&] { return shown > 0; });
        Note(pressed, meter);
        if (!ok)
            std::fprintf(stderr, "answer-latency: update round %d did not finish\n", round + 1);
    }
    if (!ok) return 1;

    std::printf("window built and shown (show() returned) in %.1f ms, median of %d rounds\n",
                At(shownMs, 0.5), rounds);
    std::printf("%-44s %12s %12s %8s\n", "longest wait of a posted event, while ...", "worst (ms)",
                "median (ms)", "events");
    for (const Figure* f : {&startUp, &apply, &update, &openThere, &openGone, &pressed}) {
        // Over the rounds: the median of each round's worst, and the worst of all.
        std::printf("%-44s %5.1f (%5.1f) %12.2f %8.0f\n", f->name, At(f->worst, 0.5),
                    At(f->worst, 1.0), At(f->median, 0.5), At(f->count, 0.5));
    }
    return 0;
}
