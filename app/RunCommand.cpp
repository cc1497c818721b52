// zimra run 'LINE': one line of macro code, as the console would run it.

#include "app/Commands.h"
#include "app/HeadlessSetup.h"
#include "app/HeadlessTables.h"
#include "engine/Engine.h"
#include "platform/CodePage.h"
#include "platform/Interrupt.h"
#include "shell/Messages.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int ExitError = 1;
constexpr int ExitInterrupted = 130;

std::string Utf8(const LString& text) {
    return platform::CodePage::Current().ToUtf8(text.View());
}

// The line as shown under the message: control bytes other than tabs become
// spaces so the caret line stays aligned.
LString Printable(const LString& line) {
    LString shown(line);
    char* bytes = shown.MutableData();
    for (int i = 0; i < shown.Length(); ++i)
        if (static_cast<unsigned char>(bytes[i]) < 32 && bytes[i] != '\t')
            bytes[i] = ' ';
    return shown;
}

// "column: message", the line, and carets under the selected stretch.
void ReportError(const LString& line, const MError& error) {
    const std::string message = Utf8(error.Message());
    if (!error.File.IsEmpty()) {
        std::fprintf(stderr, "%s:%d:%d: %s\n", Utf8(error.File).c_str(), error.Line + 1,
                     error.Column + 1, message.c_str());
        return;
    }
    std::fprintf(stderr, "%d: %s\n", error.Column + 1, message.c_str());
    const LString shown = Printable(line);
    std::string carets;
    const int column = std::clamp(error.Column, 0, shown.Length());
    for (int i = 0; i < column; ++i)
        carets += shown.Data()[i] == '\t' ? '\t' : ' ';
    const int length = std::clamp(error.Length, 1, std::max(1, shown.Length() - column));
    carets.append(static_cast<size_t>(length), '^');
    std::fprintf(stderr, "%s\n%s\n", Utf8(shown).c_str(), carets.c_str());
}

} // namespace

int RunCommand(int argc, char** argv) {
    if (argc != 1)
        return UsageError("run takes one line of macro code");
    if (!LoadProgramFiles())
        return ExitError;
    const LString line(platform::CodePage::Current().FromUtf8(argv[0]));
    platform::InstallInterruptHandler();
    Engine::Initialize();
    HeadlessTables tables;
    int status = 0;
    try {
        Engine::RunLine(line, [] { return platform::TakeInterrupt(); });
        Engine::ResetDevices();
    } catch (const MError& error) {
        std::fflush(stdout);
        ReportError(line, error);
        status = error.Code == Engine::ErrCancelled ? ExitInterrupted : ExitError;
    } catch (const Exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "zimra: %s\n", Utf8(error.Message()).c_str());
        status = ExitError;
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "zimra: %s\n", error.what());
        status = ExitError;
    }
    std::fflush(stdout);
    // Changes made before an error are kept, as the desktop's timer would.
    if (!tables.SaveAfterRun() && status == 0)
        status = ExitError;
    if (status == 0 && platform::TakeInterrupt()) {
        // Ctrl+C during the last command, after the last poll.
        std::fprintf(stderr, "%s\n", Utf8(Mes(100001 + Engine::ErrCancelled)).c_str());
        status = ExitInterrupted;
    }
    if (!tables.SaveAtExit() && status == 0)
        status = ExitError;
    return status;
}
