/*
 * Tests clsProgressData's visit queries and deletions against Receipt, Detail and SubDetail. The
 * receipt and detail helpers insert rows directly; detail also adds one SubDetail row per name,
 * using the name as both herb and point. FakeServices captures any message the code under test
 * shows. The queries report through output parameters and return codes that vary by method, and
 * some of them show a connection message on failure. The deletions remove Detail rows together
 * with their SubDetail rows; on a failure every row stays, whether the method throws or returns
 * false.
 */
#include "platform/EdiError.h"
#include "platform/QtKorean.h"
#include "records/RecordsFixture.h"
#include "records/clsProgressData.h"

#include <QDate>

#include <functional>

class ProgressQueries : public RecordsFixture {
protected:
    // Records every message shown so the tests can count and inspect them.
    FakeServices services;

    void receipt(qint32 customer, const QString& date, int bonin, int cheongGu, int general,
                 const QString& calcu = QStringLiteral("1"), int notAdd = 0, int add = 0) {
        // Calcu_Type is passed as text. The two add amounts default to 0.
        insert(QStringLiteral("INSERT INTO Receipt (Customer_PK, TxDate, Bonin_Money, "
                              "CheongGu_Money, General_Money, Calcu_Type, Calcu_NotAdd, "
                              "Calcu_Add) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {customer, date, bonin, cheongGu, general, calcu, notAdd, add});
    }

    qint32 detail(qint32 customer, const QString& date, int insuYes, int isDrug,
                  const QString& insuCode, const QString& dxName = QStringLiteral("요통"),
                  const QString& pxName = QStringLiteral("경혈침술"),
                  const QStringList& subNames = {}) {
        // TxMoney is fixed at 100 for every row. The returned key ties the sub rows to this row.
        const auto key = static_cast<qint32>(insert(
            QStringLiteral("INSERT INTO Detail (Customer_PK, TxDate, InsuYes, IsDrug, InsuCode, "
                           "DxName, PxName, TxMoney) VALUES (?, ?, ?, ?, ?, ?, ?, 100)"),
            {customer, date, insuYes, isDrug, insuCode, dxName, pxName}));
        for (const QString& name : subNames)
            insert(QStringLiteral("INSERT INTO SubDetail (Detail_PK, Customer_PK, DrugName, "
                                  "PointName) VALUES (?, ?, ?, ?)"),
                   {key, customer, name, name});
        return key;
    }
};

TEST_F(ProgressQueries, VisitsOfAMonthByTheirMoney) {
    receipt(1, "2005-03-03", 1500, 0, 0, "1");
    receipt(1, "2005-03-10", 0, 3000, 0, "3");
    receipt(1, "2005-03-17", 0, 0, 20000, "0");
    receipt(1, "2005-03-03", 0, 0, 5000, "0");
    receipt(1, "2005-03-20", 0, 0, -700, "0"); // a refund: money, but no visit of either kind
    receipt(1, "2005-04-01", 1500, 0, 0, "1");
    receipt(2, "2005-03-05", 1500, 0, 1000, "2");

    // An insured visit is a March receipt of customer 1 with a Bonin or CheongGu amount: days 3
    // and 10, each with its Calcu_Type. The 5x5 grid is reshaped to one row per day and two
    // columns.
    GridArray visits(5, 5);
    ASSERT_TRUE(clsProgressData::GetInsuVisited(db(), 1, 2005, 3, visits));
    ASSERT_EQ(visits.rowCount(), 2);
    ASSERT_EQ(visits.colCount(), 2);
    EXPECT_EQ(visits.value(0, 0).toInt(), 3);
    EXPECT_EQ(visits.text(0, 1), QStringLiteral("1"));
    EXPECT_EQ(visits.value(1, 0).toInt(), 10);
    EXPECT_EQ(visits.text(1, 1), QStringLiteral("3"));

    QList<int> days{99};
    // General visits are the days with a positive General_Money: 3 and 17. The -700 refund on the
    // 20th is left out, and the old 99 is cleared.
    ASSERT_TRUE(clsProgressData::GetGeneralVisited(db(), 1, 2005, 3, days));
    EXPECT_EQ(days, (QList<int>{3, 17}));

    // An empty month succeeds with zero rows, and an unknown customer gives an empty list.
    ASSERT_TRUE(clsProgressData::GetInsuVisited(db(), 1, 2005, 2, visits));
    EXPECT_EQ(visits.rowCount(), 0);
    ASSERT_TRUE(clsProgressData::GetGeneralVisited(db(), 3, 2005, 3, days));
    EXPECT_TRUE(days.isEmpty());

    QDate first, last;
    // The dates span all of the patient's receipts, across months. A patient with only a refund
    // still has a first date. A patient with no receipts gives 0, and both dates are set to
    // 1899-12-30.
    EXPECT_EQ(clsProgressData::GetFirstAndLastTreatDate(db(), 1, first, last), 1);
    EXPECT_EQ(first, QDate(2005, 3, 3));
    EXPECT_EQ(last, QDate(2005, 4, 1));
    receipt(4, "2005-03-20", 0, 0, -700, "0");
    EXPECT_EQ(clsProgressData::GetFirstAndLastTreatDate(db(), 4, first, last), 1);
    EXPECT_EQ(first, QDate(2005, 3, 20));
    EXPECT_EQ(clsProgressData::GetFirstAndLastTreatDate(db(), 5, first, last), 0);
    EXPECT_EQ(first, QDate(1899, 12, 30));
    EXPECT_EQ(last, QDate(1899, 12, 30));

    EXPECT_TRUE(services.messages().shown().isEmpty());
    // Month 13 and month 0 are rejected with ArgumentError.
    EXPECT_THROW(clsProgressData::GetInsuVisited(db(), 1, 2005, 13, visits), ArgumentError);
    EXPECT_THROW(clsProgressData::GetGeneralVisited(db(), 1, 2005, 0, days), ArgumentError);
}

TEST_F(ProgressQueries, VisitQueryFailureShowsTheConnectionMessage) {
    run(QStringLiteral("DROP TABLE Receipt"));
    GridArray visits(2, 2);
    // Without Receipt both visit queries return false, clear their outputs and each show the same
    // message, two in all.
    EXPECT_FALSE(clsProgressData::GetInsuVisited(db(), 1, 2005, 3, visits));
    EXPECT_EQ(visits.rowCount(), 0);
    QList<int> days{4};
    EXPECT_FALSE(clsProgressData::GetGeneralVisited(db(), 1, 2005, 3, days));
    EXPECT_TRUE(days.isEmpty());
    ASSERT_EQ(services.messages().shown().size(), 2);
    const auto& shown = services.messages().shown().first();
    EXPECT_EQ(shown.title, QStringLiteral("데이터베이스 접속 오류"));
    EXPECT_EQ(shown.text,
              QStringLiteral("데이터베이스 접속에 문제가 생겼습니다. 네트워크를 확인하세요."));
    EXPECT_EQ(shown.icon, MessageService::Icon::Information);
    QDate a, b;
    // On the same failure the date query returns -1 and GetRecentInsuVisit returns -2.
    EXPECT_EQ(clsProgressData::GetFirstAndLastTreatDate(db(), 1, a, b), -1);
    EXPECT_EQ(clsProgressData::GetRecentInsuVisit(db(), 1, QDate(2005, 3, 1), a), -2);
}

TEST_F(ProgressQueries, RecentInsuredVisitIsStrictlyEarlier) {
    receipt(1, "2005-02-01", 0, 0, 0, "1", 3000, 0);
    receipt(1, "2005-02-20", 0, 0, 0, "1", 0, 500);
    receipt(1, "2005-02-25", 9000, 0, 0, "1", 0, 0); // no add amounts: not counted
    receipt(1, "2005-03-01", 0, 0, 0, "1", 3000, 0);
    QDate last(2000, 1, 1);
    // Only receipts strictly before 2005-03-01 with an add amount count, so 2005-02-20 is found
    // and the result is 0. From 2005-02-01 nothing earlier qualifies, so the result is -1 and the
    // date is left untouched.
    EXPECT_EQ(clsProgressData::GetRecentInsuVisit(db(), 1, QDate(2005, 3, 1), last), 0);
    EXPECT_EQ(last, QDate(2005, 2, 20));
    last = QDate(2000, 1, 1);
    EXPECT_EQ(clsProgressData::GetRecentInsuVisit(db(), 1, QDate(2005, 2, 1), last), -1);
    EXPECT_EQ(last, QDate(2000, 1, 1));
}

TEST_F(ProgressQueries, DeletionsByKindOfRecord) {
    struct Case {
        const char* name;
        std::function<bool(QSqlDatabase, qint32, const QDate&)> remove;
        QStringList remaining; // Detail rows of the day left, by InsuCode
    };
    // Each deletion removes part of the day's five Detail rows. The date deletion removes all of
    // them, the insured one the InsuYes 1 rows, and the general one the InsuYes 0 rows. The
    // insured drug deletion removes the insured rows with IsDrug 1 and 3 and keeps the insured
    // point row.
    const QList<Case> cases = {
        {"date", clsProgressData::DeleteProgressDate, {}},
        {"insured", clsProgressData::DeleteProgressInsu, {"general-drug", "general-other"}},
        {"general", clsProgressData::DeleteProgressGen, {"insu-drug", "3001", "insu-point"}},
        {"insured drug",
         clsProgressData::DeleteProgressInsuDrug,
         {"insu-point", "general-drug", "general-other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(QStringLiteral("DELETE FROM Detail"));
        run(QStringLiteral("DELETE FROM SubDetail"));
        // Every row but one has sub rows, so the orphan check covers each kind of deleted row.
        detail(1, "2005-03-14", 1, 1, "insu-drug", "", "", {"당귀", "감초"});
        detail(1, "2005-03-14", 1, 3, "3001", "", "", {"x"});
        detail(1, "2005-03-14", 1, 2, "insu-point", "", "", {"합곡"});
        detail(1, "2005-03-14", 0, 1, "general-drug", "", "", {"인삼"});
        detail(1, "2005-03-14", 0, 3, "general-other");
        // Rows on another day and rows of another patient must keep their sub rows.
        const qint32 otherDay = detail(1, "2005-03-15", 1, 1, "other-day", "", "", {"황기"});
        const qint32 otherPatient =
            detail(2, "2005-03-14", 1, 1, "other-patient", "", "", {"황기"});

        EXPECT_TRUE(c.remove(db(), 1, QDate(2005, 3, 14)));
        EXPECT_EQ(rows(QStringLiteral("SELECT InsuCode FROM Detail WHERE Customer_PK=1 AND "
                                      "TxDate='2005-03-14' ORDER BY Detail_PK")),
                  c.remaining);
        // No sub row outlives its treatment record, and other visits keep theirs.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SubDetail WHERE Detail_PK NOT IN "
                                       "(SELECT Detail_PK FROM Detail)")),
                  0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SubDetail WHERE Detail_PK IN (?, ?)"),
                        {otherDay, otherPatient}),
                  2);
        // A date without records deletes nothing.
        EXPECT_TRUE(c.remove(db(), 1, QDate(2005, 3, 16)));
    }
}

// What a refused deletion tells carries SQLite's own words, never Qt's sentence in the language of
// its translation; every row stays.
TEST_F(ProgressQueries, ARefusedDeletionIsToldInSqlitesOwnWords) {
    // The QtKorean object lives through every case, so each refusal is raised with it in place.
    const QtKorean korean;
    detail(1, "2005-03-14", 1, 1, "3001", "", "", {"당귀", "감초"});
    const QStringList tables{QStringLiteral("Detail"), QStringLiteral("SubDetail")};
    const QStringList before = snapshot(tables);
    const struct {
        const char* name;
        const char* fault; // makes the database refuse
        const char* undo;  // takes the fault away again
        const char* sqlite;
    } cases[] = {
        {"a deletion begun inside another transaction", "BEGIN", "ROLLBACK",
         "cannot start a transaction within a transaction"},
        {"records a trigger keeps",
         "CREATE TRIGGER keep BEFORE DELETE ON Detail BEGIN SELECT RAISE(ABORT, 'chart "
         "locked'); END",
         "DROP TRIGGER keep", "chart locked"},
        {"records whose table cannot be read", "ALTER TABLE Detail RENAME TO DetailAway",
         "ALTER TABLE DetailAway RENAME TO Detail", "no such table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each fault makes the deletion fail at a different step: starting its transaction,
        // deleting Detail, or reading Detail.
        run(QString::fromUtf8(c.fault));
        QString told;
        try {
            clsProgressData::DeleteProgressDate(db(), 1, QDate(2005, 3, 14));
            ADD_FAILURE() << "the records were deleted";
        } catch (const DatabaseError& e) {
            told = e.description();
        }
        // The fault is undone before comparing, so the renamed table is back for the snapshot and
        // the next case starts clean.
        run(QString::fromUtf8(c.undo));
        EXPECT_TRUE(QtKorean::inSqlitesWords(told, QLatin1String(c.sqlite)));
        EXPECT_EQ(snapshot(tables), before);
    }
}

TEST_F(ProgressQueries, FailedDeletionLeavesEveryRow) {
    const QStringList tables{QStringLiteral("Detail"), QStringLiteral("SubDetail")};
    detail(1, "2005-03-14", 1, 1, "3001", "", "", {"당귀", "감초"});
    detail(1, "2005-03-14", 0, 1, "general", "", "", {"인삼"});
    // The Detail rows cannot be deleted after their sub rows have gone.
    failOn(QStringLiteral("Detail"), QStringLiteral("DELETE"));
    const QStringList before = snapshot(tables);

    // Three of the four deletions throw DatabaseError, while DeleteProgressInsuDrug returns false.
    // All four leave every row, and none shows a message.
    EXPECT_THROW(clsProgressData::DeleteProgressDate(db(), 1, QDate(2005, 3, 14)), DatabaseError);
    EXPECT_EQ(snapshot(tables), before);
    EXPECT_THROW(clsProgressData::DeleteProgressInsu(db(), 1, QDate(2005, 3, 14)), DatabaseError);
    EXPECT_EQ(snapshot(tables), before);
    EXPECT_THROW(clsProgressData::DeleteProgressGen(db(), 1, QDate(2005, 3, 14)), DatabaseError);
    EXPECT_EQ(snapshot(tables), before);
    EXPECT_FALSE(clsProgressData::DeleteProgressInsuDrug(db(), 1, QDate(2005, 3, 14)));
    EXPECT_EQ(snapshot(tables), before);
    EXPECT_TRUE(services.messages().shown().isEmpty());

    // A sub row that cannot be deleted fails the deletion just the same.
    run(QStringLiteral("DROP TRIGGER fail_Detail_DELETE"));
    failOn(QStringLiteral("SubDetail"), QStringLiteral("DELETE"),
           QStringLiteral("OLD.DrugName='감초'"));
    // A refusal on one sub row still restores the other sub row of the same date.
    EXPECT_THROW(clsProgressData::DeleteProgressDate(db(), 1, QDate(2005, 3, 14)), DatabaseError);
    EXPECT_EQ(snapshot(tables), before);
    // DeleteProgressDetail throws on the same refusal.
    EXPECT_THROW(clsProgressData::DeleteProgressDetail(db(), 1), DatabaseError);

    // Once the fault is gone the same call succeeds: nothing was left half-open.
    run(QStringLiteral("DROP TRIGGER fail_SubDetail_DELETE"));
    // The same call succeeds once the fault is gone, which shows that the failed attempts left no
    // transaction open.
    EXPECT_TRUE(clsProgressData::DeleteProgressDate(db(), 1, QDate(2005, 3, 14)));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Detail")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SubDetail")), 0);
}

TEST_F(ProgressQueries, InsuredDrugSelectionFailureShowsAMessage) {
    run(QStringLiteral("ALTER TABLE Detail RENAME TO DetailGone"));
    // With Detail renamed, selecting the insured drug records fails. This path returns false and
    // shows one message whose title and text differ from the visit-query message.
    EXPECT_FALSE(clsProgressData::DeleteProgressInsuDrug(db(), 1, QDate(2005, 3, 14)));
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().first().title, QStringLiteral("prjZelEDI060"));
    EXPECT_EQ(services.messages().shown().first().text,
              QStringLiteral("데이터베이스 접속에 오류가 생겼습니다. 네트워크를 확인하세요."));
}

TEST_F(ProgressQueries, DeleteProgressDetailKeepsTheDetailRow) {
    const qint32 key = detail(1, "2005-03-14", 1, 1, "B1", "", "", {"당귀"});
    // Only the SubDetail rows of the key are deleted; the Detail row stays.
    EXPECT_TRUE(clsProgressData::DeleteProgressDetail(db(), key));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Detail")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SubDetail")), 0);
}

TEST_F(ProgressQueries, HerbAndPointMembership) {
    const qint32 key = detail(1, "2005-03-14", 1, 1, "B1", "", "", {"O'Herb", "합곡"});
    // Membership is checked by exact name within one Detail key, and the quote in the name is
    // matched literally. A missing table gives -1 for both checks.
    EXPECT_EQ(clsProgressData::UsedDrugInProgress(db(), QStringLiteral("O'Herb"), key), 1);
    EXPECT_EQ(clsProgressData::UsedDrugInProgress(db(), QStringLiteral("당귀"), key), 0);
    EXPECT_EQ(clsProgressData::UsedPointInProgress(db(), QStringLiteral("합곡"), key), 1);
    EXPECT_EQ(clsProgressData::UsedPointInProgress(db(), QStringLiteral("합곡"), key + 1), 0);
    run(QStringLiteral("DROP TABLE SubDetail"));
    EXPECT_EQ(clsProgressData::UsedDrugInProgress(db(), QStringLiteral("O'Herb"), key), -1);
    EXPECT_EQ(clsProgressData::UsedPointInProgress(db(), QStringLiteral("합곡"), key), -1);
}

TEST_F(ProgressQueries, DiagnosesPatientsAndLastPoints) {
    detail(1, "2005-03-01", 1, 2, "40011", "요통");
    detail(1, "2005-03-05", 1, 2, "40011", "견비통");
    detail(1, "2005-03-06", 1, 2, "40011", "요통");
    detail(1, "2005-03-07", 0, 2, "40011", "두통");
    detail(3, "2005-04-01", 1, 2, "40011", "요통");

    GridArray names(1, 4);
    // Each insured diagnosis of patient 1 in range appears once; the uninsured row and patient 3
    // are left out. The result is 0 and the grid has one column. A reversed range gives -1 and an
    // empty grid, and a missing table gives -2.
    EXPECT_EQ(clsProgressData::GetInsuDxName(db(), 1, QDate(2005, 3, 1), QDate(2005, 3, 31), names),
              0);
    ASSERT_EQ(names.colCount(), 1);
    ASSERT_EQ(names.rowCount(), 2);
    EXPECT_EQ(names.text(0, 0), QStringLiteral("요통"));
    EXPECT_EQ(names.text(1, 0), QStringLiteral("견비통"));
    EXPECT_EQ(clsProgressData::GetInsuDxName(db(), 1, QDate(2005, 3, 31), QDate(2005, 3, 1), names),
              -1);
    EXPECT_EQ(names.rowCount(), 0);

    QList<qint32> keys{42};
    // The patients with a Detail row in the range: patient 3's row is in April. The old 42 is
    // replaced.
    EXPECT_TRUE(
        clsProgressData::GetTreatedCustomer(db(), QDate(2005, 3, 1), QDate(2005, 3, 31), keys));
    EXPECT_EQ(keys, QList<qint32>{1});
    EXPECT_TRUE(
        clsProgressData::GetTreatedCustomer(db(), QDate(2006, 1, 1), QDate(2006, 1, 31), keys));
    EXPECT_TRUE(keys.isEmpty());
    run(QStringLiteral("INSERT INTO Customer (Customer_PK, sn) VALUES (5, 'a'), (2, 'b')"));
    // Every Customer key, in ascending order.
    EXPECT_TRUE(clsProgressData::GetAllCustomerPK(db(), keys));
    EXPECT_EQ(keys, (QList<qint32>{2, 5}));

    // The newest matching record (of any patient) counts, even when it has no points and older
    // ones have.
    detail(2, "2005-03-01", 1, 2, "40011", "요통", "경혈침술", {"합곡", "곡지"});
    detail(2, "2005-03-02", 1, 2, "40011", "요통", "경혈침술");
    QString points = QStringLiteral("old");
    // Only the newest insured record with this diagnosis and procedure counts: patient 2's second
    // record, which has no points, so the result is 0 and the text is empty.
    EXPECT_EQ(clsProgressData::GetInsuPointByDxNameCatagory(db(), QStringLiteral("요통"),
                                                            QStringLiteral("경혈침술"), points),
              0);
    EXPECT_EQ(points, QString());
    detail(4, "2005-02-02", 1, 2, "40011", "요통", "경혈침술", {"합곡", "족삼리"});
    detail(2, "2005-03-03", 0, 2, "40011", "요통", "경혈침술", {"풍지"}); // general: ignored
    // Newest here means the highest Detail key, not TxDate. Patient 4's row is dated February but
    // inserted last, so it wins; the later uninsured row is skipped.
    EXPECT_EQ(clsProgressData::GetInsuPointByDxNameCatagory(db(), QStringLiteral("요통"),
                                                            QStringLiteral("경혈침술"), points),
              1);
    EXPECT_EQ(points, QStringLiteral("합곡,족삼리"));
    // A procedure with no matching record gives 0.
    EXPECT_EQ(clsProgressData::GetInsuPointByDxNameCatagory(db(), QStringLiteral("요통"),
                                                            QStringLiteral("분구침술"), points),
              0);

    run(QStringLiteral("DROP TABLE Detail"));
    EXPECT_EQ(clsProgressData::GetInsuDxName(db(), 1, QDate(2005, 3, 1), QDate(2005, 3, 31), names),
              -2);
    EXPECT_FALSE(
        clsProgressData::GetTreatedCustomer(db(), QDate(2005, 3, 1), QDate(2005, 3, 31), keys));
    // A failed query gives -1.
    EXPECT_EQ(clsProgressData::GetInsuPointByDxNameCatagory(db(), QStringLiteral("요통"),
                                                            QStringLiteral("경혈침술"), points),
              -1);
}
