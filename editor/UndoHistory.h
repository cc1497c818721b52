#pragma once

#include "base/LString.h"

#include <cstdint>
#include <vector>

namespace editor {

// One undoable change: at Pos, OldText was replaced by NewText; SelStart and
// SelLength are the selection before the change.
struct UndoItem {
    int Pos = 0;
    int SelStart = 0;
    int SelLength = 0;
    LString OldText;
    LString NewText;
    // No later change may be merged into a closed record.
    bool Closed = false;
    // Never reused, so a save point that names a discarded record can never
    // match a live one.
    uint64_t Serial = 0;
};

// The editor's history, oldest record first. Records up to Current() are in
// effect; those after it can be redone.
class UndoHistory {
public:
    // Records a change, merging it into the current record where typing,
    // deleting or overwriting continues it; discards the redo records.
    void Record(int selStart, int selLength, int pos, const LString& oldText,
                const LString& newText);
    // Closes the current record.
    void Split();
    void ClearRedo();
    // Frees every record; the save point stays as it is.
    void Clear();

    const UndoItem* Current() const { return FInEffect ? &FItems[FInEffect - 1] : nullptr; }
    // The record the next redo performs, or null.
    const UndoItem* NextToRedo() const {
        return FInEffect < FItems.size() ? &FItems[FInEffect] : nullptr;
    }
    void StepBack() {
        if (FInEffect)
            --FInEffect;
    }
    void StepForward() {
        if (FInEffect < FItems.size())
            ++FInEffect;
    }

    bool CanUndo() const { return FInEffect > 0; }
    bool CanRedo() const { return FInEffect < FItems.size(); }
    // The text matches its file when the history stands where it stood at
    // the last MarkSaved.
    void MarkSaved() { FSavedSerial = CurrentSerial(); }
    bool Modified() const { return CurrentSerial() != FSavedSerial; }
    size_t Count() const { return FItems.size(); }

private:
    uint64_t CurrentSerial() const { return FInEffect ? FItems[FInEffect - 1].Serial : 0; }
    bool Merge(UndoItem& head, int pos, const LString& oldText, const LString& newText);

    std::vector<UndoItem> FItems;
    size_t FInEffect = 0;
    uint64_t FSavedSerial = 0;
    uint64_t FNextSerial = 1;
};

} // namespace editor
