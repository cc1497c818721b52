/*
 * Drives the console through key and mouse events and compares its whole text: the typed lines,
 * what they wrote and the closing Ok or error. Return in the editor runs the line before the key
 * event returns, and a read inside that line waits in a nested event loop. A test that must act
 * during the wait therefore arms WhenWaiting first and calls TypeLine second; in the reverse order
 * TypeLine would block. After a run the tests check EngineBusy and CommandMode, the state that
 * tells whether the engine and the console are free again.
 */
#include "tests/shell/ui/ToolsFixture.h"

#include "editor/ui/LEdit.h"
#include "engine/Modules.h"
#include "shell/console/Console.h"
#include "shell/documents/MText.h"
#include "shell/help/HelpWindow.h"

#include <QCloseEvent>
#include <QMenu>
#include <QTextBrowser>
#include <QTimer>
#include <functional>

namespace {

class ConsoleTest : public ToolsTest {
protected:
    TConsole* Console() { return window->Console(); }
    TLEdit* Edit() { return Console()->Editor(); }
    void TypeLine(const QString& text) {
        QTest::keyClicks(Edit(), text);
        QTest::keyClick(Edit(), Qt::Key_Return);
    }
    // Runs `step` once the console waits for input.
    void WhenWaiting(std::function<void()> step) {
        auto* timer = new QTimer(window.get());
        // The timer fires inside the waiting read's event loop. The step is captured by value
        // because WhenWaiting returns before it runs. Steps may hold references to a test's
        // locals, since TypeLine returns after the run has ended.
        QObject::connect(timer, &QTimer::timeout, window.get(), [this, timer, step] {
            if (!Console()->InputActive())
                return;
            // The timer is still delivering this signal, so it is deleted later and not destroyed
            // under its own call.
            timer->deleteLater();
            step();
        });
        timer->start(10);
    }
    std::string Text() { return Console()->Text().toStdString(); }
};

TEST_F(ConsoleTest, F12ShowsTheConsoleAndATypedLineRunsWithItsOutput) {
    window->Action("MlMVConsole")->trigger();
    ASSERT_TRUE(Console()->isVisible());
    EXPECT_EQ(Console()->windowTitle(), "Console");
    TypeLine("W \"sum \",1+2");
    EXPECT_EQ(Text(), "W \"sum \",1+2\nsum 3\nOk\n");
    EXPECT_TRUE(Console()->CommandMode());
    EXPECT_FALSE(window->EngineBusy());
    // An empty line only says Ok.
    TypeLine("");
    EXPECT_EQ(Text(), "W \"sum \",1+2\nsum 3\nOk\n\nOk\n");
}

TEST_F(ConsoleTest, F1InTheConsoleShowsItsPageAndTheMenuItemTheSame) {
    window->ShowConsole();
    QTest::keyClick(Edit(), Qt::Key_F1);
    auto* browser = window->findChild<QTextBrowser*>("HelpBrowser");
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->source().fileName(), "console.html");
    EXPECT_TRUE(browser->toPlainText().contains("sum 3"));
    // F1 is not typed into the console.
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(MenuHelpContext(window->Action("MlMVConsole")), 401);
}

TEST_F(ConsoleTest, AnEarlierLineIsCopiedToTheEndAndRunThere) {
    window->ShowConsole();
    TypeLine("W 7");
    // Puts the caret into "W 7" itself, above its output. Return there must leave the old line
    // alone and run a copy at the end.
    Edit()->SetSelStart(1);
    QTest::keyClick(Edit(), Qt::Key_Return);
    EXPECT_EQ(Text(), "W 7\n7\nOk\nW 7\n7\nOk\n");
}

TEST_F(ConsoleTest, AnErrorInTheTypedLineIsShownAndItsPlaceSelected) {
    window->ShowConsole();
    TypeLine("W 1 W NOSUCH");
    const std::string text = Text();
    EXPECT_NE(text.find(Mes(100004).ToStdString()), std::string::npos) << text;
    EXPECT_TRUE(Console()->CommandMode());
    // The selection lies in the command's line.
    const TLEdit* edit = Edit();
    EXPECT_GT(edit->GetSelLength(), 0);
    // "W 1 W NOSUCH" is 12 characters long, so a selection ending at 12 or before cannot reach
    // into the output.
    EXPECT_LE(edit->GetSelStart() + edit->GetSelLength(), 12);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ConsoleTest, AnErrorInAModuleNamesItsPlace) {
    site.Write("BAD.RM", "L: W \"x\"\nW NOSUCH\n");
    window->ShowConsole();
    TypeLine("D L^BAD");
    const std::string text = Text();
    EXPECT_NE(text.find("File "), std::string::npos) << text;
    EXPECT_NE(text.find("line 2"), std::string::npos) << text;
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0], Mes(100004).ToStdString());
}

TEST_F(ConsoleTest, ReadTakesTheTypedLineWhileNavigationIsInert) {
    window->ShowConsole();
    bool busyWhileWaiting = false, makeRefused = false;
    WhenWaiting([&] {
        busyWhileWaiting = window->EngineBusy();
        makeRefused = !window->Make(true);
        // Left, Home and the click must not move the caret. Backspace then takes the "d" of "abd",
        // and "c" completes "abc"; had the caret moved, another letter would be lost or "c" would
        // land elsewhere.
        QTest::keyClicks(Edit(), "abd");
        QTest::keyClick(Edit(), Qt::Key_Left);
        QTest::keyClick(Edit(), Qt::Key_Home);
        QTest::mouseClick(Edit(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(Edit(), Qt::Key_Backspace);
        QTest::keyClicks(Edit(), "c");
        QTest::keyClick(Edit(), Qt::Key_Return);
    });
    TypeLine("R X W \"[\",X,\"]\"");
    EXPECT_TRUE(busyWhileWaiting);
    EXPECT_TRUE(makeRefused);
    EXPECT_EQ(Text(), "R X W \"[\",X,\"]\"\nabc[abc]\nOk\n");
    EXPECT_FALSE(window->EngineBusy());
}

TEST_F(ConsoleTest, BackspaceDoesNotReachBeforeTheRequest) {
    window->ShowConsole();
    WhenWaiting([&] {
        // Nothing has been typed yet, so both presses must leave the written ">" in place. The
        // result is ">", the echoed "q" and the "q" written by W X.
        QTest::keyClick(Edit(), Qt::Key_Backspace);
        QTest::keyClick(Edit(), Qt::Key_Backspace);
        QTest::keyClicks(Edit(), "q");
        QTest::keyClick(Edit(), Qt::Key_Return);
    });
    TypeLine("W \">\" R X W X");
    EXPECT_EQ(Text(), "W \">\" R X W X\n>qq\nOk\n");
}

TEST_F(ConsoleTest, ASingleKeyRequestGivesItsCode) {
    struct Case {
        Qt::Key key;
        const char* typed;
        std::string expected;
    };
    // A null `typed` means that `key` is sent instead. The "x" is echoed before "=120", while
    // Return leaves no echo and gives "=13"; no second key ends the request.
    for (const Case& c : {Case{Qt::Key_X, "x", "x=120"}, Case{Qt::Key_Return, nullptr, "=13"}}) {
        Console()->Clear();
        window->ShowConsole();
        WhenWaiting([&] {
            if (c.typed)
                QTest::keyClicks(Edit(), c.typed);
            else
                QTest::keyClick(Edit(), c.key);
        });
        TypeLine("R *K W \"=\",K");
        EXPECT_EQ(Text(), "R *K W \"=\",K\n" + c.expected + "\nOk\n") << c.expected;
    }
}

TEST_F(ConsoleTest, ClosingTheConsoleDuringAReadEndsItWithError11) {
    window->ShowConsole();
    WhenWaiting([&] { Console()->close(); });
    TypeLine("R X W \"after\"");
    const std::string text = Text();
    EXPECT_NE(text.find(Mes(100012).ToStdString()), std::string::npos) << text;
    // The typed line contains the word after a quote. With the leading line break the search
    // matches output alone.
    EXPECT_EQ(text.find("\nafter"), std::string::npos) << text;
    EXPECT_FALSE(window->EngineBusy());
    EXPECT_TRUE(Console()->CommandMode());
}

TEST_F(ConsoleTest, ClosingTheProgramDuringAReadEndsTheRunAndThenCloses) {
    window->ShowConsole();
    // Starts as true so that the test fails if the step never runs.
    bool closedAtOnce = true;
    WhenWaiting([&] {
        window->close();
        closedAtOnce = !window->isVisible();
    });
    TypeLine("R X W \"after\"");
    EXPECT_FALSE(closedAtOnce);
    EXPECT_NE(Text().find(Mes(100012).ToStdString()), std::string::npos);
    EXPECT_EQ(Text().find("\nafter"), std::string::npos);
    // The close asked for during the wait follows once the run has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 2000));
    EXPECT_FALSE(window->EngineBusy());
}

TEST_F(ConsoleTest, EditingTheRunningModuleDuringAReadKeepsItsCode) {
    // Typing "zz" at the start turns the label L into zzL while the run waits in that line. The
    // run must still finish with the code it began with, including the second line.
    site.Write("ASK.RM", "L: R X W \"got \",X\nW \" still\"\nQ\n");
    MText* document = window->OpenDocument(Path("ASK.RM"));
    ASSERT_NE(document, nullptr);
    window->ShowConsole();
    bool lineRefused = false;
    WhenWaiting([&] {
        document->Editor->setFocus();
        QTest::keyClicks(document->Editor, "zz");
        // Another line is refused while the run waits.
        const std::string before = Text();
        Console()->RunCaretLine();
        lineRefused = Text() == before && Console()->InputActive();
        Edit()->setFocus();
        QTest::keyClicks(Edit(), "yes");
        QTest::keyClick(Edit(), Qt::Key_Return);
    });
    TypeLine("D L^ASK");
    EXPECT_TRUE(lineRefused);
    const std::string text = Text();
    EXPECT_NE(text.find("got yes still"), std::string::npos) << text;
    EXPECT_NE(text.find("Ok"), std::string::npos) << text;
    EXPECT_FALSE(window->EngineBusy());
    // The edited text ("zzL:" at its start) is what runs next time.
    Console()->Clear();
    TypeLine("D L^ASK");
    EXPECT_NE(Text().find(Mes(100002).ToStdString()), std::string::npos) << Text();
}

TEST_F(ConsoleTest, ALineTypedWhileACompileHoldsTheEngineIsRefused) {
    window->ShowConsole();
    // Sets the busy state by hand, without a compile. The typed line stays in the text, followed
    // by the refusal and no Ok.
    window->SetEngineBusy(true);
    TypeLine("W 5");
    window->SetEngineBusy(false);
    EXPECT_EQ(Text(), "W 5\n" + MesName("ConsoleBusy").ToStdString() + "\n");
}

TEST_F(ConsoleTest, WritingShowsTheConsoleAndClearEmptiesIt) {
    EXPECT_FALSE(Console()->isVisible());
    // Runs the line directly in the engine, so the text has neither an echo of the line nor an Ok.
    Engine::RunLine(LString("W \"shown\""));
    EXPECT_TRUE(Console()->isVisible());
    EXPECT_EQ(Text(), "shown");
    QMenu* menu = Console()->PopupMenu();
    ASSERT_EQ(menu->actions().size(), 5);
    EXPECT_EQ(menu->actions().at(4)->text(), "C&lear");
    menu->actions().at(4)->trigger();
    EXPECT_EQ(Text(), "");
}

TEST_F(ConsoleTest, ACompileTurnsCommandModeOffAndOn) {
    window->ShowConsole();
    // This text is never run. Switching the mode off and on again must add one line break in total
    // and keep what was typed.
    QTest::keyClicks(Edit(), "typed");
    ui.SetConsoleCommandMode(false);
    EXPECT_FALSE(Console()->CommandMode());
    ui.SetConsoleCommandMode(true);
    EXPECT_TRUE(Console()->CommandMode());
    EXPECT_EQ(Text(), "typed\n");
}

} // namespace
