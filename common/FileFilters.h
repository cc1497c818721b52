#pragma once

#include "base/LString.h"

// The filter texts of the open and save dialogs: pairs of a description and
// its masks, every part ended by "|" except the last.
const LString& TextFilter();
const LString& HTMLFilter();
const LString& SourceFilter();

// Builds the three filters afresh from the configuration (FilterText,
// FilterHTML, FilterImages) and the message file's descriptions.
void BuildFileFilters();

// The configured masks, with their defaults when the key is absent.
LString TextMasks();
LString HTMLMasks();
LString ImageMasks();
// The masks that LoadConfig stores when FilterImages is absent: the image
// types the program can measure.
inline constexpr char DefaultImageMasks[] = "*.bmp;*.gif;*.jpg;*.jpeg;*.png";
