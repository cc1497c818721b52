/*
 * Puts together the filter texts of the file dialogs from the configured masks and the message
 * texts. The results are kept in three strings, which stay empty until BuildFileFilters runs and
 * do not follow a later change of the masks until it runs again. The mask functions, by contrast,
 * read the configuration at each call.
 */
#include "common/FileFilters.h"

#include "common/Config.h"
#include "common/Messages.h"

namespace {

LString textFilter;
LString htmlFilter;
LString sourceFilter;

// "*.a;*.b" shown as "*.a,*.b" in a description.
LString JoinedForDescription(const LString& masks) {
    LString joined = masks;
    char* p = joined.MutableData();
    for (int i = 0; i < joined.Length(); ++i)
        if (p[i] == ';')
            p[i] = ',';
    return joined;
}

// "Pages" with "*.htm;*.html" gives "Pages (*.htm,*.html)|*.htm;*.html": commas for the reader,
// semicolons for the dialog.
LString FilterPair(const char* descriptionKey, const LString& masks) {
    return MesName(descriptionKey) + " (" + JoinedForDescription(masks) + ")|" + masks;
}

} // namespace

LString TextMasks() {
    return GetConfigDef("FilterText", "*.txt;*.pl;*.java;*.ja;*.js;*.cgi");
}

LString HTMLMasks() {
    return GetConfigDef("FilterHTML", "*.htm;*.html;*.php;*.php3;*.shtml");
}

LString ImageMasks() {
    return GetConfigDef("FilterImages", DefaultImageMasks);
}

const LString& TextFilter() {
    return textFilter;
}

const LString& HTMLFilter() {
    return htmlFilter;
}

const LString& SourceFilter() {
    return sourceFilter;
}

void BuildFileFilters() {
    textFilter = FilterPair("FilterTXT", TextMasks());
    htmlFilter = FilterPair("FilterHTML", HTMLMasks());
    // The source filter contains the other two whole, so they must be built before it.
    LString source = htmlFilter;
    source += "|";
    source += MesName("FilterZMT") + " (*.zmt)|*.zmt|";
    source += MesName("FilterRM") + " (*.rm)|*.rm|";
    source += textFilter;
    source += "|";
    source += MesName("FilterCSS") + " (*.css)|*.css|";
    source += FilterPair("FilterImages", ImageMasks());
    source += "|";
    source += MesName("FilterAll") + " (*.*)|*.*";
    sourceFilter = std::move(source);
}
