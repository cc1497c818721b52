#pragma once

namespace editor {

// Characters that separate words: control characters, space, ! and ", the
// codes 37..46 (% & ' ( ) * + , - .), 58..63 (: ; < = > ?), [ ] and { | }.
// Letters, digits, # $ / @ \ ^ _ ` ~ DEL and every code from 128 up belong
// to words.
bool IsBlankChar(char ch);

// Left over blanks, then to the start of the word.
int WordLeft(const char* text, int pos);
// Right to the end of the word, then over the following blanks.
int WordRight(const char* text, int length, int pos);

// The word a double click at `pos` selects: left while the character at the
// position is blank (the end of the text counts as blank), left to the
// word's start, then right to its end. `length` is 0 when there is none.
void WordAt(const char* text, int textLength, int pos, int& start, int& length);

} // namespace editor
