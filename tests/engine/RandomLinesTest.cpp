/*
 * Drives the interpreter with exhaustive short lines and with pseudo-random longer ones. RunOne
 * executes a line, accepts a missing module file or a well-placed MError, and then checks that the
 * interpreter is back at rest. The engine state is not reset between lines of one test, so
 * variables set by one line are there for the next.
 */
#include "EngineFixture.h"

#include "engine/ProjectAccess.h"
#include "tests/support/ScratchFolder.h"

#include <random>
#include <string>

// Any bytes given to RunLine end normally or with an engine error placed
// inside the line; nothing crashes or hangs (a cancel budget ends loops).
namespace {

class RandomLinesTest : public EngineTest {
protected:
    // Files a line opens, creates or names as modules are looked for here.
    void SetUp() override {
        EngineTest::SetUp();
        Engine::NoProjectAccess().SetFolder(folder.ProgramPath());
    }
    void TearDown() override {
        // The folder setting is taken back before the scratch folder itself is destroyed with the
        // fixture.
        Engine::NoProjectAccess().SetFolder(LString());
        EngineTest::TearDown();
    }

    void RunOne(const std::string& line) {
        int polls = 0;
        ui.output.clear();
        try {
            Engine::RunLine(LString(line), [&] { return ++polls > 10000; });
        } catch (const EDos&) {
            // A module file that is not there.
            ++errors;
        } catch (const MError& error) {
            ++errors;
            ASSERT_TRUE(error.Located);
            ASSERT_GE(error.Code, 0);
            ASSERT_LE(error.Code, Engine::ErrTooLarge);
            // A single line belongs to no file. Its error may end exactly at the line's end but
            // not beyond it.
            ASSERT_TRUE(error.File.IsEmpty());
            ASSERT_GE(error.Column, 0);
            ASSERT_GE(error.Length, 0);
            ASSERT_LE(error.Column + error.Length, static_cast<int>(line.size())) << line;
        }
        // These must be back at rest after errors too, or the following lines would start at a
        // false depth.
        ASSERT_EQ(Engine::State().CallDepth, 0);
        ASSERT_EQ(Engine::State().Nesting, 0);
        ASSERT_EQ(Engine::State().CurrentCode, nullptr);
    }

    int errors = 0;
    ScratchFolder folder;
};

TEST_F(RandomLinesTest, EveryOneAndTwoByteLine) {
    for (int first = 0; first < 256; ++first) {
        RunOne(std::string(1, static_cast<char>(first)));
        for (int second = 0; second < 256; ++second)
            RunOne(std::string{static_cast<char>(first), static_cast<char>(second)});
    }
    // There are 65792 lines, and nearly all must fail; a low count would mean errors go
    // unreported.
    EXPECT_GT(errors, 60000);
}

TEST_F(RandomLinesTest, RandomLinesOfLanguageBytesAndNoise) {
    static const std::string alphabet = "WSQDZRFIEGOCUKwsqdzr ()\"\",,,!_&'<>=?+-*/\\#@$~^%:;."
                                        "0123456789ABXTNab.\t\r\n";
    // These openings carry the random tail into arguments and expressions, which pure noise would
    // seldom reach.
    static const char* const starts[] = {"", "W ", "S A=", "S A(", "W $", "D ", "W ~", "W 1?"};
    std::mt19937 random(20240611);
    // Gives the later lines some variables to find.
    RunOne("S A=1,B=\"x\",X(1)=2,%G=3");
    for (int i = 0; i < 60000; ++i) {
        std::string line = starts[random() % 8];
        const int length = 1 + static_cast<int>(random() % 48);
        const bool noise = random() % 4 == 0;
        for (int k = 0; k < length; ++k)
            line +=
                noise ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
        RunOne(line);
        // An ASSERT inside RunOne leaves only RunOne, so the loop has to stop itself.
        if (HasFatalFailure())
            return;
    }
}

} // namespace
