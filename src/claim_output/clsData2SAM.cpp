#include "clsData2SAM.h"

#include "platform/Cp949.h"
#include "platform/SqlUtil.h"
#include "platform/TextUtil.h"

#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

QString quoteName(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Every line break (CR LF, a lone CR, a lone LF) becomes one blank.
QString flattenLineBreaks(QString t) {
    if (!t.contains(QLatin1Char('\r')) && !t.contains(QLatin1Char('\n')))
        return t;
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

bool isLeadByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x81 && u <= 0xFE;
}

struct Entry {
    QString name;
    QString type;
    int width = 0;
};

bool readFieldList(const QString& dictionary, const QString& table, QList<Entry>& entries) {
    if (dictionary.isEmpty() || !QFileInfo(dictionary).isFile() || table.isEmpty())
        return false;
    QSqlDatabase db = SqlUtil::openSqlite(dictionary, nullptr, true);
    if (!db.isValid())
        return false;
    bool ok = true;
    {
        QSqlQuery q(db);
        ok = SqlUtil::select(q, QStringLiteral("SELECT FD_Name, FD_Type, FD_Length FROM %1 "
                                               "ORDER BY FD_Order")
                                    .arg(quoteName(table)));
        while (ok && q.next()) {
            Entry e;
            e.name = SqlUtil::text(q.value(0));
            e.type = SqlUtil::text(q.value(1));
            const QVariant length = q.value(2);
            bool okWidth = false;
            const qint64 w = SqlUtil::isNull(length) ? -1 : length.toLongLong(&okWidth);
            if (!okWidth || w < 0 || w > std::numeric_limits<qint16>::max()) {
                ok = false;
                break;
            }
            e.width = static_cast<int>(w);
            entries << e;
        }
        if (ok && q.lastError().isValid())
            ok = false;
    }
    SqlUtil::closeAndRemove(db);
    return ok;
}

int columnIndex(const QSqlRecord& record, const QString& name) {
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

bool clsData2SAM::DSP_SetDataBase(const QString& strNewDataBase) {
    if (strNewDataBase.isEmpty() || !QFileInfo(strNewDataBase).isFile())
        return false;
    m_strDataBase = strNewDataBase;
    return true;
}

bool clsData2SAM::DSP_SetTableName(const QString& strNewTableName) {
    m_strTableName = strNewTableName;
    return true;
}

bool clsData2SAM::DSP_SetSamFile(const QString& strNewSamFile) {
    m_strSamFile = strNewSamFile;
    return true;
}

bool clsData2SAM::DSP_SetDictionary(const QString& strNewDictionary) {
    if (strNewDictionary.isEmpty() || !QFileInfo(strNewDictionary).isFile())
        return false;
    m_strDictionary = strNewDictionary;
    return true;
}

bool clsData2SAM::DSP_SetOrder(const QVariantList& strNewOrder) {
    m_astrOrder.clear();
    for (const QVariant& v : strNewOrder)
        m_astrOrder << SqlUtil::text(v);
    return true;
}

bool clsData2SAM::DSP_SetOrder(const QStringList& strNewOrder) {
    m_astrOrder = strNewOrder;
    return true;
}

QString clsData2SAM::DecimalText(double value, int intDigits) {
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0.0)
        return QStringLiteral("0");
    return TextUtil::significant(value, intDigits < 1 ? 1 : intDigits);
}

QString clsData2SAM::PlainText(const QVariant& value) {
    if (SqlUtil::isNull(value))
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
        return TextUtil::realText(value.toDouble());
    case QMetaType::Float:
        return TextUtil::realText(static_cast<double>(value.toFloat()));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return QString::number(value.toULongLong());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return value.toString();
    }
}

bool clsData2SAM::FormatField(const QVariant& value, const QString& type, int width,
                              QByteArray& out) {
    if (width < 0)
        return false;
    const bool isText = type == QLatin1String("an");
    if (!isText && SqlUtil::isNull(value))
        return false;
    const QByteArray bytes = Cp949::encode(flattenLineBreaks(PlainText(value)));
    const qsizetype w = width;
    if (bytes.size() > w) {
        if (!isText)
            return false; // a number cut to its first digits would claim a wrong amount
        qsizetype taken = 0;
        while (taken < bytes.size()) {
            const qsizetype n = (isLeadByte(bytes.at(taken)) && taken + 1 < bytes.size()) ? 2 : 1;
            if (taken + n > w)
                break;
            taken += n;
        }
        out += bytes.left(taken);
        out += QByteArray(w - taken, ' ');
        return true;
    }
    const QByteArray blanks(w - bytes.size(), ' ');
    if (isText)
        out += bytes + blanks;
    else
        out += blanks + bytes;
    return true;
}

bool clsData2SAM::DSW_Convert() {
    QList<Entry> entries;
    if (!readFieldList(m_strDictionary, m_strTableName, entries))
        return false;
    if (m_strDataBase.isEmpty() || !QFileInfo(m_strDataBase).isFile() || m_strSamFile.isEmpty())
        return false;

    QSqlDatabase db = SqlUtil::openSqlite(m_strDataBase, nullptr, true);
    if (!db.isValid())
        return false;
    bool ok = false;
    {
        // Rows equal in every sort column keep the order in which they were stored.
        QStringList order;
        for (const QString& column : m_astrOrder)
            order << quoteName(column);
        order << QStringLiteral("rowid");
        QSqlQuery q(db);
        if (SqlUtil::select(q,
                            QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                                .arg(quoteName(m_strTableName), order.join(QLatin1String(", "))))) {
            QSaveFile file(m_strSamFile);
            if (file.open(QIODevice::WriteOnly)) {
                QList<int> index;
                const QSqlRecord record = q.record();
                for (const Entry& e : entries)
                    index << columnIndex(record, e.name);
                ok = true;
                QByteArray line;
                while (ok && q.next()) {
                    line.clear();
                    for (qsizetype i = 0; i < entries.size(); ++i) {
                        const Entry& e = entries.at(i);
                        if (index.at(i) < 0 ||
                            !FormatField(q.value(index.at(i)), e.type, e.width, line)) {
                            ok = false;
                            break;
                        }
                    }
                    if (!ok)
                        break;
                    line += "\r\n";
                    if (file.write(line) != line.size())
                        ok = false;
                }
                if (ok && q.lastError().isValid())
                    ok = false;
                if (ok)
                    ok = file.commit();
                else
                    file.cancelWriting();
            }
        }
    }
    SqlUtil::closeAndRemove(db);
    return ok;
}
