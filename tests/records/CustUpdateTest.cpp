/*
 * Checks the clsCustData writers: patient removal, chart number copying, last-visit updates,
 * single-column setters, trimming setters and family lookups. Rows are built with the fixture's
 * insert and run helpers, then read back with rows, count and snapshot. failOn makes one kind of
 * statement on one table fail, and the tests later drop the trigger as fail_<table>_<statement>.
 * Dropping a table is a second way to make a later statement fail. Comparing snapshots taken
 * before and after a failed call shows that the multi-table writers leave no partial change.
 */
#include "records/RecordsFixture.h"
#include "records/clsCustData.h"

#include <QDate>
#include <QDateTime>

#include <functional>

class CustUpdate : public RecordsFixture {
protected:
    // Its clock is set by the family test, so the birthday flags of GetFamilyListToXArray are
    // computed against a fixed day.
    FakeServices services;

    // Every row gets VIP 'V' and insu_relation '자', which the family grid reads back in columns 3
    // and 5; birth and recent default to Null.
    qint32 patient(const QString& sn, const QString& name = QString(), qint32 family = 0,
                   const QVariant& birth = QVariant(), const QVariant& recent = QVariant()) {
        return static_cast<qint32>(
            insert(QStringLiteral("INSERT INTO Customer (sn, name, regFamily, birth, recent, VIP, "
                                  "insu_relation) VALUES (?, ?, ?, ?, ?, 'V', '자')"),
                   {sn, name, family, birth, recent}));
    }

    // One row of the patient in each table that the patient removal touches, and the rows it
    // must leave alone.
    void chartData(qint32 pk) {
        // Adds exactly one row per table for pk, so after a removal the counts are 0 for the
        // removed patient and 1 for the other.
        run(QStringLiteral("INSERT INTO Transaction_TB (trans_Customer_PK) VALUES (?)"), {pk});
        run(QStringLiteral("INSERT INTO Reservation (Res_Customer_PK) VALUES (?)"), {pk});
        run(QStringLiteral("INSERT INTO Receipt (Customer_PK, TxDate, SN) VALUES (?, "
                           "'2005-03-01', 'OLD')"),
            {pk});
        // The Detail key is kept so that SubDetail can point at it. Receipt and Detail carry SN
        // 'OLD', which the chart number test expects to change.
        const qint64 detail = insert(QStringLiteral("INSERT INTO Detail (Customer_PK, TxDate, SN) "
                                                    "VALUES (?, '2005-03-01', 'OLD')"),
                                     {pk});
        run(QStringLiteral("INSERT INTO SubDetail (Detail_PK, Customer_PK) VALUES (?, ?)"),
            {detail, pk});
        run(QStringLiteral("INSERT INTO DetailPicture (Customer_PK, TxDate) VALUES (?, "
                           "'2005-03-01')"),
            {pk});
        run(QStringLiteral("INSERT INTO DetailComment (Customer_PK, TxDate) VALUES (?, "
                           "'2005-03-01')"),
            {pk});
        run(QStringLiteral("INSERT INTO ChartImage (Customer_PK, CreateDate) VALUES (?, "
                           "'2005-03-01')"),
            {pk});
        run(QStringLiteral("INSERT INTO EDINote (Customer_PK, Year, Month) VALUES (?, 2005, 3)"),
            {pk});
        run(QStringLiteral("INSERT INTO t_InsuDisease (IDX_Customer_PK, IDX_Year, IDX_Month) "
                           "VALUES (?, 2005, 3)"),
            {pk});
    }

    qint64 rowsOf(qint32 pk, const QString& table, const QString& column) {
        // Table and column names are spliced in with arg because SQL can't bind identifiers; only
        // the key is a bound value.
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=?").arg(table, column), {pk});
    }

    // Every table chartData fills, plus Customer, so a snapshot covers every row a removal could
    // touch.
    const QStringList chartTables{"Transaction_TB", "SubDetail",     "Reservation", "Receipt",
                                  "DetailPicture",  "DetailComment", "Detail",      "ChartImage",
                                  "EDINote",        "t_InsuDisease", "Customer"};
};

// DeleteCustomer empties the visit tables for one patient. It keeps that patient's Customer,
// EDINote and t_InsuDisease rows and leaves the other patient alone.
TEST_F(CustUpdate, DeleteCustomerRemovesChartDataOnly) {
    const qint32 pk = patient("A-1");
    const qint32 other = patient("B-1");
    chartData(pk);
    chartData(other);
    ASSERT_TRUE(clsCustData::DeleteCustomer(db(), pk));
    const QList<std::pair<QString, QString>> removed = {{"Transaction_TB", "trans_Customer_PK"},
                                                        {"SubDetail", "Customer_PK"},
                                                        {"Reservation", "Res_Customer_PK"},
                                                        {"Receipt", "Customer_PK"},
                                                        {"DetailPicture", "Customer_PK"},
                                                        {"DetailComment", "Customer_PK"},
                                                        {"Detail", "Customer_PK"},
                                                        {"ChartImage", "Customer_PK"}};
    for (const auto& [table, column] : removed) {
        EXPECT_EQ(rowsOf(pk, table, column), 0) << table.toStdString();
        EXPECT_EQ(rowsOf(other, table, column), 1) << table.toStdString();
    }
    EXPECT_EQ(clsCustData::CUST_ValidCustomerPK(db(), pk), 1);
    EXPECT_EQ(rowsOf(pk, "EDINote", "Customer_PK"), 1);
    EXPECT_EQ(rowsOf(pk, "t_InsuDisease", "IDX_Customer_PK"), 1);

    // A patient without chart data.
    EXPECT_TRUE(clsCustData::DeleteCustomer(db(), patient("C-1")));
}

TEST_F(CustUpdate, FailedDeleteCustomerRemovesNothing) {
    const qint32 pk = patient("A-1");
    chartData(pk);
    // A refusal half-way (after four tables have been emptied) ...
    failOn(QStringLiteral("DetailPicture"), QStringLiteral("DELETE"));
    const QStringList before = snapshot(chartTables);
    EXPECT_FALSE(clsCustData::DeleteCustomer(db(), pk));
    // Equal snapshots mean that the tables emptied before the refusal were restored; the removal
    // rolls back as a whole.
    EXPECT_EQ(snapshot(chartTables), before);
    // ... and a missing last table.
    run(QStringLiteral("DROP TRIGGER fail_DetailPicture_DELETE"));
    run(QStringLiteral("DROP TABLE ChartImage"));
    QStringList tables = chartTables;
    tables.removeAll(QStringLiteral("ChartImage"));
    const QStringList before2 = snapshot(tables);
    EXPECT_FALSE(clsCustData::DeleteCustomer(db(), pk));
    EXPECT_EQ(snapshot(tables), before2);
}

TEST_F(CustUpdate, ChartNumberInVisitTablesAllOrNothing) {
    const qint32 pk = patient("A-1");
    const qint32 other = patient("B-1");
    chartData(pk);
    chartData(other);
    // SetCustSNByPK copies the number, quote and spaces intact, into the patient's Receipt and
    // Detail rows. Customer.sn and the other patient's 'OLD' rows stay as they were.
    EXPECT_EQ(clsCustData::SetCustSNByPK(db(), pk, QStringLiteral(" N'1 ")), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT SN FROM Receipt WHERE Customer_PK=? UNION ALL SELECT SN "
                                  "FROM Detail WHERE Customer_PK=?"),
                   {pk, pk}),
              (QStringList{" N'1 ", " N'1 "}));
    EXPECT_EQ(rows(QStringLiteral("SELECT SN FROM Receipt WHERE Customer_PK=?"), {other}),
              QStringList{"OLD"});
    EXPECT_EQ(rows(QStringLiteral("SELECT sn FROM Customer WHERE Customer_PK=?"), {pk}),
              QStringList{"A-1"});

    // The Detail update fails after the Receipt update ran: neither stays.
    failOn(QStringLiteral("Detail"), QStringLiteral("UPDATE"));
    const QStringList before = snapshot({"Receipt", "Detail"});
    // Receipt is updated before Detail. The refused Detail update undoes the Receipt change as
    // well, so both tables match the earlier snapshot.
    EXPECT_EQ(clsCustData::SetCustSNByPK(db(), pk, QStringLiteral("NEW")), -1);
    EXPECT_EQ(snapshot({"Receipt", "Detail"}), before);
    run(QStringLiteral("DROP TRIGGER fail_Detail_UPDATE"));
    run(QStringLiteral("DROP TABLE Receipt"));
    // Without Receipt the first statement fails, so Detail keeps the number written at the start.
    EXPECT_EQ(clsCustData::SetCustSNByPK(db(), pk, QStringLiteral("NEW")), -1);
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT SN FROM Detail WHERE Customer_PK=?"), {pk}),
              QStringList{" N'1 "});
}

// recent takes only the date part of the visit, and only when the visit is later than the stored
// date taken as midnight. A Null or unparseable recent always counts as older. For example, stored
// 2005-03-01 with a visit at 15:00 that day is written, but the same date at 00:00 is not.
TEST_F(CustUpdate, LastVisitMovesOnlyForward) {
    struct Case {
        const char* name;
        QVariant stored;
        QDateTime visit;
        bool result;
        const char* after;
    };
    const Case cases[] = {
        {"later day", "2005-03-01", QDateTime(QDate(2005, 3, 2), QTime(9, 30)), true, "2005-03-02"},
        {"same day later time", "2005-03-01", QDateTime(QDate(2005, 3, 1), QTime(15, 0)), true,
         "2005-03-01"},
        {"same moment", "2005-03-01", QDateTime(QDate(2005, 3, 1), QTime(0, 0)), false,
         "2005-03-01"},
        {"earlier day", "2005-03-01", QDateTime(QDate(2005, 2, 28), QTime(23, 0)), false,
         "2005-03-01"},
        {"empty recent", QVariant(), QDateTime(QDate(2005, 3, 2), QTime(0, 0)), true, "2005-03-02"},
        {"unreadable recent", "soon", QDateTime(QDate(2001, 1, 1), QTime(0, 0)), true,
         "2001-01-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the table on each pass, so the one-row check sees only this case's patient.
        run(QStringLiteral("DELETE FROM Customer"));
        patient("O'K", QString(), 0, QVariant(), c.stored);
        EXPECT_EQ(clsCustData::SetCustLastVisitedByCode(db(), QStringLiteral("O'K"), c.visit),
                  c.result);
        EXPECT_EQ(rows(QStringLiteral("SELECT recent FROM Customer")),
                  QStringList{QString::fromLatin1(c.after)});
    }
    // An unknown code gives false.
    EXPECT_FALSE(clsCustData::SetCustLastVisitedByCode(db(), QStringLiteral("nobody"),
                                                       QDateTime(QDate(2009, 1, 1), QTime())));

    // Two patients share the number: the first row decides, both are written.
    run(QStringLiteral("DELETE FROM Customer"));
    // The first row's 2005-01-01 is earlier than the 2005-03-01 visit, so the update goes ahead.
    // It also replaces the second row's later 2005-06-01.
    patient("S", QString(), 0, QVariant(), "2005-01-01");
    patient("S", QString(), 0, QVariant(), "2005-06-01");
    EXPECT_TRUE(clsCustData::SetCustLastVisitedByCode(db(), QStringLiteral("S"),
                                                      QDateTime(QDate(2005, 3, 1), QTime(8, 0))));
    EXPECT_EQ(rows(QStringLiteral("SELECT recent FROM Customer ORDER BY Customer_PK")),
              (QStringList{"2005-03-01", "2005-03-01"}));
}

// Each setter stores text untrimmed. With no matching row, the first three return -1 and the rest
// return 0; when every update is refused, all return -2.
TEST_F(CustUpdate, SingleColumnWriters) {
    const qint32 pk = patient("A-1");
    const qint32 missing = 999;
    using Writer = std::function<int(qint32, const QString&)>;
    struct Case {
        const char* column;
        Writer write;
        int missingResult;
    };
    const QSqlDatabase cn = db();
    const Case cases[] = {
        {"MAINDISEASE",
         [cn](qint32 k, const QString& v) { return clsCustData::SetCustMainDiseaseByPK(cn, k, v); },
         -1},
        {"NOTEFORDOC",
         [cn](qint32 k, const QString& v) { return clsCustData::SetCustNoteForDoc(cn, k, v); }, -1},
        {"NOTEFORNURSE",
         [cn](qint32 k, const QString& v) { return clsCustData::SetCustNoteForNurse(cn, k, v); },
         -1},
        {"MainDoctor",
         [cn](qint32 k, const QString& v) { return clsCustData::SetCustMainDocByPK(cn, k, v); }, 0},
        {"VIP",
         [cn](qint32 k, const QString& v) { return clsCustData::SetCustVIPLevelByPK(cn, k, v); },
         0},
        {"SUGGEST",
         [cn](qint32 k, const QString& v) { return clsCustData::SetCustSuggestByPk(cn, k, v); }, 0},
        {"JOB", [cn](qint32 k, const QString& v) { return clsCustData::SetCustJobByPk(cn, k, v); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(c.write(pk, QStringLiteral("  it's kept as typed ")), 0);
        EXPECT_EQ(rows(QStringLiteral("SELECT %1 FROM Customer WHERE Customer_PK=?")
                           .arg(QString::fromLatin1(c.column)),
                       {pk}),
                  QStringList{"  it's kept as typed "});
        // The missing key result differs by setter, as listed in missingResult.
        EXPECT_EQ(c.write(missing, QStringLiteral("x")), c.missingResult);
    }
    failOn(QStringLiteral("Customer"), QStringLiteral("UPDATE"));
    const QStringList before = snapshot({"Customer"});
    for (const Case& c : cases)
        EXPECT_EQ(c.write(pk, QStringLiteral("y")), -2) << c.column;
    // With updates refused, SetFamilyID reports -2 like the setters, but ClearFamilyCode reports
    // -1. The snapshot shows that none of them wrote.
    EXPECT_EQ(clsCustData::SetFamilyID(db(), pk, 4), -2);
    EXPECT_EQ(clsCustData::ClearFamilyCode(db(), pk), -1);
    EXPECT_EQ(snapshot({"Customer"}), before);
}

TEST_F(CustUpdate, InsuranceAndAddressWritersTrim) {
    const qint32 pk = patient("A-1");
    // Unlike the single-column setters, this setter trims every text argument before storing it.
    EXPECT_EQ(clsCustData::SetCustInsuInfoByPK(db(), pk, QStringLiteral("  123 45  "),
                                               QStringLiteral(" 이름 "), QStringLiteral("N'1 "),
                                               QStringLiteral(" 세대주"), QStringLiteral("자 "), 2,
                                               QStringLiteral(" 보호 "), QStringLiteral(" 3")),
              0);
    // rows() joins a row's columns with '|'. Outer spaces are gone, while the inner space of '123
    // 45' and the quote in N'1 remain.
    EXPECT_EQ(rows(QStringLiteral("SELECT insu_symbol, insu_name, insu_no, insu_owner, "
                                  "insu_relation, insu_new, insu_type, insu_boho_type FROM "
                                  "Customer")),
              QStringList{"123 45|이름|N'1|세대주|자|2|보호|3"});
    int boho = 0;
    // After trimming, ' 보호 ' and ' 3' meet the exact-match rule of GetCustBohoInfoByPk, which
    // gives 3.
    EXPECT_EQ(clsCustData::GetCustBohoInfoByPk(db(), pk, boho), 0);
    EXPECT_EQ(boho, 3);
    EXPECT_EQ(clsCustData::SetCustInsuInfoByPK(db(), 999, "", "", "", "", "", 0, "", ""), -1);

    EXPECT_EQ(clsCustData::SetCustAddressTelByPk(db(), pk, QStringLiteral(" 123-456 "),
                                                 QStringLiteral(" 서울 '중구' "),
                                                 QStringLiteral("02-1 ")),
              0);
    EXPECT_EQ(rows(QStringLiteral("SELECT zipcode, address, tel FROM Customer")),
              QStringList{"123-456|서울 '중구'|02-1"});
    // A missing key gives -1, and once the table is dropped both setters give -2.
    EXPECT_EQ(clsCustData::SetCustAddressTelByPk(db(), 999, "", "", ""), -1);
    run(QStringLiteral("DROP TABLE Customer"));
    EXPECT_EQ(clsCustData::SetCustAddressTelByPk(db(), pk, "", "", ""), -2);
    EXPECT_EQ(clsCustData::SetCustInsuInfoByPK(db(), pk, "", "", "", "", "", 0, "", ""), -2);
}

TEST_F(CustUpdate, FamilyIdsAndLists) {
    // The clock is fixed at 2005-05-10 09:00. Three patients share family 7, and the loner has
    // family 0.
    services.clock().set(QDateTime(QDate(2005, 5, 10), QTime(9, 0)));
    const qint32 me = patient("S1", "나", 7, "2000-05-10");
    const qint32 brother = patient("S2", "가", 7, "2000-05-11");
    const qint32 sister = patient("S3", "다", 7);
    const qint32 loner = patient("S4", "라", 0, "1990-01-01");

    EXPECT_EQ(clsCustData::GetFamilyID(db(), me), 7);
    EXPECT_EQ(clsCustData::GetFamilyID(db(), 999), 0);
    EXPECT_EQ(clsCustData::SetFamilyID(db(), 999, 7), -1);

    QStringList names{"stale"}, keys{"stale"};
    // The patient passed as the first key is left out. The stale lists are replaced and the other
    // members are counted: 2.
    EXPECT_EQ(clsCustData::GetFamilyList(db(), me, 7, names, keys), 2);
    EXPECT_EQ(names, (QStringList{"가", "다"}));
    EXPECT_EQ(keys, (QStringList{QString::number(brother), QString::number(sister)}));

    GridArray family;
    // Grid columns are name, chart number, key, VIP, birthday flag and relation. Rows come ordered
    // by name, so 가 precedes 나 although 나 was inserted first.
    ASSERT_EQ(clsCustData::GetFamilyListToXArray(db(), 7, family), 3);
    ASSERT_EQ(family.colCount(), 6);
    EXPECT_EQ(family.text(0, 0), QStringLiteral("가"));
    // Birth 2000-05-11 against the clock 2005-05-10 gives 4; 2000-05-10 gives 5; a Null birth
    // leaves a null cell.
    EXPECT_EQ(family.value(0, 4).toInt(), 4); // birthday tomorrow
    EXPECT_EQ(family.text(1, 0), QStringLiteral("나"));
    EXPECT_EQ(family.text(1, 1), QStringLiteral("S1"));
    EXPECT_EQ(family.value(1, 2).toInt(), me);
    EXPECT_EQ(family.text(1, 3), QStringLiteral("V"));
    EXPECT_EQ(family.value(1, 4).toInt(), 5); // birthday today
    EXPECT_EQ(family.text(1, 5), QStringLiteral("자"));
    EXPECT_TRUE(family.value(2, 4).isNull()); // no birth date
    EXPECT_EQ(family.text(2, 1), QStringLiteral("S3"));

    // Family id 0 lists the patients without a family.
    EXPECT_EQ(clsCustData::GetFamilyListToXArray(db(), 0, family), 1);
    EXPECT_EQ(family.value(0, 2).toInt(), loner);
    EXPECT_EQ(clsCustData::GetFamilyList(db(), me, 0, names, keys), 1);
    // An unknown family gives 0 rows, but the six columns are still set up.
    EXPECT_EQ(clsCustData::GetFamilyListToXArray(db(), 55, family), 0);
    EXPECT_EQ(family.colCount(), 6);

    EXPECT_EQ(clsCustData::ClearFamilyCode(db(), brother), 0);
    // ClearFamilyCode returns 0 even for the missing key 999.
    EXPECT_EQ(clsCustData::ClearFamilyCode(db(), 999), 0);
    EXPECT_EQ(clsCustData::GetFamilyID(db(), brother), 0);
    EXPECT_EQ(clsCustData::SetFamilyID(db(), brother, 9), 0);
    EXPECT_EQ(clsCustData::GetFamilyID(db(), brother), 9);

    EXPECT_EQ(clsCustData::GetCountOfCustSN(db(), QStringLiteral("S1")), 1);
    // A code with a quote finds nothing and returns 0, not an error.
    EXPECT_EQ(clsCustData::GetCountOfCustSN(db(), QStringLiteral("none'")), 0);

    run(QStringLiteral("DROP TABLE Customer"));
    names = QStringList{"kept"};
    // With Customer dropped, each reader returns -1. GetFamilyList keeps its lists, and the grid
    // is left without rows.
    EXPECT_EQ(clsCustData::GetFamilyList(db(), me, 7, names, keys), -1);
    EXPECT_EQ(names, QStringList{"kept"});
    EXPECT_EQ(clsCustData::GetFamilyListToXArray(db(), 7, family), -1);
    EXPECT_EQ(family.rowCount(), 0);
    EXPECT_EQ(clsCustData::GetFamilyID(db(), me), -1);
    EXPECT_EQ(clsCustData::GetCountOfCustSN(db(), QStringLiteral("S1")), -1);
}
