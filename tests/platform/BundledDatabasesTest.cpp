/*
 * Checks how bundled SQL scripts become SQLite databases, and how the claim template and
 * dictionary are made and kept in the component folder. createFromScript builds a database from a
 * named script, and the tests read it back: every table and column the module's statements name
 * must exist, the template tables must keep their column order and the claim-file layout fields
 * must lead their tables. ensureTemplate makes a missing template, leaves a sound one byte for
 * byte, and sets a damaged one aside with its journal before rebuilding it and telling the clerk
 * once. Special disks pin how a shortage of free entries, refused modes and append-losing FAT
 * mounts are reported, and that no part file is left behind.
 */
#include "platform/BundledDatabases.h"
#include "claim_output/SamDictionary.h"
#include "platform/ComponentHome.h"
#include "platform/FileCause.h"
#include "platform/SqlUtil.h"
#include "support/FatDisk.h"
#include "support/ModeRefusal.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace {

// The five scripts the first test builds; kNamed below also refers to its tables by these script
// names, and the first test checks that an unknown script name gives empty text.
const char* const kScripts[] = {"schema/master.sql", "schema/insupx.sql", "schema/insuuspx.sql",
                                "schema/edihistory.sql", "template/EDISTRCT060.sql"};

// One table of a script and the columns that must exist in it. Columns are compared lower-cased,
// so only the spelling has to match, not the case. An empty list checks only that the table
// exists.
struct NamedColumns {
    const char* script;
    const char* table;
    std::vector<const char*> columns;
};

// Every table and column that the module's statements name, per database script. A schema that
// drops or renames one of these breaks a statement somewhere; keys and host placeholders of our
// own that no statement reads are left out.
const std::vector<NamedColumns> kNamed = {
    // schema/master.sql
    {"schema/master.sql",
     "Customer",
     {"Customer_PK",
      "sn",
      "name",
      "ssn1",
      "ssn2",
      "sex",
      "birth",
      "solar",
      "zipcode",
      "address",
      "tel",
      "cell",
      "reg_date",
      "reserve",
      "recent",
      "insu_type",
      "insu_boho_type",
      "insu_symbol",
      "insu_no",
      "insu_owner",
      "insu_name",
      "insu_relation",
      "insu_new",
      "const4",
      "const8",
      "constungibefore",
      "constungiafter",
      "bloodtype",
      "bloodpressuremax",
      "bloodpressuremin",
      "pulse",
      "height",
      "weight",
      "bodystyle",
      "MAINDISEASE",
      "NOTEFORDOC",
      "NOTEFORNURSE",
      "MainDoctor",
      "VIP",
      "SUGGEST",
      "JOB",
      "regFamily"}},
    {"schema/master.sql",
     "Receipt",
     {"Receipt_PK",   "Customer_PK",    "Customer_Name",  "TxDate",
      "Bonin_Money",  "CheongGu_Money", "Handicap_Money", "General_Money",
      "Calcu_NotAdd", "Calcu_Add",      "Calcu_Type",     "HandWrite",
      "SN",           "v_Bonin",        "v_CheongGu",     "v_Handicap",
      "v_NotAdd",     "v_Add",          "v_CalcuType",    "i_Bonin",
      "i_CheongGu",   "i_Handicap",     "i_NotAdd",       "i_Add",
      "i_CalcuType",  "VERSION",        "MisuMoney"}},
    {"schema/master.sql",
     "Detail",
     {"Detail_PK",    "Customer_PK", "SN",        "TxDate",  "TxTime",  "TxItem",
      "DxName",       "PxCode",      "PxName",    "TxCount", "InsuYes", "InsuDone",
      "TxDoctor",     "InsuCode",    "IsDrug",    "TxMoney", "DayTu",   "ChimETCTag",
      "BoninPercent", "IsYakChim",   "ChupSu",    "PakSu",   "Weight",  "ETCNote",
      "EatDirection", "PrintNote1",  "PrintNote2"}},
    {"schema/master.sql",
     "SubDetail",
     {"Detail_PK", "Customer_PK", "DrugName", "DrugWeight", "DrugUnit", "DrugHand", "PointName",
      "PointBosa"}},
    {"schema/master.sql", "EDINote", {"Customer_PK", "Year", "Month", "EDINote"}},
    {"schema/master.sql",
     "t_InsuDisease",
     {"IDX_PK", "IDX_Customer_PK", "IDX_Year", "IDX_Month", "IDX_DxName", "IDX_DxCode",
      "IDX_DxKwaMok", "IDX_TukJung", "IDX_SangHae", "IDX_StartDate", "IDX_DateCount", "IDX_Main",
      "IDX_Order"}},
    {"schema/master.sql", "t_HospSetup", {"HS_KEY", "HS_Value"}},
    {"schema/master.sql", "DetailComment", {"Customer_PK", "TxDate", "Comment1", "Comment2"}},
    {"schema/master.sql",
     "DetailPicture",
     {"Customer_PK", "TxDate", "Picture1", "Picture2", "Picture3", "Picture4", "Picture5",
      "Picture6", "Picture7", "Picture8"}},
    {"schema/master.sql",
     "ChartImage",
     {"Image_PK", "Customer_PK", "CreateDate", "CreatImage", "CreatAnnot"}},
    {"schema/master.sql", "Transaction_TB", {"trans_Customer_PK"}},
    {"schema/master.sql", "Reservation", {"Res_Customer_PK"}},
    // schema/insupx.sql
    {"schema/insupx.sql",
     "InsuDisease",
     {"DxCode", "DxName", "DxNameHanJa", "IsInvalidInsu", "JinRyoKwaMok", "AnWa", "BiGang",
      "BokGang", "KwanJeol", "ChukChu", "TuJa"}},
    {"schema/insupx.sql",
     "InsuDiseaseOld",
     {"DxCode", "AnWa", "BiGang", "BokGang", "KwanJeol", "ChukChu", "TuJa"}},
    {"schema/insupx.sql", "InsuPoint", {"Point_PK", "PointName", "PointCode"}},
    {"schema/insupx.sql", "InsuKeongHeol2Point", {"PointNo", "Part", "경혈", "구분"}},
    {"schema/insupx.sql", "InsuDisease2Point", {"PointNo", "Id", "DxCode"}},
    {"schema/insupx.sql", "InsuDisease2PointOld", {"PointNo", "Id", "DxCode"}},
    {"schema/insupx.sql", "InsuPx", {"PxCode", "PxName", "IsDrug"}},
    {"schema/insupx.sql", "InsuDisease2Px", {"PxCode", "DxCode"}},
    {"schema/insupx.sql", "InsuSanjung", {"Code", "TxMoney", "StartDate", "EndDate"}},
    {"schema/insupx.sql", "InsuYakSanjung", {"CODE", "TxMoney", "StartDate", "EndDate"}},
    {"schema/insupx.sql", "SemiInsuSanjung", {"Code", "TxMoney", "StartDate", "EndDate"}},
    {"schema/insupx.sql", "TreatMaterial", {"CODE", "Name", "TxMoney", "STARTDATE", "ENDDATE"}},
    {"schema/insupx.sql", "VERSION", {"VERSION"}},
    {"schema/insupx.sql", "InsuYakEx", {"ExCode", "ExName", "ExDanga", "ExRatio"}},
    {"schema/insupx.sql", "InsuYakBaseDefi", {"CODE", "ExCode", "ExName", "ILTu", "SortOrder"}},
    // schema/insuuspx.sql
    {"schema/insuuspx.sql",
     "t_JunYong",
     {"JY_Serial", "JY_Name", "JY_Sanchul", "JY_12Gubun", "JY_Hang", "JY_Mok", "JY_Danga",
      "JY_Invisible"}},
    {"schema/insuuspx.sql",
     "UsPxMaster",
     {"UsPxSerial", "UsPxName", "TxMoney", "Gubun", "UsPxNote", "BasePxCode", "Invisible"}},
    {"schema/insuuspx.sql", "UsPxDefi", {"UsPxSerial", "ExCode", "ExName", "ILTu", "SortOrder"}},
    // schema/edihistory.sql
    {"schema/edihistory.sql",
     "EDIHistory",
     {"YearNum", "MonthNum", "SerialKey", "InsuType", "CheongGuType", "BalSong", "JeobSu",
      "SimKyeol"}},
    // template/EDISTRCT060.sql
    {"template/EDISTRCT060.sql",
     "K010",
     {"서식버전",
      "명세서서식버전",
      "청구번호",
      "서식번호",
      "보험자종별구분",
      "요양기관기호",
      "수신기관",
      "청구구분",
      "청구단위구분",
      "진료구분",
      "진료분야구분",
      "진료형태",
      "진료년월",
      "건수",
      "요양급여비용총액",
      "본인일부부담금",
      "청구액",
      "장애인의료비",
      "건수계",
      "요양급여비용총계",
      "본인일부부담금계",
      "본인부담상한액초과금",
      "청구액계",
      "장애인의료비계",
      "청구인성명",
      "작성자성명",
      "작성자주민등록번호",
      "검사승인번호",
      "대행청구단체",
      "참조란",
      "청구일자",
      "진료일수",
      "진료의사수",
      "차등지수",
      "차등수가청구액"}},
    {"template/EDISTRCT060.sql",
     "K0201",
     {"청구번호",
      "명세서일련번호",
      "서식번호",
      "요양기관기호",
      "사업장기호",
      "의료보호종별구분",
      "공상등구분",
      "정액정율구분",
      "청구구분코드",
      "청구구분접수번호",
      "청구구분명세서일련번호",
      "청구구분사유코드",
      "청구구분입원개시일",
      "세대주성명",
      "증번호",
      "수진자성명",
      "의료보호기관승인번호",
      "수진자주민등록번호",
      "당월요양일수",
      "입원일수",
      "총내원일수",
      "초진횟수",
      "재진횟수",
      "초진야간공휴횟수",
      "재진야간공휴횟수",
      "내원일",
      "진료결과",
      "기본진료약제소계",
      "진료행위소계",
      "가산금액",
      "요양급여비용총액",
      "본인일부부담금",
      "청구액",
      "대불신청금",
      "장애인의료비",
      "가산율",
      "참조란",
      "EDI_Order",
      "EDI_Customer_PK",
      "EDI_Calcu_Type",
      "EDI_Select",
      "Treat_Type"}},
    {"template/EDISTRCT060.sql",
     "K0202",
     {"청구번호", "명세서일련번호", "상병분류기호", "요양개시일", "상해외인", "특정기호",
      "진료과목", "요양일수", "DxName", "Calcu_Type", "Treat_Type"}},
    {"template/EDISTRCT060.sql",
     "K0203",
     {"청구번호", "명세서일련번호", "항번호", "목번호", "줄번호", "코드구분", "타입12구분", "코드",
      "준용명", "변경일자", "투여횟수", "실시횟수", "단가", "금액", "가감등구분", "확인코드",
      "PxName", "ContentsName", "Treat_Type"}},
    {"template/EDISTRCT060.sql",
     "K0203_C",
     {"청구번호", "명세서일련번호", "항번호", "목번호", "줄번호", "코드구분", "타입12구분", "코드",
      "준용명", "변경일자", "투여횟수", "실시횟수", "단가", "금액", "가감등구분", "확인코드",
      "PxName", "ContentsName", "Treat_Type"}},
    {"template/EDISTRCT060.sql",
     "K0204",
     {"청구번호", "명세서일련번호", "발생단위구분", "줄번호", "특정내역구분", "특정내역", "ISAuto",
      "ISHidden", "K0204_PK"}},
    {"template/EDISTRCT060.sql",
     "T_Alpha",
     {"Customer_PK", "Calcu_Type", "TxDate", "Treat_Type", "Bonin_Money", "CheongGu_Money",
      "Handicap_Money", "Calcu_NotAdd", "Calcu_Add", "TxCount", "TxTime"}},
    {"template/EDISTRCT060.sql",
     "T_Beta",
     {"Customer_PK", "Calcu_Type", "TxDate", "Treat_Type", "DxName", "DxCode", "JinRyoKwaMok"}},
    {"template/EDISTRCT060.sql",
     "T_Gamma",
     {"Customer_PK",  "Calcu_Type",   "TxDate",    "Detail_PK", "InsuYes",  "InsuCode",
      "DxName",       "PxName",       "TxCount",   "DAYTU",     "IsDrug",   "TxMoney",
      "ContentsName", "ContentsCode", "항번호",    "목번호",    "코드구분", "타입12구분",
      "TxTime",       "BoninPercent", "Treat_Type"}},
    {"template/EDISTRCT060.sql",
     "T_Master",
     {"Customer_PK", "sn", "name", "ssn1", "ssn2", "insu_symbol", "insu_name", "insu_no",
      "insu_owner", "insu_new", "insu_type", "insu_boho_type", "EDI_OrderKey"}},
    {"template/EDISTRCT060.sql", "T_Version", {}},
};

// The claim tables of the template with their columns in the fixed order: the claim-database
// writer copies rows by position, so a column may only ever be appended.
const std::vector<std::pair<const char*, std::vector<const char*>>> kTemplateOrder = {
    {"K010",
     {"서식버전",
      "명세서서식버전",
      "청구번호",
      "서식번호",
      "보험자종별구분",
      "요양기관기호",
      "수신기관",
      "청구구분",
      "청구단위구분",
      "진료구분",
      "진료분야구분",
      "진료형태",
      "진료년월",
      "건수",
      "요양급여비용총액",
      "본인일부부담금",
      "청구액",
      "장애인의료비",
      "건수계",
      "요양급여비용총계",
      "본인일부부담금계",
      "본인부담상한액초과금",
      "청구액계",
      "장애인의료비계",
      "청구인성명",
      "작성자성명",
      "작성자주민등록번호",
      "검사승인번호",
      "대행청구단체",
      "참조란",
      "청구일자",
      "진료일수",
      "진료의사수",
      "차등지수",
      "차등수가청구액"}},
    {"K0201",
     {"청구번호",
      "명세서일련번호",
      "서식번호",
      "요양기관기호",
      "사업장기호",
      "의료보호종별구분",
      "공상등구분",
      "정액정율구분",
      "청구구분코드",
      "청구구분접수번호",
      "청구구분명세서일련번호",
      "청구구분사유코드",
      "청구구분입원개시일",
      "세대주성명",
      "증번호",
      "수진자성명",
      "의료보호기관승인번호",
      "수진자주민등록번호",
      "당월요양일수",
      "입원일수",
      "총내원일수",
      "초진횟수",
      "재진횟수",
      "초진야간공휴횟수",
      "재진야간공휴횟수",
      "내원일",
      "진료결과",
      "기본진료약제소계",
      "진료행위소계",
      "가산금액",
      "요양급여비용총액",
      "본인일부부담금",
      "청구액",
      "대불신청금",
      "장애인의료비",
      "가산율",
      "참조란",
      "EDI_Order",
      "EDI_Customer_PK",
      "EDI_Calcu_Type",
      "EDI_Select",
      "Treat_Type"}},
    {"K0202",
     {"청구번호", "명세서일련번호", "상병분류기호", "요양개시일", "상해외인", "특정기호",
      "진료과목", "요양일수", "DxName", "Calcu_Type", "Treat_Type"}},
    {"K0203",
     {"청구번호", "명세서일련번호", "항번호", "목번호", "줄번호", "코드구분", "타입12구분", "코드",
      "준용명", "변경일자", "투여횟수", "실시횟수", "단가", "금액", "가감등구분", "확인코드",
      "PxName", "ContentsName", "Treat_Type"}},
    {"K0203_C",
     {"청구번호", "명세서일련번호", "항번호", "목번호", "줄번호", "코드구분", "타입12구분", "코드",
      "준용명", "변경일자", "투여횟수", "실시횟수", "단가", "금액", "가감등구분", "확인코드",
      "PxName", "ContentsName", "Treat_Type"}},
    {"K0204",
     {"청구번호", "명세서일련번호", "발생단위구분", "줄번호", "특정내역구분", "특정내역", "ISAuto",
      "ISHidden", "K0204_PK"}},
    {"T_Alpha",
     {"Customer_PK", "Calcu_Type", "TxDate", "Treat_Type", "Bonin_Money", "CheongGu_Money",
      "Handicap_Money", "Calcu_NotAdd", "Calcu_Add", "TxCount", "TxTime"}},
    {"T_Beta",
     {"Customer_PK", "Calcu_Type", "TxDate", "Treat_Type", "DxName", "DxCode", "JinRyoKwaMok"}},
    {"T_Gamma", {"Customer_PK",  "Calcu_Type",   "TxDate",    "Detail_PK", "InsuYes",  "InsuCode",
                 "DxName",       "PxName",       "TxCount",   "DAYTU",     "IsDrug",   "TxMoney",
                 "ContentsName", "ContentsCode", "항번호",    "목번호",    "코드구분", "타입12구분",
                 "TxTime",       "BoninPercent", "Treat_Type"}},
    {"T_Master",
     {"Customer_PK", "sn", "name", "ssn1", "ssn2", "insu_symbol", "insu_name", "insu_no",
      "insu_owner", "insu_new", "insu_type", "insu_boho_type", "EDI_OrderKey"}},
    {"T_Version", {"FormVersion", "Revision", "Note"}},
};

// The record layouts of the five claim files (file, table, field order, field name, type,
// length), the source of the claim-file dictionary.
QString claimFileLayouts() {
    // Read from the source tree rather than from the bundle. A file that cannot be opened gives an
    // empty string, which then fails the header check of the test that reads it.
    QFile f(sourceDir() + QStringLiteral("/data/claim-file-layouts.csv"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A database built from a bundled script in a private temporary folder, opened for reading.
class BuiltDatabase {
public:
    // Builds into a fresh QTemporaryDir, so every instance has its own file. The connection is
    // opened only when the script ran, and error() keeps createFromScript's text for assertion
    // messages.
    explicit BuiltDatabase(const QString& script) {
        m_path = m_dir.filePath(QStringLiteral("built.db"));
        QString error;
        m_ok = BundledDatabases::createFromScript(script, m_path, &error);
        m_error = error;
        if (m_ok)
            m_db = SqlUtil::openSqlite(m_path);
    }
    // The destructor body runs before the members are destroyed, so the database is closed here
    // before m_dir deletes the folder holding it.
    ~BuiltDatabase() { SqlUtil::closeAndRemove(m_db); }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QSqlDatabase db() const { return m_db; }

private:
    // Declared first, so it is constructed before the constructor takes m_path from it, and it is
    // destroyed last, after the connection.
    QTemporaryDir m_dir;
    QString m_path;
    QString m_error;
    bool m_ok = false;
    QSqlDatabase m_db;
};

// Lower-cases every name so that kNamed can be matched without regard to case, as SQLite treats
// ASCII identifiers without case.
QStringList lowered(const QStringList& list) {
    QStringList out;
    for (const QString& s : list)
        out << s.toLower();
    return out;
}

// The user tables of db, sorted by name, with SQLite's own sqlite_ tables left out. A failed
// select gives an empty list, which the callers' checks then reject.
QStringList tableNames(QSqlDatabase db) {
    QSqlQuery q(db);
    QStringList out;
    if (SqlUtil::select(q, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND "
                                          "name NOT LIKE 'sqlite_%' ORDER BY name")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

} // namespace

// Each script must be bundled as non-empty text and must build a database with at least one table.
// The builder's error text is printed when a build fails.
TEST(BundledDatabases, EveryScriptIsBundledAndBuildsADatabase) {
    for (const char* script : kScripts) {
        SCOPED_TRACE(script);
        EXPECT_FALSE(BundledDatabases::script(QString::fromLatin1(script)).isEmpty());
        BuiltDatabase built{QString::fromLatin1(script)};
        ASSERT_TRUE(built.ok()) << built.error().toStdString();
        EXPECT_FALSE(tableNames(built.db()).isEmpty());
    }
    EXPECT_TRUE(BundledDatabases::script(QStringLiteral("schema/none.sql")).isEmpty());
}

TEST(BundledDatabases, EveryTableAndColumnTheStatementsNameExists) {
    // Databases are built once per script and cached, since many kNamed entries share a script.
    // operator[] yields a null pointer the first time a script is seen, and that pointer is then
    // filled.
    std::map<QString, std::unique_ptr<BuiltDatabase>> built;
    for (const NamedColumns& entry : kNamed) {
        SCOPED_TRACE(std::string(entry.script) + " " + entry.table);
        const QString script = QString::fromLatin1(entry.script);
        auto& db = built[script];
        if (!db)
            db = std::make_unique<BuiltDatabase>(script);
        // A failed build stops this test at the first entry of its script, since none of its
        // tables could be checked.
        ASSERT_TRUE(db->ok()) << db->error().toStdString();
        const QString table = QString::fromUtf8(entry.table);
        ASSERT_TRUE(SqlUtil::tableExists(db->db(), table));
        // Only missing names are reported; extra columns in the table are allowed.
        const QStringList have = lowered(SqlUtil::columns(db->db(), table));
        for (const char* column : entry.columns)
            EXPECT_TRUE(have.contains(QString::fromUtf8(column).toLower())) << column;
    }
}

// The template must hold exactly the tables of kTemplateOrder, and each table must begin with the
// listed columns in the listed order.
TEST(BundledDatabases, TemplateTablesKeepTheirColumnOrder) {
    BuiltDatabase built{QStringLiteral("template/EDISTRCT060.sql")};
    ASSERT_TRUE(built.ok()) << built.error().toStdString();
    QStringList expectedTables;
    for (const auto& [table, columns] : kTemplateOrder) {
        SCOPED_TRACE(table);
        expectedTables << QString::fromUtf8(table);
        QStringList expected;
        for (const char* c : columns)
            expected << QString::fromUtf8(c);
        const QStringList have = SqlUtil::columns(built.db(), QString::fromUtf8(table));
        // Appended columns are allowed; the known ones keep their places and spelling.
        ASSERT_GE(have.size(), expected.size()) << have.join(u',').toStdString();
        // mid takes the first expected.size() names. With a, b listed, a table of a, b, c passes,
        // while a, c, b fails, as would a renamed column.
        EXPECT_EQ(have.mid(0, expected.size()), expected) << have.join(u',').toStdString();
    }
    // Both lists are sorted before the comparison, so only the set of tables counts; an extra
    // table or a missing one fails.
    QStringList have = tableNames(built.db());
    expectedTables.sort();
    have.sort();
    EXPECT_EQ(have, expectedTables);
}

// Reads the claim-file layout CSV and groups field names by table. FD_Order must run 1, 2, 3
// without gaps within each table, since lastOrder starts at 0 for a table seen first. Exactly five
// tables must appear, and in the built template each of them must begin with its fields in record
// order.
TEST(BundledDatabases, EveryClaimFileFieldLeadsItsTemplateTableInRecordOrder) {
    BuiltDatabase built{QStringLiteral("template/EDISTRCT060.sql")};
    ASSERT_TRUE(built.ok()) << built.error().toStdString();
    std::map<QString, QStringList> fieldsByTable;
    std::map<QString, int> lastOrder;
    const QStringList lines =
        claimFileLayouts().split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.value(0), QStringLiteral("file,table,FD_Order,FD_Name,FD_Type,FD_Length"));
    for (int i = 1; i < lines.size(); ++i) {
        // A plain comma split: a field holding a comma would give more than six cells and fail the
        // size check.
        const QStringList cells = lines.at(i).split(u',');
        ASSERT_EQ(cells.size(), 6) << lines.at(i).toStdString();
        const QString table = cells.at(1);
        const int order = cells.at(2).toInt();
        EXPECT_EQ(order, lastOrder[table] + 1) << lines.at(i).toStdString();
        lastOrder[table] = order;
        fieldsByTable[table] << cells.at(3);
    }
    // An empty or unreadable CSV fails here, since it gives no tables at all.
    ASSERT_EQ(fieldsByTable.size(), 5u);
    for (const auto& [table, fields] : fieldsByTable) {
        SCOPED_TRACE(table.toStdString());
        ASSERT_TRUE(SqlUtil::tableExists(built.db(), table));
        const QStringList have = SqlUtil::columns(built.db(), table);
        for (const QString& f : fields)
            EXPECT_TRUE(have.contains(f)) << f.toStdString();
        EXPECT_EQ(have.mid(0, fields.size()), fields);
    }
}

// In a fresh home the template is missing, so the first call must create it with its claim tables.
// The second call must then leave the existing file byte for byte as it was.
TEST(BundledDatabases, EnsureTemplateCreatesAMissingTemplateAndKeepsAnExistingOne) {
    TempHome home;
    const QString path = home.file(QStringLiteral("EDISTRCT060.MDB"));
    ASSERT_FALSE(QFileInfo::exists(path));
    QString error;
    ASSERT_TRUE(BundledDatabases::ensureTemplate(&error)) << error.toStdString();
    ASSERT_TRUE(QFileInfo::exists(path));
    {
        QSqlDatabase db = SqlUtil::openSqlite(path);
        EXPECT_TRUE(SqlUtil::tableExists(db, QStringLiteral("K0201")));
        EXPECT_TRUE(SqlUtil::tableExists(db, QStringLiteral("T_Version")));
        SqlUtil::closeAndRemove(db);
    }
    // No half-made file is left beside it.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A sound file stays as it is, also with a table of its own added.
    {
        QSqlDatabase db = SqlUtil::openSqlite(path);
        ASSERT_TRUE(SqlUtil::exec(db, QStringLiteral("CREATE TABLE Extra (x TEXT)")));
        SqlUtil::closeAndRemove(db);
    }
    // The bytes are read before the second call so that they can be compared after it. The added
    // Extra table does not count as damage.
    QByteArray before;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    }
    ASSERT_TRUE(BundledDatabases::ensureTemplate(&error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // Still a single file in home, so the second call leaves no journal or part file either.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

namespace {

// A missing file gives a marker that no real content equals, so an absent aside copy never matches
// the empty bytes of the 0-byte case.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A template in the component folder of home, built from the script and then spoiled.
struct DamagedTemplate {
    // Used as the trace label; spoil damages the file at path in place after it has been built.
    const char* label;
    std::function<void(const QString& path)> spoil;
};

} // namespace

// Each case builds a sound template, damages it in its own way and confirms hasStructure rejects
// it. ensureTemplate must then move the damaged bytes aside, rebuild the template and show exactly
// one message. A second call must neither show another message nor touch the copy set aside.
TEST(BundledDatabases, ADamagedTemplateIsSetAsideAndMadeAnew) {
    const QString script = QStringLiteral("template/EDISTRCT060.sql");
    const DamagedTemplate cases[] = {
        {"without K0203.단가",
         [](const QString& path) {
             // Each lambda closes its connection before returning, so the spoiled file is not held
             // open when ensureTemplate moves it.
             QSqlDatabase db = SqlUtil::openSqlite(path);
             QString e;
             EXPECT_TRUE(
                 SqlUtil::exec(db, QStringLiteral("ALTER TABLE K0203 DROP COLUMN 단가"), {}, &e))
                 << e.toStdString();
             SqlUtil::closeAndRemove(db);
         }},
        {"without the table T_Version",
         [](const QString& path) {
             QSqlDatabase db = SqlUtil::openSqlite(path);
             EXPECT_TRUE(SqlUtil::exec(db, QStringLiteral("DROP TABLE T_Version")));
             SqlUtil::closeAndRemove(db);
         }},
        {"0 bytes", [](const QString& path) { QFile(path).resize(0); }},
        {"random bytes",
         [](const QString& path) {
             // The content is computed rather than random, so it is the same on every run.
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             QByteArray noise(8192, '\0');
             for (int i = 0; i < noise.size(); ++i)
                 noise[i] = static_cast<char>((i * 7919 + 13) % 251);
             f.write(noise);
         }},
        {"truncated to half",
         [](const QString& path) { QFile(path).resize(QFileInfo(path).size() / 2); }},
    };
    for (const DamagedTemplate& c : cases) {
        SCOPED_TRACE(c.label);
        TempHome home;
        FakeServices services;
        const QString path = home.file(QStringLiteral("EDISTRCT060.MDB"));
        QString error;
        ASSERT_TRUE(BundledDatabases::createFromScript(script, path, &error))
            << error.toStdString();
        c.spoil(path);
        // Read right after spoiling so that the copy set aside can be matched to these exact
        // bytes.
        const QByteArray damaged = fileBytes(path);
        EXPECT_FALSE(
            BundledDatabases::hasStructure(path, BundledDatabases::scriptStructure(script)));

        // A damaged template gives true here: ensureTemplate treats setting it aside and
        // rebuilding as success, not as a failure.
        ASSERT_TRUE(BundledDatabases::ensureTemplate(&error)) << error.toStdString();
        // Set aside with its bytes, under a name that says so.
        const QString aside = path + QStringLiteral(".damaged-20050315-100000");
        EXPECT_EQ(fileBytes(aside), damaged);
        // Made anew with every table and column.
        QString why;
        // why carries hasStructure's reason into the failure message when the rebuilt file still
        // lacks something.
        EXPECT_TRUE(
            BundledDatabases::hasStructure(path, BundledDatabases::scriptStructure(script), &why))
            << why.toStdString();
        {
            // The column dropped in the first case must be back, which shows the file was rebuilt
            // from the script and not only kept.
            QSqlDatabase db = SqlUtil::openSqlite(path);
            EXPECT_TRUE(
                SqlUtil::columns(db, QStringLiteral("K0203")).contains(QStringLiteral("단가")));
            SqlUtil::closeAndRemove(db);
        }
        // The clerk is told once.
        ASSERT_EQ(services.messages().shown().size(), 1);
        EXPECT_EQ(services.messages().shown().at(0).title, QStringLiteral("보험 청구 작업"));
        EXPECT_TRUE(
            services.messages().shown().at(0).text.contains(QStringLiteral("EDISTRCT060.MDB")));
        EXPECT_TRUE(
            services.messages().shown().at(0).text.contains(QStringLiteral("새로 만들었습니다")));
        // The second call finds a sound file, so it shows no new message and leaves the copy set
        // aside as it was.
        ASSERT_TRUE(BundledDatabases::ensureTemplate(&error));
        EXPECT_EQ(services.messages().shown().size(), 1);
        EXPECT_EQ(fileBytes(aside), damaged);
    }
}

// The template is empty and a journal lies beside it. ensureTemplate must move the journal aside
// together with the template, so SQLite cannot roll it back into the new file. Because the plain
// aside name is already taken, the copy gets a -2 suffix, and the journal follows that name with
// -journal.
TEST(BundledDatabases, AJournalOfADamagedTemplateGoesAsideWithIt) {
    TempHome home;
    FakeServices services;
    const QString path = home.file(QStringLiteral("EDISTRCT060.MDB"));
    home.write(QStringLiteral("EDISTRCT060.MDB"), QByteArray());
    home.write(QStringLiteral("EDISTRCT060.MDB-journal"), QByteArray("hot journal"));
    // A second damaged file within the same second keeps the first one's copy.
    home.write(QStringLiteral("EDISTRCT060.MDB.damaged-20050315-100000"), QByteArray("first"));
    QString error;
    ASSERT_TRUE(BundledDatabases::ensureTemplate(&error)) << error.toStdString();
    // No journal may remain beside the rebuilt template.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
    // The copy already at the plain aside name keeps its content rather than being overwritten.
    EXPECT_EQ(fileBytes(path + QStringLiteral(".damaged-20050315-100000")), QByteArray("first"));
    EXPECT_EQ(fileBytes(path + QStringLiteral(".damaged-20050315-100000-2")), QByteArray());
    EXPECT_EQ(fileBytes(path + QStringLiteral(".damaged-20050315-100000-2-journal")),
              QByteArray("hot journal"));
    EXPECT_TRUE(BundledDatabases::hasStructure(
        path, BundledDatabases::scriptStructure(QStringLiteral("template/EDISTRCT060.sql"))));
}

// An unknown script must fail with its name in the error and leave the old target as it was. A
// known script must then replace the target, leaving only target.db in the folder.
TEST(BundledDatabases, CreateFromScriptReplacesTheTargetOnlyWhenTheScriptRan) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.db"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old content");
    }
    QString error;
    // The script is looked up before the target is touched, or the old content below would be
    // gone.
    EXPECT_FALSE(
        BundledDatabases::createFromScript(QStringLiteral("schema/none.sql"), target, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("schema/none.sql"))) << error.toStdString();
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old content"));
    }
    ASSERT_TRUE(
        BundledDatabases::createFromScript(QStringLiteral("schema/edihistory.sql"), target, &error))
        << error.toStdString();
    QSqlDatabase db = SqlUtil::openSqlite(target);
    EXPECT_TRUE(SqlUtil::tableExists(db, QStringLiteral("EDIHistory")));
    SqlUtil::closeAndRemove(db);
    // Only target.db remains, so neither a part file nor a journal survives a successful build.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("target.db")});
}

// The folders a and b do not exist; createFromScript must make both levels before writing the
// file.
TEST(BundledDatabases, CreateFromScriptMakesAMissingFolder) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a/b/EDISTRCT060.MDB"));
    QString error;
    ASSERT_TRUE(BundledDatabases::createFromScript(QStringLiteral("template/EDISTRCT060.sql"),
                                                   target, &error))
        << error.toStdString();
    EXPECT_TRUE(QFileInfo(target).isFile());
}

// A disk with bytes to spare and too few free entries for the part file and SQLite's journal
// beside it (none, one): the making is refused as the disk's want of entries, with the two it
// makes at once against what the disk has and who looks at it, never as a full disk or as a file
// that cannot be opened for its rights; nothing is left. With two free entries it is made.
TEST(BundledDatabases, ADiskWithoutFreeEntriesIsToldAsShortOfEntriesWithFigures) {
    // The test is skipped where no small file system can be mounted.
    SmallDisk disk(4 * 1024 * 1024, 64);
    if (!disk.mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    const QString target = disk.file(QStringLiteral("EDIDICT060.MDB"));
    // With 0 and then 1 free entries, the build, which needs 2 at once, must fail. The message
    // must be exactly the fixed prefix followed by FileCause::EntriesShort for the file, needing
    // 2, with left free, on the disk's path.
    for (const int left : {0, 1}) {
        SCOPED_TRACE(left);
        // Each pass starts with release() and then fillEntries(left), so the count of free entries
        // does not carry over from the previous pass.
        disk.release();
        disk.fillEntries(left);
        QString error;
        EXPECT_FALSE(BundledDatabases::createFromScript(QStringLiteral("schema/edihistory.sql"),
                                                        target, &error));
        EXPECT_EQ(error, QStringLiteral("EDIDICT060.MDB 파일을 만들 수 없습니다. ") +
                             FileCause::EntriesShort(QStringLiteral("EDIDICT060.MDB"), 2, left,
                                                     disk.path()))
            << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("권한"))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("디스크 공간이 부족합니다")))
            << error.toStdString();
        // No file with the name may remain, whether the target, a part file or a journal.
        EXPECT_TRUE(QDir(disk.path())
                        .entryList({QStringLiteral("*EDIDICT060*")}, QDir::Files | QDir::Hidden)
                        .isEmpty());
    }
    // With two free entries, the same build must succeed on the same disk.
    disk.release();
    disk.fillEntries(2);
    QString error;
    EXPECT_TRUE(
        BundledDatabases::createFromScript(QStringLiteral("schema/edihistory.sql"), target, &error))
        << error.toStdString();
}

namespace {

// A database of one table, as createAtomically fills one.
bool fillOneTable(QSqlDatabase db, QString* error) {
    // && stops at the first failing statement, so error holds that statement's text and the INSERT
    // never runs against a missing table.
    return SqlUtil::exec(db, QStringLiteral("CREATE TABLE T (x INTEGER)"), {}, error) &&
           SqlUtil::exec(db, QStringLiteral("INSERT INTO T VALUES (1)"), {}, error);
}

} // namespace

// A component folder on a disk that keeps no modes (a mode change answered ENOSYS, as a FAT disk
// through FUSE answers it): the template and the dictionary are made there with the mode the disk
// gives, the dictionary's own (readable by all) asked for and not kept, on the road the wizard and
// the claim-file run take (ensureTemplate, ensureDictionary).
TEST(BundledDatabases, ADiskWithoutModesTakesTheComponentsDatabases) {
    // ModeRefusal makes mode changes under home fail with ENOSYS, as on a disk that keeps no
    // modes.
    TempHome home;
    const ModeRefusal keepsNoModes(home.path(), ENOSYS);
    QString error;
    EXPECT_TRUE(BundledDatabases::ensureTemplate(&error)) << error.toStdString();
    EXPECT_TRUE(SamDictionary::ensureDictionary(&error)) << error.toStdString();

    const QString dictionary = home.file(QString::fromLatin1(SamDictionary::kDictionaryFile));
    EXPECT_TRUE(SamDictionary::isSound(dictionary, &error)) << error.toStdString();
    // The dictionary asks for read-by-others; the bit being absent shows the requested mode was
    // dropped while the build still succeeded.
    EXPECT_FALSE(QFileInfo(dictionary).permissions() & QFileDevice::ReadOther)
        << "the mode asked for is not kept";
    const QString templ = home.file(QString::fromLatin1(BundledDatabases::kTemplateFile));
    EXPECT_TRUE(BundledDatabases::hasStructure(
        templ,
        BundledDatabases::scriptStructure(QString::fromLatin1(BundledDatabases::kTemplateScript)),
        &error))
        << error.toStdString();
    // Exactly the two databases remain, with no part file or journal beside them.
    QStringList left =
        QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left,
              (QStringList{QStringLiteral("EDIDICT060.MDB"), QStringLiteral("EDISTRCT060.MDB")}));
}

// A component folder on a disk that loses what is appended to a file it had closed (fusefat, under
// whatever name it is mounted): neither the template nor the dictionary is made there, nor a
// damaged one set aside, on the road the window's opening and the claim-file run take; the clerk's
// technician is told why, with the folder, and nothing is left on that disk.
TEST(BundledDatabases, NothingIsMadeOnADiskThatLosesWhatIsAppended) {
    using Mount = FatDisk::Mount;
    // The same FAT disk is mounted in three ways. For each, EDI060_HOME points at the disk so both
    // ensure calls work there, and the variable is put back before the checks on the disk.
    for (const Mount mount : {Mount::Fusefat, Mount::LinkNamedFatfs, Mount::SubtypeVfat}) {
        SCOPED_TRACE(FatDisk::NameOf(mount));
        FakeServices services;
        FatDisk::Options options;
        options.mount = mount;
        FatDisk disk(options);
        if (!disk.mounted())
            GTEST_SKIP() << "no FAT disk can be mounted here (fusefat, mkfs.vfat, /dev/fuse)";
        // Whether the variable was set is kept apart from its value, so a variable that was unset
        // is unset again rather than set to empty.
        const bool hadHome = qEnvironmentVariableIsSet("EDI060_HOME");
        const QByteArray oldHome = qgetenv("EDI060_HOME");
        qputenv("EDI060_HOME", disk.path().toLocal8Bit());
        // A damaged template an installer copied there stays as it is.
        const QString templ = disk.file(QString::fromLatin1(BundledDatabases::kTemplateFile));
        {
            QFile damaged(templ);
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
            damaged.write("not a database");
        }
        // The expected refusal carries the disk kind and the folder; both ensureDictionary and
        // ensureTemplate must give exactly this text.
        const QString refusal =
            QStringLiteral(
                "이 폴더가 있는 디스크(%1)는 파일 끝에 덧붙인 내용을 잃어 데이터베이스가 "
                "손상되므로 청구 작업을 시작하지 않았습니다. 병원 전산 담당자가 구성 "
                "요소 폴더를 운영 체제가 직접 연결한 디스크로 옮긴 뒤에 다시 "
                "진행하십시오: %2")
                .arg(FatDisk::KindOf(mount), disk.path());
        QString error;
        // error is cleared between the calls so the second comparison sees only ensureTemplate's
        // text.
        EXPECT_FALSE(SamDictionary::ensureDictionary(&error));
        EXPECT_EQ(error, refusal);
        error.clear();
        EXPECT_FALSE(BundledDatabases::ensureTemplate(&error));
        EXPECT_EQ(error, refusal);
        if (hadHome)
            qputenv("EDI060_HOME", oldHome);
        else
            qunsetenv("EDI060_HOME");
        // Only the installer's damaged template remains, its bytes unchanged and no message shown,
        // so nothing was set aside or made on this disk.
        EXPECT_EQ(
            QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("EDISTRCT060.MDB")});
        EXPECT_EQ(fileBytes(templ), QByteArray("not a database"));
        EXPECT_TRUE(services.messages().shown().isEmpty()) << "nothing was set aside or made";
    }
}

// A mode the disk refuses for any reason but keeping no modes at all (EPERM: a FAT disk mounted
// without "quiet", a share; EACCES) stops the making of a database given a mode: told with the
// file's name, the folder and the system's text, the earlier file as it was and no part file left.
// A disk that keeps no modes (ENOSYS, ENOTSUP) takes it.
TEST(BundledDatabases, AModeRefusedForAnotherReasonStopsTheMakingNamingTheFolder) {
    // errnum is what ModeRefusal makes a mode change fail with; made says whether createAtomically
    // must still succeed. EPERM and EACCES stop the build, while ENOSYS and ENOTSUP do not.
    const struct {
        int errnum;
        bool made;
    } cases[] = {{EPERM, false}, {EACCES, false}, {ENOSYS, true}, {ENOTSUP, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.errnum));
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("EDIDICT060.MDB"));
        {
            QFile earlier(target);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        ModeRefusal refusal(dir.path(), c.errnum);
        QString error;
        // The requested mode is owner read and write plus group and other read. Under ENOSYS or
        // ENOTSUP the build goes on although that mode is not kept.
        EXPECT_EQ(
            BundledDatabases::createAtomically(target, fillOneTable, &error,
                                               QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup | QFileDevice::ReadOther),
            c.made)
            << error.toStdString();
        if (c.made) {
            QSqlDatabase db = SqlUtil::openSqlite(target);
            EXPECT_TRUE(SqlUtil::tableExists(db, QStringLiteral("T")));
            SqlUtil::closeAndRemove(db);
        } else {
            // The error starts with the fixed prefix, names the folder with a trailing slash, and
            // ends with the system's text for errnum in parentheses.
            EXPECT_TRUE(
                error.startsWith(QStringLiteral("EDIDICT060.MDB 파일을 만들 수 없습니다. ")))
                << error.toStdString();
            EXPECT_TRUE(error.contains(dir.path() + QLatin1Char('/'))) << error.toStdString();
            EXPECT_TRUE(error.endsWith(
                QStringLiteral("(%1)").arg(QString::fromLocal8Bit(std::strerror(c.errnum)))))
                << error.toStdString();
            // When the mode is refused, the earlier target keeps its bytes, so the build never
            // replaces the file before it is complete.
            EXPECT_EQ(fileBytes(target), QByteArray("earlier"));
        }
        // In both outcomes only the target remains in the folder, with no part file or journal.
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("EDIDICT060.MDB")});
    }
}
