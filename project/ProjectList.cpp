/*
 * Prepares what the project list shows and what its dialogs write back. Titles take a path of
 * three steps: MakeTitleJob turns an entry line into a job, ComputeTitles runs the jobs through
 * TitleOf and hands over the titles found, and RecodedTitle converts such a title with the
 * character set reported beside it. BuildListFilter turns the chosen kinds into a dialog filter
 * and a matching caption. The functions keep no state between calls; the table cache of
 * RecodedTitle belongs to the caller.
 */
#include "project/ProjectList.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "common/Config.h"
#include "common/FileFilters.h"
#include "common/MessageFormat.h"
#include "common/Messages.h"
#include "common/PathHelpers.h"
#include "engine/ImageSize.h"
#include "html/Charset.h"
#include "platform/FileSystem.h"
#include "project/ProjectEntry.h"

#include <cctype>
#include <string_view>

namespace {

// "*.a;*.b" as "*.a,*.b".
LString JoinMasks(const LString& masks) {
    LString result;
    for (const char c : masks.View())
        result += c == ';' ? ',' : c;
    return result;
}

// Fields count from 1. Empty masks are skipped, so the gap in "*.a;;*.b" matches no name.
bool MatchesAnyMask(const LString& masks, const LString& name) {
    const int count = masks.FieldCount(';');
    for (int i = 1; i <= count; ++i) {
        const LString mask = masks.Field(';', i).Trim();
        if (!mask.IsEmpty() && MatchMask(mask, name))
            return true;
    }
    return false;
}

// "/" and "!" count as name bytes so that "/HEAD" is read as one name. The cast is needed because
// isalnum is undefined for negative char values.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '/' || c == '!';
}

} // namespace

// Looks at the low eight bits: 0x06 switches Zmt and Html on and the other six kinds off, while
// 0x100 changes nothing.
void ListFilterChoice::ApplyBits(int bits) {
    if ((bits & 0xFF) == 0)
        return;
    for (int i = 0; i < ListKindCount; ++i)
        kinds[i] = ((bits >> i) & 1) != 0;
}

// All overrides the other kinds. With no kind set the filter comes out empty and the caption is
// the general project one.
LString BuildListFilter(const ListFilterChoice& choice, LString& caption) {
    if (choice.Has(ListKind::All)) {
        caption = MesName("Project");
        return SourceFilter();
    }
    struct KindPart {
        ListKind kind;
        const char* key;
    };
    static const KindPart parts[] = {
        {ListKind::Zmt, "FilterZMT"}, {ListKind::Html, "FilterHTML"},
        {ListKind::Rm, "FilterRM"},   {ListKind::Txt, "FilterTXT"},
        {ListKind::Css, "FilterCSS"}, {ListKind::Images, "FilterImages"},
    };
    LString filter;
    int set = 0;
    LString single;
    for (const KindPart& part : parts) {
        if (!choice.Has(part.kind))
            continue;
        switch (part.kind) {
        case ListKind::Zmt:
            filter += MesName("FilterZMT") + " (*.zmt)|*.zmt";
            break;
        case ListKind::Html:
            filter += HTMLFilter();
            break;
        case ListKind::Rm:
            filter += MesName("FilterRM") + " (*.rm)|*.rm";
            break;
        case ListKind::Txt:
            filter += TextFilter();
            break;
        case ListKind::Css:
            filter += MesName("FilterCSS") + " (*.CSS)|*.CSS";
            break;
        // Images, the one kind of the table left. The description shows commas, the pattern keeps
        // semicolons: "(*.a,*.b)|*.a;*.b".
        default:
            filter +=
                MesName("FilterImages") + " (" + JoinMasks(ImageMasks()) + ")|" + ImageMasks();
            break;
        }
        filter += '|';
        ++set;
        // Overwritten by later kinds; its value counts when `set` ends at 1.
        single = MesName(part.key);
    }
    // A caller's filter takes precedence over the typed masks, and its text before the first "|"
    // can become the caption.
    if (choice.Has(ListKind::Custom)) {
        ++set;
        if (!choice.callerFilter.IsEmpty()) {
            filter += choice.callerFilter;
            single = choice.callerFilter.Before('|');
        } else {
            filter += MesName("FilterCustom") + " (" + JoinMasks(choice.customMasks) + ")|" +
                      choice.customMasks;
            single = MesName("Project");
        }
        filter += '|';
    }
    // The parts above each end in "|"; the last one is cut so that the filter does not end in an
    // empty field.
    if (!filter.IsEmpty())
        filter.SetLength(filter.Length() - 1);
    caption = set == 1 ? single : MesName("Project");
    return filter;
}

// Walks from "<" to "<" without building a tree. `i` stands at or before the next tag to look at,
// and moves past the whole tag or comment after it is handled.
LString PageTitle(const LString& text) {
    const std::string_view s = text.View();
    bool inHead = false;
    size_t i = 0;
    while ((i = s.find('<', i)) != std::string_view::npos) {
        // Comments are skipped whole, so a TITLE or BODY written inside one has no effect. An
        // unclosed comment ends the search.
        if (s.substr(i, 4) == "<!--") {
            const size_t end = s.find("-->", i + 4);
            if (end == std::string_view::npos)
                return LString();
            i = end + 3;
            continue;
        }
        size_t j = i + 1;
        while (j < s.size() && IsNameChar(s[j]))
            ++j;
        // Upper case makes "<Title" and "</head" compare as "TITLE" and "/HEAD".
        const LString name = LString(s.substr(i + 1, j - i - 1)).UpperCase();
        const size_t close = s.find('>', j);
        if (close == std::string_view::npos)
            return LString();
        if (name == "HEAD") {
            inHead = true;
        } else if (name == "/HEAD" || name == "BODY") {
            return LString();
        } else if (name == "TITLE" && inHead) {
            // The title runs to the next "<", whichever tag that starts, or to the end of the
            // text. "<title> My page </title>" inside HEAD gives "My page".
            const size_t next = s.find('<', close + 1);
            const size_t end = next == std::string_view::npos ? s.size() : next;
            LString title(s.substr(close + 1, end - close - 1));
            title.ControlsToSpaces();
            return title.Trim();
        }
        i = close + 1;
    }
    return LString();
}

TitleJob MakeTitleJob(const LString& line, const LString& projectFolder) {
    TitleJob job;
    const LString source = EntryFieldOf(line, EntryField::Source);
    const LString name = platform::ExtractName(source);
    const size_t dot = name.View().find_last_of('.');
    // The ZMT extension and the HTML test come before the image masks, so a name matching both
    // becomes a page job. A name matching none keeps Kind::None and gets no title.
    const bool zmt =
        dot != std::string_view::npos && EqualNoCase(name.View().substr(dot + 1), "ZMT");
    if (zmt || IsHTMLFile(name))
        job.kind = TitleJob::Kind::Page;
    else if (MatchesAnyMask(ImageMasks(), name))
        job.kind = TitleJob::Kind::Image;
    job.filePath = EntryFilePath(source, projectFolder);
    return job;
}

LString TitleOf(const TitleJob& job, LString& charset) {
    // ComputeTitles passes the same string for all jobs; without this a page's character set would
    // stick to the next title.
    charset.Clear();
    try {
        if (job.kind == TitleJob::Kind::Page) {
            LString text = job.openText;
            if (!job.open && !platform::ReadWholeFile(job.filePath, text))
                return LString();
            int start = 0, length = 0;
            // An open document is in the program's character set already.
            if (!job.open && FindDeclaredCharset(text, start, length))
                charset = text.SubString(start, length);
            return PageTitle(text);
        }
        // A size other than Known falls through to the empty title at the end.
        if (job.kind == TitleJob::Kind::Image) {
            Engine::ImageSize size;
            if (Engine::ReadImageSize(job.filePath, size) == Engine::ImageSizeResult::Known)
                return LString(size.width) + " x " + LString(size.height);
        }
    } catch (const std::exception&) {
        // One item's failure leaves its title empty.
    }
    return LString();
}

void ComputeTitles(const std::vector<TitleJob>& jobs, const std::atomic<bool>& stop,
                   const std::function<void(int, const LString&, const LString&)>& found) {
    LString charset;
    for (size_t i = 0; i < jobs.size(); ++i) {
        // Tested between jobs: a job already running is finished, and its title is still handed to
        // `found`.
        if (stop.load())
            return;
        const LString title = TitleOf(jobs[i], charset);
        if (!title.IsEmpty())
            found(static_cast<int>(i), title, charset);
    }
}

// The title comes back unchanged when no character set was declared, when it equals the configured
// "CharSet", or when its table cannot be loaded.
LString RecodedTitle(const LString& title, const LString& charset,
                     std::map<std::string, LString>& tables) {
    if (charset.IsEmpty() || EqualNoCase(charset.View(), GetConfig("CharSet").View()))
        return title;
    // Lower case lets spellings such as "KOI8-R" and "koi8-r" share one table.
    const std::string key = charset.LowerCase().ToStdString();
    auto it = tables.find(key);
    if (it == tables.end()) {
        LString table;
        try {
            LoadCharsetTable(charset, table);
        } catch (const std::exception&) {
            // The failure is stored as an empty table, so later titles in that set do not try to
            // load it again.
            table.Clear();
        }
        it = tables.emplace(key, table).first;
    }
    if (it->second.IsEmpty())
        return title;
    LString recoded = title;
    recoded.Recode(it->second);
    return recoded;
}

LString RemarkColumnText(const LString& remark) {
    LString text = remark;
    text.ControlsToSpaces();
    return text;
}

// Looks at the last dot alone: "a.b.RM" becomes "a.b", and "a.b" stays.
LString StripModuleExtension(const LString& module) {
    const size_t dot = module.View().find_last_of('.');
    if (dot != std::string_view::npos && EqualNoCase(module.View().substr(dot + 1), "RM"))
        return LString(module.View().substr(0, dot));
    return module;
}

void CheckEntryFieldText(const LString& text, const LString& fieldCaption) {
    if (text.Contains('*') || text.Contains('\x01'))
        throw Exception(FormatMes(MesName("FieldBadChar"), fieldCaption));
}

// `output` and `module` go in unchecked, so they must have passed CheckEntryFieldText first: a "*"
// in them would shift the fields behind. From "a.zmt*x*m*0*0*r" with output "b.htm", module "n"
// and compileAlways set comes "a.zmt*b.htm*n*1*0*r".
LString EditedEntryLine(const LString& oldLine, const LString& output, const LString& module,
                        bool compileAlways, bool noCompile) {
    LString line = EntryFieldOf(oldLine, EntryField::Source) + "*" + output + "*" + module + "*" +
                   (compileAlways ? "1" : "0") + "*" + (noCompile ? "1" : "0");
    // Without old fields from 6 on, the line ends at the second flag, with no trailing "*".
    const LString rest = EntryFieldsFrom(oldLine, 6);
    if (!rest.IsEmpty())
        line += "*" + rest;
    return line;
}
