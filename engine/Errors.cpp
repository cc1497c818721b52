/*
 * Builds exception messages from a code, the system's error description and a caller's text. An
 * MError with ErrSystem and an EDos without a code read the last system error, so they must be
 * constructed before another call can change it.
 */
#include "engine/Errors.h"

#include "platform/FileSystem.h"
#include "shell/Messages.h"

MError::MError(int code, const LString& extra) : Exception(LString()), Code(code) {
    // Code 0 has message 100001, so code 7 takes message 100008.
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

void MError::KeepPlaceInMessage() {
    LString text = Message();
    text += " (";
    text += File;
    text += ':';
    // Line and Column count from 0 but are shown from 1: 4 and 0 become 5:1.
    text += LString(Line + 1);
    text += ':';
    text += LString(Column + 1);
    text += ')';
    SetMessage(std::move(text));
}

EDos::EDos()
    : Exception(platform::ErrorDescription(platform::LastError())), FCode(platform::LastError()) {}

EDos::EDos(const LString& text) : EDos(platform::LastError(), text) {}

EDos::EDos(int code, const LString& text)
    : Exception(platform::ErrorDescription(code) + ": " + text), FCode(code), FSubject(text) {}

void AssertionFailure(const char* expression, const char* source, int line) {
    LString text("Assertion failed: ");
    text += expression;
    text += ", file: ";
    text += source;
    text += ", line: ";
    text += line;
    throw Exception(std::move(text));
}
