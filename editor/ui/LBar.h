#pragma once

#include <QFrame>
#include <functional>

// The tag bar: a strip with an edge that lays its children out left to
// right in the order they were added, starting a new line where the next
// child does not fit, and with Autosize grows or shrinks to the height of
// its children. It relays itself out whenever a child is added, removed,
// shown, hidden or resized, and when its own width changes.
class TLBar : public QFrame {
    Q_OBJECT

public:
    explicit TLBar(QWidget* parent = nullptr);

    bool GetAutosize() const { return FAutosize; }
    // A change lays the children out and fits the height at once.
    void SetAutosize(bool autosize);
    // Places every shown child; with Autosize the client height becomes the
    // bottom edge of the last child (just the edge without children).
    void AlignControls();
    // Height of the laid-out children (the bottom edge of the last one).
    int ContentHeight() const { return FContentHeight; }

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void RequestLayout();

    bool FAutosize = false;
    bool FLayoutPending = false;
    bool FAligning = false;
    bool FPressed = false;
    int FContentHeight = 0;
};
