#include "base/CodePage.h"
#include "common/PathHelpers.h"
#include "common/SpecialFolders.h"
#include "engine/DateText.h"
#include "engine/Expression.h"
#include "engine/ImageSize.h"
#include "engine/Number.h"
#include "engine/ProjectAccess.h"
#include "engine/SystemArguments.h"
#include "engine/SystemHandlers.h"
#include "engine/SystemNames.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

#include <algorithm>
#include <chrono>
#include <thread>

// The `$Z` names about files, folders, programs and time, and `$H`.
namespace Engine {
namespace {

bool programStartAllowed = true;

// Longest pause between two looks at a program being waited for.
constexpr int WaitPollMs = 20;

// A file name of macro code, resolved against the project folder.
LString InProjectFolder(const LString& file) {
    return AbsolutePath(file, Project().Folder());
}

// A moment as a local day number, to the millisecond as Windows keeps it.
long double LocalDayNumber(platform::FileTime time) {
    time.nanoseconds -= time.nanoseconds % 1000000;
    return platform::ToDayNumber(time, true);
}

// Waits for the program, polling the cancel check; a cancel raises error 11
// and leaves the program running.
int WaitForExit(Interpreter& in, platform::Process& process) {
    int sleepMs = 1;
    for (;;) {
        int exitCode;
        if (process.TryWait(exitCode))
            return exitCode;
        if (!process.IsStarted())
            in.Raise(ErrSystem);
        in.PollCancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
        sleepMs = std::min(sleepMs * 2, WaitPollMs);
    }
}

} // namespace

void AllowProgramStart(bool allowed) {
    programStartAllowed = allowed;
}

LString VariableHorolog(Interpreter& in) {
    return FormatNumber(LocalDayNumber(platform::Now()));
}

LString GetProgramRun(Interpreter& in) {
    OpenArguments(in);
    const LString commandLine = TextArgument(in);
    int32_t wait = 0;
    LString folder;
    if (MoreArguments(in)) {
        wait = IntegerArgument(in);
        if (MoreArguments(in))
            folder = TextArgument(in);
    }
    CloseArguments(in);
    if (!programStartAllowed) {
        platform::SetLastError(platform::ErrorAccessDenied);
        in.Raise(ErrSystem);
    }
    // The command line is split as a shell-free argument vector; the first
    // word names the program.
    const std::vector<std::string> arguments =
        platform::SplitCommandLine(CodePage::Current().ToUtf8(commandLine.View()));
    platform::ProcessOptions options;
    options.folder = folder;
    platform::Process process;
    if (!process.Start(arguments, options))
        in.Raise(ErrSystem);
    if (wait == 0) {
        process.Detach();
        return LString();
    }
    return LString(WaitForExit(in, process));
}

LString GetSpecialFolder(Interpreter& in) {
    OpenArguments(in);
    const int32_t id = IntegerArgument(in);
    CloseArguments(in);
    return SpecialFolder(id);
}

LString GetDateText(Interpreter& in) {
    const LString number = SingleTextArgument(in);
    LString text;
    if (!DayNumberText(TextToNumber(number.View()), SystemDateFormats(), text))
        in.Raise(ErrRange);
    return text;
}

LString GetImageSize(Interpreter& in) {
    const LString file = SingleTextArgument(in);
    ImageSize size;
    switch (ReadImageSize(InProjectFolder(file), size)) {
    case ImageSizeResult::Known: {
        LString text(size.width);
        text += ':';
        text += LString(size.height);
        return text;
    }
    case ImageSizeResult::NotKnown:
        return LString();
    case ImageSizeResult::Unreadable:
        break;
    }
    in.Raise(ErrSystem);
}

LString GetFileInfo(Interpreter& in) {
    const LString file = SingleTextArgument(in);
    platform::File opened;
    if (!opened.OpenForReading(InProjectFolder(file)))
        in.Raise(ErrSystem);
    const int64_t size = opened.Size();
    platform::FileTime time;
    if (size < 0 || !platform::GetWriteTime(opened.Fd(), time))
        in.Raise(ErrSystem);
    LString text(static_cast<long long>(size));
    text += ':';
    text += FormatNumber(LocalDayNumber(time));
    return text;
}

} // namespace Engine
