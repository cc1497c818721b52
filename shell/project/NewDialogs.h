#pragma once

#include "base/LString.h"

#include <QDialog>
#include <memory>

class QAbstractButton;
class TFormMain;
class Ui_TFormNew;
class Ui_TFormNewFile;
class Ui_TWizNewHTML;

// The start-up choice of what to create: a project or a document.
class TFormNew : public QDialog {
    Q_OBJECT

public:
    explicit TFormNew(TFormMain* main);
    ~TFormNew() override;

    // -1 switched off or skipped, -10 leave the program, else the index of
    // the item whose action ran.
    int Run();

private:
    std::unique_ptr<Ui_TFormNew> FUi;
    TFormMain* FMain;
};

// The project window's choice of a new document.
class TFormNewFile : public QDialog {
    Q_OBJECT

public:
    explicit TFormNewFile(TFormMain* main);
    ~TFormNewFile() override;

    // True when a document was created.
    bool Run();

private:
    std::unique_ptr<Ui_TFormNewFile> FUi;
    TFormMain* FMain;
};

// The new-page wizard of the tag "<!DOCTYPE>": title, character set and
// style sheet of the page head.
class TWizNewHTML : public QDialog {
    Q_OBJECT

public:
    explicit TWizNewHTML(QWidget* parent = nullptr);
    ~TWizNewHTML() override;

    // Shows the dialog; false when cancelled, else the four texts are set.
    bool RunWizard(std::vector<LString>& words, const LString& context, LString& before,
                   LString& after, LString& body, LString& closing);
    bool MacroChecked() const;
    // The chosen page extension with its dot (".html").
    LString ChosenType() const;

private:
    void UpdateEnabled();
    void ShowColours();
    // The colour dialog on `colour`; on OK the box is checked.
    void PickColour(unsigned& colour, QAbstractButton* box);

    std::unique_ptr<Ui_TWizNewHTML> FUi;
    // Windows colours 0x00BBGGRR.
    unsigned FBackground = 0xFFFFFF;
    unsigned FText = 0x000000;
    unsigned FLink = 0xFF0000;
    unsigned FALink = 0x0000FF;
    unsigned FVLink = 0x800080;
};

// The one new-page wizard of the program, made on first use.
TWizNewHTML& NewPageWizard(QWidget* parent);
// The tag wizard for `tagText` (only "<!DOCTYPE ...>" is served): the packed
// list of three items, or "" when not served or cancelled.
LString RunTagWizardDialog(QWidget* parent, const LString& tagText, const LString& context);

// Localises the items of a radio group (their texts are message keys).
void LocalizeRadioItems(QWidget* group);
