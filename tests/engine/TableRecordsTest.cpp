/*
 * Checks that table descriptions, record keys and record values survive the trip to text and back,
 * without opening a table. A root value such as ^Prop/0;/Name*Phone is parsed into a
 * TableStructure, and that structure then decides how JoinRecord and SplitRecord treat a value.
 * Refusals are tested beside the round trips, because text that is wrongly accepted could not be
 * read back as it was written.
 */
#include "engine/TableRecords.h"

#include <gtest/gtest.h>

namespace {

const LString Sep(1, '\x01');

// Puts byte 1 between subscripts, with none at either end: {"1", "b"} gives 1, byte 1, b. The
// flag, rather than a test for an empty key, keeps the separator after an empty first subscript.
LString Key(std::initializer_list<const char*> subscripts) {
    LString key;
    bool first = true;
    for (const char* s : subscripts) {
        if (!first)
            key += '\x01';
        first = false;
        key += s;
    }
    return key;
}

TEST(TableStructureTest, DescriptionsAreWrittenAndReadBack) {
    EXPECT_EQ(FormatTableStructure(0, ";", {"Name", "Phone"}), "^Prop/0;/Name*Phone");
    // Type 1 leaves the delimiter out of the text, even when one is passed.
    EXPECT_EQ(FormatTableStructure(1, "*", {"A"}), "^Prop/1/A");
    EXPECT_EQ(FormatTableStructure(0, "*", {}), "^Prop/0*");

    const LString delimited = "^Prop/0;/Name*Phone";
    const TableStructure d = ParseTableStructure(&delimited);
    EXPECT_EQ(d.Type, TableStructure::Delimited);
    EXPECT_EQ(d.Delimiter, ";");
    ASSERT_EQ(d.Fields.size(), 2u);
    EXPECT_EQ(d.Fields[1], "Phone");
    EXPECT_EQ(d.DataColumns(), 2);

    struct Case {
        const char* root;
        int type;
        int columns;
    };
    // The prefix must end at the slash, so ^Propx is ordinary data with one column. A correct
    // prefix with type 7 is Unknown instead and offers no columns.
    for (const Case& c : {Case{"^Prop/1/A*B*C", TableStructure::Packed, 3},
                          Case{"^Prop/0*", TableStructure::Delimited, 0},
                          Case{"plain value", TableStructure::FreeForm, 1},
                          Case{"^Propx/1/A", TableStructure::FreeForm, 1},
                          Case{"^Prop/7/A", TableStructure::Unknown, 0}}) {
        const LString root = c.root;
        const TableStructure s = ParseTableStructure(&root);
        EXPECT_EQ(s.Type, c.type) << c.root;
        EXPECT_EQ(s.DataColumns(), c.columns) << c.root;
    }
    // A null root value counts as free form, not as an error.
    EXPECT_EQ(ParseTableStructure(nullptr).Type, TableStructure::FreeForm);
}

TEST(TableStructureTest, NewTableRefusesUnsafeDelimitersAndFieldNames) {
    EXPECT_EQ(CheckNewTable(0, ";", {"Name", "Phone"}), nullptr);
    EXPECT_EQ(CheckNewTable(1, "", {"Name"}), nullptr); // no delimiter needed
    EXPECT_STREQ(CheckNewTable(0, "", {"Name"}), "TableBadDelimiter");
    EXPECT_STREQ(CheckNewTable(0, "a/b", {"Name"}), "TableBadDelimiter");
    // The star separates names and the slash separates parts of the description, so neither may
    // occur in a name. The bad name comes second to prove that checking goes past the first.
    for (const char* bad : {"a*b", "a/b", ""})
        EXPECT_STREQ(CheckNewTable(1, "", {"ok", bad}), "TableBadFieldName") << bad;
}

TEST(TableStructureTest, DialogTableNamesAreNamesOnly) {
    for (const char* good : {"a", "Phones", "%lib2", "x1y"})
        EXPECT_TRUE(IsTableNameForDialog(good)) << good;
    for (const char* bad : {"", "%", "1a", "a b", "../x", "a.b", "%%a", "a\xe0"})
        EXPECT_FALSE(IsTableNameForDialog(bad)) << bad;
}

TEST(RecordIndexTest, KeysAreShownAndParsedBack) {
    struct Case {
        LString key;
        const char* shown;
    };
    // Numbers are shown bare and other text in quotes, with inner quotes doubled. A comma inside
    // quotes belongs to the subscript, so "x,y" stays one.
    for (const Case& c :
         {Case{Key({"a"}), "\"a\""}, Case{Key({"1", "b"}), "1,\"b\""}, Case{Key({"-5"}), "-5"},
          Case{Key({"say \"hi\""}), "\"say \"\"hi\"\"\""}, Case{Key({"x,y"}), "\"x,y\""}}) {
        EXPECT_EQ(FormatRecordIndex(c.key.View()), c.shown);
        LString key;
        ASSERT_TRUE(ParseRecordIndex(LString(c.shown), key)) << c.shown;
        EXPECT_EQ(key, c.key) << c.shown;
    }
    for (const char* bad : {"", "a", "\"a", "1,", ",1", "\"\"", "1x", "\"a\"b", "1,,2", "--1"}) {
        LString key = "unchanged";
        EXPECT_FALSE(ParseRecordIndex(LString(bad), key)) << bad;
    }
}

TEST(RecordValueTest, ColumnsSplitAndJoinByTheRecordType) {
    const LString delimitedRoot = "^Prop/0;/Name*Phone";
    const TableStructure delimited = ParseTableStructure(&delimitedRoot);
    LString value;
    ASSERT_TRUE(JoinRecord(delimited, {"x", "y"}, value));
    EXPECT_EQ(value, "x;y");
    EXPECT_EQ(SplitRecord(delimited, value), (std::vector<LString>{"x", "y"}));
    // A field holding the delimiter would not read back: refused.
    EXPECT_FALSE(JoinRecord(delimited, {"x;z", "y"}, value));
    // A refused join leaves the output as the earlier successful call set it.
    EXPECT_EQ(value, "x;y");

    const LString packedRoot = "^Prop/1/A*B";
    const TableStructure packed = ParseTableStructure(&packedRoot);
    // Packed fields may hold any such delimiter, and an empty last field must still come back as a
    // column.
    ASSERT_TRUE(JoinRecord(packed, {"a;b", ""}, value));
    EXPECT_EQ(SplitRecord(packed, value), (std::vector<LString>{"a;b", ""}));

    const TableStructure free = ParseTableStructure(nullptr);
    ASSERT_TRUE(JoinRecord(free, {"whole;text"}, value));
    EXPECT_EQ(value, "whole;text");
    EXPECT_EQ(SplitRecord(free, value), (std::vector<LString>{"whole;text"}));
}

} // namespace
