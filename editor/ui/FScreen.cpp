/*
 * Draws a grid of character cells in a scroll area's viewport and turns Qt's key, mouse, wheel,
 * timer and scroll-bar events into virtual calls that a subclass can override. FGrid holds the
 * cells and tells which runs changed; RefreshScreen paints just those, while a paint that Qt
 * starts by itself goes to FullPaint, which also measures the font and sizes the grid.
 * FRequestKind, FRequestRegion and FPendingRuns carry a partial request into paintEvent.
 * FCursorShown records whether the bar is on the screen, which matters because drawing it a second
 * time erases it.
 */
#include "editor/ui/FScreen.h"

#include "base/CodePage.h"
#include "editor/SelectionColors.h"
#include "editor/VirtualKeys.h"
#include "editor/ui/QtText.h"
#include "editor/ui/VirtualKeyMap.h"

#include <QClipboard>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace {

// Red is the lowest byte, then green, then blue: 0x0000FF is pure red and 0xFF0000 pure blue.
QColor ToQColor(editor::Colour colour) {
    return QColor(static_cast<int>(colour & 255), static_cast<int>((colour >> 8) & 255),
                  static_cast<int>((colour >> 16) & 255));
}

editor::ScrollCode ScrollCodeOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return editor::ScrollCode::LineBack;
    case QAbstractSlider::SliderSingleStepAdd:
        return editor::ScrollCode::LineForward;
    case QAbstractSlider::SliderPageStepSub:
        return editor::ScrollCode::PageBack;
    case QAbstractSlider::SliderPageStepAdd:
        return editor::ScrollCode::PageForward;
    case QAbstractSlider::SliderMove:
        return editor::ScrollCode::Track;
    case QAbstractSlider::SliderToMinimum:
        return editor::ScrollCode::ToStart;
    case QAbstractSlider::SliderToMaximum:
        return editor::ScrollCode::ToEnd;
    default:
        return editor::ScrollCode::Other;
    }
}

constexpr int BlinkMilliseconds = 500;
// Qt counts wheel movement in eighths of a degree, so a usual 15-degree notch gives 120.
constexpr int WheelStep = 120;
constexpr int WheelRows = 3;

} // namespace

TFCustomScreen::TFCustomScreen(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every pixel is painted by us; what is not repainted stays as it was.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
    viewport()->setAutoFillBackground(false);
    // Without tracking, Qt sends move events only while a button is held, and WMMouseMove would
    // never be called with its last argument false.
    viewport()->setMouseTracking(true);
    // Qt emits actionTriggered when sliderPosition has moved but value has not followed yet, so
    // OnScrollAction can still replace the position.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { OnScrollAction(true, action); });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { OnScrollAction(false, action); });
}

TFCustomScreen::~TFCustomScreen() = default;

void TFCustomScreen::GetInvColor(editor::Colour& text, editor::Colour& back) {
    editor::GetInvColor(text, back);
}

// Only marks the font stale and asks for no paint. FullPaint builds the new font through
// EnsureFont right before it takes the cell size from it, so font and cell size change together.
void TFCustomScreen::SetFontName(const LString& name) {
    FFontName = name;
    FFontStale = true;
}

void TFCustomScreen::SetFontSize(int cellHeight) {
    FFontSize = cellHeight;
    FFontStale = true;
}

void TFCustomScreen::EnsureFont() {
    if (FFont && !FFontStale)
        return;
    FFont = std::make_unique<ScreenFont>(GetFont());
    FFontStale = false;
}

// ----------------------------------------------------------- geometry

int TFCustomScreen::ClientWidth() const {
    return viewport()->width();
}

int TFCustomScreen::ClientHeight() const {
    return viewport()->height();
}

// Rectangles of neighbouring runs meet without gap or overlap. With ScreenBegin 10 and cells 8
// wide, a run at column 2 of length 3 has x = 26 and covers the pixels 27 to 50; the run at column
// 5 then starts at 51.
QRect TFCustomScreen::RunRect(const editor::CellRun& run) const {
    const int width = FGrid.CharWidth();
    const int x = FGrid.ScreenBegin() + run.column * width;
    // A cell's glyph starts one pixel into it; column 0 also covers the
    // pixel before.
    const int left = run.column == 0 ? x : x + 1;
    const int right = x + run.length * width + 1;
    return QRect(left, run.row * FGrid.CharHeight(), right - left, FGrid.CharHeight());
}

// The bar straddles two cells: its left pixel belongs to the rectangle of the cell before (see
// RunRect), its right pixel to the cursor's own cell. Repainting one of the two therefore wipes
// only half of the bar.
QRect TFCustomScreen::CursorRect() const {
    return QRect(FGrid.ScreenBegin() + FGrid.CursorX() * FGrid.CharWidth(),
                 FGrid.CursorY() * FGrid.CharHeight(), 2, FGrid.CharHeight());
}

void TFCustomScreen::SetLeftField(int width) {
    if (width == FGrid.LeftField())
        return;
    FGrid.SetLeftField(width);
    // A repaint cannot be nested in a running one, for instance when SizeChanged calls this. The
    // flag makes FullPaint ask for another paint when it ends.
    if (FPainting)
        FGeometryChangedWhilePainting = true;
    else
        Repaint();
}

void TFCustomScreen::SetRightReserv(bool reserve) {
    if (reserve == FGrid.RightReserv())
        return;
    FGrid.SetRightReserv(reserve);
    if (FPainting)
        FGeometryChangedWhilePainting = true;
    else
        Repaint();
}

// -------------------------------------------------------------- painting

bool TFCustomScreen::CanPaint() const {
    // The limit of 30 pixels beside the left field must match the one in FullPaint, which paints
    // plain silver below it; a partial paint would put cells on that empty surface.
    return FGrid.Ready() && !FPainting && viewport()->isVisible() && viewport()->updatesEnabled() &&
           ClientWidth() >= FGrid.LeftField() + 30;
}

void TFCustomScreen::RefreshScreen() {
    if (!CanPaint() || !FFont)
        return;
    std::vector<editor::CellRun> runs;
    // Gets the same table that DrawCells uses to choose between a joined glyph run and drawing a
    // character alone.
    FGrid.TakeChangedRuns(FFont->JoinsRun(), runs);
    // Kept apart from the left field's area, because paintEvent clips the cursor bar to the
    // repainted cells alone.
    QRegion runsRegion;
    for (const editor::CellRun& run : runs)
        runsRegion += RunRect(run);
    QRegion region = runsRegion;
    if (FGrid.LeftField() > 0 && LeftFieldNeedsRefresh())
        region += QRect(0, 0, FGrid.LeftField(), ClientHeight());
    if (region.isEmpty())
        return;
    // The request must be complete before repaint, which runs paintEvent before it returns.
    // Afterwards the kind goes back to Full, so that a later paint started by Qt is not mistaken
    // for this refresh.
    FRequestKind = PaintKind::Refresh;
    FRequestRegion = region;
    FRunsRegion = runsRegion;
    FPendingRuns = std::move(runs);
    ++FStatistics.refreshes;
    FStatistics.lastRefreshRegion = region;
    viewport()->repaint(region);
    FRequestKind = PaintKind::Full;
    FPendingRuns.clear();
}

void TFCustomScreen::Repaint() {
    if (!FGrid.Ready() || FPainting)
        return;
    FRequestKind = PaintKind::Full;
    viewport()->repaint();
}

void TFCustomScreen::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    // Only a paint that covers no more than was asked for may be partial;
    // anything else (exposure, resize, pending updates) paints everything.
    const bool asked =
        FRequestKind != PaintKind::Full && (event->region() - FRequestRegion).isEmpty();
    if (asked && FRequestKind == PaintKind::Refresh) {
        PaintRuns(painter, FPendingRuns);
        if (FGrid.LeftField() > 0)
            PaintLeftField(painter, FGrid.LeftField(), ClientHeight(), true);
        // The fresh cells have wiped the part of the bar inside them, while the rest is still on
        // the screen. The clip puts back just the wiped part; without it the XOR would erase the
        // pixels that survived.
        if (FCursorShown && FRunsRegion.intersects(CursorRect())) {
            painter.setClipRegion(FRunsRegion);
            XorCursor(painter);
            painter.setClipping(false);
        }
    } else if (asked && FRequestKind == PaintKind::Cursor) {
        // ToggleCursor has flipped FCursorShown already, so this one XOR brings the screen in line
        // with it, whether the bar appears or goes.
        XorCursor(painter);
        ++FStatistics.cursorPaints;
    } else {
        FullPaint(painter);
    }
}

void TFCustomScreen::FullPaint(QPainter& painter) {
    ++FStatistics.fullPaints;
    const int width = ClientWidth();
    const int height = ClientHeight();
    // Everything is about to be overwritten, the bar included, so the record starts again from
    // "not shown".
    FCursorShown = false;
    if (width < FGrid.LeftField() + 30) {
        painter.fillRect(viewport()->rect(), ToQColor(editor::ColourSilver));
        return;
    }
    // From here to the reset below, SetLeftField, SetRightReserv, RefreshScreen, Repaint and
    // ToggleCursor start no paint of their own, so SizeChanged may call them.
    FPainting = true;
    EnsureFont();
    // The order matters: the cell size comes from the font, the number of columns and rows from
    // the cell size, and SizeChanged must find the grid ready and already resized.
    FGrid.SetCellSize(FFont->CellWidth(), FFont->CellHeight());
    int cols;
    int rows;
    FGrid.GridSizeFor(width, height, cols, rows);
    FGrid.SetReady(true);
    const int oldCols = FGrid.Cols();
    const int oldRows = FGrid.Rows();
    if (FGrid.Resize(cols, rows))
        SizeChanged(oldCols, oldRows);
    // The subclass may have moved the left field; measure with it.
    FGrid.GridSizeFor(width, height, cols, rows);
    // The grid is not resized a second time within this paint. It is drawn at the size it has, and
    // the flag brings another full paint that fits it to the new left field.
    if (cols != FGrid.Cols() || rows != FGrid.Rows())
        FGeometryChangedWhilePainting = true;

    // Makes the grid treat its cells as unpainted. Otherwise TakeChangedRuns would leave out the
    // unchanged ones, and they would be missing from a viewport that has to be painted whole.
    FGrid.ForgetPainted();
    std::vector<editor::CellRun> runs;
    FGrid.TakeChangedRuns(FFont->JoinsRun(), runs);
    PaintRuns(painter, runs);
    // Right of the grid, row by row (fills taller than 32 lines would be
    // handed to Qt's thread pool, which costs more than it saves here).
    const int gridRight = FGrid.ScreenBegin() + FGrid.Cols() * FGrid.CharWidth() + 1;
    if (!FGrid.RightReserv() && gridRight < width)
        for (int top = 0; top < height; top += FGrid.CharHeight())
            painter.fillRect(gridRight, top, width - gridRight, FGrid.CharHeight(),
                             ToQColor(FGrid.BkgColor(0)));
    if (FGrid.LeftField() > 0) {
        // The width takes in three pixels beyond the field; the separator's two lines, at x and x
        // + 1, are drawn over this fill.
        PaintLeftField(painter, FGrid.LeftField() + 3, height, false);
        // A raised 2-pixel separator.
        const int x = FGrid.LeftField();
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(x, 0, x, height - 1);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(x + 1, 0, x + 1, height - 1);
    }
    FPainting = false;
    if (FICursorEnabled) {
        // The bar comes last, since the XOR must act on the finished pixels, and the flag is set
        // first because XorCursor's other branch draws only when it is true. Starting the timer
        // again gives the bar a full 500 ms before it blinks off.
        FCursorShown = true;
        XorCursor(painter);
        FBlinkTimer.start(BlinkMilliseconds, this);
    }
    if (FGeometryChangedWhilePainting) {
        // Cleared before the request, so that the next paint can raise it again. update() queues a
        // paint for later, whereas repaint() here would recurse into the paint event.
        FGeometryChangedWhilePainting = false;
        viewport()->update();
    }
}

void TFCustomScreen::PaintRuns(QPainter& painter, const std::vector<editor::CellRun>& runs) {
    const QPen wavyPen(ToQColor(editor::ColourRed), 1);
    for (const editor::CellRun& run : runs) {
        editor::Colour text = FGrid.GetColors(run.attr);
        editor::Colour back = FGrid.BkgColor(run.attr);
        if (run.selected)
            editor::GetInvColor(text, back);
        const QRect fill = RunRect(run);
        // Everything of the run stays in its rectangle, so that a glyph never
        // reaches into a neighbouring cell that is not repainted.
        painter.setClipRect(fill);
        painter.fillRect(fill, ToQColor(back));
        if (FGrid.AttrStyle(run.attr) & editor::StyleWavyUnderline) {
            QPolygon wave;
            // The line zigzags between the last two pixel rows of the cell. With top 0 and height
            // 16 the points have y = 14, 15, 14, 15 and so on, two pixels apart.
            int y = fill.top() + fill.height() - 2;
            for (int x = fill.left(); x <= fill.right(); x += 2) {
                wave << QPoint(x, y);
                y += (wave.size() % 2) ? 1 : -1;
            }
            painter.setPen(wavyPen);
            painter.drawPolyline(wave);
        }
        painter.setPen(ToQColor(text));
        // The extra pixel matches the one that RunRect leaves at the left of a cell. The baseline
        // is the row's top plus the font's ascent.
        DrawCells(painter, FGrid.ScreenBegin() + run.column * FGrid.CharWidth() + 1,
                  run.row * FGrid.CharHeight() + FFont->Ascent(),
                  FGrid.Chars() + FGrid.Index(run.column, run.row), run.length);
    }
    painter.setClipping(false);
}

// Places each character by its cell number, not by the advance of the one before, so rounding
// cannot add up along a row: with cells 8 wide the third character is at 16 whatever precedes it.
// Characters in the JoinsRun table are collected and drawn in one call at the end; the others are
// drawn at once.
void TFCustomScreen::DrawCells(QPainter& painter, int x, int baseline, const char* chars,
                               int count) {
    const int width = FGrid.CharWidth();
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(count);
    positions.reserve(count);
    for (int i = 0; i < count; ++i) {
        const unsigned char byte = static_cast<unsigned char>(chars[i]);
        // A space needs no glyph, because PaintRuns has filled the background; its cell number
        // still counts for those that follow.
        if (byte == ' ')
            continue;
        if (FFont->JoinsRun()[byte]) {
            glyphs.append(FFont->Glyph(byte));
            // Relative to the origin that drawGlyphRun gets below, so x is not added here as it is
            // for drawText.
            positions.append(QPointF(i * width, 0));
            continue;
        }
        // Not in the font or of another width: drawn alone, with fallback.
        painter.setFont(FFont->Font());
        const QChar ch(CodePage::Current().ToUnicode(byte));
        painter.drawText(QPoint(x + i * width, baseline), QString(ch));
    }
    if (glyphs.isEmpty())
        return;
    QGlyphRun glyphRun;
    glyphRun.setRawFont(FFont->RawFont());
    glyphRun.setGlyphIndexes(glyphs);
    glyphRun.setPositions(positions);
    painter.drawGlyphRun(QPointF(x, baseline), glyphRun);
}

void TFCustomScreen::XorCursor(QPainter& painter) {
    const QRect bar = CursorRect();
    // XOR with white inverts each colour bit, so a second drawing restores the pixels without
    // repainting the cell: 0x204060 becomes 0xDFBF9F and then 0x204060 again.
    if (painter.paintEngine() && painter.paintEngine()->hasFeature(QPaintEngine::RasterOpModes)) {
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(bar, Qt::white);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else if (FCursorShown) {
        painter.fillRect(bar, ToQColor(FGrid.GetColors(0)));
    }
}

// A full paint passes the field's width plus 3 and wants everything drawn. A refresh passes the
// bare width, and the earlier content is still there, so an override need draw only what changed.
void TFCustomScreen::PaintLeftField(QPainter& painter, int width, int height, bool incremental) {
    if (!incremental)
        painter.fillRect(0, 0, width, height, ToQColor(editor::ColourSilver));
}

// ---------------------------------------------------------------- cursor

void TFCustomScreen::ToggleCursor() {
    if (FPainting)
        return; // the full paint draws the bar itself
    if (!CanPaint()) {
        // Nothing can be erased or drawn now, so the bar counts as not shown; the next full paint
        // of a grid draws it if it is enabled.
        FCursorShown = false;
        return;
    }
    // Flipped before the paint, because XorCursor may read it. If Qt adds other areas to the
    // repaint, paintEvent chooses FullPaint instead, which sets the flag afresh.
    FCursorShown = !FCursorShown;
    FRequestKind = PaintKind::Cursor;
    FRequestRegion = CursorRect();
    viewport()->repaint(CursorRect());
    FRequestKind = PaintKind::Full;
}

void TFCustomScreen::SetICursorEnabled(bool enabled) {
    if (enabled == FICursorEnabled)
        return;
    FBlinkTimer.stop();
    // Set before ToggleCursor, since the repaint may turn into a full paint, which reads it to
    // decide whether to draw the bar.
    FICursorEnabled = enabled;
    if (enabled) {
        // Starting from "not shown" makes the toggle below draw the bar at once instead of after
        // the first 500 ms.
        FCursorShown = false;
        FBlinkTimer.start(BlinkMilliseconds, this);
        ToggleCursor();
    } else if (FCursorShown) {
        // Only a visible bar is toggled; with a hidden one the XOR would draw it and leave it on
        // the screen.
        ToggleCursor();
    }
}

// FCursorEnabled says whether a cursor is wanted, FICursorEnabled whether it blinks now. The
// second also needs the focus: without it only the wish is stored, and focusInEvent acts on it
// later.
void TFCustomScreen::SetCursorEnabled(bool enabled) {
    if (enabled == FCursorEnabled)
        return;
    FCursorEnabled = enabled;
    if (!enabled)
        SetICursorEnabled(false);
    else if (hasFocus())
        SetICursorEnabled(true);
}

void TFCustomScreen::SetCursorPos(int x, int y) {
    if (x == FGrid.CursorX() && y == FGrid.CursorY())
        return;
    const bool blinking = FICursorEnabled;
    // The bar must be erased before the cell changes, because CursorRect follows the grid;
    // afterwards the XOR would hit the new place and leave the old bar standing. Enabling it again
    // shows the bar at the new cell at once.
    SetICursorEnabled(false);
    FGrid.SetCursorCell(x, y);
    SetICursorEnabled(blinking);
}

// ----------------------------------------------------------- scroll bars

void TFCustomScreen::SetScrollBars(editor::TScrollStyle style) {
    if (style == FScrollBars)
        return;
    FScrollBars = style;
    const bool vertical = style == editor::ssVertical || style == editor::ssBoth;
    const bool horizontal = style == editor::ssHorizontal || style == editor::ssBoth;
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TFCustomScreen::SetScrollBar(bool vertical, const editor::ScrollBarState& state) {
    editor::ScrollBarState& shown = FBarState[vertical ? 1 : 0];
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    // The bar's own value is compared too, because Qt can move it without FBarState changing.
    if (state == shown && bar->value() == state.position)
        return;
    shown = state;
    // The range comes before the value, since setValue clamps to the range in force.
    bar->setRange(0, state.maxPosition);
    bar->setPageStep(std::max(1, state.page));
    bar->setSingleStep(1);
    bar->setValue(state.position);
    bar->setEnabled(state.enabled);
}

// The handler is given the position Qt proposes and reports the real one through SetScrollBar,
// which stores it in FBarState. If it scrolls nothing, the stored position is the old one and the
// slider goes back to it.
void TFCustomScreen::OnScrollAction(bool vertical, int action) {
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    const editor::ScrollCode code = ScrollCodeOf(action);
    const int position = bar->sliderPosition();
    if (vertical)
        VScroll(code, position);
    else
        HScroll(code, position);
    // The bar shows what the screen shows, not where Qt would move it.
    bar->setSliderPosition(FBarState[vertical ? 1 : 0].position);
}

// ---------------------------------------------------------------- timers

void TFCustomScreen::StartTimer(int id, int milliseconds) {
    // Creates the entry for a new id; for a timer that is already running, start() begins the
    // interval again.
    FTimers[id].start(milliseconds, this);
}

void TFCustomScreen::StopTimer(int id) {
    const auto found = FTimers.find(id);
    if (found != FTimers.end())
        found->second.stop();
}

void TFCustomScreen::timerEvent(QTimerEvent* event) {
    // A stopped QBasicTimer has the id 0, which no running timer uses, so a stopped blink timer
    // matches no event.
    if (event->timerId() == FBlinkTimer.timerId()) {
        ToggleCursor();
        return;
    }
    for (auto& [id, timer] : FTimers)
        if (timer.timerId() == event->timerId()) {
            // The loop is left right after this call, so a handler may call StartTimer with a new
            // id, which adds to FTimers, without disturbing the iteration.
            if (!WMTimer(id))
                QAbstractScrollArea::timerEvent(event);
            return;
        }
    QAbstractScrollArea::timerEvent(event);
}

// -------------------------------------------------------- mouse, clipboard

void TFCustomScreen::SetMouseShape(editor::MouseShape shape) {
    if (shape == FMouseShape)
        return;
    FMouseShape = shape;
    viewport()->setCursor(shape == editor::MouseShape::IBeam ? Qt::IBeamCursor : Qt::ArrowCursor);
}

void TFCustomScreen::SetClipboardText(const LString& text) {
    QGuiApplication::clipboard()->setText(ToQString(text));
}

bool TFCustomScreen::GetClipboardText(LString& text) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard->mimeData();
    // On false, `text` keeps what the caller had in it.
    if (!data || !data->hasText())
        return false;
    text = FromQString(clipboard->text());
    return true;
}

// ---------------------------------------------------------------- events

bool TFCustomScreen::ClaimsKey(int key, unsigned) const {
    // Keys claimed here reach keyPressEvent even when a shortcut elsewhere uses them, because
    // event() accepts their ShortcutOverride.
    return key == editor::vk::Left || key == editor::vk::Right || key == editor::vk::Up ||
           key == editor::vk::Down;
}

bool TFCustomScreen::event(QEvent* event) {
    // Qt sends this event before it looks for a matching shortcut; accepting it makes the key
    // arrive as an ordinary key press. Printable text without Ctrl or Alt is taken too, so a
    // shortcut on a bare letter cannot swallow typing.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const unsigned shift = ShiftStateFromQt(keyEvent->modifiers(), Qt::NoButton);
        const int key = VirtualKeyFromQt(keyEvent->key(), keyEvent->modifiers());
        const bool plainText = !keyEvent->text().isEmpty() && keyEvent->text().at(0).isPrint() &&
                               !(shift & (editor::ssCtrl | editor::ssAlt));
        if ((key && ClaimsKey(key, shift)) || plainText) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        // Tab reaches the control before focus navigation.
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // Ctrl+Tab and Alt+Tab are left to the base class; Shift+Tab arrives as Key_Backtab and is
        // taken here.
        const bool plain = !(keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plain && (keyEvent->key() == Qt::Key_Tab || keyEvent->key() == Qt::Key_Backtab)) {
            keyPressEvent(keyEvent);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// Sends one SKeyPress for each character that the current code page has and skips the others. The
// result is true when at least one was sent, whatever SKeyPress did with it.
bool TFCustomScreen::TypeText(const QString& text) {
    const CodePage& page = CodePage::Current();
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text.at(i).unicode();
        // The halves of a surrogate pair are joined and looked up as one character; taken singly,
        // each would be looked up as a code of its own.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
            text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const int byte = page.FromUnicode(code);
        if (byte < 0)
            continue;
        char ch = static_cast<char>(byte);
        SKeyPress(ch);
        any = true;
    }
    return any;
}

void TFCustomScreen::keyPressEvent(QKeyEvent* event) {
    FShiftState = ShiftStateFromQt(event->modifiers(), Qt::NoButton);
    bool handled = false;
    int key = VirtualKeyFromQt(event->key(), event->modifiers());
    if (key) {
        // SKeyDown gets the key by reference and sets it to 0 when it has used it. That marks the
        // event as handled but does not hold back the text below.
        SKeyDown(key);
        handled = key == 0;
    }
    // Characters follow the key as the keyboard produced them. Delete and
    // Alt combinations give none; Ctrl combinations only control codes
    // (Ctrl+Alt is AltGr and types).
    QString text = event->text();
    const bool ctrl = (FShiftState & editor::ssCtrl) != 0;
    const bool alt = (FShiftState & editor::ssAlt) != 0;
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab)
        text = ctrl || alt ? QString() : QStringLiteral("\t"); // Shift+Tab types a tab too
    if ((alt && !ctrl) || event->key() == Qt::Key_Delete ||
        (text.size() == 1 && text.at(0) == QChar(0x7F)))
        text.clear();
    // Ctrl+C yields the code 3, which passes, while Ctrl+Space yields a blank, which is dropped.
    // With Ctrl and Alt both down neither this test nor the Alt test above applies, so an AltGr
    // character such as @ is typed.
    if (ctrl && !alt &&
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 32; }))
        text.clear();
    if (!text.isEmpty())
        handled = TypeText(text) || handled;
    // An ignored key event goes on to the parent widget.
    if (!handled)
        event->ignore();
}

void TFCustomScreen::inputMethodEvent(QInputMethodEvent* event) {
    // Committed text comes from the input method, not from a key with modifiers, so the state of
    // an earlier key must not linger. Text still being composed is not used.
    FShiftState = 0;
    if (!event->commitString().isEmpty())
        TypeText(event->commitString());
    event->accept();
}

QVariant TFCustomScreen::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // CursorRect is in viewport coordinates, but the answer is expected in those of the whole
        // widget, frame included.
        return QRectF(CursorRect().translated(viewport()->pos()));
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void TFCustomScreen::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    SetICursorEnabled(FCursorEnabled);
}

void TFCustomScreen::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    SetICursorEnabled(false);
}

void TFCustomScreen::mousePressEvent(QMouseEvent* event) {
    // Set before the handlers run, as they get only the position and have to look here for
    // modifiers and buttons.
    FShiftState = ShiftStateFromQt(event->modifiers(), event->buttons());
    setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        LButtonDown(p.x(), p.y());
    else if (event->button() == Qt::RightButton)
        RButtonDown(p.x(), p.y());
}

void TFCustomScreen::mouseReleaseEvent(QMouseEvent* event) {
    // On a release, Qt's buttons() no longer includes the button that was let go.
    FShiftState = ShiftStateFromQt(event->modifiers(), event->buttons());
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        LButtonUp(p.x(), p.y());
}

void TFCustomScreen::mouseDoubleClickEvent(QMouseEvent* event) {
    FShiftState = ShiftStateFromQt(event->modifiers(), event->buttons());
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        LButtonDblClk(p.x(), p.y());
}

void TFCustomScreen::mouseMoveEvent(QMouseEvent* event) {
    FShiftState = ShiftStateFromQt(event->modifiers(), event->buttons());
    const QPoint p = event->position().toPoint();
    WMMouseMove(p.x(), p.y(), (event->buttons() & Qt::LeftButton) != 0);
}

void TFCustomScreen::wheelEvent(QWheelEvent* event) {
    FShiftState = ShiftStateFromQt(event->modifiers(), event->buttons());
    // Fine-grained wheels send small steps, so the remainder is kept: three deltas of 50 add up to
    // 150, which gives -3 rows and leaves 30. Division and remainder both round toward zero, so
    // the other direction works alike: -150 gives 3 rows and leaves -30.
    FWheelVertical += event->angleDelta().y();
    FWheelHorizontal += event->angleDelta().x();
    const int rows = -(FWheelVertical / WheelStep) * WheelRows;
    const int columns = -(FWheelHorizontal / WheelStep) * WheelRows;
    FWheelVertical %= WheelStep;
    FWheelHorizontal %= WheelStep;
    if (rows || columns)
        MouseWheel(rows, columns);
    event->accept();
}

// ------------------------------------------- default virtual operations

void TFCustomScreen::SizeChanged(int, int) {}

// The default writes the character straight into the grid and moves on: with 80 columns, typing at
// column 79 goes on at column 0 of the next row. In the last cell the cursor stays, and the next
// character overwrites that cell. Other codes are dropped, but `ch` becomes 0 for them as well.
void TFCustomScreen::SKeyPress(char& ch) {
    const unsigned char code = static_cast<unsigned char>(ch);
    int x = FGrid.CursorX();
    int y = FGrid.CursorY();
    if (code == '\r') {
        if (y + 1 < FGrid.Rows())
            SetCursorPos(0, y + 1);
    } else if (code >= 32 && code <= 127) {
        // The cursor may lie outside the grid, so the index is limited to the last column and row.
        FGrid.Chars()[FGrid.Index(std::min(x, FGrid.Cols() - 1), std::min(y, FGrid.Rows() - 1))] =
            ch;
        if (x + 1 < FGrid.Cols())
            ++x;
        else if (y + 1 < FGrid.Rows()) {
            x = 0;
            ++y;
        }
        SetCursorPos(x, y);
        RefreshScreen();
    }
    ch = 0;
}

// An arrow at the grid's edge moves nothing but still counts as used, so it is not passed to the
// parent. Other keys keep their value, which tells keyPressEvent that they were not handled.
void TFCustomScreen::SKeyDown(int& key) {
    int x = FGrid.CursorX();
    int y = FGrid.CursorY();
    switch (key) {
    case editor::vk::Left:
        x = std::max(0, x - 1);
        break;
    case editor::vk::Right:
        x = std::min(FGrid.Cols() - 1, x + 1);
        break;
    case editor::vk::Up:
        y = std::max(0, y - 1);
        break;
    case editor::vk::Down:
        y = std::min(FGrid.Rows() - 1, y + 1);
        break;
    default:
        return;
    }
    SetCursorPos(x, y);
    key = 0;
}

void TFCustomScreen::LButtonDown(int x, int y) {
    int row;
    int column;
    GetScreenPos(x, y, row, column);
    // A click beyond the cells goes to the nearest cell at the edge.
    SetCursorPos(std::clamp(column, 0, FGrid.Cols() - 1), std::clamp(row, 0, FGrid.Rows() - 1));
}

void TFCustomScreen::RButtonDown(int, int) {}
void TFCustomScreen::LButtonUp(int, int) {}
void TFCustomScreen::LButtonDblClk(int, int) {}
void TFCustomScreen::WMMouseMove(int, int, bool) {}
bool TFCustomScreen::WMTimer(int) {
    // False makes timerEvent hand the event to the base class.
    return false;
}
void TFCustomScreen::VScroll(editor::ScrollCode, int) {}
void TFCustomScreen::HScroll(editor::ScrollCode, int) {}
void TFCustomScreen::MouseWheel(int, int) {}
