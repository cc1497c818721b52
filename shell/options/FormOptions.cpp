/*
 * Runs the dialog that edits the program-wide settings. Execute copies the configuration into the
 * controls; accept checks the tab size, writes the controls back and has the main window apply the
 * result. Colours take another path: SelectColour writes them to the configuration at once, and
 * reject drops them by loading the configuration again. The font controls form a chain in which a
 * new face refills the sizes and then redraws the sample. Rows of the element list are indexes
 * into ColourKeys, so the list must be filled in that order.
 */
#include "shell/options/FormOptions.h"

#include "ui_TFormOptions.h"

#include "common/Config.h"
#include "common/FileHelpers.h"
#include "common/MessageBoxes.h"
#include "common/Messages.h"
#include "editor/ui/HTMLEdit.h"
#include "editor/ui/QtText.h"
#include "engine/Modules.h"
#include "shell/MainWindow.h"
#include "shell/WidgetLocalize.h"
#include "shell/help/HelpWindow.h"

#include <QColor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QVBoxLayout>

namespace {

struct ColourKey {
    const char* key;
    int colour; // the default, 0x00BBGGRR
};

// The elements of the colour list, in list order, with the editor's defaults.
constexpr ColourKey ColourKeys[] = {
    {"ColorBackground", 13164222}, {"ColorText", 0},          {"ColorTags", 16711680},
    {"ColorComments", 10526880},   {"ColorStrings", 8421376}, {"ColorScript", 32896},
};

const char* const SampleText = "<TAG>Text\n<OtherTag Param=\"String\">\n<!-- Comment -->\n"
                               "<SCRIPT LANGUAGE=\"JAVA\">\n"
                               "  window.location.replace('GuestAdd.html')\n</SCRIPT>";

// The lowest byte is red: the ColorTags default 16711680 is 0xFF0000, which gives red 0, green 0
// and blue 255.
QColor ToQColor(int bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

} // namespace

TFormOptions::TFormOptions(TFormMain* main)
    : QDialog(main), FUi(std::make_unique<Ui_TFormOptions>()), FMain(main) {
    FUi->setupUi(this);
    LocalizeWidget(this);
    FUi->BtnOk->setDefault(true);
    connect(FUi->BtnOk, &QPushButton::clicked, this, &TFormOptions::accept);
    connect(FUi->BtnCancel, &QPushButton::clicked, this, &TFormOptions::reject);
    connect(FUi->BtnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(603, this); });

    // The character sets of the program folder.
    FUi->DefCharset->addItem(ToQString(MesName("NoSet")));
    // Each file adds its name up to the first dot, in lower case, so KOI8.CHS becomes koi8. These
    // entries follow the "NoSet" one, whose index 0 stands for no choice in Execute and accept.
    for (const LString& name : ListFileNames(ProgramDir() + "\\*.chs"))
        FUi->DefCharset->addItem(
            ToQString(LString(name.View().substr(0, name.View().find('.')))).toLower());

    for (const ColourKey& element : ColourKeys)
        FUi->Elements->addItem(ToQString(MesName(element.key)));
    FSample = new THTMLEdit(FUi->SampleHolder);
    FSample->setObjectName("SampleEditor");
    auto* holder = new QVBoxLayout(FUi->SampleHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(FSample);
    FSample->SetWordWrap(false);
    FSample->LoadText(SampleText);

    connect(FUi->FontList, &QComboBox::currentIndexChanged, this, [this] {
        FillSizes();
        ShowSample();
    });
    connect(FUi->FontSize, &QComboBox::currentIndexChanged, this, [this] { ShowSample(); });
    connect(FUi->Elements, &QListWidget::currentRowChanged, this, [this] { ElementChanged(); });
    connect(FUi->Elements, &QListWidget::itemDoubleClicked, this, [this] { SelectColour(); });
    connect(FUi->BtnSelect, &QPushButton::clicked, this, [this] { SelectColour(); });
}

TFormOptions::~TFormOptions() = default;

void TFormOptions::FillFonts() {
    // Without the blocker, clearing and filling would run the font handler on a half-built list.
    // The caller refreshes sizes and sample afterwards.
    const QSignalBlocker block(FUi->FontList);
    FUi->FontList->clear();
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(family) && FUi->FontList->findText(family) < 0)
            FUi->FontList->addItem(family);
    const int index = FUi->FontList->findText(ToQString(GetEditFont()));
    FUi->FontList->setCurrentIndex(index >= 0 ? index : 0);
}

// The character heights from 1 to 32 that the chosen face gives exactly.
void TFormOptions::FillSizes() {
    // The size in view is read before the list is cleared, so a change of face keeps it where the
    // new face offers it; otherwise the first size is taken.
    const QString shown = FUi->FontSize->currentText();
    const QSignalBlocker block(FUi->FontSize);
    FUi->FontSize->clear();
    for (int n = 1; n <= 32; ++n) {
        QFont font(FUi->FontList->currentText());
        font.setPixelSize(n);
        // The height is ascent plus descent and can differ from the pixel size: if 12 pixels give
        // a height of 14, then 12 is not offered.
        if (QFontMetrics(font).height() == n)
            FUi->FontSize->addItem(QString::number(n));
    }
    const int index = FUi->FontSize->findText(shown);
    FUi->FontSize->setCurrentIndex(index >= 0 ? index : 0);
}

void TFormOptions::ShowSample() {
    QFont font(FUi->FontList->currentText());
    // An empty size list gives 0 here, and QFont accepts only pixel sizes above 0.
    const int size = FUi->FontSize->currentText().toInt();
    if (size > 0)
        font.setPixelSize(size);
    FUi->Sample->setFont(font);
    FUi->Sample->setText(ToQString(MesName("FontSample")));
    FSample->SetEditorFont(FromQString(FUi->FontList->currentText()), size);
}

void TFormOptions::ElementChanged() {
    const int row = FUi->Elements->currentRow();
    QPalette palette = FUi->PnlColor->palette();
    if (row < 0) {
        palette.setColor(QPalette::Window, palette.color(QPalette::Button));
        FUi->BtnSelect->setEnabled(false);
    } else {
        const ColourKey& element = ColourKeys[row];
        palette.setColor(QPalette::Window, ToQColor(GetConfigInt(element.key, element.colour)));
        FUi->BtnSelect->setEnabled(true);
    }
    FUi->PnlColor->setPalette(palette);
}

void TFormOptions::SelectColour() {
    const int row = FUi->Elements->currentRow();
    if (row < 0)
        return;
    const ColourKey& element = ColourKeys[row];
    // ChooseColor works on a local copy, so a cancelled choice leaves the configuration as it was.
    unsigned colour = static_cast<unsigned>(GetConfigInt(element.key, element.colour));
    if (!UserInterface().ChooseColor(colour))
        return;
    // The value must be stored before ElementChanged, which reads the panel's colour from the
    // configuration.
    SetConfigInt(element.key, static_cast<int>(colour));
    ElementChanged();
    FSample->HL_Rebuild();
}

bool TFormOptions::Execute() {
    FUi->Lib->setText(ToQString(GetConfig("LIB")));
    FUi->Images->setText(ToQString(GetConfig("FilterImages")));
    FUi->HTMLFiles->setText(
        ToQString(GetConfigDef("FilterHTML", "*.htm;*.html;*.php;*.php3;*.shtml")));
    FUi->TextFiles->setText(
        ToQString(GetConfigDef("FilterText", "*.txt;*.pl;*.java;*.ja;*.js;*.cgi")));
    // The entries are lower case and findText respects case, so the stored name is lowered first.
    // An unknown name gives -1 and selects entry 0.
    const int charset = FUi->DefCharset->findText(ToQString(GetConfig("DefCharset")).toLower());
    FUi->DefCharset->setCurrentIndex(charset > 0 ? charset : 0);
    QRadioButton* styles[] = {FUi->SaveStyle0, FUi->SaveStyle1, FUi->SaveStyle2};
    const int style = GetConfigInt("SaveStyle", 0);
    // A stored style outside 0 to 2 falls back to 0, which keeps the index inside the array.
    styles[style >= 0 && style < 3 ? style : 0]->setChecked(true);
    // A tick means that the New dialog stays away: TFormNew::Run returns at once when NewWindow is
    // set.
    FUi->ChbDisableNew->setChecked(GetConfigBool("NewWindow", false));
    FUi->TabSize->setText(ToQString(GetConfigDef("TabSize", "4")));
    FUi->ChbHL->setChecked(GetConfigBool("HL", false));
    FUi->ChbOrfo->setChecked(GetConfigBool("Orfo", true));
    FUi->ChbOrfo->setEnabled(FileExists(ProgramDir() + "\\Voc.dat"));

    // FillSizes keeps the size the box shows, so the configured size is first put there as the
    // only entry. FillFonts has to run before FillSizes, which measures the chosen face.
    FUi->FontSize->clear();
    FUi->FontSize->addItem(QString::number(GetEditFontSize()));
    FillFonts();
    FillSizes();
    ShowSample();
    FUi->Elements->setCurrentRow(-1);
    // Called directly because setting row -1 sends no signal when the row was -1 already.
    ElementChanged();
    FSample->HL_Rebuild();
    return exec() == QDialog::Accepted;
}

void TFormOptions::accept() {
    // A result of 0 marks an unusable tab size; it is caught before anything is stored, and the
    // dialog stays open for a correction.
    const int tabSize = ValidTabSize(FromQString(FUi->TabSize->text()));
    if (tabSize == 0) {
        WarningBox(28, MesName("TabSize"));
        return;
    }
    SetConfig("LIB", FromQString(FUi->Lib->text()));
    SetConfigBool("NewWindow", FUi->ChbDisableNew->isChecked());
    SetConfigBool("HL", FUi->ChbHL->isChecked());
    SetConfigBool("Orfo", FUi->ChbOrfo->isChecked());
    SetConfigInt("TabSize", tabSize);
    SetConfig("FilterImages", FromQString(FUi->Images->text()));
    SetConfig("FilterHTML", FromQString(FUi->HTMLFiles->text()));
    SetConfig("FilterText", FromQString(FUi->TextFiles->text()));
    SetConfigInt("SaveStyle", FUi->SaveStyle1->isChecked()   ? 1
                              : FUi->SaveStyle2->isChecked() ? 2
                                                             : 0);
    // The text of entry 0 is a display label, not a character set, so an empty value is stored for
    // it.
    SetConfig("DefCharset", FUi->DefCharset->currentIndex() <= 0
                                ? LString()
                                : FromQString(FUi->DefCharset->currentText()));
    SetEditFont(FromQString(FUi->FontList->currentText()));
    SetEditFontSize(FromQString(FUi->FontSize->currentText()).ToInt());
    QDialog::accept();
    // Saving comes before LoadConfig, which would otherwise bring back the old values. The main
    // window is updated last, once the new settings are loaded.
    SaveConfig();
    Engine::ClearModules();
    LoadConfig();
    FMain->ApplyTabSize();
    FMain->ApplyEditorFont();
    FMain->RebuildHighlighting();
}

void TFormOptions::reject() {
    // Escape and the window's close button end here too, so they discard chosen colours just as
    // Cancel does.
    QDialog::reject();
    LoadConfig();
}
