#pragma once

#include <string>
#include <string_view>

// Colour in the diagnostics of the headless sub-commands, as compilers print
// them: the place "file:line:column:" in bold, "error:" red, "warning:"
// magenta and the caret line green.

enum class ColourChoice { Auto, Always, Never };

// Reads "auto", "always" or "never"; false for anything else.
bool ParseColourChoice(std::string_view text, ColourChoice& choice);

// Whether a stream is coloured: `Always` forces it, `Never` turns it off;
// otherwise only a terminal is coloured, and not when NO_COLOR is set (to
// anything but the empty text) or TERM is "dumb". A null `noColour` or
// `term` is an unset variable.
bool ColourWanted(ColourChoice choice, bool isTerminal, const char* noColour, const char* term);

// Builds the lines of a diagnostic, coloured or plain. The plain form is the
// text as given.
class DiagnosticStyle {
public:
    explicit DiagnosticStyle(bool colour) : FColour(colour) {}

    bool Colour() const { return FColour; }
    // "place: message": the place in bold, and a leading "error:" or
    // "warning:" of the message in its colour.
    std::string Located(std::string_view place, std::string_view message) const;
    // A line with no place; a leading "error:" or "warning:" is coloured.
    std::string Message(std::string_view message) const;
    // The caret line under a source line.
    std::string Carets(std::string_view carets) const;

private:
    std::string Labelled(std::string_view message) const;
    std::string Styled(const char* code, std::string_view text) const;

    bool FColour;
};
