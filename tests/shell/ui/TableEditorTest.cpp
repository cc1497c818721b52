/*
 * Drives the table editor with simulated keys and clicks, then checks the widgets, the engine's
 * tables and the files in the site folder against each other. A modal dialog holds up the click
 * that opens it, so the tests prepare the answers before that click. OnDialog waits for the
 * new-table and open-table dialogs, while the static DialogHook hands over the record dialog. Text
 * prompts take their answers from `ui.inputs` in order, and refusals are collected in `ui.boxes`.
 */
#include "tests/shell/ui/ToolsFixture.h"

#include "engine/GArray.h"
#include "shell/help/HelpWindow.h"
#include "shell/tables/TableEditor.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

namespace {

class TableEditorTest : public ToolsTest {
protected:
    // The base SetUp must come first, because it builds the window whose menu action opens the
    // editor.
    void SetUp() override {
        ToolsTest::SetUp();
        window->Action("MlMVGEdit")->trigger();
        editor = window->findChild<TFormGEdit*>();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->isVisible());
    }
    void TearDown() override {
        // The hook is static and would outlive this test, while the lambdas stored in it refer to
        // the fixture or to a test's local variables. Clearing it keeps the next test from calling
        // into them.
        TFormGEdit::DialogHook() = nullptr;
        ToolsTest::TearDown();
    }
    template <class T>
    static T* Child(QWidget* parent, const char* name) {
        // The search covers all descendants, not just direct children. A miss is recorded under
        // the widget's name and null is returned.
        T* child = parent->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Runs `step` on the first modal dialog of type T that shows.
    template <class T>
    void OnDialog(std::function<void(T&)> step) {
        // Call this before the click that opens the dialog: the click does not return until the
        // dialog closes, but the timer goes on firing in the dialog's own event loop. The window
        // is the timer's parent, so a timer whose dialog never shows is deleted with the window.
        auto* timer = new QTimer(window.get());
        QObject::connect(timer, &QTimer::timeout, window.get(), [timer, step] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // One match is enough, so the timer goes before it can start the step again. The
            // deletion itself waits for the event loop, which keeps the lambda and its copy of
            // `step` alive for the call below.
            timer->deleteLater();
            step(*dialog);
        });
        timer->start(10);
    }
    static void Retype(QWidget* field, const QString& text) {
        // Selecting all and deleting first removes whatever the dialog filled in, so an empty
        // `text` leaves the field empty.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    // The record dialog answers: index and field texts, then OK.
    void AnswerRecord(const QString& index, std::vector<QString> fields) {
        // The answers are captured by value because the hook runs after this function has
        // returned. It stays in place for later record dialogs until another hook replaces it. The
        // zero timer puts the typing off until an event loop runs, and is dropped if the dialog is
        // destroyed first.
        TFormGEdit::DialogHook() = [this, index, fields](TFormREdit& dialog) {
            QTimer::singleShot(0, &dialog, [&dialog, index, fields] {
                Retype(dialog.findChild<QLineEdit*>("Index"), index);
                // Field i goes into the edit named "Memo" plus i: {"x", "y"} puts x in Memo0 and y
                // in Memo1. Edits beyond the given fields keep their text.
                for (size_t i = 0; i < fields.size(); ++i)
                    Retype(dialog.findChild<QPlainTextEdit*>(QStringLiteral("Memo%1").arg(i)),
                           fields[i]);
                QTest::mouseClick(dialog.findChild<QPushButton*>("BtnOk"), Qt::LeftButton);
            });
        };
    }
    QTreeWidget* List() { return Child<QTreeWidget>(editor, "Table"); }
    // Column 0 shows the index and column n the n-th field, so Row(0, 2) is the second field of
    // the first record.
    std::string Row(int row, int column) {
        return List()->topLevelItem(row)->text(column).toStdString();
    }
    // Creates "Phones" with Name and Phone separated by ";".
    void CreatePhones() {
        // The order matters: the two clicks on BtnAdd take "Name" and "Phone", and BtnOk then
        // takes "Phones" as the table's name.
        ui.inputs = {"Name", "Phone", "Phones"};
        OnDialog<TFormNewTable>([](TFormNewTable& dialog) {
            QTest::keyClick(dialog.findChild<QRadioButton*>("WithDelimiter"), Qt::Key_Space);
            Retype(dialog.findChild<QLineEdit*>("Delimiter"), ";");
            auto* add = dialog.findChild<QPushButton*>("BtnAdd");
            QTest::mouseClick(add, Qt::LeftButton);
            QTest::mouseClick(add, Qt::LeftButton);
            QTest::mouseClick(dialog.findChild<QPushButton*>("BtnOk"), Qt::LeftButton);
        });
        QTest::mouseClick(Child<QPushButton>(editor, "BtnNew"), Qt::LeftButton);
    }

    // Belongs to the main window, so it is valid only until the base TearDown destroys the window.
    TFormGEdit* editor = nullptr;
};

TEST_F(TableEditorTest, F1ShowsTheEditorsPageAndTheNewTableHelpButtonItsOwn) {
    QTest::keyClick(editor, Qt::Key_F1);
    auto* browser = window->findChild<QTextBrowser*>("HelpBrowser");
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->source().fileName(), "tables.html");
    EXPECT_TRUE(browser->toPlainText().contains("Delete record"));
    QString fromNewTable;
    // The page is read while the dialog is still open. The step must end by closing the dialog, or
    // the click on BtnNew below would not return.
    OnDialog<TFormNewTable>([&](TFormNewTable& dialog) {
        QTest::mouseClick(Child<QPushButton>(&dialog, "BtnHelp"), Qt::LeftButton);
        fromNewTable = browser->source().fileName();
        dialog.reject();
    });
    QTest::mouseClick(Child<QPushButton>(editor, "BtnNew"), Qt::LeftButton);
    EXPECT_EQ(fromNewTable, "newtable.html");
    EXPECT_EQ(MenuHelpContext(window->Action("MlMVGEdit")), 402);
}

TEST_F(TableEditorTest, ATableIsCreatedEditedAndReadBackInANewEngine) {
    // With no table open there is nothing to add a record to, so the button is disabled.
    EXPECT_FALSE(Child<QPushButton>(editor, "BtnNR")->isEnabled());
    CreatePhones();
    ASSERT_EQ(editor->TableName(), "Phones");
    EXPECT_EQ(editor->windowTitle(), "^Phones");
    GArray& table = Engine::TableFiles().OpenTable("Phones");
    ASSERT_NE(table.Get(""), nullptr);
    // The value at the empty index describes the table's layout: here it carries the delimiter ";"
    // and the field names joined by "*".
    EXPECT_EQ(*table.Get(""), "^Prop/0;/Name*Phone");
    EXPECT_TRUE(site.Exists("Phones.^")); // saved at once
    EXPECT_EQ(List()->headerItem()->text(1), "Name");

    // The index is typed as in macro code, so the quotes mark a string and are not part of the
    // key: "a" in quotes is stored under a.
    AnswerRecord("\"a\"", {"x", "y"});
    QTest::mouseClick(Child<QPushButton>(editor, "BtnNR"), Qt::LeftButton);
    ASSERT_NE(table.Get("a"), nullptr);
    EXPECT_EQ(*table.Get("a"), "x;y");
    // Macro code sees the change at once, and the editor sees macro code's.
    Engine::RunLine(LString("W ^Phones(\"a\") S ^Phones(1,\"b\")=\"p;q\""));
    EXPECT_NE(ui.ConsoleText().ToStdString().find("x;y"), std::string::npos);
    // Opening the view again makes the list take in the node that the macro line added.
    editor->OpenView("Phones");
    ASSERT_EQ(editor->RecordCount(), 2);
    // Numeric subscripts sort before strings, so 1,"b" comes in row 0 and "a" in row 1.
    EXPECT_EQ(Row(0, 0), "1,\"b\"");
    EXPECT_EQ(Row(0, 2), "q");
    EXPECT_EQ(Row(1, 0), "\"a\"");

    // A new index moves the record: node 1,"b" goes, node 2 comes.
    List()->setCurrentItem(List()->topLevelItem(0));
    AnswerRecord("2", {"p", "q2"});
    QTest::mouseClick(Child<QPushButton>(editor, "BtnER"), Qt::LeftButton);
    // Subscripts are joined by the character 1 in the key. The literal is split because "\x01b"
    // would be read as one hexadecimal escape that swallows the b.
    EXPECT_EQ(table.Get("1\x01"
                        "b"),
              nullptr);
    ASSERT_NE(table.Get("2"), nullptr);
    EXPECT_EQ(*table.Get("2"), "p;q2");
    // Saving under an index another shown record has replaces that record.
    List()->setCurrentItem(List()->topLevelItem(0));
    // Row 0 is now record 2, with "a" below it. Saving 2 as "a" removes 2 and overwrites "a", so
    // two records become one.
    AnswerRecord("\"a\"", {"new", "z"});
    QTest::mouseClick(Child<QPushButton>(editor, "BtnER"), Qt::LeftButton);
    EXPECT_EQ(editor->RecordCount(), 1);
    EXPECT_EQ(*table.Get("a"), "new;z");

    // Reopened in a new engine, from the file.
    ASSERT_TRUE(Engine::TableFiles().FlushTables());
    // The view goes before the tables it shows. `table` is not used past this point; the checks
    // below open the table anew.
    editor->CloseView();
    Engine::TableFiles().CloseTables();
    Engine::Initialize();
    GArray& again = Engine::TableFiles().OpenTable("Phones");
    ASSERT_NE(again.Get("a"), nullptr);
    EXPECT_EQ(*again.Get("a"), "new;z");
    EXPECT_EQ(again.Get("2"), nullptr);
    EXPECT_EQ(*again.Get(""), "^Prop/0;/Name*Phone");
    ASSERT_EQ(TFormOpenTable::TableNames().size(), 1u);
    EXPECT_EQ(TFormOpenTable::TableNames()[0], "Phones");
}

TEST_F(TableEditorTest, AFieldHoldingTheDelimiterIsRefusedAndTheDialogStays) {
    CreatePhones();
    // Stays true only if the dialog is still visible after both refused clicks on BtnOk; the third
    // click is accepted and lets the click on BtnNR return.
    bool stayed = false;
    TFormGEdit::DialogHook() = [&](TFormREdit& dialog) {
        QTimer::singleShot(0, &dialog, [&] {
            Retype(dialog.findChild<QLineEdit*>("Index"), "7");
            Retype(dialog.findChild<QPlainTextEdit*>("Memo0"), "x;y");
            QTest::mouseClick(dialog.findChild<QPushButton*>("BtnOk"), Qt::LeftButton);
            stayed = dialog.isVisible();
            // An index that does not parse is refused too (warning 4).
            Retype(dialog.findChild<QPlainTextEdit*>("Memo0"), "x");
            // The comma announces a second subscript that does not follow.
            Retype(dialog.findChild<QLineEdit*>("Index"), "7,");
            QTest::mouseClick(dialog.findChild<QPushButton*>("BtnOk"), Qt::LeftButton);
            stayed = stayed && dialog.isVisible();
            Retype(dialog.findChild<QLineEdit*>("Index"), "7");
            QTest::mouseClick(dialog.findChild<QPushButton*>("BtnOk"), Qt::LeftButton);
        });
    };
    QTest::mouseClick(Child<QPushButton>(editor, "BtnNR"), Qt::LeftButton);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1], Mes(4).ToStdString());
    // Memo1 was never filled, yet its delimiter is stored: x and an empty field give "x;".
    EXPECT_EQ(*Engine::TableFiles().OpenTable("Phones").Get("7"), "x;");
}

TEST_F(TableEditorTest, NewTableRefusesUnsafeDelimitersFieldNamesAndTableNames) {
    // "a*b" and "Ok" answer the two clicks on BtnAdd. The last three all answer the final click on
    // BtnOk, which asks again after each refused table name. The earlier clicks on BtnOk must fail
    // before that prompt, or they would use up these entries.
    ui.inputs = {"a*b", "Ok", "1bad", "../x", "Good"};
    OnDialog<TFormNewTable>([](TFormNewTable& dialog) {
        QTest::keyClick(dialog.findChild<QRadioButton*>("WithDelimiter"), Qt::Key_Space);
        auto* add = dialog.findChild<QPushButton*>("BtnAdd");
        auto* ok = dialog.findChild<QPushButton*>("BtnOk");
        Retype(dialog.findChild<QLineEdit*>("Delimiter"), "");
        QTest::mouseClick(ok, Qt::LeftButton); // empty delimiter
        Retype(dialog.findChild<QLineEdit*>("Delimiter"), "a/");
        QTest::mouseClick(ok, Qt::LeftButton); // "/" in the delimiter
        Retype(dialog.findChild<QLineEdit*>("Delimiter"), "|");
        QTest::mouseClick(add, Qt::LeftButton);
        QTest::mouseClick(ok, Qt::LeftButton); // "*" in a field name
        auto* fields = dialog.findChild<QListWidget*>("Fields");
        // BtnDelete works on the selected row, so the bad field is selected first.
        fields->setCurrentRow(0);
        QTest::mouseClick(dialog.findChild<QPushButton*>("BtnDelete"), Qt::LeftButton);
        QTest::mouseClick(add, Qt::LeftButton);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(editor, "BtnNew"), Qt::LeftButton);
    // Comparing the whole list checks the order of the refusals and also that no further box
    // appeared.
    EXPECT_EQ(ui.boxes, (std::vector<std::string>{
                            MesName("TableBadDelimiter").ToStdString(),
                            MesName("TableBadDelimiter").ToStdString(),
                            MesName("TableBadFieldName").ToStdString(),
                            MesName("TableBadName").ToStdString(),
                            MesName("TableBadName").ToStdString(),
                        }));
    EXPECT_EQ(editor->TableName(), "Good");
    EXPECT_EQ(*Engine::TableFiles().OpenTable("Good").Get(""), "^Prop/0|/Ok");
    EXPECT_FALSE(site.Exists("1bad.^"));
}

TEST_F(TableEditorTest, FreeFormAndColumnlessTablesOpen) {
    // ^Free gets no value at its root and so has no layout, while the layout of ^Odd names no
    // fields.
    Engine::RunLine(LString("S ^Free(\"k\")=\"whole;value\",^Odd=\"^Prop/7/\",^Odd(1)=\"v\""));
    editor->OpenView("Free");
    // Without a layout the value is shown whole in a single data column, even though it contains
    // ";".
    EXPECT_EQ(List()->headerItem()->text(1).toStdString(), MesName("Data").ToStdString());
    ASSERT_EQ(editor->RecordCount(), 1);
    EXPECT_EQ(Row(0, 1), "whole;value");

    editor->OpenView("Odd");
    EXPECT_EQ(List()->columnCount(), 1);
    List()->setCurrentItem(List()->topLevelItem(0));
    bool onlyIndex = false;
    TFormGEdit::DialogHook() = [&](TFormREdit& dialog) {
        QTimer::singleShot(0, &dialog, [&] {
            // With no field columns the record dialog has no text edits, only the index, and BtnOk
            // must still work.
            onlyIndex = dialog.findChild<QPlainTextEdit*>() == nullptr;
            QTest::mouseClick(dialog.findChild<QPushButton*>("BtnOk"), Qt::LeftButton);
        });
    };
    QTest::mouseClick(Child<QPushButton>(editor, "BtnER"), Qt::LeftButton);
    EXPECT_TRUE(onlyIndex);

    // Deleting a record and then the table.
    QTest::mouseClick(Child<QPushButton>(editor, "BtnDR"), Qt::LeftButton);
    EXPECT_EQ(Engine::TableFiles().OpenTable("Odd").Get("1"), nullptr);
    ASSERT_TRUE(Engine::TableFiles().FlushTables());
    // Agrees to the question asked before a table is deleted; the default answer would be no.
    ui.yes = true;
    OnDialog<TFormOpenTable>([](TFormOpenTable& dialog) {
        auto* list = dialog.findChild<QListWidget*>("List");
        // Looked up by exact name, so the test does not depend on the row's position.
        const auto found = list->findItems("Odd", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        list->setCurrentItem(found[0]);
        QTest::mouseClick(dialog.findChild<QPushButton*>("BtnOk"), Qt::LeftButton);
    });
    editor->findChild<QAction*>("MenuTableDelete")->trigger();
    ASSERT_EQ(ui.questions.size(), 1u);
    // Deleting the table on show leaves the editor with none open.
    EXPECT_EQ(editor->TableName(), "");
    EXPECT_FALSE(site.Exists("Odd.^"));
}

} // namespace
