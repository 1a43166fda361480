// Statement completion, second group: the review summaries, the claim note and the special notes
// (K0204) that the builder makes by itself.
//
// The note writers read their source rows first and append in one transaction; a note that
// cannot be saved is skipped and the writer goes on. They show no message: the wizard goes on
// whatever they return.
#include "clsEDITemp060.h"

#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"
#include "platform/TextUtil.h"
#include "reference/clsInsuJunYongData.h"
#include "startup/clsDBCSCharSet.h"
#include "startup/modGlobal.h"

#include <QSqlRecord>

#include <charconv>
#include <cmath>
#include <optional>

namespace {

bool readAll(QSqlDatabase db, const QString& sql, QList<QSqlRecord>& rows) {
    rows.clear();
    if (!db.isValid() || !db.isOpen())
        return false;
    QSqlQuery q(db);
    if (!SqlUtil::select(q, sql))
        return false;
    while (q.next())
        rows << q.record();
    return true;
}

const QString kStatementLevel = QStringLiteral("1");
const QString kLineLevel = QStringLiteral("2");
const QString kNoLine = QStringLiteral("    ");

// Appends automatic notes to K0204. The key K0204_PK is left to the database.
class NoteAppender {
public:
    explicit NoteAppender(QSqlDatabase db) : m_insert(db) {
        m_ready = db.isValid() && db.isOpen() &&
                  m_insert.prepare(QStringLiteral(
                      "INSERT INTO K0204 (명세서일련번호, 발생단위구분, 줄번호, 특정내역구분, "
                      "특정내역, ISAuto, ISHidden) VALUES (?, ?, ?, ?, ?, '1', ?)"));
    }
    bool ready() const { return m_ready; }

    bool statementNote(const QString& serial, const QString& code, const QString& content,
                       bool hidden) {
        return append(serial, kStatementLevel, kNoLine, code, content, hidden);
    }
    bool lineNote(const QString& serial, const QString& line, const QString& code,
                  const QString& content) {
        return append(serial, kLineLevel, line, code, content, false);
    }

private:
    bool append(const QString& serial, const QString& level, const QString& line,
                const QString& code, const QString& content, bool hidden) {
        m_insert.addBindValue(serial);
        m_insert.addBindValue(level);
        m_insert.addBindValue(line);
        m_insert.addBindValue(code);
        m_insert.addBindValue(content.isNull() ? QStringLiteral("") : content);
        m_insert.addBindValue(hidden ? QStringLiteral("1") : QStringLiteral("0"));
        return m_insert.exec();
    }

    QSqlQuery m_insert;
    bool m_ready = false;
};

// The common shape of the writers: read the source, open K0204, append per row in one
// transaction. False only when the source or K0204 cannot be opened.
template <class PerRow> bool appendNotes(QSqlDatabase db, const QString& sourceSql, PerRow perRow) {
    QList<QSqlRecord> rows;
    if (!readAll(db, sourceSql, rows))
        return false;
    NoteAppender notes(db);
    if (!notes.ready())
        return false;
    SqlTransaction tx(db);
    for (const QSqlRecord& row : rows)
        perRow(row, notes);
    return tx.active() ? tx.commit() : true;
}

// A daily quantity in its plain decimal form without trailing zeros (1, 0.5, 2.25). The value is
// single precision; its shortest decimal form is the one the clinic typed.
QString plainDecimal(double value) {
    const float f = static_cast<float>(value);
    if (f == 0.0f || !std::isfinite(f))
        return QStringLiteral("0");
    char buffer[64];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, f, std::chars_format::fixed);
    if (res.ec != std::errc())
        return QString::number(value);
    return QString::fromLatin1(buffer, res.ptr - buffer);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Review summaries and the claim note

bool clsEDITemp060::EW_K0203_CSummaryDetail(const QString& strIlbun, K0203CSummary& summary) {
    QList<QSqlRecord> lines;
    bool opened = m_cnEDI.isValid() && m_cnEDI.isOpen();
    if (opened) {
        QSqlQuery q(m_cnEDI);
        opened =
            SqlUtil::select(q,
                            QStringLiteral("SELECT 코드구분, 코드, 실시횟수, 금액 FROM K0203_C "
                                           "WHERE 명세서일련번호 = ? ORDER BY 줄번호, rowid"),
                            {strIlbun});
        while (opened && q.next())
            lines << q.record();
    }
    if (!opened) {
        ShowConnectFailure();
        return false;
    }

    K0203CSummary s;
    // An analogous code's item group, sub-item and statement part, looked up once per code.
    struct JunYong {
        QString hang, mok, gubun12;
    };
    QHash<qint32, std::optional<JunYong>> junYong;
    const auto lookUp = [&junYong](qint32 serial) -> std::optional<JunYong> {
        const auto it = junYong.constFind(serial);
        if (it != junYong.constEnd())
            return *it;
        QString name, sanchul, gubun12, hang, mok;
        qint32 danga = 0;
        bool invisible = false;
        std::optional<JunYong> found;
        if (clsInsuJunYongData().GetJunYongInfo(modGlobal::cnInsuUsPx, serial, name, sanchul,
                                                gubun12, hang, mok, danga, invisible) == 1)
            found = JunYong{hang, mok, gubun12};
        junYong.insert(serial, found);
        return found;
    };

    for (const QSqlRecord& line : lines) {
        const QString kind = SqlUtil::text(line.value(0));
        const QString code = SqlUtil::text(line.value(1));
        const qint16 n = static_cast<qint16>(std::round(SqlUtil::real(line.value(2))));
        const qint32 won = static_cast<qint32>(SqlUtil::number(line.value(3)));
        const auto starts = [&code](const char* prefix) {
            return code.startsWith(QLatin1String(prefix));
        };
        const bool night =
            code.size() >= 7 && (code.at(6) == QLatin1Char('1') || code.at(6) == QLatin1Char('5'));

        if (kind == QLatin1String("C")) {
            s.lngDrugMoney += won;
        } else if (starts("1")) {
            if (starts("10100")) {
                s.intChojin += n;
                s.lngChojinMoney += won;
                if (night)
                    s.intChojinYagan += n;
            } else if (starts("10200")) {
                s.intJejin += n;
                s.lngJejinMoney += won;
                if (night)
                    s.intJejinYagan += n;
            } else if (starts("163")) {
                s.intJejin += n;
                s.lngJejinMoney += won;
            } else if (starts("131")) {
                s.intJinchalNurse += n;
                s.lngJinchalETCNurse += won;
            }
        } else if (starts("2")) {
            if (starts("20010")) {
                s.intYangCount += n;
                s.lngYangMoney += won;
            } else if (starts("20020")) {
                s.intMacCount += n;
                s.lngMacMoney += won;
            } else if (starts("20030")) {
                s.intKyeongCount += n;
                s.lngKyeongMoney += won;
            }
        } else if (starts("3")) {
            s.lngDrugMakeMoney += won;
        } else if (starts("4")) {
            if (starts("4030")) {
                s.intGuCount += n;
                s.lngGuMoney += won;
            } else if (starts("4031")) {
                s.intBuCount += n;
                s.lngBuMoney += won;
            } else if (starts("4040")) {
                s.lngArtMoney += won;
            } else if (starts("45")) {
                s.intChuchiCount += n;
                s.lngChuchiMoney += won;
            } else {
                s.intChimCount += n;
                s.lngChimMoney += won;
            }
        } else if (starts("K")) {
            s.lngBungMoney += won;
        } else if (starts("J")) {
            // The serial is the number the characters after the "J" begin with.
            qint64 serial = 0;
            for (qsizetype i = 1; i < code.size() && code.at(i).isDigit() && i < 10; ++i)
                serial = serial * 10 + code.at(i).digitValue();
            const std::optional<JunYong> jy = lookUp(static_cast<qint32>(serial));
            if (!jy)
                continue;
            const QString pair = jy->hang + QLatin1Char('/') + jy->mok;
            if (pair == QLatin1String("01/01")) {
                s.intChojin += n;
                s.lngChojinMoney += won;
            } else if (pair == QLatin1String("01/02")) {
                s.intJejin += n;
                s.lngJejinMoney += won;
            } else if (pair == QLatin1String("01/99")) {
                s.intJinchalETC += n;
                s.lngJinchalETCMoney += won;
            } else if (pair == QLatin1String("03/01")) {
                s.lngDrugMoney += won;
            } else if (pair == QLatin1String("03/02")) {
                s.lngDrugMakeMoney += won;
            } else if (pair == QLatin1String("04/01")) {
                s.intChimCount += n;
                s.lngChimMoney += won;
            } else if (pair == QLatin1String("04/02")) {
                s.intGuCount += n;
                s.lngGuMoney += won;
            } else if (pair == QLatin1String("04/03")) {
                s.intBuCount += n;
                s.lngBuMoney += won;
            } else if (pair == QLatin1String("04/04")) {
                s.intChuchiCount += n;
                s.lngChuchiMoney += won;
            } else if (pair == QLatin1String("04/99")) {
                if (jy->gubun12 == QLatin1String("1"))
                    s.lngBungMoney += won;
                else
                    s.lngArtMoney += won;
            }
        }
    }
    summary = s;
    return true;
}

bool clsEDITemp060::ET_TotalSummary(qint16& intCount, qint32& lngCost, qint32& lngBonin,
                                    qint32& lngCheonggu, bool bSelected) {
    intCount = 0;
    lngCost = lngBonin = lngCheonggu = 0;
    if (!m_cnEDI.isValid() || !m_cnEDI.isOpen())
        return false;
    QString sql = QStringLiteral("SELECT Count(*) AS MyeongCnt, SUM(요양급여비용총액) AS SumCost, "
                                 "SUM(본인일부부담금) AS SumBonin, SUM(청구액) AS SumCheonggu "
                                 "FROM K0201");
    if (bSelected)
        sql += QStringLiteral(" WHERE EDI_Select <> 0");
    QSqlQuery q(m_cnEDI);
    if (!SqlUtil::select(q, sql))
        return false;
    if (q.next()) {
        intCount = static_cast<qint16>(SqlUtil::number(q.value(0)));
        lngCost = static_cast<qint32>(SqlUtil::number(q.value(1)));
        lngBonin = static_cast<qint32>(SqlUtil::number(q.value(2)));
        lngCheonggu = static_cast<qint32>(SqlUtil::number(q.value(3)));
    }
    return true;
}

bool clsEDITemp060::EW_GetNoteOfK010(QString& strNote) {
    if (!m_cnEDI.isValid() || !m_cnEDI.isOpen())
        return false;
    QSqlQuery q(m_cnEDI);
    if (!SqlUtil::select(q, QStringLiteral("SELECT 참조란 FROM K010 ORDER BY rowid")))
        return false;
    if (q.next() && !SqlUtil::isNull(q.value(0)))
        strNote = q.value(0).toString();
    return true;
}

bool clsEDITemp060::EW_EditNoteOfK010(const QString& strNote) {
    return SqlUtil::exec(m_cnEDI, QStringLiteral("UPDATE K010 SET 참조란 = ?"),
                         {strNote.isNull() ? QStringLiteral("") : strNote});
}

// ---------------------------------------------------------------------------------------------
// Special notes

bool clsEDITemp060::EW_DeleteHiddenTugJung() {
    if (!SqlUtil::exec(m_cnEDI, QStringLiteral("DELETE FROM K0204 WHERE ISHidden = '1'")))
        return false;
    // The notes are made anew right after: any hidden note still standing would be doubled.
    bool ok = false;
    const QVariant left = SqlUtil::scalar(
        m_cnEDI, QStringLiteral("SELECT Count(*) FROM K0204 WHERE ISHidden = '1'"), {}, &ok);
    return ok && SqlUtil::number(left) == 0;
}

bool clsEDITemp060::EW_AppendTugJung4SangHaeTugJung() {
    return appendNotes(
        m_cnEDI,
        QStringLiteral("SELECT 명세서일련번호, 상해외인, 특정기호 FROM K0202 "
                       "WHERE IFNULL(상해외인, '') <> '' OR IFNULL(특정기호, '') <> '' "
                       "ORDER BY 명세서일련번호, rowid"),
        [](const QSqlRecord& row, NoteAppender& notes) {
            const QString serial = SqlUtil::text(row.value(0));
            const QString cause = TextUtil::trimBlanks(SqlUtil::text(row.value(1)));
            const QString symbol = TextUtil::trimBlanks(SqlUtil::text(row.value(2)));
            if (!cause.isEmpty())
                notes.statementNote(serial, QStringLiteral("MT001"), cause, true);
            if (!symbol.isEmpty())
                notes.statementNote(serial, QStringLiteral("MT002"), symbol, true);
        });
}

bool clsEDITemp060::EW_AppendTugJung4MyeongNote() {
    return appendNotes(
        m_cnEDI,
        QStringLiteral("SELECT 명세서일련번호, 참조란 FROM K0201 WHERE IFNULL(참조란, '') <> '' "
                       "ORDER BY 명세서일련번호, rowid"),
        [](const QSqlRecord& row, NoteAppender& notes) {
            const QString serial = SqlUtil::text(row.value(0));
            const QString remarks = TextUtil::trimBlanks(SqlUtil::text(row.value(1)));
            if (remarks.isEmpty())
                return;
            QStringList pieces;
            int count = 0;
            try {
                count = clsDBCSCharSet().SplitDBCS(remarks, 700, pieces);
            } catch (const std::exception&) {
                return; // remarks that cannot be cut are skipped like any failing row
            }
            for (int i = 0; i < count && i < pieces.size(); ++i)
                notes.statementNote(serial, QStringLiteral("MX999"), pieces.at(i), true);
        });
}

bool clsEDITemp060::EW_AppendTugJung4Bonin100() {
    return appendNotes(
        m_cnEDI,
        QStringLiteral(
            "SELECT K0201.명세서일련번호 AS Myeong, T_Gamma.코드구분 AS CodeKind, "
            "T_Gamma.InsuCode AS InsuCode, T_Gamma.DAYTU AS DAYTU, T_Gamma.PxName AS PxName, "
            "SUM(T_Gamma.TxCount) AS ChongTu FROM T_Gamma INNER JOIN K0201 "
            "ON (T_Gamma.Customer_PK = K0201.EDI_Customer_PK) "
            "AND (T_Gamma.Calcu_Type = K0201.EDI_Calcu_Type) "
            "AND (T_Gamma.Treat_Type = K0201.Treat_Type) "
            "WHERE T_Gamma.BoninPercent = 100 "
            "GROUP BY K0201.명세서일련번호, T_Gamma.코드구분, T_Gamma.InsuCode, T_Gamma.DAYTU, "
            "T_Gamma.PxName "
            "ORDER BY K0201.명세서일련번호, T_Gamma.코드구분, T_Gamma.InsuCode, T_Gamma.DAYTU, "
            "T_Gamma.PxName"),
        [](const QSqlRecord& row, NoteAppender& notes) {
            // Padded to fixed widths, never cut: kind/code/daily dose/total days/name.
            const QString content =
                TextUtil::trimBlanks(SqlUtil::text(row.value(1)))
                    .leftJustified(1, QLatin1Char(' ')) +
                QLatin1Char('/') +
                TextUtil::trimBlanks(SqlUtil::text(row.value(2)))
                    .leftJustified(9, QLatin1Char(' ')) +
                QLatin1Char('/') +
                plainDecimal(SqlUtil::real(row.value(3))).rightJustified(5, QLatin1Char(' ')) +
                QLatin1Char('/') +
                QString::number(SqlUtil::number(row.value(5))).rightJustified(3, QLatin1Char(' ')) +
                QLatin1Char('/') + TextUtil::trimBlanks(SqlUtil::text(row.value(4)));
            notes.statementNote(SqlUtil::text(row.value(0)), QStringLiteral("MT998"), content,
                                false);
        });
}

bool clsEDITemp060::EW_AppendTugJung4JunYongOrDiscretion() {
    return appendNotes(m_cnEDI,
                       QStringLiteral("SELECT 명세서일련번호, 줄번호, 준용명 FROM K0203 "
                                      "WHERE IFNULL(준용명, '') <> '' "
                                      "ORDER BY 명세서일련번호, 줄번호, rowid"),
                       [](const QSqlRecord& row, NoteAppender& notes) {
                           const QString name = TextUtil::trimBlanks(SqlUtil::text(row.value(2)));
                           if (name.isEmpty())
                               return;
                           notes.lineNote(SqlUtil::text(row.value(0)), SqlUtil::text(row.value(1)),
                                          QStringLiteral("JS009"), name);
                       });
}

bool clsEDITemp060::EW_AppendTugJung4Yagan() {
    return appendNotes(
        m_cnEDI,
        QStringLiteral("SELECT DISTINCT K0201.명세서일련번호 AS Myeong, K0203_C.줄번호 AS RawLine, "
                       "TRIM(T_Gamma.TxTime) AS TxTime FROM (T_Gamma INNER JOIN K0201 "
                       "ON (T_Gamma.Customer_PK = K0201.EDI_Customer_PK) "
                       "AND (T_Gamma.Calcu_Type = K0201.EDI_Calcu_Type) "
                       "AND (T_Gamma.Treat_Type = K0201.Treat_Type)) "
                       "INNER JOIN K0203_C ON (K0203_C.명세서일련번호 = K0201.명세서일련번호) "
                       "AND (K0203_C.코드 = T_Gamma.InsuCode) "
                       "WHERE TRIM(IFNULL(T_Gamma.TxTime, '')) NOT IN ('', '12:00') "
                       "ORDER BY 1, 2, 3"),
        [this](const QSqlRecord& row, NoteAppender& notes) {
            const QString serial = SqlUtil::text(row.value(0));
            // The note stands on the final line that the raw line became first.
            const QString line = FirstK0203Line(serial, SqlUtil::text(row.value(1)));
            if (line.isEmpty())
                return;
            QString time = SqlUtil::text(row.value(2));
            time.remove(QLatin1Char(':'));
            notes.lineNote(serial, line, QStringLiteral("JS010"), time);
        });
}

bool clsEDITemp060::EW_AppendTugJung4PointCode() {
    return appendNotes(m_cnEDI,
                       QStringLiteral("SELECT 명세서일련번호, 줄번호, 확인코드 FROM K0203 "
                                      "WHERE IFNULL(확인코드, '') <> '' "
                                      "ORDER BY 명세서일련번호, 줄번호, rowid"),
                       [](const QSqlRecord& row, NoteAppender& notes) {
                           const QString codes = TextUtil::trimBlanks(SqlUtil::text(row.value(2)));
                           if (codes.isEmpty())
                               return; // blanks carry no point code
                           notes.lineNote(SqlUtil::text(row.value(0)), SqlUtil::text(row.value(1)),
                                          QStringLiteral("JS011"), codes);
                       });
}
