#include "clsData2SAM.h"

#include "SamDictionary.h"
#include "platform/Cp949.h"
#include "platform/GuardedFolder.h"
#include "platform/SqlUtil.h"
#include "platform/TextUtil.h"

#include <QFileInfo>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <cstdio>

namespace {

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

bool isControl(QChar ch) {
    const char16_t u = ch.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

// Line breaks as above, then every other control character becomes one blank too: the EDI
// client would read a tab or a form feed as part of the layout.
QString blankControls(const QString& text) {
    QString t = flattenLineBreaks(text);
    for (QChar& ch : t)
        if (isControl(ch))
            ch = QLatin1Char(' ');
    return t;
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

FileCause::Cause clsData2SAM::DSW_LastCause() const {
    return FileCause::Told(m_lastErrorKind, m_strLastError, m_strLastErrorPath);
}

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
    m_samFolder = nullptr;
    return true;
}

bool clsData2SAM::DSP_SetSamFile(const GuardedFolder& folder, const QString& strName) {
    m_strSamFile = strName;
    m_samFolder = &folder;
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
    const QByteArray bytes = Cp949::encode(blankControls(PlainText(value)));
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
    m_strLastError.clear();
    m_lastErrorKind = FileCause::Kind::Other;
    m_strLastErrorPath.clear();
    QList<SamDictionary::Field> entries;
    if (!SamDictionary::readFields(m_strDictionary, m_strTableName, entries, &m_strLastError,
                                   &m_lastErrorKind))
        return false;
    if (m_strDataBase.isEmpty() || !QFileInfo(m_strDataBase).isFile()) {
        m_strLastError = QStringLiteral("청구 데이터베이스 %1이(가) 없습니다").arg(m_strDataBase);
        return false;
    }
    if (m_strSamFile.isEmpty() || (!m_samFolder && QFileInfo(m_strSamFile).fileName().isEmpty())) {
        m_strLastError = QStringLiteral("청구 파일의 이름이 없습니다");
        return false;
    }

    QString openError;
    FileCause::Kind openKind = FileCause::Kind::Other;
    QSqlDatabase db = SqlUtil::openSqlite(m_strDataBase, &openError, true, &openKind);
    if (!db.isValid()) {
        m_strLastError = QStringLiteral("%1: %2").arg(m_strDataBase, openError);
        m_lastErrorKind = openKind;
        return false;
    }
    // The sort of a large table would spill to SQLite's temporary folder, on a disk nobody
    // looked at for room.
    QString memoryError;
    if (!SqlUtil::keepTemporariesInMemory(db, &memoryError)) {
        m_strLastError = QStringLiteral("%1: %2").arg(m_strDataBase, memoryError);
        SqlUtil::closeAndRemove(db);
        return false;
    }
    bool ok = false;
    {
        // Rows equal in every sort column keep the order in which they were stored.
        QStringList order;
        for (const QString& column : m_astrOrder)
            order << SqlUtil::quoteName(column);
        order << QStringLiteral("rowid");
        QSqlQuery q(db);
        if (!SqlUtil::select(
                q, QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                       .arg(SqlUtil::quoteName(m_strTableName), order.join(QLatin1String(", "))))) {
            m_strLastError =
                QStringLiteral("%1 표: %2").arg(m_strTableName, SqlUtil::driverText(q.lastError()));
            m_lastErrorKind = SqlUtil::failure(db, q.lastError()).kind;
        } else {
            // The folder given by path is opened here; its last name is guarded like a held
            // folder's.
            GuardedFolder byPath;
            const GuardedFolder* folder = m_samFolder;
            QString name = m_strSamFile;
            if (!folder) {
                const QFileInfo info(m_strSamFile);
                byPath = GuardedFolder::Open(info.path(), &m_strLastError);
                name = info.fileName();
                folder = &byPath;
                m_lastErrorKind = byPath.lastFailure();
            }
            // A claim file holds resident registration numbers: made readable by the user alone,
            // also where an earlier file of that name was readable by others. Written unbuffered,
            // in large pieces: a write the disk takes only in part is followed by one that the
            // system refuses with its reason (a full disk), which is what the clerk is told.
            const int fd =
                m_strLastError.isEmpty() ? folder->OpenPart(name, &m_strLastError, true) : -1;
            // The folder's own failures (a stranger's object, a full disk) carry their kind.
            const auto folderFailed = [&] {
                m_lastErrorKind = folder->lastFailure();
                m_strLastErrorPath = folder->pathOf(name);
            };
            if (fd < 0 && folder->isOpen())
                folderFailed();
            if (fd >= 0) {
                QList<int> index;
                const QSqlRecord record = q.record();
                for (const SamDictionary::Field& e : entries)
                    index << columnIndex(record, e.name);
                ok = true;
                constexpr qsizetype kPiece = 256 * 1024;
                // Both buffers are emptied with resize(0), which keeps what they hold allocated
                // (clear() would free it): a piece is not grown again from nothing for every
                // 256 KiB of the file, nor the line for every row.
                QByteArray line;
                QByteArray pending;
                pending.reserve(kPiece + 4096);
                int row = 0;
                while (ok && q.next()) {
                    ++row;
                    line.resize(0);
                    for (qsizetype i = 0; i < entries.size(); ++i) {
                        const SamDictionary::Field& e = entries.at(i);
                        if (index.at(i) < 0) {
                            m_strLastError = QStringLiteral("%1 표에 %2 열이 없습니다")
                                                 .arg(m_strTableName, e.name);
                            ok = false;
                            break;
                        }
                        if (!FormatField(q.value(index.at(i)), e.type, e.length, line)) {
                            m_strLastError =
                                QStringLiteral("%1 표 %2번째 행의 %3 값이 비었거나 %4바이트를 "
                                               "넘습니다")
                                    .arg(m_strTableName)
                                    .arg(row)
                                    .arg(e.name)
                                    .arg(e.length);
                            ok = false;
                            break;
                        }
                    }
                    if (!ok)
                        break;
                    line += "\r\n";
                    pending += line;
                    if (pending.size() >= kPiece) {
                        ok = folder->WritePart(fd, name, pending.constData(), pending.size(),
                                               &m_strLastError);
                        if (!ok)
                            folderFailed();
                        pending.resize(0);
                    }
                }
                if (ok) {
                    ok = folder->WritePart(fd, name, pending.constData(), pending.size(),
                                           &m_strLastError);
                    if (!ok)
                        folderFailed();
                }
                if (ok && q.lastError().isValid()) {
                    m_strLastError = QStringLiteral("%1 표: %2")
                                         .arg(m_strTableName, SqlUtil::driverText(q.lastError()));
                    m_lastErrorKind = SqlUtil::failure(db, q.lastError()).kind;
                    ok = false;
                }
                if (ok) {
                    ok = folder->PublishPart(fd, name, &m_strLastError);
                    if (!ok)
                        folderFailed();
                } else {
                    folder->DropPart(fd, name);
                }
            }
        }
    }
    SqlUtil::closeAndRemove(db);
    return ok;
}
