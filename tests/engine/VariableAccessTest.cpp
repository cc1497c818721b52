/*
 * Runs statements against tables held in memory and checks that names starting with ^ reach the
 * table store while other names use the interpreter's scopes. Tests mix Run with direct calls on
 * the same interpreter state, so a value set by a statement is visible to DataOf, NextSubscript
 * and the kill functions.
 */
#include "EngineFixture.h"
#include "MemoryTables.h"

#include "engine/TableStore.h"
#include "engine/VariableAccess.h"

#include <map>
#include <memory>
#include <string>

namespace {

class VariableAccessTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::SetTableStore(&tables);
    }
    void TearDown() override {
        // The engine holds the address of a fixture member, so it is detached before the fixture
        // is destroyed.
        Engine::SetTableStore(nullptr);
        EngineTest::TearDown();
    }
    // Lets tests write the separator byte as a bar: "A|1" means A(1), and "A|" has an empty last
    // subscript.
    static LString Reference(std::string text) {
        for (char& c : text)
            if (c == '|')
                c = '\1';
        return LString(text);
    }

    MemoryTables tables;
};

TEST_F(VariableAccessTest, TableReferencesGoToTheirTable) {
    EXPECT_EQ(Run("S ^T(1)=5,^T(1,2)=6,^T=7 W ^T(1),^t(1,2),^T"), "567");
    ASSERT_EQ(tables.tables.count("T"), 1u);
    // Keys inside a table omit its name, and ^T without subscripts is stored under the empty key.
    EXPECT_EQ(*tables.tables["T"]->Get(Reference("1|2")), "6");
    EXPECT_EQ(*tables.tables["T"]->Get(""), "7");
    EXPECT_EQ(ErrorOf("W ^T(3)").Code, Engine::ErrUndefined);
    EXPECT_EQ(Run("S ^%LIB(\"k\")=1 W ^%LIB(\"k\")"), "1");
    EXPECT_EQ(tables.tables.count("%LIB"), 1u);
}

TEST_F(VariableAccessTest, TableErrorsArePlacedAtTheCurrentPosition) {
    const MError error = ErrorOf("W 1,^BAD(1)");
    EXPECT_EQ(error.Code, Engine::ErrTableDamaged);
    EXPECT_TRUE(error.Located);
    // Columns count from 0: in W 1,^BAD(1) the caret is at 4, and the reference is 7 characters
    // long.
    EXPECT_EQ(error.Column, 4);
    EXPECT_EQ(error.Length, 7);
}

TEST_F(VariableAccessTest, DataOfNextSubscriptAndKillByReference) {
    Engine::Interpreter& in = Engine::State();
    Run("S A(1)=1,A(1,1)=2,A(2)=3,%G(\"x\")=4,^T(\"a\")=5,^T(\"b\")=6");
    // The tens digit reports a value and the ones digit reports subscripts below: A has only
    // children (1), A(1) has both (11).
    EXPECT_EQ(Engine::DataOf(in, Reference("A")), 1);
    EXPECT_EQ(Engine::DataOf(in, Reference("A|1")), 11);
    EXPECT_EQ(Engine::DataOf(in, Reference("%G")), 1);
    EXPECT_EQ(Engine::DataOf(in, Reference("^T|a")), 10);
    // An empty last subscript asks for the first one; an empty result means none follows.
    EXPECT_EQ(Engine::NextSubscript(in, Reference("A|")), "1");
    EXPECT_EQ(Engine::NextSubscript(in, Reference("A|1")), "2");
    EXPECT_EQ(Engine::NextSubscript(in, Reference("A|2")), "");
    EXPECT_EQ(Engine::NextSubscript(in, Reference("^T|a")), "b");
    EXPECT_EQ(Engine::NextSubscript(in, Reference("^T|")), "a");
    Engine::KillVariable(in, Reference("A|1"));
    // Zero shows that A(1,1) went along with its parent, while the sibling A(2) stays.
    EXPECT_EQ(Engine::DataOf(in, Reference("A|1")), 0);
    EXPECT_EQ(Engine::DataOf(in, Reference("A|2")), 10);
    Engine::KillVariable(in, Reference("^T|a"));
    EXPECT_EQ(Engine::DataOf(in, Reference("^T|a")), 0);
    Engine::KillVariable(in, Reference("^T"));
    EXPECT_EQ(tables.dropped, "T;");
    Engine::KillLocals(in);
    EXPECT_EQ(Engine::DataOf(in, Reference("A")), 0);
    // In the root scope a kill of the locals leaves the globals.
    EXPECT_EQ(Engine::DataOf(in, Reference("%G")), 1);
}

TEST_F(VariableAccessTest, GlobalsLiveInTheRootScopeAndLocalsInTheCurrentOne) {
    Engine::Interpreter& in = Engine::State();
    Run("S A=\"root\",%G=\"global\"");
    in.Scopes.Push();
    EXPECT_EQ(ErrorOf("W A").Code, Engine::ErrUndefined);
    EXPECT_EQ(Run("W %G S A=\"inner\",%G=\"changed\" W A"), "globalinner");
    // Clears only the pushed scope, so after the reset A is still "root", whereas %G keeps the
    // inner change.
    Engine::KillLocals(in);
    in.Scopes.ResetToRoot();
    EXPECT_EQ(Run("W A,%G"), "rootchanged");
}

} // namespace
