/*
 * Keeps one status line current on a terminal through escape sequences handed to the sink. Show
 * and Print both end in DrawIfDue, which limits how often Draw runs; there is no timer, so a text
 * held back appears only at a later call. FDrawn tells whether a line must be erased, FShown
 * whether it matches FText.
 */
#include "app/StatusLine.h"

#include <utility>

namespace {

constexpr std::string_view ClearLine = "\r\x1b[K";

} // namespace

std::string FitToColumns(std::string_view text, int columns) {
    std::string fitted;
    int used = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        const bool continuation = (byte & 0xC0) == 0x80;
        if (!continuation) {
            // Tested only at a character's first byte, so the continuation bytes of the last
            // character that fits are still copied.
            if (used == columns)
                break;
            ++used;
        }
        fitted += byte < 32 || byte == 127 ? ' ' : text[i];
    }
    return fitted;
}

StatusLine::StatusLine(Sink sink, Width width, Clock clock)
    : FSink(std::move(sink)), FWidth(std::move(width)), FClock(std::move(clock)) {
    if (!FClock)
        FClock = [] { return std::chrono::steady_clock::now(); };
}

void StatusLine::Show(std::string_view text) {
    // A held-back text gets past this test when repeated, because FShown is still false, and so is
    // drawn once 100 ms have gone by.
    if (FShown && text == FText)
        return;
    FText.assign(text);
    FShown = false;
    DrawIfDue();
}

void StatusLine::Print(std::string_view line) {
    std::string bytes;
    if (FDrawn)
        bytes = ClearLine;
    bytes += line;
    bytes += '\n';
    FSink(bytes);
    FDrawn = false;
    FShown = false;
    DrawIfDue();
}

void StatusLine::Clear() {
    if (FDrawn)
        FSink(ClearLine);
    FDrawn = false;
    FShown = false;
    FText.clear();
}

void StatusLine::DrawIfDue() {
    if (FText.empty())
        return;
    const auto now = FClock();
    if (FEverDrawn && now - FLastDraw < Interval)
        return;
    FLastDraw = now;
    FEverDrawn = true;
    Draw();
}

void StatusLine::Draw() {
    std::string bytes(ClearLine);
    const int width = FWidth();
    bytes += FitToColumns(FText, width > 1 ? width - 1 : 1);
    FSink(bytes);
    FDrawn = true;
    FShown = true;
}
