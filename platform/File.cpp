/*
 * Opens, reads and writes files through descriptors and keeps the share table in step with them.
 * An open File owns one descriptor and one share entry; Open acquires both or neither, and Release
 * and Close give both back. Failures come back as false or a code, with the reason passed to
 * SetLastError or FailFromErrno. WriteAll and ReadFull turn partial transfers into whole ones, and
 * the record functions build on them to store strings behind a two-byte length.
 */
#include "platform/FileOps.h"
#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "platform/ShareTable.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

File::File(File&& other) noexcept
    : FFd(other.FFd), FNative(std::move(other.FNative)), FShareId(other.FShareId) {
    FShareKey[0] = other.FShareKey[0];
    FShareKey[1] = other.FShareKey[1];
    // The source gives up its descriptor and share entry; otherwise its destructor would close the
    // file this object now owns.
    other.FFd = -1;
    other.FShareId = 0;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Release();
        FFd = other.FFd;
        FNative = std::move(other.FNative);
        FShareKey[0] = other.FShareKey[0];
        FShareKey[1] = other.FShareKey[1];
        FShareId = other.FShareId;
        other.FFd = -1;
        other.FShareId = 0;
    }
    return *this;
}

File::~File() {
    Release();
}

void File::Release() noexcept {
    if (FFd >= 0) {
        // The entry goes while the descriptor is still open. An open file keeps its inode number
        // from being reused, so the key cannot meanwhile come to mean another file.
        ShareTable::Instance().Unregister(FShareKey, FShareId);
        Ops().Close(FFd);
        FFd = -1;
        FShareId = 0;
    }
}

bool File::Open(const LString& path, Creation creation, int access, int share) {
    // The file held before is given up first, even if the new open then fails.
    Release();
    std::string native = NativePath(path);
    if (native.empty())
        return false;

    // Truncation is kept out of the open flags and done after Register agrees, so that a refused
    // open does not empty a file someone else is using.
    bool truncate = false;
    int flags = 0;
    switch (creation) {
    case Creation::OpenOrCreate:
        flags = O_CREAT;
        break;
    case Creation::CreateNew:
        flags = O_CREAT | O_EXCL;
        break;
    case Creation::OpenExisting:
        break;
    case Creation::TruncateExisting:
        truncate = true;
        break;
    case Creation::CreateOrTruncate:
        flags = O_CREAT;
        truncate = true;
        break;
    }
    int wantAccess = access & (AccessRead | AccessWrite);
    // ftruncate needs a descriptor open for writing, even when the caller asked only to read.
    if (truncate)
        wantAccess |= AccessWrite;
    if (wantAccess == (AccessRead | AccessWrite))
        flags |= O_RDWR;
    else if (wantAccess == AccessWrite)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;

    // Without blocking, so that a pipe cannot hold the open up waiting for
    // its other end. What is read must be a regular file: a pipe or a device
    // would wait for a writer or never end.
    const int fd = Ops().Open(native.c_str(), flags | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
        const int err = errno;
        struct stat st;
        // Opening a pipe for writing without blocking gives ENXIO when it has no reader. errno was
        // saved before because stat may change it.
        if (err == ENXIO && ::stat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            SetLastError(ErrorBadFileType);
            return false;
        }
        return FailFromErrno(err, native);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        Ops().Close(fd);
        return FailFromErrno(err, native);
    }
    // A directory can be opened for reading, so it is refused only here. Pipes and devices are
    // refused for pure reading but may be written to.
    if (S_ISDIR(st.st_mode) || (!S_ISREG(st.st_mode) && wantAccess == AccessRead)) {
        Ops().Close(fd);
        SetLastError(S_ISDIR(st.st_mode) ? ErrorAccessDenied : ErrorBadFileType);
        return false;
    }
    // O_NONBLOCK was meant for the open alone; left set, later reads and writes could fail with
    // EAGAIN instead of waiting.
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int err = errno;
        Ops().Close(fd);
        return FailFromErrno(err, native);
    }
    // Device and inode identify the file itself, so two paths to the same file meet in one share
    // key.
    const uint64_t key[2] = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    const int id = ShareTable::Instance().Register(key, access, share);
    if (id == 0) {
        Ops().Close(fd);
        SetLastError(ErrorSharingViolation);
        return false;
    }
    if (truncate && st.st_size != 0 && Ops().Ftruncate(fd, 0) != 0) {
        const int err = errno;
        ShareTable::Instance().Unregister(key, id);
        Ops().Close(fd);
        return FailFromErrno(err, native);
    }
    // The members are set only here, so after a failure the object is still closed.
    FFd = fd;
    FNative = std::move(native);
    FShareKey[0] = key[0];
    FShareKey[1] = key[1];
    FShareId = id;
    return true;
}

long File::Read(void* buffer, size_t count) {
    if (FFd < 0) {
        SetLastError(ErrorInvalidHandle);
        return -1;
    }
    ssize_t n;
    do {
        n = ::read(FFd, buffer, count);
    } while (n < 0 && errno == EINTR && !InterruptPending());
    if (n < 0) {
        FailFromErrno(errno);
        return -1;
    }
    return static_cast<long>(n);
}

bool File::Write(const void* data, size_t count) {
    if (FFd < 0) {
        SetLastError(ErrorInvalidHandle);
        return false;
    }
    return WriteAll(FFd, data, count);
}

bool File::Seek(int64_t offset) {
    if (::lseek(FFd, static_cast<off_t>(offset), SEEK_SET) < 0)
        return FailFromErrno(errno);
    return true;
}

int64_t File::Position() const {
    return ::lseek(FFd, 0, SEEK_CUR);
}

int64_t File::Size() const {
    struct stat st;
    if (FFd < 0 || ::fstat(FFd, &st) != 0)
        return -1;
    return st.st_size;
}

// Unlike Release, this reports a failing close, which may be the first sign of a lost write.
bool File::Close() {
    if (FFd < 0)
        return true;
    ShareTable::Instance().Unregister(FShareKey, FShareId);
    const int r = Ops().Close(FFd);
    const int err = errno;
    // Forgotten even when the close failed: the descriptor may already be gone, and a second close
    // could hit one opened since by other code.
    FFd = -1;
    FShareId = 0;
    if (r != 0)
        return FailFromErrno(err, FNative);
    return true;
}

bool WriteAll(int fd, const void* data, size_t count) {
    const char* p = static_cast<const char*>(data);
    while (count) {
        const ssize_t n = Ops().Write(fd, p, count);
        if (n < 0) {
            if (errno == EINTR && !InterruptPending())
                continue;
            return FailFromErrno(errno);
        }
        // No progress and no error would otherwise keep the loop running forever.
        if (n == 0) {
            SetLastError(ErrorWriteFault);
            return false;
        }
        p += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// A result below count means the file ended, since short reads are continued. An error gives -1
// even after some bytes have arrived.
long ReadFull(int fd, void* buffer, size_t count) {
    char* p = static_cast<char*>(buffer);
    size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, p + got, count - got);
        if (n < 0) {
            if (errno == EINTR && !InterruptPending())
                continue;
            FailFromErrno(errno);
            return -1;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return static_cast<long>(got);
}

int WriteRecord(int fd, const LString& text) {
    const int length = text.Length();
    if (length > LString::MaxItemLength)
        return 1;
    // Low byte first: a length of 300 is stored as 44, 1, and ReadRecord computes 44 + 256 from
    // it. MaxItemLength must therefore fit in 16 bits.
    const char header[2] = {static_cast<char>(length & 0xFF),
                            static_cast<char>((length >> 8) & 0xFF)};
    if (!WriteAll(fd, header, 2))
        return 1;
    if (length && !WriteAll(fd, text.Data(), static_cast<size_t>(length)))
        return 1;
    return 0;
}

// Returns 0 for a whole record, -1 when the file ends at a record boundary, 2 when it ends after
// one header byte, and 1 for a read error or a body cut short.
int ReadRecord(int fd, LString& text) {
    text.Clear();
    unsigned char header[2];
    const long got = ReadFull(fd, header, 2);
    if (got < 0)
        return 1;
    if (got == 0)
        return -1;
    if (got == 1)
        return 2;
    const int n = header[0] | (header[1] << 8);
    std::string body(static_cast<size_t>(n), '\0');
    const long read = n ? ReadFull(fd, body.data(), static_cast<size_t>(n)) : 0;
    if (read < 0)
        return 1;
    // A body cut short still hands over the bytes that were read, together with the result 1.
    text = LString(body.data(), static_cast<int>(read));
    return read == n ? 0 : 1;
}

} // namespace platform
