/*
 * Keeps each thread's last error as a Windows number beside the errno it came from, and turns
 * error numbers into text. FailFromErrno stores both, while SetLastError stores the number and
 * clears the errno. ErrorDescription uses the stored errno when asked about the current error,
 * else the one ErrnoFor picks, else OwnText. A static initialiser hands LastError and
 * ErrorDescription to the exception types.
 */
#include "base/CodePage.h"
#include "base/Errors.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace platform {
namespace {

thread_local int lastError = 0;
// The errno behind the last error, when it came from one; its text is the
// most precise description.
thread_local int lastErrno = 0;

// A representative errno for a Windows number, for its text.
int ErrnoFor(int code) {
    // Not the inverse of MapErrno: EROFS maps to ErrorAccessDenied, which comes back as EACCES.
    // The 0 for other numbers sends ErrorDescription to OwnText.
    switch (code) {
    case ErrorFileNotFound:
    case ErrorPathNotFound:
        return ENOENT;
    case ErrorTooManyOpenFiles:
        return EMFILE;
    case ErrorAccessDenied:
        return EACCES;
    case ErrorInvalidHandle:
        return EBADF;
    case ErrorNotEnoughMemory:
        return ENOMEM;
    case ErrorInvalidData:
        return EBADMSG;
    case ErrorWriteFault:
    case ErrorReadFault:
    case ErrorGenFailure:
        return EIO;
    case ErrorSharingViolation:
    case ErrorBusy:
        return EBUSY;
    case ErrorFileExists:
    case ErrorAlreadyExists:
        return EEXIST;
    case ErrorInvalidParameter:
        return EINVAL;
    case ErrorBrokenPipe:
        return EPIPE;
    case ErrorDiskFull:
        return ENOSPC;
    case ErrorDirNotEmpty:
        return ENOTEMPTY;
    case ErrorFilenameTooLong:
        return ENAMETOOLONG;
    case ErrorDirectory:
        return ENOTDIR;
    case ErrorNotSameDevice:
        return EXDEV;
    default:
        return 0;
    }
}

// Texts for the failures the program finds itself, which no errno names.
const char* OwnText(int code) {
    switch (code) {
    case ErrorInvalidName:
        return "Invalid name: it holds a NUL byte";
    case ErrorBadFileType:
        return "Not a regular file";
    default:
        return nullptr;
    }
}

bool ParentMissing(const std::string& nativePath) {
    // For "/a/b/c.txt" this looks at "/a/b". A bare name or one directly under the root counts as
    // having its folder.
    const size_t slash = nativePath.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    struct stat st;
    return ::stat(nativePath.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

} // namespace

int LastError() {
    return lastError;
}

void SetLastError(int code) {
    lastError = code;
    // Without this, ErrorDescription would describe the new number with the text of an older
    // errno.
    lastErrno = 0;
}

int MapErrno(int err, const std::string& nativePath) {
    switch (err) {
    case 0:
        return ErrorSuccess;
    case ENOENT:
        // ENOENT does not tell a missing file from a missing folder, as the Windows numbers do, so
        // the parent is looked up; without a path the file is blamed.
        return (!nativePath.empty() && ParentMissing(nativePath)) ? ErrorPathNotFound
                                                                  : ErrorFileNotFound;
    case ENOTDIR:
        return ErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return ErrorAccessDenied;
    case EEXIST:
        return ErrorFileExists;
    case ENOSPC:
    case EDQUOT:
        return ErrorDiskFull;
    case EMFILE:
    case ENFILE:
        return ErrorTooManyOpenFiles;
    case EBADF:
        return ErrorInvalidHandle;
    case ENOMEM:
        return ErrorNotEnoughMemory;
    case EBUSY:
    case ETXTBSY:
        return ErrorBusy;
    case EINVAL:
        return ErrorInvalidParameter;
    case ENAMETOOLONG:
        return ErrorFilenameTooLong;
    case ENOTEMPTY:
        return ErrorDirNotEmpty;
    case EISDIR:
        return ErrorAccessDenied;
    case EPIPE:
        return ErrorBrokenPipe;
    case EXDEV:
        return ErrorNotSameDevice;
    case EIO:
    default:
        return ErrorGenFailure;
    }
}

// Returns false so that a caller can fail in one statement. The errno is kept because the mapping
// loses detail: after EROFS the number says access denied, but the text still says that the file
// system is read-only.
bool FailFromErrno(int err, const std::string& nativePath) {
    lastError = MapErrno(err, nativePath);
    lastErrno = err;
    return false;
}

LString ErrorDescription(int code) {
    int err = (code == lastError && lastErrno) ? lastErrno : ErrnoFor(code);
    char buffer[256] = {0};
    const char* text = nullptr;
    if (err) {
        // The GNU strerror_r returns its text, possibly not in `buffer`.
        text = ::strerror_r(err, buffer, sizeof buffer);
    }
    if (!err)
        text = OwnText(code);
    LString description;
    // System texts are taken as UTF-8 and converted to the program's code page; with no text the
    // result is "Error (n)".
    if (text && *text)
        description = LString(CodePage::Current().FromUtf8(text));
    else
        description = "Error";
    description += " (";
    description += code;
    description += ")";
    return description;
}

namespace {

// The exception types describe system errors through this layer.
const bool errorSourceInstalled = (SetSystemErrorSource(&LastError, &ErrorDescription), true);

} // namespace

} // namespace platform
