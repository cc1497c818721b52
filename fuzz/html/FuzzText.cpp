// Tag reader, case conversions, tag database and vocabulary parsing on any
// bytes.
#include "editor/Vocabulary.h"
#include "html/TagCase.h"
#include "html/TagDatabase.h"
#include "html/TagInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Aborts when a result breaks a rule that must hold for arbitrary bytes, such as a span leaving
// its tag or a conversion changing the length, while calls whose result is ignored, like
// AnchorNames, only have to return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const LString text(reinterpret_cast<const char*>(data), static_cast<int>(size));

    // A tag that passes the check below has a Len of at least 2, so each search starts further on
    // and the loop ends.
    for (TagInfo tag(text, 1); !tag.Name.IsEmpty(); tag = TagInfo(text, tag.Pos + tag.Len)) {
        if (tag.Pos < 1 || tag.Len < 2 || tag.Pos + tag.Len - 1 > text.Length())
            std::abort();
        for (const ParamInfo& p : tag.Params)
            if (p.NamePos + p.NameLen > tag.Pos + tag.Len ||
                p.ValuePos + p.ValueLen > tag.Pos + tag.Len)
                std::abort();
    }
    LString upper = text;
    TagCase(upper, true);
    LString lower = text;
    TextCase(lower, false);
    if (upper.Length() != text.Length() || lower.Length() != text.Length())
        std::abort();
    AnchorNames(text);

    TagDatabase db;
    db.SetText(text, text);
    db.AttrValue("P", "ALIGN");

    const VocabularyData list(text.View());
    list.Contains("word");
    if (list.Count() > 0 && !list.Contains(list.Word(0)))
        std::abort();
    // Added in lower case and looked up in upper case, so the lookup has to ignore case.
    const VocabularyData added(list, "zimra");
    if (!added.Contains("ZIMRA"))
        std::abort();
    return 0;
}
