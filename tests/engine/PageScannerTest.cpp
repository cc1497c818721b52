/*
 * Compiles small pages in memory and checks either the text they produce or the exact place and
 * code of the error they raise. Compile connects the page lines, a DOC device that collects output
 * lines and the scanner; Placed runs the same path and turns an MError into a string. User tags
 * from DefineTags go into the shared engine state, so they must be registered before the page that
 * uses them and stay for later pages of the same test. Lines and columns in the expected places
 * count from 0.
 */
#include "EngineFixture.h"

#include "common/Messages.h"
#include "engine/DeviceStringList.h"
#include "engine/PageScanner.h"
#include "engine/UserTags.h"

#include <string>
#include <vector>

namespace {

std::vector<LString> Lines(const std::vector<std::string>& lines) {
    std::vector<LString> result;
    for (const std::string& line : lines)
        result.emplace_back(line);
    return result;
}

// Quotes and the absence of blanks around the equals sign matter: the looser spellings in
// TextAndTagsAreCopied are copied as text.
const char* const ScriptTag = "<SCRIPT LANGUAGE=\"ZIMRA\">";

class PageScannerTest : public EngineTest {
protected:
    // Compiles the page into "DOC" as a compile does; gives the output lines
    // joined with LF.
    std::string Compile(const std::vector<std::string>& page,
                        Engine::CancelCheck cancel = nullptr) {
        const std::vector<LString> source = Lines(page);
        std::vector<LString> output;
        auto device = std::make_unique<DeviceStringList>(output);
        // The reference is taken before the pointer is moved away, since the scanner still needs
        // the device afterwards.
        Device& doc = *device;
        Engine::AddOutputDevice(LString("DOC"), std::move(device));
        Engine::PageScanner scanner(source, doc, LString("page.zmt"));
        try {
            Engine::CompilePage(scanner, std::move(cancel));
        } catch (...) {
            // Devices are reset on both ways out, before the local output list goes out of scope
            // and before a later Compile adds DOC again.
            Engine::ResetDevices();
            throw;
        }
        Engine::ResetDevices();
        std::string joined;
        // No output lines and one empty line both give an empty string, so a test cannot tell them
        // apart.
        for (size_t i = 0; i < output.size(); ++i)
            joined += (i ? "\n" : "") + output[i].ToStdString();
        return joined;
    }
    // The error of a page as "file:line:column:length code".
    std::string Placed(const std::vector<std::string>& page, Engine::CancelCheck cancel = nullptr) {
        try {
            Compile(page, std::move(cancel));
        } catch (const MError& error) {
            return error.File.ToStdString() + ":" + std::to_string(error.Line) + ":" +
                   std::to_string(error.Column) + ":" + std::to_string(error.Length) + " " +
                   std::to_string(error.Code);
        }
        return "no error";
    }
    // Registers the user tags of these module lines (file TAGS.RM).
    static void DefineTags(const std::vector<std::string>& lines) {
        Engine::BuildModule(LString("TAGS.RM"), Lines(lines));
    }
};

TEST_F(PageScannerTest, TextAndTagsAreCopied) {
    // Blanks just inside the angle brackets are dropped, even in an empty tag, and a quoted ">"
    // does not end a tag. A "<" that is never closed is plain text. With two LANGUAGE attributes
    // the first decides, so the one starting with JS is copied.
    const struct {
        std::vector<std::string> page;
        const char* output;
    } cases[] = {
        {{}, ""},
        {{"abc", "", "def"}, "abc\n\ndef"},
        {{"a< B  >c"}, "a<B>c"},
        {{"<P>x</P> <BR>"}, "<P>x</P> <BR>"},
        {{"a<B", "C>d"}, "a<B\nC>d"},
        {{"<A HREF=\">\">x"}, "<A HREF=\">\">x"},
        {{"<A T=\"x", "y>z\">w"}, "<A T=\"x\ny>z\">w"},
        {{"a<b c"}, "a<b c"},
        {{"a<b", "c"}, "a<b\nc"},
        {{"a < > b"}, "a <> b"},
        {{"x>y"}, "x>y"},
        {{"<SCRIPT LANGUAGE=ZIMRA>", "W 1", "</SCRIPT>"},
         "<SCRIPT LANGUAGE=ZIMRA>\nW 1\n</SCRIPT>"},
        {{"<SCRIPT>", "W 1", "</SCRIPT>"}, "<SCRIPT>\nW 1\n</SCRIPT>"},
        {{"<SCRIPT LANGUAGE=\"JS\" LANGUAGE=\"ZIMRA\">"},
         "<SCRIPT LANGUAGE=\"JS\" LANGUAGE=\"ZIMRA\">"},
        {{"<SCRIPT LANGUAGE = \"ZIMRA\">"}, "<SCRIPT LANGUAGE = \"ZIMRA\">"},
        {{"<SCRIPTS LANGUAGE=\"ZIMRA\">"}, "<SCRIPTS LANGUAGE=\"ZIMRA\">"},
    };
    // An empty page has no first line, and front() on it would be undefined.
    for (const auto& c : cases)
        EXPECT_EQ(Compile(c.page), c.output) << (c.page.empty() ? "" : c.page.front());
}

TEST_F(PageScannerTest, ScriptBlocksRunWhereTheyStand) {
    // The rest of the opening line is dropped, while text after the closing tag continues the
    // output. Q ends its block early, so "W 2" does not run. Variables outlive a block: X set to 1
    // in the first prints 2 in the second. An opening tag broken over two lines is copied with its
    // code.
    const struct {
        std::vector<std::string> page;
        const char* output;
    } cases[] = {
        {{"a<SCRIPT LANGUAGE=\"ZIMRA\">dropped", " W \"b\"", "</SCRIPT>c"}, "abc"},
        {{"<script language=\"zimra\">", "W 1", "</script>"}, "1"},
        {{"<Script Type=\"x\" Language=\"Zimra\">", "W 2,!,3", "</SCRIPT>"}, "2\n3"},
        {{"<SCRIPT", "LANGUAGE=\"ZIMRA\">", "W 1", "</SCRIPT>"},
         "<SCRIPT\nLANGUAGE=\"ZIMRA\">\nW 1\n</SCRIPT>"},
        {{ScriptTag, "W 1 Q", "W 2", "</SCRIPT>after"}, "1after"},
        {{ScriptTag, "S X=1", "</SCRIPT>", ScriptTag, "W X+1", "</SCRIPT>"}, "\n2"},
        {{ScriptTag, "; comment", "L: W \"l\"", "</SCRIPT>x</SCRIPT>y"}, "lx</SCRIPT>y"},
        {{ScriptTag, "</SCRIPT>"}, ""},
        {{"<P>", ScriptTag, "F I=1:1:3 W \"<LI>\",I,!", "</SCRIPT></P>"},
         "<P>\n<LI>1\n<LI>2\n<LI>3\n</P>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Compile(c.page), c.output) << c.page.front() << " / " << c.page[1];
}

TEST_F(PageScannerTest, AScriptWithoutItsClosingLineIsError13AtItsTag) {
    const std::string opening = std::string("b") + ScriptTag;
    // The place covers the whole line from column 0, not just the tag: "b" and the 25 characters
    // of the tag give a length of 26.
    const std::string at = "page.zmt:1:0:" + std::to_string(opening.size()) + " 13";
    EXPECT_EQ(Placed({"a", opening, "W 1"}), at);
    // An indented closing line is code.
    EXPECT_EQ(Placed({"a", opening, "W 1", " </SCRIPT>"}), at);
    EXPECT_EQ(Placed({"a", opening, "W 1", "</SCRIPT x>"}), at);
    EXPECT_EQ(Placed({"a", opening}), at);
}

TEST_F(PageScannerTest, ErrorsInScriptBlocksArePlacedByTheirLines) {
    EXPECT_EQ(Placed({"x", ScriptTag, "", "  W Y", "</SCRIPT>"}), "page.zmt:3:4:1 3");
    EXPECT_EQ(Placed({ScriptTag, "1: W 1", "</SCRIPT>"}), "page.zmt:1:0:1 0");
    EXPECT_EQ(Placed({ScriptTag, "&T: W 1", "&", "W Y", "</SCRIPT>"}), "page.zmt:3:2:1 3");
}

TEST_F(PageScannerTest, UserTagsDefinedInAScriptWorkFurtherDown) {
    // The first hello is copied because its definition comes later. After the block the name
    // matches in either case, and WHO=1+1 is evaluated before the call, giving "Hi 2".
    EXPECT_EQ(Compile({"<hello who=\"early\">", ScriptTag, "&HELLO(WHO): W \"Hi \",WHO", "&",
                       "</SCRIPT>", "<hello who=\"Bob\">!", "[< Hello  WHO=1+1 >]"}),
              "<hello who=\"early\">\n\nHi Bob!\n[Hi 2]");
}

TEST_F(PageScannerTest, AnUnclosedDefinitionInAScriptIsError13AtItsFirstLine) {
    // The place spans the definition's first line, 7 characters here. A definition without its
    // colon is the same error even when "&" closes it.
    EXPECT_EQ(Placed({ScriptTag, "W 1", "&T: W 1", "</SCRIPT>"}), "page.zmt:2:0:7 13");
    EXPECT_EQ(Placed({ScriptTag, "&T W 1", "&", "</SCRIPT>"}), "page.zmt:1:0:6 13");
}

TEST_F(PageScannerTest, UserTagsBindTheirAttributesByName) {
    // Order and case of the attributes do not matter, and attributes without a matching parameter,
    // as on N, are accepted. "<N/>" is not taken as the tag N and is copied.
    DefineTags({"&T(A,B): W A,\"-\",B", "&", "&N: W \"n\"", "&", "&X(X): W X", "&"});
    EXPECT_EQ(Compile({"<T B=2 A=1>"}), "1-2");
    EXPECT_EQ(Compile({"<T A=\"a>b\" B=\"\">"}), "a>b-");
    EXPECT_EQ(Compile({"<t a=1 b=2>"}), "1-2");
    EXPECT_EQ(Compile({"<x x=5>"}), "5");
    // A name given twice: the later value stands.
    EXPECT_EQ(Compile({"<X X=5X=6>"}), "6");
    EXPECT_EQ(Compile({"x<N>y", "<N A=1 B=2>", "<N/>"}), "xny\nn\n<N/>");
    // The values are expressions evaluated where the tag stands.
    EXPECT_EQ(Compile({ScriptTag, "S V=\"v\"", "</SCRIPT><X X=V_2>"}), "v2");
    // B is not given, so it is undefined when the tag's code reaches it at column 17; the error
    // names the module and not the page.
    EXPECT_EQ(Placed({"<T A=1>"}), "TAGS.RM:0:17:1 3");
}

TEST_F(PageScannerTest, AttributeErrorsArePlacedInTheTag) {
    DefineTags({"&T: W 1", "&"});
    // Columns count in the page line as written, including blanks that output would drop. An
    // attribute without "=" is marked at its name, and a missing operand at the position after
    // "+", with length 0.
    EXPECT_EQ(Placed({"xx<T A>"}), "page.zmt:0:5:1 0");
    EXPECT_EQ(Placed({"xx<T A=1+>"}), "page.zmt:0:9:0 0");
    EXPECT_EQ(Placed({"xx<T A=B>"}), "page.zmt:0:7:1 3");
    EXPECT_EQ(Placed({"xx<  T  A=1 B>"}), "page.zmt:0:12:1 0");
    EXPECT_EQ(Placed({"", "<T A=~L>"}), "page.zmt:1:6:1 1");
    // A tag over two lines: the line end stops the attributes; a place on
    // the second line counts from its start.
    EXPECT_EQ(Placed({"<T A=1", "B=2>"}), "page.zmt:0:6:1 0");
    EXPECT_EQ(Placed({"<T A=\"x", "y\" B>"}), "page.zmt:1:3:1 0");
}

TEST_F(PageScannerTest, ErrorsOfModulesCalledByAttributesArePlacedAtTheCallAndNameTheirPlace) {
    DefineTags({"&T(A): W A", "&"});
    ProvideModules({{"M2", {"F(): Q 1", "G(): Q 1/0", "H(): Q ~G^M3()+1"}},
                    {"M3", {"G(): S X=1", "  S Z=2", "  Q X+Y"}}});
    const struct {
        const char* tag;
        const char* placed;
        const char* inner;
    } cases[] = {
        {"<T A=~G^M2()>", "page.zmt:0:6:6 12", "(M2.RM:2:10)"},
        {"xx<T A=1+~G^M2()>", "page.zmt:0:10:6 12", "(M2.RM:2:10)"},
        {"<T A=~H^M2()>", "page.zmt:0:6:6 3", "(M3.RM:3:7)"},
        {"<T A=~F^M2()_~H^M2()>", "page.zmt:0:14:6 3", "(M3.RM:3:7)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Placed({c.tag}), c.placed) << c.tag;
        try {
            // The page is compiled again because Placed gives back only text and the message of
            // the error is needed.
            Compile({c.tag});
        } catch (const MError& error) {
            const std::string message = error.Message().ToStdString();
            EXPECT_EQ(message.substr(message.size() - std::string(c.inner).size()), c.inner)
                << c.tag << ": " << message;
        }
    }
    // The module's values still reach the tag.
    EXPECT_EQ(Compile({"<T A=~F^M2()>"}), "1");
}

TEST_F(PageScannerTest, AtMost49AttributeValues) {
    DefineTags({"&T: W \"t\"", "&"});
    std::string tag = "<T";
    for (int i = 1; i <= 49; ++i)
        tag += " A" + std::to_string(i) + "=" + std::to_string(i);
    EXPECT_EQ(Compile({tag + ">"}), "t");
    tag += " A50=50";
    // The closing ">" is not yet in the string, so the last two characters are the value 50, and
    // the error marks exactly them.
    const std::string at = "page.zmt:0:" + std::to_string(tag.size() - 2) + ":2 7";
    EXPECT_EQ(Placed({tag + ">"}), at);
}

TEST_F(PageScannerTest, ErrorsInATagsCodeKeepTheirPlaceUnlessShowUserTagExists) {
    DefineTags({"&T: W X", "&", "&P(A): W X", "&"});
    EXPECT_EQ(Placed({"ab<T  x=1>"}), "TAGS.RM:0:6:1 3");
    // T has no parentheses and runs in the scope of the page, so it finds the variable set in the
    // root. The error then covers the whole tag, 8 characters from column 2, and keeps its code.
    Engine::State().Scopes.Root().Set("$SHOWUSERTAG", LString("1"));
    EXPECT_EQ(Placed({"ab<T  x=1>"}), "page.zmt:0:2:8 3");
    EXPECT_EQ(Placed({"", "ab< T >"}), "page.zmt:1:2:5 3");
    // A tag with parentheses runs in its own scope, which does not have it.
    EXPECT_EQ(Placed({"ab<P A=1>"}), "TAGS.RM:2:9:1 3");
}

TEST_F(PageScannerTest, ShowUserTagIsLookedUpInTheScopeCurrentWhenTheErrorArrives) {
    DefineTags({"&P(A): W X", "&", "&Q(A): D L(1)", "L(B): W X", "&"});
    // The cancel check runs inside the tag's code: there it sets the
    // variable in the scope that is current.
    const Engine::CancelCheck mark = [] {
        Engine::Interpreter& in = Engine::State();
        // At depth 2 the tag's own scope is current. P fails there and finds the variable; Q calls
        // L, which fails one scope deeper, where the variable is not found.
        if (in.Scopes.Depth() == 2)
            in.Scopes.Current().Set("$SHOWUSERTAG", LString("1"));
        return false;
    };
    EXPECT_EQ(Placed({"<P A=1>"}, mark), "page.zmt:0:0:7 3");
    // An error inside a deeper call arrives in that call's scope.
    EXPECT_EQ(Placed({"<Q A=1>"}, mark), "TAGS.RM:3:8:1 3");
}

TEST_F(PageScannerTest, TheCancelCheckIsPolledBeforeEachTag) {
    int polls = 0;
    // The comma expression counts the poll and yields false, so nothing is cancelled. Three tags
    // give three polls, and the text line adds none.
    EXPECT_EQ(Compile({"<a>", "text", "<b><c>"}, [&] { return ++polls, false; }),
              "<a>\ntext\n<b><c>");
    EXPECT_EQ(polls, 3);
    polls = 0;
    try {
        // Cancelling between tags raises a plain Exception with message 65, not an MError, which
        // would carry a place and a code.
        Compile({"<a>", "<b>", "<c>"}, [&] { return ++polls == 2; });
        FAIL();
    } catch (const MError&) {
        FAIL();
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), Mes(65));
    }
    // Code on the page polls it too, and stops with error 11.
    polls = 0;
    // An F without arguments loops without end, so only the cancel check can stop it.
    EXPECT_EQ(Placed({ScriptTag, "F  ", "</SCRIPT>"}, [&] { return ++polls > 100; }),
              "page.zmt:1:0:1 11");
}

} // namespace
