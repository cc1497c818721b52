#pragma once

#include <sys/types.h>

namespace platform {

// The system calls through which the file-system edge changes files. Tests
// install a replacement (ScopedFileOps) to fail or count operations; the
// default forwards to the system. Every call sets errno on failure.
class FileOps {
public:
    virtual ~FileOps() = default;
    virtual int Open(const char* path, int flags, mode_t mode);
    virtual ssize_t Write(int fd, const void* data, size_t count);
    virtual int Fsync(int fd);
    virtual int Close(int fd);
    virtual int Rename(const char* from, const char* to);
    virtual int RenameNoReplace(const char* from, const char* to);
    virtual int Link(const char* from, const char* to);
    virtual int Unlink(const char* path);
    virtual int Mkdir(const char* path, mode_t mode);
    virtual int Rmdir(const char* path);
    virtual int Ftruncate(int fd, off_t length);
};

// The operations in use.
FileOps& Ops();

// Installs `ops` for the lifetime of this object (tests only; not thread-safe).
class ScopedFileOps {
public:
    explicit ScopedFileOps(FileOps& ops);
    ~ScopedFileOps();
    ScopedFileOps(const ScopedFileOps&) = delete;
    ScopedFileOps& operator=(const ScopedFileOps&) = delete;

private:
    FileOps* FPrevious;
};

} // namespace platform
