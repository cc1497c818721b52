/*
 * Flows the visible child widgets into lines and draws the bar's edge. Adding a child only queues
 * a layout, while removing, resizing, showing or hiding one runs AlignControls directly, as does a
 * resize of the bar. Two flags tie these paths together: FLayoutPending merges queued requests and
 * FAligning stops a layout from re-entering itself.
 */
#include "editor/ui/LBar.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <qdrawutil.h>

TLBar::TLBar(QWidget* parent) : QFrame(parent) {
    setObjectName("LBar");
    // The edge is drawn here, so it does not depend on the style: three
    // pixels in height, two lines on top and one at the bottom.
    setFrameStyle(QFrame::NoFrame);
    setContentsMargins(1, 2, 1, 1);
    setAutoFillBackground(true);
    resize(185, 41);
}

void TLBar::SetAutosize(bool autosize) {
    if (autosize == FAutosize)
        return;
    FAutosize = autosize;
    // Fitting the height pins both its minimum and maximum, so both limits must be lifted before
    // the bar can be resized freely again.
    if (!autosize) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    AlignControls();
}

void TLBar::AlignControls() {
    FLayoutPending = false;
    // The height change below can come back through resizeEvent, and this check ends that nested
    // call.
    if (FAligning)
        return;
    FAligning = true;
    const QRect client = contentsRect();
    QRect previous;
    bool first = true;
    int lowest = 0;
    int contentHeight = 0;
    for (QObject* object : children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // isVisibleTo also accepts children of a bar that is itself still hidden, so the layout is
        // ready before the first show.
        if (!child || child->isWindow() || !child->isVisibleTo(this))
            continue;
        QPoint at(0, 0);
        if (!first) {
            // Positions are relative to the client area. With 183 pixels of width, children of 100
            // and 80 share a line (100 + 80 = 180), and a third of 10 would need 190, so it starts
            // at x 0 below the lowest child so far.
            if (client.width() >= previous.right() + 1 + child->width())
                at = QPoint(previous.right() + 1, previous.top());
            else
                at = QPoint(0, lowest);
        }
        first = false;
        child->move(client.topLeft() + at);
        previous = QRect(at, child->size());
        lowest = std::max(lowest, at.y() + child->height());
        contentHeight = at.y() + child->height();
    }
    FContentHeight = contentHeight;
    // The difference between height() and the client height is the margins, 3 pixels: a bar 41
    // high with content of 24 becomes 41 + 24 - 38 = 27.
    if (FAutosize && contentHeight != client.height())
        setFixedHeight(height() + contentHeight - client.height());
    FAligning = false;
}

void TLBar::RequestLayout() {
    if (FLayoutPending)
        return;
    FLayoutPending = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

bool TLBar::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        // The child may still be under construction: lay out once it is.
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            child->installEventFilter(this);
        RequestLayout();
        break;
    case QEvent::ChildRemoved:
        // The filter stays on a child that moved elsewhere; it ignores it.
        AlignControls();
        break;
    case QEvent::LayoutRequest:
        // A direct layout clears the flag, so an event still in the queue then does nothing.
        if (FLayoutPending)
            AlignControls();
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

bool TLBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched->parent() == this) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide)
            AlignControls();
    }
    return QFrame::eventFilter(watched, event);
}

void TLBar::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    AlignControls();
}

void TLBar::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    qDrawShadePanel(&painter, rect(), palette(), false, 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(1, 1, width() - 2, 1);
}

void TLBar::mousePressEvent(QMouseEvent* event) {
    FPressed = event->button() == Qt::LeftButton;
    QFrame::mousePressEvent(event);
}

void TLBar::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs both press and release of the left button, with the release inside the bar;
    // dragging out cancels it.
    const bool click =
        FPressed && event->button() == Qt::LeftButton && rect().contains(event->pos());
    FPressed = false;
    QFrame::mouseReleaseEvent(event);
    if (click && OnClick)
        OnClick();
}

void TLBar::mouseDoubleClickEvent(QMouseEvent* event) {
    // The default handler passes the event on to mousePressEvent, which sets FPressed again, so
    // the second release also raises OnClick.
    QFrame::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick();
}
