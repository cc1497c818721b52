/*
 * Checks how a page's charset declaration is found, replaced and used to recode the page through
 * 256-byte tables. The fixture configures windows-1251 as the program's own set and puts a KOI8-R
 * table into the program folder, to which some tests add files. A table maps a byte of the foreign
 * set to one of the program's set, so reading a page needs the table as it stands and writing one
 * needs its inverse. Further tests examine the shipped tables and switch the program's code page.
 */
#include "html/Charset.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "common/Config.h"
#include "platform/FileSystem.h"
#include "tests/common/ProgramFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using ::testing::HasSubstr;

namespace {

// 1251 and KOI8-R bytes of the same Cyrillic word ("Привет").
const std::string Privet1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
const std::string PrivetKoi8 = "\xF0\xD2\xC9\xD7\xC5\xD4";

std::string ShippedTable(const std::string& relative) {
    LString bytes;
    // EXPECT_TRUE is used because the ASSERT macros need a function that returns void.
    EXPECT_TRUE(platform::ReadWholeFile(
        platform::FromNativePath(std::string(ZIMRA_SOURCE_DATA) + "/" + relative), bytes))
        << relative;
    return bytes.ToStdString();
}

class CharsetTest : public ::testing::Test {
protected:
    CharsetTest() {
        // The configuration must be on disk before LoadConfig reads it. The table goes straight
        // into the program folder, which is where tables are looked up while windows-1251 is the
        // program's set.
        program.WriteConfig("CharSet=windows-1251\r\n");
        LoadConfig();
        program.folder.Write("koi8-r.chs", ShippedTable("koi8-r.chs"));
    }

    ProgramFolder program;
};

struct DeclarationCase {
    const char* text;
    const char* declared; // nullptr: none
};

TEST_F(CharsetTest, TheFirstContentTypeMetaDeclaresTheSet) {
    // Note the difference at the end of a text: "charset=" followed by a quote declares an empty
    // name, while "charset=" followed by nothing but blanks declares none.
    const DeclarationCase cases[] = {
        {"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=koi8-r\">", "koi8-r"},
        {"<meta http-equiv=content-type content=\"text/html; CharSet=KOI8-R\">", "KOI8-R"},
        {"<meta http-equiv=\" Content-Type \" content=\"text/html; charset =  \t koi8-r\">",
         "koi8-r"},
        {"<meta content=\"text/html; charset=koi8-r\" http-equiv=\"Content-Type\">", "koi8-r"},
        // Other META tags and comments do not count.
        {"<meta name=\"keywords\" content=\"charset=x\"><!-- <meta http-equiv=\"Content-Type\" "
         "content=\"charset=y\"> --><meta http-equiv=\"Content-Type\" content=\"charset=cp866\">",
         "cp866"},
        {"<meta http-equiv=\"refresh\" content=\"5; charset=x\">"
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-5\">",
         "iso-8859-5"},
        // The name runs to the first blank, double quote or ">" ...
        {"<meta http-equiv=Content-Type content=text/html;charset=koi8-r>", "koi8-r"},
        {"<meta http-equiv=Content-Type content=\"charset=koi8-r\nrest\">", "koi8-r"},
        // ... or to the end of the text.
        {"<meta http-equiv=Content-Type content=x> charset=koi8-r", "koi8-r"},
        // An empty name is a name.
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=\">", ""},
        // The first content-type META decides, even without a set.
        {"<meta http-equiv=\"Content-Type\" content=\"text/html\">", nullptr},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset\">", nullptr},
        {"<meta http-equiv=\"Content-Type\">", nullptr},
        {"<html><body>charset=koi8-r</body></html>", nullptr},
        {"<meta http-equiv=\"Content-Type\" content=\"charset=   ", nullptr},
        {"", nullptr},
    };
    for (const DeclarationCase& c : cases) {
        int start = 0, length = 0;
        const LString text(c.text);
        const bool found = FindDeclaredCharset(text, start, length);
        EXPECT_EQ(found, c.declared != nullptr) << c.text;
        // Keeps a null declared out of the comparison when a set is found unexpectedly; the
        // EXPECT_EQ above has reported that case and let the loop go on.
        if (found && c.declared) {
            EXPECT_EQ(text.SubString(start, length), c.declared) << c.text;
        }
        // Without a declaration DeclaredCharset falls back to windows-1251, but a declared empty
        // name is returned as it is.
        EXPECT_EQ(DeclaredCharset(text), c.declared ? c.declared : "windows-1251") << c.text;
    }
}

TEST_F(CharsetTest, ReplacingTheDeclaredSetNeedsADelimiterAfterIt) {
    LString page("<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                 "charset=windows-1251\"></head>");
    EXPECT_TRUE(ReplaceDeclaredCharset(page, "koi8-r"));
    EXPECT_EQ(page, "<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                    "charset=koi8-r\"></head>");

    // An empty name can be replaced too: the quote right after "=" serves as the delimiter, and
    // the new name goes in between.
    LString empty("<meta http-equiv=\"Content-Type\" content=\"charset=\">");
    EXPECT_TRUE(ReplaceDeclaredCharset(empty, "cp866"));
    EXPECT_EQ(empty, "<meta http-equiv=\"Content-Type\" content=\"charset=cp866\">");

    // The first text ends right after the name, so no delimiter follows, although
    // FindDeclaredCharset accepts the same text. The other two declare no set. In each case false
    // must come with an untouched text.
    for (const char* unchanged :
         {"<meta http-equiv=Content-Type content=x> charset=koi8-r", "<p>charset=koi8-r</p>",
          "<meta http-equiv=\"Content-Type\" content=\"text/html\">"}) {
        LString text(unchanged);
        EXPECT_FALSE(ReplaceDeclaredCharset(text, "cp866")) << unchanged;
        EXPECT_EQ(text, unchanged);
    }
}

TEST_F(CharsetTest, ATableLoadsOnlyWhenItHasExactly256Bytes) {
    LString table;
    ASSERT_TRUE(LoadCharsetTable("KOI8-R", table));
    EXPECT_EQ(table.ToStdString(), ShippedTable("koi8-r.chs"));

    // A missing file is reported by false, and table, which still holds the KOI8-R bytes from
    // above, must be emptied.
    EXPECT_FALSE(LoadCharsetTable("mac-thai", table));
    EXPECT_TRUE(table.IsEmpty());

    // A file that exists with a wrong size is an error rather than a missing table, and the
    // exception must name it. The sizes cover an empty file, one byte to either side of 256 and a
    // far longer file.
    for (const size_t size : {0u, 1u, 255u, 257u, 100000u}) {
        program.folder.Write("odd.chs", std::string(size, 'x'));
        try {
            LoadCharsetTable("odd", table);
            ADD_FAILURE() << size << " bytes were accepted";
        } catch (const Exception& error) {
            EXPECT_THAT(error.Message().ToStdString(), HasSubstr("odd.chs")) << size;
        }
    }

    // A folder bearing the table's name exists but cannot be read as a file, so it raises EDos
    // instead of counting as missing.
    std::filesystem::create_directory(program.folder.Native("folder.chs"));
    EXPECT_THROW(LoadCharsetTable("folder", table), EDos);
}

TEST_F(CharsetTest, OnlyPlainNamesReachTheDisk) {
    // A table beside the program folder, reachable only through a path.
    ScratchFolder outside;
    // The file has the right size for a table, so a refusal below comes from the name and not from
    // the content.
    outside.Write("evil.chs", std::string(256, 'E'));
    const std::string relative =
        "..\\" + platform::ExtractName(outside.ProgramPath()).ToStdString();
    // These names are empty or hold a path separator, a drive colon, a blank, a quote, a letter
    // outside ASCII or a zero byte. The last one needs its explicit length of 8, since the literal
    // would otherwise end at the zero.
    const std::string names[] = {"",
                                 "..\\evil",
                                 relative + "\\evil",
                                 "../evil",
                                 "a/b",
                                 "koi8-r ",
                                 "koi8-r\"",
                                 "C:evil",
                                 "\xEA\xEE\xE8",
                                 std::string("koi8-r\0x", 8)};
    for (const std::string& name : names) {
        // Starting with a non-empty table makes the check below prove that a refused name clears
        // it.
        LString table("x");
        EXPECT_FALSE(IsPlainCharsetName(LString(name))) << name;
        EXPECT_FALSE(LoadCharsetTable(LString(name), table)) << name;
        EXPECT_TRUE(table.IsEmpty());
    }
    // Letters of either case, digits, "-", "_" and "." are accepted, and even a name made of dots
    // alone passes.
    for (const char* name : {"koi8-r", "ISO-8859-5", "x_y.z", "cp866", "..."})
        EXPECT_TRUE(IsPlainCharsetName(name)) << name;
}

TEST_F(CharsetTest, TheInvertedTableMapsBackAndNeverProducesZero) {
    // The file maps i to 255 - i, a mapping that is its own inverse, so the expected values below
    // differ from it just where the two altered bytes take effect.
    std::string file(256, '\0');
    for (int i = 0; i < 256; ++i)
        file[i] = static_cast<char>(255 - i);
    file[10] = 0;   // no counterpart
    file[20] = 'A'; // a second code for 'A' (190 maps there too): the later one wins
    const LString inverted = InvertCharsetTable(LString(file));
    ASSERT_EQ(inverted.Length(), 256);
    // LString counts from 1, so the entry for a code stands at 1 + code. Zero stays zero although
    // bytes 10 and 255 both map to it. Byte 30 maps to 225, so entry 225 leads back to 30.
    EXPECT_EQ(static_cast<unsigned char>(inverted[1 + 0]), 0);
    EXPECT_EQ(static_cast<unsigned char>(inverted[1 + 255 - 30]), 30);
    EXPECT_EQ(static_cast<unsigned char>(inverted[1 + 'A']), 190);
    // 245 (255 - 10) is produced by no byte of the file any more: identity.
    EXPECT_EQ(static_cast<unsigned char>(inverted[1 + 245]), 245);

    // The length of 4 keeps the leading zero byte. Zero stays, 1 becomes 254 (FE), and "z", which
    // is 122, becomes 133 (85).
    LString text("\x00\x01zz", 4);
    text.Recode(inverted);
    EXPECT_EQ(text.ToStdString(), std::string("\x00\xFE\x85\x85", 4));
}

TEST_F(CharsetTest, HtmlOutputIsRecodedIntoItsDeclaredSetAndBack) {
    const std::string head = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
    LString page(head + "koi8-r\"><p>" + Privet1251 + " 1-2</p>");
    EXPECT_TRUE(RecodeToDeclaredCharset(page));
    // The tag keeps its bytes, being ASCII, so the declaration still says koi8-r and the way back
    // finds the same table.
    EXPECT_EQ(page.ToStdString(), head + "koi8-r\"><p>" + PrivetKoi8 + " 1-2</p>");
    EXPECT_TRUE(RecodeFromDeclaredCharset(page));
    EXPECT_EQ(page.ToStdString(), head + "koi8-r\"><p>" + Privet1251 + " 1-2</p>");

    // The program's own set is never recoded, even when a table of that
    // name exists; a set without a table, or not a plain name, neither.
    program.folder.Write("windows-1251.chs", ShippedTable("koi8-r.chs"));
    for (const std::string name : {"windows-1251", "koi8-u", "..\\koi8-r", "koi8-r\\"}) {
        LString other(head + name + "\"><p>" + Privet1251 + "</p>");
        const LString before = other;
        EXPECT_FALSE(RecodeToDeclaredCharset(other)) << name;
        EXPECT_EQ(other, before);
    }
    LString undeclared("<p>" + Privet1251 + "</p>");
    EXPECT_FALSE(RecodeToDeclaredCharset(undeclared));
}

// The shipped tables, read as the program reads them, against the code
// pages' own Unicode mapping.
TEST(ShippedCharsetTest, EveryTableMapsTheCyrillicAlphabet) {
    // Each table yields a windows-1251 byte, which this code page turns into Unicode: entry 0xC1
    // of koi8-r.chs must lead to U+0430.
    const CodePage& program = *CodePage::Find("windows-1251");
    struct Sample {
        const char* table;
        unsigned char code; // of the small letter "а" in the set
    };
    const Sample samples[] = {
        {"koi8-r.chs", 0xC1},     {"koi8-u.chs", 0xC1},         {"cp866.chs", 0xA0},
        {"iso-8859-5.chs", 0xD0}, {"x-mac-cyrillic.chs", 0xE0},
    };
    for (const Sample& sample : samples) {
        const std::string table = ShippedTable(sample.table);
        ASSERT_EQ(table.size(), 256u) << sample.table;
        EXPECT_EQ(program.ToUnicode(static_cast<unsigned char>(table[sample.code])), u'\u0430')
            << sample.table;
        // ASCII must map to itself, or a recode would damage the markup and the declaration in it.
        for (int i = 1; i < 128; ++i)
            EXPECT_EQ(static_cast<unsigned char>(table[i]), i) << sample.table << " " << i;
        EXPECT_EQ(table[0], 0);
    }
    const std::string latin = ShippedTable("charsets/windows-1252/iso-8859-15.chs");
    ASSERT_EQ(latin.size(), 256u);
    // The euro sign: 0xA4 in ISO-8859-15, 0x80 in windows-1252.
    EXPECT_EQ(static_cast<unsigned char>(latin[0xA4]), 0x80);
    EXPECT_EQ(
        static_cast<unsigned char>(ShippedTable("charsets/windows-1252/iso-8859-1.chs")[0xE9]),
        0xE9);
}

TEST_F(CharsetTest, AnotherProgramCodePageReadsItsOwnTables) {
    program.folder.Write("charsets/windows-1252/iso-8859-15.chs",
                         ShippedTable("charsets/windows-1252/iso-8859-15.chs"));
    // Names are listed without ".chs" and from one folder: the table just written into the
    // subfolder does not appear yet.
    EXPECT_EQ(CharsetNames(), std::vector<LString>{"koi8-r"});
    // The selected code page outlives this call, so it is set back below. The checks in between
    // are EXPECTs, which do not end the test, so a failed one cannot skip the reset.
    CodePage::Select("windows-1252");
    EXPECT_EQ(CharsetFolder(), ProgramDir() + "\\charsets\\windows-1252");
    EXPECT_EQ(CharsetNames(), std::vector<LString>{"iso-8859-15"});
    LString table;
    // The file koi8-r.chs still lies in the program folder, but it is not looked for there while
    // windows-1252 is selected.
    EXPECT_FALSE(LoadCharsetTable("koi8-r", table));
    EXPECT_TRUE(LoadCharsetTable("iso-8859-15", table));
    CodePage::Select("windows-1251");
    EXPECT_EQ(CharsetFolder(), ProgramDir());
}

} // namespace
