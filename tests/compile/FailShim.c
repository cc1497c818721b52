/* Preloaded into zimra by the end-to-end tests to make writes fail as a full
 * or read-only disk does. Files created below the folder ZIMRA_FAIL_FOLDER
 * (a native path prefix) fail once ZIMRA_FAIL_SKIP of them (default 0) were
 * created normally: with ZIMRA_FAIL_AT=create their creation fails, else
 * their first write stores half of its bytes and fails. The error number is
 * ZIMRA_FAIL_ERRNO (default ENOSPC).
 *
 * Kill mode, as a crash would: with ZIMRA_KILL_FOLDER (a native path prefix)
 * and ZIMRA_KILL_AT=N set, the process kills itself with SIGKILL before the
 * N-th operation that changes something below that folder: an open that
 * creates or writes, a write, sync, truncate, mode or time change or close
 * of a file opened there for writing, a sync of anything opened there, and
 * a rename, link, unlink, chmod, mkdir or rmdir of a path there. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

enum { MaxFd = 4096 };

static char failing[MaxFd];
static int created;

/* Kill mode: what each descriptor was opened for below the kill folder. */
enum { NotWatched = 0, WatchedRead = 1, WatchedWrite = 2 };
static char watched[MaxFd];
static int operations;

static int EnvInt(const char* name, int fallback) {
    const char* value = getenv(name);
    return value && *value ? atoi(value) : fallback;
}

static int FailsHere(const char* path, int flags) {
    const char* folder = getenv("ZIMRA_FAIL_FOLDER");
    if (!(flags & O_CREAT) || !folder || !path || strncmp(path, folder, strlen(folder)) != 0)
        return 0;
    return ++created > EnvInt("ZIMRA_FAIL_SKIP", 0);
}

static int FailAtCreate(void) {
    const char* at = getenv("ZIMRA_FAIL_AT");
    return at && strcmp(at, "create") == 0;
}

static int InKillFolder(const char* path) {
    const char* folder = getenv("ZIMRA_KILL_FOLDER");
    return folder && *folder && path && strncmp(path, folder, strlen(folder)) == 0;
}

/* One more changing operation: the N-th one is never done. */
static void Operation(void) {
    const int at = EnvInt("ZIMRA_KILL_AT", 0);
    if (at > 0 && ++operations >= at)
        kill(getpid(), SIGKILL);
}

static void PathOperation(const char* path) {
    if (InKillFolder(path))
        Operation();
}

static void FdOperation(int fd, int kind) {
    if (fd >= 0 && fd < MaxFd && watched[fd] >= kind)
        Operation();
}

static int OpenWith(const char* symbol, const char* path, int flags, mode_t mode) {
    int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, symbol);
    const int writes = (flags & (O_CREAT | O_WRONLY | O_RDWR | O_TRUNC)) != 0;
    const int kills = InKillFolder(path);
    if (kills && writes)
        Operation();
    const int fails = FailsHere(path, flags);
    if (fails && FailAtCreate()) {
        errno = EnvInt("ZIMRA_FAIL_ERRNO", ENOSPC);
        return -1;
    }
    const int fd = real(path, flags, mode);
    if (fd >= 0 && fd < MaxFd) {
        failing[fd] = (char)fails;
        watched[fd] = (char)(!kills ? NotWatched : writes ? WatchedWrite : WatchedRead);
    }
    return fd;
}

static mode_t ModeOf(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenWith("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenWith("open64", path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t count) {
    ssize_t (*real)(int, const void*, size_t) =
        (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    FdOperation(fd, WatchedWrite);
    if (fd < 0 || fd >= MaxFd || !failing[fd])
        return real(fd, data, count);
    failing[fd] = 0;
    if (count > 1)
        real(fd, data, count / 2);
    errno = EnvInt("ZIMRA_FAIL_ERRNO", ENOSPC);
    return -1;
}

int close(int fd) {
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "close");
    FdOperation(fd, WatchedWrite);
    if (fd >= 0 && fd < MaxFd) {
        failing[fd] = 0;
        watched[fd] = NotWatched;
    }
    return real(fd);
}

/* The other changing operations only count for the kill mode. */
#define REAL(name, type) ((type)dlsym(RTLD_NEXT, name))

int fsync(int fd) {
    FdOperation(fd, WatchedRead);
    return REAL("fsync", int (*)(int))(fd);
}

int fdatasync(int fd) {
    FdOperation(fd, WatchedRead);
    return REAL("fdatasync", int (*)(int))(fd);
}

int syncfs(int fd) {
    FdOperation(fd, WatchedRead);
    return REAL("syncfs", int (*)(int))(fd);
}

int ftruncate(int fd, off_t length) {
    FdOperation(fd, WatchedWrite);
    return REAL("ftruncate", int (*)(int, off_t))(fd, length);
}

int fchmod(int fd, mode_t mode) {
    FdOperation(fd, WatchedWrite);
    return REAL("fchmod", int (*)(int, mode_t))(fd, mode);
}

int futimens(int fd, const struct timespec times[2]) {
    FdOperation(fd, WatchedWrite);
    return REAL("futimens", int (*)(int, const struct timespec*))(fd, times);
}

int rename(const char* from, const char* to) {
    if (InKillFolder(from) || InKillFolder(to))
        Operation();
    return REAL("rename", int (*)(const char*, const char*))(from, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    if (InKillFolder(from) || InKillFolder(to))
        Operation();
    return REAL("renameat2", int (*)(int, const char*, int, const char*, unsigned))(
        fromFolder, from, toFolder, to, flags);
}

int link(const char* from, const char* to) {
    PathOperation(to);
    return REAL("link", int (*)(const char*, const char*))(from, to);
}

int unlink(const char* path) {
    PathOperation(path);
    return REAL("unlink", int (*)(const char*))(path);
}

int chmod(const char* path, mode_t mode) {
    PathOperation(path);
    return REAL("chmod", int (*)(const char*, mode_t))(path, mode);
}

int mkdir(const char* path, mode_t mode) {
    PathOperation(path);
    return REAL("mkdir", int (*)(const char*, mode_t))(path, mode);
}

int rmdir(const char* path) {
    PathOperation(path);
    return REAL("rmdir", int (*)(const char*))(path);
}
