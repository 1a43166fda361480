/*
 * Checks that SamFileSet turns a claim database and its dictionary into five fixed-width, cp949,
 * CR LF claim files: H010 from K010, and K020.1 to K020.4 from K0201 to K0204. The first test
 * fills a small claim by hand and compares every byte, including padding, truncation of names at a
 * syllable, the order of records and the number formats. The second runs clsEDICheongGu060 from a
 * temporary database to a published claim database and checks the heads of the converted files.
 * The third has one field overflow and checks that the earlier set of files stays untouched, then
 * that a clean rerun replaces all five.
 */
#include "ClaimOutputFixture.h"
#include "claim_output/SamFileSet.h"
#include "claim_output/clsData2SAM.h"
#include "claim_output/clsEDICheongGu060.h"

#include <QTemporaryDir>

using namespace claimtest;

namespace {

// One record line: its fields as written by hand, in cp949, ended by CR LF.
QByteArray line(const QStringList& fields) {
    // Joins the fields with nothing between them, because each field is already padded to its
    // layout width.
    return Cp949::encode(fields.join(QString())) + "\r\n";
}

// Writes the five claim files of a claim database into folder, as the claim-file step does.
bool writeClaimFiles(const QString& database, const QString& dictionary, const QString& folder) {
    // Writes all five files or fails without touching the earlier ones (see the last test).
    return SamFileSet::WriteAll(database, dictionary, folder);
}

} // namespace

TEST(ClaimFiles, SmallClaimWrittenByteForByte) {
    QTemporaryDir dir;
    const QString database = makeFromTemplate(dir.filePath("2004110012BOHUMWON.MDB"));
    const QString dictionary = dir.filePath("EDIDICT060.MDB");
    ASSERT_TRUE(SamDictionary::create(dictionary));
    const QString out = dir.filePath("GEN_IN");
    ASSERT_TRUE(QDir().mkpath(out));
    {
        // The block closes the connection before the files are written, so the writer reads
        // committed rows.
        Db db(database);
        // The amounts add up: 5380 + 12560 = 17940, the total repeated in both sum groups.
        db.exec("INSERT INTO K010 VALUES ('060', '060', '2004110012', 'H010', '4', '12345678', "
                "'1', ' ', ' ', '9', ' ', '9', '200411', 2, 17940, 5380, 12560, 0, 2, 17940, "
                "5380, 0, 12560, 0, '김원장', '김원장', '6501011234567', '', '', "
                "'야간 진료 포함', '20041205', 2200, 100, 10000000, 0)");
        // Statement heads, the second stored first.
        const QString head =
            "INSERT INTO K0201 (청구번호, 명세서일련번호, 서식번호, 요양기관기호, 사업장기호, "
            "의료보호종별구분, 공상등구분, 정액정율구분, 청구구분코드, 세대주성명, 증번호, "
            "수진자성명, 수진자주민등록번호, 총내원일수, 초진횟수, 재진횟수, 내원일, 진료결과, "
            "기본진료약제소계, 진료행위소계, 요양급여비용총액, 본인일부부담금, 청구액, 가산율) "
            "VALUES (?, ?, 'H021', '12345678', ?, '', '', ?, '', ?, ?, ?, ?, ?, ?, ?, ?, '5', ?, "
            "?, ?, ?, ?, ?)";
        // Stored before statement 00001 to check the output is ordered by statement serial; its
        // householder and patient names are too long for their 20-byte fields.
        db.exec(head, {"2004110012", "00002", "", "0", "가나다라마바사아자차카", "",
                       "A가나다라마바사아자차", "3501011234567", 1, 0, 1,
                       "0000000000000000000000000000001", 3500, 1500, 5000, 1500, 3500, 0.0});
        // 정액정율구분 '9' and 가산율 15.0 come out as "9" and " 15" in K020.1.
        db.exec(head, {"2004110012", "00001", "A1234567", "9", "홍길동", "12345678901", "홍길순",
                       "7001012345678", 3, 1, 2, "0101000010000000000000000000000", 10110, 2830,
                       12940, 3880, 9060, 15.0});
        // Stored with 00002 first; K020.2 comes out 00001 first, in stored order within a
        // statement.
        db.exec("INSERT INTO K0202 (청구번호, 명세서일련번호, 상병분류기호, 요양개시일, 상해외인, "
                "특정기호, 진료과목, 요양일수) VALUES "
                "('2004110012', '00002', 'M791', '20041103', '', '', '80', 1), "
                "('2004110012', '00001', 'M545', '20041102', '', 'V008', '80', 3), "
                "('2004110012', '00001', 'S335', '20041102', 'W', '', '80', 3)");
        // 투여횟수 is fixed at 100.0 and comes out as "    100", with no decimal point.
        const QString lineRow =
            "INSERT INTO K0203 (청구번호, 명세서일련번호, 항번호, 목번호, 줄번호, 코드구분, "
            "타입12구분, 코드, 준용명, 변경일자, 투여횟수, 실시횟수, 단가, 금액, 가감등구분) "
            "VALUES ('2004110012', ?, ?, '01', ?, '1', ?, ?, ?, ?, 100.0, ?, ?, ?, '     ')";
        // Treatment lines come by 항번호 and 목번호, not by 줄번호.
        db.exec(lineRow, {"00001", "03", "0001", "2", "40011", blanks(140), blanks(8),
                          static_cast<double>(1.1f), 257300.0, 2830});
        db.exec(lineRow, {"00002", "03", "0001", "2", "J12", "약침술(유사)", "20040101", 1.0,
                          150000.0, 1500});
        // Stored after the 03 line of the same statement; K020.3 puts it first, by 항번호.
        db.exec(lineRow, {"00001", "01", "0002", "1", "10100", blanks(140), blanks(8), 1.0,
                          1011000.0, 10110});
        // Special notes: the statement-level note (줄번호 four blanks) was stored after a
        // line-level note of its statement; the hidden note is sent like the others.
        db.exec("INSERT INTO K0204 (청구번호, 명세서일련번호, 발생단위구분, 줄번호, 특정내역구분, "
                "특정내역, ISHidden) VALUES "
                "('2004110012', '00001', '2', '0001', 'JS009', '침술 10회', '0'), "
                "('2004110012', '00001', '1', '    ', 'MT998', '야간진료' || char(13, 10) || "
                "'포함', '0'), "
                "('2004110012', '00001', '2', '0001', 'JS010', '두번째', '0'), "
                "('2004110012', '00002', '1', '    ', 'MT998', '', '1')");
    }
    // Earlier files do not exist here, so all five are written fresh.
    ASSERT_TRUE(writeClaimFiles(database, dictionary, out));

    // H010, worked out field by field from the layout of K010.
    const QByteArray h010 = line({
        "060",        "060",         "2004110012",
        "H010",       "4",           "12345678",
        "1",          " ",           " ",
        "9",          " ",           "9",
        "200411",     "    2",       "     17940",
        "      5380", "      12560", "         0", // sums
        "    2",      "     17940",  "      5380",
        "         0", "      12560", "         0", // 계
        "김원장    ", "김원장    ",  "6501011234567",
        blanks(30),   blanks(5),     "야간 진료 포함" + blanks(686),
        "20041205",   " 2200",       "  100",
        "10000000",   "          0",
    });
    // H010's widths add up to 948: the name field starts at 143, then 10 + 10 + 13 + 30 + 5 + 700
    // + 8 + 5 + 5 + 8 + 11; the 2 is CR LF.
    EXPECT_EQ(h010.size(), 948 + 2);
    const QByteArray h010File = readFile(QDir(out).filePath("H010"));
    EXPECT_EQ(h010File, h010);
    // The claimant's name in cp949, two bytes a syllable, where the layout puts it.
    EXPECT_EQ(h010File.mid(143, 10), QByteArray("\xB1\xE8\xBF\xF8\xC0\xE5    "));

    // Statement 00001 first despite being stored second; 사업장기호 '' becomes blanks(8) in the second
    // record, and each name is padded with blanks to 20 bytes, e.g. 6 bytes of 홍길동 + 14.
    const QByteArray k0201 = line({"2004110012",
                                   "00001",
                                   "H021",
                                   "12345678",
                                   "A1234567",
                                   " ",
                                   " ",
                                   "9",
                                   " ",
                                   blanks(7),
                                   blanks(5),
                                   blanks(2),
                                   blanks(8),
                                   "홍길동" + blanks(14),
                                   "12345678901" + blanks(9),
                                   "홍길순" + blanks(14),
                                   blanks(20),
                                   "7001012345678",
                                   "    0",
                                   "    0",
                                   "    3",
                                   "    1",
                                   "    2",
                                   "    0",
                                   "    0",
                                   "0101000010000000000000000000000",
                                   "5",
                                   "     10110",
                                   "      2830",
                                   "         0",
                                   "     12940",
                                   "      3880",
                                   "       9060",
                                   "         0",
                                   "         0",
                                   " 15"}) +
                             line({"2004110012",
                                   "00002",
                                   "H021",
                                   "12345678",
                                   blanks(8),
                                   " ",
                                   " ",
                                   "0",
                                   " ",
                                   blanks(7),
                                   blanks(5),
                                   blanks(2),
                                   blanks(8),
                                   "가나다라마바사아자차", // 22 bytes cut to 20
                                   blanks(20),
                                   "A가나다라마바사아자 ", // 21 bytes: the half syllable is a blank
                                   blanks(20),
                                   "3501011234567",
                                   "    0",
                                   "    0",
                                   "    1",
                                   "    0",
                                   "    1",
                                   "    0",
                                   "    0",
                                   "0000000000000000000000000000001",
                                   "5",
                                   "      3500",
                                   "      1500",
                                   "         0",
                                   "      5000",
                                   "      1500",
                                   "       3500",
                                   "         0",
                                   "         0",
                                   "  0"});
    // Only the K020.1 record in each statement line ends with an 11-wide claim amount.
    EXPECT_EQ(readFile(QDir(out).filePath("K020.1")), k0201);

    // Records are in statement order: 00001's two diseases, then 00002's.
    const QByteArray k0202 =
        line({"2004110012", "00001", "M545  ", "20041102", " ", "V008", "80", "    3"}) +
        line({"2004110012", "00001", "S335  ", "20041102", "W", "    ", "80", "    3"}) +
        line({"2004110012", "00002", "M791  ", "20041103", " ", "    ", "80", "    1"});
    // 상병분류기호 is padded to 6 and an empty 특정기호 to four blanks.
    EXPECT_EQ(readFile(QDir(out).filePath("K020.2")), k0202);

    // Within 00001, 항번호 01 precedes 03 although 03 was stored first; 코드 is padded to 9.
    const QByteArray k0203 =
        line({"2004110012", "00001", "01", "01", "0002", "1", "1", "10100    ", blanks(140),
              blanks(8), "    100", "    1", "   1011000", "      10110", "     "}) +
        line({"2004110012", "00001", "03", "01", "0001", "1", "2", "40011    ", blanks(140),
              blanks(8), "    100", "  1.1", "    257300", "       2830", "     "}) +
        line({"2004110012", "00002", "03", "01", "0001", "1", "2", "J12      ",
              "약침술(유사)" + blanks(128), "20040101", "    100", "    1", "    150000",
              "       1500", "     "});
    // The text column takes 140 bytes: 약침술(유사) is 12 bytes in cp949 and 128 blanks.
    EXPECT_EQ(readFile(QDir(out).filePath("K020.3")), k0203);

    // Each note is padded to 700 bytes: 야간진료 포함 is 13 bytes + 687, 침술 10회 is 9 + 691; its CR LF
    // became a single space.
    const QByteArray k0204 =
        line({"2004110012", "00001", "1", "    ", "MT998", "야간진료 포함" + blanks(687)}) +
        line({"2004110012", "00001", "2", "0001", "JS009", "침술 10회" + blanks(691)}) +
        line({"2004110012", "00001", "2", "0001", "JS010", "두번째" + blanks(694)}) +
        line({"2004110012", "00002", "1", "    ", "MT998", blanks(700)});
    // The statement-level MT998 note comes before the line notes stored ahead of it, and the
    // hidden, empty note still yields 700 blanks.
    EXPECT_EQ(readFile(QDir(out).filePath("K020.4")), k0204);
}

// From a temporary claim database through the claim-database writer to the five files.
TEST(ClaimFiles, WriterOutputConvertsToTheFiveFiles) {
    // Works under a temporary home with the component files installed, since the writer finds its
    // template and folders there.
    TempHome home;
    installComponentFiles(home);
    ASSERT_TRUE(ComponentHome::makePrivateFolder(home.file("EDI_DATA_060")));
    const QString tempPath = makeFromTemplate(home.file("EDI_DATA_060/EDITEMP.MDB"));
    Db temp(tempPath);
    // Statement 00001 has EDI_Select 0 and must not reach the claim files.
    temp.exec("INSERT INTO K0201 (명세서일련번호, 수진자성명, EDI_Customer_PK, EDI_Calcu_Type, "
              "EDI_Select, 요양급여비용총액, 본인일부부담금, 청구액) VALUES "
              "('00001', '빠짐', 1, '1', 0, 1, 1, 1), ('00002', '홍길순', 2, '1', 1, 12940, "
              "3880, 9060)");
    temp.exec("INSERT INTO K0202 (명세서일련번호, 상병분류기호) VALUES ('00002', 'M545')");
    temp.exec("INSERT INTO K0203 (명세서일련번호, 줄번호, 코드, 금액) VALUES "
              "('00002', '0001', '10100', 10110)");

    // Each step needs the one before it: file name, empty database, connection, copy of the
    // temporary rows, K010, writer's info, then publish.
    clsEDICheongGu060 writer;
    writer.EC_SetYearMonthSerial(2004, 11, 12, 0, 0);
    ASSERT_TRUE(writer.EC_SetDataBaseFileName());
    ASSERT_TRUE(writer.EC_CreateEDIDataBase());
    ASSERT_TRUE(writer.EC_CreateConnect());
    ASSERT_TRUE(writer.EC_CopyTemp2CheongGu(temp.db()));
    ASSERT_TRUE(writer.EC_MakeK010());
    ASSERT_TRUE(writer.EC_RefillWriteInfo(12, "12345678", "김원장", "김원장", "650101-1234567",
                                          QDate(2004, 12, 5), 22, 1, 1.0, 0, "", "", ""));
    ASSERT_TRUE(writer.EC_PublishDataBase()) << writer.EC_LastError().toStdString();
    // The published file, not the temporary one, is what gets converted.
    const QString database = writer.EC_GetDataBaseFileName();

    const QString out = home.file("GEN_IN");
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_TRUE(writeClaimFiles(database, home.file("EDIDICT060.MDB"), out));
    // Splitting at '\n' gives the record and an empty tail after the final line end.
    const QList<QByteArray> h010 = readFile(QDir(out).filePath("H010")).split('\n');
    ASSERT_EQ(h010.size(), 2);
    EXPECT_TRUE(h010.at(0).startsWith("0600602004110012H010412345678"));
    // 948 + 1 because splitting at '\n' leaves each record's '\r'.
    EXPECT_EQ(h010.at(0).size(), 948 + 1);
    const QByteArray k0201 = readFile(QDir(out).filePath("K020.1"));
    // 서식번호 is four blanks here, since the temporary rows set none.
    EXPECT_TRUE(k0201.startsWith("200411001200001    12345678")) << k0201.left(30).toStdString();
    // One line end, so one statement: the one left out is absent.
    EXPECT_EQ(k0201.count('\n'), 1) << "the statement left out is not claimed";
    EXPECT_TRUE(readFile(QDir(out).filePath("K020.2")).startsWith("200411001200001M545  "));
    EXPECT_TRUE(readFile(QDir(out).filePath("K020.3")).startsWith("200411001200001"));
    // No K0204 rows, so K020.4 exists but is empty.
    EXPECT_EQ(readFile(QDir(out).filePath("K020.4")), QByteArray());
}

TEST(ClaimFiles, AFailedFileLeavesTheEarlierClaimsFilesAsTheyWere) {
    QTemporaryDir dir;
    const QString database = makeFromTemplate(dir.filePath("2004110012BOHUMWON.MDB"));
    const QString dictionary = dir.filePath("EDIDICT060.MDB");
    ASSERT_TRUE(SamDictionary::create(dictionary));
    const QString out = dir.filePath("GEN_IN");
    ASSERT_TRUE(QDir().mkpath(out));
    // Earlier claim files that a failed write must not replace.
    for (const SamFileSet::ClaimFile& f : SamFileSet::Files())
        writeFile(QDir(out).filePath(f.file), "earlier claim " + f.file.toUtf8());
    {
        Db db(database);
        db.exec("INSERT INTO K010 (청구번호) VALUES ('2004110012')");
        // A 12-digit amount overflows the 10-wide 금액 field of K020.3.
        db.exec("INSERT INTO K0203 (청구번호, 금액) VALUES ('2004110012', 123456789012)");
    }
    QString failed;
    // failed receives the name of the file that could not be made.
    EXPECT_FALSE(SamFileSet::WriteAll(database, dictionary, out, &failed));
    EXPECT_EQ(failed, "K020.3") << "an amount wider than its field";
    // Counting hidden files too shows no part-written file was left behind.
    QStringList left = QDir(out).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{"H010", "K020.1", "K020.2", "K020.3", "K020.4"}));
    for (const SamFileSet::ClaimFile& f : SamFileSet::Files())
        EXPECT_EQ(readFile(QDir(out).filePath(f.file)), "earlier claim " + f.file.toUtf8());

    {
        Db db(database);
        // Without the overflowing row, the same write must succeed.
        db.exec("DELETE FROM K0203");
    }
    ASSERT_TRUE(SamFileSet::WriteAll(database, dictionary, out, &failed));
    // Only 청구번호 is set, so the two 3-byte fields before it are six blanks.
    EXPECT_TRUE(readFile(QDir(out).filePath("H010")).startsWith("      2004110012"));
    EXPECT_EQ(readFile(QDir(out).filePath("K020.3")), QByteArray());
    // Exactly five files, so the rerun left no extra file.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 5);
}
