// The bad day of the wizard: a build or claim-file run that meets a broken database stops at the
// failing step, tells the clerk once which step failed, and leaves no claim that looks done; two
// windows on one component folder never work on the same temporary claim database; nothing the
// wizard throws reaches the host.
#include "WizardTestFixture.h"

#include "claim_build/ClaimWorkLock.h"
#include "claim_output/clsEDICheongGu060.h"
#include "platform/Services.h"

#include <QDirIterator>

using namespace wizardtest;

namespace {

const QString kRunTitle = QStringLiteral("보험 청구 작업");
const QString kFileRunTitle = QStringLiteral("청구용 파일 생성");
const QString kConnectProblem =
    QStringLiteral("데이터베이스 접속에 문제가 발생했습니다. 네트워크를 확인하세요.");
const QString kDone = QStringLiteral("청구용 파일 생성 작업을 완료했습니다.");
const QString kNotBuilt = QStringLiteral("청구서/명세서 생성 작업이 완료되지 않았습니다.");

class FaultFixture : public WizardFixture {
protected:
    // A statement run on the claim-database template of the component folder: every build copies
    // it, so a fault planted here is in every fresh temporary claim database and claim database.
    void templateSql(const QString& sql) {
        QSqlDatabase t = SqlUtil::openSqlite(home.file(QStringLiteral("EDISTRCT060.MDB")));
        QString error;
        EXPECT_TRUE(SqlUtil::exec(t, sql, {}, &error)) << error.toStdString();
        SqlUtil::closeAndRemove(t);
    }
    QStringList inputFiles() {
        return QDir(ktedi.filePath(QStringLiteral("tr/GEN_IN"))).entryList(QDir::Files);
    }
    // Claim databases in EDI_DATA_060 (anything but the temporary claim database and its lock).
    QStringList claimDataBases() {
        QStringList out;
        for (const QString& f :
             QDir(home.file(QStringLiteral("EDI_DATA_060"))).entryList(QDir::Files)) {
            if (!f.startsWith(QStringLiteral("EDITEMP")))
                out << f;
        }
        return out;
    }
    // The messages of the run. A builder step may also show its own plain notice of the same
    // failure (one line, no step); what counts is that the run names the failing step once.
    QList<FakeMessageService::Shown> runMessages() {
        QList<FakeMessageService::Shown> out;
        for (const auto& s : services.messages().shown()) {
            if (!(s.title == kRunTitle && s.text == kConnectProblem))
                out << s;
        }
        return out;
    }
    bool anyMessageSaysDone() {
        for (const auto& s : services.messages().shown()) {
            if (s.text.contains(kDone))
                return true;
        }
        return false;
    }
    // Leaves selected only the statements the pre-send checks pass.
    void deselectStatementsInError(frmEDIWork060& w) {
        auto* rs = w.findChild<SqlRecordset*>(QStringLiteral("rsK0201"));
        ASSERT_NE(rs, nullptr);
        for (int row = 0; row < rs->rowCount(); ++row) {
            if (!w.StatementStatusOfRow(row).isEmpty()) {
                ASSERT_TRUE(rs->setValue(row, QStringLiteral("EDI_Select"), 0));
            }
        }
    }
    QByteArray read(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
    QString inputFile(const QString& name) {
        return QDir(ktedi.filePath(QStringLiteral("tr/GEN_IN"))).filePath(name);
    }
};

// ---- Build run ----

class BuildFaultTest;

struct BuildFault {
    const char* name;
    std::function<void(BuildFaultTest&)> plant;
    const char* caption; // the build step that must fail
    // A table the next step would have filled, empty when the run stopped at the fault.
    const char* nextTable;
};

// Names the case in the test output.
void PrintTo(const BuildFault& fault, std::ostream* os) {
    *os << fault.name;
}

class BuildFaultTest : public FaultFixture, public ::testing::WithParamInterface<BuildFault> {
public:
    using FaultFixture::clinicFile;
    using FaultFixture::home;
    using FaultFixture::master;
    using FaultFixture::templateSql;
};

// Faults to plant: a statement on the template, a row refused by a table of the template, the
// host's file of a database emptied under its connection.
std::function<void(BuildFaultTest&)> onTemplate(const char* sql) {
    return [sql](BuildFaultTest& t) { t.templateSql(QString::fromUtf8(sql)); };
}
std::function<void(BuildFaultTest&)> rowsRefused(const char* table) {
    return [table](BuildFaultTest& t) {
        t.templateSql(QStringLiteral("CREATE TRIGGER fault BEFORE INSERT ON %1 BEGIN "
                                     "SELECT RAISE(ABORT, 'planted fault'); END")
                          .arg(QString::fromLatin1(table)));
    };
}
std::function<void(BuildFaultTest&)> emptied(const char* file) {
    return [file](BuildFaultTest& t) {
        QFile f(t.clinicFile(QString::fromLatin1(file)));
        ASSERT_TRUE(f.resize(0));
    };
}

TEST_P(BuildFaultTest, StopsAtTheFailingStepAndLeavesNoClaim) {
    const BuildFault& fault = GetParam();
    open();
    buildFirstClaim(); // an earlier build whose tabs the failed one must lock
    GetParam().plant(*this);
    services.messages().clear();
    press(QStringLiteral("cmdCreateEDI"));

    const auto shown = runMessages();
    ASSERT_EQ(shown.size(), 1) << shownTexts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shown.at(0).title, kRunTitle);
    EXPECT_TRUE(shown.at(0).text.startsWith(kConnectProblem + QStringLiteral("\n오류 단계: ") +
                                            QString::fromUtf8(fault.caption)))
        << shown.at(0).text.toStdString();
    EXPECT_TRUE(phaseTabsDisabled());
    EXPECT_TRUE(child<QWidget>(QStringLiteral("fraProgress"))->isHidden());
    EXPECT_EQ(tabs()->currentIndex(), 0);
    if (fault.nextTable && temp().isOpen()) {
        EXPECT_EQ(count(temp(), QStringLiteral("SELECT COUNT(*) FROM ") +
                                    QString::fromLatin1(fault.nextTable)),
                  0);
    }

    // The claim-file run refuses the statements of a build that stopped.
    services.messages().clear();
    manInfo->answers = {{true, 1, 20, 0}};
    services.messages().scriptAnswers({true});
    press(QStringLiteral("cmdMakeSAMFile"));
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).title, QStringLiteral("청구용 파일 생성"));
    EXPECT_TRUE(services.messages().shown().at(0).text.startsWith(kNotBuilt));
    EXPECT_TRUE(manInfo->calls.isEmpty());
    EXPECT_FALSE(anyMessageSaysDone());
    EXPECT_TRUE(inputFiles().isEmpty());
    EXPECT_EQ(historyRows(), 0);
    EXPECT_TRUE(claimDataBases().isEmpty());
}

std::string CaseName(const ::testing::TestParamInfo<BuildFault>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BuildFaultTest,
    ::testing::Values(
        BuildFault{"TemplateGone",
                   [](BuildFaultTest& t) {
                       ASSERT_TRUE(QFile::remove(t.home.file(QStringLiteral("EDISTRCT060.MDB"))));
                   },
                   "청구용 임시 데이터 베이스 생성중...", nullptr},
        // A template without a claim table is refused when it is copied.
        BuildFault{"TemplateWithoutClaimSheet", onTemplate("DROP TABLE K010"),
                   "청구용 임시 데이터 베이스 생성중...", nullptr},
        BuildFault{"ClaimSheetRefused", rowsRefused("K010"), "청구서(K010) 생성 중...", "K0204"},
        BuildFault{"ReceiptColumnDropped",
                   [](BuildFaultTest& t) {
                       ASSERT_TRUE(SqlUtil::exec(
                           t.master,
                           QStringLiteral("ALTER TABLE Receipt DROP COLUMN v_CalcuType")));
                   },
                   "진료 환자 확인 중...", "T_Gamma"},
        // A 0-byte fee schedule.
        BuildFault{"FeeScheduleEmptied", emptied("insupx.db"), "진료 내역 확인 중...", "T_Beta"}),
    CaseName);

// Faults in single rows of the staging tables. The builder must count a refused row as a failed
// step (a claim without that row is a wrong claim); until it does, these stay disabled.
INSTANTIATE_TEST_SUITE_P(
    RowFaults, BuildFaultTest,
    ::testing::Values(BuildFault{"TreatmentLineRefused", rowsRefused("T_Gamma"),
                                 "진료 내역 확인 중...", "T_Beta"},
                      BuildFault{"StatementRefused", rowsRefused("K0201"),
                                 "명세서(K0201) 생성 중...", "K0202"},
                      BuildFault{"PrescriptionsEmptied", emptied("insuuspx.db"),
                                 "진료 내역 확인 중...", "T_Beta"}),
    CaseName);

class WizardFaults : public FaultFixture {};

TEST_F(WizardFaults, FailedClaimKindWriteStopsASupplementaryBuild) {
    open();
    templateSql(QStringLiteral("CREATE TRIGGER fault BEFORE UPDATE OF 청구구분코드 ON K0201 "
                               "BEGIN SELECT RAISE(ABORT, 'planted fault'); END"));
    settings(1, 1, QStringLiteral("2005"), QStringLiteral("3")); // medical aid: no question
    child<QCheckBox>(QStringLiteral("chkUseOldCheongGu"))->setChecked(false);
    press(QStringLiteral("cmdCreateEDI"));
    const auto shown = runMessages();
    ASSERT_EQ(shown.size(), 1) << shownTexts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(shown.at(0).text.startsWith(
        kConnectProblem + QStringLiteral("\n오류 단계: 명세서 청구구분 설정 중... (원인: ")))
        << shown.at(0).text.toStdString();
    EXPECT_TRUE(shown.at(0).text.contains(QStringLiteral("planted fault")));
    EXPECT_TRUE(phaseTabsDisabled());
    EXPECT_EQ(tabs()->currentIndex(), 0);
}

TEST_F(WizardFaults, UnreadableEarlierClaimStopsTheReload) {
    open();
    buildFirstClaim();
    selectOld->confirm = true;
    selectOld->fileName = home.file(QStringLiteral("EDI_DATA_060/2005030077BOHUMWON.MDB"));
    settings(1, 1, QStringLiteral("2005"), QStringLiteral("3"));
    services.messages().clear();
    press(QStringLiteral("cmdCreateEDI"));
    const auto shown = runMessages();
    ASSERT_EQ(shown.size(), 1) << shownTexts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(shown.at(0).text.startsWith(
        kConnectProblem + QStringLiteral("\n오류 단계: 청구서 및 명세서 읽는 중... (원인: ")))
        << shown.at(0).text.toStdString();
    EXPECT_TRUE(phaseTabsDisabled());
    EXPECT_TRUE(child<QWidget>(QStringLiteral("fraProgress"))->isHidden());
    EXPECT_FALSE(QFileInfo::exists(selectOld->fileName));
}

// A builder whose passed-over visits the test sets.
class BuilderWithSkips : public clsEDITemp060 {
public:
    using clsEDITemp060::EW_AddSkippedVisit;
};

TEST(WizardSkippedVisits, NoticeListsPatientDateAndReasonUpToItsCap) {
    BuilderWithSkips builder;
    EXPECT_TRUE(builder.EW_SkippedVisitLines().isEmpty());
    builder.EW_AddSkippedVisit({17, QStringLiteral("홍길동"), QStringLiteral("2005-03-3x"),
                                QStringLiteral("진료일이 날짜가 아닙니다.")});
    builder.EW_AddSkippedVisit({18, QString(), QString(), QStringLiteral("보험 구분이 없습니다.")});
    for (int i = 0; i < 23; ++i)
        builder.EW_AddSkippedVisit({100 + i, QStringLiteral("환자"), QStringLiteral("2005-03-01"),
                                    QStringLiteral("사유")});
    const QStringList lines = builder.EW_SkippedVisitLines(20);
    ASSERT_EQ(lines.size(), 1 + 20 + 1 + 1);
    EXPECT_EQ(lines.at(1), QStringLiteral("홍길동 (환자번호 17), 2005-03-3x: 진료일이 날짜가 "
                                          "아닙니다."));
    EXPECT_EQ(lines.at(2), QStringLiteral("환자번호 18, 진료일 없음: 보험 구분이 없습니다."));
    EXPECT_EQ(lines.at(21), QStringLiteral("외 5건"));
}

// ---- Claim-file run ----

class ClaimFileFaults : public FaultFixture {
protected:
    void SetUp() override {
        FaultFixture::SetUp();
        open();
        buildFirstClaim();
        deselectStatementsInError(frmEDIWork060::instance());
        services.messages().clear();
        manInfo->answers = {{true, 1, 20, 0}};
        services.messages().scriptAnswers({true}); // the differential result
    }
    // Nothing of a claim was written: no dialog, no history row, no claim database, no files.
    void expectNothingWritten() {
        EXPECT_TRUE(manInfo->calls.isEmpty());
        EXPECT_EQ(historyRows(), 0);
        EXPECT_TRUE(claimDataBases().isEmpty()) << claimDataBases().join(' ').toStdString();
        EXPECT_TRUE(inputFiles().isEmpty());
        EXPECT_FALSE(anyMessageSaysDone());
        EXPECT_TRUE(frmEDIWork060::instance().cheongGuFileName().isEmpty());
    }
};

TEST_F(ClaimFileFaults, FailingNoteStepStopsBeforeAnythingIsWritten) {
    struct Case {
        const char* step;
        const char* fault;
    };
    const Case cases[] = {
        {"명세서 참조란 정리", "CREATE TRIGGER fault BEFORE UPDATE OF 참조란 ON K0201 BEGIN "
                               "SELECT RAISE(ABORT, 'planted fault'); END"},
        {"숨은 특정내역 삭제", "CREATE TRIGGER fault BEFORE DELETE ON K0204 BEGIN "
                               "SELECT RAISE(ABORT, 'planted fault'); END"},
    };
    // A remark to clean and a hidden note to delete.
    ASSERT_TRUE(SqlUtil::exec(temp(), QStringLiteral("UPDATE K0201 SET 참조란=' 첫 줄\n둘째 줄' "
                                                     "WHERE 명세서일련번호='00001'")));
    ASSERT_TRUE(SqlUtil::exec(temp(), QStringLiteral("INSERT INTO K0204 (명세서일련번호, "
                                                     "특정내역구분, 특정내역, ISHidden) VALUES "
                                                     "('00001', 'MX999', 'x', '1')")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        services.messages().clear();
        ASSERT_TRUE(SqlUtil::exec(temp(), QString::fromUtf8(c.fault)));
        press(QStringLiteral("cmdMakeSAMFile"));
        ASSERT_EQ(services.messages().shown().size(), 1)
            << shownTexts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(services.messages().shown().at(0).title, kFileRunTitle);
        EXPECT_TRUE(services.messages().shown().at(0).text.startsWith(
            kConnectProblem + QStringLiteral("\n오류 단계: ") + QString::fromUtf8(c.step)))
            << services.messages().shown().at(0).text.toStdString();
        expectNothingWritten();
        ASSERT_TRUE(SqlUtil::exec(temp(), QStringLiteral("DROP TRIGGER fault")));
    }
}

// A refused special note must stop the run; the builder still skips refused rows, so this
// stays disabled until it counts them as a failed step.
TEST_F(ClaimFileFaults, RefusedHiddenNoteStopsTheRun) {
    ASSERT_TRUE(SqlUtil::exec(temp(), QStringLiteral("UPDATE K0201 SET 참조란='통증 지속' WHERE "
                                                     "명세서일련번호='00001'")));
    ASSERT_TRUE(SqlUtil::exec(temp(), QStringLiteral("CREATE TRIGGER fault BEFORE INSERT ON K0204 "
                                                     "BEGIN SELECT RAISE(ABORT, 'planted'); END")));
    press(QStringLiteral("cmdMakeSAMFile"));
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_TRUE(services.messages().shown().at(0).text.contains(QStringLiteral("오류 단계: ")));
    expectNothingWritten();
}

TEST_F(ClaimFileFaults, SerialBeyondFourDigitsIsRefusedBeforeAnythingIsWritten) {
    ASSERT_TRUE(SqlUtil::exec(
        ediHistory, QStringLiteral("INSERT INTO EDIHistory (YearNum, MonthNum, SerialKey, "
                                   "InsuType, CheongGuType) VALUES (2005, 3, 9999, 1, "
                                   "0)")));
    press(QStringLiteral("cmdMakeSAMFile"));
    ASSERT_EQ(services.messages().shown().size(), 1)
        << shownTexts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(services.messages().shown().at(0).title, kFileRunTitle);
    EXPECT_TRUE(services.messages().shown().at(0).text.startsWith(
        QStringLiteral("2005년 3월의 청구서 일련번호가 9999를 넘었습니다(다음 일련번호 10000).")))
        << services.messages().shown().at(0).text.toStdString();
    EXPECT_TRUE(manInfo->calls.isEmpty());
    EXPECT_EQ(historyRows(), 1); // the planted one
    EXPECT_TRUE(claimDataBases().isEmpty());
    EXPECT_TRUE(inputFiles().isEmpty());
}

TEST_F(ClaimFileFaults, UnreadableClaimHistoryStopsBeforeASerialIsTaken) {
    ASSERT_TRUE(SqlUtil::exec(ediHistory,
                              QStringLiteral("ALTER TABLE EDIHistory RENAME TO EDIHistoryGone")));
    press(QStringLiteral("cmdMakeSAMFile"));
    ASSERT_EQ(services.messages().shown().size(), 1)
        << shownTexts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(services.messages().shown().at(0).title, kFileRunTitle);
    EXPECT_TRUE(services.messages().shown().at(0).text.startsWith(
        QStringLiteral("청구 이력을 읽는 도중 오류가 발생했습니다.")));
    EXPECT_TRUE(manInfo->calls.isEmpty());
    EXPECT_TRUE(claimDataBases().isEmpty());
    EXPECT_TRUE(inputFiles().isEmpty());
    EXPECT_FALSE(anyMessageSaysDone());
}

TEST_F(ClaimFileFaults, FailedClaimDataBaseStepPublishesNothing) {
    // The claim database is made from the template after the build: its claim sheet is refused.
    templateSql(QStringLiteral("CREATE TRIGGER fault BEFORE INSERT ON K010 BEGIN "
                               "SELECT RAISE(ABORT, 'planted fault'); END"));
    press(QStringLiteral("cmdMakeSAMFile"));
    const auto& shown = services.messages().shown();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().title, kFileRunTitle);
    EXPECT_TRUE(shown.last().text.startsWith(
        QStringLiteral("청구용 데이터베이스를 만드는 도중 오류가 발생했습니다.\n개발사로 "
                       "문의하시기 바랍니다.\n오류 단계: 청구용 청구서로 생성중...")))
        << shown.last().text.toStdString();
    EXPECT_FALSE(anyMessageSaysDone());
    // The history row stays once appended; no claim database, no claim files.
    EXPECT_EQ(historyRows(), 1);
    EXPECT_TRUE(claimDataBases().isEmpty()) << claimDataBases().join(' ').toStdString();
    EXPECT_TRUE(inputFiles().isEmpty());
    EXPECT_TRUE(frmEDIWork060::instance().cheongGuFileName().isEmpty());
    EXPECT_EQ(child<QLabel>(QStringLiteral("lblCurrentWorking"))->text(),
              QStringLiteral("청구용 청구서로 생성중..."));
}

// A remark reaches the claim files as the hidden MX999 note, so the character is found there.
TEST_F(ClaimFileFaults, UnencodableRemarkAnsweredNoWritesNothing) {
    const QString serial = SqlUtil::text(
        SqlUtil::scalar(temp(), QStringLiteral("SELECT MIN(명세서일련번호) FROM K0201 WHERE "
                                               "EDI_Select<>0")));
    ASSERT_TRUE(SqlUtil::exec(temp(),
                              QStringLiteral("UPDATE K0201 SET 참조란=? WHERE 명세서일련번호=?"),
                              {QStringLiteral("통증 \U0001F600 \u0370"), serial}));
    services.messages().scriptAnswers({false}); // No to the question
    press(QStringLiteral("cmdMakeSAMFile"));
    ASSERT_EQ(services.messages().shown().size(), 1)
        << shownTexts().join(QStringLiteral(" | ")).toStdString();
    const auto& question = services.messages().shown().at(0);
    EXPECT_TRUE(question.question);
    EXPECT_TRUE(question.text.contains(QStringLiteral("명세서 ") + serial)) << serial.toStdString();
    EXPECT_TRUE(question.text.contains(QStringLiteral("특정내역 (K0204)")))
        << question.text.toStdString();
    expectNothingWritten();
}

// ---- Two windows on one component folder ----

class TwoWindows : public FaultFixture {
protected:
    template <class T> T* in(frmEDIWork060& w, const char* name) {
        T* found = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void setMarch(frmEDIWork060& w) {
        in<QLineEdit>(w, "txtCheongGuYear")->setText(QStringLiteral("2005"));
        in<QLineEdit>(w, "txtCheongGuMonth")->setText(QStringLiteral("3"));
    }
    // The five claim files with the claim number written as "<claim>".
    QList<QByteArray> claimFiles(const QByteArray& claimNumber) {
        QList<QByteArray> out;
        for (const char* f : {"H010", "K020.1", "K020.2", "K020.3", "K020.4"})
            out << read(inputFile(QString::fromLatin1(f))).replace(claimNumber, "<claim>");
        return out;
    }
};

TEST_F(TwoWindows, SecondWindowIsRefusedAndTheClaimEqualsOneMadeAlone) {
    frmEDIWork060& first = open();
    buildFirstClaim();
    const qint64 statementsBefore = count(temp(), QStringLiteral("SELECT COUNT(*) FROM K0201"));

    std::unique_ptr<frmEDIWork060> second = frmEDIWork060::createSecondWindow();
    second->EDICheongGu060();
    setMarch(*second);
    services.messages().clear();
    in<QAbstractButton>(*second, "cmdCreateEDI")->setChecked(true);
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).title, kRunTitle);
    EXPECT_EQ(services.messages().shown().at(0).text, ClaimWorkLock::BusyMessage());
    EXPECT_FALSE(in<QTabWidget>(*second, "c1tabEDIWork")->isTabEnabled(1));
    // The first window's build is untouched.
    EXPECT_TRUE(phaseTabsEnabled());
    EXPECT_EQ(count(temp(), QStringLiteral("SELECT COUNT(*) FROM K0201")), statementsBefore);

    // A browse load in the second window is refused the same way.
    services.messages().clear();
    second->BrowseOldEDI(QStringLiteral("2005030001"), QStringLiteral("보험"),
                         QStringLiteral("원청구"), QStringLiteral("/nonexistent.MDB"));
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).title,
              QStringLiteral("EDI 요양급여비용 청구서 확인"));
    EXPECT_EQ(services.messages().shown().at(0).text, ClaimWorkLock::BusyMessage());
    EXPECT_FALSE(second->isBrowse());

    // The first window makes its claim.
    deselectStatementsInError(first);
    services.messages().clear();
    manInfo->answers = {{true, 1, 20, 0}};
    services.messages().scriptAnswers({true});
    press(QStringLiteral("cmdMakeSAMFile"));
    ASSERT_EQ(shownTexts().last(),
              kDone + QStringLiteral("\n2단계 : 변환 및 매핑 작업을 진행하십시오."));
    const QList<QByteArray> together = claimFiles("2005030001");

    // Closed, the first window lets the second work; its claim of the same month is the same.
    services.messages().scriptAnswers({true});
    ASSERT_TRUE(first.close());
    services.messages().clear();
    services.messages().scriptAnswers({true}); // the month has a claim in the history now
    in<QAbstractButton>(*second, "cmdCreateEDI")->setChecked(true);
    ASSERT_TRUE(in<QTabWidget>(*second, "c1tabEDIWork")->isTabEnabled(3))
        << shownTexts().join(QStringLiteral(" | ")).toStdString();
    deselectStatementsInError(*second);
    manInfo->answers = {{true, 1, 20, 0}};
    services.messages().scriptAnswers({true});
    in<QAbstractButton>(*second, "cmdMakeSAMFile")->setChecked(true);
    ASSERT_EQ(shownTexts().last(),
              kDone + QStringLiteral("\n2단계 : 변환 및 매핑 작업을 진행하십시오."));
    EXPECT_EQ(claimFiles("2005030002"), together);
}

// A template that lost a column is set aside and made anew at the next entry call, the clerk is
// told once, and the claim made then is the claim a sound template gives.
TEST_F(TwoWindows, DamagedTemplateIsMadeAgainAndGivesTheSameClaim) {
    auto makeClaim = [this]() {
        buildFirstClaim();
        deselectStatementsInError(frmEDIWork060::instance());
        services.messages().clear();
        manInfo->answers = {{true, 1, 20, 0}};
        services.messages().scriptAnswers({true});
        press(QStringLiteral("cmdMakeSAMFile"));
        ASSERT_EQ(shownTexts().last(),
                  kDone + QStringLiteral("\n2단계 : 변환 및 매핑 작업을 진행하십시오."));
    };
    open();
    makeClaim();
    const QList<QByteArray> sound = claimFiles("2005030001");

    templateSql(QStringLiteral("ALTER TABLE K0203 DROP COLUMN 단가"));
    services.messages().clear();
    services.messages().scriptAnswers({true}); // the month has a claim in the history now
    open();
    int told = 0;
    for (const auto& shown : services.messages().shown())
        told += shown.text.contains(QStringLiteral("EDISTRCT060.MDB")) ? 1 : 0;
    EXPECT_EQ(told, 1) << shownTexts().join(QStringLiteral(" | ")).toStdString();
    const QStringList aside =
        QDir(home.path()).entryList({QStringLiteral("EDISTRCT060.MDB.damaged-*")});
    EXPECT_EQ(aside.size(), 1);
    QSqlDatabase t = SqlUtil::openSqlite(home.file(QStringLiteral("EDISTRCT060.MDB")));
    EXPECT_TRUE(SqlUtil::columns(t, QStringLiteral("K0203")).contains(QStringLiteral("단가")));
    SqlUtil::closeAndRemove(t);

    services.messages().scriptAnswers({true}); // the history warning of the build
    makeClaim();
    EXPECT_EQ(claimFiles("2005030002"), sound);
}

TEST_F(TwoWindows, AnotherProgramHoldingTheLockRefusesEveryRun) {
    open();
    buildFirstClaim();
    deselectStatementsInError(frmEDIWork060::instance());
    const qint64 statementsBefore = count(temp(), QStringLiteral("SELECT COUNT(*) FROM K0201"));
    // The window keeps its lock while it is open: the other program waits.
    ClaimWorkLock other(clsEDICheongGu060::DataFolder());
    EXPECT_FALSE(other.TryLock());

    // Closed, the window lets go; the other program takes it and the window's runs are refused.
    services.messages().scriptAnswers({true});
    ASSERT_TRUE(frmEDIWork060::instance().close());
    ASSERT_TRUE(other.TryLock());
    for (const char* run : {"cmdMakeSAMFile", "cmdCreateEDI"}) {
        SCOPED_TRACE(run);
        services.messages().clear();
        press(QString::fromLatin1(run));
        ASSERT_EQ(services.messages().shown().size(), 1);
        EXPECT_EQ(services.messages().shown().at(0).text, ClaimWorkLock::BusyMessage());
    }
    EXPECT_EQ(count(temp(), QStringLiteral("SELECT COUNT(*) FROM K0201")), statementsBefore);
    EXPECT_EQ(historyRows(), 0);
    EXPECT_TRUE(inputFiles().isEmpty());
}

// ---- Nothing reaches the host ----

// A message service that cannot show anything.
class BrokenMessages : public MessageService {
public:
    void notice(const QString&, const QStringList&, Icon) override { throw 42; }
    bool ask(const QString&, const QStringList&, bool, Icon) override { throw 42; }
};

// A picker of earlier claims that fails with something that is no EdiError.
class ThrowingSelectOld : public FakeSelectOld {
public:
    bool RetrieveOldCheongGuSelect(QWidget*, int, int, int, QString&, QString&, QString&, QString&,
                                   QString&, QString&, QString&) override {
        throw 7;
    }
};

TEST_F(WizardFaults, AnyExceptionOfAnEventHandlerIsToldAndStaysInside) {
    open();
    ISelectOldCheongGuDialog::install(std::make_shared<ThrowingSelectOld>());
    settings(1, 1, QStringLiteral("2005"), QStringLiteral("3"));
    EXPECT_NO_THROW(press(QStringLiteral("cmdCreateEDI")));
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).title, kRunTitle);
    EXPECT_EQ(services.messages().shown().at(0).text,
              QStringLiteral("작업 도중 오류가 발생했습니다.\n알 수 없는 오류"));
    EXPECT_FALSE(button(QStringLiteral("cmdCreateEDI"))->isChecked());
}

TEST_F(WizardFaults, EntryCallsLetNothingReachTheHost) {
    Services::setMessages(std::make_shared<BrokenMessages>());
    clsEDI060Interface entry;
    // A claim database that cannot be read, told through a message service that throws.
    EXPECT_NO_THROW(entry.BrowseOldEDI(QStringLiteral("2005030099"), QStringLiteral("보험"),
                                       QStringLiteral("원청구"),
                                       home.file(QStringLiteral("EDI_DATA_060/none.MDB"))));
    EXPECT_NO_THROW(entry.EDICheongGu060(master, insuPx, insuUsPx, ediHistory));
    Services::setMessages(
        std::shared_ptr<MessageService>(&services.messages(), [](MessageService*) {}));
}

} // namespace
