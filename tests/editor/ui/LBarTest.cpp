/*
 * Checks how the bar places its child widgets from left to right, starts a new line when the next
 * one does not fit, and, with Autosize on, takes the height of those lines. Tests add children and
 * then compare positions in the bar's content area or the bar's height, which is larger than the
 * content by a 3-pixel edge.
 */
#include "editor/ui/LBar.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class LBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    }

    QWidget* AddChild(int width, int height) {
        auto* child = new QWidget(&bar);
        child->resize(width, height);
        child->show();
        // Lets pending layout work run, so that callers can check positions at once. The child
        // belongs to the bar, which deletes it.
        QApplication::processEvents();
        return child;
    }
    // Top-left corner of a child in the bar's client area.
    QPoint At(const QWidget* child) const { return child->pos() - bar.contentsRect().topLeft(); }

    TLBar bar;
};

TEST(LBarCreationTest, StartsAsAnEmptyStripOfTheDesignedSize) {
    TLBar bar;
    EXPECT_EQ(bar.size(), QSize(185, 41));
    EXPECT_FALSE(bar.GetAutosize());
    EXPECT_EQ(bar.objectName(), "LBar");
    bar.SetAutosize(true);
    // Only the edge is left.
    EXPECT_EQ(bar.height(), 3);
    EXPECT_EQ(bar.contentsRect().height(), 0);
}

TEST_F(LBarTest, ChildrenThatDoNotFitStartANewLine) {
    bar.resize(250, 41);
    QWidget* a = AddChild(100, 30);
    QWidget* b = AddChild(100, 30);
    QWidget* c = AddChild(100, 30);
    EXPECT_EQ(At(a), QPoint(0, 0));
    EXPECT_EQ(At(b), QPoint(100, 0));
    EXPECT_EQ(At(c), QPoint(0, 30));
    EXPECT_EQ(bar.ContentHeight(), 60);
    // Without Autosize the bar keeps its height.
    EXPECT_EQ(bar.height(), 41);
    bar.SetAutosize(true);
    EXPECT_EQ(bar.contentsRect().height(), 60);
    EXPECT_EQ(bar.height(), 63);
}

TEST_F(LBarTest, AutosizeFollowsInsertionsRemovalsAndWidth) {
    bar.SetAutosize(true);
    bar.resize(250, bar.height());
    QWidget* a = AddChild(100, 30);
    EXPECT_EQ(bar.contentsRect().height(), 30);
    AddChild(100, 30);
    // Owned here so that it can be deleted early; a deleted child takes itself off its parent's
    // list, so the bar does not delete it again.
    std::unique_ptr<QWidget> c(AddChild(100, 30));
    EXPECT_EQ(bar.contentsRect().height(), 60);
    c.reset();
    EXPECT_EQ(bar.contentsRect().height(), 30);
    // Narrower than two children: one per line.
    bar.resize(150, bar.height());
    EXPECT_EQ(bar.contentsRect().height(), 60);
    bar.resize(400, bar.height());
    EXPECT_EQ(bar.contentsRect().height(), 30);
    // A child that grows moves the others.
    a->resize(300, 40);
    // The second child now stands below the 40-pixel one: 40 + 30 = 70.
    EXPECT_EQ(bar.contentsRect().height(), 70);
}

TEST_F(LBarTest, ANewLineStartsBelowTheLowestChildBeforeIt) {
    bar.resize(250, 41);
    AddChild(100, 50);
    QWidget* b = AddChild(100, 20);
    QWidget* c = AddChild(100, 20);
    QWidget* d = AddChild(100, 20);
    EXPECT_EQ(At(b), QPoint(100, 0));
    EXPECT_EQ(At(c), QPoint(0, 50));
    EXPECT_EQ(At(d), QPoint(100, 50));
    EXPECT_EQ(bar.ContentHeight(), 70);
}

TEST(LBarHiddenTest, ChildrenAddedBeforeTheBarIsShownAreLaidOut) {
    TLBar bar;
    bar.resize(250, 41);
    for (int i = 0; i < 3; ++i)
        (new QWidget(&bar))->resize(100, 30);
    QApplication::processEvents();
    // isVisible() is false for children of a bar not yet shown; a layout that went by it would
    // count no children and give a height of 3 instead of 60 + 3.
    bar.SetAutosize(true);
    EXPECT_EQ(bar.height(), 63);
}

TEST_F(LBarTest, HiddenChildrenTakeNoPlace) {
    bar.resize(250, 41);
    AddChild(100, 30);
    QWidget* hidden = AddChild(100, 30);
    QWidget* c = AddChild(100, 30);
    hidden->hide();
    // No events are run in between: hiding alone must move the next child.
    EXPECT_EQ(At(c), QPoint(100, 0));
    hidden->show();
    EXPECT_EQ(At(c), QPoint(0, 30));
}

TEST_F(LBarTest, ClicksAndDoubleClicksAreReported) {
    int clicks = 0;
    int doubleClicks = 0;
    bar.OnClick = [&] { ++clicks; };
    bar.OnDblClick = [&] { ++doubleClicks; };
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(clicks, 1);
    // A simulated double click also sends ordinary presses, so the single clicks are counted
    // before it.
    QTest::mouseDClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(doubleClicks, 1);
}

} // namespace
