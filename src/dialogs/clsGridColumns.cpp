/*
 * Acts as the item delegate of a QTableView and gives each column a Kind. The Kind decides the
 * cell text, the alignment and the side where long text is cut. Apply hides Hidden columns and
 * sets each width from the heading, the sample and the cells. It runs at install and again on
 * every model reset or layout change. A cell that is too narrow shows its whole text as a tooltip.
 * ContentWidth and FitGridWidth turn the widths set by Apply into the grid's least width, so they
 * should be called after Apply.
 */
#include "clsGridColumns.h"

#include "modDialogSupport.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyle>
#include <QTableView>
#include <QToolTip>

#include <cmath>

namespace {

// A cell fitted to what it holds grows to at most this many times its sample (or heading);
// beyond that it is cut and shows the whole text as a tip.
constexpr int kFitBound = 2;

// Only numeric variant types count. Text that holds digits is not a number here.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Whole values below 9e15 in magnitude print as digits with no exponent: 1.0e7 gives "10000000"
// rather than "1e+07". 9e15 lies under 2^53, where each whole double is exact. Other values print
// as the shortest round-trip form, so 0.1 gives "0.1".
QString plainNumber(const QVariant& v) {
    const double d = v.toDouble();
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
        return QString::number(static_cast<qint64>(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// The grid is the parent, so the grid deletes the delegate.
clsGridColumns::clsGridColumns(QTableView* grid, QList<Column> columns)
    : QStyledItemDelegate(grid), m_grid(grid), m_columns(std::move(columns)) {}

clsGridColumns* clsGridColumns::Install(QTableView* grid, QList<Column> columns) {
    auto* delegate = new clsGridColumns(grid, std::move(columns));
    grid->setItemDelegate(delegate);
    // One line per row: a text longer than its cell is cut (and shown whole as a tip).
    grid->setWordWrap(false);
    if (QAbstractItemModel* model = grid->model()) {
        // A rebind recreates the header's sections, which forgets hidden columns and widths.
        connect(model, &QAbstractItemModel::modelReset, delegate, &clsGridColumns::Apply);
        connect(model, &QAbstractItemModel::layoutChanged, delegate, &clsGridColumns::Apply);
    }
    // Only the model set at install is connected. A model set on the grid later is laid out only
    // by an explicit call to Apply.
    delegate->Apply();
    return delegate;
}

QString clsGridColumns::CellText(const QVariant& value, Kind kind) {
    // Null and invalid values show empty in every kind.
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(Qt::ISODate);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    const QString text = value.toString();
    switch (kind) {
    case Kind::Date: {
        // Dates kept as text: the first ten characters when they are a date.
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        return d.isValid() ? d.toString(Qt::ISODate) : text;
    }
    case Kind::Amount: {
        bool ok = false;
        // Numeric variants are used as they are. Text is trimmed and parsed first, so " 12500 "
        // becomes 12500 and is shown through AmountText. Text that does not parse is shown
        // unchanged.
        const double d = isNumber(value) ? value.toDouble() : text.trimmed().toDouble(&ok);
        if (!isNumber(value) && !ok)
            return text;
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return modDialogSupport::AmountText(static_cast<qint64>(d));
        // Fractions and huge values get no thousands separators.
        return plainNumber(d);
    }
    default:
        // This branch takes Text, Number, LongText, Path and Hidden alike.
        return isNumber(value) ? plainNumber(value) : text;
    }
}

QString clsGridColumns::text(const QModelIndex& index) const {
    return CellText(index.data(Qt::DisplayRole), kindOf(index.column()));
}

QStyleOptionViewItem clsGridColumns::cellOption(const QModelIndex& index) const {
    QStyleOptionViewItem option;
    option.initFrom(m_grid);
    initStyleOption(&option, index);
    return option;
}

// The locale is ignored, so no grouping differs between machines. For cells the view draws,
// initStyleOption overwrites this text with the kind-aware one.
QString clsGridColumns::displayText(const QVariant& value, const QLocale&) const {
    return CellText(value, Kind::Text);
}

void clsGridColumns::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const Kind kind = kindOf(index.column());
    // This replaces the text the base class took from displayText, which always uses Text, with
    // the text for this column's kind.
    option->text = text(index);
    if (kind == Kind::Amount || kind == Kind::Number)
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    // Paths are cut at the front, so a long path shows "…\name.db" with the file name intact.
    option->textElideMode = kind == Kind::Path ? Qt::ElideLeft : Qt::ElideRight;
}

bool clsGridColumns::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                               const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event && event->type() == QEvent::ToolTip && index.isValid()) {
        // A cut cell shows its whole text as a tip.
        const QString whole = text(index);
        // The same padding as in Apply is used here, so a cell that Apply sized to its text shows
        // no tip.
        if (view->fontMetrics().horizontalAdvance(whole) + padding() > option.rect.width()) {
            QToolTip::showText(event->globalPos(), whole, view, option.rect);
            return true;
        }
        // Returning true even when the cell fits keeps the base class from showing the model's
        // ToolTipRole text.
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

clsGridColumns::Kind clsGridColumns::kindOf(int column) const {
    // Columns beyond the list, and negative indexes, count as Text.
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).kind : Kind::Text;
}

int clsGridColumns::padding() const {
    // The view's text margins on both sides, and a little air.
    const int margin = m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid);
    // With a margin of 1 px this gives 2*(1+1)+10 = 14 px.
    return 2 * (margin + 1) + 10;
}

void clsGridColumns::Apply() {
    const QAbstractItemModel* model = m_grid->model();
    if (!model)
        return;
    const QFontMetrics fm = m_grid->fontMetrics();
    const int pad = padding();
    QHeaderView* header = m_grid->horizontalHeader();
    // Headings may be drawn in bold (the current column's is); measure them so.
    QFont headingFont = header->font();
    headingFont.setBold(true);
    const QFontMetrics headingMetrics(headingFont);
    for (int c = 0; c < model->columnCount(); ++c) {
        const Kind kind = kindOf(c);
        m_grid->setColumnHidden(c, kind == Kind::Hidden);
        if (kind == Kind::Hidden)
            continue;
        const QString sample = c < m_columns.size() ? m_columns.at(c).sample : QString();
        const QString heading = model->headerData(c, Qt::Horizontal).toString();
        // The base is the largest of the header's own hint, the bold heading plus padding, and the
        // sample plus padding.
        const int base =
            std::max({header->sectionSizeHint(c), headingMetrics.horizontalAdvance(heading) + pad,
                      fm.horizontalAdvance(sample) + pad});
        int width = base;
        // LongText and Path keep the base width whatever the cells hold.
        if (kind != Kind::LongText && kind != Kind::Path) {
            // Every row is measured, so the time this takes grows with the row count.
            for (int r = 0; r < model->rowCount(); ++r)
                width = std::max(width, fm.horizontalAdvance(text(model->index(r, c))) + pad);
            // With a base of 80 and a widest cell of 200, the width becomes 160. Longer cells are
            // cut and get a tip.
            width = std::min(width, kFitBound * base);
        }
        m_grid->setColumnWidth(c, width);
    }
}

int clsGridColumns::ContentWidth() const {
    // Both frame sides and a vertical scroll bar are always counted, even when no scroll bar
    // shows.
    int width = 2 * m_grid->frameWidth() +
                m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
    if (m_grid->verticalHeader()->isVisible())
        width += m_grid->verticalHeader()->width();
    const QAbstractItemModel* model = m_grid->model();
    for (int c = 0; model && c < model->columnCount(); ++c)
        if (!m_grid->isColumnHidden(c))
            width += m_grid->columnWidth(c);
    return width;
}

void clsGridColumns::FitGridWidth() {
    // This only raises the least width. Apply does not call it, so it must be called again when
    // the widths change.
    m_grid->setMinimumWidth(ContentWidth());
}
