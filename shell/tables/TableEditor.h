#pragma once

#include "base/LString.h"
#include "engine/TableRecords.h"

#include <QDialog>
#include <QMainWindow>
#include <memory>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QTreeWidgetItem;
class Ui_TFormGEdit;
class Ui_TFormNewTable;
class Ui_TFormOpenTable;
class Ui_TFormREdit;

// Defines a new table: its record type, delimiter and field names.
class TFormNewTable : public QDialog {
    Q_OBJECT

public:
    explicit TFormNewTable(QWidget* parent = nullptr);
    ~TFormNewTable() override;
    // Shows the dialog, asks the table's name and creates it with its
    // structure description; the name, or empty when cancelled.
    LString Run();
    void AddField(const LString& name);
    void accept() override;

private:
    void UpdateEnabled();
    int Type() const;
    std::vector<LString> FieldNames() const;

    std::unique_ptr<Ui_TFormNewTable> FUi;
};

// Chooses one of the tables of the project and library folders.
class TFormOpenTable : public QDialog {
    Q_OBJECT

public:
    TFormOpenTable(const LString& title, QWidget* parent = nullptr);
    ~TFormOpenTable() override;
    // The chosen name, or empty.
    LString Run();
    // The table files' names of the project folder, then of the library
    // folder.
    static std::vector<LString> TableNames();

private:
    std::unique_ptr<Ui_TFormOpenTable> FUi;
};

// Edits one record: its index and one text per data column.
class TFormREdit : public QDialog {
    Q_OBJECT

public:
    TFormREdit(const std::vector<QString>& captions, QWidget* parent = nullptr);
    ~TFormREdit() override;
    QString Index() const;
    void SetIndex(const QString& index);
    std::vector<QString> Fields() const;
    void SetFields(const std::vector<QString>& fields);
    void accept() override;
    // Checks the typed record before it is accepted (the window's store).
    std::function<bool(TFormREdit&)> Check;

private:
    std::unique_ptr<Ui_TFormREdit> FUi;
    std::vector<QPlainTextEdit*> FMemos;
};

// The table editor window: the records of one open table, with the
// commands to create, open and drop tables and to add, edit and delete
// records, on the engine's own open tables.
class TFormGEdit : public QMainWindow {
    Q_OBJECT

public:
    explicit TFormGEdit(QWidget* parent = nullptr);
    ~TFormGEdit() override;

    void NewTable();
    void OpenTable();
    void DeleteTable();
    void OpenView(const LString& name);
    void CloseView();
    void NewRecord();
    void EditRecord();
    void DeleteRecord();
    const LString& TableName() const { return FTable; }
    int RecordCount() const;
    // Called with each record dialog before it runs modally (tests).
    static std::function<void(TFormREdit&)>& DialogHook();

protected:
    // F1 shows the editor's help page, not the main window's.
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateEnabled();
    void UpdateStatus();
    bool EditItem(QTreeWidgetItem* item);
    bool StoreRecord(QTreeWidgetItem* item, const LString& oldKey, bool removeOld);
    QTreeWidgetItem* ItemOfKey(const LString& key) const;

    std::unique_ptr<Ui_TFormGEdit> FUi;
    LString FTable;
    TableStructure FStructure;
};
