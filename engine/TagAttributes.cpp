#include "engine/PageScanner.h"

#include "engine/EntryState.h"
#include "engine/Expression.h"
#include "engine/Limits.h"
#include "engine/Names.h"

#include <algorithm>

namespace Engine {
namespace {

void ReadAttributes(Interpreter& in, std::vector<LString>& values, LString& names) {
    while (!in.AtEnd()) {
        const LString name = ReadReference(in, false, false).UpperCase();
        if (!in.NextIs('='))
            in.RaiseSyntax();
        in.Skip();
        const int begin = in.Consumed();
        LString value = EvaluateExpression(in);
        if (static_cast<int>(values.size()) == MaxArguments) {
            in.Mark = begin;
            in.Raise(ErrRange);
        }
        if (!names.AppendItem(name))
            in.Raise(ErrRange);
        values.push_back(std::move(value));
        while (in.NextIs(' '))
            in.Skip();
    }
}

} // namespace

void ParseTagAttributes(const LString& text, std::vector<LString>& values, LString& names) {
    Interpreter& in = State();
    const EntryState entry(in, in.Cancel);
    in.CurrentCode = nullptr;
    in.CurrentLabels = nullptr;
    in.CurrentLine = -1;
    in.LineCount = 0;

    // The trailing spaces are dropped and the leading ones skipped, so that
    // offsets still count from the start of `text`.
    in.LoadText(text.TrimRight());
    while (in.NextIs(' '))
        in.Skip();
    in.MarkHere();
    try {
        AtCurrentPosition(in, [&] { ReadAttributes(in, values, names); });
    } catch (MError& error) {
        // An error of a module called by a value is placed at the call; the
        // message keeps where it arose.
        if (!error.File.IsEmpty()) {
            error.KeepPlaceInMessage();
            error.File = LString();
            error.Line = 0;
            error.Column = in.Mark;
            error.Length = std::max(0, in.Consumed() - in.Mark);
        }
        throw;
    }
}

} // namespace Engine
