/*
 * Decides whether diagnostics are coloured and builds their lines. ColourWanted gives a yes or no
 * of the kind a DiagnosticStyle is made with; the style's methods pass the parts to be marked
 * through Styled, which returns them unchanged when colour is off.
 */
#include "app/TerminalStyle.h"

namespace {

constexpr const char* Bold = "1";
constexpr const char* Red = "1;31";
constexpr const char* Magenta = "1;35";
constexpr const char* Green = "1;32";

} // namespace

bool ParseColourChoice(std::string_view text, ColourChoice& choice) {
    if (text == "auto")
        choice = ColourChoice::Auto;
    else if (text == "always")
        choice = ColourChoice::Always;
    else if (text == "never")
        choice = ColourChoice::Never;
    else
        return false;
    return true;
}

bool ColourWanted(ColourChoice choice, bool isTerminal, const char* noColour, const char* term) {
    switch (choice) {
    case ColourChoice::Always:
        return true;
    case ColourChoice::Never:
        return false;
    case ColourChoice::Auto:
        break;
    }
    // The terminal and the environment count only for Auto: an explicit Always or Never has
    // returned by now.
    if (!isTerminal)
        return false;
    if (noColour && noColour[0] != 0)
        return false;
    return !(term && std::string_view(term) == "dumb");
}

std::string DiagnosticStyle::Styled(const char* code, std::string_view text) const {
    // Empty text gets no codes, so an empty part adds no bytes to the line.
    if (!FColour || text.empty())
        return std::string(text);
    std::string styled = "\x1b[";
    styled += code;
    styled += 'm';
    styled += text;
    styled += "\x1b[m";
    return styled;
}

std::string DiagnosticStyle::Labelled(std::string_view message) const {
    // Only a lower-case label at the very start counts: "error: x" becomes "\x1b[1;31merror:\x1b[m
    // x". A message shorter than the label just fails to match, since substr stops at its end.
    for (const auto& [label, code] : {std::pair{std::string_view("error:"), Red},
                                      std::pair{std::string_view("warning:"), Magenta}})
        if (message.substr(0, label.size()) == label)
            return Styled(code, label) + std::string(message.substr(label.size()));
    return std::string(message);
}

std::string DiagnosticStyle::Located(std::string_view place, std::string_view message) const {
    return Styled(Bold, std::string(place) + ":") + " " + Labelled(message);
}

std::string DiagnosticStyle::Message(std::string_view message) const {
    return Labelled(message);
}

std::string DiagnosticStyle::Carets(std::string_view carets) const {
    return Styled(Green, carets);
}
