#pragma once

#include <QDialog>
#include <memory>

class Ui_TFormOptions;
class THTMLEdit;
class TFormMain;

// The Options dialog: the program-wide settings of the configuration store.
// OK stores them, saves the configuration, drops the cached modules and
// applies tab size, font and colours to every open document; Cancel reloads
// the configuration, so colours chosen meanwhile are forgotten.
class TFormOptions : public QDialog {
    Q_OBJECT

public:
    explicit TFormOptions(TFormMain* main);
    ~TFormOptions() override;

    // Loads the controls from the store and shows the dialog modally;
    // true after OK.
    bool Execute();

    void accept() override;
    void reject() override;

private:
    void FillFonts();
    void FillSizes();
    void ShowSample();
    void ElementChanged();
    void SelectColour();
    void Store();

    std::unique_ptr<Ui_TFormOptions> FUi;
    TFormMain* FMain;
    THTMLEdit* FSample = nullptr;
};
