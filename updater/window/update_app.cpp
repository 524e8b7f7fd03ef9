#include "vx7/updater_window/update_app.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "vx7/base/clock.h"
#include "vx7/device/hid_channel.h"
#include "vx7/device/transport_factory.h"
#include "vx7/profiles/program_paths.h"
#include "vx7/skin/single_instance.h"
#include "vx7/skin/skin_common.h"
#include "vx7/updater_window/update_window.h"
#include "vx7/version.h"

namespace vx7 {

namespace {

constexpr const char* kUsage =
    "Usage: vx7-firmware-update [--help] [--version]\n"
    "Writes the newest firmware release to the VX7 mouse: the one whose config.ini lies beside\n"
    "the program (/etc/vx7 when installed) or one added to ~/.local/share/vx7/firmware\n"
    "(vx7ctl firmware add).\n"
    "The configuration program starts it with the argument 0, which is accepted and ignored.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

// Answered before the window system is reached, so they work without a display.
bool Asked(int argc, char** argv, const char* option)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0) return true;
    return false;
}

}  // namespace

UpdateApp::UpdateApp() = default;
UpdateApp::~UpdateApp() = default;

int UpdateApp::Run(int argc, char** argv)
{
    if (Asked(argc, argv, "--help") || Asked(argc, argv, "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (Asked(argc, argv, "--version")) {
        std::printf("vx7-firmware-update %s\n", kPackageVersion);
        return 0;
    }

    // One instance per user: a second start ends here, silently, and leaves the first alone,
    // once the first has answered on its socket as the same user's. Nothing of the window
    // system has been touched yet.
    SingleInstance instance(QString::fromLatin1(kUpdaterProgramName));
    const SingleInstance::LockResult lock = instance.TryLock();
    if (lock == SingleInstance::LockResult::HeldByAnother) return 0;

    // The first screen's pictures are decoded and the font system reads its configuration
    // while Qt starts: neither needs it.
    UpdateWindow::PrepareFirstPictures();
    FontWarmUp fonts;
    // Qt takes its own options (-platform, -display ...) out of the list; "0" is what the
    // configuration program passes.
    QApplication app(argc, argv);
    // Wayland compositors match the window to its desktop entry (icon, name) by this.
    QGuiApplication::setDesktopFileName(QStringLiteral("vx7-firmware-update"));
    const FontWarmUp::Started fontsStarted = fonts.Start();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "0") == 0) continue;
        std::fprintf(stderr, "vx7-firmware-update: unknown argument '%s'\n%s", argv[i], kUsage);
        return 2;
    }
    // A lock that cannot be had for another reason is told, and the update goes on.
    if (lock == SingleInstance::LockResult::Unavailable)
        instance.ReportUnavailable("vx7-firmware-update", QString::fromLatin1(kUpdaterProgramName));

    // The release beside the program (or in /etc/vx7 when installed) or in the user's folder.
    const updater::ReleaseLocations releases =
        updater::DefaultReleaseLocations(std::filesystem::path(GetProgramFolder()));
    auto transport = CreateTransportFromEnvironment();
    HidChannel channel(*transport, SystemClock());

    // Later starts are answered (and let go) from the event loop.
    if (lock == SingleInstance::LockResult::Taken) instance.Listen();

    app.setQuitOnLastWindowClosed(false);
    UpdateWindow window(channel, releases);
    QObject::connect(&window, &QDialog::finished, &app, [] { QCoreApplication::exit(0); });
    window.Open();
    return app.exec();
}

}  // namespace vx7
