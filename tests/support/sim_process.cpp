/*
 * Runs child programs for tests with fork and execv, and cleans up their processes and temporary
 * folders. RunProgram collects a program's output until both pipes end or the time is up, and the
 * fault entries are meant for its environment argument. The emulator is instead left running: its
 * constructor polls the socket until a connection succeeds, and Stop ends and reaps it. An exit
 * status of 127 from a child can mean that execv failed.
 */
#include "sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "vx7/device/sim_transport.h"

namespace vx7::test {

namespace fs = std::filesystem;

TempDir::TempDir()
{
    // mkdtemp writes the final name over the X's in this string. If it fails, path_ stays empty
    // and the destructor removes nothing.
    std::string pattern = (fs::temp_directory_path() / "vx7-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

namespace {

std::vector<char*> CStrings(std::vector<std::string>& v)
{
    // The pointers lead into the strings of v, which must stay alive and unchanged until execv;
    // the closing null ends the list for it.
    std::vector<char*> out;
    for (auto& s : v) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         int timeoutSeconds)
{
    ProgramResult result;
    int outPipe[2], errPipe[2];
    // Close-on-exec keeps the original pipe ends out of the new program; the dup2 copies on 1 and
    // 2 do not inherit the flag and stay open.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) return result;
    std::vector<std::string> args = argv;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        // putenv keeps the pointer, not a copy. The strings stay valid in the child's memory until
        // execv takes them over.
        for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
        auto cargs = CStrings(args);
        ::execv(cargs[0], cargs.data());
        _exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    // Counts pipes not yet at their end. The loop waits for both to end, not for the process to
    // exit.
    int open = 2;
    bool killed = false;
    while (open > 0) {
        // Worked out anew each round, so the limit covers the whole run and not each silence
        // between two outputs.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                ::close(fds[i].fd);
                // poll skips negative descriptors, so a finished pipe no longer wakes the loop,
                // and the cleanup below does not close it twice.
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? result.out : result.err).append(buf, static_cast<std::size_t>(n));
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Death by a signal also gives -1, even when it came before the time limit.
    result.status = !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<std::string> FaultEnv(const FaultPlan& plan)
{
    // A sanitizer's runtime wants to be loaded first; the shim only passes calls on to it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Existing sanitizer options are kept and the new one is added after a colon: "a=1" becomes
    // "a=1:verify_asan_link_order=0".
    return {"LD_PRELOAD=" + std::string(VX7_FAULT_SHIM),
            "VX7_FAULT_PATH=" + plan.path,
            "VX7_FAULT_AT=" + std::to_string(plan.at),
            std::string("VX7_FAULT_ACTION=") +
                (plan.action == FaultPlan::Action::kKill ? "kill" : "swap"),
            "VX7_FAULT_FROM=" + plan.from,
            "VX7_FAULT_LOG=" + plan.log,
            "ASAN_OPTIONS=" + (asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") +
                "verify_asan_link_order=0"};
}

std::vector<std::string> FaultLog(const FaultPlan& plan)
{
    std::vector<std::string> lines;
    std::ifstream in(plan.log);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

SimProcess::SimProcess(std::vector<std::string> extraArgs)
{
    socket_ = (dir_.Path() / "vx7.sock").string();
    std::vector<std::string> args = {VX7_SIM_BINARY, "--socket", socket_};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 1);
        auto cargs = CStrings(args);
        ::execv(cargs[0], cargs.data());
        _exit(127);
    }
    pid_ = pid;
    // Ready when it greets us.
    for (int i = 0; i < 500; ++i) {
        const int fd = ConnectToSimulator(socket_);
        if (fd >= 0) {
            ::close(fd);
            return;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child ended early and has been reaped. Clearing pid_ makes Running() false and
            // keeps Stop from signalling a number the system may give to another process.
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

SimProcess::~SimProcess()
{
    Stop();
}

std::string SimProcess::Ctl(const std::string& line)
{
    SimTransport transport(socket_);
    std::string answer;
    (void)transport.Control(line, answer);
    return answer;
}

int SimProcess::Stop()
{
    // Makes a second call harmless, such as the destructor's after an explicit Stop.
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    // About 5 seconds for a normal exit before SIGKILL.
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return -1;
}

ForeignHold::ForeignHold(const std::string& socket)
{
    fd_ = ::open(SimulatorLockPath(socket).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // flock locks belong to the open file, so this one conflicts with another open of the same
    // file even within one process. LOCK_NB makes a taken lock fail at once instead of waiting.
    locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

void ForeignHold::Release()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace vx7::test
