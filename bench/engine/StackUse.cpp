// Measures the stack the interpreter uses per level of nesting, for the
// limits of engine/Limits.h. Each case runs on a thread whose stack is
// painted with a pattern first; the deepest byte changed tells the use.
// Build it also with -DZIMRA_SANITIZE=ON: the limits must hold there too.

#include "app/HeadlessUi.h"
#include "engine/Engine.h"
#include "engine/Limits.h"

#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// 268,435,456 bytes, far more than the deepest case is meant to need, so that a run ends by the
// engine's own limits and not by the end of the stack.
constexpr size_t StackSize = 256u << 20;
constexpr unsigned char Paint = 0xA5;

// Wraps the callable in a plain struct, because a pthread start routine takes a single void
// pointer.
struct Job {
    std::function<void()> work;
};

// The Job lives in the frame of StackUsed, which joins the thread before it returns, so the
// pointer stays valid for the whole run.
void* RunJob(void* job) {
    static_cast<Job*>(job)->work();
    return nullptr;
}

// Reads the painted memory without the sanitizer's view of dead frames.
__attribute__((no_sanitize("address"))) size_t Untouched(const unsigned char* stack) {
    size_t offset = 0;
    // The stack grows down from the top of the block, so the scan starts at the lowest address and
    // stops at the first changed byte, the deepest point reached.
    while (offset < StackSize && stack[offset] == Paint)
        ++offset;
    return offset;
}

// Runs `work` to its end on a thread of its own and returns the bytes of stack it touched, or 0
// when the block cannot be mapped. The figure includes what the thread itself needs to start, so
// it is not zero even for empty work.
size_t StackUsed(std::function<void()> work) {
    void* memory = mmap(nullptr, StackSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
        return 0;
    auto* stack = static_cast<unsigned char*>(memory);
    // The paint must be complete before the thread starts, since it would otherwise overwrite live
    // frames.
    std::memset(stack, Paint, StackSize);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, stack, StackSize);
    Job job{std::move(work)};
    pthread_t thread;
    pthread_create(&thread, &attributes, RunJob, &job);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    // With the lowest 255 MiB still painted, the use is 256 - 255 = 1 MiB. The block must be read
    // before it is unmapped.
    const size_t used = StackSize - Untouched(stack);
    munmap(memory, StackSize);
    return used;
}

// The console output is not wanted.
class QuietUi : public HeadlessUi {
public:
    void ConsoleWrite(const LString&) override {}
    void ConsoleNewLine() override {}
};

// Catches MError on the measured thread, because an exception that left the thread function would
// end the program. A case that fails still gives a figure, the depth reached before the error, and
// the message on stderr marks it.
void RunLineQuietly(const std::string& line) {
    try {
        Engine::Initialize();
        Engine::RunLine(LString(line));
    } catch (const MError& error) {
        std::fprintf(stderr, "  (error %d)\n", error.Code);
    }
}

void RunCodeQuietly(const std::vector<std::string>& lines) {
    try {
        Engine::Initialize();
        TCode code(LString("stack.rm"), 0);
        for (const std::string& line : lines)
            code.AddLine(LString(line));
        Engine::Run(code, LString());
    } catch (const MError& error) {
        std::fprintf(stderr, "  (error %d)\n", error.Code);
    }
}

// A count of 0 gives an empty text, which the ~ calls without subscripts rely on.
std::string Repeat(const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

// `run` builds and runs a text nested `depth` levels deep. `high` must be greater than `low`, as
// the cost per level is divided by their difference.
struct Case {
    const char* name;
    std::function<void(int depth)> run;
    int low;
    int high;
};

} // namespace

int main() {
    QuietUi ui;
    SetUi(&ui);
    const Case cases[] = {
        {"parentheses", [](int n) { RunLineQuietly("W " + Repeat("(", n) + "1" + Repeat(")", n)); },
         200, 800},
        {"unary minus", [](int n) { RunLineQuietly("W " + Repeat("-", n) + "1"); }, 200, 800},
        {"not", [](int n) { RunLineQuietly("W " + Repeat("'", n) + "1"); }, 200, 800},
        {"indirect names", [](int n) { RunLineQuietly("S A=\"A\" W " + Repeat("@", n) + "A"); },
         200, 800},
        {"subscripts",
         [](int n) { RunLineQuietly("S A(1)=1 W " + Repeat("A(", n) + "1" + Repeat(")", n)); }, 200,
         800},
        {"$E", [](int n) { RunLineQuietly("W " + Repeat("$E(", n) + "1" + Repeat(")", n)); }, 200,
         800},
        {"nested F", [](int n) { RunLineQuietly(Repeat("F I=1:1:1 ", n) + "S X=1"); }, 100, 350},
        {"D calls",
         [](int n) {
             // With n = 3, A(1) calls A(2), A(2) calls A(3), and there N<3 fails, so exactly n
             // levels are open at the deepest point.
             RunCodeQuietly({"D A(1) Q", "A(N): D:N<" + std::to_string(n) + " A(N+1) Q"});
         },
         100, 350},
        {"~ calls",
         [](int n) {
             // The call stands inside an expression, so each level also holds a half-evaluated
             // sum: with n = 3 the result is 1+1+0 = 2.
             RunCodeQuietly({"W ~A(1) Q", "A(N): Q:N<" + std::to_string(n) + " 1+~A(N+1) Q 0"});
         },
         100, 350},
        {"D calls without parameters",
         [](int n) {
             // N is one variable shared by all the levels and counts the calls; with n = 3 it goes
             // 1, 2, 3 and the last level makes no further call.
             RunCodeQuietly({"S N=0 D A Q", "A: S N=N+1 D:N<" + std::to_string(n) + " A Q"});
         },
         100, 350},
    };
    std::printf("%-28s %12s %12s %14s\n", "case", "low depth", "high depth", "bytes / level");
    for (const Case& c : cases) {
        const size_t low = StackUsed([&] { c.run(c.low); });
        const size_t high = StackUsed([&] { c.run(c.high); });
        // The difference of two depths cancels the fixed cost of the thread and of the engine's
        // start. For example, 1,000,000 bytes at depth 100 and 2,500,000 at 350 give 1,500,000 /
        // 250 = 6,000 bytes per level.
        std::printf("%-28s %12zu %12zu %14.0f\n", c.name, low, high,
                    static_cast<double>(high - low) / (c.high - c.low));
    }
    // The limits on a stack of StackSize, reached together: D calls to the
    // call limit, then nested subscripts to what is left of the nesting
    // limit; and ~ calls each holding k subscripts.
    Engine::DepthLimits limits{};
    // Takes a function and not finished lines, because the text depends on limits that are known
    // only after Initialize has run on the measured thread. `limits` is captured by reference, so
    // main can print the values after the join.
    const auto atLimits = [&](const std::function<std::vector<std::string>()>& lines) {
        return StackUsed([&] {
            Engine::Initialize();
            limits = {Engine::State().CallLimit, Engine::State().NestingLimit, 0};
            RunCodeQuietly(lines());
        });
    };
    // The long line is loaded once: every call level holds a copy of its own.
    size_t worst = atLimits([&] {
        // Both counts stay two below their limits. With a call limit of 100, `calls` is 98: A(98)
        // calls B, which is level 99 and evaluates the nested subscripts on top of all the open
        // calls.
        const int nesting = limits.Nesting - 2;
        const std::string calls = std::to_string(limits.Calls - 2);
        return std::vector<std::string>{
            "D A(1) Q", "A(N): D:N<" + calls + " A(N+1) D:N=" + calls + " B Q",
            "B: W " + Repeat("X(", nesting) + "1" + Repeat(")", nesting)};
    });
    std::printf("limits on a %zu MiB stack (the engine uses %zu MiB): %d calls, %d nested "
                "primaries\n",
                StackSize >> 20, std::min(StackSize, Engine::MaxEngineStack) >> 20, limits.Calls,
                limits.Nesting);
    std::printf("%-40s %12zu\n", "D calls, then nested subscripts", worst);
    // A has no condition that ends it, so only an error of the engine stops each of these runs,
    // and a message on stderr is expected. A larger k puts more nested subscripts into each call
    // level; k = 0 is plain recursion.
    for (const int k : {0, 1, 2, 3, 5, 10, 100}) {
        const size_t used = atLimits([&] {
            return std::vector<std::string>{"D A(1) Q", "A(N): W " + Repeat("X(", k) + "~A(N+1)" +
                                                            Repeat(")", k)};
        });
        std::printf("~ calls inside %3d subscripts per level %12zu\n", k, used);
        // Keeps the largest figure of all the mixes, starting from the D calls above.
        worst = std::max(worst, used);
    }
    std::printf("worst case at the limits: %zu bytes (%.2f MiB of %zu MiB)\n", worst,
                static_cast<double>(worst) / (1 << 20), StackSize >> 20);
    // `ui` is a local of main, so it is detached before it is destroyed.
    SetUi(nullptr);
    return 0;
}
