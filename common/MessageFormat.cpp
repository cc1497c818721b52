/*
 * Expands the "%" sequences of a message in one pass from left to right. FormatInserts does the
 * scanning and reports malformed text by returning false; the FormatMes overloads pack their
 * arguments into an array and go through FormatOrRaise, which turns that false into EDos. The
 * overloads taking a number fetch the text with Mes first.
 */
#include "common/MessageFormat.h"

#include "base/Errors.h"
#include "common/Messages.h"
#include "platform/FileSystem.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

LString FormatOrRaise(const LString& text, const LString* args, int count) {
    LString result;
    if (!FormatInserts(text, args, count, result))
        throw EDos(platform::ErrorInvalidParameter, text);
    return result;
}

} // namespace

bool FormatInserts(const LString& text, const LString* args, int count, LString& result) {
    const std::string_view t = text.View();
    const size_t n = t.size();
    // Built apart from `result`, so that an early false return leaves the caller's text as it was.
    LString out;
    out.Reserve(text.Length());
    size_t i = 0;
    while (i < n) {
        const size_t percent = t.find('%', i);
        if (percent == std::string_view::npos) {
            out += t.substr(i);
            break;
        }
        out += t.substr(i, percent - i);
        i = percent + 1;
        if (i == n) {
            out += '%';
            break;
        }
        const char c = t[i];
        // Must come before the digit branch: a leading zero would otherwise give number 0 and read
        // args[-1].
        if (c == '0')
            break;
        if (IsDigit(c)) {
            int number = c - '0';
            ++i;
            // Takes at most two digits, so "%123" means argument 12 followed by the character "3".
            if (i < n && IsDigit(t[i])) {
                number = number * 10 + (t[i] - '0');
                ++i;
            }
            // After "%1", the text "!s!" is skipped. "%1!d!" fails, and so does "%1!" with no
            // closing mark.
            if (i < n && t[i] == '!') {
                const size_t close = t.find('!', i + 1);
                if (close == std::string_view::npos || t.substr(i + 1, close - i - 1) != "s")
                    return false;
                i = close + 1;
            }
            // Arguments are numbered from 1 and the array from 0. The inserted text goes straight
            // to the output while `i` moves over the template, so a "%" inside an argument is not
            // expanded.
            if (number <= count)
                out += args[number - 1];
            continue;
        }
        ++i;
        switch (c) {
        case 'n':
            out += "\r\n";
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        default:
            // For example "%." gives "." while "%x" stays "%x".
            if (!IsLetter(c)) {
                out += c;
            } else {
                out += '%';
                out += c;
            }
            break;
        }
    }
    result = std::move(out);
    return true;
}

LString FormatMes(const LString& text, const LString& a1) {
    // A single argument is passed as an array of one.
    return FormatOrRaise(text, &a1, 1);
}

LString FormatMes(const LString& text, const LString& a1, const LString& a2) {
    const LString args[] = {a1, a2};
    return FormatOrRaise(text, args, 2);
}

LString FormatMes(const LString& text, const LString& a1, const LString& a2, const LString& a3) {
    const LString args[] = {a1, a2, a3};
    return FormatOrRaise(text, args, 3);
}

LString FormatMes(int number, const LString& a1) {
    return FormatMes(Mes(number), a1);
}

LString FormatMes(int number, const LString& a1, const LString& a2) {
    return FormatMes(Mes(number), a1, a2);
}

LString FormatMes(int number, const LString& a1, const LString& a2, const LString& a3) {
    return FormatMes(Mes(number), a1, a2, a3);
}
