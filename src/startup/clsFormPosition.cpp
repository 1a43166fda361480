/*
 * Window and control wrappers check their arguments, measure geometry from Qt and hand the numbers
 * to static pure functions that compute a target rectangle or point. The wrappers then apply it
 * with resize and move. Window placement works on outer frames in screen coordinates through
 * outerGeometry and resizeOuter. Control placement uses plain sizes in the container's
 * coordinates. All rounding goes through toPixel.
 */
#include "clsFormPosition.h"

#include "platform/EdiError.h"

#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {

int toPixel(double v) {
    // Halves round upward: 2.5 becomes 3 and -2.5 becomes -2.
    return static_cast<int>(std::floor(v + 0.5));
}

QWidget& required(QWidget* w, const char* what) {
    if (!w)
        throw ArgumentError(QStringLiteral("%1 is missing.").arg(QLatin1String(what)));
    return *w;
}

// The outer frame of a window on the screen; for a control, its area in screen coordinates.
QRect outerGeometry(const QWidget& w) {
    // For a window the frame includes its title bar and borders. A control's top-left corner is
    // mapped to global coordinates instead.
    if (w.isWindow())
        return w.frameGeometry();
    return QRect(w.mapToGlobal(QPoint(0, 0)), w.size());
}

QRect screenOf(const QWidget& w) {
    const QScreen* screen = w.screen();
    if (!screen)
        throw ArgumentError(QStringLiteral("The window is on no screen."));
    return screen->geometry();
}

// Resizes a window so that its outer frame gets the size.
void resizeOuter(QWidget& w, const QSize& outer) {
    // The frame's extra size is subtracted so that the outer frame ends at the target size. For
    // example, an 800x600 target with a 16x39 frame gives resize(784, 561), and a negative result
    // is raised to 0.
    const QSize extra = w.isWindow() ? w.frameGeometry().size() - w.size() : QSize(0, 0);
    w.resize((outer - extra).expandedTo(QSize(0, 0)));
}

} // namespace

QSize clsFormPosition::scaledSize(const QSize& size, const QSize& base, float sglSizeFactor) {
    // With any non-zero factor the result comes from base alone, and size is ignored.
    if (sglSizeFactor == 0.0f)
        return size;
    return QSize(toPixel(sglSizeFactor * static_cast<float>(base.width())),
                 toPixel(sglSizeFactor * static_cast<float>(base.height())));
}

QRect clsFormPosition::mainGeometry(const QRect& owner, const QSize& client, const QRect& screen,
                                    float sglSizeFactor) {
    const QSize size = scaledSize(client, owner.size(), sglSizeFactor);
    // The client's centre meets the owner's centre: an owner at left 100 and 800 wide with a
    // client 400 wide gives left 400 + 100 - 200 = 300.
    int left = toPixel(owner.width() / 2.0 + owner.left() - size.width() / 2.0);
    int top = toPixel(owner.height() / 2.0 + owner.top() - size.height() / 2.0);
    const int screenRight = screen.left() + screen.width();
    const int screenBottom = screen.top() + screen.height();
    if (left < screen.left())
        left = screen.left();
    else if (left + size.width() > screenRight)
        left = screenRight - size.width();
    if (top < screen.top())
        top = screen.top();
    else if (top + size.height() > screenBottom)
        top = screenBottom - size.height();
    return QRect(QPoint(left, top), size);
}

QRect clsFormPosition::screenGeometry(const QSize& client, const QRect& screen,
                                      float sglSizeFactor) {
    const QSize size = scaledSize(client, screen.size(), sglSizeFactor);
    // The result is centred on the screen with no clamping, so a client larger than the screen
    // starts before its edge.
    return QRect(QPoint(toPixel(screen.left() + screen.width() / 2.0 - size.width() / 2.0),
                        toPixel(screen.top() + screen.height() / 2.0 - size.height() / 2.0)),
                 size);
}

QPoint clsFormPosition::formPosition(const QSize& ownerInner, const QSize& client) {
    return QPoint(toPixel(ownerInner.width() / 2.0 - client.width() / 2.0),
                  toPixel(ownerInner.height() / 2.0 - client.height() / 2.0));
}

QPoint clsFormPosition::controlPosition(const QSize& owner, const QSize& client) {
    const QPoint p = formPosition(owner, client);
    // A client wider than its owner would get a negative offset: an owner 100 wide and a client
    // 140 wide gives -20, which becomes 0.
    return QPoint(std::max(0, p.x()), std::max(0, p.y()));
}

void clsFormPosition::CenterMain(QWidget* frmOwner, QWidget* frmClient, float sglSizeFactor) {
    QWidget& owner = required(frmOwner, "The owner window");
    QWidget& client = required(frmClient, "The window to place");
    // Without a factor the client keeps its current outer size, and only its position is computed.
    const QRect target = mainGeometry(outerGeometry(owner), outerGeometry(client).size(),
                                      screenOf(owner), sglSizeFactor);
    // The resize comes before the move, and a factor of 0 leaves the size untouched.
    if (sglSizeFactor != 0.0f)
        resizeOuter(client, target.size());
    client.move(target.topLeft());
}

void clsFormPosition::CenterScreen(QWidget* frmClient, float sglSizeFactor) {
    QWidget& client = required(frmClient, "The window to place");
    const QRect target =
        screenGeometry(outerGeometry(client).size(), screenOf(client), sglSizeFactor);
    if (sglSizeFactor != 0.0f)
        resizeOuter(client, target.size());
    client.move(target.topLeft());
}

void clsFormPosition::CenterForm(QWidget* frmOwner, QWidget* ctlClient) {
    QWidget& owner = required(frmOwner, "The window");
    QWidget& client = required(ctlClient, "The control to place");
    // owner.size() is the inner size, so the offset is relative to the container's own area.
    // Unlike CenterControl, a missing widget raises ArgumentError through required.
    client.move(formPosition(owner.size(), client.size()));
}

void clsFormPosition::CenterControl(QWidget* ctlOwner, QWidget* ctlClient) noexcept {
    if (!ctlOwner || !ctlClient)
        return;
    ctlClient->move(controlPosition(ctlOwner->size(), ctlClient->size()));
}
