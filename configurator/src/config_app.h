#pragma once
// The process frame of vx7-config: one instance per user, the objects the whole run shares,
// and the main window until "Exit Software".

#include <QString>
#include <QStringList>
#include <memory>

#include "main_window.h"
#include "vx7/base/clock.h"
#include "vx7/device/hid_transport.h"
#include "vx7/profiles/profile_record.h"
#include "vx7/profiles/program_paths.h"
#include "vx7/skin/skin_images.h"

namespace vx7 {

inline constexpr char kInstanceLockName[] = "QUORVEX VX7 GAMING MOUSE CONFIG";

// What the command line asks for; everything but --help and --version is ignored.
enum class CommandLineRequest { Run, Help, Version };
[[nodiscard]] CommandLineRequest ParseCommandLine(int argc, const char* const* argv);
[[nodiscard]] QString HelpText();
[[nodiscard]] QString VersionText();

class ConfigApp {
public:
    ConfigApp();
    ~ConfigApp();
    ConfigApp(const ConfigApp&) = delete;
    ConfigApp& operator=(const ConfigApp&) = delete;

    // The whole run, with a QApplication in place; the process's exit status. A second start
    // asks the running instance to show itself and ends at once with 0.
    int InitInstance();

private:
    std::unique_ptr<HidTransport> transport_;
    RealClock clock_;
    ModelConstants model_;
    ProgramSettings settings_;
    ProfileRecord profile_;
    std::unique_ptr<SkinImageSet> skin_;
};

}  // namespace vx7
