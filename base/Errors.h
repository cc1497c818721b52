#pragma once

#include "base/LString.h"

#include <exception>

// The program's generic failure: a std::exception carrying its message text
// (bytes of the program's code page).
class Exception : public std::exception {
public:
    explicit Exception(LString message) : FMessage(std::move(message)) {}
    const LString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

protected:
    void SetMessage(LString message) { FMessage = std::move(message); }

private:
    LString FMessage;
};

namespace Engine {

// Engine error codes; the message of code c is the message-file text of the
// numeric key 100001 + c.
enum ErrorCode {
    ErrSyntax = 0,
    ErrLabelNotFound = 1,
    ErrBadResult = 2,
    ErrUndefined = 3,
    ErrDeviceInUse = 4,
    ErrNoSuchDevice = 5,
    ErrSystem = 6,
    ErrRange = 7,
    ErrTableDamaged = 8,
    ErrTableVersion = 9,
    ErrLabelTwice = 10,
    ErrCancelled = 11,
    ErrDivisionByZero = 12,
    ErrNotClosed = 13,
    ErrEmptySubscript = 14,
    ErrTooDeep = 15,  // call depth or expression nesting over the limit
    ErrTooLarge = 16, // a string over the size limit
};

} // namespace Engine

// An engine error, located in a file by 0-based line and column.
class MError : public Exception {
public:
    // The message is Mes(100001 + code), then " (" + extra + ")" when extra is
    // given; for code 6 the extra text is the description of the last
    // operating-system error.
    explicit MError(int code, const LString& extra = LString());
    // Code 6 for a failure on the file `path`: the description of the last
    // operating-system error, ": " and the path.
    static MError SystemFailure(const LString& path);

    // Before the error is placed elsewhere: its place so far ("file:line:
    // column", 1-based) is added to the message in parentheses.
    void KeepPlaceInMessage();

    int Code = 0;
    // Set once File, Line, Column and Length tell where the error is; the
    // engine places errors without a location at its current position.
    bool Located = false;
    LString File;
    int Line = 0;
    int Column = 0;
    int Length = 0;
};

// An operating-system failure, with the Windows-numbered error code.
class EDos : public Exception {
public:
    // The description of the last error.
    EDos();
    // The description of the last error, ": " and the text (usually a path).
    explicit EDos(const LString& text);
    // The description of `code`, ": " and the text.
    EDos(int code, const LString& text);
    int Code() const { return FCode; }
    // The text after the description; empty when none was given.
    const LString& Subject() const { return FSubject; }

private:
    int FCode;
    LString FSubject;
};

class EInternalError : public Exception {
public:
    EInternalError() : Exception("Internal error") {}
};

// Where the texts of errors come from. The layers that know them install
// their source at start-up: the platform layer the thread's last
// operating-system error and the description of an error number, the message
// store the text of a message number. Until then numbers stand in for texts.
void SetSystemErrorSource(int (*lastSystemError)(), LString (*describeSystemError)(int code));
void SetMessageSource(LString (*message)(int number));

// Raises an Exception "Assertion failed: <expression>, file: <source>, line: <n>".
[[noreturn]] void AssertionFailure(const char* expression, const char* source, int line);
