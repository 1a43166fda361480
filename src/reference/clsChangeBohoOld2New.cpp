/*
 * Loads the authority-symbol table from a CSV in the Qt resources once, at construction, into a
 * three-column grid. Conversions are then answered from that grid alone, without reading the file
 * again.
 */
#include "clsChangeBohoOld2New.h"

#include <QFile>
#include <QStringList>

namespace {
const char* const kTableResource = ":/edi060/medical-aid-authorities.csv";
} // namespace

clsChangeBohoOld2New::clsChangeBohoOld2New() {
    FillTable();
}

void clsChangeBohoOld2New::FillTable() {
    m_table.redim(0, 3);
    QFile file(QString::fromLatin1(kTableResource));
    if (!file.open(QIODevice::ReadOnly))
        return; // the library always carries the file; without it nothing converts (result 2)
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The first non-empty line is taken as the header and dropped.
    bool header = true;
    for (QString line : lines) {
        // Strips a trailing carriage return so that lines from a file saved with CRLF endings
        // still split into clean cells.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (header) { // old,new,name
            header = false;
            continue;
        }
        const QStringList cells = line.split(QLatin1Char(','));
        // Rows without exactly three cells are skipped, so a name that contains a comma drops its
        // whole row.
        if (cells.size() != 3)
            continue;
        const int row = m_table.appendRow();
        for (int col = 0; col < 3; ++col)
            m_table.setValue(row, col, cells.at(col));
    }
}

int clsChangeBohoOld2New::ChangeBohoOld2New(const QString& strOld, QString& strNew,
                                            QString& strName) const {
    int row = m_table.find(1, strOld);
    if (row >= 0) {
        strNew = strOld;
        strName = m_table.text(row, 2);
        return 0;
    }
    row = m_table.find(0, strOld);
    if (row >= 0) {
        strNew = m_table.text(row, 1);
        strName = m_table.text(row, 2);
        return 1;
    }
    strNew = strOld;
    strName.clear();
    return 2;
}
