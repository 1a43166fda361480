#pragma once

#include <QList>
#include <QString>
#include <QStyledItemDelegate>

class QTableView;

// How the columns of a dialog grid show their values, the same on every machine: dates as
// "YYYY-MM-DD", amounts with thousands separators, other numbers as plain digits. Keys that mean
// nothing to a clerk are hidden; every shown column is wide enough for its heading, for the
// widest value the clerk can expect (its sample) and for what the grid holds, up to a bound past
// which a cell shows its text cut with the whole text as a tip. It is the grid's item delegate and
// lays the columns out again whenever the grid's rows are replaced.
class clsGridColumns : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Kind {
        Text,     // as it is, widened to what the grid holds
        Date,     // "YYYY-MM-DD"
        Amount,   // whole won with thousands separators, right-aligned
        Number,   // counts and figures as plain digits, right-aligned
        LongText, // free text: as wide as its sample, longer text is cut at the end
        Path,     // a file path: as wide as its sample, cut at the front so the name shows
        Hidden    // a key the clerk does not need
    };
    struct Column {
        Kind kind = Kind::Text;
        QString sample; // the widest value the column is expected to show
    };

    // Makes the columns the grid's item delegate (owned by the grid) and lays them out now and
    // after every rebind. Columns beyond the list show as Text.
    static clsGridColumns* Install(QTableView* grid, QList<Column> columns);

    // The text a value shows in a column of the kind.
    static QString CellText(const QVariant& value, Kind kind);
    // The text the cell shows.
    QString text(const QModelIndex& index) const;
    // The cell as it is drawn: its text, alignment and where a text too long is cut.
    QStyleOptionViewItem cellOption(const QModelIndex& index) const;

    // Lays the columns out for what the grid holds now.
    void Apply();
    // The width that shows every shown column whole beside a vertical scroll bar.
    int ContentWidth() const;
    // Makes that width the grid's least width, so its window opens showing every column whole.
    void FitGridWidth();

    QString displayText(const QVariant& value, const QLocale& locale) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    clsGridColumns(QTableView* grid, QList<Column> columns);
    Kind kindOf(int column) const;
    int padding() const;

    QTableView* m_grid;
    QList<Column> m_columns;
};
