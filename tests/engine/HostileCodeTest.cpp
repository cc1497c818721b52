/*
 * Runs code that recurses, nests, loops or grows without end and checks that it stops with an
 * engine error instead of a crash or a hang. The fixture turns the MError of a run into its code,
 * and a follow-up check confirms that the depth counters are back at zero and that a plain line
 * still works. Other tests compute depth limits from stack sizes and run code at and just over
 * them on threads with such stacks. The last test scans a page of oversized tags, which has to
 * succeed.
 */
#include "EngineFixture.h"

#include "engine/DeviceStringList.h"
#include "engine/Limits.h"
#include "engine/PageScanner.h"

#include <pthread.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// Code that tries to exhaust the stack, the memory or the time ends with an
// engine error and leaves the engine usable.
namespace {

class HostileCodeTest : public EngineTest {
protected:
    // Gives the code of the MError that ended the run, or -1 when it ended normally. Code is
    // called outside the try, so an error it raises reaches the test instead of being returned.
    int CodeOf(const std::vector<std::string>& lines, Engine::CancelCheck cancel = nullptr) {
        const auto code = Code(lines);
        try {
            Engine::Run(*code, LString(), {}, std::move(cancel));
        } catch (const MError& error) {
            return error.Code;
        }
        return -1;
    }
    // The counters are compared before ResetScopes and the next run, so a level left behind by the
    // unwinding shows up here.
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
    EXPECT_EQ(Eval("N"), std::to_string(Engine::State().CallLimit - 1));
    ExpectUsable();
    // A label that calls itself by way of its module name has to end the same way.
    ProvideModules({{"M", {"L: D L^M"}}});
    EXPECT_EQ(CodeOf({"D L^M"}), Engine::ErrTooDeep);
    ExpectUsable();
}

std::string Repeat(const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

// Runs `work` on a thread of its own with a stack of `bytes`.
void OnStackOf(size_t bytes, std::function<void()> work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    // Without captures the lambda converts to the plain function pointer pthread_create takes; the
    // job travels as the void pointer.
    const auto run = [](void* job) -> void* {
        (*static_cast<std::function<void()>*>(job))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
    // The join keeps work, and whatever it captured by reference, alive until the thread has
    // ended.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(DepthLimitsTest, BothLimitsReachedAtOnceFitTheStack) {
    for (const size_t stack : {size_t{128} << 10, size_t{512} << 10, size_t{8} << 20,
                               size_t{64} << 20, size_t{256} << 20}) {
        const Engine::DepthLimits limits = Engine::LimitsForStack(stack);
        EXPECT_GE(limits.Calls, 1) << stack;
        EXPECT_GE(limits.Nesting, 1) << stack;
        // Both limits are at least 1 even for a tiny stack, so the sum can only be held against
        // stacks that cover the reserve.
        if (stack >= limits.Reserve) {
            EXPECT_LE(limits.Calls * Engine::CallStackBytes +
                          limits.Nesting * Engine::PrimaryStackBytes + limits.Reserve,
                      stack)
                << stack;
        }
    }
    const Engine::DepthLimits large = Engine::LimitsForStack(size_t{256} << 20);
    EXPECT_GE(large.Calls, 10000);
    EXPECT_GE(large.Nesting, 10000);
}

// On threads with small and large stacks the limits follow the stack: code
// at both limits runs, one level more gives error 15, and so does endless
// nesting, before the stack runs out.
TEST_F(HostileCodeTest, TheLimitsFollowTheStackOfTheThreadRunningTheEngine) {
    for (const size_t stack :
         {size_t{512} << 10, size_t{1} << 20, size_t{8} << 20, size_t{64} << 20}) {
        OnStackOf(stack, [&] {
            // Called on the new thread, so that the limits read next belong to its stack and not
            // to that of the main thread.
            Engine::Initialize();
            const int calls = Engine::State().CallLimit;
            const int nesting = Engine::State().NestingLimit;
            // Stacks above MaxEngineStack count as MaxEngineStack.
            const Engine::DepthLimits expected =
                Engine::LimitsForStack(std::min(stack, Engine::MaxEngineStack));
            EXPECT_LE(calls, expected.Calls) << stack;
            // The limit in use may fall short of the computed one by a tenth: for 1000 computed
            // calls, 900 to 1000 pass.
            EXPECT_GE(calls, expected.Calls * 9 / 10) << stack;
            EXPECT_LE(nesting, expected.Nesting) << stack;
            // The run itself is the first call level.
            const std::string deepest = std::to_string(calls - 1);
            ui.output.clear();
            EXPECT_EQ(
                CodeOf({"D A(1) Q", "A(N): W:N=" + deepest + " N D:N<" + deepest + " A(N+1)"}), -1)
                << stack;
            // With a limit of 100 calls, A(1) runs at level 2 and A(99) at level 100, so 99 is
            // written and nothing fails. The next case lets A(99) call A(100), which would be
            // level 101.
            EXPECT_EQ(ui.output, deepest) << stack;
            EXPECT_EQ(CodeOf({"D A(1) Q", "A(N): D:N<" + std::to_string(calls) + " A(N+1)"}),
                      Engine::ErrTooDeep)
                << stack;
            // Every call level at the limit, then the nesting limit below it.
            const std::string full =
                "(" + Repeat("X(", nesting - 2) + "1" + Repeat(")", nesting - 2) + ")";
            // With a nesting limit of 5 the text just built is (X(X(X(1)))): one parenthesis,
            // three subscripted names and the number make five levels. As X(1) is set to 1, each
            // name gives 1 again.
            ui.output.clear();
            EXPECT_EQ(
                CodeOf({"D A(1) Q", "A(N): D:N<" + deepest + " A(N+1) D:N=" + deepest + " B Q",
                        "B: S X(1)=1 W " + full}),
                Engine::ErrTooDeep)
                << stack << ": the B call is one level over";
            ui.output.clear();
            // Stopping A one level earlier leaves room for B: with 100 calls, A(98) runs at level
            // 99 and B at level 100, where the full nesting must still fit.
            const std::string underCalls = std::to_string(calls - 2);
            EXPECT_EQ(CodeOf({"D A(1) Q",
                              "A(N): D:N<" + underCalls + " A(N+1) D:N=" + underCalls + " B Q",
                              "B: S X(1)=1 W " + full}),
                      -1)
                << stack;
            EXPECT_EQ(ui.output, "1") << stack;
            // One parenthesis more than the text above, hence one level over the limit.
            const std::string over =
                "((" + Repeat("X(", nesting - 2) + "1" + Repeat(")", nesting - 2) + "))";
            EXPECT_EQ(CodeOf({"S X(1)=1 W " + over}), Engine::ErrTooDeep) << stack;
            // The fourth case wraps each recursive call in 999 parentheses, so calls and nesting
            // grow together. The last two exceed the nesting limit within a single expression.
            for (const std::vector<std::string>& lines : std::vector<std::vector<std::string>>{
                     {"L: Q ~L"},
                     {"L: D L"},
                     {"L: F I=1:1:1 D L"},
                     {"L: Q " + Repeat("(", 999) + "~L" + Repeat(")", 999)},
                     {"W " + Repeat("(", 200000) + "1" + Repeat(")", 200000)},
                     {"W " + Repeat("-", 200000) + "1"}}) {
                EXPECT_EQ(CodeOf(lines), Engine::ErrTooDeep)
                    << stack << ": " << lines[0].substr(0, 12);
                EXPECT_EQ(Engine::State().CallDepth, 0);
                EXPECT_EQ(Engine::State().Nesting, 0);
            }
        });
    }
}

// The recursion starts in the first pass of each loop, so the loop never gets to its second pass.
TEST_F(HostileCodeTest, RecursionThroughLoopsEndsWithTooDeep) {
    EXPECT_EQ(CodeOf({"L: F I=1:1:2 D L"}), Engine::ErrTooDeep);
    ExpectUsable();
    EXPECT_EQ(CodeOf({"L: F  D L"}), Engine::ErrTooDeep);
    ExpectUsable();
}

TEST_F(HostileCodeTest, ADoublingStringEndsWithTooLarge) {
    // With the limit of 2^26 bytes, one byte can be doubled 26 times before the next join is
    // refused; the fourfold form gets there in 13 passes. The variants join directly, in
    // parentheses, through a second variable and on a % name.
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
        // Counted anew for each case. The check answers true at poll 20001, and a loop that did
        // not poll, even one with an empty body, would hang the test.
        int polls = 0;
        EXPECT_EQ(CodeOf(lines, [&] { return ++polls > 20000; }), Engine::ErrCancelled)
            << lines.front();
        ExpectUsable();
    }
}

TEST_F(HostileCodeTest, AHugeLineOfOutputEndsWithTooLarge) {
    std::vector<LString> page;
    // The device writes into page by reference, so page has to live until the devices are reset.
    Engine::AddOutputDevice(LString("DOC"), std::make_unique<DeviceStringList>(page));
    // No ! is written, so all passes add to one line, 1 MiB at a time.
    EXPECT_EQ(ErrorOf("S A=\"" + std::string(1 << 20, 'x') + "\" F  W A").Code,
              Engine::ErrTooLarge);
    ExpectUsable();
}

TEST_F(HostileCodeTest, APageOfManyOrHugeTagsIsScanned) {
    std::vector<LString> lines;
    lines.emplace_back(std::string(100000, '<'));
    lines.emplace_back("<" + std::string(1 << 20, 'a') + ">");
    // An even number of quotes, then a tag whose own quote is never closed.
    lines.emplace_back(std::string(200000, '"') + "<\"");
    std::vector<LString> output;
    DeviceStringList device(output);
    Engine::PageScanner scanner(lines, device, LString("big.zmt"));
    Engine::CompilePage(scanner, nullptr);
    device.Finish();
    ASSERT_EQ(output.size(), 3u);
    // The 2^20 letters plus the two angle brackets: the huge tag comes out at its full length.
    EXPECT_EQ(output[1].Length(), (1 << 20) + 2);
}

} // namespace
