#pragma once

#include "base/LString.h"
#include "editor/CellGrid.h"

namespace editor {

// Which scroll bars a screen shows.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// What a scroll bar shows: positions 0..maxPosition, a thumb `page` units
// long at `position`; a disabled bar stays visible.
struct ScrollBarState {
    int maxPosition = 0;
    int page = 1;
    int position = 0;
    bool enabled = false;
    friend bool operator==(const ScrollBarState&, const ScrollBarState&) = default;
};

// A scroll-bar action, from the bar or from keys.
enum class ScrollCode {
    LineBack,    // line up / line left
    LineForward, // line down / line right
    PageBack,
    PageForward,
    Track, // the thumb is dragged to a position
    ToStart,
    ToEnd,
    Other,
};

enum class MouseShape { IBeam, Arrow };

// Timer ids of the screen and the editor.
constexpr int CursorBlinkTimer = 5462;
constexpr int AutoScrollTimer = 5463;

// The window a character-cell screen is shown in. The editor logic draws
// into the grid and asks the window to show it; the desktop program's
// widget implements this, and so does a headless stand-in for tests and
// benchmarks.
class ScreenWindow {
public:
    virtual ~ScreenWindow() = default;

    virtual CellGrid& Grid() = 0;
    // Paints the cells that changed, and the left field's changed rows.
    virtual void RefreshScreen() = 0;
    // Paints everything at once (the grid is measured again).
    virtual void Repaint() = 0;
    virtual void SetLeftField(int width) = 0;
    virtual void SetRightReserv(bool reserve) = 0;
    virtual void SetCursorPos(int x, int y) = 0;
    // The owner wants a cursor; it blinks only while the window has focus.
    virtual void SetCursorEnabled(bool enabled) = 0;
    virtual void SetScrollBars(TScrollStyle style) = 0;
    virtual void SetScrollBar(bool vertical, const ScrollBarState& state) = 0;
    // Size of the area the cells are drawn in, in pixels.
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    virtual void StartTimer(int id, int milliseconds) = 0;
    virtual void StopTimer(int id) = 0;
    virtual void SetMouseShape(MouseShape shape) = 0;
    // Plain text in the program's code page, LF line ends.
    virtual void SetClipboardText(const LString& text) = 0;
    // False when the clipboard offers no text.
    virtual bool GetClipboardText(LString& text) = 0;
};

} // namespace editor
