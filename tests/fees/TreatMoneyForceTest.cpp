/*
 * Checks the four clsTreatMoney force functions, which rewrite the money of a patient's Receipt
 * row for one day as another payer kind. Each case writes a receipt from its v and i parts,
 * overwrites the stored totals with values that disagree, calls the function and reads the result
 * through money(). The expected field lays out that string. The untouched() columns are captured
 * before the call and compared after it, so any write outside the money and type columns fails the
 * case. Further tests check that only one row of the visit changes and how missing rows and
 * failures are reported.
 */
#include "FeeClinicFixture.h"

// Forcing a written receipt into another payer kind.
class TreatMoneyForce : public FeeClinic {
protected:
    using Force = bool (*)(QSqlDatabase, qint32, const QDate&);

    // The columns the overrides leave alone.
    QStringList untouched() {
        // Ordered by key, so the before and after lists compare row by row.
        return rows(QStringLiteral("SELECT Receipt_PK, Customer_PK, TxDate, General_Money, "
                                   "Calcu_NotAdd, Calcu_Add, v_NotAdd, v_Add, i_NotAdd, i_Add, "
                                   "HandWrite, MisuMoney, VERSION, SN, Customer_Name FROM Receipt "
                                   "ORDER BY Receipt_PK"));
    }
};

struct ForceCase {
    const char* name;
    bool (*force)(QSqlDatabase, qint32, const QDate&);
    QVariantList vParts; // v_Bonin, v_CheongGu, v_Handicap as stored
    QVariantList iParts;
    const char*
        expected; // v=Bonin/CheongGu/Handicap/NotAdd/Add/Type i=... t=B/C/H/G/NotAdd/Add/Type
};

TEST_F(TreatMoneyForce, MovesTheMoneyOfEachPart) {
    // With v parts 1500/3000/0, general and car insurance put the sum 4500 into Bonin with types 0
    // and B. Not claimed keeps only the 1500 Bonin part with type A, and 공상 moves 4500 into
    // CheongGu with type 6. With fund shares, v 750 + 18500 + 750 = 20000 and i 0 + 8500 + 1500 =
    // 10000 give a total of 30000; not claimed keeps only 750 + 300 = 1050. Under 공상 a part with
    // no money keeps type 0.
    const ForceCase cases[] = {
        {"general",
         &clsTreatMoney::TM_ForceGeneral,
         {1500, 3000, 0},
         {0, 0, 0},
         "v=4500/0/0/10/20/0 i=0/0/0/30/40/0 t=4500/0/0/2000/50/60/0"},
        {"car insurance",
         &clsTreatMoney::TM_ForceCarBohum,
         {1500, 3000, 0},
         {0, 0, 0},
         "v=4500/0/0/10/20/B i=0/0/0/30/40/B t=4500/0/0/2000/50/60/B"},
        {"not claimed",
         &clsTreatMoney::TM_ForceNotCheonggu,
         {1500, 3000, 0},
         {0, 0, 0},
         "v=1500/0/0/10/20/A i=0/0/0/30/40/A t=1500/0/0/2000/50/60/A"},
        {"공상",
         &clsTreatMoney::TM_ForceGongSang,
         {1500, 3000, 0},
         {0, 0, 0},
         "v=0/4500/0/10/20/6 i=0/0/0/30/40/0 t=0/4500/0/2000/50/60/6"},
        {"general with a fund share",
         &clsTreatMoney::TM_ForceGeneral,
         {750, 18500, 750},
         {0, 8500, 1500},
         "v=20000/0/0/10/20/0 i=10000/0/0/30/40/0 t=30000/0/0/2000/50/60/0"},
        {"car insurance with a fund share",
         &clsTreatMoney::TM_ForceCarBohum,
         {750, 18500, 750},
         {0, 8500, 1500},
         "v=20000/0/0/10/20/B i=10000/0/0/30/40/B t=30000/0/0/2000/50/60/B"},
        {"not claimed with a fund share: claim and fund dropped",
         &clsTreatMoney::TM_ForceNotCheonggu,
         {750, 18500, 750},
         {300, 8500, 1500},
         "v=750/0/0/10/20/A i=300/0/0/30/40/A t=1050/0/0/2000/50/60/A"},
        {"공상 with a fund share: the claim takes everything",
         &clsTreatMoney::TM_ForceGongSang,
         {750, 18500, 750},
         {0, 8500, 1500},
         "v=0/20000/0/10/20/6 i=0/10000/0/30/40/6 t=0/30000/0/2000/50/60/6"},
        {"공상 of a visit without insured money",
         &clsTreatMoney::TM_ForceGongSang,
         {0, QVariant(), 0},
         {QVariant(), 0, QVariant()},
         "v=0/0/0/10/20/0 i=0/0/0/30/40/0 t=0/0/0/2000/50/60/0"},
        {"Null amounts count as 0",
         &clsTreatMoney::TM_ForceGeneral,
         {QVariant(), 3000, QVariant()},
         {QVariant(), 500, QVariant()},
         "v=3000/0/0/10/20/0 i=500/0/0/30/40/0 t=3500/0/0/2000/50/60/0"},
    };
    const qint32 pk = patient(QStringLiteral("가"), QStringLiteral("1"), "1970-05-01");
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(c.name);
        run(QStringLiteral("DELETE FROM Receipt"));
        // 2000 is the General_Money, which shows unchanged as G in the t= group.
        const qint64 key = receipt(pk, "2004-03-10", c.vParts, c.iParts, 2000);
        // Old totals that disagree with the parts, and the columns that must survive.
        run(QStringLiteral("UPDATE Receipt SET Bonin_Money=99999, CheongGu_Money=88888, "
                           "Handicap_Money=777, Calcu_Type='3', v_CalcuType='3', "
                           "i_CalcuType='3', v_NotAdd=10, v_Add=20, i_NotAdd=30, i_Add=40, "
                           "Calcu_NotAdd=50, Calcu_Add=60, HandWrite=1, MisuMoney=700, "
                           "VERSION=2, SN='1', Customer_Name='가' WHERE Receipt_PK=?"),
            {key});
        const QStringList before = untouched();
        EXPECT_TRUE(c.force(db(), pk, day("2004-03-10")));
        EXPECT_EQ(money(pk, "2004-03-10"), QStringList{QString::fromUtf8(c.expected)});
        EXPECT_EQ(untouched(), before);
    }
}

// Patient 1 has two receipts on the forced day. Only the first listed row changes; the second row
// of that day, the next day's row and patient 2's row stay as they were.
TEST_F(TreatMoneyForce, OnlyTheFirstRowOfTheVisitChanges) {
    const Force forces[] = {&clsTreatMoney::TM_ForceGeneral, &clsTreatMoney::TM_ForceGongSang,
                            &clsTreatMoney::TM_ForceCarBohum, &clsTreatMoney::TM_ForceNotCheonggu};
    for (Force force : forces) {
        run(QStringLiteral("DELETE FROM Receipt"));
        receipt(1, "2004-03-10", {1500, 3000, 0}, {});
        receipt(1, "2004-03-10", {1500, 3000, 0}, {});
        receipt(1, "2004-03-11", {1500, 3000, 0}, {});
        receipt(2, "2004-03-10", {1500, 3000, 0}, {});
        const QStringList before = rows(QStringLiteral("SELECT * FROM Receipt ORDER BY 1"));
        ASSERT_TRUE(force(db(), 1, day("2004-03-10")));
        const QStringList after = rows(QStringLiteral("SELECT * FROM Receipt ORDER BY 1"));
        // Checked first so that the indexing below cannot run past the list.
        ASSERT_EQ(after.size(), 4);
        EXPECT_NE(after[0], before[0]);
        EXPECT_EQ(after.mid(1), before.mid(1));
    }
}

// A day with no row counts as success, while an invalid connection, a refused UPDATE or a missing
// Receipt table each return false.
TEST_F(TreatMoneyForce, MissingRowClosedConnectionAndRefusedUpdate) {
    const Force forces[] = {&clsTreatMoney::TM_ForceGeneral, &clsTreatMoney::TM_ForceGongSang,
                            &clsTreatMoney::TM_ForceCarBohum, &clsTreatMoney::TM_ForceNotCheonggu};
    receipt(1, "2004-03-10", {1500, 3000, 0}, {});
    const QStringList before = snapshot({QStringLiteral("Receipt")});
    for (Force force : forces) {
        // No row for the patient and date: nothing to do.
        EXPECT_TRUE(force(db(), 1, day("2004-03-11")));
        EXPECT_TRUE(force(db(), 2, day("2004-03-10")));
        EXPECT_FALSE(force(QSqlDatabase(), 1, day("2004-03-10")));
    }
    // An update that the database refuses is reported, and the row stays as it was.
    failOn(QStringLiteral("Receipt"), QStringLiteral("UPDATE"));
    for (Force force : forces)
        EXPECT_FALSE(force(db(), 1, day("2004-03-10")));
    EXPECT_EQ(snapshot({QStringLiteral("Receipt")}), before);
    // Removing the trigger and renaming the table makes the lookup itself fail, not just the
    // update.
    run(QStringLiteral("DROP TRIGGER fail_Receipt_UPDATE"));
    run(QStringLiteral("ALTER TABLE Receipt RENAME TO Receipt_gone"));
    for (Force force : forces)
        EXPECT_FALSE(force(db(), 1, day("2004-03-10")));
}
