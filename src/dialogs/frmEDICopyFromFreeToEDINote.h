#pragma once

#include "platform/GridArray.h"

#include <QDialog>

class GridArrayModel;
class clsGridColumns;
class QPlainTextEdit;
class QPushButton;
class QTableView;

// Builds a statement's remarks from the chart's free notes of the claim month: lists the notes,
// inserts copies of them into an editable copy of the remarks and hands the remarks back. Only
// reads the main database.
class frmEDICopyFromFreeToEDINote : public QDialog {
    Q_OBJECT
public:
    static bool CopyFreeNoteToEDINote(QWidget* frmOwner, qint32 lngCustPK, int intYear,
                                      int intMonth, QString& strEDINote);

    explicit frmEDICopyFromFreeToEDINote(QWidget* parent = nullptr);

    // Reads the notes and puts the remarks into the box, caret at the end. False (and a message)
    // when the notes cannot be read.
    bool Prepare(qint32 lngCustPK, int intYear, int intMonth, const QString& strEDINote);

    bool confirmed() const { return m_bConfirmed; }
    const GridArray& notes() const { return m_xNotes; }
    QString remarks() const;

    void reject() override;

private:
    void InsertPiece(const QString& piece);
    void CopyAll();
    void CopyDate();
    void CopyCell();
    void Confirm();
    bool HandleWindowKey(QKeyEvent* key);

    bool m_bConfirmed = false;
    GridArray m_xNotes;

    GridArrayModel* m_model = nullptr;
    clsGridColumns* m_columns = nullptr;
    QTableView* m_dgComment = nullptr;
    QPlainTextEdit* m_txtInsuNote = nullptr;
    QPushButton* m_chkcmdCopyAll = nullptr;
    QPushButton* m_chkcmdCopyDate = nullptr;
    QPushButton* m_chkcmdCopyCell = nullptr;
    QPushButton* m_cmdConfirm = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};
