#pragma once

#include "base/LString.h"
#include "project/ProjectList.h"

#include <QDialog>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class QTimer;
class QTreeWidgetItem;
class Ui_TFormList;

// The project window: the entries of the open project with their titles and
// remarks, filtered by kind, found by typing; adds, deletes and creates
// files and edits their properties. Also the file chooser of the project.
class TFormList : public QDialog {
    Q_OBJECT

public:
    explicit TFormList(QWidget* parent = nullptr);
    ~TFormList() override;

    // Opens the window modally over the open project (without one, a plain
    // open dialog); true when a file was chosen (Chosen() then holds it).
    bool ChooseFile(int filterBits, const LString& title, const LString& customFilter);
    const LString& Chosen() const { return FChosen; }

    // The New button's action (the new-file dialog); set by the main window.
    void SetNewFileAction(std::function<bool()> action) { FNewFile = std::move(action); }

    // ---- for tests and the main window
    // Fills the list again, selecting the entry whose source is `select`.
    void Refill(const LString& select);
    // True while the title thread runs.
    bool TitlesRunning() const { return FThread.joinable() && !FThreadDone.load(); }
    // Waits (dispatching events) until the title thread is done.
    void WaitForTitles();
    int ItemCount() const;
    LString ItemLine(int index) const;
    QString ItemText(int index, int column) const;
    int CurrentIndex() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void ApplyCheckBoxes(const ListFilterChoice& choice);
    ListFilterChoice ReadCheckBoxes() const;
    void FilterChanged();
    void KindButton(int kind);
    void UpdateKindEnabling();
    void SetButtonsEnabled(bool enabled);
    void SelectItem(QTreeWidgetItem* item, bool copyCaption);
    void SelectionChanged();
    void StorePendingRemark();
    void ShowRemark(QTreeWidgetItem* item);
    void QuickSearch(const QString& text);
    void MoveSelection(int delta);
    void StartTitles();
    void StopTitles();
    // Shows the titles the thread has found so far.
    void TakeTitles();
    QTreeWidgetItem* Selected() const;

    void Add();
    void Delete();
    void Properties();
    void ProjectProperties();
    void NewFile();

    std::unique_ptr<Ui_TFormList> FUi;
    LString FFilter;
    LString FCaption;
    LString FTitle;
    LString FCallerFilter;
    LString FChosen;
    int FItemIndex = 0;
    QTreeWidgetItem* FRemarkItem = nullptr;
    bool FSettingBoxes = false;
    std::function<bool()> FNewFile;

    // The title thread works on FJobs (taken before it starts) and leaves
    // its results in FFound, which a timer of this window takes.
    std::thread FThread;
    std::mutex FFoundLock;
    struct Found {
        int index;
        LString title;
        LString charset;
    };
    std::vector<Found> FFound;
    std::map<std::string, LString> FCharsetTables;
    QTimer* FTitleTimer = nullptr;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FThreadDone{true};
    std::vector<TitleJob> FJobs;
    std::vector<QTreeWidgetItem*> FJobItems;
    bool FStopping = false;
    bool FRefillPending = false;
    LString FPendingSelect;
};

// The project window's file choice for callers without a window at hand
// (the interface's ChooseProjectFile); "" when cancelled.
LString ChooseProjectFile(QWidget* parent, int filterBits, const LString& title,
                          const LString& customFilter, std::function<bool()> newFile = {});
