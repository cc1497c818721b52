#pragma once

#include "editor/HeadlessScreen.h"
#include "editor/VirtualKeys.h"

#include <string>
#include <string_view>

namespace editor_test {

using editor::HeadlessEditor;

// Types each character as a key press.
inline void Type(HeadlessEditor& edit, std::string_view text) {
    edit.SetShiftState(0);
    for (char ch : text)
        edit.SKeyPress(ch);
}

// Presses a key (a virtual-key number) with the given shift state.
inline void Press(HeadlessEditor& edit, int key, unsigned shift = 0) {
    edit.SetShiftState(shift);
    edit.SKeyDown(key);
    edit.SetShiftState(0);
}

inline std::string TextOf(const HeadlessEditor& edit) {
    return edit.Text().ToStdString();
}

// Pixel position of the middle of a cell.
inline int CellX(const HeadlessEditor& edit, int column) {
    const editor::CellGrid& grid = const_cast<HeadlessEditor&>(edit).Grid();
    return grid.ScreenBegin() + column * grid.CharWidth() + 1;
}
inline int CellY(const HeadlessEditor& edit, int row) {
    const editor::CellGrid& grid = const_cast<HeadlessEditor&>(edit).Grid();
    return row * grid.CharHeight() + grid.CharHeight() / 2;
}

// Puts `text` in the editor as if loaded: no history, not modified.
inline void SetText(HeadlessEditor& edit, std::string_view text) {
    edit.SelectAll();
    edit.SetSelTextBuf(text);
    edit.ClearUndo();
    edit.SetSelStart(0);
}

} // namespace editor_test
