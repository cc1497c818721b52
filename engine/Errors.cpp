#include "engine/Errors.h"

#include "platform/FileSystem.h"
#include "shell/MessageFormat.h"
#include "shell/Messages.h"

MError::MError(int code, const LString& extra) : Exception(LString()), Code(code) {
    LString text = Mes(100001 + code);
    if (code == Engine::ErrSystem) {
        text += " (";
        text += platform::ErrorDescription(platform::LastError());
        text += ")";
    } else if (!extra.IsEmpty()) {
        text += " (";
        text += extra;
        text += ")";
    }
    SetMessage(std::move(text));
}

MError MError::SystemFailure(const LString& path) {
    MError error(Engine::ErrSystem);
    error.SetMessage(Mes(100001 + Engine::ErrSystem) + " (" +
                     platform::ErrorDescription(platform::LastError()) + ": " + path + ")");
    return error;
}

EDos::EDos()
    : Exception(platform::ErrorDescription(platform::LastError())), FCode(platform::LastError()) {}

EDos::EDos(const LString& text) : EDos(platform::LastError(), text) {}

namespace {

// Longer than any path the system takes: not worth showing whole.
constexpr int MaxShownSubject = 4096;

LString ShownSubject(const LString& text) {
    return text.Length() > MaxShownSubject ? QuotedText(text)
                                           : QuotedText(text, 2 * MaxShownSubject);
}

} // namespace

EDos::EDos(int code, const LString& text)
    : Exception(platform::ErrorDescription(code) + ": " + ShownSubject(text)), FCode(code),
      FSubject(text) {}

void AssertionFailure(const char* expression, const char* source, int line) {
    LString text("Assertion failed: ");
    text += expression;
    text += ", file: ";
    text += source;
    text += ", line: ";
    text += line;
    throw Exception(std::move(text));
}
