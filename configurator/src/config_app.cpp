#include "config_app.h"

#include <QApplication>
#include <cstring>
#include <optional>

#include "vx7/device/transport_factory.h"
#include "vx7/skin/single_instance.h"
#include "vx7/version.h"

namespace vx7 {

CommandLineRequest ParseCommandLine(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return CommandLineRequest::Help;
        }
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            return CommandLineRequest::Version;
        }
    }
    return CommandLineRequest::Run;
}

QString HelpText()
{
    return QStringLiteral(
        "Usage: vx7-config [--help] [--version]\n"
        "The VX7 Configuration Software: button bindings, CPI steps and their colours,\n"
        "lift-off distance and smoothing of a Quorvex VX7 mouse, written to the mouse.\n"
        "\n"
        "Only one instance runs per user; starting it again shows the running window.\n"
        "Closing the window keeps the program in the notification area; \"Exit Software\"\n"
        "in the icon's menu ends it (without a notification area, Close ends it).\n"
        "\n"
        "  -h, --help     show this help and exit\n"
        "  -v, --version  show the version and exit\n"
        "\n"
        "Environment:\n"
        "  VX7_HID_SIMULATOR=SOCKET   talk to the emulator vx7-sim on SOCKET instead of a\n"
        "                             real mouse\n");
}

QString VersionText()
{
    return QStringLiteral("vx7-config %1\n").arg(QString::fromLatin1(kPackageVersion));
}

ConfigApp::ConfigApp() = default;
ConfigApp::~ConfigApp() = default;

int ConfigApp::InitInstance()
{
    // Released at "Exit Software", before a running write is waited for.
    std::optional<SingleInstance> instance(std::in_place, QString::fromLatin1(kInstanceLockName));
    switch (instance->TryLock()) {
        case SingleInstance::LockResult::HeldByAnother:
            // Our own copy answered on its socket: it shows its window, and this start ends.
            (void)instance->SendShowRequest();
            return 0;
        case SingleInstance::LockResult::Unavailable:
            // Told, then run: a folder we cannot write to, or a lock we cannot tell for our own
            // copy's, is no reason to refuse the user. No listening either: without the lock the
            // socket may be another program's.
            instance->ReportUnavailable("vx7-config", QString::fromLatin1(kProgramTitle));
            break;
        case SingleInstance::LockResult::Taken:
            instance->Listen();
            break;
    }

    QApplication::setQuitOnLastWindowClosed(false);
    transport_ = CreateTransportFromEnvironment();
    skin_ = std::make_unique<SkinImageSet>();

    int status = 0;
    {
        MainWindowHooks hooks;
        hooks.releaseInstance = [&instance] { instance.reset(); };
        MainWindow window(MainWindowContext{*transport_, clock_, model_, settings_, profile_,
                                            *skin_, GetProgramFolder()},
                          std::move(hooks));
        QObject::connect(&*instance, &SingleInstance::showRequested, &window,
                         [&window] { window.ShowFromOutside(); });
        window.OnInitDialog();
        window.show();
        status = QApplication::exec();
    }
    // The window and its session are gone, and with them the channel's handle.
    return status;
}

}  // namespace vx7
