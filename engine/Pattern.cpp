/*
 * Matches a subject against a pattern while reading the pattern, with no parsed form in between.
 * MatchPattern takes one atom at a time, reads its count range and its unit, and lets Unit::Match
 * move the position `at` through the subject. Both the interpreter and `at` only move forward, so
 * a byte once matched is not given back.
 */
#include "engine/Pattern.h"

#include "engine/Names.h"

#include <climits>

namespace Engine {
namespace {

constexpr int Unlimited = INT_MAX;

bool IsCode(char c) {
    return c == 'N' || c == 'A' || c == 'a' || c == 'R' || c == 'r';
}

// Decimal digits at the front, saturating at INT_MAX.
int ReadCount(Interpreter& in) {
    long long count = 0;
    while (!in.AtEnd() && IsAsciiDigit(in.Peek())) {
        count = count * 10 + (in.Take() - '0');
        // Clamping after each digit keeps the next multiplication by ten well inside long long.
        if (count > INT_MAX)
            count = INT_MAX;
    }
    return static_cast<int>(count);
}

bool InClasses(unsigned char b, std::string_view codes) {
    for (const char code : codes) {
        switch (code) {
        case 'N':
            if (b >= '0' && b <= '9')
                return true;
            break;
        case 'A':
            if (b >= 'A' && b <= 'Z')
                return true;
            break;
        case 'a':
            if (b >= 'a' && b <= 'z')
                return true;
            break;
        case 'R':
            if (b >= 128 && b <= 223)
                return true;
            break;
        // Any other byte would be taken as `r` too, so `codes` must hold only what IsCode accepts.
        default: // 'r'
            if (b >= 224)
                return true;
            break;
        }
    }
    return false;
}

// One unit of an atom: a literal (never matching when empty) or code classes.
struct Unit {
    bool isLiteral = false;
    LString literal;
    std::string_view codes;

    bool Match(std::string_view subject, size_t& at) const {
        if (isLiteral) {
            // An empty literal would match without moving `at`, and an unlimited count would then
            // run on to INT_MAX.
            if (literal.IsEmpty() || subject.substr(at, literal.Length()) != literal.View())
                return false;
            at += static_cast<size_t>(literal.Length());
            return true;
        }
        if (at >= subject.size() || !InClasses(static_cast<unsigned char>(subject[at]), codes))
            return false;
        ++at;
        return true;
    }
};

// Literals are read whole, so that their contents cannot end the skipping early.
void SkipRest(Interpreter& in) {
    while (!in.AtEnd()) {
        const char c = in.Peek();
        if (c == '"')
            ReadStringLiteral(in);
        else if (IsCode(c) || IsAsciiDigit(c) || c == '.')
            in.Skip();
        else
            return;
    }
}

} // namespace

bool MatchPattern(Interpreter& in, std::string_view subject) {
    size_t at = 0;
    bool failed = false;
    while (!in.AtEnd() && (IsAsciiDigit(in.Peek()) || in.Peek() == '.')) {
        const int minimum = ReadCount(in);
        int maximum = minimum;
        if (in.NextIs('.')) {
            in.Skip();
            // `3N` means exactly three, `1.N` one or more, `.5N` none to five: a missing minimum
            // reads as 0, a missing maximum is unlimited.
            maximum = (!in.AtEnd() && IsAsciiDigit(in.Peek())) ? ReadCount(in) : Unlimited;
        }
        if (in.AtEnd())
            break;
        Unit unit;
        if (in.Peek() == '"') {
            unit.isLiteral = true;
            unit.literal = ReadStringLiteral(in);
        } else if (IsCode(in.Peek())) {
            const int begin = in.Consumed();
            while (!in.AtEnd() && IsCode(in.Peek()))
                in.Skip();
            unit.codes = in.Text().View().substr(static_cast<size_t>(begin),
                                                 static_cast<size_t>(in.Consumed() - begin));
        } else {
            break;
        }
        int count = 0;
        while (count < minimum && unit.Match(subject, at))
            ++count;
        if (count < minimum) {
            failed = true;
            break;
        }
        // Takes all it can get: `.N1"5"` fails on `15`, because `.N` has used up both digits
        // before the literal is tried.
        while (count < maximum && unit.Match(subject, at))
            ++count;
    }
    SkipRest(in);
    return !failed && at == subject.size();
}

} // namespace Engine
