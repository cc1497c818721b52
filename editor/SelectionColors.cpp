/*
 * Complements a cell's text and background colours, then widens the gap when their brightness sums
 * differ by less than 300. The text first moves further in the direction it already leans; only
 * when clamping at 0 or 255 stops that is it rebuilt from the background in the opposite
 * direction. The background itself changes only by the complement.
 */
#include "editor/SelectionColors.h"

#include <algorithm>

namespace editor {
namespace {

int Red(Colour c) {
    return static_cast<int>(c & 255);
}
int Green(Colour c) {
    return static_cast<int>((c >> 8) & 255);
}
int Blue(Colour c) {
    return static_cast<int>((c >> 16) & 255);
}

int Brightness(Colour c) {
    return Red(c) + Green(c) + Blue(c);
}

// Adds d * 100 / 300 (truncated toward zero) to each channel, clamped.
Colour Shift(Colour c, int d) {
    const int step = d * 100 / 300;
    auto channel = [step](int value) {
        return static_cast<Colour>(std::clamp(value + step, 0, 255));
    };
    return channel(Red(c)) | (channel(Green(c)) << 8) | (channel(Blue(c)) << 16);
}

Colour Complement(Colour c) {
    return ~c & 0xFFFFFF;
}

} // namespace

void GetInvColor(Colour& text, Colour& back) {
    text = Complement(text);
    back = Complement(back);
    const int a = Brightness(text);
    const int b = Brightness(back);
    if (a > b && a - b < 300) {
        // Shift adds a third of this to each channel, and the 3 spare units outweigh the
        // truncation: for a = 400 and b = 300 the step is 203, each unclamped channel gains 67 and
        // the gap becomes 301.
        const int step = b - a + 303;
        Colour c = Shift(text, step);
        for (int k = 0; k < 2 && Brightness(c) - b < 300; ++k)
            c = Shift(c, step);
        if (Brightness(c) - b < 300) {
            c = Shift(back, -303);
            if (b - Brightness(c) < 300)
                c = Shift(back, -600);
        }
        text = c;
    } else if (a <= b && b - a < 300) {
        // Equal brightness also lands here, with a step of -303 that darkens each channel by 101.
        const int step = b - a - 303;
        Colour c = Shift(text, step);
        for (int k = 0; k < 2 && b - Brightness(c) < 300; ++k)
            c = Shift(c, step);
        if (b - Brightness(c) < 300) {
            c = Shift(back, 303);
            if (Brightness(c) - b < 300)
                c = Shift(back, 600);
        }
        text = c;
    }
}

} // namespace editor
