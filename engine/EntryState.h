#pragma once

#include "engine/Interpreter.h"

namespace Engine {

// Whatever an entry into the engine changes is put back when it returns or
// throws, so that a run started while another waits (a console read) leaves
// the waiting one intact, and nothing points at code that is gone. The new
// entry runs with `cancel` as its cancel check.
class EntryState {
public:
    EntryState(Interpreter& in, CancelCheck cancel)
        : FIn(in), FCode(in.CurrentCode), FLabels(in.CurrentLabels), FLineCount(in.LineCount),
          FMark(in.Mark), FNameMark(in.NameMark), FLine(in.SaveLine()),
          FCancel(std::move(in.Cancel)) {
        in.Cancel = std::move(cancel);
    }
    ~EntryState() {
        FIn.CurrentCode = FCode;
        FIn.CurrentLabels = FLabels;
        FIn.LineCount = FLineCount;
        FIn.Mark = FMark;
        FIn.NameMark = FNameMark;
        FIn.RestoreLine(std::move(FLine));
        FIn.Cancel = std::move(FCancel);
    }
    EntryState(const EntryState&) = delete;
    EntryState& operator=(const EntryState&) = delete;

private:
    Interpreter& FIn;
    TCode* FCode;
    const TLabList* FLabels;
    int FLineCount;
    int FMark;
    int FNameMark;
    Interpreter::LineState FLine;
    CancelCheck FCancel;
};

} // namespace Engine
