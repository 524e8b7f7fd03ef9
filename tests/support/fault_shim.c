// Preloaded into a program under test (LD_PRELOAD) to stop it, or change its files, at an
// exact step: no timing luck, no test code in the program. It counts the calls that open,
// create, rename or delete a path at or under VX7_FAULT_PATH and, just before the call numbered
// VX7_FAULT_AT runs, either kills the process (VX7_FAULT_ACTION=kill) or renames VX7_FAULT_FROM
// over VX7_FAULT_PATH (VX7_FAULT_ACTION=swap). Each counted call is appended to VX7_FAULT_LOG
// ("<n> <call> <path>"), so a test learns how many steps a run takes and which one it hit.

#undef _FORTIFY_SOURCE
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// Counts from 1 within one process. A forked child goes on from its copy of the number, while a
// newly executed program starts again.
static int next_count = 0;

// A neutral pointer type: callers must cast it back to the call's true signature before using it.
typedef void (*AnyFunction)(void);

// The next definition of a call: the C library's, or a sanitizer's in front of it.
static AnyFunction Real(const char* name)
{
    // RTLD_NEXT searches only after this library. A plain lookup could find the wrapper itself and
    // recurse without end.
    void* found = dlsym(RTLD_NEXT, name);
    AnyFunction function;
    // ISO C defines no conversion from an object pointer to a function pointer, so the bytes are
    // copied.
    memcpy(&function, &found, sizeof function);
    return function;
}

// The path as the call sees it: relative ones joined to their folder.
static void Resolve(int dirfd, const char* path, char* out, size_t size)
{
    // Whenever the path cannot be worked out, the result stays empty, and an empty path matches
    // nothing in Under. The joining is purely textual: "..", "." and symbolic links in the path
    // stay as they are, so VX7_FAULT_PATH has to be absolute and spelled as the program spells it.
    out[0] = '\0';
    if (path == NULL) return;
    if (path[0] == '/') {
        snprintf(out, size, "%s", path);
        return;
    }
    char base[PATH_MAX];
    if (dirfd == AT_FDCWD) {
        if (getcwd(base, sizeof base) == NULL) return;
    } else {
        char link[64];
        snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
        // readlink adds no terminator, hence the byte kept free for it.
        const ssize_t n = readlink(link, base, sizeof base - 1);
        if (n < 0) return;
        base[n] = '\0';
    }
    snprintf(out, size, "%s/%s", base, path);
}

// Matches whole path components: with "/t/cfg" watched, "/t/cfg" and "/t/cfg/a" match but
// "/t/cfg2" does not. The watched path must have no trailing slash, or the entries below it no
// longer match.
static int Under(const char* path, const char* watched)
{
    const size_t n = strlen(watched);
    return n > 0 && strncmp(path, watched, n) == 0 && (path[n] == '\0' || path[n] == '/');
}

static void Log(int count, const char* call, const char* path)
{
    const char* log = getenv("VX7_FAULT_LOG");
    if (log == NULL || *log == '\0') return;
    // Uses the real open, because the wrapper would call Step again and could count the log's own
    // opening. O_APPEND lets several processes add to one log, and any failure here is ignored so
    // that the program under test runs on.
    int (*realOpen)(const char*, int, ...) = (int (*)(const char*, int, ...))Real("open");
    const int fd = realOpen(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    char line[PATH_MAX + 64];
    const int length = snprintf(line, sizeof line, "%d %s %s\n", count, call, path);
    if (length > 0) (void)!write(fd, line, (size_t)length);
    close(fd);
}

// Called before every intercepted call with the paths it touches.
static void Step(const char* call, int dirfd1, const char* path1, int dirfd2, const char* path2)
{
    const char* watched = getenv("VX7_FAULT_PATH");
    if (watched == NULL) return;
    char first[PATH_MAX + 1];
    char second[PATH_MAX + 1];
    Resolve(dirfd1, path1, first, sizeof first);
    Resolve(dirfd2, path2, second, sizeof second);
    // A call counts once even if both its paths match, and then the first one is logged. Step
    // never looks at open flags or results, so opening to read counts, and so does a call that
    // then fails.
    const char* hit = Under(first, watched) ? first : Under(second, watched) ? second : NULL;
    if (hit == NULL) return;
    const int count = __atomic_add_fetch(&next_count, 1, __ATOMIC_SEQ_CST);
    // Logged before the action, so that the step at which the process is killed is in the log too.
    Log(count, call, hit);
    const char* at = getenv("VX7_FAULT_AT");
    // Without VX7_FAULT_AT the run is only counted and logged. Text that is no number reads as 0,
    // which no count equals.
    if (at == NULL || atoi(at) != count) return;
    const char* action = getenv("VX7_FAULT_ACTION");
    if (action != NULL && strcmp(action, "kill") == 0) raise(SIGKILL);
    const char* from = getenv("VX7_FAULT_FROM");
    if (action != NULL && strcmp(action, "swap") == 0 && from != NULL) {
        int (*realRename)(const char*, const char*) =
            (int (*)(const char*, const char*))Real("rename");
        // The real rename keeps the swap itself out of the count; its extra log line repeats the
        // step's number. The intercepted call then goes ahead and meets the swapped file. Both
        // paths must be on one file system, or the rename fails and no line is written.
        if (realRename(from, watched) == 0) Log(count, "swapped", watched);
    }
}

// O_TMPFILE contains the bit of O_DIRECTORY, so the whole mask is compared; a test for any bit
// would take a plain directory open for one with a mode.
static int NeedsMode(int flags)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

// Reads the mode only if the flags say the caller passed one, since va_arg on a missing argument
// is undefined. Otherwise mode stays 0.
#define MODE_ARG(flags, mode)        \
    mode_t mode = 0;                 \
    if (NeedsMode(flags)) {          \
        va_list args;                \
        va_start(args, flags);       \
        mode = va_arg(args, mode_t); \
        va_end(args);                \
    }

// The name serves as the defined symbol, the logged word and the name looked up, so these cannot
// drift apart. The real function is called through a variadic type, as it is declared.
#define OPEN_LIKE(name)                                                                   \
    int name(const char* path, int flags, ...)                                            \
    {                                                                                     \
        MODE_ARG(flags, mode)                                                             \
        Step(#name, AT_FDCWD, path, AT_FDCWD, NULL);                                      \
        int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))Real(#name); \
        return real(path, flags, mode);                                                   \
    }

#define OPENAT_LIKE(name)                                     \
    int name(int dirfd, const char* path, int flags, ...)     \
    {                                                         \
        MODE_ARG(flags, mode)                                 \
        Step(#name, dirfd, path, AT_FDCWD, NULL);             \
        int (*real)(int, const char*, int, ...) =             \
            (int (*)(int, const char*, int, ...))Real(#name); \
        return real(dirfd, path, flags, mode);                \
    }

OPEN_LIKE(open)
OPEN_LIKE(open64)
OPENAT_LIKE(openat)
OPENAT_LIKE(openat64)

// The checked forms a fortified build calls.
int __open_2(const char* path, int flags)
{
    // Checked forms have no mode parameter. They are logged under the plain name, but the real one
    // is looked up under its own.
    Step("open", AT_FDCWD, path, AT_FDCWD, NULL);
    return ((int (*)(const char*, int))Real("__open_2"))(path, flags);
}

int __open64_2(const char* path, int flags)
{
    Step("open", AT_FDCWD, path, AT_FDCWD, NULL);
    return ((int (*)(const char*, int))Real("__open64_2"))(path, flags);
}

int __openat_2(int dirfd, const char* path, int flags)
{
    Step("openat", dirfd, path, AT_FDCWD, NULL);
    return ((int (*)(int, const char*, int))Real("__openat_2"))(dirfd, path, flags);
}

int creat(const char* path, mode_t mode)
{
    Step("creat", AT_FDCWD, path, AT_FDCWD, NULL);
    return ((int (*)(const char*, mode_t))Real("creat"))(path, mode);
}

int mkdir(const char* path, mode_t mode)
{
    Step("mkdir", AT_FDCWD, path, AT_FDCWD, NULL);
    return ((int (*)(const char*, mode_t))Real("mkdir"))(path, mode);
}

int mkdirat(int dirfd, const char* path, mode_t mode)
{
    Step("mkdirat", dirfd, path, AT_FDCWD, NULL);
    return ((int (*)(int, const char*, mode_t))Real("mkdirat"))(dirfd, path, mode);
}

int rename(const char* from, const char* to)
{
    // Both ends are passed on: when "/t/cfg.tmp" is renamed to the watched "/t/cfg", only the
    // target matches, and the step still counts.
    Step("rename", AT_FDCWD, from, AT_FDCWD, to);
    return ((int (*)(const char*, const char*))Real("rename"))(from, to);
}

int renameat(int fromfd, const char* from, int tofd, const char* to)
{
    Step("renameat", fromfd, from, tofd, to);
    return ((int (*)(int, const char*, int, const char*))Real("renameat"))(fromfd, from, tofd, to);
}

int renameat2(int fromfd, const char* from, int tofd, const char* to, unsigned int flags)
{
    // The flags go through untouched and play no part in the counting.
    Step("renameat2", fromfd, from, tofd, to);
    return ((int (*)(int, const char*, int, const char*, unsigned int))Real("renameat2"))(
        fromfd, from, tofd, to, flags);
}

int unlink(const char* path)
{
    Step("unlink", AT_FDCWD, path, AT_FDCWD, NULL);
    return ((int (*)(const char*))Real("unlink"))(path);
}

int unlinkat(int dirfd, const char* path, int flags)
{
    // This call also removes directories when given AT_REMOVEDIR; both uses are logged as
    // "unlinkat".
    Step("unlinkat", dirfd, path, AT_FDCWD, NULL);
    return ((int (*)(int, const char*, int))Real("unlinkat"))(dirfd, path, flags);
}

int rmdir(const char* path)
{
    Step("rmdir", AT_FDCWD, path, AT_FDCWD, NULL);
    return ((int (*)(const char*))Real("rmdir"))(path);
}

int remove(const char* path)
{
    Step("remove", AT_FDCWD, path, AT_FDCWD, NULL);
    return ((int (*)(const char*))Real("remove"))(path);
}
