/*
 * Builds the message texts of the program's exceptions. Texts come through function pointers kept
 * in one shared record; the two Set functions fill it, and until then the helpers fall back to
 * numbers. MError composes its message from an engine code, EDos from a system error code, and
 * both leave the finished text in the Exception base.
 */
#include "base/Errors.h"

#include "base/QuotedText.h"

namespace {

struct ErrorTextSource {
    int (*lastSystemError)() = nullptr;
    LString (*describeSystemError)(int code) = nullptr;
    LString (*message)(int number) = nullptr;
};

ErrorTextSource& Source() {
    // A local static is created at the first call, so sources can be installed even while other
    // static objects are being built.
    static ErrorTextSource source;
    return source;
}

int LastSystemError() {
    return Source().lastSystemError ? Source().lastSystemError() : 0;
}

LString DescribeSystemError(int code) {
    if (Source().describeSystemError)
        return Source().describeSystemError(code);
    LString text("(");
    text += code;
    text += ")";
    return text;
}

LString MessageText(int number) {
    if (Source().message)
        return Source().message(number);
    LString text("Mes#");
    text += number;
    return text;
}

} // namespace

void SetSystemErrorSource(int (*lastSystemError)(), LString (*describeSystemError)(int code)) {
    Source().lastSystemError = lastSystemError;
    Source().describeSystemError = describeSystemError;
}

void SetMessageSource(LString (*message)(int number)) {
    Source().message = message;
}

// The base starts with an empty message because the text is put together in the body. For
// ErrSystem `extra` is ignored: code 6 looks up message 100007 and adds the system description.
MError::MError(int code, const LString& extra) : Exception(LString()), Code(code) {
    LString text = MessageText(100001 + code);
    if (code == Engine::ErrSystem) {
        text += " (";
        text += DescribeSystemError(LastSystemError());
        text += ")";
    } else if (!extra.IsEmpty()) {
        text += " (";
        text += extra;
        text += ")";
    }
    SetMessage(std::move(text));
}

void MError::KeepPlaceInMessage() {
    LString text = Message();
    text += " (";
    text += File;
    text += ':';
    text += LString(Line + 1);
    text += ':';
    text += LString(Column + 1);
    text += ')';
    SetMessage(std::move(text));
}

MError MError::SystemFailure(const LString& path) {
    MError error(Engine::ErrSystem);
    // Replaces the text the constructor made, so that the path stands inside the same parentheses
    // as the description.
    error.SetMessage(MessageText(100001 + Engine::ErrSystem) + " (" +
                     DescribeSystemError(LastSystemError()) + ": " + path + ")");
    return error;
}

namespace {

// Longer than any path the system takes: not worth showing whole.
constexpr int MaxShownSubject = 4096;

LString ShownSubject(const LString& text) {
    return text.Length() > MaxShownSubject ? QuotedText(text)
                                           : QuotedText(text, 2 * MaxShownSubject);
}

} // namespace

EDos::EDos() : Exception(DescribeSystemError(LastSystemError())), FCode(LastSystemError()) {}

EDos::EDos(const LString& text) : EDos(LastSystemError(), text) {}

// The message gets the quoted form of the text, while FSubject is built from the text as given.
EDos::EDos(int code, const LString& text)
    : Exception(DescribeSystemError(code) + ": " + ShownSubject(text)), FCode(code),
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
