#pragma once

#include "PrintPreviewControl.h"

#include <QDialog>

class QFrame;
class QPushButton;

// The window "양식 미리보기 및 출력" in which a finished print document is looked at, printed,
// saved to a file and replaced by a document loaded from a file. The window itself draws
// nothing; whoever opens it puts the document into its print control vsPrint().
class frmPreviewPrint : public QDialog {
    Q_OBJECT
public:
    explicit frmPreviewPrint(QWidget* parent = nullptr);
    ~frmPreviewPrint() override;

    PrintPreviewControl* vsPrint() const { return m_vsPrint; }

    // Height of the tool bar: 555 twips.
    static constexpr int kToolBarHeight = 37;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class KeyFilter;

    void ArrangeControls();
    void SaveDocument();
    void OpenDocument();

    QFrame* m_sspToolBar = nullptr;
    QPushButton* m_ssrClose = nullptr;
    QPushButton* m_ssrSave = nullptr;
    QPushButton* m_ssrOpen = nullptr;
    PrintPreviewControl* m_vsPrint = nullptr;
};
