/*
 * Reads the arguments of a dialog name, hands them to UserInterface() and turns the user's answer
 * into the text the macro gets. Handlers that take arguments finish the whole list before they
 * open their own dialog. Optional arguments are nested: a later one is read only after those
 * before it, and missing ones keep the values set at the top. Cancelling has no common sign; the
 * colour and input names give different texts for it.
 */
#include "base/CodePage.h"
#include "common/Config.h"
#include "common/FileFilters.h"
#include "common/PathHelpers.h"
#include "common/UiHost.h"
#include "engine/ProjectAccess.h"
#include "engine/SystemArguments.h"
#include "engine/SystemHandlers.h"

// The `$Z` names that ask the user or look at the desktop: dialogs, the
// message box, the tag wizard and the active document.
namespace Engine {
namespace {

constexpr int32_t LargestColour = 0xFFFFFF;
// What $ZDI gives when the input box is cancelled: one byte 3, which no
// entry can produce.
constexpr char CancelledInput = '\3';

// 0xRRGGBB and the Windows colour 0x00BBGGRR, either way.
unsigned SwapRedAndBlue(unsigned colour) {
    // 0xFF8000 becomes 0x0080FF: green stays in the middle while the outer bytes trade places.
    // Bits above the lower 24 are dropped, and a second call restores a 24-bit value.
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

} // namespace

LString GetChosenColour(Interpreter& in) {
    OpenArguments(in);
    unsigned colour = 0;
    if (!EmptyArguments(in)) {
        const int32_t preset = IntegerArgument(in);
        // Checked while still signed, because a negative preset would turn into a huge unsigned
        // number in the cast below.
        if (preset < 0 || preset > LargestColour)
            in.Raise(ErrRange);
        colour = SwapRedAndBlue(static_cast<unsigned>(preset));
        CloseArguments(in);
    }
    // `colour` goes in as the preset and comes back as the choice. -1 cannot be mistaken for a
    // colour, since the swapped result lies between 0 and 16777215.
    if (!UserInterface().ChooseColor(colour))
        return LString("-1");
    return LString(static_cast<int>(SwapRedAndBlue(colour & 0xFFFFFF)));
}

LString GetChosenFile(Interpreter& in) {
    OpenArguments(in);
    LString filter = SourceFilter();
    int filterIndex = 1;
    LString fileName, folder, title;
    if (!EmptyArguments(in)) {
        filter = TextArgument(in);
        if (MoreArguments(in)) {
            filterIndex = IntegerArgument(in);
            if (MoreArguments(in)) {
                fileName = TextArgument(in);
                if (MoreArguments(in)) {
                    folder = TextArgument(in);
                    if (MoreArguments(in))
                        title = TextArgument(in);
                }
            }
        }
        CloseArguments(in);
    }
    return UserInterface().ChooseFileToOpen(filter, filterIndex, fileName, folder, title);
}

LString GetInput(Interpreter& in) {
    OpenArguments(in);
    const LString prompt = TextArgument(in);
    LString caption = ProgramTitle();
    LString value;
    if (MoreArguments(in)) {
        caption = TextArgument(in);
        if (MoreArguments(in))
            value = TextArgument(in);
    }
    CloseArguments(in);
    // `value` is both the text offered and the text entered. Confirming an empty box therefore
    // gives an empty text, which a macro can tell from a cancel.
    if (!UserInterface().InputQuery(caption, prompt, value))
        return LString(CancelledInput);
    return value;
}

LString GetChosenProjectFile(Interpreter& in) {
    OpenArguments(in);
    int filterBits = 0;
    LString title, customFilter;
    if (!EmptyArguments(in)) {
        filterBits = IntegerArgument(in);
        if (MoreArguments(in)) {
            title = TextArgument(in);
            if (MoreArguments(in))
                customFilter = TextArgument(in);
        }
        CloseArguments(in);
    }
    const LString chosen = UserInterface().ChooseProjectFile(filterBits, title, customFilter);
    // Nothing chosen stays an empty text; OutputName is asked only about a real choice.
    if (chosen.IsEmpty())
        return chosen;
    return Project().OutputName(chosen);
}

LString GetMessageBox(Interpreter& in) {
    OpenArguments(in);
    const LString text = TextArgument(in);
    LString caption = ProgramTitle();
    int32_t flags = 0;
    if (MoreArguments(in)) {
        caption = TextArgument(in);
        if (MoreArguments(in))
            flags = IntegerArgument(in);
    }
    CloseArguments(in);
    // The host's answer is passed on as a decimal number, without translating the button.
    return LString(UserInterface().MessageBox(text, caption, static_cast<unsigned>(flags)));
}

LString GetWizard(Interpreter& in) {
    OpenArguments(in);
    const LString tag = TextArgument(in);
    LString context;
    if (MoreArguments(in))
        context = TextArgument(in);
    CloseArguments(in);
    return UserInterface().RunTagWizard(tag, context);
}

// Takes no argument list. Gives 0 for an HTML file, 1 for the extension ZMT in either case, and -1
// for other names or when there is no active document.
LString GetDocumentType(Interpreter& in) {
    LString name;
    if (!UserInterface().ActiveDocumentName(name))
        return LString("-1");
    if (IsHTMLFile(name))
        return LString("0");
    const std::string_view text = name.View();
    const size_t dot = text.find_last_of('.');
    const size_t slash = text.find_last_of('\\');
    // The npos test has to come first: without a dot, dot + 1 wraps to 0 and a file named just ZMT
    // would pass as having that extension.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash) &&
        EqualNoCase(text.substr(dot + 1), "ZMT"))
        return LString("1");
    return LString("-1");
}

} // namespace Engine
