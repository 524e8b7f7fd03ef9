// vx7-sim: an emulated VX7 on a local socket, and its control client.

#include <CLI/CLI.hpp>
#include <cstdio>

#include "boot_loader.h"
#include "sim_mouse.h"
#include "sim_server.h"
#include "uhid_front.h"
#include "vx7/device/hidraw_transport.h"
#include "vx7/device/sim_transport.h"
#include "vx7/version.h"

namespace {

// Joins the words with single spaces into one command line, sends it and turns the outcome into an
// exit code: 0 when the emulator accepted it, 1 otherwise.
int RunControl(const std::string& socketPath, const std::vector<std::string>& words)
{
    std::string line;
    for (const auto& w : words) line += (line.empty() ? "" : " ") + w;
    vx7::SimTransport transport(socketPath);
    std::string answer;
    const bool ok = transport.Control(line, answer);
    // A refusal comes with a text, so a failure with no text at all is taken as nobody listening
    // on the socket.
    if (answer.empty() && !ok) {
        std::fprintf(stderr, "vx7-sim: no emulator answers on %s.\n", socketPath.c_str());
        return 1;
    }
    std::FILE* out = ok ? stdout : stderr;
    std::fputs(answer.c_str(), out);
    // A newline is added only where the answer lacks one. The empty test comes first because
    // back() needs at least one character.
    if (answer.empty() || answer.back() != '\n') std::fputc('\n', out);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{
        "vx7-sim - an emulated VX7 mouse on a local socket (and, with --uhid, in the kernel)"};
    std::string socketPath;
    std::string stateFile;
    app.set_version_flag("--version", std::string("vx7-sim ") + vx7::kPackageVersion);
    app.add_option("--socket", socketPath, "Socket path to serve")->required();
    app.add_option("--state", stateFile, "File that keeps the mouse's memory across runs");
    bool uhid = false;
    bool allInterfaces = false;
    app.add_flag("--uhid", uhid,
                 "Also present the mouse to the kernel as a HID device through /dev/uhid "
                 "(root); control verbs stay on the socket");
    app.add_flag("--all-interfaces", allInterfaces,
                 "With --uhid: the pointer and keyboard interfaces too, not only the vendor one")
        ->needs("--uhid");

    auto* ctl = app.add_subcommand("ctl", "Send a control command to a running emulator");
    std::string ctlSocket;
    std::vector<std::string> words;
    ctl->add_option("--socket", ctlSocket, "Socket of the running emulator")->required();
    ctl->add_option("verb", words,
                    "unplug | plug | busy N | fail K CLASS | short N [TIMES] | version 0xNNNN | "
                    "order vendor-last|vendor-first | dump-block | dump-flash FIRST COUNT | "
                    "bootloader | restart-delay MS | drop-after-write K | corrupt-read BLOCK | "
                    "info-product 0xNNNN | never-back | flash-stats | commit-count")
        ->required();
    // `vx7-sim ctl --socket S ...` needs no --socket of its own on the parent.
    app.fallthrough();
    // Runs before the subcommand's own arguments are parsed, early enough to lift the parent's
    // requirement before it is checked.
    ctl->preparse_callback([&](std::size_t) { app.get_option("--socket")->required(false); });

    // The help and version exceptions derive from ParseError, so they must be caught first;
    // otherwise asking for help would end with code 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "vx7-sim: %s\n", e.what());
        return 2;
    }
    // The control client ends here, before a mouse is created or a state file is touched.
    if (ctl->parsed()) return RunControl(ctlSocket, words);

    vx7::sim::SimMouse mouse;
    // Order matters: setting the state file loads it at once, and the flash is restored only if
    // the boot loader's load hook is already registered.
    vx7::sim::InstallBootLoader(mouse);
    if (!stateFile.empty()) mouse.SetStateFile(stateFile);
    if (!uhid) return vx7::sim::RunServer(mouse, socketPath);

    const std::string uhidPath = "/dev/uhid";
    vx7::HidrawTransport hidraw;
    // Asked before the front end is built, so a refusal ends the run with its reason and exit code
    // 1.
    if (std::string why = vx7::sim::UhidRefusal(uhidPath, hidraw); !why.empty()) {
        std::fprintf(stderr, "vx7-sim: %s\n", why.c_str());
        return 1;
    }
    vx7::sim::UhidFront front(
        mouse, uhidPath,
        allInterfaces ? vx7::sim::UhidInterfaces::All : vx7::sim::UhidInterfaces::VendorOnly);
    if (std::string why = front.Start(); !why.empty()) {
        std::fprintf(stderr, "vx7-sim: %s\n", why.c_str());
        return 1;
    }
    std::fprintf(stdout, "vx7-sim: presenting the mouse through %s\n", uhidPath.c_str());
    // The socket is served in this mode too. The front end lives in main's scope, so it outlasts
    // the server call that uses it.
    return vx7::sim::RunServer(mouse, socketPath, &front);
}
