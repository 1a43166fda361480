#pragma once

#include "GridArray.h"

#include <QAbstractTableModel>
#include <QStringList>

// A read-only table model over a GridArray for grids and drop-downs. The model shows the array it
// was given; call reset() after the array changes.
class GridArrayModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridArrayModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setArray(const GridArray& array);
    const GridArray& array() const { return m_array; }
    void setHeaders(const QStringList& headers);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    GridArray m_array;
    QStringList m_headers;
};
