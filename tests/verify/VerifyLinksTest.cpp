/*
 * Pins down, with tables of cases, how a link written in a page becomes the name of a produced
 * file. The steps are tested one by one: quotes and blanks are taken off, external links are told
 * apart, file, anchor and query are separated, and the file is resolved to a key. Keys made from
 * links and keys made from output names must have the same form, or a link would not find its
 * file. A failed check in a table prints the input of its row.
 */
#include "project/VerifyLinks.h"
#include "tests/common/ProgramFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct ExternalCase {
    const char* value;
    bool external;
};

// A single letter before the colon is read as a drive, so "c:/site/a.html" stays a local file
// while "tel:+12345" is external. After its first letter a scheme may also hold digits, plus,
// minus and dot; a blank or a slash before the colon rules it out. A link that begins with two
// slashes names a host and is external without any scheme.
TEST(VerifyLinksTest, AUrlSchemeOfTwoOrMoreCharactersMakesALinkExternal) {
    const ExternalCase cases[] = {
        {"http://example.org/", true},
        {"HTTP://EXAMPLE.ORG/", true},
        {"https://example.org/a.html", true},
        {"Https://example.org/", true},
        {"ftp://example.org/f.zip", true},
        {"mailto:someone@example.org", true},
        {"MAILTO:someone@example.org", true},
        {"javascript:void(0)", true},
        {"data:image/gif;base64,R0lGOD", true},
        {"tel:+12345", true},
        {"svn+ssh://host/repo", true},
        {"x-my.app:thing", true},
        {"//cdn.example.org/lib.js", true},
        {"C:\\site\\a.html", false}, // a drive letter
        {"c:/site/a.html", false},
        {"a.html", false},
        {"pages/a.html", false},
        {"a/b:c.html", false}, // a folder before the colon
        {"1http://x", false},  // a scheme starts with a letter
        {":x.html", false},
        {"my page:2.html", false},
        {"/root/a.html", false},
        {"#top", false},
        {"", false},
    };
    for (const ExternalCase& c : cases)
        EXPECT_EQ(IsExternalLink(c.value), c.external) << c.value;
}

// The file is expected without its query text; the flag tells that there was one.
struct SplitCase {
    const char* value;
    const char* file;
    const char* anchor;
    bool query;
};

// Splitting depends on which extensions count as HTML, so a configuration is loaded first. It is
// empty, and page.php is still expected to count as HTML.
class VerifyLinkSplitTest : public ::testing::Test {
protected:
    VerifyLinkSplitTest() {
        program.WriteConfig("");
        LoadConfig();
    }
    ProgramFolder program;
};

// A hash may be part of a file name, so the text before it decides. In "notes#1.txt" that text is
// "notes", which is no HTML file, and the value stays whole. An empty file part is accepted too:
// "#top" points into the page itself. From "a.html?x=1#top" come the file "a.html", the anchor
// "top" and the query flag.
TEST_F(VerifyLinkSplitTest, TheLastHashSplitsFileAndAnchorOnlyBeforeAnHtmlFile) {
    const SplitCase cases[] = {
        {"a.html", "a.html", "", false},
        {"a.html#top", "a.html", "top", false},
        {"A.HTM#x#y", "A.HTM#x#y", "", false}, // "HTM#x" is no HTML extension
        {"#top", "", "top", false},
        {"#", "", "", false},
        {"", "", "", false},
        {"page.php#a", "page.php", "a", false},
        {"notes#1.txt", "notes#1.txt", "", false},
        {"img.gif#x", "img.gif#x", "", false},
        {"sub/a.html#top", "sub/a.html", "top", false},
        {"a.html?x=1#top", "a.html", "top", true},
        {"style.css?v=2", "style.css", "", true},
        {"?page=2", "", "", true},
    };
    for (const SplitCase& c : cases) {
        const LinkParts parts = SplitLink(c.value);
        EXPECT_EQ(parts.file, c.file) << c.value;
        EXPECT_EQ(parts.anchor, c.anchor) << c.value;
        EXPECT_EQ(parts.query, c.query) << c.value;
    }
}

// The closing slash is dropped only after a closing quote. Quotes are removed only as a matching
// pair, so a lone quote character, which would be its own opening and closing mark, stays as it
// is.
TEST(VerifyLinksTest, ValuesLoseTheirQuotesAndTheXhtmlSlash) {
    const std::pair<const char*, const char*> cases[] = {
        {"\"a.html\"", "a.html"},
        {"'a.html'", "a.html"},
        {"\"logo.gif\"/", "logo.gif"},
        {"'logo.gif'/", "logo.gif"},
        {"a.html", "a.html"},
        {"folder/", "folder/"}, // unquoted: the slash belongs to the value
        {"\"\"", ""},
        {"\"", "\""},
        {"\"a.html", "\"a.html"},
        {"'a\"", "'a\""},
    };
    for (const auto& [written, value] : cases)
        EXPECT_EQ(LinkValue(written), value) << written;
}

// The blanks go after the quotes, tabs and line ends included, while a blank inside the name is
// kept. A value of blanks alone becomes empty.
TEST(VerifyLinksTest, UrlsLoseTheBlanksAroundThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"\" https://example.org/\"", "https://example.org/"},
        {"\"\ta.html \r\n\"", "a.html"},
        {"' a b.html '", "a b.html"},
        {"\"   \"", ""},
        {"a.html", "a.html"},
    };
    for (const auto& [written, value] : cases)
        EXPECT_EQ(UrlValue(written), value) << written;
    // so a spaced external link is external, as the browser takes it
    EXPECT_TRUE(IsExternalLink(UrlValue("\" https://example.org/\"")));
}

// The page is given in key form already, upper case with backslashes; the file is the text as a
// link holds it.
struct KeyCase {
    const char* page;
    const char* file;
    const char* key; // null: not a produced file's name
};

// For the page A\B\C.HTML the folder is A\B; "../x/y.html" goes up to A and gives A\X\Y.HTML. A
// path that climbs above the output folder, starts at a root or ends in a folder has no key.
TEST(VerifyLinksTest, LinksResolveAgainstTheFolderOfThePageOutput) {
    // Percent codes are decoded only when two hex digits follow, so %20 becomes a blank but
    // "a%2x.html" and "a%4" keep their percent sign.
    const KeyCase cases[] = {
        {"INDEX.HTML", "a.html", "A.HTML"},
        {"INDEX.HTML", "Img/Logo.gif", "IMG\\LOGO.GIF"},
        {"INDEX.HTML", "img\\logo.gif", "IMG\\LOGO.GIF"},
        {"INDEX.HTML", "./a.html", "A.HTML"},
        {"INDEX.HTML", "img//logo.gif", "IMG\\LOGO.GIF"},
        {"INDEX.HTML", "img/../a.html", "A.HTML"},
        {"INDEX.HTML", "../a.html", nullptr},
        {"INDEX.HTML", "/a.html", nullptr},
        {"INDEX.HTML", "\\a.html", nullptr},
        {"INDEX.HTML", "img/", nullptr},
        {"INDEX.HTML", "img/.", nullptr},
        {"INDEX.HTML", "..", nullptr},
        {"INDEX.HTML", "my%20page.html", "MY PAGE.HTML"},
        {"INDEX.HTML", "100%.html", "100%.HTML"},
        {"INDEX.HTML", "a%2x.html", "A%2X.HTML"},
        {"INDEX.HTML", "a%4", "A%4"},
        {"DOCS\\PAGE.HTML", "other.html", "DOCS\\OTHER.HTML"},
        {"DOCS\\PAGE.HTML", "../index.html", "INDEX.HTML"},
        {"DOCS\\PAGE.HTML", "../../index.html", nullptr},
        {"A\\B\\C.HTML", "../x/y.html", "A\\X\\Y.HTML"},
    };
    for (const KeyCase& c : cases) {
        std::string key;
        const bool found = LinkKey(c.page, c.file, key);
        EXPECT_EQ(found, c.key != nullptr) << c.page << " " << c.file;
        // A row without a key has no text to compare, and a std::string must not be compared with
        // a null pointer.
        if (found && c.key) {
            EXPECT_EQ(key, c.key) << c.page << " " << c.file;
        }
    }
}

// These results have the form LinkKey gives: "img/Logo.gif" and a link to it both become
// IMG\LOGO.GIF.
TEST(VerifyLinksTest, OutputNamesAreKeyedWithoutCaseAndWithOneSeparator) {
    EXPECT_EQ(OutputKey("Index.html"), "INDEX.HTML");
    EXPECT_EQ(OutputKey("img/Logo.gif"), "IMG\\LOGO.GIF");
    EXPECT_EQ(OutputKey("img\\Logo.gif"), "IMG\\LOGO.GIF");
    EXPECT_EQ(OutputKey(".\\a.html"), "A.HTML");
    // Cyrillic names upper-case by the code page (1251: "я" to "Я").
    EXPECT_EQ(OutputKey("\xFF.html"), "\xDF.HTML");
    // A name no link can reach stays as it is, upper-cased.
    EXPECT_EQ(OutputKey("..\\x.html"), "..\\X.HTML");
}

} // namespace
