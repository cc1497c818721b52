#pragma once

#include "platform/FileOps.h"

#include <cerrno>

// Fails the N-th changing file operation (counting from 1), as a full disk
// or a crash at that moment would; 0 fails none. A write fails with ENOSPC,
// a link with EPERM (so the backup falls back to a copy), everything else
// with `error`. A failing close still releases the descriptor.
class FailingFileOps : public platform::FileOps {
public:
    explicit FailingFileOps(int failAt, int error = EIO) : FFailAt(failAt), FError(error) {}
    // Operations seen so far; a run that saw fewer than `failAt` succeeded.
    int Count() const { return FCount; }

    int Open(const char* path, int flags, mode_t mode) override {
        return Step(FError) ? -1 : FileOps::Open(path, flags, mode);
    }
    ssize_t Write(int fd, const void* data, size_t count) override {
        return Step(ENOSPC) ? -1 : FileOps::Write(fd, data, count);
    }
    int Fsync(int fd) override { return Step(FError) ? -1 : FileOps::Fsync(fd); }
    int Close(int fd) override {
        const int r = FileOps::Close(fd);
        return Step(FError) ? -1 : r;
    }
    int Rename(const char* a, const char* b) override {
        return Step(FError) ? -1 : FileOps::Rename(a, b);
    }
    int RenameNoReplace(const char* a, const char* b) override {
        return Step(FError) ? -1 : FileOps::RenameNoReplace(a, b);
    }
    int Link(const char* a, const char* b) override {
        return Step(EPERM) ? -1 : FileOps::Link(a, b);
    }
    int Unlink(const char* path) override { return Step(FError) ? -1 : FileOps::Unlink(path); }

private:
    bool Step(int error) {
        if (++FCount == FFailAt) {
            errno = error;
            return true;
        }
        return false;
    }

    int FFailAt;
    int FError;
    int FCount = 0;
};
