/*
 * Checks how TCode turns source lines into command text and a set of labels. AddLine takes the
 * lines one at a time: blank and comment lines keep nothing, while labels are split off and refer
 * to the index of a kept line. Kept lines and source lines are therefore numbered separately, and
 * the tests check how one leads to the other, as well as the place reported when a label is
 * refused.
 */
#include "engine/Code.h"
#include "base/Errors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<TCode> Build(const std::vector<std::string>& lines, int firstLine = 0) {
    auto code = std::make_unique<TCode>(LString("page.zmt"), firstLine);
    for (const std::string& line : lines)
        code->AddLine(LString(line));
    return code;
}

// The error AddLine raises for the last of `lines`.
MError ErrorOf(const std::vector<std::string>& lines, int firstLine = 0) {
    TCode code(LString("page.zmt"), firstLine);
    try {
        for (const std::string& line : lines)
            code.AddLine(LString(line));
    } catch (const MError& error) {
        return error;
    }
    ADD_FAILURE() << "no error";
    // ADD_FAILURE records the failure without leaving the function, so a value still has to be
    // returned.
    return MError(-1);
}

std::vector<std::string> Parameters(const LCaption& caption) {
    std::vector<std::string> names;
    for (int i = 1; i <= caption.Parameters.ItemCount(); ++i)
        names.push_back(caption.Parameters.Item(i).ToStdString());
    return names;
}

TEST(CodeTest, KeepsCommandTextWithItsSourceLineAndColumn) {
    const auto code = Build({"W 1", "", "\tlab:\tW 2", "   S A=1   ", "last:", "   "}, 10);
    ASSERT_EQ(code->LineCount(), 3);
    EXPECT_EQ(code->LineText(0), "W 1");
    EXPECT_EQ(code->LineText(1), "W 2");
    // Counted from the start of the code: 2, not 12, although the first line is 10.
    EXPECT_EQ(code->SourceLine(1), 2);
    EXPECT_EQ(code->Column(1), 6);
    EXPECT_EQ(code->LineText(2), "S A=1");
    EXPECT_EQ(code->Column(2), 3);
    EXPECT_EQ(code->SourceLine(2), 3);
    // An index outside the kept lines gives -1, past the end as well as below 0.
    EXPECT_EQ(code->SourceLine(3), -1);
    EXPECT_EQ(code->Column(-1), -1);
    EXPECT_EQ(code->FirstLine(), 10);
    const LCaption* lab = code->FindLabel("LAB");
    ASSERT_NE(lab, nullptr);
    EXPECT_EQ(lab->Line, 1);
    EXPECT_FALSE(lab->HasParentheses);
    // A label on a line without code refers to the next kept line, here none.
    EXPECT_EQ(code->FindLabel("last")->Line, 3);
}

TEST(CodeTest, CommentsKeepNothingButCountAsLines) {
    const auto code = Build({"; a comment", "lab: ; after the label", "W 1\n"});
    ASSERT_EQ(code->LineCount(), 1);
    EXPECT_EQ(code->LineText(0), "W 1");
    EXPECT_EQ(code->SourceLine(0), 2);
    EXPECT_EQ(code->FindLabel("lab")->Line, 0);
    EXPECT_EQ(Build({"   ; indented, no colon"})->LineCount(), 0);
}

TEST(CodeTest, LabelsWithParameterLists) {
    // %G has no command text and refers to the next kept line, index 2, which comes from &tag(a).
    // Text between the closing parenthesis and the colon, as in C(x)junk, is ignored.
    const auto code =
        Build({"A(x,y2): Q x_y2", "B(): Q 1", "%G:", "&tag(a): W a", "C(x)junk: Q", "plain:W 1"});
    const LCaption* a = code->FindLabel("a");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->HasParentheses);
    EXPECT_EQ(Parameters(*a), (std::vector<std::string>{"x", "y2"}));
    EXPECT_TRUE(code->FindLabel("B")->HasParentheses);
    EXPECT_EQ(code->FindLabel("B")->Parameters.ItemCount(), 0);
    EXPECT_EQ(code->FindLabel("%g")->Line, 2);
    EXPECT_EQ(Parameters(*code->FindLabel("&TAG")), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Parameters(*code->FindLabel("C")), (std::vector<std::string>{"x"}));
    EXPECT_EQ(code->FindLabel("plain"), nullptr); // "plain:W" is one word: code
    EXPECT_EQ(code->LineText(4), "plain:W 1");
}

TEST(CodeTest, EmptyLabelNames) {
    const auto colon = Build({"W 1", ": W 2"});
    ASSERT_NE(colon->FindLabel(""), nullptr);
    EXPECT_EQ(colon->FindLabel("")->Line, 1);
    const auto parameters = Build({"(x): W x"});
    EXPECT_TRUE(parameters->FindLabel("")->HasParentheses);
}

TEST(CodeTest, MalformedLabelsAreSyntaxErrors) {
    // The column is that of the first character that does not fit: in A(x,): it is the closing
    // parenthesis at 4, where a name is due. Indentation counts, so ;x: after two blanks fails at
    // 2.
    const struct {
        const char* line;
        int column;
    } cases[] = {
        {"1a: W 1", 0}, {"  ;x: W 1", 2}, {"a-b: W", 1},  {"A(1): W", 2},
        {"A(x: W", 3},  {"A(x,): W", 4},  {"A(x;y):", 3}, {"\t*:", 1},
    };
    for (const auto& c : cases) {
        const MError error = ErrorOf({"W 0", c.line}, 5);
        EXPECT_EQ(error.Code, Engine::ErrSyntax) << c.line;
        EXPECT_EQ(error.Column, c.column) << c.line;
        // Unlike SourceLine, the line in an error includes the first line: 5 plus index 1.
        EXPECT_EQ(error.Line, 6) << c.line;
        EXPECT_EQ(error.File, "page.zmt");
        EXPECT_TRUE(error.Located);
    }
}

TEST(CodeTest, ALabelDefinedTwiceIsRefusedWithoutRegardToCase) {
    const MError error = ErrorOf({"lab: W 1", "", "  LAB: W 2"});
    EXPECT_EQ(error.Code, Engine::ErrLabelTwice);
    EXPECT_EQ(error.Line, 2);
    EXPECT_EQ(error.Column, 2);
    // The length covers the name together with its colon.
    EXPECT_EQ(error.Length, 4);
}

} // namespace
