#pragma once

#include "base/LString.h"
#include "editor/TextFileFormat.h"

#include <QMainWindow>
#include <functional>
#include <map>

class QAction;
class QLabel;
class QTabWidget;
class TLEdit;
class TVocabularyNotifier;

// A plain window with one editor tab per file, so the editor control can be
// tried before the main window exists: open, edit, save with Ctrl+S keeping
// the file's line ends (the old file is kept as .bak).
class ProvisionalWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit ProvisionalWindow(QWidget* parent = nullptr);

    // Opens a tab for the file. A file that does not exist opens empty and
    // is created by the first save. False (after showing why) when the file
    // cannot be read.
    bool OpenFile(const LString& path);
    // Saves the active tab; false (after showing why) when that failed.
    bool SaveCurrent();
    int TabCount() const;
    TLEdit* Editor(int index) const;
    TLEdit* CurrentEditor() const;
    // HTML pages (by the configured masks) and macro sources (.zmt, .rm)
    // open in the HTML editor, other files in the plain one.
    static bool OpensAsHtml(const LString& path);

    // How the window tells the user of a failure, and asks whether to save
    // a modified file before it closes (Yes, No, Cancel as QMessageBox
    // buttons). Tests replace them.
    std::function<void(const QString& text)> ShowError;
    std::function<int(const QString& path)> AskSaveChanges;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Page {
        LString path;
        editor::TSaveStyle style = editor::ssPC;
    };

    void CreateMenus();
    void ConnectEditor(TLEdit* editor);
    bool Save(int index);
    // Asks about unsaved changes; false when the user cancels.
    bool MayClose(int index);
    void CloseTab(int index);
    void UpdateStatus();
    void UpdateTab(int index);

    QTabWidget* FTabs;
    QLabel* FPosition;
    QLabel* FModified;
    QLabel* FMode;
    QAction* FWordWrap;
    TVocabularyNotifier* FVocabulary;
    std::map<const TLEdit*, Page> FPages;
};
