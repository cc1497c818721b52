#pragma once

#include "editor/CellGrid.h"

namespace editor {

// The colours of a selected cell: both colours complemented, and a text
// colour within 300 brightness units (R + G + B) of the background moved
// away from it, first by shifting the text colour in up to three steps,
// else by deriving it from the background.
void GetInvColor(Colour& text, Colour& back);

} // namespace editor
