#include "editor/UndoHistory.h"

namespace editor {

bool UndoHistory::Merge(UndoItem& head, int pos, const LString& oldText, const LString& newText) {
    if (oldText.IsEmpty()) {
        // Typing on at the end of the inserted text.
        if (!head.NewText.IsEmpty() && head.Pos + head.NewText.Length() == pos &&
            newText.Length() == 1) {
            head.NewText += newText;
            return true;
        }
        return false;
    }
    if (newText.IsEmpty()) {
        // Delete pressed again at the same place.
        if (!head.OldText.IsEmpty() && head.NewText.IsEmpty() && head.Pos == pos &&
            oldText.Length() == 1) {
            head.OldText += oldText;
            return true;
        }
        // Backspace just before the record. Only one character: a longer
        // deletion starting there would reach into the record's new text.
        if (head.Pos - 1 == pos && oldText.Length() == 1) {
            head.OldText = oldText + head.OldText;
            --head.Pos;
            return true;
        }
        return false;
    }
    // Overwriting on.
    if (head.Pos + head.NewText.Length() == pos && head.NewText.Length() == head.OldText.Length() &&
        oldText.Length() == 1 && newText.Length() == 1) {
        head.OldText += oldText;
        head.NewText += newText;
        return true;
    }
    return false;
}

void UndoHistory::Record(int selStart, int selLength, int pos, const LString& oldText,
                         const LString& newText) {
    if (oldText.IsEmpty() && newText.IsEmpty())
        return;
    ClearRedo();
    if (FInEffect && !FItems.back().Closed && selLength == 0 &&
        Merge(FItems.back(), pos, oldText, newText))
        return;
    UndoItem item;
    item.Pos = pos;
    item.SelStart = selStart;
    item.SelLength = selLength;
    item.OldText = oldText;
    item.NewText = newText;
    item.Serial = FNextSerial++;
    FItems.push_back(std::move(item));
    FInEffect = FItems.size();
}

void UndoHistory::Split() {
    if (FInEffect)
        FItems[FInEffect - 1].Closed = true;
}

void UndoHistory::ClearRedo() {
    FItems.resize(FInEffect);
}

void UndoHistory::Clear() {
    FItems.clear();
    FInEffect = 0;
}

} // namespace editor
