// Any text, any size of window and any sequence of keys, clicks and scroll
// actions: the editor must neither crash nor break its invariants.
#include "editor/HeadlessScreen.h"
#include "editor/TextBuffer.h"
#include "editor/TextFileFormat.h"
#include "editor/VirtualKeys.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

// Four header bytes set the window, options and text length; the text follows, and the rest is
// read as pairs of an action and its argument.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const int cols = 1 + data[0] % 40;
    const int rows = 1 + data[1] % 12;
    // With 100 bytes and a third byte of 10, the text takes 40 and 28 pairs follow from offset 44.
    // With only 30 bytes the text takes the remaining 26 and no action runs.
    const size_t textLength = std::min<size_t>(size - 4, data[2] * 4u);
    editor::HeadlessEditor edit(cols, rows);
    edit.SetWordWrap(data[3] & 1);
    edit.SetLineNum(data[3] & 2);
    // The upper six bits give tab sizes from 0 to 63, so zero is tried too.
    edit.SetTabSize(data[3] >> 2);
    LString text(reinterpret_cast<const char*>(data + 4), static_cast<int>(textLength));
    editor::NormaliseLoadedText(text);
    edit.SetSelTextBuf(text.View());
    const int keys[] = {editor::vk::Left,
                        editor::vk::Right,
                        editor::vk::Up,
                        editor::vk::Down,
                        editor::vk::Prior,
                        editor::vk::Next,
                        editor::vk::Home,
                        editor::vk::End,
                        editor::vk::Insert,
                        editor::vk::Delete,
                        'C',
                        'X',
                        'V',
                        editor::vk::Tab};
    // An odd byte left at the end is ignored.
    for (size_t i = 4 + textLength; i + 1 < size; i += 2) {
        const uint8_t op = data[i];
        const uint8_t arg = data[i + 1];
        // The shift bits 4 and 5 do not overlap the low three that choose the action, so each
        // action meets every shift combination.
        edit.SetShiftState(op & 0x30);
        switch (op % 8) {
        case 0: {
            int key = keys[arg % (sizeof keys / sizeof keys[0])];
            edit.SKeyDown(key);
            break;
        }
        case 1: {
            char ch = static_cast<char>(arg);
            edit.SKeyPress(ch);
            break;
        }
        case 2:
            edit.LButtonDown(arg % 64 * 4, arg / 64 * 20);
            // The pointer moves between -100 and 665 across and -50 and 460 down, so a drag can
            // leave the window on any side. The timer must fire before the button is released to
            // scroll during the drag.
            edit.WMMouseMove(arg * 3 - 100, arg * 2 - 50, true);
            edit.WMTimer(editor::AutoScrollTimer);
            edit.LButtonUp(0, 0);
            break;
        case 3:
            edit.LButtonDblClk(arg * 4, arg % 7 * 16);
            break;
        case 4:
            if (arg & 1)
                edit.Undo();
            else
                edit.Redo();
            break;
        case 5:
            edit.VScroll(static_cast<editor::ScrollCode>(arg % 8), arg * 13);
            edit.HScroll(static_cast<editor::ScrollCode>(arg / 8 % 8), arg);
            break;
        case 6:
            // Sizes run from 1 to 50 columns and 1 to 6 rows, never zero.
            edit.SetGridSize(1 + arg % 50, 1 + arg / 50);
            break;
        default:
            if (arg & 1)
                edit.SetWordWrap(!edit.GetWordWrap());
            else
                edit.SetTopPos(arg * 97);
        }
        // Checking after each action stops the run at the first one that breaks the state.
        // Attributes must match the text in length, and the kept line break count and top line
        // must equal freshly computed ones.
        Check(edit.GetCaret() >= 0 && edit.GetCaret() <= edit.GetTextSize());
        Check(edit.Attributes().Length() == edit.GetTextSize());
        Check(edit.LineBreaks() == editor::CountLineBreaks(edit.GetText(), edit.GetTextSize()));
        Check(edit.TopLine() == edit.PosToLP(edit.TopRowPos()).y);
    }
    return 0;
}
