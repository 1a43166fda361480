/*
 * Checks the clsCustData readers against a Customer table filled through the RecordsFixture
 * helpers, and pins down what each reader returns and what it leaves in its output arguments. Each
 * test inserts rows, calls static readers with db(), and then checks the out-parameters. Columns
 * are read in one of three ways: as text, as a number, or strictly, where a Null keeps the
 * caller's value. The tests seed outputs with sentinel values so they can tell which way applied.
 * Missing keys, a closed connection and a default QSqlDatabase show the error code each reader
 * uses.
 */
#include "records/RecordsFixture.h"
#include "records/clsCustData.h"

#include <QDate>

// Adds two row builders on top of RecordsFixture; both narrow the new row's key to qint32, which
// is the type the readers take as their PK.
class CustData : public RecordsFixture {
protected:
    // A full patient row; every column filled.
    qint32 fullPatient(const QString& sn = QStringLiteral("A-1")) {
        // Values are picked to read back distinctly. insu_symbol keeps its outer spaces to show
        // the readers return it untrimmed. sex 1 and solar 0 differ from the seeds the test uses.
        // Height and weight have fractional parts that a float holds exactly (170.5, 65.25), so
        // EXPECT_FLOAT_EQ compares them without rounding noise.
        return static_cast<qint32>(insert(
            QStringLiteral(
                "INSERT INTO Customer (sn, name, ssn1, ssn2, sex, birth, solar, zipcode, address, "
                "tel, cell, reg_date, reserve, recent, insu_type, insu_boho_type, insu_symbol, "
                "insu_no, insu_owner, insu_name, insu_relation, insu_new, const4, const8, "
                "constungibefore, constungiafter, bloodtype, bloodpressuremax, bloodpressuremin, "
                "pulse, height, weight, bodystyle, MAINDISEASE, NOTEFORDOC, NOTEFORNURSE, "
                "MainDoctor, VIP) VALUES (?, '홍길동', '700101', '1234567', 1, '1970-01-01', 0, "
                "'123-456', '서울', '02-111', '010-222', '2001-02-03', '2005-04-05', '2005-03-01', "
                "'보호', '2', ' 12345 ', 'N-1', '홍판서', '보험명', '자', 3, '태양', '목양', '갑', "
                "'을', "
                "'A', 130, 80, 72, 170.5, 65.25, '보통', '요통', '의사용', '간호용', '김의사', "
                "'V1')"),
            {sn}));
    }
    // A patient with nothing but a chart number.
    qint32 barePatient(const QVariant& sn) {
        // sn is a QVariant so a caller can bind Null (a default QVariant) as well as text; no
        // other column is set, and the Null test relies on that.
        return static_cast<qint32>(
            insert(QStringLiteral("INSERT INTO Customer (sn) VALUES (?)"), {sn}));
    }
};

TEST_F(CustData, ReadsAFullRow) {
    const qint32 pk = fullPatient();
    QString code, name, ssn1, ssn2, zip, add, tel, cell, symbol, insuName, no, owner, relation, c4,
        c8, ub, ua, blood, body;
    // Outputs start with values the row doesn't hold (sex false, solar true, numbers -1), so a
    // reader that skipped a column fails the checks below.
    bool sex = false, solar = true;
    QDate birth, reg, reserve, recent;
    int bpMax = -1, bpMin = -1, pulse = -1;
    float height = -1, weight = -1;
    // ASSERT rather than EXPECT: the reader returns bool, and every later check is meaningless if
    // it failed.
    ASSERT_TRUE(clsCustData::GetCustInfoByPK(db(), pk, code, name, ssn1, ssn2, sex, birth, solar,
                                             zip, add, tel, cell, reg, reserve, recent, symbol,
                                             insuName, no, owner, relation, c4, c8, ub, ua, blood,
                                             bpMax, bpMin, pulse, height, weight, body));
    EXPECT_EQ(code, QStringLiteral("A-1"));
    EXPECT_EQ(name, QStringLiteral("홍길동"));
    // The two halves of the resident number are compared joined: '700101' + '1234567'.
    EXPECT_EQ(ssn1 + ssn2, QStringLiteral("7001011234567"));
    EXPECT_TRUE(sex);
    EXPECT_FALSE(solar);
    EXPECT_EQ(birth, QDate(1970, 1, 1));
    EXPECT_EQ(reg, QDate(2001, 2, 3));
    EXPECT_EQ(recent, QDate(2005, 3, 1));
    EXPECT_EQ(symbol, QStringLiteral(" 12345 ")); // as stored, untrimmed
    EXPECT_EQ(c8, QStringLiteral("목양"));
    EXPECT_EQ(bpMax, 130);
    EXPECT_EQ(pulse, 72);
    EXPECT_FLOAT_EQ(height, 170.5f);
    EXPECT_FLOAT_EQ(weight, 65.25f);
    EXPECT_EQ(body, QStringLiteral("보통"));

    QString tel2 = "x", zip2 = "x", add2 = "x", cell2 = "x";
    // For a found row, GetCustContactInfoByPK reports 1, while the note and doctor readers below
    // report 0, so success codes differ by reader.
    EXPECT_EQ(clsCustData::GetCustContactInfoByPK(db(), pk, tel2, zip2, add2, cell2), 1);
    EXPECT_EQ(QStringList({tel2, zip2, add2, cell2}),
              QStringList({"02-111", "123-456", "서울", "010-222"}));

    QString disease, forDoc, forNurse, doctor, vip;
    EXPECT_EQ(clsCustData::GetCustMainDiseaseNoteForDocNoteForNurseByPK(db(), pk, disease, forDoc,
                                                                        forNurse),
              0);
    EXPECT_EQ(QStringList({disease, forDoc, forNurse}), QStringList({"요통", "의사용", "간호용"}));
    EXPECT_EQ(clsCustData::GetCustMainDocVipLevel(db(), pk, doctor, vip), 0);
    EXPECT_EQ(doctor + vip, QStringLiteral("김의사V1"));

    QString insuType, bohoType;
    int insuNew = -1;
    // symbol is cleared so the check below proves that GetCustInsuInfoByPK wrote it again, rather
    // than the earlier value surviving.
    symbol.clear();
    EXPECT_EQ(clsCustData::GetCustInsuInfoByPK(db(), pk, code, name, ssn1, ssn2, symbol, insuName,
                                               no, owner, relation, insuNew, insuType, bohoType),
              0);
    EXPECT_EQ(symbol, QStringLiteral(" 12345 "));
    EXPECT_EQ(owner, QStringLiteral("홍판서"));
    EXPECT_EQ(insuNew, 3);
    EXPECT_EQ(insuType + bohoType, QStringLiteral("보호2"));
}

// The three ways of reading a column, on a row whose columns are all Null: as text gives empty
// text, as a number 0, strictly leaves what the caller had.
TEST_F(CustData, NullColumnsByWayOfReading) {
    // A Null chart number gives a row in which every column is Null.
    const qint32 pk = barePatient(QVariant());
    // Strictly read outputs start with values that must survive ("keep", true, 1999-09-09). Text
    // and number outputs start non-empty or nonzero, so the checks show they were overwritten.
    QString code = "keep", name = "x", ssn1 = "x", ssn2 = "x", zip, add, tel, cell, symbol = "x",
            insuName = "x", no, owner, relation, c4, c8, ub, ua, blood, body = "x";
    bool sex = true, solar = true;
    const QDate kept(1999, 9, 9);
    QDate birth = kept, reg = kept, reserve = kept, recent = kept;
    int bpMax = 5, bpMin = 5, pulse = 5;
    float height = 5, weight = 5;
    ASSERT_TRUE(clsCustData::GetCustInfoByPK(db(), pk, code, name, ssn1, ssn2, sex, birth, solar,
                                             zip, add, tel, cell, reg, reserve, recent, symbol,
                                             insuName, no, owner, relation, c4, c8, ub, ua, blood,
                                             bpMax, bpMin, pulse, height, weight, body));
    // strictly
    EXPECT_EQ(code, QStringLiteral("keep"));
    EXPECT_TRUE(sex);
    EXPECT_TRUE(solar);
    EXPECT_EQ(birth, kept);
    EXPECT_EQ(reg, kept);
    EXPECT_EQ(recent, kept);
    // as text
    EXPECT_EQ(name, QString());
    EXPECT_EQ(insuName, QString());
    EXPECT_EQ(body, QString());
    // as a number
    EXPECT_EQ(bpMax, 0);
    EXPECT_EQ(pulse, 0);
    EXPECT_EQ(height, 0.0f);
    EXPECT_EQ(weight, 0.0f);

    // GetCustInsuInfoByPK reads insu_new strictly but insu_type as text, so 9 survives while "x"
    // becomes empty.
    int insuNew = 9;
    QString insuType = "x", bohoType = "x";
    code = QStringLiteral("keep");
    EXPECT_EQ(clsCustData::GetCustInsuInfoByPK(db(), pk, code, name, ssn1, ssn2, symbol, insuName,
                                               no, owner, relation, insuNew, insuType, bohoType),
              0);
    EXPECT_EQ(code, QStringLiteral("keep"));
    EXPECT_EQ(insuNew, 9);
    EXPECT_EQ(insuType, QString());

    QString nameStrict = QStringLiteral("keep");
    // GetCustNameByPK reads name strictly, unlike GetCustInfoByPK, which read the same column as
    // text. The row exists, so it returns 0 and leaves "keep".
    EXPECT_EQ(clsCustData::GetCustNameByPK(db(), pk, nameStrict), 0);
    EXPECT_EQ(nameStrict, QStringLiteral("keep"));
    QDate birthOnly = kept;
    EXPECT_TRUE(clsCustData::GetCustBirthByPK(db(), pk, birthOnly));
    EXPECT_EQ(birthOnly, kept);
    // GetCustCodeBySerial is the odd one out among the strict readers: the Null sn ends as empty
    // text, not the seeded "x".
    QString codeOnly = QStringLiteral("x");
    EXPECT_TRUE(clsCustData::GetCustCodeBySerial(db(), pk, codeOnly));
    EXPECT_EQ(codeOnly, QString()); // emptied first, then read strictly

    // An insu_new beyond 16 bits does not convert and leaves the target.
    run(QStringLiteral("UPDATE Customer SET insu_new=70000"));
    EXPECT_EQ(clsCustData::GetCustInsuInfoByPK(db(), pk, code, name, ssn1, ssn2, symbol, insuName,
                                               no, owner, relation, insuNew, insuType, bohoType),
              0);
    // 70000 is above 65535, so the conversion fails and the 9 from before remains, while the call
    // still reports 0.
    EXPECT_EQ(insuNew, 9);
}

// A key with no row is looked up while one real row exists. Readers split into those that return
// -1 and keep every output, and those that zero or empty their outputs first. CUST_ValidCustomerPK
// answers 0 rather than an error.
TEST_F(CustData, MissingKey) {
    fullPatient();
    const qint32 missing = 999;
    EXPECT_EQ(clsCustData::CUST_ValidCustomerPK(db(), missing), 0);
    QString name = QStringLiteral("keep");
    EXPECT_EQ(clsCustData::GetCustNameByPK(db(), missing, name), -1);
    EXPECT_EQ(name, QStringLiteral("keep"));

    QString code = "c", nm = "n", s1 = "1", s2 = "2", sym = "s", in = "i", no = "o", ow = "w",
            rel = "r", ty = "t", bt = "b";
    int insuNew = 4;
    EXPECT_EQ(clsCustData::GetCustInsuInfoByPK(db(), missing, code, nm, s1, s2, sym, in, no, ow,
                                               rel, insuNew, ty, bt),
              -1);
    EXPECT_EQ(QStringList({code, nm, s1, s2, sym, in, no, ow, rel, ty, bt}),
              QStringList({"c", "n", "1", "2", "s", "i", "o", "w", "r", "t", "b"}));
    EXPECT_EQ(insuNew, 4);

    int boho = 7;
    // GetCustBohoInfoByPk resets boho to 0 even when it returns -1, so the caller sees 0, not the
    // stale 7.
    EXPECT_EQ(clsCustData::GetCustBohoInfoByPk(db(), missing, boho), -1);
    EXPECT_EQ(boho, 0);

    QString c2 = "x", n2 = "x";
    // Both outputs are emptied before false is returned.
    EXPECT_FALSE(clsCustData::GetCustCodeNameBySerial(db(), missing, c2, n2));
    EXPECT_EQ(c2 + n2, QString());

    QString tel = "x", zip = "x", add = "x", cell = "x";
    // No row gives 0 here (a found row gave 1 above), and all four strings are emptied.
    EXPECT_EQ(clsCustData::GetCustContactInfoByPK(db(), missing, tel, zip, add, cell), 0);
    EXPECT_EQ(tel + zip + add + cell, QString());

    QDate birth(2000, 1, 1);
    EXPECT_FALSE(clsCustData::GetCustBirthByPK(db(), missing, birth));
    EXPECT_EQ(birth, QDate(2000, 1, 1));
    qint32 serial = 5;
    EXPECT_FALSE(clsCustData::GetCustSerialByCode(db(), QStringLiteral("none"), serial));
    // serial is reset to 0 when no row carries the code.
    EXPECT_EQ(serial, 0);
    QString disease = "d", doc = "d", nurse = "d", mainDoc = "m", vip = "v";
    EXPECT_EQ(clsCustData::GetCustMainDiseaseNoteForDocNoteForNurseByPK(db(), missing, disease, doc,
                                                                        nurse),
              -1);
    EXPECT_EQ(clsCustData::GetCustMainDocVipLevel(db(), missing, mainDoc, vip), -1);
    // 'd' + 'm' shows that the note reader and the doctor reader keep their targets when they
    // return -1.
    EXPECT_EQ(disease + mainDoc, QStringLiteral("dm"));
}

// Closes a copy of the fixture connection; QSqlDatabase copies share one connection, so the rest
// of this test runs on a closed database.
TEST_F(CustData, BrokenConnection) {
    const qint32 pk = fullPatient();
    QSqlDatabase closed = db();
    closed.close();
    EXPECT_EQ(clsCustData::CUST_ValidCustomerPK(closed, pk), -1);
    QString s = "s";
    int n = 3;
    // One string s is bound to every text output; it still being "s" shows that a failed query
    // writes nothing. Most int readers report -2 for this case.
    EXPECT_EQ(clsCustData::GetCustInsuInfoByPK(closed, pk, s, s, s, s, s, s, s, s, s, n, s, s), -2);
    EXPECT_EQ(s, QStringLiteral("s"));
    QString tel = "x", zip = "x", add = "x", cell = "x";
    // Unlike the -2 readers, this one reports -1 and still empties all four outputs.
    EXPECT_EQ(clsCustData::GetCustContactInfoByPK(closed, pk, tel, zip, add, cell), -1);
    EXPECT_EQ(tel + zip + add + cell, QString());
    int boho = 5;
    EXPECT_EQ(clsCustData::GetCustBohoInfoByPk(closed, pk, boho), -2);
    // boho is zeroed even on -2.
    EXPECT_EQ(boho, 0);
    EXPECT_EQ(clsCustData::GetCustNameByPK(closed, pk, s), -2);
    QString d = "d";
    EXPECT_EQ(clsCustData::GetCustMainDocVipLevel(closed, pk, d, d), -2);
    QDate birth;
    EXPECT_FALSE(clsCustData::GetCustBirthByPK(closed, pk, birth));
    // A default-constructed, never-opened QSqlDatabase also gives false.
    EXPECT_FALSE(clsCustData::GetCustCodeBySerial(QSqlDatabase(), pk, s));
}

// boho is nonzero only when insu_type is exactly '보호' and insu_boho_type is exactly '1' to '4'.
// Outer spaces, another type, '5', empty text and Null all give 0, and the reader returns 0 in
// every case.
TEST_F(CustData, MedicalAidClass) {
    struct Case {
        QVariant insuType;
        QVariant bohoType;
        int expected;
    };
    const Case cases[] = {
        {"보호", "1", 1},  {"보호", "2", 2},        {"보호", "3", 3},     {"보호", "4", 4},
        {"보호 ", "3", 0}, {" 보호", "3", 0},       {"보험", "3", 0},     {"보호", "5", 0},
        {"보호", "", 0},   {"보호", QVariant(), 0}, {QVariant(), "1", 0}, {"보호", " 1", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        // Labels each failure with the pair; a Null QVariant prints as empty text.
        SCOPED_TRACE(c.insuType.toString().toStdString() + "/" +
                     c.bohoType.toString().toStdString());
        const auto pk = static_cast<qint32>(
            insert(QStringLiteral("INSERT INTO Customer (insu_type, insu_boho_type) VALUES (?, ?)"),
                   {c.insuType, c.bohoType}));
        // The -9 seed shows that boho is written in the 0 cases too.
        int boho = -9;
        EXPECT_EQ(clsCustData::GetCustBohoInfoByPk(db(), pk, boho), 0);
        EXPECT_EQ(boho, c.expected);
    }
}

TEST_F(CustData, ChartNumbersWithQuotesAndDuplicates) {
    // A chart number containing a single quote must round-trip through every lookup below.
    const qint32 quoted = fullPatient(QStringLiteral("O'Brien-1"));
    qint32 serial = 0;
    EXPECT_TRUE(clsCustData::GetCustSerialByCode(db(), QStringLiteral("O'Brien-1"), serial));
    EXPECT_EQ(serial, quoted);
    QString code, name;
    EXPECT_TRUE(clsCustData::GetCustCodeNameBySerial(db(), quoted, code, name));
    EXPECT_EQ(code, QStringLiteral("O'Brien-1"));
    EXPECT_EQ(name, QStringLiteral("홍길동"));
    EXPECT_TRUE(clsCustData::GetCustCodeBySerial(db(), quoted, code));
    EXPECT_EQ(code, QStringLiteral("O'Brien-1"));
    EXPECT_EQ(clsCustData::CUST_ValidCustomerPK(db(), quoted), 1);

    const qint32 first = barePatient(QStringLiteral("DUP"));
    barePatient(QStringLiteral("DUP"));
    // Two rows share 'DUP'; the lookup returns the key of the first one inserted.
    EXPECT_TRUE(clsCustData::GetCustSerialByCode(db(), QStringLiteral("DUP"), serial));
    EXPECT_EQ(serial, first);
    // This code is looked up as an ordinary chart number, finds no row, and serial is reset to 0.
    EXPECT_FALSE(clsCustData::GetCustSerialByCode(db(), QStringLiteral("' OR '1'='1"), serial));
    EXPECT_EQ(serial, 0);
}
