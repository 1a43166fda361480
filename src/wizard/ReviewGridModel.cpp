/*
 * Presents a SqlRecordset as a table of configured columns. resolveFields maps each column to a
 * field index; data reads through that index or a display function and formats with formatValue,
 * while setData and toggle write back to the recordset. Its reset and row signals are relayed as
 * this model's own, and the field map is rebuilt inside every reset.
 */
#include "ReviewGridModel.h"

#include "dialogs/modDialogSupport.h"
#include "platform/SqlRecordset.h"
#include "platform/SqlUtil.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

// One lock flag and one field index per column, all unlocked and unbound until a source is set;
// isLocked and sourceColumn range-check against these lists.
ReviewGridModel::ReviewGridModel(QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)) {
    m_locked.fill(false, m_columns.size());
    m_fieldColumns.fill(-1, m_columns.size());
}

// The reset brackets the swap, so views never read the new source through the old field map. Old
// connections are dropped first, so a replaced recordset stops driving this model.
void ReviewGridModel::setSource(SqlRecordset* rs) {
    beginResetModel();
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_rs = rs;
    if (rs) {
        // A reset of the recordset wraps a reset of this model. Fields are resolved again in
        // between, since the new rows may carry other fields.
        m_connections << connect(rs, &QAbstractItemModel::modelAboutToBeReset, this,
                                 [this] { beginResetModel(); });
        m_connections << connect(rs, &QAbstractItemModel::modelReset, this, [this] {
            resolveFields();
            endResetModel();
        });
        m_connections << connect(rs, &QAbstractItemModel::rowsAboutToBeInserted, this,
                                 [this](const QModelIndex&, int first, int last) {
                                     // Row numbers pass through unchanged: row r here is row r of
                                     // the recordset.
                                     beginInsertRows(QModelIndex(), first, last);
                                 });
        m_connections << connect(rs, &QAbstractItemModel::rowsInserted, this,
                                 [this] { endInsertRows(); });
        m_connections << connect(rs, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                 [this](const QModelIndex&, int first, int last) {
                                     beginRemoveRows(QModelIndex(), first, last);
                                 });
        m_connections << connect(rs, &QAbstractItemModel::rowsRemoved, this,
                                 [this] { endRemoveRows(); });
        // A changed field may change a worked-out cell of the same row: repaint the row.
        m_connections << connect(rs, &QAbstractItemModel::dataChanged, this,
                                 [this](const QModelIndex& from, const QModelIndex& to) {
                                     if (columnCount() > 0)
                                         emit dataChanged(index(from.row(), 0),
                                                          index(to.row(), columnCount() - 1));
                                 });
    }
    resolveFields();
    endResetModel();
}

void ReviewGridModel::resolveFields() {
    // A column without a field, or a model without a source, gets -1; any other column gets the
    // recordset's fieldIndex for its name.
    for (int i = 0; i < m_columns.size(); ++i)
        m_fieldColumns[i] = (m_rs && !m_columns.at(i).field.isEmpty())
                                ? m_rs->fieldIndex(m_columns.at(i).field)
                                : -1;
}

int ReviewGridModel::sourceColumn(int column) const {
    // Out-of-range columns read as unbound, so callers need to test only src < 0.
    return column >= 0 && column < m_fieldColumns.size() ? m_fieldColumns.at(column) : -1;
}

void ReviewGridModel::setLocked(int column, bool locked) {
    if (column >= 0 && column < m_locked.size())
        m_locked[column] = locked;
}

bool ReviewGridModel::isLocked(int column) const {
    return column >= 0 && column < m_locked.size() && m_locked.at(column);
}

int ReviewGridModel::columnOfHeading(const QString& heading) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).heading == heading)
            return i;
    return -1;
}

bool ReviewGridModel::toggle(int row, int column) {
    if (!m_rs || column < 0 || column >= m_columns.size() || !m_columns.at(column).toggle ||
        isLocked(column))
        return false;
    const int src = sourceColumn(column);
    if (src < 0 || row < 0 || row >= m_rs->rowCount())
        return false;
    // Writes the opposite of the current flag as 0 or 1, so a set flag becomes 0. A rejected
    // setData gives false.
    const bool set = SqlUtil::flag(m_rs->value(row, src));
    return m_rs->setData(m_rs->index(row, src), set ? 0 : 1);
}

// Marks every cell changed so display functions run again; an empty grid emits nothing.
void ReviewGridModel::refreshDisplay() {
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int ReviewGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_rs ? 0 : m_rs->rowCount();
}

int ReviewGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QString ReviewGridModel::formatValue(const QVariant& value, Format format) {
    // Null is empty in every format. A value a format cannot read falls through to its plain text
    // at the end.
    if (value.isNull())
        return QString();
    switch (format) {
    case Format::AsStored:
        break;
    case Format::Date: {
        // Formatted here, never by the locale: a date reads the same on every clerk's machine.
        QDate date;
        if (value.metaType().id() == QMetaType::QDate ||
            value.metaType().id() == QMetaType::QDateTime)
            date = value.toDate();
        else {
            const QString text = value.toString().trimmed();
            // Exactly eight characters are read as yyyyMMdd; any other text goes to
            // SqlUtil::readDate.
            date = text.size() == 8 ? QDate::fromString(text, QStringLiteral("yyyyMMdd"))
                                    : SqlUtil::readDate(text);
        }
        if (date.isValid())
            return SqlUtil::dateText(date);
        break;
    }
    case Format::Money: {
        // A 0-won amount reads "0": an empty cell in a grid of money would read as missing data.
        bool ok = false;
        const double amount = value.toDouble(&ok);
        if (ok && std::isfinite(amount))
            return modDialogSupport::AmountText(static_cast<qint64>(std::llround(amount)));
        break;
    }
    case Format::Price: {
        bool ok = false;
        const double price = value.toDouble(&ok);
        if (!ok || !std::isfinite(price))
            break;
        // 1234.5 gives cents 123450, whole 1234 and rest 50, so ".50" is appended and its trailing
        // 0 chopped to ".5". 1234.05 gives rest 5, which is padded to "05" and kept. The sign is
        // split off so whole and rest stay non-negative, then put back in front.
        const qint64 cents = std::llround(price * 100);
        const qint64 whole = (cents < 0 ? -cents : cents) / 100;
        const qint64 rest = (cents < 0 ? -cents : cents) % 100;
        QString text = modDialogSupport::AmountText(whole);
        if (rest != 0) {
            text += QLatin1Char('.') + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
            if (text.endsWith(QLatin1Char('0')))
                text.chop(1);
        }
        return cents < 0 ? QLatin1Char('-') + text : text;
    }
    }
    return value.toString();
}

QVariant ReviewGridModel::data(const QModelIndex& idx, int role) const {
    if (!idx.isValid() || !m_rs)
        return {};
    const Column& c = m_columns.at(idx.column());
    if (role == Qt::TextAlignmentRole) {
        if (c.format == Format::Money || c.format == Format::Price)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role == Qt::ToolTipRole) {
        // The whole text, also when the column is narrower than a long name.
        const QString shown = data(idx, Qt::DisplayRole).toString();
        return shown.trimmed().isEmpty() ? QVariant() : QVariant(shown);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const int src = sourceColumn(idx.column());
    // The editor starts from SqlUtil::text of the stored value, not from the column's format or
    // display function.
    if (role == Qt::EditRole && src >= 0) {
        const QString text = SqlUtil::text(m_rs->value(idx.row(), src));
        return c.trimOnEdit ? text.trimmed() : text;
    }
    // A display function takes precedence over a bound field.
    if (c.display)
        return c.display(*m_rs, idx.row());
    if (src < 0)
        return {};
    const QVariant v = m_rs->value(idx.row(), src);
    if (v.isNull())
        return QVariant();
    // AsStored keeps the variant's own type; other formats return text.
    return c.format == Format::AsStored ? v : QVariant(formatValue(v, c.format));
}

bool ReviewGridModel::setData(const QModelIndex& idx, const QVariant& value, int role) {
    if (!idx.isValid() || !m_rs || role != Qt::EditRole)
        return false;
    const Column& c = m_columns.at(idx.column());
    const int src = sourceColumn(idx.column());
    // Edits need an editable, non-toggle, unlocked and bound column. The text is then cut to
    // maxLength, compared and validated, in that order.
    if (!c.editable || c.toggle || isLocked(idx.column()) || src < 0)
        return false;
    QString text = value.toString();
    if (c.maxLength > 0)
        text = text.left(c.maxLength);
    // The comparison comes after truncation, so unchanged text, or text differing only past
    // maxLength, reports success without calling the validator or writing.
    if (text == SqlUtil::text(m_rs->value(idx.row(), src)))
        return true; // nothing changed: nothing to write
    if (m_validate && !m_validate(idx.column(), text))
        return false;
    return m_rs->setData(m_rs->index(idx.row(), src), text);
}

Qt::ItemFlags ReviewGridModel::flags(const QModelIndex& idx) const {
    if (!idx.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Column& c = m_columns.at(idx.column());
    const int src = sourceColumn(idx.column());
    // The recordset also decides whether the field is writable; an unbound column passes -1 to
    // isWritable.
    if (c.editable && !c.toggle && !isLocked(idx.column()) && m_rs && m_rs->isWritable(src))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ReviewGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns.size() ? m_columns.at(section).heading
                                                          : QVariant();
    return {};
}
