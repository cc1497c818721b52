/*
 * Shows the HTML help pages in one non-modal window and finds the page for F1 pressed in a menu.
 * The public functions start from a context number or a fixed page, and the file-local Show
 * creates the window when there is none and passes the page on. For menus, an event filter asks
 * MenuHelpContext for the number of the highlighted item, closes the menu and then takes the same
 * path through ShowHelpTopic. A number without a usable page ends at the contents page.
 */
#include "shell/help/HelpWindow.h"

#include "common/Config.h"
#include "common/Messages.h"
#include "editor/ui/QtText.h"
#include "platform/FileSystem.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char* const ContentsPage = "contents.html";
const char* const IndexPage = "index.html";

QString HelpFolder() {
    // Getting the key itself back is taken to mean that no folder is named, so that case and an
    // empty value both lead to help\en.
    LString folder = MesName("HelpFolder");
    if (folder == "HelpFolder" || folder.IsEmpty())
        folder = "help\\en";
    return QString::fromStdString(platform::NativePath(ProgramDir() + "\\" + folder));
}

QString PageOf(int context) {
    QFile map(HelpFolder() + "/topics.map");
    if (!map.open(QIODevice::ReadOnly | QIODevice::Text))
        return ContentsPage;
    // The equals sign belongs to the prefix, so 100 matches the line "100=page.html" but not
    // "1000=page.html".
    const QByteArray wanted = QByteArray::number(context) + "=";
    while (!map.atEnd()) {
        const QByteArray line = map.readLine().trimmed();
        if (line.startsWith(wanted)) {
            const QString page = QString::fromUtf8(line.mid(wanted.size()));
            // An entry whose page is not on disk is passed over, and the search goes on to any
            // later line with the same number.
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

// QPointer turns null when a parent window destroys the dialog, so the next Show builds a new one
// instead of using a dead pointer. Closing the dialog only hides it.
QPointer<THelpWindow> window;

struct MenuNumber {
    const char* name;
    int first;
};
constexpr MenuNumber MenuNumbers[] = {
    {"MlMFile", 100},   {"MlMEdit", 200},    {"MlMProject", 300}, {"MlMView", 400},
    {"MlMInsert", 500}, {"MlMOptions", 600}, {"MlMTools", 700},   {"MlMSelection", 800},
};

// F1 pressed in a menu opens the highlighted item's topic.
class MenuHelpFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
            return false;
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || !menu->activeAction())
            return false;
        // The number and the owner are read before the menu closes, because a closed menu has no
        // active action left.
        const int context = MenuHelpContext(menu->activeAction());
        QWidget* owner = menu->parentWidget() ? menu->parentWidget()->window() : nullptr;
        menu->close();
        ShowHelpTopic(context, owner);
        return true;
    }
};

// Covers the submenus that exist at this moment; one added later gets no filter, so the menus must
// be complete before InstallMenuHelp runs.
void WatchMenu(QMenu* menu, MenuHelpFilter* filter) {
    menu->installEventFilter(filter);
    for (QAction* action : menu->actions())
        if (action->menu())
            WatchMenu(action->menu(), filter);
}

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

int MenuHelpContext(const QAction* item) {
    const QVariant given = item->property("helpContext");
    if (given.isValid())
        return given.toInt();
    const QList<QObject*> widgets = item->associatedObjects();
    for (QObject* object : widgets) {
        auto* menu = qobject_cast<QMenu*>(object);
        if (!menu)
            continue;
        // The top menu the item belongs to, and the item's place in it.
        QMenu* top = menu;
        // Climbs from a submenu to its parent through the submenu's own action, and stops when the
        // first object holding that action is not a QMenu, as with the menu bar.
        while (auto* up = qobject_cast<QMenu*>(top->menuAction()->associatedObjects().value(0)))
            top = up;
        for (const MenuNumber& number : MenuNumbers) {
            if (top->objectName() != QLatin1String(number.name))
                continue;
            if (number.first == 700)
                return 700;
            // Separators take no number: a File item with two items and a separator before it gets
            // 100 + 2 = 102. Items of a submenu are counted within that submenu but added to the
            // top menu's number.
            int place = 0;
            for (QAction* action : menu->actions()) {
                if (action == item)
                    return number.first + place;
                if (!action->isSeparator())
                    ++place;
            }
        }
    }
    return 0;
}

void InstallMenuHelp(QMenuBar* bar) {
    // The menu bar owns the filter, so both go together.
    auto* filter = new MenuHelpFilter(bar);
    for (QAction* action : bar->actions())
        if (action->menu())
            WatchMenu(action->menu(), filter);
}
