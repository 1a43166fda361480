#include "frmPreviewPrint.h"

#include "IPrintFileDialog.h"
#include "platform/Services.h"
#include "startup/modKeyBoard.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <exception>
#include <functional>

namespace {

// Twips of the window's design to screen pixels (15 twips to the pixel at 96 dots to the inch).
constexpr int px(int twips) {
    return twips / 15;
}

// A ribbon button: it stays pressed in when clicked, and a click that pressed it in sets it back
// out, repaints it and then acts; a click that leaves it out does nothing.
QPushButton* MakeRibbonButton(QWidget* parent, const QString& objectName, const QString& caption,
                              int leftTwips, std::function<void()> action) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    button->setGeometry(px(leftTwips), px(60), px(825), px(435));
    QObject::connect(button, &QPushButton::clicked, button, [button, action](bool on) {
        if (!on)
            return;
        button->setChecked(false);
        button->repaint();
        try {
            action();
        } catch (const std::exception&) {
            // The actions tell the clerk of their own failures; nothing may reach the event loop.
        }
    });
    return button;
}

} // namespace

// Sees every key press meant for the window before its controls do: F12 or Esc without Shift,
// Ctrl or Alt closes the window.
class frmPreviewPrint::KeyFilter : public QObject {
public:
    explicit KeyFilter(frmPreviewPrint* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !m_window)
            return false;
        if (static_cast<QWidget*>(watched)->window() != m_window)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers held =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if ((key->key() == Qt::Key_F12 || key->key() == Qt::Key_Escape) && held == Qt::NoModifier) {
            m_window->reject();
            return true;
        }
        return false;
    }

private:
    QPointer<frmPreviewPrint> m_window;
};

frmPreviewPrint::frmPreviewPrint(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPreviewPrint"));
    setWindowTitle(QStringLiteral("양식 미리보기 및 출력"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    setMinimumSize(0, 0);

    m_sspToolBar = new QFrame(this);
    m_sspToolBar->setObjectName(QStringLiteral("sspToolBar"));
    m_sspToolBar->setFrameShape(QFrame::Panel);
    m_sspToolBar->setFrameShadow(QFrame::Raised);

    m_ssrClose = MakeRibbonButton(m_sspToolBar, QStringLiteral("ssrClose"), QStringLiteral("닫기"),
                                  90, [this] { reject(); });
    m_ssrSave = MakeRibbonButton(m_sspToolBar, QStringLiteral("ssrSave"), QStringLiteral("저장"),
                                 1380, [this] { SaveDocument(); });
    m_ssrOpen = MakeRibbonButton(m_sspToolBar, QStringLiteral("ssrOpen"), QStringLiteral("열기"),
                                 2220, [this] { OpenDocument(); });

    m_vsPrint = new PrintPreviewControl(this);

    // No check box or command button of this window takes Hangul composition.
    for (QPushButton* button : {m_ssrClose, m_ssrSave, m_ssrOpen})
        modKeyBoard::DisableIme(button);

    qApp->installEventFilter(new KeyFilter(this));
    resize(800, 600);
    ArrangeControls();
}

frmPreviewPrint::~frmPreviewPrint() = default;

void frmPreviewPrint::ArrangeControls() {
    const int width = std::max(0, this->width());
    m_sspToolBar->setGeometry(0, 0, width, kToolBarHeight);
    const int rest = height() - kToolBarHeight;
    m_vsPrint->setGeometry(0, kToolBarHeight, width, rest > 0 ? rest : 0);
}

void frmPreviewPrint::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ArrangeControls();
}

void frmPreviewPrint::keyPressEvent(QKeyEvent* event) {
    // Esc closes only through the window's own key rule (not with Shift, Ctrl or Alt held).
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmPreviewPrint::SaveDocument() {
    const QString path = IPrintFileDialog::instance().GetSaveFileName(
        this, QStringLiteral("출력 파일로 저장"), QStringLiteral("출력파일 (*.vsp)|*.VSP"));
    if (path.isEmpty())
        return;
    bool saved = false;
    try {
        saved = m_vsPrint->saveDoc(path);
    } catch (const std::exception&) {
        saved = false;
    }
    if (!saved)
        Services::messages().notice(
            QStringLiteral("출력파일 저장 오류"),
            {QStringLiteral("출력파일을 저장하는 도중 오류가 발생했습니다.")},
            MessageService::Icon::Information);
}

void frmPreviewPrint::OpenDocument() {
    const QString path = IPrintFileDialog::instance().GetOpenFileName(
        this, QStringLiteral("출력 파일 열기"),
        QStringLiteral("출력파일 (*.vsp)|*.VSP|모든파일 (*.*)|*.*"));
    if (path.isEmpty())
        return;
    bool loaded = false;
    try {
        loaded = m_vsPrint->loadDoc(path);
    } catch (const std::exception&) {
        loaded = false;
    }
    if (!loaded)
        Services::messages().notice(
            QStringLiteral("출력파일 읽기 오류"),
            {QStringLiteral("출력파일을 읽어오는 도중 오류가 발생했습니다.")},
            MessageService::Icon::Information);
}
