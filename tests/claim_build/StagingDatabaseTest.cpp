// The temporary claim database: its folder and copy, the connection, the reload of an earlier
// claim database and the customer condition of a claim of left-out patients.
#include "claim_build/StagingTestFixture.h"

#include "platform/EdiError.h"
#include "platform/FileCause.h"
#include "platform/GuardedFolder.h"
#include "platform/SqlTransaction.h"
#include "support/PlantedObjects.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using StagingDatabase = StagingFixture;

// Before EP_SetTempDataBaseFileName runs, the path is empty. The call creates EDI_DATA_060 under
// the home folder without read bits for group or others and points the path at EDITEMP.MDB inside
// it. When a second builder finds the folder already there, it must keep the folder's contents.
TEST_F(StagingDatabase, TemporaryDatabaseLivesInItsPrivateFolder) {
    EXPECT_TRUE(builder->EP_GetTempDataBaseFileName().isEmpty());
    const QString folder = home.file(QStringLiteral("EDI_DATA_060"));
    ASSERT_FALSE(QFileInfo::exists(folder));
    builder->EP_SetTempDataBaseFileName();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The mask keeps only the group and other read bits, so an empty Permissions value means
    // neither bit is set.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    // Comparing absolute paths lets the builder store the name in another form, as long as it
    // resolves to the same file.
    EXPECT_EQ(QFileInfo(builder->EP_GetTempDataBaseFileName()).absoluteFilePath(),
              QFileInfo(QDir(folder).filePath(QStringLiteral("EDITEMP.MDB"))).absoluteFilePath());
    // An existing folder is used as it is.
    QFile marker(QDir(folder).filePath(QStringLiteral("keep.txt")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    // A second builder is used so that the folder, with the marker in it, already exists when its
    // own EP_SetTempDataBaseFileName runs.
    clsEDITemp060 second;
    second.EP_SetTempDataBaseFileName();
    EXPECT_TRUE(marker.exists());
}

// EW_CloseConnect reports success even when no connection was ever opened, so callers can close
// without checking first.
TEST_F(StagingDatabase, CloseConnectOnABuilderThatNeverConnected) {
    clsEDITemp060 fresh;
    EXPECT_TRUE(fresh.EW_CloseConnect());
    EXPECT_FALSE(fresh.m_cnEDI.isValid());
}

TEST_F(StagingDatabase, ARebuildLeavesNoRowOfTheEarlierRun) {
    startBuild();
    run(edi(),
        QStringLiteral("INSERT INTO T_Alpha (Customer_PK, TxDate) VALUES (1, '2004-11-05')"));
    run(edi(), QStringLiteral("INSERT INTO K0201 (명세서일련번호) VALUES ('00001')"));
    ASSERT_EQ(countOf(QStringLiteral("T_Alpha")), 1);
    const QString path = builder->EP_GetTempDataBaseFileName();
    // The connection is closed before the stray journal is planted and before startBuild copies
    // over the file.
    builder->EW_CloseConnect();
    // A stray journal beside the old file would be played back into the fresh copy.
    QFile journal(path + QStringLiteral("-journal"));
    // The bytes are not a valid journal, so the rebuild must remove the file rather than keep it
    // beside the fresh copy.
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write("not a journal");
    journal.close();

    // The second startBuild copies the template again. Both tables written above must come back
    // empty, and T_Version, which the template holds, must be present.
    startBuild();
    EXPECT_EQ(countOf(QStringLiteral("T_Alpha")), 0);
    EXPECT_EQ(countOf(QStringLiteral("K0201")), 0);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
    EXPECT_TRUE(SqlUtil::tableExists(edi(), QStringLiteral("T_Version")));
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

// The template is removed after a build has already connected. The copy must fail without showing
// a message and must close the old connection first.
TEST_F(StagingDatabase, AMissingTemplateFailsQuietlyAndNothingAppendsToTheOldFile) {
    startBuild();
    run(edi(),
        QStringLiteral("INSERT INTO T_Alpha (Customer_PK, TxDate) VALUES (1, '2004-11-05')"));
    ASSERT_TRUE(QFile::remove(ComponentHome::path(QStringLiteral("EDISTRCT060.MDB"))));

    EXPECT_FALSE(builder->EW_CopyEDITempDataBase());
    EXPECT_FALSE(builder->m_cnEDI.isValid()); // closed before the copy
    // Connecting after the failed copy fails too. expectFailure below still names the copy, so a
    // later failure does not replace the first one kept.
    EXPECT_FALSE(builder->EW_CreateConnect());
    // The first failure is the one kept: the copy's, naming the template.
    expectFailure(QStringLiteral("EW_CopyEDITempDataBase"), {QStringLiteral("EDISTRCT060.MDB")});

    // A step run regardless fails as well, quietly; none writes.
    EXPECT_FALSE(builder->ET_MakeAlpha());
    // ET_MakeAlpha's own failure also leaves the kept failure unchanged.
    expectFailure(QStringLiteral("EW_CopyEDITempDataBase"), {QStringLiteral("EDISTRCT060.MDB")});
}

// When the temporary path was never set, both the copy and the connect fail.
TEST_F(StagingDatabase, CopyWithoutPathFails) {
    clsEDITemp060 fresh;
    EXPECT_FALSE(fresh.EW_CopyEDITempDataBase());
    EXPECT_FALSE(fresh.EW_CreateConnect());
}

namespace {

// An earlier claim database: the template with the changes a test makes to it.
QString makeClaimDatabase(const QString& path, const QString& changes) {
    // Builds a fresh database from the bundled template script, then runs the test's changes over
    // it as one script.
    QString error;
    EXPECT_TRUE(BundledDatabases::createFromScript(
        QString::fromLatin1(BundledDatabases::kTemplateScript), path, &error))
        << error.toStdString();
    QSqlDatabase db = SqlUtil::openSqlite(path, &error);
    EXPECT_TRUE(SqlUtil::runScript(db, changes, &error)) << error.toStdString();
    // The test's connection is closed before the path is handed to the builder.
    SqlUtil::closeAndRemove(db);
    return path;
}

} // namespace

// EW_CopyCheongguForBrowse loads each table of the earlier file into the staged copy by column
// name. A column that only the old file has, such as Extra, is dropped. A column that only the
// template has keeps its default.
TEST_F(StagingDatabase, ReloadMatchesColumnsByName) {
    const QString earlier = makeClaimDatabase(
        home.file(QStringLiteral("200411CLAIM.MDB")),
        QStringLiteral(
            "INSERT INTO K010 (청구번호, 건수) VALUES ('2004110001', 2);\n"
            // K0201 of an older layout: no 가산율, no EDI_Select, columns in another order.
            "DROP TABLE K0201;\n"
            "CREATE TABLE K0201 (EDI_Customer_PK INTEGER, 명세서일련번호 TEXT, 당월요양일수 "
            "INTEGER);\n"
            "INSERT INTO K0201 VALUES (7, '00001', 3);\n"
            "INSERT INTO K0201 VALUES (8, '00002', NULL);\n"
            // K0203_C with a column the template lacks.
            "ALTER TABLE K0203_C ADD COLUMN Extra TEXT;\n"
            "INSERT INTO K0203_C (명세서일련번호, 줄번호, 코드, 금액, Extra) VALUES ('00001', "
            "'0001', '10100', 900, 'x');\n"
            "INSERT INTO K0203_C (명세서일련번호, 줄번호, 코드, 금액, Extra) VALUES ('00001', "
            "'0002', '40011', 500, 'y');\n"
            "INSERT INTO K0204 (명세서일련번호, 특정내역, K0204_PK) VALUES ('00001', 'MT', 40);\n"
            "INSERT INTO T_Master (Customer_PK, name, insu_new) VALUES (7, '환자', NULL);\n"
            "INSERT INTO T_Version (FormVersion) VALUES ('060');\n"));
    startBuild();
    // The reload runs after startBuild, so the staged tables hold only the template's rows
    // beforehand.
    builder->EW_CopyCheongguForBrowse(earlier);

    EXPECT_EQ(staged(QStringLiteral("SELECT 청구번호, 건수 FROM K010")),
              (QList<QVariantList>{{QStringLiteral("2004110001"), 2}}));
    // Columns the old layout lacks keep the template's defaults; a Null the target refuses too.
    EXPECT_EQ(staged(QStringLiteral("SELECT EDI_Customer_PK, 명세서일련번호, 당월요양일수, 가산율, "
                                    "EDI_Select, 서식번호 FROM K0201 ORDER BY rowid")),
              (QList<QVariantList>{{7, QStringLiteral("00001"), 3, 0.0, 1, QString("")},
                                   {8, QStringLiteral("00002"), 0, 0.0, 1, QString("")}}));
    // Extra's values 'x' and 'y' do not reach the staged K0203_C, and the rows keep their order.
    EXPECT_EQ(staged(QStringLiteral("SELECT 줄번호, 코드, 금액 FROM K0203_C ORDER BY rowid")),
              (QList<QVariantList>{{QStringLiteral("0001"), QStringLiteral("10100"), 900},
                                   {QStringLiteral("0002"), QStringLiteral("40011"), 500}}));
    // K0204_PK keeps the earlier file's value 40 instead of getting a new one.
    EXPECT_EQ(staged(QStringLiteral("SELECT K0204_PK, 특정내역 FROM K0204")),
              (QList<QVariantList>{{40, QStringLiteral("MT")}}));
    const auto master = staged(QStringLiteral("SELECT Customer_PK, name, insu_new FROM T_Master"));
    ASSERT_EQ(master.size(), 1);
    // The template accepts a Null in insu_new, so the Null stays as it is. In K0201, row 8's Null
    // 당월요양일수 became 0 instead.
    EXPECT_TRUE(SqlUtil::isNull(master[0][2]));
    EXPECT_EQ(countOf(QStringLiteral("T_Version")), 1);
    // One MaxInfo per table with rows (K010, K0201, K0203_C, K0204, T_Master, T_Version).
    EXPECT_EQ(maxInfo, (QList<int>{1, 2, 2, 1, 1, 1}));
    // The progress counts from 1 within each table: K010 gives 1, K0201 gives 1 and 2, K0203_C
    // gives 1 and 2, then K0204, T_Master and T_Version give 1 each, which makes eight values.
    EXPECT_EQ(currentInfo, (QList<int>{1, 1, 2, 1, 2, 1, 1, 1}));
}

// Without T_Version the reload throws DatabaseError. The K0201 and T_Master rows loaded before the
// error stay in the staged copy.
TEST_F(StagingDatabase, ReloadWithoutVersionTableStopsWithAnError) {
    const QString earlier =
        makeClaimDatabase(home.file(QStringLiteral("OLD.MDB")),
                          QStringLiteral("INSERT INTO K0201 (명세서일련번호) VALUES ('00001');\n"
                                         "INSERT INTO T_Master (Customer_PK) VALUES (1);\n"
                                         "DROP TABLE T_Version;\n"));
    startBuild();
    EXPECT_THROW(builder->EW_CopyCheongguForBrowse(earlier), DatabaseError);
    EXPECT_EQ(countOf(QStringLiteral("K0201")), 1);
    EXPECT_EQ(countOf(QStringLiteral("T_Master")), 1);

    // A path with no file behind it also throws.
    EXPECT_THROW(builder->EW_CopyCheongguForBrowse(home.file(QStringLiteral("MISSING.MDB"))),
                 DatabaseError);
    // The reload must not leave a file behind at the missing path.
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("MISSING.MDB"))));
}

namespace {

// Builds the grid in the layout MakeCustomerSQLCondition reads: the visit date in column 2 and the
// patient key in column 5, with the other columns left unset.
GridArray pickedVisits(const QList<QPair<qint32, QDate>>& visits) {
    GridArray x(static_cast<int>(visits.size()), 6);
    for (int r = 0; r < visits.size(); ++r) {
        x.setValue(r, 2, visits[r].second);
        x.setValue(r, 5, visits[r].first);
    }
    return x;
}

} // namespace

// Each grid row becomes one parenthesised pair of Customer_PK and TxDate, with the date written as
// yyyy-MM-dd. The pairs are joined with OR.
TEST(StagingCustomerCondition, TextForOneAndTwoVisits) {
    EXPECT_EQ(clsEDITemp060::MakeCustomerSQLCondition(pickedVisits({{123, QDate(2004, 11, 5)}})),
              QStringLiteral("(Receipt.Customer_PK=123 AND Receipt.TxDate='2004-11-05')"));
    EXPECT_EQ(clsEDITemp060::MakeCustomerSQLCondition(
                  pickedVisits({{123, QDate(2004, 11, 5)}, {7, QDate(2004, 10, 31)}})),
              QStringLiteral("(Receipt.Customer_PK=123 AND Receipt.TxDate='2004-11-05') OR "
                             "(Receipt.Customer_PK=7 AND Receipt.TxDate='2004-10-31')"));
    // Cells given as text are read as a number and a date first.
    GridArray texts(1, 6);
    texts.setValue(0, 2, QStringLiteral("2004-11-05"));
    texts.setValue(0, 5, QStringLiteral("123"));
    EXPECT_EQ(clsEDITemp060::MakeCustomerSQLCondition(texts),
              QStringLiteral("(Receipt.Customer_PK=123 AND Receipt.TxDate='2004-11-05')"));
}

// A key that is not a plain number, or a date that does not parse, throws ArgumentError. The text
// never reaches the SQL condition.
TEST(StagingCustomerCondition, CellsThatAreNoNumberOrDateAreRefused) {
    GridArray x(1, 6);
    x.setValue(0, 2, QStringLiteral("2004-11-05"));
    x.setValue(0, 5, QStringLiteral("1 OR 1=1"));
    EXPECT_THROW(clsEDITemp060::MakeCustomerSQLCondition(x), ArgumentError);
    x.setValue(0, 5, 5);
    x.setValue(0, 2, QStringLiteral("2004-11-05') OR ('1'='1"));
    EXPECT_THROW(clsEDITemp060::MakeCustomerSQLCondition(x), ArgumentError);
}

// The condition holds 1,500 OR'd pairs. Each step must still succeed and take only the picked
// visits, so every table ends with 1,500 rows and the highest key is 1500.
TEST_F(StagingDatabase, ALeftOutClaimOfManyPickedVisitsStillBuilds) {
    // 1,500 patients with one visit each; every visit is picked except the last patient's.
    const int patients = 1501;
    QList<QPair<qint32, QDate>> picked;
    {
        // One transaction wraps all 1,501 patients' inserts.
        SqlTransaction tx(master.db());
        for (int i = 1; i <= patients; ++i) {
            addCustomer(QStringLiteral("환자%1").arg(i), i);
            StagingReceipt r;
            r.customerPk = i;
            // The day is 1 + i % 28 and so stays between 1 and 28. For example, i = 27 gives 28
            // and i = 28 gives 01.
            r.txDate = QStringLiteral("2004-10-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            addReceipt(r);
            StagingLine l;
            l.customerPk = i;
            l.txDate = r.txDate;
            addLine(l);
            if (i < patients)
                picked.append({i, QDate::fromString(r.txDate, QStringLiteral("yyyy-MM-dd"))});
        }
        ASSERT_TRUE(tx.commit());
    }
    const QString condition = clsEDITemp060::MakeCustomerSQLCondition(pickedVisits(picked));
    startBuild(0, 3);
    EXPECT_TRUE(builder->ET_MakeAlpha(condition));
    EXPECT_TRUE(builder->ET_MakeGamma(condition));
    EXPECT_TRUE(builder->ET_MakeBeta());
    EXPECT_TRUE(builder->ET_MakeMaster(condition));
    EXPECT_TRUE(services.messages().shown().isEmpty());
    EXPECT_EQ(countOf(QStringLiteral("T_Alpha")), 1500);
    EXPECT_EQ(countOf(QStringLiteral("T_Gamma")), 1500);
    EXPECT_EQ(countOf(QStringLiteral("T_Master")), 1500);
    EXPECT_EQ(SqlUtil::scalar(edi(), QStringLiteral("SELECT MAX(Customer_PK) FROM T_Master")),
              QVariant(1500));
}

// The same two receipts, one of category "1" and one of "3", are staged three times. Insurance
// kind 0 takes only category "1", and kinds 1 and 2 take only "3". Each startBuild recopies the
// template, so counts do not add up across cases.
TEST_F(StagingDatabase, InsuranceKindChoosesThePayerCategories) {
    addCustomer(QStringLiteral("가"), 1);
    addCustomer(QStringLiteral("나"), 2);
    StagingReceipt health;
    health.customerPk = 1;
    addReceipt(health);
    StagingReceipt aid;
    aid.customerPk = 2;
    aid.calcuType = aid.vCalcuType = QStringLiteral("3");
    addReceipt(aid);
    StagingLine l;
    addLine(l);
    l.customerPk = 2;
    // The same line is added again for patient 2, so each receipt has one line.
    addLine(l);

    struct Case {
        int insu;
        QString calcuType;
    };
    for (const Case& c : {Case{0, "1"}, Case{1, "3"}, Case{2, "3"}}) {
        startBuild(c.insu);
        ASSERT_TRUE(builder->ET_MakeAlpha());
        ASSERT_TRUE(builder->ET_MakeGamma());
        ASSERT_TRUE(builder->ET_MakeMaster());
        for (const char* table : {"T_Alpha", "T_Gamma"})
            EXPECT_EQ(
                staged(QStringLiteral("SELECT DISTINCT Calcu_Type FROM ") + QLatin1String(table)),
                (QList<QVariantList>{{c.calcuType}}))
                << "insurance kind " << c.insu << " " << table;
        EXPECT_EQ(countOf(QStringLiteral("T_Master")), 1) << "insurance kind " << c.insu;
    }
}

// EDITEMP.MDB and its journals are the module's own names in EDI_DATA_060: a link at the
// database's name is replaced as itself, never followed; a link at a journal's name (which SQLite
// would follow), a folder or a FIFO is a neighbour's and stops the copy, named, left as it is.
TEST_F(StagingDatabase, AStrangersObjectAtTheTemporaryDatabaseIsNeverFollowed) {
    // The database's own name and the two journal names SQLite may place beside it.
    const char* const places[] = {"EDITEMP.MDB", "EDITEMP.MDB-journal", "EDITEMP.MDB-wal"};
    builder->EP_SetTempDataBaseFileName();
    const QString folder = home.file(QStringLiteral("EDI_DATA_060"));
    for (const char* place : places) {
        for (const planted::Object object : planted::kObjects) {
            SCOPED_TRACE(std::string(place) + ": " + planted::nameOf(object));
            const QString at = QDir(folder).filePath(QString::fromLatin1(place));
            // The connection is closed and the name is cleared, so each planted object starts from
            // the same state.
            builder->EW_CloseConnect();
            QFile::remove(at);
            const planted::Victim victim;
            ASSERT_TRUE(planted::plant(object, at, false, victim));
            const auto before = victim.state();
            const bool copied = builder->EW_CopyEDITempDataBase();
            // The copy succeeds only for a link at EDITEMP.MDB. Every other object at every name
            // stops it.
            EXPECT_EQ(copied, planted::isLink(object) && QLatin1String(place) == "EDITEMP.MDB");
            if (copied) {
                // After a successful copy the name holds a plain file, not the link.
                EXPECT_EQ(GuardedFolder::KindAt(builder->EP_GetTempDataBaseFileName()),
                          GuardedFolder::Kind::File);
                EXPECT_TRUE(builder->EW_CreateConnect());
            } else {
                // The failure cause names the exact path of the object that stopped the copy.
                EXPECT_TRUE(builder->EW_LastFailure().strCause.contains(at))
                    << builder->EW_LastFailure().strCause.toStdString();
                // A link at a journal is told as a link at a clinic database's journal is.
                if (planted::isLink(object)) {
                    EXPECT_TRUE(builder->EW_LastFailure().strCause.contains(
                        FileCause::NotAFile(at, QStringLiteral("심볼릭 링크"))))
                        << builder->EW_LastFailure().strCause.toStdString();
                }
                // A refused object is left in place.
                EXPECT_NE(GuardedFolder::KindAt(at), GuardedFolder::Kind::None);
            }
            // The object the planted item pointed at must not change in either outcome.
            EXPECT_EQ(victim.state(), before);
            builder->EW_CloseConnect();
            // The failure is cleared so that the next case's cause is its own.
            builder->EW_ClearFailure();
            // A planted folder needs recursive removal, while a file, link or FIFO is removed with
            // QFile::remove.
            if (GuardedFolder::KindAt(at) == GuardedFolder::Kind::Folder)
                QDir(at).removeRecursively();
            else
                QFile::remove(at);
        }
    }
}
