// The module's own already-claimed check against claim databases written by the claim-database
// writer from a staged month of a small clinic, and the check run from the patient selection.
#include "DialogTestSupport.h"
#include "claim_build/StagingTestFixture.h"
#include "claim_output/clsEDICheongGu060.h"
#include "dialogs/ISelectOldCheongGuDialog.h"
#include "dialogs/clsInsuCustSelection.h"
#include "dialogs/clsMirrun.h"
#include "dialogs/frmEDISelectCustomer060.h"
#include "dialogs/frmSelectOldCheongGu060.h"
#include "platform/ComponentRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QtTest/QTest>

using namespace dlgtest;
using Sel = clsInsuCustSelection;

namespace {

const QString kProgId = QString::fromLatin1(IMirrun::ProgId);

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList listing(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// December 2004 of a small clinic: 김하나 (1) came on the 1st and 3rd, 이둘 (2) on the 2nd and
// the 31st, 최넷 (4) on the 6th at the outpatient rate and on the 20th at the inpatient rate, so
// that the first claim of the month holds two statements of hers; it claims all those visits.
// Afterwards the receipts of 김하나 on the 10th and of 박셋 (3) on the 1st are entered: left out
// of that claim.
class ClaimedMonth : public StagingFixture {
protected:
    void SetUp() override {
        StagingFixture::SetUp();
        addCustomer(QStringLiteral("김하나"), 1);
        addCustomer(QStringLiteral("이둘"), 2);
        addCustomer(QStringLiteral("박셋"), 3);
        addCustomer(QStringLiteral("최넷"), 4);
        for (const auto& [pk, date] :
             {std::pair{1, "2004-12-01"}, std::pair{1, "2004-12-03"}, std::pair{2, "2004-12-02"},
              std::pair{2, "2004-12-31"}, std::pair{4, "2004-12-06"}})
            visit(pk, date);
        inpatientRateVisit(4, "2004-12-20");
        claimPath = writeFirstClaim();
        visit(1, "2004-12-10");
        visit(3, "2004-12-01");
        folderBefore = listing(claimFolder());
        claimBytes = bytesOf(claimPath);
        ASSERT_GT(claimBytes.size(), 0);
    }

    void visit(qint32 pk, const char* date) {
        StagingReceipt r;
        r.customerPk = pk;
        r.txDate = QString::fromLatin1(date);
        addReceipt(r);
        StagingLine l;
        l.customerPk = pk;
        l.txDate = r.txDate;
        addLine(l);
    }

    // A visit whose lines are all of the inpatient rate (patient share 20): it makes a statement
    // of its own, apart from the patient's outpatient-rate visits.
    void inpatientRateVisit(qint32 pk, const char* date) {
        StagingReceipt r;
        r.customerPk = pk;
        r.txDate = QString::fromLatin1(date);
        r.iCalcuType = r.vCalcuType;
        r.iMoney = r.vMoney;
        r.vMoney = {0, 0, 0, 0, 0};
        addReceipt(r);
        StagingLine l;
        l.customerPk = pk;
        l.txDate = r.txDate;
        l.boninPercent = 20;
        addLine(l);
    }

    // The claim-file run's staging and claim database of the month: 2004120001BOHUMWON.MDB.
    QString writeFirstClaim() {
        startBuild(0, 0, QDate(2004, 12, 1), QDate(2004, 12, 31));
        EXPECT_TRUE(builder->ET_MakeAlpha());
        EXPECT_TRUE(builder->ET_MakeGamma());
        EXPECT_TRUE(builder->ET_MakeBeta());
        EXPECT_TRUE(builder->ET_MakeMaster());
        EXPECT_TRUE(builder->EW_MakeK0201());
        EXPECT_TRUE(builder->EW_MakeK0202());
        EXPECT_TRUE(builder->EW_MakeK0203_C());
        clsEDICheongGu060 writer;
        writer.EC_SetYearMonthSerial(2004, 12, 1, 0, 0);
        EXPECT_TRUE(writer.EC_SetDataBaseFileName());
        EXPECT_TRUE(writer.EC_CreateEDIDataBase());
        EXPECT_TRUE(writer.EC_CreateConnect());
        EXPECT_TRUE(writer.EC_CopyTemp2CheongGu(builder->m_cnEDI));
        EXPECT_TRUE(writer.EC_MakeK010());
        EXPECT_TRUE(writer.EC_RefillWriteInfo(1, QStringLiteral("12345678"),
                                              QStringLiteral("김원장"), QStringLiteral("김원장"),
                                              QStringLiteral("650101-1234567"), QDate(2005, 1, 5),
                                              0, 0, 0, 0, QString(), QString(), QString()));
        EXPECT_TRUE(writer.EC_PublishDataBase());
        writer.EC_CloseConnect();
        EXPECT_TRUE(builder->EW_CloseConnect());
        EXPECT_TRUE(services.messages().shown().isEmpty());
        return writer.EC_GetDataBaseFileName();
    }

    QString claimFolder() const { return clsEDICheongGu060::DataFolder(); }

    struct Visit {
        qint32 pk;
        const char* date;
    };

    static GridArray checkList(const QList<Visit>& visits) {
        GridArray selected = Sel::EmptySelected();
        for (const Visit& v : visits)
            Sel::AppendInsuCustSelected(selected, QStringLiteral("환자%1").arg(v.pk), QString(),
                                        QDate::fromString(QString::fromLatin1(v.date), Qt::ISODate),
                                        1000, 300, v.pk);
        return Sel::MakeCheckList(selected);
    }

    static QList<bool> flags(const GridArray& list) {
        QList<bool> out;
        for (int r = 0; r < list.rowCount(); ++r)
            out << list.value(r, Sel::colClaimed).toBool();
        return out;
    }

    // The claim database and its folder exactly as the run left them.
    void expectClaimUntouched() {
        EXPECT_EQ(bytesOf(claimPath), claimBytes);
        EXPECT_EQ(listing(claimFolder()), folderBefore);
    }

    QString claimPath;
    QByteArray claimBytes;
    QStringList folderBefore;
};

} // namespace

TEST_F(ClaimedMonth, FlagsTheVisitsTheClaimDataBaseClaims) {
    // 최넷 has two statements there: the outpatient-rate one first, with the 6th alone, then the
    // inpatient-rate one with the 20th alone.
    {
        QSqlDatabase db = SqlUtil::openSqlite(claimPath, nullptr, true);
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral(
            "SELECT 내원일 FROM K0201 WHERE EDI_Customer_PK=4 ORDER BY 명세서일련번호")));
        QStringList maps;
        while (q.next())
            maps << q.value(0).toString();
        q = QSqlQuery();
        SqlUtil::closeAndRemove(db);
        const auto day = [](int d) {
            QString map(31, QLatin1Char('0'));
            map[d - 1] = QLatin1Char('1');
            return map;
        };
        ASSERT_EQ(maps, (QStringList{day(6), day(20)}));
    }
    struct Case {
        const char* what;
        QList<Visit> visits;
        int result;
        QList<bool> claimed; // in the list's order (name, chart number, date)
    };
    const Case cases[] = {
        {"a visit claimed there", {{1, "2004-12-01"}}, 1, {true}},
        {"the 31st of the month", {{2, "2004-12-31"}}, 1, {true}},
        {"the same patient on a day not claimed", {{1, "2004-12-10"}}, 0, {false}},
        {"another patient on a claimed day", {{3, "2004-12-01"}}, 0, {false}},
        {"the claimed day of another month", {{1, "2004-11-01"}}, 0, {false}},
        {"the claimed day of the same month a year later", {{2, "2005-12-02"}}, 0, {false}},
        {"a visit of the first of the patient's two statements", {{4, "2004-12-06"}}, 1, {true}},
        {"both statements of one patient, and a day of neither",
         {{4, "2004-12-20"}, {4, "2004-12-07"}, {4, "2004-12-06"}},
         1,
         {true, false, true}},
        {"a whole list",
         {{1, "2004-12-10"},
          {3, "2004-12-01"},
          {2, "2004-12-02"},
          {1, "2004-12-03"},
          {1, "2004-11-03"}},
         1,
         // 환자1 11-03, 12-03, 12-10; 환자2 12-02; 환자3 12-01
         {false, true, false, true, false}},
    };
    clsMirrun mirrun;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridArray list = checkList(c.visits);
        const GridArray before = list;
        QString path = claimPath;
        EXPECT_EQ(mirrun.RemoveEDICustomerTxDate(list, path).toInt(), c.result);
        EXPECT_EQ(flags(list), c.claimed);
        // Only the flags change.
        ASSERT_EQ(list.rowCount(), before.rowCount());
        for (int r = 0; r < list.rowCount(); ++r)
            for (int col = 0; col < Sel::SelectedColumns; ++col)
                EXPECT_EQ(list.value(r, col), before.value(r, col));
        EXPECT_EQ(path, claimPath);
        expectClaimUntouched();
    }
}

TEST_F(ClaimedMonth, RefusesWhatIsNoClaimDataBaseWithoutCreatingAnything) {
    const QString folder = claimFolder();
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(QDir(folder).filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const auto copyOf = [&](const QString& source, const QString& name) {
        const QString target = QDir(folder).filePath(name);
        EXPECT_TRUE(QFile::copy(source, target));
        return target;
    };
    const QString text = write("2004120002BOHUMWON.MDB", "this is no database at all\r\n");
    const QString empty = write("2004120003BOHUMWON.MDB", QByteArray());
    const QString clinic = copyOf(master.path(), "2004120004BOHUMWON.MDB");
    // A claim database cut short before its claim sheet was written.
    const QString noSheet = copyOf(claimPath, "2004120005BOHUMWON.MDB");
    execOn(noSheet, "DELETE FROM K010");
    // Statement heads without the visit-day map a claim of this module always carries.
    const QString noMap = copyOf(claimPath, "2004120006BOHUMWON.MDB");
    execOn(noMap, "UPDATE K0201 SET 내원일='1'");
    // A claim sheet of no month.
    const QString noMonth = copyOf(claimPath, "2004120007BOHUMWON.MDB");
    execOn(noMonth, "UPDATE K010 SET 진료년월='2004'");
    const QString missing = QDir(folder).filePath("2004120008BOHUMWON.MDB");

    const QStringList files = listing(folder);
    QHash<QString, QByteArray> bytes;
    for (const QString& name : files)
        bytes.insert(name, bytesOf(QDir(folder).filePath(name)));

    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"a text file", text},
        {"an empty file", empty},
        {"a clinic database", clinic},
        {"no claim sheet", noSheet},
        {"a short visit-day map", noMap},
        {"no claim month", noMonth},
        {"a missing file", missing},
        {"the claim folder itself", folder},
        {"no path", QString()},
    };
    clsMirrun mirrun;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GridArray list = checkList({{1, "2004-12-01"}, {3, "2004-12-01"}});
        const GridArray before = list;
        QString path = c.path;
        EXPECT_EQ(mirrun.RemoveEDICustomerTxDate(list, path).toInt(), -1);
        EXPECT_EQ(list, before);
        EXPECT_EQ(listing(folder), files);
        for (const QString& name : files)
            EXPECT_EQ(bytesOf(QDir(folder).filePath(name)), bytes.value(name))
                << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(missing));

    // A list without the flag column is the caller's fault, not a verdict on the file.
    GridArray six = Sel::EmptySelected();
    QString path = claimPath;
    EXPECT_THROW(mirrun.RemoveEDICustomerTxDate(six, path), ArgumentError);
    EXPECT_EQ(bytesOf(claimPath), claimBytes);
    EXPECT_EQ(listing(folder), files);
}

TEST_F(ClaimedMonth, WindowRemovesTheVisitsTheFirstClaimAlreadyClaims) {
    // The module's own check, as the host's entry registers it, and the real claim chooser.
    ComponentRegistry::unregisterComponent(kProgId);
    clsMirrun::RegisterAsDefault();
    ISelectOldCheongGuDialog::install(nullptr);
    services.messages().clear();
    MasterConnection connection(master.db());

    GridArray result;
    bool chooserSeen = false;
    ModalScript<frmEDISelectCustomer060> script([&](frmEDISelectCustomer060& dlg) {
        child<QAbstractButton>(dlg, "chkcmdAddAll")->click();
        ASSERT_EQ(dlg.selected().rowCount(), 8);
        services.messages().scriptAnswers({true});
        ModalScript<frmSelectOldCheongGu060> chooser([&](frmSelectOldCheongGu060& pick) {
            chooserSeen = true;
            EXPECT_EQ(pick.currentRow(), 0);
            QTest::keyClick(&pick, Qt::Key_F12);
        });
        child<QAbstractButton>(dlg, "chkcmdTestPreCheongGu")->click();
        dlg.setSelectedRow(0);
        QTest::keyClick(&dlg, Qt::Key_F12);
    });
    EXPECT_TRUE(frmEDISelectCustomer060::EDIS_SelectCustomer(nullptr, 0, 2004, 12, result));
    EXPECT_TRUE(script.seen());
    EXPECT_TRUE(chooserSeen);

    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown()[0].title, QStringLiteral("누락분 원청구 대상 검사"));
    EXPECT_EQ(services.messages().shown()[0].text,
              lines({"누락분 원청구 대상 목록에 기존에 이미 청구된 내용이 있습니다.",
                     "중복된 목록을 자동으로 제거하시겠습니까?"}));
    // Only the left-out visits remain, in the list's order.
    QStringList left;
    for (int r = 0; r < result.rowCount(); ++r)
        left << result.text(r, Sel::colName) + "@" +
                    result.value(r, Sel::colTxDate).toDate().toString(Qt::ISODate);
    EXPECT_EQ(left, (QStringList{"김하나@2004-12-10", "박셋@2004-12-01"}));
    expectClaimUntouched();

    ComponentRegistry::unregisterComponent(kProgId);
    modGlobal::ResetForTests();
}
