#pragma once

#include "platform/GridArray.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class GridArrayModel;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QTableView;
class QWidget;
class ReviewGridModel;

// The controls and lists of the wizard's third tab ("3단계:명세서 화면검증"), built once into the
// tab's panel and kept by the window. The window's review members (frmEDIWork060Review.cpp,
// ...Summary.cpp, ...Patient.cpp, ...Notes.cpp) work on them; every control carries its name as
// its objectName.
class ReviewState : public QObject {
    Q_OBJECT
public:
    explicit ReviewState(QObject* parent) : QObject(parent) {}

    // Statement grid and its bars.
    QSplitter* splitPhase3Main = nullptr;
    QSplitter* splitDetailColumns = nullptr; // the summary column beside the notes and lines
    QLineEdit* txtNameSearch = nullptr;
    QAbstractButton* cmdCustomerFindName = nullptr;
    QTableView* dgK0201 = nullptr;      // the statement grid's first split
    QTableView* dgK0201Split = nullptr; // its second split: the reference columns alone
    QLabel* lblWarning = nullptr;
    QAbstractButton* cmdCancelError = nullptr;
    QAbstractButton* cmdViewEDIReceiveDocument = nullptr;

    // Dependent grids.
    QTableView* dgK0202 = nullptr;
    QTableView* dgK0203 = nullptr;
    QTableView* dgK0204_M = nullptr;
    QTableView* dgK0204_J = nullptr;
    // Whether the clerk has moved a divider of the tab since the window was last resized (to the
    // statement pane's width linesRoomAtWidth): the treatment lines then take no room by
    // themselves.
    bool linesRoomByClerk = false;
    int linesRoomAtWidth = -1;
    ReviewGridModel* gridK0201 = nullptr;
    ReviewGridModel* gridK0202 = nullptr;
    ReviewGridModel* gridK0203 = nullptr;
    ReviewGridModel* gridK0204_M = nullptr;
    ReviewGridModel* gridK0204_J = nullptr;

    // The drop-down lists of the diagnosis grid and what they show.
    GridArray m_xSangHae;
    GridArray m_xTugJung;
    GridArrayModel* tddSangHae = nullptr;
    GridArrayModel* tddTugJung = nullptr;

    // Special-note toolbars: button 0 adds, button 1 deletes.
    QWidget* sspMyeongTugJungToolBar = nullptr;
    QWidget* sspJulTugJungToolBar = nullptr;
    QList<QAbstractButton*> ssrMyeongTugJungTool;
    QList<QAbstractButton*> ssrJulTugJungTool;

    // Summary sheet and visit-day strip.
    QWidget* Picture1 = nullptr;
    QList<QLabel*> lblVisited; // day d is lblVisited[d - 1]
    QColor visitedColour{Qt::red};

    // Patient insurance panel.
    QTabWidget* c1tabPhase3 = nullptr;
    QLineEdit* txtInsuCustName = nullptr;
    QLineEdit* txtInsuSSN = nullptr;
    QLineEdit* txtInsuSymbol = nullptr;
    QLineEdit* txtInsuNo = nullptr;
    QLineEdit* txtInsuOwner = nullptr;
    QLineEdit* txtInsuName = nullptr;
    QComboBox* cboTreatResult = nullptr;
    QAbstractButton* chkcmdGetDovrik = nullptr;
    QAbstractButton* chkcmdSaveInsuInfo = nullptr;
    QAbstractButton* chkcmdLoadProfile = nullptr;
    QPlainTextEdit* txtInsuNote = nullptr;
    QAbstractButton* cmdSaveInsuNote = nullptr;
    QAbstractButton* chkcmdCopyFromFreeNote = nullptr;

    // Guards the cursor handlers while the window itself reopens a view.
    bool reopening = false;
    // Browse mode: the patient panel shows the statement and takes no typing.
    bool panelReadOnly = false;
};

// Pieces of the third tab shared by its source files.
namespace reviewui {
// Money as "##,##0" (thousands grouped, a leading minus when negative); empty for 0.
QString formatAmount(qint64 value);
// A count as a plain whole number; empty for 0.
QString formatCount(qint64 value);
// Whether the text reads completely as a number (blanks at both ends allowed; optional sign,
// digits with group separators, decimal point, exponent). Empty text is not numeric.
bool isNumeric(const QString& text);
// Whether the text holds a line break (CR LF, a lone LF or a lone CR).
bool hasLineBreak(const QString& text);

// Joins two views of one grid model into the two splits of one grid: the second shows only the
// given columns (the first all others) beside the first, shares its current row, selection and
// headings' height, and scrolls its rows together with it.
void joinSplits(QTableView* first, QTableView* second, const QList<int>& secondColumns);
// The widths of the grid's columns that are not hidden, added up.
int shownColumnsWidth(const QTableView* view);
// The second split's width: 1500 twips, or what its columns and scroll bar need when more.
void fitSecondSplit(QTableView* second);
// Gives every column of a review grid the width of its heading or of the widest text its
// column expects (ReviewGridModel::Column::widest), whichever is wider.
void setColumnWidths(QTableView* view);
// Widens the columns whose rows now hold a longer text than they show (never narrows, and
// stops at a width where the rest is read in the cell's tooltip).
void growColumnsToContents(QTableView* view);
// Keeps the other columns of the grid in sight: the column takes the width its heading, its
// widest expected text and its rows want (as far as the grid grows columns), but no more than
// the viewport leaves beside the others, and never less than its heading; the rest of a longer
// text is read in the cell's tooltip. With lastInSight, only the others up to that column are
// kept in sight; those after it may still need a sideways scroll.
void yieldColumnToTheOthers(QTableView* view, int column, int lastInSight = -1);

// Makes the grid show its view's current row (after the view was reopened or re-read), without
// the grid moving the view back.
void showCurrentRow(ReviewState& ui, QTableView* view);

// Builders of the tab's parts (each in the source file of its part).
QWidget* buildSummarySheet(ReviewState& ui, QWidget* parent);
QWidget* buildVisitStrip(ReviewState& ui, QWidget* parent);
QWidget* buildInsuPanel(ReviewState& ui, QWidget* parent);
// The toolbar of a special-note grid: button 0 "특정내역추가...", button 1 "삭제".
QWidget* buildNoteToolbar(ReviewState& ui, bool bLineLevel, QWidget* parent);
} // namespace reviewui
