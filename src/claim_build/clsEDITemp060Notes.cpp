// Statement completion, second group: the review summaries, the claim note and the special notes
// (K0204) that the builder makes by itself.
//
// The note writers read their source rows first and append in one transaction: a writer that
// cannot read its source or save one of its notes rolls back, records its failure (EW_Fail) and
// returns false, for a claim missing a note it promised (a night time, a point code, a piece of
// the remarks) is claimed wrong. None of these members shows a message: the caller tells the
// clerk once.
#include "clsEDITemp060.h"

#include "clsK010RowBuilder.h"
#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"
#include "platform/TextUtil.h"
#include "startup/clsDBCSCharSet.h"
#include "startup/modGlobal.h"

#include <QSqlRecord>

#include <cmath>
#include <optional>

namespace {

// The three constants fill the 발생단위구분 and 줄번호 columns of K0204: "1" marks a note on the whole
// statement and "2" a note on one line. A statement note has no line, so it carries four blanks in
// its line column.
const QString kStatementLevel = QStringLiteral("1");
const QString kLineLevel = QStringLiteral("2");
const QString kNoLine = QStringLiteral("    ");

// Appends automatic notes to K0204. The key K0204_PK is left to the database. A note that cannot
// be saved leaves its cause in cause().
class NoteAppender {
public:
    // The insert is prepared once and reused for every note of one writer. ISAuto is fixed at '1'
    // in the SQL, so every note made here counts as automatic. When the prepare fails, m_ready
    // stays false and the cause is kept, so appendNotes can stop before reading any row.
    explicit NoteAppender(QSqlDatabase db) : m_db(db), m_insert(db) {
        m_ready = m_insert.prepare(
            QStringLiteral("INSERT INTO K0204 (명세서일련번호, 발생단위구분, 줄번호, 특정내역구분, "
                           "특정내역, ISAuto, ISHidden) VALUES (?, ?, ?, ?, ?, '1', ?)"));
        if (!m_ready)
            m_cause = SqlUtil::failure(m_db, m_insert);
    }
    bool ready() const { return m_ready; }
    const FileCause::Cause& cause() const { return m_cause; }

    // Writes a note on the whole statement, with kNoLine as its line. Only these notes can be
    // hidden.
    bool statementNote(const QString& serial, const QString& code, const QString& content,
                       bool hidden) {
        return append(serial, kStatementLevel, kNoLine, code, content, hidden);
    }
    // Writes a note on one line of a statement. It is always saved visible (ISHidden '0').
    bool lineNote(const QString& serial, const QString& line, const QString& code,
                  const QString& content) {
        return append(serial, kLineLevel, line, code, content, false);
    }
    // Stops the writer with a cause of its own.
    bool refuse(const QString& cause) {
        m_cause = SqlUtil::refusal(m_db, cause);
        return false;
    }

private:
    // Binds the six values in the order of the placeholders, then runs the prepared insert. On
    // failure, the cause records the driver's error for this statement.
    bool append(const QString& serial, const QString& level, const QString& line,
                const QString& code, const QString& content, bool hidden) {
        m_insert.addBindValue(serial);
        m_insert.addBindValue(level);
        m_insert.addBindValue(line);
        m_insert.addBindValue(code);
        // A null content is bound as an empty string, so 특정내역 gets '' rather than NULL.
        m_insert.addBindValue(content.isNull() ? QStringLiteral("") : content);
        m_insert.addBindValue(hidden ? QStringLiteral("1") : QStringLiteral("0"));
        if (m_insert.exec())
            return true;
        m_cause = SqlUtil::failure(m_db, m_insert);
        return false;
    }

    QSqlDatabase m_db;
    QSqlQuery m_insert;
    bool m_ready = false;
    FileCause::Cause m_cause;
};

// The common shape of the writers: read the source, open K0204, append per row in one
// transaction. perRow returns false when a note of its row could not be saved. False, with the
// cause and nothing written, when anything fails.
template <class PerRow>
bool appendNotes(QSqlDatabase db, const QString& sourceSql, FileCause::Cause& cause,
                 PerRow perRow) {
    // All source rows are read before the transaction opens. A read failure therefore returns with
    // nothing begun and nothing written.
    QList<QSqlRecord> rows;
    if (!SqlUtil::readAll(db, sourceSql, {}, rows, cause))
        return false;
    SqlTransaction tx(db);
    // Each return after this point leaves the transaction uncommitted, so no note of this writer
    // is kept.
    if (!tx.active()) {
        cause = SqlUtil::failure(db);
        return false;
    }
    {
        NoteAppender notes(db);
        if (!notes.ready()) {
            cause = notes.cause();
            return false;
        }
        for (const QSqlRecord& row : rows) {
            if (!perRow(row, notes)) {
                // The cause comes from the appender. It is either the failed insert or the text
                // given to refuse().
                cause = notes.cause();
                return false;
            }
        }
    }
    // Only a successful commit makes the notes of every row visible together.
    if (!tx.commit()) {
        cause = tx.failure();
        return false;
    }
    return true;
}

// A daily quantity as the claim file writes single-precision values (1, 0.5, 2.25, 0.3333333), so
// that the note and the file read the same value alike.
QString dailyDoseText(double value) {
    // Rounds through float and back so that the text comes from the same single-precision value
    // the claim file stores. For example, a double of one third becomes the float nearest to it
    // before it is formatted.
    return TextUtil::realText(static_cast<double>(static_cast<float>(value)));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Review summaries and the claim note

bool clsEDITemp060::EW_K0203_CSummaryDetail(const QString& strIlbun, K0203CSummary& summary) {
    // Sums one statement's K0203_C lines, in line order, into counts and amounts per treatment
    // group. The caller's summary is assigned only at the end, so any failure leaves it as it was.
    const QString step = QStringLiteral("EW_K0203_CSummaryDetail");
    FileCause::Cause cause;
    QList<QSqlRecord> lines;
    if (!SqlUtil::readAll(m_cnEDI,
                          QStringLiteral("SELECT 코드구분, 코드, 실시횟수, 금액 FROM K0203_C "
                                         "WHERE 명세서일련번호 = ? ORDER BY 줄번호, rowid"),
                          {strIlbun}, lines, cause))
        return EW_Fail(step, cause);

    K0203CSummary s;
    // An analogous code's item group, sub-item and statement part, looked up once per code.
    // A code the clinic's codes do not hold is not counted; codes that cannot be read fail the
    // summary, for a panel that leaves out part of a statement's money reads as the whole.
    struct JunYong {
        QString hang, mok, gubun12;
    };
    // The cache also keeps serials that have no row, stored as an empty optional. Each serial is
    // queried at most once per summary.
    QHash<qint32, std::optional<JunYong>> junYong;
    // Returns false only when the query fails, and the cause is then set. On no row, found is
    // reset to empty and that result is cached, so the caller skips the line.
    const auto lookUp = [&junYong, &cause](qint32 serial, std::optional<JunYong>& found) {
        const auto it = junYong.constFind(serial);
        if (it != junYong.constEnd()) {
            found = *it;
            return true;
        }
        QSqlRecord row;
        const SqlUtil::Outcome o = SqlUtil::first(
            modGlobal::cnInsuUsPx,
            QStringLiteral("SELECT JY_Hang, JY_Mok, JY_12Gubun FROM t_JunYong WHERE JY_Serial = ?"),
            {serial}, row, cause);
        if (o == SqlUtil::Outcome::Failed)
            return false;
        found.reset();
        if (o == SqlUtil::Outcome::Row)
            found = JunYong{SqlUtil::text(row.value(0)), SqlUtil::text(row.value(1)),
                            SqlUtil::text(row.value(2))};
        junYong.insert(serial, found);
        return true;
    };

    for (const QSqlRecord& line : lines) {
        const QString kind = SqlUtil::text(line.value(0));
        const QString code = SqlUtil::text(line.value(1));
        // The count is rounded to the nearest whole number with halves away from zero: 1.5 becomes
        // 2 and 0.4 becomes 0. The amount is taken as a whole number and narrowed to 32 bits.
        const qint16 n = static_cast<qint16>(std::round(SqlUtil::real(line.value(2))));
        const qint32 won = static_cast<qint32>(SqlUtil::number(line.value(3)));
        const auto starts = [&code](const char* prefix) {
            return code.startsWith(QLatin1String(prefix));
        };
        // A code counts as night only if it has at least seven characters and its seventh
        // character is '1' or '5'. Only the 10100 and 10200 branches use this flag.
        const bool night =
            code.size() >= 7 && (code.at(6) == QLatin1Char('1') || code.at(6) == QLatin1Char('5'));

        // Kind "C" is tested before any code prefix. All its money goes to the drug amount
        // whatever the code, and its count is not added anywhere.
        if (kind == QLatin1String("C")) {
            s.lngDrugMoney += won;
        } else if (starts("1")) {
            // Prefixes are tested in order, and the first match wins. A code starting with "1" or
            // "2" that matches none of its listed prefixes adds nothing. A "163" line adds to the
            // 재진 totals but never to the night count.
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
            // Codes starting "4030", "4031", "4040" and "45" each have their own totals. Every
            // other code starting with "4" falls to the 침 totals: "40301" is counted as 구, "4050"
            // as 침.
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
            // Reads at most nine digits, starting after the "J" and stopping at the first
            // non-digit. For example, "J123A" gives 123 and a bare "J" gives 0. Nine digits always
            // fit in the 32-bit serial.
            for (qsizetype i = 1; i < code.size() && code.at(i).isDigit() && i < 10; ++i)
                serial = serial * 10 + code.at(i).digitValue();
            std::optional<JunYong> jy;
            if (!lookUp(static_cast<qint32>(serial), jy))
                return EW_Fail(step, cause);
            // A serial with no t_JunYong row adds nothing to the summary.
            if (!jy)
                continue;
            // Only the listed item/sub-item pairs are counted; any other pair is skipped. For
            // 04/99, gubun12 "1" sends the money to the 붕 amount and any other value to the art
            // amount.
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
    // Reached only after every line has been classified without a read failure.
    summary = s;
    return true;
}

// Reads the claim-sheet totals, the selected statements only when bSelected is set. The outputs
// are zeroed first, so a failure leaves them at zero rather than at stale values.
bool clsEDITemp060::ET_TotalSummary(qint16& intCount, qint32& lngCost, qint32& lngBonin,
                                    qint32& lngCheonggu, bool bSelected) {
    const QString step = QStringLiteral("ET_TotalSummary");
    intCount = 0;
    lngCost = lngBonin = lngCheonggu = 0;
    clsK010RowBuilder::Sums sums;
    QString cause;
    if (!clsK010RowBuilder::ReadSums(m_cnEDI, bSelected, sums, &cause))
        return EW_Fail(step, cause);
    // The totals are those of the claim sheet: one beyond its field fails here rather than
    // showing the clerk a wrapped count.
    if (!clsK010RowBuilder::Fits(sums, &cause))
        return EW_Fail(step, cause);
    // These narrowing casts rely on Fits having passed just above.
    intCount = static_cast<qint16>(sums.count);
    lngCost = static_cast<qint32>(sums.cost);
    lngBonin = static_cast<qint32>(sums.bonin);
    lngCheonggu = static_cast<qint32>(sums.cheonggu);
    return true;
}

// Reads 참조란 from the first K010 row by rowid. With no row, or a NULL value, strNote keeps whatever
// the caller passed in, and the result is still true.
bool clsEDITemp060::EW_GetNoteOfK010(QString& strNote) {
    QSqlRecord row;
    FileCause::Cause cause;
    switch (SqlUtil::first(m_cnEDI, QStringLiteral("SELECT 참조란 FROM K010 ORDER BY rowid"), {},
                           row, cause)) {
    case SqlUtil::Outcome::Failed:
        return EW_Fail(QStringLiteral("EW_GetNoteOfK010"), cause);
    case SqlUtil::Outcome::NoRow:
        break;
    case SqlUtil::Outcome::Row:
        if (!SqlUtil::isNull(row.value(0)))
            strNote = row.value(0).toString();
        break;
    }
    return true;
}

// Stores the note in every K010 row, since the update has no WHERE clause. A null note is saved as
// an empty string.
bool clsEDITemp060::EW_EditNoteOfK010(const QString& strNote) {
    const QString step = QStringLiteral("EW_EditNoteOfK010");
    // The connection is checked before the prepare so that a closed or invalid connection is
    // reported with its own cause.
    if (!m_cnEDI.isValid() || !m_cnEDI.isOpen())
        return EW_Fail(step, SqlUtil::failure(m_cnEDI));
    QSqlQuery update(m_cnEDI);
    if (!update.prepare(QStringLiteral("UPDATE K010 SET 참조란 = ?")))
        return EW_Fail(step, SqlUtil::failure(m_cnEDI, update));
    update.addBindValue(strNote.isNull() ? QStringLiteral("") : strNote);
    if (!update.exec())
        return EW_Fail(step, SqlUtil::failure(m_cnEDI, update));
    // Without a claim sheet the note is kept nowhere: the clerk must not believe it saved.
    if (update.numRowsAffected() < 1)
        return EW_Fail(step,
                       SqlUtil::refusal(m_cnEDI, QStringLiteral("청구서(K010)가 없어 청구서 "
                                                                "참조란을 저장하지 못했습니다.")));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Special notes

bool clsEDITemp060::EW_DeleteHiddenTugJung() {
    // Removes every hidden note, whether automatic or not, ahead of the writers that make them
    // again.
    const QString step = QStringLiteral("EW_DeleteHiddenTugJung");
    QString error;
    if (!SqlUtil::exec(m_cnEDI, QStringLiteral("DELETE FROM K0204 WHERE ISHidden = '1'"), {},
                       &error))
        return EW_Fail(step, SqlUtil::driverFailure(m_cnEDI, error));
    // The notes are made anew right after: any hidden note still standing would be doubled.
    QSqlRecord row;
    FileCause::Cause cause;
    // Any outcome other than a row counts as a failure here, including a count query that returns
    // no row.
    if (SqlUtil::first(m_cnEDI, QStringLiteral("SELECT Count(*) FROM K0204 WHERE ISHidden = '1'"),
                       {}, row, cause) != SqlUtil::Outcome::Row)
        return EW_Fail(step, cause);
    const qint64 left = SqlUtil::number(row.value(0));
    if (left != 0)
        return EW_Fail(step, SqlUtil::refusal(m_cnEDI, QStringLiteral("숨은 특정내역 %1건이 "
                                                                      "지워지지 않았습니다.")
                                                           .arg(left)));
    return true;
}

// Each K0202 row can give two hidden statement notes: MT001 for 상해외인, then MT002 for 특정기호. The SQL
// already drops rows where both are empty, but a value of blanks alone passes the filter and is
// skipped after trimming. A row with both values blank writes nothing and still counts as a
// success.
bool clsEDITemp060::EW_AppendTugJung4SangHaeTugJung() {
    FileCause::Cause cause;
    if (appendNotes(m_cnEDI,
                    QStringLiteral("SELECT 명세서일련번호, 상해외인, 특정기호 FROM K0202 "
                                   "WHERE IFNULL(상해외인, '') <> '' OR IFNULL(특정기호, '') <> '' "
                                   "ORDER BY 명세서일련번호, rowid"),
                    cause, [](const QSqlRecord& row, NoteAppender& notes) {
                        const QString serial = SqlUtil::text(row.value(0));
                        const QString injury = TextUtil::trimBlanks(SqlUtil::text(row.value(1)));
                        const QString symbol = TextUtil::trimBlanks(SqlUtil::text(row.value(2)));
                        if (!injury.isEmpty() &&
                            !notes.statementNote(serial, QStringLiteral("MT001"), injury, true))
                            return false;
                        // True when there is no symbol to write, or when its note was saved.
                        return symbol.isEmpty() ||
                               notes.statementNote(serial, QStringLiteral("MT002"), symbol, true);
                    }))
        return true;
    return EW_Fail(QStringLiteral("EW_AppendTugJung4SangHaeTugJung"), cause);
}

// The statement's remarks are split by SplitDBCS with a limit of 700, and each piece becomes its
// own hidden MX999 note in order.
bool clsEDITemp060::EW_AppendTugJung4MyeongNote() {
    FileCause::Cause cause;
    if (appendNotes(m_cnEDI,
                    QStringLiteral(
                        "SELECT 명세서일련번호, 참조란 FROM K0201 WHERE IFNULL(참조란, '') <> '' "
                        "ORDER BY 명세서일련번호, rowid"),
                    cause, [](const QSqlRecord& row, NoteAppender& notes) {
                        const QString serial = SqlUtil::text(row.value(0));
                        const QString remarks = TextUtil::trimBlanks(SqlUtil::text(row.value(1)));
                        if (remarks.isEmpty())
                            return true;
                        QStringList pieces;
                        int count = 0;
                        try {
                            count = clsDBCSCharSet().SplitDBCS(remarks, 700, pieces);
                        } catch (const std::exception& e) {
                            // An exception from the split is turned into a refusal that carries
                            // its message. The whole writer then rolls back.
                            return notes.refuse(QString::fromUtf8(e.what()));
                        }
                        // The loop is bounded by both the returned count and the list size, so a
                        // count larger than the list never reads past its end.
                        for (int i = 0; i < count && i < pieces.size(); ++i)
                            if (!notes.statementNote(serial, QStringLiteral("MX999"), pieces.at(i),
                                                     true))
                                return false;
                        return true;
                    }))
        return true;
    return EW_Fail(QStringLiteral("EW_AppendTugJung4MyeongNote"), cause);
}

// One visible MT998 note is written per statement, kind, code, daily dose and name among T_Gamma
// rows charged at 100% to the patient. The total days are the sum of TxCount over that group.
bool clsEDITemp060::EW_AppendTugJung4Bonin100() {
    FileCause::Cause cause;
    if (appendNotes(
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
            cause, [](const QSqlRecord& row, NoteAppender& notes) {
                // Padded to fixed widths, never cut: kind/code/daily dose/total days/name.
                const QString content =
                    TextUtil::trimBlanks(SqlUtil::text(row.value(1)))
                        .leftJustified(1, QLatin1Char(' ')) +
                    QLatin1Char('/') +
                    TextUtil::trimBlanks(SqlUtil::text(row.value(2)))
                        .leftJustified(9, QLatin1Char(' ')) +
                    QLatin1Char('/') +
                    dailyDoseText(SqlUtil::real(row.value(3))).rightJustified(5, QLatin1Char(' ')) +
                    QLatin1Char('/') +
                    QString::number(SqlUtil::number(row.value(5)))
                        .rightJustified(3, QLatin1Char(' ')) +
                    QLatin1Char('/') + TextUtil::trimBlanks(SqlUtil::text(row.value(4)));
                // Example: kind "1", code "ABC", dose 0.5, 3 days and name "N" give "1/ABC      /
                // 0.5/  3/N", assuming the dose text is "0.5". A longer field is kept whole and
                // pushes later fields right.
                return notes.statementNote(SqlUtil::text(row.value(0)), QStringLiteral("MT998"),
                                           content, false);
            }))
        return true;
    return EW_Fail(QStringLiteral("EW_AppendTugJung4Bonin100"), cause);
}

// Writes one visible JS009 note on each K0203 line whose 준용명 is not blank after trimming.
bool clsEDITemp060::EW_AppendTugJung4JunYongOrDiscretion() {
    FileCause::Cause cause;
    if (appendNotes(m_cnEDI,
                    QStringLiteral("SELECT 명세서일련번호, 줄번호, 준용명 FROM K0203 "
                                   "WHERE IFNULL(준용명, '') <> '' "
                                   "ORDER BY 명세서일련번호, 줄번호, rowid"),
                    cause, [](const QSqlRecord& row, NoteAppender& notes) {
                        const QString name = TextUtil::trimBlanks(SqlUtil::text(row.value(2)));
                        return name.isEmpty() || notes.lineNote(SqlUtil::text(row.value(0)),
                                                                SqlUtil::text(row.value(1)),
                                                                QStringLiteral("JS009"), name);
                    }))
        return true;
    return EW_Fail(QStringLiteral("EW_AppendTugJung4JunYongOrDiscretion"), cause);
}

// Pairs each statement's T_Gamma rows that have a treatment time with the K0203_C lines of the
// same code. Times that are empty or "12:00" are left out, and DISTINCT keeps one row per
// statement, raw line and time.
bool clsEDITemp060::EW_AppendTugJung4Yagan() {
    FileCause::Cause cause;
    if (appendNotes(
            m_cnEDI,
            QStringLiteral(
                "SELECT DISTINCT K0201.명세서일련번호 AS Myeong, K0203_C.줄번호 AS RawLine, "
                "TRIM(T_Gamma.TxTime) AS TxTime FROM (T_Gamma INNER JOIN K0201 "
                "ON (T_Gamma.Customer_PK = K0201.EDI_Customer_PK) "
                "AND (T_Gamma.Calcu_Type = K0201.EDI_Calcu_Type) "
                "AND (T_Gamma.Treat_Type = K0201.Treat_Type)) "
                "INNER JOIN K0203_C ON (K0203_C.명세서일련번호 = K0201.명세서일련번호) "
                "AND (K0203_C.코드 = T_Gamma.InsuCode) "
                "WHERE TRIM(IFNULL(T_Gamma.TxTime, '')) NOT IN ('', '12:00') "
                "ORDER BY 1, 2, 3"),
            cause, [this](const QSqlRecord& row, NoteAppender& notes) {
                const QString serial = SqlUtil::text(row.value(0));
                // The note stands on the final line that the raw line became first.
                const QString line = FirstK0203Line(serial, SqlUtil::text(row.value(1)));
                // A raw line that FirstK0203Line maps to no final line gives no note, and the row
                // still counts as a success.
                if (line.isEmpty())
                    return true;
                QString time = SqlUtil::text(row.value(2));
                // The colon is removed, so "21:30" is written as "2130" in the JS010 note.
                time.remove(QLatin1Char(':'));
                return notes.lineNote(serial, line, QStringLiteral("JS010"), time);
            }))
        return true;
    return EW_Fail(QStringLiteral("EW_AppendTugJung4Yagan"), cause);
}

// Writes one visible JS011 note on each K0203 line whose 확인코드 is not blank after trimming. The
// trimmed codes are written as they stand.
bool clsEDITemp060::EW_AppendTugJung4PointCode() {
    FileCause::Cause cause;
    if (appendNotes(m_cnEDI,
                    QStringLiteral("SELECT 명세서일련번호, 줄번호, 확인코드 FROM K0203 "
                                   "WHERE IFNULL(확인코드, '') <> '' "
                                   "ORDER BY 명세서일련번호, 줄번호, rowid"),
                    cause, [](const QSqlRecord& row, NoteAppender& notes) {
                        const QString codes = TextUtil::trimBlanks(SqlUtil::text(row.value(2)));
                        // Blanks carry no point code.
                        return codes.isEmpty() || notes.lineNote(SqlUtil::text(row.value(0)),
                                                                 SqlUtil::text(row.value(1)),
                                                                 QStringLiteral("JS011"), codes);
                    }))
        return true;
    return EW_Fail(QStringLiteral("EW_AppendTugJung4PointCode"), cause);
}
