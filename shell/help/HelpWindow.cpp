#include "shell/help/HelpWindow.h"

#include "common/Config.h"
#include "common/Messages.h"
#include "editor/ui/QtText.h"
#include "platform/FileSystem.h"

#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char* const ContentsPage = "contents.html";
const char* const IndexPage = "index.html";

QString HelpFolder() {
    LString folder = MesName("HelpFolder");
    if (folder == "HelpFolder" || folder.IsEmpty())
        folder = "help\\en";
    return QString::fromStdString(platform::NativePath(ProgramDir() + "\\" + folder));
}

QString PageOf(int context) {
    QFile map(HelpFolder() + "/topics.map");
    if (!map.open(QIODevice::ReadOnly | QIODevice::Text))
        return ContentsPage;
    const QByteArray wanted = QByteArray::number(context) + "=";
    while (!map.atEnd()) {
        const QByteArray line = map.readLine().trimmed();
        if (line.startsWith(wanted)) {
            const QString page = QString::fromUtf8(line.mid(wanted.size()));
            if (QFile::exists(HelpFolder() + "/" + page))
                return page;
        }
    }
    return ContentsPage;
}

// The one help window of the run, created on first use.
class THelpWindow : public QDialog {
public:
    explicit THelpWindow(QWidget* parent) : QDialog(parent) {
        setObjectName("HelpWindow");
        setWindowTitle(ToQString(ProgramTitle()));
        setModal(false);
        resize(640, 520);
        auto* layout = new QVBoxLayout(this);
        auto* buttons = new QHBoxLayout;
        auto* contents = new QPushButton(ToQString(MesName("HelpContents")), this);
        contents->setObjectName("BtnHelpContents");
        auto* index = new QPushButton(ToQString(MesName("HelpIndex")), this);
        index->setObjectName("BtnHelpIndex");
        auto* back = new QPushButton(ToQString(MesName("HelpBack")), this);
        back->setObjectName("BtnHelpBack");
        buttons->addWidget(contents);
        buttons->addWidget(index);
        buttons->addWidget(back);
        buttons->addStretch();
        layout->addLayout(buttons);
        FBrowser = new QTextBrowser(this);
        FBrowser->setObjectName("HelpBrowser");
        FBrowser->setOpenExternalLinks(true);
        layout->addWidget(FBrowser);
        connect(contents, &QPushButton::clicked, this, [this] { Show(ContentsPage); });
        connect(index, &QPushButton::clicked, this, [this] { Show(IndexPage); });
        connect(back, &QPushButton::clicked, FBrowser, &QTextBrowser::backward);
    }

    void Show(const QString& page) {
        FBrowser->setSearchPaths({HelpFolder()});
        FBrowser->setSource(QUrl::fromLocalFile(HelpFolder() + "/" + page));
        show();
        raise();
        activateWindow();
    }

    QTextBrowser* FBrowser;
};

QPointer<THelpWindow> window;

void Show(const QString& page, QWidget* parent) {
    if (!window)
        window = new THelpWindow(parent ? parent->window() : nullptr);
    window->Show(page);
}

} // namespace

void ShowHelpTopic(int context, QWidget* parent) {
    Show(PageOf(context), parent);
}

void ShowHelpContents(QWidget* parent) {
    Show(ContentsPage, parent);
}

void ShowHelpIndex(QWidget* parent) {
    Show(IndexPage, parent);
}
