/*
 * Checks clsFormPosition's pure geometry helpers and the widget calls built on them. mainGeometry
 * centres a client size over an owner rectangle, or takes a fraction of the owner when the factor
 * is set, then keeps the result within the given screen. screenGeometry centres on the screen with
 * no such bound. formPosition and controlPosition centre one size inside another, and
 * controlPosition never goes below 0. The widget test expects CenterScreen and CenterMain to place
 * frames exactly where the helpers put them on the window's own screen.
 */
#include "startup/clsFormPosition.h"
#include "platform/EdiError.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

TEST(clsFormPosition, CenterMainKeepsTheDialogOnTheScreen) {
    const QRect screen(0, 0, 1024, 768);
    // Owner 100,100,600,400 centres 200x100 at 100+(600-200)/2 = 300 and 100+(400-100)/2 = 250.
    // Over the right edge, 950+200 passes 1024, so x becomes 1024-200 = 824. Factor 0.5 gives
    // 300x200 at 250,200. A dialog wider than the screen ends at its right edge, 1024-1200 = -176.
    const struct {
        const char* name;
        QRect owner;
        QSize client;
        float factor;
        QRect expected;
    } cases[] = {
        {"centred over owner", {100, 100, 600, 400}, {200, 100}, 0, {300, 250, 200, 100}},
        {"left edge", {-250, 100, 300, 400}, {200, 100}, 0, {0, 250, 200, 100}},
        {"right edge", {900, 100, 300, 400}, {200, 100}, 0, {824, 250, 200, 100}},
        {"top and bottom", {100, -300, 600, 400}, {200, 100}, 0, {300, 0, 200, 100}},
        {"bottom edge", {100, 600, 600, 400}, {200, 100}, 0, {300, 668, 200, 100}},
        {"half the owner", {100, 100, 600, 400}, {200, 100}, 0.5f, {250, 200, 300, 200}},
        {"wider than the screen", {500, 0, 1024, 768}, {1200, 100}, 0, {-176, 334, 1200, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clsFormPosition::mainGeometry(c.owner, c.client, screen, c.factor), c.expected);
    }
    // A second screen to the right: its own edges bound the dialog.
    EXPECT_EQ(
        clsFormPosition::mainGeometry({1000, 0, 300, 400}, {400, 100}, {1024, 0, 800, 600}, 0),
        QRect(1024, 150, 400, 100));
}

TEST(clsFormPosition, CenterScreenAndControls) {
    const QRect screen(0, 0, 1536, 1152);
    // 600x400 on 1536x1152 sits at (1536-600)/2 = 468 and (1152-400)/2 = 376. The 0.9 case rounds
    // 1382.4 by 1036.8 to 1382 by 1037, and its offset of 76.8, 57.6 to 77, 58.
    EXPECT_EQ(clsFormPosition::screenGeometry({600, 400}, screen, 0), QRect(468, 376, 600, 400));
    // 0.9 of the screen, at 0.05 of its width and height.
    EXPECT_EQ(clsFormPosition::screenGeometry({600, 400}, screen, 0.9f), QRect(77, 58, 1382, 1037));
    // No bound: a window larger than the screen starts before it.
    EXPECT_EQ(clsFormPosition::screenGeometry({1600, 400}, screen, 0), QRect(-32, 376, 1600, 400));

    EXPECT_EQ(clsFormPosition::formPosition({400, 300}, {100, 100}), QPoint(150, 100));
    EXPECT_EQ(clsFormPosition::formPosition({100, 100}, {300, 50}), QPoint(-100, 25));
    // formPosition may go negative, (100-300)/2 = -100, while controlPosition holds each axis at 0
    // and keeps centring the other: (100-50)/2 = 25.
    EXPECT_EQ(clsFormPosition::controlPosition({400, 300}, {100, 100}), QPoint(150, 100));
    EXPECT_EQ(clsFormPosition::controlPosition({100, 100}, {300, 50}), QPoint(0, 25));
    EXPECT_EQ(clsFormPosition::controlPosition({100, 100}, {300, 300}), QPoint(0, 0));
}

TEST(clsFormPosition, WidgetsArePlacedOnTheirScreen) {
    QWidget window;
    window.resize(600, 400);
    const QRect screen = window.screen()->geometry();
    clsFormPosition::CenterScreen(&window, 0.5f);
    // The expected frame comes from an empty size, so with a factor of 0.5 the window's own
    // 600x400 does not matter.
    EXPECT_EQ(window.frameGeometry(), clsFormPosition::screenGeometry({}, screen, 0.5f));

    QWidget owner;
    owner.setGeometry(screen.left() + 10, screen.top() + 10, 300, 200);
    QWidget dialog;
    dialog.resize(100, 50);
    clsFormPosition::CenterMain(&owner, &dialog);
    EXPECT_EQ(dialog.frameGeometry(),
              clsFormPosition::mainGeometry(owner.frameGeometry(), {100, 50}, screen, 0));
    EXPECT_EQ(dialog.size(), QSize(100, 50));

    QWidget panel(&window);
    panel.resize(50, 40);
    QWidget inner(&panel);
    inner.resize(80, 10);
    clsFormPosition::CenterControl(&panel, &inner);
    // An 80-wide control in a 50-wide panel is held at x = 0, and y is (40-10)/2 = 15.
    EXPECT_EQ(inner.pos(), QPoint(0, 15));
    clsFormPosition::CenterControl(nullptr, &inner); // ignored
    EXPECT_THROW(clsFormPosition::CenterScreen(nullptr), ArgumentError);
}
