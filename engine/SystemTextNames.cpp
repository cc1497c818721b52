/*
 * Turns argument texts into new texts, leaving the actual work to LString, TagCase and MesName.
 * Names with one argument get it through SingleTextArgument; the two packed list names walk the
 * argument list themselves because its length varies. The tag case names also depend on a setting
 * of the host, so the same macro can give different results.
 */
#include "common/Messages.h"
#include "common/UiHost.h"
#include "engine/SystemArguments.h"
#include "engine/SystemHandlers.h"
#include "html/TagCase.h"

#include <climits>

// The `$Z` names that transform texts.
namespace Engine {

LString GetUpperCase(Interpreter& in) {
    return SingleTextArgument(in).UpperCase();
}

LString GetLowerCase(Interpreter& in) {
    return SingleTextArgument(in).LowerCase();
}

LString GetTagCase(Interpreter& in) {
    const LString text = SingleTextArgument(in);
    return UserInterface().TagCaseUpper() ? text.UpperCase() : text.LowerCase();
}

// Unlike GetTagCase, which folds the whole text, this lets TagCase change the text in place.
LString GetTagCaseOfTags(Interpreter& in) {
    LString text = SingleTextArgument(in);
    TagCase(text, UserInterface().TagCaseUpper());
    return text;
}

LString GetPackedList(Interpreter& in) {
    OpenArguments(in);
    LString list;
    do {
        const LString item = TextArgument(in);
        // Checked before the list grows: an item of 3 bytes adds 5, as 2 go to its length word.
        // The sum is 64-bit so that it cannot overflow.
        in.CheckLength(static_cast<long long>(list.Length()) + 2 + item.Length());
        // An item's length must fit its 16-bit length word.
        if (!list.AppendItem(item))
            in.Raise(ErrRange);
    } while (MoreArguments(in));
    CloseArguments(in);
    return list;
}

LString GetPackedItems(Interpreter& in) {
    OpenArguments(in);
    const LString list = TextArgument(in);
    if (!MoreArguments(in)) {
        CloseArguments(in);
        return list.FirstItem();
    }
    const int index = IntegerArgument(in);
    if (!MoreArguments(in)) {
        CloseArguments(in);
        return list.Item(index);
    }
    int last = IntegerArgument(in);
    CloseArguments(in);
    // A negative end means through the last item; `index` is passed on as written.
    if (last < 0)
        last = INT_MAX;
    return list.Items(index, last);
}

LString GetTrimLeft(Interpreter& in) {
    return SingleTextArgument(in).TrimLeft();
}

LString GetTrimRight(Interpreter& in) {
    return SingleTextArgument(in).TrimRight();
}

LString GetTrim(Interpreter& in) {
    return SingleTextArgument(in).Trim();
}

LString GetMessageText(Interpreter& in) {
    return MesName(SingleTextArgument(in));
}

} // namespace Engine
