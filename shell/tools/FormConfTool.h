#pragma once

#include "common/ToolRecord.h"

#include <QDialog>
#include <memory>
#include <vector>

class Ui_TFormConfTool;
class Ui_TFormToolProp;

// The properties of one tool. Execute gives the record built from the
// controls, or nothing after Cancel.
class TFormToolProp : public QDialog {
    Q_OBJECT

public:
    explicit TFormToolProp(QWidget* parent);
    ~TFormToolProp() override;
    bool Execute(ToolRecord& record);
    ToolRecord Record() const;
    void Load(const ToolRecord& record);

private:
    int Kind() const;
    void UpdateState();

    std::unique_ptr<Ui_TFormToolProp> FUi;
};

// The list of tools: add, change and delete; OK writes the list into the
// configuration and saves it.
class TFormConfTool : public QDialog {
    Q_OBJECT

public:
    explicit TFormConfTool(QWidget* parent);
    ~TFormConfTool() override;
    bool Execute();
    void accept() override;
    const std::vector<ToolRecord>& Tools() const { return FTools; }

    // The properties dialog the buttons open (tests answer it).
    TFormToolProp* Properties() const { return FProperties; }

private:
    void Fill();
    void UpdateButtons();
    void Add();
    void Change();
    void Delete();

    std::unique_ptr<Ui_TFormConfTool> FUi;
    TFormToolProp* FProperties;
    std::vector<ToolRecord> FTools;
};
