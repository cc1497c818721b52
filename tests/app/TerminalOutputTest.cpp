// The pieces of the headless sub-commands' terminal output: the colour
// decision, the coloured diagnostics, the throttled status line and its
// texts.

#include "app/ProgressText.h"
#include "app/StatusLine.h"
#include "app/TerminalStyle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;

// Always and Never outrank everything else: Always colours even a redirected stream with NO_COLOR
// set and TERM=dumb. Auto needs all three conditions at once: a terminal, no non-empty NO_COLOR,
// and a TERM other than "dumb". A TERM that is not set at all (null) does not rule colour out.
TEST(ColourTest, TheChoiceTheTerminalAndTheEnvironmentDecide) {
    struct Case {
        ColourChoice choice;
        bool terminal;
        const char* noColour;
        const char* term;
        bool wanted;
    };
    const Case cases[] = {
        {ColourChoice::Auto, true, nullptr, "xterm-256color", true},
        {ColourChoice::Auto, true, nullptr, nullptr, true},
        {ColourChoice::Auto, false, nullptr, "xterm", false},
        {ColourChoice::Auto, true, "1", "xterm", false},
        {ColourChoice::Auto, true, "", "xterm", true}, // NO_COLOR set but empty
        {ColourChoice::Auto, true, nullptr, "dumb", false},
        {ColourChoice::Never, true, nullptr, "xterm", false},
        {ColourChoice::Always, false, "1", "dumb", true},
    };
    // A null const char* must not be streamed, so an unset variable shows as "-" in the failure
    // message.
    for (const Case& c : cases)
        EXPECT_EQ(ColourWanted(c.choice, c.terminal, c.noColour, c.term), c.wanted)
            << static_cast<int>(c.choice) << c.terminal << (c.noColour ? c.noColour : "-")
            << (c.term ? c.term : "-");
}

TEST(ColourTest, ChoicesAreReadByName) {
    ColourChoice choice = ColourChoice::Never;
    EXPECT_TRUE(ParseColourChoice("auto", choice));
    EXPECT_EQ(choice, ColourChoice::Auto);
    EXPECT_TRUE(ParseColourChoice("always", choice));
    EXPECT_EQ(choice, ColourChoice::Always);
    EXPECT_TRUE(ParseColourChoice("never", choice));
    EXPECT_EQ(choice, ColourChoice::Never);
    // Names must match exactly, with no case folding and no trimming. The variable still holds
    // Never from the last success, so a refused name that stored another choice would show in the
    // check after the loop.
    for (const char* wrong : {"", "yes", "Always", "auto "})
        EXPECT_FALSE(ParseColourChoice(wrong, choice)) << wrong;
    EXPECT_EQ(choice, ColourChoice::Never);
}

TEST(DiagnosticStyleTest, PlainTextIsTheTextAsGiven) {
    const DiagnosticStyle plain(false);
    EXPECT_EQ(plain.Located("a.zmt:3:4", "error: Syntax error"), "a.zmt:3:4: error: Syntax error");
    EXPECT_EQ(plain.Message("warning: odd"), "warning: odd");
    EXPECT_EQ(plain.Carets("   ^^"), "   ^^");
}

// Bold goes on the place with its colon, bold red on "error:", bold magenta on "warning:" and bold
// green on the carets. Each coloured part is closed by its own reset, so no colour runs on into
// the text after it.
TEST(DiagnosticStyleTest, ColourMarksThePlaceTheLabelAndTheCarets) {
    const DiagnosticStyle colour(true);
    EXPECT_EQ(colour.Located("a.zmt:3:4", "Syntax error"), "\x1b[1ma.zmt:3:4:\x1b[m Syntax error");
    EXPECT_EQ(colour.Located("a.zmt:3:4", "error: bad"),
              "\x1b[1ma.zmt:3:4:\x1b[m \x1b[1;31merror:\x1b[m bad");
    EXPECT_EQ(colour.Message("warning: odd"), "\x1b[1;35mwarning:\x1b[m odd");
    // A label is coloured only at the start of the message; the same word further in is ordinary
    // text.
    EXPECT_EQ(colour.Message("an error: inside"), "an error: inside");
    EXPECT_EQ(colour.Carets("  ^"), "\x1b[1;32m  ^\x1b[m");
}

// A status line writing into a string, on a clock the test moves.
struct StatusLineTest : ::testing::Test {
    std::string screen;
    std::chrono::steady_clock::time_point now{};
    int width = 20;
    // Declared last, so the members its callbacks read are built before it and destroyed after it.
    // The width is asked for through a callback, which lets a test change it after construction.
    StatusLine line{[this](std::string_view bytes) { screen.append(bytes); },
                    [this] { return width; }, [this] { return now; }};
};

// The limit is 100 ms counted from the last drawing. Texts that come too soon are dropped, not
// queued: "two" and "three" never reach the screen.
TEST_F(StatusLineTest, IsDrawnAtOnceThenAtMostTenTimesASecond) {
    line.Show("one");
    EXPECT_EQ(screen, "\r\x1b[Kone");
    now += 50ms;
    line.Show("two");
    EXPECT_EQ(screen, "\r\x1b[Kone"); // too soon
    // 50 + 49 = 99 ms since "one" was drawn, still one short; the next millisecond makes it 100.
    now += 49ms;
    line.Show("three");
    EXPECT_EQ(screen, "\r\x1b[Kone");
    now += 1ms;
    line.Show("four");
    EXPECT_EQ(screen, "\r\x1b[Kone\r\x1b[Kfour");
    now += 1s;
    line.Show("four"); // the screen shows it already
    EXPECT_EQ(screen, "\r\x1b[Kone\r\x1b[Kfour");
}

// Print wipes the status line with \r and ESC[K, then writes its text and a newline, which leaves
// no status on the screen.
TEST_F(StatusLineTest, PrintedLinesGoAboveIt) {
    line.Show("[1/3] a");
    line.Print("a.zmt:1:1: Syntax error");
    // Printed at once; the status line waits for its next turn.
    EXPECT_EQ(screen, "\r\x1b[K[1/3] a\r\x1b[Ka.zmt:1:1: Syntax error\n");
    // The text equals the last one shown but is drawn again, because Print has wiped it in
    // between.
    now += 100ms;
    line.Show("[1/3] a");
    EXPECT_EQ(screen, "\r\x1b[K[1/3] a\r\x1b[Ka.zmt:1:1: Syntax error\n\r\x1b[K[1/3] a");
    line.Clear();
    EXPECT_EQ(screen.substr(screen.size() - 4), "\r\x1b[K");
    screen.clear();
    now += 1s;
    line.Print("summary"); // no status line to clear, nor to draw again
    EXPECT_EQ(screen, "summary\n");
}

// One column stays free: width 6 leaves room for 5 characters. A full last column can make a
// terminal wrap, and \r would then return to the start of the wrong row.
TEST_F(StatusLineTest, IsCutToTheWidthOfTheTerminal) {
    width = 6;
    line.Show("abcdefgh");
    EXPECT_EQ(screen, "\r\x1b[Kabcde");
}

TEST(FitToColumnsTest, CountsCharactersAndHidesControls) {
    EXPECT_EQ(FitToColumns("abc", 5), "abc");
    EXPECT_EQ(FitToColumns("abcdef", 3), "abc");
    EXPECT_EQ(FitToColumns("a\nb\tc", 5), "a b c");
    // The limit counts characters, not bytes: D0 96 is one UTF-8 character, so a limit of 2 keeps
    // four bytes.
    EXPECT_EQ(FitToColumns("\xd0\x96\xd0\x96\xd0\x96", 2), "\xd0\x96\xd0\x96");
    // ESC becomes a space like other control characters, so the rest of the sequence is shown as
    // harmless text and the terminal does not act on it.
    EXPECT_EQ(FitToColumns("a\x1b[31m", 9), "a [31m");
    EXPECT_EQ(FitToColumns("abc", 0), "");
}

TEST(ProgressTextTest, TimesBytesAndStatusTexts) {
    EXPECT_EQ(ElapsedText(0s), "0:00");
    // Parts of a second are cut off, not rounded: 65.9 s gives 1:05. Hours appear once there are
    // any, and the minutes then get two digits: 3723 = 3600 + 2 * 60 + 3.
    EXPECT_EQ(ElapsedText(65s + 900ms), "1:05");
    EXPECT_EQ(ElapsedText(3723s), "1:02:03");
    EXPECT_EQ(ByteText(0), "0 B");
    EXPECT_EQ(ByteText(1023), "1023 B");
    EXPECT_EQ(ByteText(1536), "1.5 KiB");
    EXPECT_EQ(ByteText(12 * 1024 * 1024), "12.0 MiB");
    // Widened before the shift, since 3 << 30 does not fit in an int.
    EXPECT_EQ(ByteText(int64_t(3) << 30), "3.0 GiB");
    EXPECT_EQ(CountStatus(12, 400, 7s, "pages/a.zmt"), "[12/400] 0:07 pages/a.zmt");
    EXPECT_EQ(CountStatus(0, 0, 0s, ""), "[0/0] 0:00");
    // The rate is the average since the start: 4096 bytes in 2 s is 2048 a second, or 2.0 KiB/s.
    // With no time elapsed it is given as 0 B/s, so nothing is divided by zero.
    EXPECT_EQ(TransferStatus(1, 3, 2s, 4096, "a.html"), "[1/3] 0:02 4.0 KiB 2.0 KiB/s a.html");
    EXPECT_EQ(TransferStatus(0, 3, 0s, 0, "a.html"), "[0/3] 0:00 0 B 0 B/s a.html");
}

} // namespace
