#include "EngineFixture.h"

#include "base/Limits.h"
#include "engine/DeviceStringList.h"
#include "engine/PageScanner.h"

#include <string>
#include <vector>

// Code that tries to exhaust the stack, the memory or the time ends with an
// engine error and leaves the engine usable.
namespace {

class HostileCodeTest : public EngineTest {
protected:
    int CodeOf(const std::vector<std::string>& lines, Engine::CancelCheck cancel = nullptr) {
        const auto code = Code(lines);
        try {
            Engine::Run(*code, LString(), {}, std::move(cancel));
        } catch (const MError& error) {
            return error.Code;
        }
        return -1;
    }
    void ExpectUsable() {
        Engine::Interpreter& in = Engine::State();
        EXPECT_EQ(in.CallDepth, 0);
        EXPECT_EQ(in.Nesting, 0);
        Engine::ResetScopes();
        EXPECT_EQ(Run("W 1+1"), "2");
    }
};

TEST_F(HostileCodeTest, RecursionEndsWithTooDeep) {
    EXPECT_EQ(CodeOf({"L: D L"}), Engine::ErrTooDeep);
    ExpectUsable();
    EXPECT_EQ(CodeOf({"L: Q ~L"}), Engine::ErrTooDeep);
    ExpectUsable();
    EXPECT_EQ(CodeOf({"D L(1)", "L(N): D L(N+1)"}), Engine::ErrTooDeep);
    ExpectUsable();
    // A label that would call itself a million times.
    EXPECT_EQ(CodeOf({"S N=0 D L", "Q", "L: S N=N+1 D:N<1000000 L"}), Engine::ErrTooDeep);
    // The run itself is the first level.
    EXPECT_EQ(Eval("N"), std::to_string(Engine::MaxCallDepth - 1));
    ExpectUsable();
    ProvideModules({{"M", {"L: D L^M"}}});
    EXPECT_EQ(CodeOf({"D L^M"}), Engine::ErrTooDeep);
    ExpectUsable();
}

TEST_F(HostileCodeTest, RecursionThroughLoopsEndsWithTooDeep) {
    EXPECT_EQ(CodeOf({"L: F I=1:1:2 D L"}), Engine::ErrTooDeep);
    ExpectUsable();
    EXPECT_EQ(CodeOf({"L: F  D L"}), Engine::ErrTooDeep);
    ExpectUsable();
}

TEST_F(HostileCodeTest, ADoublingStringEndsWithTooLarge) {
    for (const char* line :
         {"S A=\"x\" F  S A=A_A", "S A=\"x\" F  S A=(A_A)", "S A=\"x\" F  S B=A_A,A=B",
          "S A=\"x\" F  S A=A_A_A_A", "S %A=\"x\" F  S %A=%A_%A"}) {
        EXPECT_EQ(ErrorOf(line).Code, Engine::ErrTooLarge) << line;
        ExpectUsable();
    }
}

TEST_F(HostileCodeTest, AnEndlessLoopStopsAtTheCancelCheck) {
    for (const std::vector<std::string>& lines :
         std::vector<std::vector<std::string>>{{"F  "},
                                               {"F  S X=1"},
                                               {"A: G A"},
                                               {"F I=1:0:1 "},
                                               {"F I=1:1 F J=1:1 "},
                                               {"L: D M G L", "M: Q"}}) {
        int polls = 0;
        EXPECT_EQ(CodeOf(lines, [&] { return ++polls > 20000; }), Engine::ErrCancelled)
            << lines.front();
        ExpectUsable();
    }
}

TEST_F(HostileCodeTest, AHugeLineOfOutputEndsWithTooLarge) {
    std::vector<LString> page;
    Engine::AddOutputDevice(LString("DOC"), std::make_unique<DeviceStringList>(page));
    EXPECT_EQ(ErrorOf("S A=\"" + std::string(1 << 20, 'x') + "\" F  W A").Code,
              Engine::ErrTooLarge);
    ExpectUsable();
}

TEST_F(HostileCodeTest, APageOfManyOrHugeTagsIsScanned) {
    std::vector<LString> lines;
    lines.emplace_back(std::string(100000, '<'));
    lines.emplace_back("<" + std::string(1 << 20, 'a') + ">");
    lines.emplace_back(std::string(200000, '"') + "<\"");
    std::vector<LString> output;
    DeviceStringList device(output);
    Engine::PageScanner scanner(lines, device, LString("big.zmt"));
    Engine::CompilePage(scanner, nullptr);
    device.Finish();
    ASSERT_EQ(output.size(), 3u);
    EXPECT_EQ(output[1].Length(), (1 << 20) + 2);
}

} // namespace
