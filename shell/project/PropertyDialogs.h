#pragma once

#include "base/LString.h"

#include <QDialog>
#include <memory>

class Ui_TFormFP;
class Ui_TFormPP;

// The file properties of one project entry: output name, the module run
// before compiling, and the two compile flags.
class TFormFP : public QDialog {
    Q_OBJECT

public:
    explicit TFormFP(QWidget* parent = nullptr);
    ~TFormFP() override;

    // Shows the dialog on `line`; true when confirmed, `line` then holds the
    // edited entry.
    bool EditEntry(LString& line);
    // The line OK would make, after the checks of the fields (they raise).
    LString EditedLine() const;

    void accept() override;

private:
    void UpdateEnabled();

    std::unique_ptr<Ui_TFormFP> FUi;
    LString FLine;
    LString FSourcePath;
    LString FExtension;
};

// The settings of the open project: destination, the module run before
// every macro source, the line ends of compiled files.
class TFormPP : public QDialog {
    Q_OBJECT

public:
    explicit TFormPP(QWidget* parent = nullptr);
    ~TFormPP() override;

    // True when confirmed and stored in the open project.
    bool EditProject();

    void accept() override;

private:
    std::unique_ptr<Ui_TFormPP> FUi;
};
