/* Preloaded into zimra by the end-to-end tests to make writes fail as a full
 * or read-only disk does. Files created below the folder ZIMRA_FAIL_FOLDER
 * (a native path prefix) fail once ZIMRA_FAIL_SKIP of them (default 0) were
 * created normally: with ZIMRA_FAIL_AT=create their creation fails, else
 * their first write stores half of its bytes and fails. The error number is
 * ZIMRA_FAIL_ERRNO (default ENOSPC). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

enum { MaxFd = 4096 };

static char failing[MaxFd];
static int created;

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

static int OpenWith(const char* symbol, const char* path, int flags, mode_t mode) {
    int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, symbol);
    const int fails = FailsHere(path, flags);
    if (fails && FailAtCreate()) {
        errno = EnvInt("ZIMRA_FAIL_ERRNO", ENOSPC);
        return -1;
    }
    const int fd = real(path, flags, mode);
    if (fd >= 0 && fd < MaxFd)
        failing[fd] = (char)fails;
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
    if (fd >= 0 && fd < MaxFd)
        failing[fd] = 0;
    return real(fd);
}
