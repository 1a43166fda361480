#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class SqlRecordset;

// What a review grid shows of its view: a fixed list of columns, each bound to a field of the
// view (or to none, for a worked-out column), with its heading, how it is shown and whether the
// clerk may edit it. The view can be replaced (every reset makes new ones); the grid stays bound
// to this model. Edits go straight to the view, which writes them at once.
class ReviewGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // How a stored value is shown when the column has no display function of its own.
    enum class Format {
        AsStored, // as it is (Null as empty)
        Date,     // "YYYY-MM-DD", whatever the locale ("YYYYMMDD" text and dates alike)
        Money,    // "##,##0", right-aligned; "0" for 0
        Price,    // money with up to two decimals (a price kept in hundredths), right-aligned;
                  // "0" for 0
    };

    struct Column {
        Column(QString heading_, QString field_, bool editable_ = false, int maxLength_ = 0,
               bool toggle_ = false, bool trimOnEdit_ = false)
            : heading(std::move(heading_)), field(std::move(field_)), editable(editable_),
              maxLength(maxLength_), toggle(toggle_), trimOnEdit(trimOnEdit_) {}
        QString heading;
        QString field;   // empty: not bound (display gives the value)
        bool editable;   // the clerk may type into it
        int maxLength;   // characters the clerk may type; 0 no limit
        bool toggle;     // a flag switched by a click instead of typing
        bool trimOnEdit; // the editor starts with the value's blanks removed
        Format format = Format::AsStored;
        // The widest text the column is expected to show (its width is set for it); empty: the
        // heading alone.
        QString widest;
        // What the cell shows; null shows the stored value in the column's format.
        std::function<QVariant(const SqlRecordset&, int row)> display;
    };

    // A stored value in a format (the grids' display rules, also for tests).
    static QString formatValue(const QVariant& value, Format format);

    explicit ReviewGridModel(QList<Column> columns, QObject* parent = nullptr);

    void setSource(SqlRecordset* rs);
    SqlRecordset* source() const { return m_rs; }

    // A locked column takes no edit and no toggle.
    void setLocked(int column, bool locked);
    bool isLocked(int column) const;
    // Index of the column with that heading; -1.
    int columnOfHeading(const QString& heading) const;
    const Column& columnSpec(int column) const { return m_columns.at(column); }

    // Called with the typed text before an edit is written; false cancels it.
    void setValidator(std::function<bool(int column, const QString& text)> validate) {
        m_validate = std::move(validate);
    }

    // Switches a toggle column's flag of the row and writes it at once. False when the column is
    // not a toggle, is locked or the write failed.
    bool toggle(int row, int column);

    // Repaints every worked-out cell (after a setting that they read changed).
    void refreshDisplay();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void resolveFields();
    int sourceColumn(int column) const;

    QList<Column> m_columns;
    QList<bool> m_locked;
    QList<int> m_fieldColumns;
    QPointer<SqlRecordset> m_rs;
    QList<QMetaObject::Connection> m_connections;
    std::function<bool(int, const QString&)> m_validate;
};
