/*
 * Holds the dialogs that start new documents and the wizard that writes the frame of a new HTML
 * page. The two choosers turn the position of the checked radio button into a call on the main
 * window. RunTagWizardDialog takes a tag apart, hands a !DOCTYPE tag to the shared page wizard and
 * joins the pieces it returns. The wizard lives on between runs, so its entries stay and its
 * choices can still be read after it closes. Its colours are numbers with red in the lowest byte,
 * and one reaches the page only when its box is ticked.
 */
#include "shell/project/NewDialogs.h"

#include "base/Errors.h"
#include "common/Config.h"
#include "common/FileFilters.h"
#include "common/MessageBoxes.h"
#include "common/Messages.h"
#include "common/PathHelpers.h"
#include "common/UiHost.h"
#include "editor/ui/QtText.h"
#include "project/CurrentProject.h"
#include "shell/MainWindow.h"
#include "shell/WidgetLocalize.h"
#include "shell/help/HelpWindow.h"

#include <QLabel>
#include <QPointer>
#include <QRadioButton>

#include "ui_TFormNew.h"
#include "ui_TFormNewFile.h"
#include "ui_TWizNewHTML.h"

// The text set in the form is the message key and is replaced by the message. Call this once per
// group, since a second call would use the translated text as a key.
void LocalizeRadioItems(QWidget* group) {
    for (QRadioButton* radio : group->findChildren<QRadioButton*>())
        radio->setText(ToQString(MesName(FromQString(radio->text()))));
}

namespace {

// The index is the button's place among the group's children, so the order of the radio buttons in
// the form decides which case runs in both Run methods. Gives -1 when none is checked.
int CheckedIndex(QWidget* group) {
    const QList<QRadioButton*> radios = group->findChildren<QRadioButton*>();
    for (int i = 0; i < radios.size(); ++i)
        if (radios[i]->isChecked())
            return i;
    return -1;
}

} // namespace

// ----------------------------------------------------------------- TFormNew

TFormNew::TFormNew(TFormMain* main)
    : QDialog(main), FUi(std::make_unique<Ui_TFormNew>()), FMain(main) {
    FUi->setupUi(this);
    LocalizeWidget(this);
    LocalizeRadioItems(FUi->GrdType);
    // Importing pages comes with its own dialog later.
    FUi->ItemProjectImport->setEnabled(false);
    FUi->ItemProject->setChecked(true);
    connect(FUi->BtnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(2000, this); });
    connect(FUi->BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FUi->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // 3 differs from QDialog's own Rejected (0) and Accepted (1), which lets Run tell Exit from
    // Cancel.
    connect(FUi->BtnExit, &QPushButton::clicked, this, [this] { done(3); });
}

TFormNew::~TFormNew() = default;

// Returns the index of the chosen type, -1 when the dialog is switched off or cancelled, and -10
// after Exit. An index without a case below is returned with nothing opened.
int TFormNew::Run() {
    if (GetConfigBool("NewWindow", false))
        return -1;
    const int result = exec();
    // Read before the result is looked at, so the tick counts whichever button closed the dialog.
    // The Options dialog can clear the setting again.
    if (FUi->ChbDisableWindow->isChecked()) {
        SetConfigBool("NewWindow", true);
        SaveConfig();
    }
    if (result == 3)
        return -10;
    if (result != QDialog::Accepted)
        return -1;
    const int index = CheckedIndex(FUi->GrdType);
    switch (index) {
    case 0:
        FMain->NewProject();
        break;
    case 2:
        FMain->NewPage();
        break;
    case 3:
        // A "*.ext" path asks for an untitled document, which Save As names at once.
        FMain->OpenDocument("*.rm");
        break;
    case 4:
        FMain->OpenDocument("*.txt");
        break;
    case 5:
        FMain->NewStyleSheet();
        break;
    default:
        break;
    }
    return index;
}

// ------------------------------------------------------------- TFormNewFile

TFormNewFile::TFormNewFile(TFormMain* main)
    : QDialog(main), FUi(std::make_unique<Ui_TFormNewFile>()), FMain(main) {
    FUi->setupUi(this);
    LocalizeWidget(this);
    LocalizeRadioItems(FUi->GrdType);
    FUi->ItemHTMLdocument->setChecked(true);
    connect(FUi->BtnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(2002, this); });
    connect(FUi->BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FUi->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormNewFile::~TFormNewFile() = default;

// False means cancelled, no usable choice or an error, which is reported here and goes no further.
// Only the page case passes on the result of its call; the others give true unless they raise.
bool TFormNewFile::Run() {
    if (exec() != QDialog::Accepted)
        return false;
    try {
        switch (CheckedIndex(FUi->GrdType)) {
        case 0:
            return FMain->NewPage();
        case 1:
            FMain->OpenDocument("*.rm");
            return true;
        case 2:
            FMain->OpenDocument("*.txt");
            return true;
        case 3:
            FMain->NewStyleSheet();
            return true;
        default:
            return false;
        }
    } catch (const Exception& error) {
        ErrorBox(error.Message());
    }
    return false;
}

// -------------------------------------------------------------- TWizNewHTML

TWizNewHTML::TWizNewHTML(QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui_TWizNewHTML>()) {
    FUi->setupUi(this);
    LocalizeWidget(this);
    const LString masks = HTMLMasks();
    const int count = masks.FieldCount(';');
    for (int i = 1; i <= count; ++i) {
        // Fields and string positions count from 1, hence the loop from 1 to count.
        const LString mask = masks.Field(';', i).Trim();
        const int dot = mask.Pos(".");
        if (dot <= 0)
            continue;
        // For "*.htm" the dot is at position 2 and the length is 5, so 4 characters from there
        // give ".htm". A mask without a dot names no extension and was skipped above.
        const LString extension = mask.SubString(dot, mask.Length() - dot + 1);
        FUi->Type->addItem(ToQString(extension));
        // Prefers .html wherever it stands among the masks; without it the first extension stays
        // selected.
        if (extension.UpperCase() == ".HTML")
            FUi->Type->setCurrentIndex(FUi->Type->count() - 1);
    }
    // Read only when the wizard is built; on later runs the field keeps what it held last.
    FUi->Charset->setText(ToQString(GetConfig("DefCharset")));
    connect(FUi->ChbMacro, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(FUi->BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FUi->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FUi->BtnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(4001, this); });
    connect(FUi->BtnSelectCss, &QPushButton::clicked, this, [this] {
        const LString chosen = UserInterface().ChooseProjectFile(32, LString(), LString());
        // An empty answer leaves the earlier entry in place.
        if (!chosen.IsEmpty())
            FUi->CSS->setText(ToQString(chosen));
    });
    connect(FUi->BtnSelectBkg, &QPushButton::clicked, this, [this] {
        const LString chosen = UserInterface().ChooseProjectFile(64, LString(), LString());
        if (!chosen.IsEmpty())
            FUi->Texture->setText(ToQString(chosen));
    });
    connect(FUi->BtnSelectCBkg, &QPushButton::clicked, this,
            [this] { PickColour(FBackground, FUi->ChbBackGround); });
    connect(FUi->BtnSelectCText, &QPushButton::clicked, this,
            [this] { PickColour(FText, FUi->ChbText); });
    connect(FUi->BtnSelect3, &QPushButton::clicked, this,
            [this] { PickColour(FLink, FUi->ChbLink); });
    connect(FUi->BtnSelect5, &QPushButton::clicked, this,
            [this] { PickColour(FALink, FUi->ChbALink); });
    connect(FUi->BtnSelect4, &QPushButton::clicked, this,
            [this] { PickColour(FVLink, FUi->ChbVLink); });
    ShowColours();
}

// The colour is a reference to one of the wizard's members, which changes only after a confirmed
// choice. Ticking the box matters because RunWizard writes ticked colours only.
void TWizNewHTML::PickColour(unsigned& colour, QAbstractButton* box) {
    unsigned chosen = colour;
    if (!UserInterface().ChooseColor(chosen))
        return;
    colour = chosen;
    box->setChecked(true);
    ShowColours();
}

void TWizNewHTML::ShowColours() {
    const auto qcolour = [](unsigned c) {
        return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                      static_cast<int>((c >> 16) & 0xFF));
    };
    // Each panel previews one text colour on the common page background, so a new background
    // repaints all four. The colours appear here whether or not their boxes are ticked.
    const std::pair<QLabel*, unsigned> panels[] = {{FUi->PnlText, FText},
                                                   {FUi->PnlLink, FLink},
                                                   {FUi->PnlALink, FALink},
                                                   {FUi->PnlVLink, FVLink}};
    for (const auto& [panel, colour] : panels) {
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, qcolour(FBackground));
        palette.setColor(QPalette::WindowText, qcolour(colour));
        panel->setPalette(palette);
    }
}

TWizNewHTML::~TWizNewHTML() = default;

void TWizNewHTML::UpdateEnabled() {
    // The type can be chosen while a project is open, or whenever the macro box is clear; only a
    // ticked box without a project locks it.
    const bool type = CurrentProject() || !FUi->ChbMacro->isChecked();
    FUi->Type->setEnabled(type);
    FUi->LblType->setEnabled(type);
}

bool TWizNewHTML::MacroChecked() const {
    return FUi->ChbMacro->isChecked();
}

LString TWizNewHTML::ChosenType() const {
    const LString type = FromQString(FUi->Type->currentText());
    // The list is empty when no mask held an extension, so callers still get a usable one.
    return type.IsEmpty() ? LString(".html") : type;
}

namespace {

// Text for a double-quoted attribute value or element content.
LString Escaped(const LString& text, bool quote) {
    // Builds a new string in a single pass, so the ampersands of inserted entities are not escaped
    // again. An ampersand in the input is escaped even where it already starts an entity.
    LString result;
    for (const char c : text.View()) {
        if (c == '&')
            result += "&amp;";
        else if (c == '<')
            result += "&lt;";
        else if (c == '>')
            result += "&gt;";
        else if (c == '"' && quote)
            result += "&quot;";
        else
            result += c;
    }
    return result;
}

} // namespace

// Shows the wizard and fills after, body and closing; before keeps what the caller passed. HTML is
// added to words ahead of the dialog, so words has grown even when the result is false.
bool TWizNewHTML::RunWizard(std::vector<LString>& words, const LString& context, LString& before,
                            LString& after, LString& body, LString& closing) {
    (void)before;
    words.push_back("HTML");
    if (!CurrentProject())
        FUi->ChbMacro->setChecked(false);
    // Called directly because toggled fires only on a change, while a project may have been opened
    // or closed since the last run.
    UpdateEnabled();
    FUi->PageTitle->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    const LString charset = FromQString(FUi->Charset->text()).Trim();
    const LString css = FromQString(FUi->CSS->text()).Trim();
    const LString title = FromQString(FUi->PageTitle->text()).Trim();
    // The set entered here becomes the default that the Options dialog shows as well. An empty
    // field leaves the old default alone.
    if (!charset.IsEmpty())
        SetConfig("DefCharset", charset);
    after = "\n<html>\n<head>\n";
    if (!charset.IsEmpty())
        after += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" +
                 Escaped(charset, true) + "\">\n";
    after += "<meta name=\"Generator\" content=\"" + Escaped(ProgramTitle(), true) + "\">\n";
    if (!css.IsEmpty())
        after +=
            "<link rel=\"stylesheet\" href=\"" + Escaped(css, true) + "\" type=\"text/css\">\n";
    // The body tag stays open here so that the ticked colours, the texture and the class can be
    // added as attributes; it is closed after the last of them.
    after += "<title>" + Escaped(title, false) + "</title>\n</head>\n<body";
    const std::pair<QAbstractButton*, std::pair<const char*, unsigned>> colours[] = {
        {FUi->ChbBackGround, {"bgcolor", FBackground}},
        {FUi->ChbText, {"text", FText}},
        {FUi->ChbLink, {"link", FLink}},
        {FUi->ChbALink, {"alink", FALink}},
        {FUi->ChbVLink, {"vlink", FVLink}}};
    for (const auto& [box, attribute] : colours)
        if (box->isChecked())
            after += LString(" ") + attribute.first + "=\"#" + ColorToHex(attribute.second) + "\"";
    const LString texture = FromQString(FUi->Texture->text()).Trim();
    if (!texture.IsEmpty())
        after += " background=\"" + Escaped(texture, true) + "\"";
    const LString cssClass = FromQString(FUi->Class->text()).Trim();
    if (!cssClass.IsEmpty())
        after += " class=\"" + Escaped(cssClass, true) + "\"";
    after += ">\n";
    // The caller's text goes between the opening and closing parts unchanged, without escaping, so
    // it may hold markup.
    body = context;
    closing = "\n</body>\n</html>\n";
    return true;
}

TWizNewHTML& NewPageWizard(QWidget* parent) {
    // The parent counts only for the call that creates the wizard. When that parent is destroyed
    // the wizard goes with it, the pointer turns null and the next call builds a new one with
    // empty fields.
    static QPointer<TWizNewHTML> wizard;
    if (!wizard) {
        wizard = new TWizNewHTML(parent);
        wizard->setObjectName("TWizNewHTML");
    }
    return *wizard;
}

// Gives an empty string for anything but a !DOCTYPE tag, and also when the wizard is cancelled.
LString RunTagWizardDialog(QWidget* parent, const LString& tagText, const LString& context) {
    const LString tag = tagText.Trim();
    // Three characters are the least that leave something between the brackets. Indexes start at
    // 1, so the last character is at Length().
    if (tag.Length() < 3 || tag[1] != '<' || tag[tag.Length()] != '>')
        return LString();
    // A bare !DOCTYPE tag has 10 characters, so 8 are taken from position 2, which leaves the word
    // without its brackets.
    const LString inner = tag.SubString(2, tag.Length() - 2);
    std::vector<LString> words;
    const int count = inner.FieldCount(' ');
    for (int i = 1; i <= count; ++i)
        words.push_back(inner.Field(' ', i));
    if (words.empty() || words[0].UpperCase() != "!DOCTYPE")
        return LString();
    LString before, after, body, closing;
    if (!NewPageWizard(parent).RunWizard(words, context, before, after, body, closing))
        return LString();
    // Joins the words of the tag with the one the wizard added: a lone !DOCTYPE becomes "!DOCTYPE
    // HTML".
    LString joined;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            joined += ' ';
        joined += words[i];
    }
    LString result;
    // The order of the items is fixed: everything up to the opened body, then the enclosed text,
    // then the closing tags.
    result.AppendItem(before + "<" + joined + ">" + after);
    result.AppendItem(body);
    result.AppendItem(closing);
    return result;
}
