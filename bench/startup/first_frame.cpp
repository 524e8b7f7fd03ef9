// Starts a program and reports when its window's first frame is on the screen: the time from
// the start until X DAMAGE reports every pixel of a newly mapped top-level window drawn.
//   vx7-first-frame [--timeout S] [--min-size WxH] [--keep] -- PROGRAM ARGS...
// Prints "first-frame-ms N size WxH pid P cpu-ms C minor-faults F" (C: the processor time the
// program had used by then, all its threads, which a busy machine changes less than the wall
// time; F: its minor page faults by then); with --keep the program is left running (the caller
// measures its memory and ends it), else it is ended here. Exit status 1 on a timeout.
#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The time on a processor of every thread of the process so far, from the scheduler's own count.
double ProcessCpuMs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) return -1;
    double ns = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string path = tasks + "/" + entry->d_name + "/schedstat";
        if (FILE* f = std::fopen(path.c_str(), "r")) {
            unsigned long long onCpu = 0;
            if (std::fscanf(f, "%llu", &onCpu) == 1) ns += static_cast<double>(onCpu);
            std::fclose(f);
        }
    }
    closedir(dir);
    return ns / 1e6;
}

// Minor page faults of the process so far: fresh memory costs one each, dearly in a virtual machine.
long MinorFaults(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return -1;
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    // Field 10 (minflt) counts from after the command name, which may hold spaces.
    const char* rest = read ? std::strrchr(line, ')') : nullptr;
    long minflt = -1;
    if (rest == nullptr || std::sscanf(rest, ") %*c %*d %*d %*d %*d %*d %*u %ld", &minflt) != 1) return -1;
    return minflt;
}

struct Watched {
    int width = 0;
    int height = 0;
    bool mapped = false;
    std::vector<bool> drawn;
    long drawnCount = 0;

    void Resize(int w, int h)
    {
        width = w;
        height = h;
        drawn.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), false);
        drawnCount = 0;
    }
    void Mark(int x, int y, int w, int h)
    {
        for (int row = std::max(0, y); row < std::min(height, y + h); ++row) {
            for (int col = std::max(0, x); col < std::min(width, x + w); ++col) {
                const std::size_t at = static_cast<std::size_t>(row) * width + col;
                if (!drawn[at]) {
                    drawn[at] = true;
                    ++drawnCount;
                }
            }
        }
    }
    [[nodiscard]] bool Complete() const
    {
        return mapped && width > 0 && drawnCount == static_cast<long>(width) * height;
    }
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: vx7-first-frame [--timeout S] [--min-size WxH] [--keep] -- PROGRAM ARGS...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    double timeoutSeconds = 30;
    int minWidth = 200, minHeight = 150;
    bool keep = false;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--") {
            ++first;
            break;
        }
        if (arg == "--timeout" && first + 1 < argc) {
            timeoutSeconds = std::atof(argv[++first]);
        } else if (arg == "--min-size" && first + 1 < argc) {
            if (std::sscanf(argv[++first], "%dx%d", &minWidth, &minHeight) != 2) return Usage();
        } else if (arg == "--keep") {
            keep = true;
        } else {
            return Usage();
        }
    }
    if (first >= argc) return Usage();

    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "vx7-first-frame: cannot open the display\n");
        return 2;
    }
    const xcb_query_extension_reply_t* damageExt = xcb_get_extension_data(x, &xcb_damage_id);
    if (damageExt == nullptr || !damageExt->present) {
        std::fprintf(stderr, "vx7-first-frame: the X server has no DAMAGE extension\n");
        return 2;
    }
    free(xcb_damage_query_version_reply(x, xcb_damage_query_version(x, 1, 1), nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // The program's output must not hold the caller's pipe open while it runs on (--keep).
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            close(null);
        }
        execvp(argv[first], argv + first);
        std::perror("vx7-first-frame: exec");
        _exit(127);
    }

    std::map<xcb_window_t, Watched> windows;
    const auto deadline = start + std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
    const int fd = xcb_get_file_descriptor(x);
    xcb_window_t done = 0;
    while (done == 0 && Clock::now() < deadline) {
        xcb_generic_event_t* event = xcb_poll_for_event(x);
        if (event == nullptr) {
            if (xcb_connection_has_error(x)) break;
            pollfd p{fd, POLLIN, 0};
            (void)poll(&p, 1, 20);
            continue;
        }
        const int type = event->response_type & 0x7F;
        if (type == XCB_CREATE_NOTIFY) {
            auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (e->parent == root) {
                windows[e->window].Resize(e->width, e->height);
                xcb_damage_create(x, xcb_generate_id(x), e->window,
                                  XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
                xcb_flush(x);
            }
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            auto it = windows.find(e->window);
            if (it != windows.end() && (it->second.width != e->width || it->second.height != e->height)) {
                it->second.Resize(e->width, e->height);
            }
        } else if (type == XCB_MAP_NOTIFY) {
            auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
            auto it = windows.find(e->window);
            if (it != windows.end()) it->second.mapped = true;
        } else if (type == XCB_DESTROY_NOTIFY) {
            windows.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
        } else if (type == damageExt->first_event + XCB_DAMAGE_NOTIFY) {
            auto* e = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            auto it = windows.find(e->drawable);
            if (it != windows.end()) {
                it->second.Mark(e->area.x, e->area.y, e->area.width, e->area.height);
                const Watched& w = it->second;
                if (w.Complete() && w.width >= minWidth && w.height >= minHeight) done = e->drawable;
            }
        }
        free(event);
    }
    const double ms =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double cpuMs = ProcessCpuMs(child);
    const long faults = MinorFaults(child);
    int status = 0;
    if (done != 0) {
        const Watched& w = windows[done];
        std::printf("first-frame-ms %.1f size %dx%d pid %d cpu-ms %.1f minor-faults %ld\n", ms,
                    w.width, w.height, static_cast<int>(child), cpuMs, faults);
    } else {
        std::fprintf(stderr, "vx7-first-frame: no complete frame within %.0f s\n", timeoutSeconds);
        status = 1;
    }
    std::fflush(stdout);
    if (!keep || status != 0) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    xcb_disconnect(x);
    return status;
}
