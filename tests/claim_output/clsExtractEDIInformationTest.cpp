/*
 * Checks clsExtractEDIInformation's three readers of a claim database. ExtractOldEDIInformation is
 * expected to split a file name of ten digits, an insurance part, a kind part and ".MDB" into its
 * parts, and then read the claim-sheet figures. ExtractOldEDIInformationOfBohum and
 * ExtractOldEDIInformationOfBoho each total the statements of two groups. ExtractFixture builds a
 * database at a parseable name and fills its K010 and K0201 tables with known rows. Each test
 * compares the outputs with figures traced from those rows.
 */
#include "claim_output/clsExtractEDIInformation.h"
#include "ClaimOutputFixture.h"

#include <QTemporaryDir>

using namespace claimtest;

namespace {

// The name parts from one call; result starts at 99, a value no case expects.
struct Parsed {
    int result = 99;
    QString number, insurance, kind;
};

// Runs the full reader on a path and throws away the figure outputs. They start at 5 and "x" only
// so the call has somewhere to write. Only the return value and the three name parts are compared.
Parsed parse(const QString& path) {
    clsExtractEDIInformation x;
    Parsed p;
    qint32 a = 5, b = 5, c = 5, d = 5;
    QString e = "x", f = "x", g = "x", h = "x";
    p.result =
        x.ExtractOldEDIInformation(path, p.number, p.insurance, p.kind, a, b, c, d, e, f, g, h);
    return p;
}

} // namespace

TEST(clsExtractEDIInformation, RecognisesClaimDataBaseNames) {
    struct Case {
        QString path;
        int result;
        const char* number;
        const char* insurance;
        const char* kind;
    };
    // A name must be upper case, end exactly in ".MDB" and start with exactly ten digits. The
    // failing cases show the number is still cut from the first ten digits when the rest of the
    // name fails: "20041000011BOHUMWON.MDB" gives "2004100001" and -1.
    const Case cases[] = {
        {"2004100001BOHUMWON.MDB", 0, "2004100001", "보험", "원청구"},
        {"2004100002BOHONUWON.MDB", 0, "2004100002", "보호", "누락분"},
        {"2004100003BOHUMBO.MDB", 0, "2004100003", "보험", "보완"},
        {"2004100004BOHOCHU.MDB", 0, "2004100004", "보호", "추가"},
        {"/home/clinic/2004/EDI_DATA_060/2004100001BOHOWON.MDB", 0, "2004100001", "보호", "원청구"},
        {"EDITEMP.MDB", -1, "", "", ""},
        {"2004100001bohumwon.mdb", -1, "2004100001", "", ""},
        {"2004100001BOHUMWON.MDB.bak", -1, "2004100001", "", ""},
        {"20041000011BOHUMWON.MDB", -1, "2004100001", "", ""},
        // Only the platform's separator splits folders.
        {"C:\\EDI_DATA_060\\2004100001BOHUMWON.MDB", -1, "", "", ""},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.path);
        EXPECT_EQ(p.result, c.result) << c.path.toStdString();
        EXPECT_EQ(p.number, QString::fromUtf8(c.number)) << c.path.toStdString();
        EXPECT_EQ(p.insurance, QString::fromUtf8(c.insurance)) << c.path.toStdString();
        EXPECT_EQ(p.kind, QString::fromUtf8(c.kind)) << c.path.toStdString();
    }
}

namespace {

class ExtractFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The name has ten digits, BOHUM and WON, so its parts parse and the figures are read from
        // this file.
        path = makeFromTemplate(dir.filePath("2004110012BOHUMWON.MDB"));
        Db db(path);
        // One claim-sheet row in stored form: days, doctors and the index are scaled integers, and
        // 청구일자 is yyyyMMdd.
        db.exec("INSERT INTO K010 (건수, 요양급여비용총액, 본인일부부담금, 청구액, 진료일수, "
                "진료의사수, 차등지수, 차등수가청구액, 청구인성명, 청구일자) VALUES "
                "(3, 30000, 9000, 21000, 2550, 300, 9876543, 1234560, '김원장', '20041105')");
        // Five statements. The first column picks the group for one reader and the second column
        // for the other; '8' belongs to neither.
        db.exec("INSERT INTO K0201 (정액정율구분, 의료보호종별구분, 요양급여비용총액, 청구액) "
                "VALUES ('9', '', 10000, 7000), ('9', '', 12000, 8400), ('0', '', 8000, 5600), "
                "('', '1', 4000, 4000), ('', '8', 100, 100)");
    }

    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST_F(ExtractFixture, ReadsTheClaimSheetFigures) {
    clsExtractEDIInformation x;
    QString number, insurance, kind, days, doctors, jisu, chadung;
    qint32 count = -1, total = -1, bonin = -1, cheonggu = -1;
    ASSERT_EQ(x.ExtractOldEDIInformation(path, number, insurance, kind, count, total, bonin,
                                         cheonggu, days, doctors, jisu, chadung),
              0);
    EXPECT_EQ(number, "2004110012");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(total, 30000);
    EXPECT_EQ(bonin, 9000);
    EXPECT_EQ(cheonggu, 21000);
    // 2550 read as hundredths gives "25.5" and 300 gives "3"; 9876543 divided by 10,000,000 gives
    // "0.9876543".
    EXPECT_EQ(days, "25.5");
    EXPECT_EQ(doctors, "3");
    EXPECT_EQ(jisu, "0.9876543");
    EXPECT_EQ(chadung, "1234560");

    // Another file with a claim database name but no claim sheet: nothing of the first file's
    // figures stays in the outputs.
    const QString empty = makeFromTemplate(dir.filePath("2004110013BOHOBO.MDB"));
    ASSERT_EQ(x.ExtractOldEDIInformation(empty, number, insurance, kind, count, total, bonin,
                                         cheonggu, days, doctors, jisu, chadung),
              0);
    EXPECT_EQ(number, "2004110013");
    EXPECT_EQ(insurance, "보호");
    // Figures are reset to 0 and texts to empty rather than kept from the first call, and the call
    // still returns 0.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(cheonggu, 0);
    EXPECT_EQ(days, "");
    EXPECT_EQ(chadung, "");

    // A missing file with a claim database name still gives its name's parts.
    ASSERT_EQ(x.ExtractOldEDIInformation(dir.filePath("2004110014BOHUMCHU.MDB"), number, insurance,
                                         kind, count, total, bonin, cheonggu, days, doctors, jisu,
                                         chadung),
              0);
    EXPECT_EQ(kind, "추가");
    EXPECT_EQ(count, 0);
    // The reader must not create the file it was asked to open.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("2004110014BOHUMCHU.MDB")));
}

TEST_F(ExtractFixture, GroupTotalsOfBothInsuranceKinds) {
    clsExtractEDIInformation x;
    QString person, date;
    int c1 = -1, c2 = -1;
    qint32 j1 = -1, k1 = -1, j2 = -1, k2 = -1;
    EXPECT_EQ(x.ExtractOldEDIInformationOfBohum(path, person, date, c1, j1, k1, c2, j2, k2), 0);
    EXPECT_EQ(person, "김원장");
    // The yyyyMMdd date 20041105 comes back in the 년/월/일 form, with the day kept at two digits.
    EXPECT_EQ(date, "2004년 11월 05일");
    // The rows marked '9' give count 2, 10000+12000 = 22000 and 7000+8400 = 15400. The one row
    // marked '0' gives 1, 8000 and 5600.
    EXPECT_EQ((QList<qint32>{c1, j1, k1, c2, j2, k2}),
              (QList<qint32>{2, 22000, 15400, 1, 8000, 5600}));

    EXPECT_EQ(x.ExtractOldEDIInformationOfBoho(path, person, date, c1, j1, k1, c2, j2, k2), 0);
    // 2종장애 ("8") falls in neither group; no 2종 statement gives count and sums 0.
    EXPECT_EQ((QList<qint32>{c1, j1, k1, c2, j2, k2}), (QList<qint32>{1, 4000, 4000, 0, 0, 0}));

    // A missing file is not an error: it returns 0, with name and date emptied and all six figures
    // zeroed.
    EXPECT_EQ(x.ExtractOldEDIInformationOfBoho(dir.filePath("missing.MDB"), person, date, c1, j1,
                                               k1, c2, j2, k2),
              0);
    EXPECT_EQ(person, "");
    EXPECT_EQ(date, "");
    EXPECT_EQ((QList<qint32>{c1, j1, k1, c2, j2, k2}), (QList<qint32>{0, 0, 0, 0, 0, 0}));
}
