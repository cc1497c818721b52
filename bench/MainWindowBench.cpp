// The main window offscreen: the time from opening a 10 MB page until its
// first paint (beside a bare editor in a tab, as the first editor window
// had it), and switching between 20 open tabs.
#include "app/HeadlessSetup.h"
#include "bench/HtmlSample.h"
#include "common/Config.h"
#include "editor/ui/HTMLEdit.h"
#include "engine/Engine.h"
#include "engine/TableRegistry.h"
#include "html/TagDatabase.h"
#include "project/CurrentProject.h"
#include "project/EngineProjectAccess.h"
#include "shell/MainWindow.h"
#include "shell/QtUiHost.h"
#include "shell/documents/MText.h"

#include <QApplication>
#include <QMainWindow>
#include <QTabWidget>
#include <QTest>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Raised by eventFilter and polled by WaitForPaint. Both run on the GUI thread, so a plain int
    // is enough.
    int paints = 0;

protected:
    // An event filter sees an event before the widget does. The base class returns false, so the
    // event still reaches the widget and the painting takes place as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Handles events until `widget` was painted.
void WaitForPaint(QWidget* widget) {
    // The filter counts the paint before the widget handles it, but processEvents returns only
    // after the handler has run, so the painting itself lies within the measured time. AllEvents
    // without WaitForMoreEvents comes back at once when the queue is empty, so this loop polls
    // instead of sleeping. It has no timeout: the widget must be visible and due for a repaint, or
    // the wait never ends.
    PaintCounter counter;
    widget->installEventFilter(&counter);
    while (counter.paints == 0)
        QApplication::processEvents(QEventLoop::AllEvents);
    widget->removeEventFilter(&counter);
}

void SetUpProgram() {
    // Every benchmark here comes through this function, directly or through ShownMainWindow, and
    // the library may enter one benchmark function several times. The flag keeps the loading to
    // one pass per process.
    static bool done = false;
    if (done)
        return;
    done = true;
    SetProgramDir(platform::FromNativePath(ZIMRA_BIN_DIR));
    LoadProgramFiles();
    LoadTagDatabase();
    Engine::Initialize();
    Engine::InstallTableFiles();
    InstallEngineProjectAccess();
}

void BM_BareEditorTabOpenToFirstPaint(benchmark::State& state) {
    SetUpProgram();
    QMainWindow window;
    auto* tabs = new QTabWidget(&window);
    window.setCentralWidget(tabs);
    window.resize(1000, 720);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    for (auto _ : state) {
        // Creating the editor, setting its font, loading the page and adding the tab all count
        // towards the time, not just the paint.
        auto* editor = new THTMLEdit;
        editor->SetEditorFont(GetEditFont(), GetEditFontSize());
        editor->LoadFromFile(SampleFilePath());
        // addTab makes the tab widget the owner of the editor and returns the new index. Without
        // making that tab current the editor could stay hidden and never be painted.
        tabs->setCurrentIndex(tabs->addTab(editor, QStringLiteral("sample.html")));
        editor->setFocus();
        WaitForPaint(editor);
        state.PauseTiming();
        // Deleting the page widget also takes its tab away, so each round starts from the same
        // empty tab widget. The clock is stopped, so the cleanup is not measured.
        delete editor;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareEditorTabOpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

// The window, its user interface host and a private copy of the example site, for as long as one
// benchmark runs. The members are initialised before the constructor body runs, so it can use
// folder although that is declared last.
struct ShownMainWindow {
    QtUiHost ui;
    std::unique_ptr<TFormMain> window;
    ShownMainWindow() {
        SetUpProgram();
        SetUi(&ui);
        const std::filesystem::path example = ZIMRA_SOURCE_DIR "/examples/site";
        std::filesystem::copy(example, folder.Native(), std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(folder.Native("SITE"));
        window = std::make_unique<TFormMain>();
        ui.SetMainWindow(window.get());
        window->resize(1000, 720);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
        window->OpenProject(folder.ProgramPath("site.zmp"));
        QApplication::processEvents();
    }
    // The order matters: the project closes while the window and the host still exist, the host
    // lets go of the window before it is destroyed, and the global pointer is cleared before ui
    // goes. The folder is removed after this body, when no window is left.
    ~ShownMainWindow() {
        window->CloseProject();
        ui.SetMainWindow(nullptr);
        window.reset();
        SetUi(nullptr);
    }
    ScratchFolder folder;
};

void BM_MainWindowOpenToFirstPaint(benchmark::State& state) {
    ShownMainWindow shown;
    for (auto _ : state) {
        MText* document = shown.window->OpenDocument(SampleFilePath());
        WaitForPaint(document->Editor);
        state.PauseTiming();
        shown.window->CloseDocument(document);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainWindowOpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

// 20 pages of 500 KB open; each step shows the next tab and waits for its
// paint.
void BM_MainWindowSwitchBetween20Tabs(benchmark::State& state) {
    ShownMainWindow shown;
    const std::string page = HtmlSample(500 << 10);
    // The pages are written and opened before the timed loop, so only the switching is measured.
    for (int i = 0; i < 20; ++i) {
        const std::string name = "page" + std::to_string(i) + ".html";
        shown.folder.Write(name, page);
        shown.window->OpenDocument(shown.folder.ProgramPath(name));
    }
    QApplication::processEvents();
    int next = 0;
    for (auto _ : state) {
        MText* document = shown.window->Document(next);
        shown.window->ActivateDocument(document);
        WaitForPaint(document->Editor);
        // Wraps from 19 to 0, so the 100 iterations make five rounds. Each step has to show
        // another tab than the last, as WaitForPaint relies on a new paint.
        next = (next + 1) % 20;
    }
}
BENCHMARK(BM_MainWindowSwitchBetween20Tabs)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char** argv) {
    // Qt reads the platform name when QApplication is constructed, so it has to be set before
    // that. A value set by the caller is kept, which lets the benchmark run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
