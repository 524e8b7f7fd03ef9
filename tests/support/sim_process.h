#pragma once
// Starts the real vx7-sim process on a socket in a fresh temporary folder, for tests that
// cross the device. Stops it (SIGTERM, then SIGKILL) when destroyed.

#include <filesystem>
#include <string>
#include <vector>

namespace vx7::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct ProgramResult {
    int status = -1;  // exit status, or -1 when killed or not started
    std::string out;
    std::string err;
};

// Runs a program to its end with extra environment entries ("NAME=value"); output captured.
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const std::vector<std::string>& env = {}, int timeoutSeconds = 60);

// A program run with the fault shim preloaded (fault_shim.c): just before the `at`-th call
// that opens, creates, renames or deletes something at or under `path`, the program is killed,
// or `from` is renamed over `path`. at = 0 only counts.
struct FaultPlan {
    enum class Action { kKill, kSwap };
    std::string path;
    int at = 0;
    Action action = Action::kKill;
    std::string from;
    std::string log;  // one line per counted call
};
// The environment entries that carry the plan into a child program.
std::vector<std::string> FaultEnv(const FaultPlan& plan);
// The calls a run counted, as its log lists them.
std::vector<std::string> FaultLog(const FaultPlan& plan);

class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> extraArgs = {});
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    [[nodiscard]] bool Running() const { return pid_ > 0; }
    [[nodiscard]] const std::string& Socket() const { return socket_; }
    // The emulator's process id, to stop (SIGSTOP) or measure it.
    [[nodiscard]] int Pid() const { return pid_; }
    [[nodiscard]] const std::filesystem::path& Dir() const { return dir_.Path(); }
    // "VX7_HID_SIMULATOR=<socket>" for a child program's environment.
    [[nodiscard]] std::string EnvEntry() const { return "VX7_HID_SIMULATOR=" + socket_; }
    // Sends a control line through `vx7-sim ctl`; the answer text.
    std::string Ctl(const std::string& line);
    // SIGTERM and wait; the exit status (-1 if it had to be killed).
    int Stop();

private:
    TempDir dir_;
    std::string socket_;
    int pid_ = -1;
};

// Holds the emulator's lock the way another program would, until released or destroyed.
class ForeignHold {
public:
    explicit ForeignHold(const std::string& socket);
    ~ForeignHold() { Release(); }
    ForeignHold(const ForeignHold&) = delete;
    ForeignHold& operator=(const ForeignHold&) = delete;
    void Release();
    [[nodiscard]] bool Locked() const { return locked_; }

private:
    int fd_ = -1;
    bool locked_ = false;
};

}  // namespace vx7::test
