// Page switch benchmark: the configuration window against the emulator (VX7_HID_SIMULATOR), each
// tab pressed in turn, first and second visit, and each popup opened; what is timed is the work
// on the window's thread from the press to the painted window (or popup).
//   vx7-page-switch PROGRAM_FOLDER   (the folder of vx7-config, with its Resources)
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

#include "main_window.h"
#include "message_popup.h"
#include "vx7/base/clock.h"
#include "vx7/base/program_folders.h"
#include "vx7/device/transport_factory.h"
#include "vx7/layout/windows.h"
#include "vx7/pages/colour_popup.h"
#include "vx7/pages/hotkey_popup.h"
#include "vx7/profiles/program_paths.h"
#include "vx7/skin/skin_images.h"

namespace {

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The window thread's processor time for the work (what it costs there, whatever else the
// machine is doing); the wall time is printed beside it.
double Measure(const std::function<void()>& work, double* wallMs)
{
    QElapsedTimer timer;
    const double cpu = ThreadCpuMs();
    timer.start();
    work();
    *wallMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    return ThreadCpuMs() - cpu;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    using namespace vx7;
    if (argc < 2) {
        std::fprintf(stderr, "usage: vx7-page-switch PROGRAM_FOLDER\n");
        return 2;
    }
    const std::string programFolder = argv[1];
    auto transport = CreateTransportFromEnvironment();
    ModelConstants model;
    ProgramSettings settings;
    ProfileRecord profile;
    SkinImageSet skin(QString::fromStdString(ResourceFolder(programFolder)));
    MainWindowHooks hooks;
    hooks.showMessage = [](const QString&) {};
    hooks.showPopup = [](int) { return kSysMsgOther; };
    hooks.trayAvailable = [] { return true; };
    hooks.quit = [] {};
    MainWindow window(
        MainWindowContext{*transport, SystemClock(), model, settings, profile, skin, programFolder},
        std::move(hooks));
    window.OnInitDialog();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) ||
        !QTest::qWaitFor([&] { return window.StartupReadEnded(); }, 15000)) {
        std::fprintf(stderr, "page-switch: the window did not come up with the mouse\n");
        return 1;
    }
    QTest::qWait(200);

    namespace mw = layout::main_window;
    struct Tab {
        const char* name;
        int id;
    };
    const Tab tabs[] = {{"sensor", mw::kAdvanced.id},
                        {"support", mw::kSupport.id},
                        {"help", mw::kHelp.id},
                        {"buttons", mw::kButtonSetting.id}};
    double worst = 0;
    for (const int visit : {1, 2}) {
        for (const Tab& tab : tabs) {
            double wall = 0;
            const double ms = Measure(
                [&] {
                    window.Button(tab.id)->click();
                    window.repaint();
                },
                &wall);
            worst = std::max(worst, ms);
            std::printf("page %-8s visit %d: %6.2f ms (wall %6.2f ms)\n", tab.name, visit, ms,
                        wall);
            QTest::qWait(50);
        }
    }
    const auto popup = [&](const char* name, const std::function<void()>& open) {
        double wall = 0;
        const double ms = Measure(open, &wall);
        worst = std::max(worst, ms);
        std::printf("popup %-13s : %6.2f ms (wall %6.2f ms)\n", name, ms, wall);
    };
    popup("colour", [&] {
        ColourPopup colour(1, &window, skin);
        (void)colour.grab();
    });
    popup("hotkey", [&] {
        HotkeyPopup hotkey(skin, &window);
        (void)hotkey.grab();
    });
    popup("reset message", [&] {
        MessagePopup message(kSysMsgResetConfirm, skin, &window);
        (void)message.grab();
    });
    std::printf("page-switch worst: %.2f ms\n", worst);
    window.ExitSoftware();
    return 0;
}
