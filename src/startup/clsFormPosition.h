#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Placement of windows and controls. Positions and sizes are pixels; a window's position is that
// of its outer frame on the screen, a control's is relative to its container. The screen is the
// whole screen the window is on (not its work area). The geometry itself is in the static pure
// functions below, which need no window.
class clsFormPosition {
public:
    // Centres frmClient over frmOwner and keeps it on the owner's screen: a left or top before
    // the screen's edge becomes that edge; otherwise a window reaching past the right or bottom
    // edge is moved back to meet it (a window larger than the screen may then start before it).
    // A non-zero factor first resizes the client to factor times the owner's width and height.
    static void CenterMain(QWidget* frmOwner, QWidget* frmClient, float sglSizeFactor = 0);

    // A non-zero factor sizes the window to factor times its screen's width and height; then the
    // window is centred on that screen, without keeping it inside.
    static void CenterScreen(QWidget* frmClient, float sglSizeFactor = 0);

    // Centres a control in the window's inner area, without any bound.
    static void CenterForm(QWidget* frmOwner, QWidget* ctlClient);

    // Centres ctlClient inside ctlOwner's size (the owner's own position takes no part); a
    // negative offset becomes 0. Never fails: a missing control leaves everything in place.
    static void CenterControl(QWidget* ctlOwner, QWidget* ctlClient) noexcept;

    // ---- Pure geometry ----

    // factor times size, rounded; the size unchanged for a factor of 0.
    static QSize scaledSize(const QSize& size, const QSize& base, float sglSizeFactor);
    // The client's outer frame for CenterMain (owner's frame and screen in screen coordinates).
    static QRect mainGeometry(const QRect& owner, const QSize& client, const QRect& screen,
                              float sglSizeFactor);
    // The client's outer frame for CenterScreen.
    static QRect screenGeometry(const QSize& client, const QRect& screen, float sglSizeFactor);
    // The control's position for CenterForm (owner's inner size).
    static QPoint formPosition(const QSize& ownerInner, const QSize& client);
    // The control's position for CenterControl.
    static QPoint controlPosition(const QSize& owner, const QSize& client);
};
