// The third tab of the claim wizard, "3단계:명세서 화면검증": the five review grids, the statement
// status, the patient-name search and how the grids follow the current statement and line.
//
// Each grid shows its view through a ReviewGridModel; the window keeps the grid's current row and
// the view's cursor together, so that code which moves the view (the search, the save of the
// patient panel) moves the grid, and the clerk's moves in the grid move the view. Every accepted
// edit is written to the temporary claim database at once by the view.
// The builder first: the window's header names it only by a forward declaration.
#include "claim_build/clsEDITemp060.h"
#include "frmEDIWork060.h"

#include "ReviewGridModel.h"
#include "ReviewGridView.h"
#include "ReviewState.h"
#include "dialogs/modDialogSupport.h"
#include "platform/EdiError.h"
#include "platform/GridArrayModel.h"
#include "platform/Services.h"
#include "platform/SqlRecordset.h"
#include "platform/SqlUtil.h"
#include "reference/clsSangHaeTugJung.h"
#include "startup/SelectAllText.h"
#include "startup/modKeyBoard.h"
#include "startup/modTrueGrid.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kNoStatement = QStringLiteral("00000");
const QString kNoLine = QStringLiteral("0000");
const QString kSearchTitle = QStringLiteral("수진자 성명 검색");

// Runs a function for the events of a watched object (the wizard's own key and focus rules).
class EventHook : public QObject {
public:
    EventHook(QObject* parent, std::function<bool(QObject*, QEvent*)> fn)
        : QObject(parent), m_fn(std::move(fn)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return m_fn(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> m_fn;
};

// The editor of a grid cell that the clerk may type into: at most the column's characters.
class LimitDelegate : public QStyledItemDelegate {
public:
    LimitDelegate(ReviewGridModel* grid, QObject* parent)
        : QStyledItemDelegate(parent), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            const int max = m_grid->columnSpec(index.column()).maxLength;
            if (max > 0)
                line->setMaxLength(max);
        }
        return editor;
    }

private:
    ReviewGridModel* m_grid;
};

// The drop-down of a code column of the diagnosis grid: the clerk types a code or picks a row
// of the list, whose first column goes into the cell.
class DropDownDelegate : public QStyledItemDelegate {
public:
    DropDownDelegate(ReviewGridModel* grid, GridArrayModel* list, QObject* parent)
        : QStyledItemDelegate(parent), m_grid(grid), m_list(list) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setModel(m_list);
        combo->setModelColumn(0);
        if (m_list->columnCount() > 1) {
            auto* view = new QTableView(combo);
            view->horizontalHeader()->setVisible(true);
            view->verticalHeader()->setVisible(false);
            view->setSelectionBehavior(QAbstractItemView::SelectRows);
            combo->setView(view);
            view->resizeColumnsToContents();
            view->setMinimumWidth(300);
        }
        const int max = m_grid->columnSpec(index.column()).maxLength;
        if (max > 0 && combo->lineEdit())
            combo->lineEdit()->setMaxLength(max);
        combo->setObjectName(m_list->objectName());
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        combo->setCurrentIndex(-1);
        combo->setEditText(index.data(Qt::EditRole).toString());
        // As in a cell of text: the key that opens the editor replaces the code, and a
        // double-click shows it whole, ready to be typed over.
        if (QLineEdit* line = combo->lineEdit())
            line->selectAll();
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }

private:
    ReviewGridModel* m_grid;
    GridArrayModel* m_list;
};

// A grid column made wide enough for the given text.
ReviewGridModel::Column widestAs(ReviewGridModel::Column c, const QString& widest) {
    c.widest = widest;
    return c;
}

QString fieldText(const SqlRecordset& rs, int row, const char* field) {
    return SqlUtil::text(rs.value(row, QString::fromUtf8(field)));
}

QTableView* makeGrid(const QString& name, ReviewGridModel* model, QWidget* parent) {
    auto* view = new ReviewGridView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    view->verticalHeader()->setDefaultSectionSize(22);
    view->horizontalHeader()->setHighlightSections(false);
    return view;
}

// Keeps rows rows of the grid in sight however small the window gets, with its heading and
// its horizontal scroll bar.
void keepRowsInSight(QTableView* view, int rows) {
    view->setMinimumHeight(view->horizontalHeader()->sizeHint().height() +
                           rows * view->verticalHeader()->defaultSectionSize() +
                           view->horizontalScrollBar()->sizeHint().height() +
                           2 * view->frameWidth());
}

// The width of the grid's row selector: the review grids' rows carry no label, so it is an
// empty heading's (the header reports none before the grid has rows).
int rowHeadingWidth(const QTableView* view) {
    const QHeaderView* header = view->verticalHeader();
    if (header->isHidden())
        return 0;
    QStyleOptionHeader empty;
    empty.initFrom(header);
    empty.orientation = Qt::Vertical;
    const int least = header->style()
                          ->sizeFromContents(QStyle::CT_HeaderSection, &empty, QSize(), header)
                          .width();
    return std::max({least, header->sizeHint().width(), header->minimumWidth()});
}

// Keeps every column of the grid whole in sight at the width it was fitted to, beside its row
// selector and a vertical scroll bar, however narrow the window gets: the splitters give the
// grid this much before they share the rest out. A column given as narrowable counts at its
// heading's width only.
void keepColumnsInSight(QTableView* view, int narrowable = -1) {
    const int spared = narrowable < 0 ? 0
                                      : view->columnWidth(narrowable) -
                                            view->horizontalHeader()->sectionSizeHint(narrowable);
    view->setMinimumWidth(reviewui::shownColumnsWidth(view) - std::max(0, spared) +
                          rowHeadingWidth(view) + view->verticalScrollBar()->sizeHint().width() +
                          2 * view->frameWidth());
}

// The diagnosis grid's "과목": on a small screen it gives up room first (its full text is in the
// cell's tooltip), so that the names stay whole beside the codes the clerk edits.
constexpr int kDiagnosisSubjectColumn = 2;

// Shares the diagnosis grid's width out: the names take what they want first, the subject what
// is left, each down to its heading.
void yieldSubjectThenNames(QTableView* diagnoses) {
    diagnoses->setColumnWidth(
        kDiagnosisSubjectColumn,
        diagnoses->horizontalHeader()->sectionSizeHint(kDiagnosisSubjectColumn));
    reviewui::yieldColumnToTheOthers(diagnoses, 0);
    reviewui::yieldColumnToTheOthers(diagnoses, kDiagnosisSubjectColumn);
}

// A grid under its caption bar, as the grids of the tab show their captions.
QWidget* captioned(const QString& caption, QTableView* grid, QWidget* parent,
                   QWidget* toolbar = nullptr, const QString& panelName = QString()) {
    auto* box = new QWidget(parent);
    if (!panelName.isEmpty())
        box->setObjectName(panelName);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* bar = new QHBoxLayout();
    auto* label = new QLabel(caption, box);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Button);
    bar->addWidget(label, 1);
    if (toolbar)
        bar->addWidget(toolbar);
    v->addLayout(bar);
    grid->setParent(box);
    grid->setWindowTitle(caption);
    v->addWidget(grid, 1);
    return box;
}

} // namespace

// ---- Pieces shared by the tab's files ----

namespace reviewui {

QString formatAmount(qint64 value) {
    // The review grids and the summary sheet leave a zero amount blank.
    return value == 0 ? QString() : modDialogSupport::AmountText(value);
}

QString formatCount(qint64 value) {
    return value == 0 ? QString() : QString::number(value);
}

bool isNumeric(const QString& text) {
    static const QRegularExpression number(QStringLiteral(
        R"(^\s*[+-]?(?=[0-9]|\.[0-9])[0-9]*(,[0-9]+)*(\.[0-9]*)?([eEdD][+-]?[0-9]+)?\s*$)"));
    return number.match(text).hasMatch();
}

bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

void joinSplits(QTableView* first, QTableView* second, const QList<int>& secondColumns) {
    for (int c = 0; c < first->model()->columnCount(); ++c) {
        const bool inSecond = secondColumns.contains(c);
        first->setColumnHidden(c, inSecond);
        second->setColumnHidden(c, !inSecond);
    }
    // One current row and one selection: moving in either split moves both.
    QItemSelectionModel* own = second->selectionModel();
    second->setSelectionModel(first->selectionModel());
    delete own;
    // The row selector stays with the first split; the shared vertical scroll bar is the
    // second's, at the grid's right edge.
    second->verticalHeader()->hide();
    second->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    second->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QScrollBar* a = first->verticalScrollBar();
    QScrollBar* b = second->verticalScrollBar();
    QObject::connect(a, &QScrollBar::valueChanged, b, &QScrollBar::setValue);
    QObject::connect(b, &QScrollBar::valueChanged, a, &QScrollBar::setValue);
    // Headings of one height keep the rows of both splits level (also when the focus colours
    // restyle one of them).
    const int height = std::max(first->horizontalHeader()->sizeHint().height(),
                                second->horizontalHeader()->sizeHint().height());
    first->horizontalHeader()->setFixedHeight(height);
    second->horizontalHeader()->setFixedHeight(height);
}

namespace {
// The room an item view gives a cell's text beside the text itself.
int cellMargin(const QTableView* view) {
    return 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 4;
}
// A column widened to its rows stops here; the rest shows in the cell's tooltip.
constexpr int kMaxGrownWidth = 640;
// The width setColumnWidths gives a column: its heading's or its widest expected text's.
int fittedWidth(const QTableView* view, int column) {
    auto* grid = static_cast<const ReviewGridModel*>(view->model());
    const QString& widest = grid->columnSpec(column).widest;
    const int text = widest.isEmpty()
                         ? 0
                         : QFontMetrics(view->font()).horizontalAdvance(widest) + cellMargin(view);
    return std::max(view->horizontalHeader()->sectionSizeHint(column), text);
}
} // namespace

void setColumnWidths(QTableView* view) {
    for (int c = 0; c < view->model()->columnCount(); ++c)
        view->setColumnWidth(c, fittedWidth(view, c));
}

void yieldColumnToTheOthers(QTableView* view, int column, int lastInSight) {
    int others = 0;
    const int last = lastInSight < 0 ? view->model()->columnCount() - 1 : lastInSight;
    for (int c = 0; c <= last; ++c)
        if (c != column && !view->isColumnHidden(c))
            others += view->columnWidth(c);
    const int wanted =
        std::max(fittedWidth(view, column),
                 std::min(static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(column),
                          kMaxGrownWidth));
    const int least = view->horizontalHeader()->sectionSizeHint(column);
    view->setColumnWidth(column,
                         std::max(least, std::min(wanted, view->viewport()->width() - others)));
}

int shownColumnsWidth(const QTableView* view) {
    int columns = 0;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (!view->isColumnHidden(c))
            columns += view->columnWidth(c);
    return columns;
}

void fitSecondSplit(QTableView* second) {
    // 1500 twips (a twip is 1/1440 inch), widened when its columns need more, so that all three
    // show whole without scrolling sideways inside the split.
    const int needed = shownColumnsWidth(second) + second->verticalScrollBar()->sizeHint().width() +
                       2 * second->frameWidth();
    second->setFixedWidth(std::max(qRound(1500.0 * second->logicalDpiX() / 1440.0), needed));
}

void growColumnsToContents(QTableView* view) {
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        if (view->isColumnHidden(c))
            continue;
        const int wanted = std::min(
            static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(c), kMaxGrownWidth);
        if (wanted > view->columnWidth(c))
            view->setColumnWidth(c, wanted);
    }
}

void showCurrentRow(ReviewState& ui, QTableView* view) {
    auto* grid = static_cast<ReviewGridModel*>(view->model());
    SqlRecordset* rs = grid->source();
    const bool wasReopening = ui.reopening;
    ui.reopening = true;
    if (rs && rs->hasCurrent()) {
        const QModelIndex current = view->currentIndex();
        const int column = current.isValid() ? current.column() : 0;
        view->selectionModel()->setCurrentIndex(grid->index(rs->currentRow(), column),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
    } else {
        view->selectionModel()->clear();
    }
    ui.reopening = wasReopening;
}

} // namespace reviewui

// ---- Statement status ----

QString frmEDIWork060::GetStatementStatus(const QString& strSSN, const QString& strSymbol,
                                          const QString& strInsuNo, const QString& strOwner,
                                          int intInsuKind) {
    const QString ssn = strSSN.trimmed();
    const QString symbol = strSymbol.trimmed();
    const QString insuNo = strInsuNo.trimmed();
    const QString owner = strOwner.trimmed();
    const auto withoutDash = [](QString t) { return t.remove(QLatin1Char('-')); };
    QString status;
    if (ssn.isEmpty())
        status = QStringLiteral("오류1");
    if (!ssn.isEmpty() && ssn.size() != 13)
        status = QStringLiteral("오류2");
    if (!ssn.isEmpty() && !reviewui::isNumeric(ssn))
        status = QStringLiteral("오류3");
    if (symbol.isEmpty() && insuNo.isEmpty())
        status = QStringLiteral("오류4");
    if (!symbol.isEmpty() && (symbol.size() > 8 || !reviewui::isNumeric(withoutDash(symbol))))
        status = QStringLiteral("오류5");
    if (!insuNo.isEmpty() && (insuNo.size() > 20 || !reviewui::isNumeric(withoutDash(insuNo))))
        status = QStringLiteral("오류5");
    if (owner.isEmpty())
        status = QStringLiteral("오류6");
    if (intInsuKind == 1 && symbol.isEmpty())
        status = QStringLiteral("오류7");
    return status;
}

QString frmEDIWork060::StatementStatusOfRow(int row) const {
    if (!rsK0201 || row < 0 || row >= rsK0201->rowCount())
        return QString();
    return GetStatementStatus(fieldText(*rsK0201, row, "수진자주민등록번호"),
                              fieldText(*rsK0201, row, "사업장기호"),
                              fieldText(*rsK0201, row, "증번호"),
                              fieldText(*rsK0201, row, "세대주성명"), reviewInsuKind());
}

int frmEDIWork060::reviewInsuKind() const {
    return InsuKind();
}

// ---- Building the tab ----

void frmEDIWork060::buildReviewTab(QWidget* panel) {
    ReviewState& ui = *m_review;
    makeStatementModel();
    makeDiagnosisModel();
    makeLineModel();
    makeNoteModels();
    makeDiagnosisLists();

    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    ui.splitPhase3Main = new QSplitter(Qt::Horizontal, panel);
    ui.splitPhase3Main->setObjectName(QStringLiteral("splitPhase3Main"));
    outer->addWidget(ui.splitPhase3Main);
    buildStatementPane(ui.splitPhase3Main);
    buildDetailPane(ui.splitPhase3Main);
    // Sizes for a window of 1280 pixels; a wider window gives a third of the room it adds to the
    // statement grid and two thirds to the right pane (shared out there by buildDetailPane).
    ui.splitPhase3Main->setStretchFactor(0, 1);
    ui.splitPhase3Main->setStretchFactor(1, 2);
    ui.splitPhase3Main->setSizes({420, 850});
    // The clerk takes a divider's handle: the panes stay as the clerk leaves them (the handle
    // moves the panes before it tells of the move, so the press is what counts).
    for (QSplitter* divided : {ui.splitPhase3Main, ui.splitDetailColumns}) {
        QSplitterHandle* handle = divided->handle(1);
        handle->installEventFilter(new EventHook(handle, [&ui](QObject*, QEvent* e) {
            if (e->type() == QEvent::MouseButtonPress) {
                ui.linesRoomByClerk = true;
                ui.linesRoomAtWidth = ui.splitPhase3Main->width();
            }
            return false;
        }));
    }
    fitReviewColumns();

    connectReviewGrids();
    connectNameSearch();
    connectReviewActions();
    // Buttons carry no input method.
    for (QAbstractButton* b : panel->findChildren<QAbstractButton*>())
        modKeyBoard::DisableIme(b);
}

// ---- The grids' models ----

// The statement grid. The widest text each column is made wide enough for: a long name, a
// resident number with its dash, the codes at their full length and amounts in the millions.
void frmEDIWork060::makeStatementModel() {
    ReviewState& ui = *m_review;
    using Col = ReviewGridModel::Column;
    using Format = ReviewGridModel::Format;
    QList<Col> k0201;
    const QString longName = QStringLiteral("남궁수진자명");
    Col status{QStringLiteral("상태"), QString()};
    status.widest = QStringLiteral("오류7");
    status.display = [this](const SqlRecordset&, int row) -> QVariant {
        return StatementStatusOfRow(row);
    };
    k0201 << status;
    Col select{QStringLiteral("청구"), QStringLiteral("EDI_Select")};
    select.toggle = true;
    select.display = [](const SqlRecordset& rs, int row) -> QVariant {
        return SqlUtil::flag(rs.value(row, QStringLiteral("EDI_Select"))) ? QStringLiteral("선택")
                                                                          : QStringLiteral("  ");
    };
    select.widest = QStringLiteral("선택");
    k0201 << select;
    k0201 << widestAs({QStringLiteral("일련번호"), QStringLiteral("명세서일련번호")},
                      QStringLiteral("00000"));
    k0201 << widestAs({QStringLiteral("성명"), QStringLiteral("수진자성명")}, longName);
    Col ssn{QStringLiteral("주민등록번호"), QStringLiteral("수진자주민등록번호")};
    ssn.widest = QStringLiteral("000000-0000000");
    ssn.display = [](const SqlRecordset& rs, int row) -> QVariant {
        const QString t = fieldText(rs, row, "수진자주민등록번호");
        return t.left(6) + QLatin1Char('-') + t.mid(6);
    };
    k0201 << ssn;
    k0201 << Col{QStringLiteral("정액/정율"), QStringLiteral("정액정율구분")};
    k0201 << Col{QStringLiteral("보호종별"), QStringLiteral("의료보호종별구분")};
    k0201 << widestAs({QStringLiteral("기관기호"), QStringLiteral("사업장기호")},
                      QStringLiteral("00000000"));
    k0201 << widestAs({QStringLiteral("증번호"), QStringLiteral("증번호")},
                      QStringLiteral("00000000000"));
    k0201 << widestAs({QStringLiteral("가입자"), QStringLiteral("세대주성명")}, longName);
    k0201 << widestAs(
        {QStringLiteral("접수번호"), QStringLiteral("청구구분접수번호"), true, 7, false, true},
        QStringLiteral("0000000"));
    k0201 << widestAs(
        {QStringLiteral("명세서"), QStringLiteral("청구구분명세서일련번호"), true, 5, false, true},
        QStringLiteral("00000"));
    k0201 << widestAs(
        {QStringLiteral("사유"), QStringLiteral("청구구분사유코드"), true, 2, false, true},
        QStringLiteral("00"));
    Col handicap{QStringLiteral("장애인의료비"), QStringLiteral("장애인의료비")};
    handicap.format = Format::Money;
    handicap.widest = QStringLiteral("9,999,990");
    k0201 << handicap;
    ui.gridK0201 = new ReviewGridModel(k0201, &ui);
}

// The diagnosis grid: what the clerk types into its code columns is confirmed before the view
// takes it.
void frmEDIWork060::makeDiagnosisModel() {
    ReviewState& ui = *m_review;
    using Col = ReviewGridModel::Column;
    using Format = ReviewGridModel::Format;
    QList<Col> k0202;
    k0202 << widestAs({QStringLiteral("상병명"), QStringLiteral("DxName")},
                      QStringLiteral("알레르기비염"));
    k0202 << widestAs({QStringLiteral("코드"), QStringLiteral("상병분류기호")},
                      QStringLiteral("U00.00"));
    Col subject{QStringLiteral("과목"), QStringLiteral("진료과목")};
    subject.widest = QStringLiteral("한방재활의학");
    auto subjects = std::make_shared<GridArray>();
    clsSangHaeTugJung().SetupKwaMok(*subjects);
    subject.display = [subjects](const SqlRecordset& rs, int row) -> QVariant {
        const QString code = fieldText(rs, row, "진료과목");
        QString name;
        if (clsSangHaeTugJung().SearchKwaMok(code, *subjects, &name) >= 0)
            return name;
        return code;
    };
    k0202 << subject;
    Col started{QStringLiteral("진료개시일"), QStringLiteral("요양개시일")};
    started.format = Format::Date;
    started.widest = QStringLiteral("0000-00-00");
    k0202 << started;
    k0202 << Col{QStringLiteral("상해외인"), QStringLiteral("상해외인"), true, 1};
    k0202 << Col{QStringLiteral("특정기호"), QStringLiteral("특정기호"), true, 4};
    ui.gridK0202 = new ReviewGridModel(k0202, &ui);
    ui.gridK0202->setValidator([this](int column, const QString& text) {
        bool accepted = false;
        modDialogSupport::RunGuarded(QStringLiteral("보험 청구 작업"),
                                     [&] { accepted = ConfirmDiagnosisCode(column, text); });
        return accepted;
    });
}

// The treatment lines, read-only. The short codes take no more room than their headings, so
// that the code with its name and the money stay whole.
void frmEDIWork060::makeLineModel() {
    ReviewState& ui = *m_review;
    using Col = ReviewGridModel::Column;
    using Format = ReviewGridModel::Format;
    QList<Col> k0203;
    struct LineColumn {
        const char* heading;
        const char* field;
        Format format;
        const char* widest;
    };
    const LineColumn lineColumns[] = {
        {"분류", "분류계산", Format::AsStored, "100000경혈침술(1일 2부위 이상)"},
        {"1/2", "타입12구분", Format::AsStored, ""},
        {"항", "항번호", Format::AsStored, "00"},
        {"목", "목번호", Format::AsStored, "00"},
        {"줄", "줄번호", Format::AsStored, "0000"},
        {"단가", "단가계산", Format::Price, "99,990.00"},
        {"일투여", "투여횟수계산", Format::AsStored, ""},
        {"총투여", "실시횟수", Format::AsStored, ""},
        {"금액", "금액", Format::Money, "9,999,990"},
        {"경혈", "확인코드계산", Format::AsStored, "족삼리 ST36"}};
    for (const LineColumn& c : lineColumns) {
        Col column{QString::fromUtf8(c.heading), QString::fromUtf8(c.field)};
        column.format = c.format;
        column.widest = QString::fromUtf8(c.widest);
        k0203 << column;
    }
    ui.gridK0203 = new ReviewGridModel(k0203, &ui);
}

// The statement's and the lines' special notes, read-only, headed by their field names.
void frmEDIWork060::makeNoteModels() {
    ReviewState& ui = *m_review;
    using Col = ReviewGridModel::Column;
    QList<Col> notes;
    for (const char* f :
         {"명세서일련번호", "발생단위구분", "줄번호", "특정내역구분", "특정내역", "ISAuto"})
        notes << Col{QString::fromUtf8(f), QString::fromUtf8(f)};
    ui.gridK0204_M = new ReviewGridModel(notes, &ui);
    ui.gridK0204_J = new ReviewGridModel(notes, &ui);
}

// What the drop-downs of the diagnosis grid's code columns show (filled by ResetReviewViews).
void frmEDIWork060::makeDiagnosisLists() {
    ReviewState& ui = *m_review;
    ui.tddSangHae = new GridArrayModel(&ui);
    ui.tddSangHae->setObjectName(QStringLiteral("tddSangHae"));
    ui.tddSangHae->setHeaders({QStringLiteral("상해외인")});
    ui.tddTugJung = new GridArrayModel(&ui);
    ui.tddTugJung->setObjectName(QStringLiteral("tddTugJung"));
    ui.tddTugJung->setHeaders({QStringLiteral("특정기호"), QStringLiteral("해설")});
}

// ---- The tab's panes ----

// The left pane: the name search bar, the statement grid and the warning bar.
void frmEDIWork060::buildStatementPane(QSplitter* main) {
    auto* left = new QSplitter(Qt::Vertical, main);
    left->setObjectName(QStringLiteral("splitPhase3Left"));
    left->addWidget(buildNameSearchBar(left));
    left->addWidget(buildStatementGrid(left));
    left->addWidget(buildWarningBar(left));
    left->setStretchFactor(1, 1);
}

QWidget* frmEDIWork060::buildNameSearchBar(QWidget* parent) {
    ReviewState& ui = *m_review;
    auto* searchBar = new QWidget(parent);
    searchBar->setObjectName(QStringLiteral("sspPhase3(0)"));
    auto* sb = new QHBoxLayout(searchBar);
    sb->setContentsMargins(2, 2, 2, 2);
    sb->addWidget(new QLabel(QStringLiteral("수진자 성명"), searchBar));
    ui.txtNameSearch = new QLineEdit(searchBar);
    ui.txtNameSearch->setObjectName(QStringLiteral("txtNameSearch"));
    sb->addWidget(ui.txtNameSearch, 1);
    ui.cmdCustomerFindName = modDialogSupport::MakeActionButton(
        searchBar, QStringLiteral("cmdCustomerFindName"), QStringLiteral("찾기"));
    sb->addWidget(ui.cmdCustomerFindName);
    searchBar->setMaximumHeight(searchBar->sizeHint().height());
    return searchBar;
}

// The statement grid's two splits side by side: the second holds the reference columns of a
// supplementary or additional claim and scrolls its rows with the first.
QWidget* frmEDIWork060::buildStatementGrid(QWidget* parent) {
    ReviewState& ui = *m_review;
    auto* splits = new QWidget(parent);
    splits->setObjectName(QStringLiteral("dgK0201Splits"));
    auto* sp = new QHBoxLayout(splits);
    sp->setContentsMargins(0, 0, 0, 0);
    sp->setSpacing(0);
    ui.dgK0201 = makeGrid(QStringLiteral("dgK0201"), ui.gridK0201, splits);
    ui.dgK0201->setItemDelegate(new LimitDelegate(ui.gridK0201, ui.dgK0201));
    ui.dgK0201Split = makeGrid(QStringLiteral("dgK0201Split(1)"), ui.gridK0201, splits);
    ui.dgK0201Split->setItemDelegate(new LimitDelegate(ui.gridK0201, ui.dgK0201Split));
    reviewui::joinSplits(ui.dgK0201, ui.dgK0201Split, {10, 11, 12});
    sp->addWidget(ui.dgK0201, 1);
    sp->addWidget(ui.dgK0201Split);
    return splits;
}

QWidget* frmEDIWork060::buildWarningBar(QWidget* parent) {
    ReviewState& ui = *m_review;
    auto* warnBar = new QWidget(parent);
    warnBar->setObjectName(QStringLiteral("sspPhase3(1)"));
    auto* wb = new QHBoxLayout(warnBar);
    wb->setContentsMargins(2, 2, 2, 2);
    wb->addWidget(new QLabel(QStringLiteral("참고 :"), warnBar));
    ui.lblWarning = new QLabel(warnBar);
    ui.lblWarning->setObjectName(QStringLiteral("lblWarning"));
    {
        QPalette p = ui.lblWarning->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        ui.lblWarning->setPalette(p);
    }
    wb->addWidget(ui.lblWarning, 1);
    ui.cmdCancelError = modDialogSupport::MakeActionButton(
        warnBar, QStringLiteral("cmdCancelError"), QStringLiteral("오류청구안함"));
    wb->addWidget(ui.cmdCancelError);
    // "EDI 문서 수신 관리" has no action of its own yet; it stays disabled until it has one.
    ui.cmdViewEDIReceiveDocument = new QPushButton(QStringLiteral("EDI 문서 수신 관리"), warnBar);
    ui.cmdViewEDIReceiveDocument->setObjectName(QStringLiteral("cmdViewEDIReceiveDocument"));
    ui.cmdViewEDIReceiveDocument->setEnabled(false);
    wb->addWidget(ui.cmdViewEDIReceiveDocument);
    warnBar->setMaximumHeight(warnBar->sizeHint().height());
    return warnBar;
}

// The right pane: the visit-day strip above two columns, the statement's summary, patient
// panel and diagnoses on the left, its special notes and treatment lines on the right.
void frmEDIWork060::buildDetailPane(QSplitter* main) {
    ReviewState& ui = *m_review;
    auto* right = new QSplitter(Qt::Vertical, main);
    right->setObjectName(QStringLiteral("splitPhase3Right"));
    QWidget* strip = reviewui::buildVisitStrip(ui, right);
    right->addWidget(strip);
    auto* columns = new QSplitter(Qt::Horizontal, right);
    ui.splitDetailColumns = columns;
    right->addWidget(columns);
    right->setStretchFactor(1, 1);
    columns->addWidget(buildSummaryColumn(columns));
    columns->addWidget(buildNoteAndLineColumn(columns));
    // At 1280 pixels the summary column is as wide as the diagnosis grid's columns with a short
    // name, and the lines show up to their price. Of the room a wider window adds here, a third
    // goes to the summary column and two thirds to the lines.
    columns->setStretchFactor(0, 1);
    columns->setStretchFactor(1, 2);
    columns->setSizes({410, 440});
}

QWidget* frmEDIWork060::buildSummaryColumn(QWidget* parent) {
    ReviewState& ui = *m_review;
    auto* leftColumn = new QWidget(parent);
    auto* lc = new QVBoxLayout(leftColumn);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->addWidget(reviewui::buildSummarySheet(ui, leftColumn));
    lc->addWidget(reviewui::buildInsuPanel(ui, leftColumn));
    ui.dgK0202 = makeGrid(QStringLiteral("dgK0202"), ui.gridK0202, leftColumn);
    ui.dgK0202->setItemDelegate(new LimitDelegate(ui.gridK0202, ui.dgK0202));
    ui.dgK0202->setItemDelegateForColumn(
        4, new DropDownDelegate(ui.gridK0202, ui.tddSangHae, ui.dgK0202));
    ui.dgK0202->setItemDelegateForColumn(
        5, new DropDownDelegate(ui.gridK0202, ui.tddTugJung, ui.dgK0202));
    // The clerk checks and types the diagnoses' codes here: three rows stay whole also when the
    // window is no taller than its minimum (a laptop's screen less its taskbar and title bar).
    keepRowsInSight(ui.dgK0202, 3);
    lc->addWidget(captioned(QStringLiteral("상병명 목록"), ui.dgK0202, leftColumn), 1);
    // The two columns the clerk edits stay in sight whatever the grid's width: the name column
    // gives up the room they lack.
    ui.dgK0202->viewport()->installEventFilter(
        new EventHook(ui.dgK0202, [this](QObject*, QEvent* e) {
            if (e->type() == QEvent::Resize)
                yieldSubjectThenNames(m_review->dgK0202);
            return false;
        }));
    return leftColumn;
}

QWidget* frmEDIWork060::buildNoteAndLineColumn(QWidget* parent) {
    ReviewState& ui = *m_review;
    auto* rightColumn = new QSplitter(Qt::Vertical, parent);
    rightColumn->setObjectName(QStringLiteral("SSSplitter1"));
    ui.dgK0204_M = makeGrid(QStringLiteral("dgK0204_M"), ui.gridK0204_M, rightColumn);
    ui.dgK0204_M->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rightColumn->addWidget(captioned(QStringLiteral("명세서 특정내역"), ui.dgK0204_M, rightColumn,
                                     reviewui::buildNoteToolbar(ui, false, rightColumn),
                                     QStringLiteral("sspMyeongTugJung")));
    auto* lower = new QSplitter(Qt::Vertical, rightColumn);
    lower->setObjectName(QStringLiteral("SSSplitter2"));
    ui.dgK0203 = makeGrid(QStringLiteral("dgK0203"), ui.gridK0203, lower);
    ui.dgK0203->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A line's price, counts and amount are what the clerk checks first: they stay in sight
    // whatever the grid's width, and the code with its name gives up the room they lack.
    ui.dgK0203->viewport()->installEventFilter(
        new EventHook(ui.dgK0203, [this](QObject*, QEvent* e) {
            if (e->type() == QEvent::Resize)
                yieldLineNameColumn();
            return false;
        }));
    lower->addWidget(captioned(QStringLiteral("진료내역"), ui.dgK0203, lower));
    ui.dgK0204_J = makeGrid(QStringLiteral("dgK0204_J"), ui.gridK0204_J, lower);
    ui.dgK0204_J->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lower->addWidget(captioned(QStringLiteral("진료내역 특정내역"), ui.dgK0204_J, lower,
                               reviewui::buildNoteToolbar(ui, true, lower),
                               QStringLiteral("sspJulTugJung")));
    rightColumn->addWidget(lower);
    return rightColumn;
}

// Every column as wide as its heading or its widest text; the reference columns stay out of
// sight until a supplementary or additional claim.
void frmEDIWork060::fitReviewColumns() {
    ReviewState& ui = *m_review;
    for (QTableView* view :
         {ui.dgK0201, ui.dgK0201Split, ui.dgK0202, ui.dgK0203, ui.dgK0204_M, ui.dgK0204_J})
        reviewui::setColumnWidths(view);
    reviewui::fitSecondSplit(ui.dgK0201Split);
    // The diagnoses' names (up to the widest the grid is made for) stay whole beside the two
    // columns the clerk edits: a small screen narrows the subject and the treatment lines'
    // "분류" rather than them.
    keepColumnsInSight(ui.dgK0202, kDiagnosisSubjectColumn);
    SetReferenceColumns(false, false);
}

namespace {
// Moves up to wanted pixels from the first pane of the splitter to the second, as far as the
// first pane's least width and the floor allow.
void takeFromFirstPane(QSplitter* splitter, int wanted, int floor = 0) {
    const QList<int> sizes = splitter->sizes();
    QWidget* first = splitter->widget(0);
    const int spare =
        sizes.at(0) - std::max({first->minimumSizeHint().width(), first->minimumWidth(), floor});
    const int give = std::min(wanted, spare);
    if (give > 0)
        splitter->setSizes({sizes.at(0) - give, sizes.at(1) + give});
}

// Moves up to wanted pixels from the second pane of the splitter back to the first.
void giveToFirstPane(QSplitter* splitter, int wanted) {
    const QList<int> sizes = splitter->sizes();
    const int give = std::min(wanted, sizes.at(1));
    if (give > 0)
        splitter->setSizes({sizes.at(0) + give, sizes.at(1) - give});
}
} // namespace

void frmEDIWork060::yieldLineNameColumn() {
    ReviewState& ui = *m_review;
    // The columns are "분류", "1/2", "항", "목", "줄", "단가", "일투여", "총투여", "금액", "경혈":
    // the acupuncture points after the amount may need a sideways scroll.
    constexpr int kAmountColumn = 8;
    QTableView* lines = ui.dgK0203;
    // The lines get the room for the code with the longest name they are made for, the figures
    // and the amount: first from the summary column down to the diagnoses' whole width, then
    // from the statement grid down to its least width (the statements' numbers and names), then
    // from the diagnoses' subject. On a small laptop's screen the lines are read on every
    // statement, while the statement grid keeps its rows and scrolls sideways anyway. Room the
    // lines can spare goes back to the diagnoses. Once the clerk has moved a divider, the clerk's
    // choice stands until the window is resized.
    QSplitter* main = ui.splitPhase3Main;
    QSplitter* columns = ui.splitDetailColumns;
    if (main->width() != ui.linesRoomAtWidth)
        ui.linesRoomByClerk = false;
    if (main->isVisible() && !ui.linesRoomByClerk) {
        int needed = reviewui::fittedWidth(lines, 0);
        for (int c = 1; c <= kAmountColumn; ++c)
            if (!lines->isColumnHidden(c))
                needed += lines->columnWidth(c);
        QHeaderView* diagnosisHeadings = ui.dgK0202->horizontalHeader();
        const int diagnosesWhole = ui.dgK0202->minimumWidth() +
                                   reviewui::fittedWidth(ui.dgK0202, kDiagnosisSubjectColumn) -
                                   diagnosisHeadings->sectionSizeHint(kDiagnosisSubjectColumn);
        const auto lacking = [&] { return needed - lines->viewport()->width(); };
        takeFromFirstPane(columns, lacking(), diagnosesWhole);
        // The room the statement grid gives the right pane is shared out there again.
        takeFromFirstPane(main, lacking());
        takeFromFirstPane(columns, lacking(), diagnosesWhole);
        takeFromFirstPane(columns, lacking());
        giveToFirstPane(columns, std::min(-lacking(), diagnosesWhole - ui.dgK0202->width()));
    }
    reviewui::yieldColumnToTheOthers(lines, 0, kAmountColumn);
}

// ---- The tab's behaviour ----

void frmEDIWork060::connectReviewGrids() {
    ReviewState& ui = *m_review;
    // The grid's current row and its view's cursor move together.
    const std::pair<QTableView*, ReviewGridModel*> grids[] = {
        {ui.dgK0201, ui.gridK0201}, {ui.dgK0201Split, nullptr},     {ui.dgK0202, ui.gridK0202},
        {ui.dgK0203, ui.gridK0203}, {ui.dgK0204_M, ui.gridK0204_M}, {ui.dgK0204_J, ui.gridK0204_J}};
    for (const auto& [view, grid] : grids) {
        // The second split shares the first one's current row: one connection serves both.
        if (grid)
            connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    [this, grid](const QModelIndex& current) {
                        if (m_review->reopening || !current.isValid() || !grid->source())
                            return;
                        modDialogSupport::RunGuarded(QStringLiteral("보험 청구 작업"), [&] {
                            grid->source()->setCurrentRow(current.row());
                        });
                    });
        // Enter moves to the next control (an open cell editor takes Enter itself).
        modKeyBoard::InstallEnterToTab(view);
        // Heading colours follow the focus; the two splits of the statement grid are one grid.
        QList<QHeaderView*> headings{view->horizontalHeader()};
        if (view == ui.dgK0201 || view == ui.dgK0201Split)
            headings = {ui.dgK0201->horizontalHeader(), ui.dgK0201Split->horizontalHeader()};
        view->installEventFilter(new EventHook(view, [headings](QObject*, QEvent* e) {
            if (e->type() != QEvent::FocusIn && e->type() != QEvent::FocusOut)
                return false;
            const QString style =
                e->type() == QEvent::FocusIn
                    ? QStringLiteral("QHeaderView::section { background-color: "
                                     "palette(highlight); color: palette(highlighted-text); }")
                    : QString();
            for (QHeaderView* h : headings)
                h->setStyleSheet(style);
            return false;
        }));
    }
    // A click on the selection column switches the statement in or out of the claim.
    connect(ui.dgK0201, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() != 1)
            return;
        modDialogSupport::RunGuarded(QStringLiteral("보험 청구 작업"), [&] {
            m_review->gridK0201->toggle(index.row(), index.column());
        });
    });
}

// Name search: Enter with a name runs it, without one moves on; arrows move the focus.
void frmEDIWork060::connectNameSearch() {
    ReviewState& ui = *m_review;
    modGlobal::SelectAllTextOnFocus(ui.txtNameSearch);
    ui.txtNameSearch->installEventFilter(
        new EventHook(ui.txtNameSearch, [this](QObject*, QEvent* e) {
            if (e->type() != QEvent::KeyPress)
                return false;
            int key = static_cast<QKeyEvent*>(e)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
                !m_review->txtNameSearch->text().trimmed().isEmpty()) {
                m_review->cmdCustomerFindName->setChecked(true);
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                modKeyBoard::EnterToTab(key);
            else
                modKeyBoard::ArrowKeyToTab(key);
            return key == 0;
        }));
    modKeyBoard::InstallEnterToTab(ui.cmdCustomerFindName);
    modDialogSupport::OnTicked(ui.cmdCustomerFindName, this, [this] {
        modDialogSupport::RunGuarded(kSearchTitle, [this] { cmdCustomerFindName_Click(); });
    });
}

// The actions of the patient panel, the warning bar and the special-note toolbars.
void frmEDIWork060::connectReviewActions() {
    ReviewState& ui = *m_review;
    // Each button runs its handler behind the review's error boundary, under its own title.
    const auto act = [this](QAbstractButton* button, const QString& strTitle,
                            std::function<void()> handler) {
        modDialogSupport::OnTicked(button, this, [strTitle, handler = std::move(handler)] {
            modDialogSupport::RunGuarded(strTitle, handler);
        });
    };
    act(ui.chkcmdGetDovrik, QStringLiteral("수진자 자동확인"), [this] { chkcmdGetDovrik_Click(); });
    act(ui.chkcmdSaveInsuInfo, QStringLiteral("보험 청구 작업"),
        [this] { chkcmdSaveInsuInfo_Click(); });
    act(ui.chkcmdLoadProfile, QStringLiteral("보험 청구 작업"),
        [this] { chkcmdLoadProfile_Click(); });
    act(ui.chkcmdCopyFromFreeNote, QStringLiteral("프리노트를 EDI 참고사항으로 복사"),
        [this] { chkcmdCopyFromFreeNote_Click(); });
    act(ui.cmdSaveInsuNote, QStringLiteral("EDI 명세서 참조란"),
        [this] { cmdSaveInsuNote_Click(); });
    act(ui.cmdCancelError, QStringLiteral("오류 청구 안함"), [this] { cmdCancelError_Click(); });
    for (const bool bLineLevel : {false, true}) {
        const QList<QAbstractButton*>& tools =
            bLineLevel ? ui.ssrJulTugJungTool : ui.ssrMyeongTugJungTool;
        const QString strTitle =
            bLineLevel ? QStringLiteral("진료내역 특정내역") : QStringLiteral("명세서 특정내역");
        for (int i = 0; i < 2; ++i)
            act(tools.at(i), strTitle, [this, bLineLevel, i] { TugJungTool_Click(bLineLevel, i); });
    }
}

// ---- Views ----

void frmEDIWork060::ResetReviewViews() {
    if (!m_review) {
        m_review = new ReviewState(this);
        auto* panel = findChild<QWidget*>(QStringLiteral("sspTabPanel(2)"));
        if (!panel) {
            panel = new QWidget(this); // no tab to hold it: the controls still exist
            panel->hide();
        }
        buildReviewTab(panel);
    }
    ReviewState& ui = *m_review;
    ui.reopening = true;

    SqlRecordset** members[] = {&rsK0201, &rsK0202, &rsK0203, &rsK0204_M, &rsK0204_J};
    ReviewGridModel* grids[] = {ui.gridK0201, ui.gridK0202, ui.gridK0203, ui.gridK0204_M,
                                ui.gridK0204_J};
    QTableView* views[] = {ui.dgK0201, ui.dgK0202, ui.dgK0203, ui.dgK0204_M, ui.dgK0204_J};
    const char* const names[] = {"rsK0201", "rsK0202", "rsK0203", "rsK0204_M", "rsK0204_J"};
    for (int i = 0; i < 5; ++i) {
        SqlRecordset* old = *members[i];
        auto* rs = new SqlRecordset(this);
        rs->setObjectName(QString::fromLatin1(names[i]));
        QTableView* view = views[i];
        // The view's cursor moves the grid's current row.
        connect(rs, &SqlRecordset::currentChanged, this, [this, view](int row, int) {
            const QModelIndex current = view->currentIndex();
            if (row >= 0 && current.isValid() && current.row() == row)
                return;
            reviewui::showCurrentRow(*m_review, view);
        });
        grids[i]->setSource(rs);
        *members[i] = rs;
        if (old) {
            old->disconnect(this);
            old->setObjectName(QString()); // the new view alone answers to the name
            old->deleteLater();
        }
    }
    connect(rsK0201, &SqlRecordset::currentChanged, this,
            &frmEDIWork060::onStatementCurrentChanged);
    connect(rsK0203, &SqlRecordset::currentChanged, this, &frmEDIWork060::onLineCurrentChanged);
    connect(rsK0201, &SqlRecordset::writeFailed, this, [this](const QString& strError) {
        Services::messages().notice(QStringLiteral("보험 청구 작업"),
                                    {QStringLiteral("명세서를 저장하는 도중 오류가 발생했습니다."),
                                     CorrectionFailedLine(strError)},
                                    MessageService::Icon::Information);
    });

    clsSangHaeTugJung lists;
    ui.m_xSangHae = GridArray();
    lists.SetupSangHae(ui.m_xSangHae);
    ui.m_xTugJung = GridArray();
    lists.SetupTugJung(ui.m_xTugJung);
    ui.tddSangHae->setArray(ui.m_xSangHae);
    ui.tddTugJung->setArray(ui.m_xTugJung);

    ui.reopening = false;
    // The statement grid bound anew: nothing is current, so every view of the statement empties.
    RefreshCurrentStatement(-1);
}

void frmEDIWork060::OpenReviewViews() {
    if (!m_review)
        ResetReviewViews();
    m_review->reopening = true;
    if (clsEDITemp060* builder = claimBuilder())
        builder->ERS_MakeK0201(*rsK0201);
    else
        rsK0201->close();
    m_review->reopening = false;
    // Rebinding the grid: it shows the view's current row (the first) and reloads its views.
    reviewui::showCurrentRow(*m_review, m_review->dgK0201);
    reviewui::growColumnsToContents(m_review->dgK0201);
    reviewui::growColumnsToContents(m_review->dgK0201Split);
    reviewui::fitSecondSplit(m_review->dgK0201Split);
    RefreshCurrentStatement(-1);
}

void frmEDIWork060::onStatementCurrentChanged(int, int previousRow) {
    if (m_review->reopening)
        return;
    modDialogSupport::RunGuarded(QStringLiteral("보험 청구 작업"),
                                 [&] { RefreshCurrentStatement(rsK0201->bookmark(previousRow)); });
}

void frmEDIWork060::onLineCurrentChanged(int, int previousRow) {
    if (m_review->reopening)
        return;
    modDialogSupport::RunGuarded(QStringLiteral("보험 청구 작업"),
                                 [&] { RefreshCurrentLine(rsK0203->bookmark(previousRow)); });
}

void frmEDIWork060::RefreshCurrentStatement(qint64 lastRow) {
    if (!m_review || !rsK0201)
        return;
    QString serial = kNoStatement;
    bool noStatement = true;
    if (rsK0201->hasCurrent()) {
        if (rsK0201->bookmark(rsK0201->currentRow()) == lastRow)
            return; // only the column changed
        serial = SqlUtil::text(rsK0201->currentValue(QStringLiteral("명세서일련번호")));
        noStatement = false;
    }
    ReviewState& ui = *m_review;
    clsEDITemp060* builder = claimBuilder();
    ui.reopening = true;
    if (builder) {
        builder->ERS_MakeK0202(*rsK0202, serial);
        builder->ERS_MakeK0203(*rsK0203, serial);
        builder->ERS_MakeK0204_M(*rsK0204_M, serial);
    } else {
        rsK0202->close();
        rsK0203->close();
        rsK0204_M->close();
    }
    ui.reopening = false;
    for (QTableView* view : {ui.dgK0202, ui.dgK0203, ui.dgK0204_M}) {
        reviewui::showCurrentRow(ui, view);
        reviewui::growColumnsToContents(view);
    }
    yieldSubjectThenNames(ui.dgK0202);
    yieldLineNameColumn();
    RefreshCurrentLine(-1); // dgK0203 was bound anew
    for (QAbstractButton* b : ui.ssrMyeongTugJungTool)
        b->setEnabled(!noStatement);

    ShowStatementSummary(serial);
    ShowInsuPanel(serial);
    ShowStatementWarning(noStatement);
}

void frmEDIWork060::RefreshCurrentLine(qint64 lastRow) {
    ReviewState& ui = *m_review;
    clsEDITemp060* builder = claimBuilder();
    QString serial = kNoStatement;
    QString line = kNoLine;
    if (rsK0203->hasCurrent()) {
        if (rsK0203->bookmark(rsK0203->currentRow()) == lastRow)
            return;
        serial = rsK0201->hasCurrent()
                     ? SqlUtil::text(rsK0201->currentValue(QStringLiteral("명세서일련번호")))
                     : kNoStatement;
        line = SqlUtil::text(rsK0203->currentValue(QStringLiteral("줄번호")));
    }
    ui.reopening = true;
    if (builder)
        builder->ERS_MakeK0204_J(*rsK0204_J, serial, line);
    else
        rsK0204_J->close();
    ui.reopening = false;
    reviewui::showCurrentRow(ui, ui.dgK0204_J);
    reviewui::growColumnsToContents(ui.dgK0204_J);
    for (QAbstractButton* b : ui.ssrJulTugJungTool)
        b->setEnabled(rsK0203->hasCurrent());
}

// ---- Edits of the diagnosis grid ----

bool frmEDIWork060::ConfirmDiagnosisCode(int column, const QString& text) {
    if (text.trimmed().isEmpty())
        return true; // clears the code
    clsSangHaeTugJung lists;
    if (column == 4 && lists.SearchSangHae(text, m_review->m_xSangHae) == -1) {
        Services::messages().notice(
            QStringLiteral("상해외인 오류"),
            {QStringLiteral("허용된 상해외인이 아닙니다. 다시 확인해주십시오.")},
            MessageService::Icon::Information);
        return false;
    }
    if (column == 5 && lists.SearchTugJung(text, m_review->m_xTugJung) == -1) {
        Services::messages().notice(
            QStringLiteral("특정기호 오류"),
            {QStringLiteral("허용된 특정기호가 아닙니다. 다시 확인해주십시오.")},
            MessageService::Icon::Information);
        return false;
    }
    return true;
}

// ---- Layout by claim kind and browse locks ----

void frmEDIWork060::SetReferenceColumns(bool bShown, bool bLocked) {
    if (!m_review)
        ResetReviewViews();
    ReviewState& ui = *m_review;
    for (int c = 10; c <= 12; ++c)
        ui.gridK0201->setLocked(c, bLocked);
    // Open, the second split carries the shared vertical scroll bar at the grid's right edge
    // and both splits keep a horizontal one, so that their rows stay level; closed, the first
    // split scrolls alone.
    ui.dgK0201Split->setHidden(!bShown);
    ui.dgK0201->setVerticalScrollBarPolicy(bShown ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    ui.dgK0201->setHorizontalScrollBarPolicy(bShown ? Qt::ScrollBarAlwaysOn
                                                    : Qt::ScrollBarAsNeeded);
    // A statement is found by its number and name: "상태", "청구", "일련번호" and "성명" (up to the
    // longest name the grid is made for; a longer one is read in its tooltip) stay whole in sight
    // however narrow the window gets, beside the reference columns when they are shown (the first
    // split then leaves the vertical scroll bar to the second). The splitters give the statement
    // grid this much; the diagnoses' subject and the treatment lines' "분류" give up the room.
    constexpr int kNameColumn = 3;
    int names = 0;
    for (int c = 0; c <= kNameColumn; ++c)
        names += reviewui::fittedWidth(ui.dgK0201, c);
    ui.dgK0201->setMinimumWidth(names + rowHeadingWidth(ui.dgK0201) + 2 * ui.dgK0201->frameWidth() +
                                (bShown ? 0 : ui.dgK0201->verticalScrollBar()->sizeHint().width()));
}

void frmEDIWork060::LockReviewForBrowse() {
    if (!m_review)
        ResetReviewViews();
    ReviewState& ui = *m_review;
    ui.gridK0201->setLocked(1, true);
    for (int c = 10; c <= 12; ++c) // the reference columns, shown or not
        ui.gridK0201->setLocked(c, true);
    ui.gridK0202->setLocked(4, true);
    ui.gridK0202->setLocked(5, true);
    // With its save buttons gone, a box that took typing would look like a correction made.
    ui.panelReadOnly = true;
    for (QLineEdit* e :
         {ui.txtInsuCustName, ui.txtInsuSSN, ui.txtInsuSymbol, ui.txtInsuNo, ui.txtInsuOwner})
        e->setReadOnly(true);
    ui.txtInsuNote->setReadOnly(true);
    ui.cboTreatResult->setEnabled(false);
    for (QAbstractButton* b : {ui.chkcmdSaveInsuInfo, ui.chkcmdLoadProfile, ui.cmdSaveInsuNote,
                               ui.chkcmdCopyFromFreeNote, ui.cmdCancelError})
        b->hide();
    ui.sspMyeongTugJungToolBar->hide();
    ui.sspJulTugJungToolBar->hide();
}

// ---- Patient-name search ----

void frmEDIWork060::cmdCustomerFindName_Click() {
    ReviewState& ui = *m_review;
    const QString typed = ui.txtNameSearch->text();
    if (typed.trimmed().isEmpty() || !rsK0201 || !rsK0201->hasCurrent())
        return;
    const int remembered = rsK0201->currentRow();
    // A statement whose patient name contains the typed text, as typed. The text is compared as
    // text, so quotes and pattern characters in a name mean nothing special.
    const auto matches = [&](int row) {
        return fieldText(*rsK0201, row, "수진자성명").contains(typed, Qt::CaseInsensitive);
    };
    const auto findFrom = [&](int from) {
        for (int row = from; row < rsK0201->rowCount(); ++row)
            if (matches(row))
                return row;
        return -1;
    };
    int found = findFrom(remembered + 1);
    if (found < 0) {
        if (!Services::messages().ask(kSearchTitle,
                                      {QStringLiteral("더 이상 [") + typed +
                                           QStringLiteral("] 수진자를 검색할 수 없습니다."),
                                       QStringLiteral("처음부터 다시 검색하시겠습니까?")},
                                      true, MessageService::Icon::Information))
            return;
        found = findFrom(0);
        if (found < 0) {
            rsK0201->moveFirst();
            Services::messages().notice(
                kSearchTitle,
                {QLatin1Char('[') + typed + QStringLiteral("] 수진자를 검색할 수 없습니다.")},
                MessageService::Icon::Information);
            return;
        }
    }
    rsK0201->setCurrentRow(found);
    modTrueGrid::ClearGridSelection(ui.dgK0201);
    ui.dgK0201->selectRow(found);
}

QString frmEDIWork060::CorrectionFailedLine(const QString& strError) const {
    // Every correction is written at once, journalled beside the database: a disk that has no
    // room left for the journal is told with its figures, never as a connection to check.
    if (insEDITemp) {
        const FileCause::Cause room =
            insEDITemp->EW_WriteRoomRefusal(FileCause::KindOfText(strError));
        if (!room.isEmpty())
            return room.text();
    }
    return QStringLiteral("데이터베이스 연결을 확인하신 후 다시 시도해보십시오.");
}
