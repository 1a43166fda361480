// The fourth tab: the pre-send checks, the differential-fee figures, the claim-file run into a
// temporary KTEDI root, the cover-sheet print and the EDI client's programs.
#include "WizardTestFixture.h"

#include "claim_output/clsEDICheongGu060.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace wizardtest;

namespace {

// Title shared by the claim-file run's messages, the not-installed message shown when a client
// folder or program cannot be found, and the five claim files that each successful run writes into
// tr/GEN_IN. MEDLOG.ENC is checked on its own, so the input folder holds six files after a run.
const QString kRunTitle = QStringLiteral("청구용 파일 생성");
const QString kNotInstalled =
    QStringLiteral("KTEDI 프로그램이 설치되어 있지 않습니다. KTEDI 프로그램을 설치하십시오.");
const QStringList kClaimFiles = {QStringLiteral("H010"), QStringLiteral("K020.1"),
                                 QStringLiteral("K020.2"), QStringLiteral("K020.3"),
                                 QStringLiteral("K020.4")};

// The second argument is doctor-days. With 20 of them, 1500 visits are 75 a day and keep index 1.
// 1520 visits are 76 a day and give 0.9986842. 2000, 2500, 3000 and 4000 visits are 100, 125, 150
// and 200 a day and step down to 0.975, 0.93, 0.9 and 0.8. Zero visits stay at 1.
TEST(WizardFigures, DifferentialIndexByBands) {
    struct Case {
        int visits;
        double index;
    };
    // One doctor and 20 treatment days.
    const Case cases[] = {{1500, 1},    {1510, 1},   {1520, 0.9986842}, {2000, 0.975},
                          {2500, 0.93}, {3000, 0.9}, {4000, 0.8},       {0, 1}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(frmEDIWork060::GetChadungJisu(c.visits, 20), c.index) << c.visits;
    // 75.5 visits per doctor-day count as 75.
    EXPECT_DOUBLE_EQ(frmEDIWork060::GetChadungJisu(151, 2), 1);
    // No doctor-days: index 0, and the whole consultation fee is cut.
    EXPECT_DOUBLE_EQ(frmEDIWork060::GetChadungJisu(300, 0), 0);
    // With index 0 the whole fee is taken off: 1,000,004 - 300,000 = 700,004, brought to tens
    // gives 700,000.
    EXPECT_EQ(frmEDIWork060::ChadungCheonggu(1000004, 300000, 0), 700000);
    // Doctor-days beyond 16 bits do not overflow.
    EXPECT_DOUBLE_EQ(frmEDIWork060::GetChadungJisu(30000, 400 * 200), 1);
}

// The amount keeps the claim and cuts the fee by one minus the index: 1,000,000 - 300,000 × 0.1 =
// 970,000. Index 1 cuts nothing.
TEST(WizardFigures, DifferentialClaimAmountAndTexts) {
    EXPECT_EQ(frmEDIWork060::ChadungCheonggu(1000000, 300000, 0.9), 970000);
    EXPECT_EQ(frmEDIWork060::ChadungCheonggu(1000000, 300000, 1), 1000000);
    // Brought to tens, halves away from zero: 999,995 - 0.
    EXPECT_EQ(frmEDIWork060::ChadungCheonggu(999995, 0, 1), 1000000);
    // The index text drops trailing zeros and shows up to seven decimals, so 1 prints without a
    // point.
    EXPECT_EQ(frmEDIWork060::JisuText(1), QStringLiteral("1"));
    EXPECT_EQ(frmEDIWork060::JisuText(0.9986842), QStringLiteral("0.9986842"));
    EXPECT_EQ(frmEDIWork060::JisuText(0.975), QStringLiteral("0.975"));

    struct Title {
        int year, month, insu, kind;
        const char* text;
    };
    // Year and zero-padded month, then a word chosen by insu (0 or 1), then a word chosen by kind
    // (0 to 3), which are the claim kinds the later tests expect.
    const Title titles[] = {{2004, 7, 0, 0, "2004년 07월 보험 원청구"},
                            {2005, 3, 0, 3, "2005년 03월 보험 누락분청구"},
                            {2004, 11, 1, 2, "2004년 11월 보호 추가청구"},
                            {2005, 12, 1, 1, "2005년 12월 보호 보완청구"}};
    for (const Title& t : titles)
        EXPECT_EQ(frmEDIWork060::DefaultDocTitle(t.year, t.month, t.insu, t.kind),
                  QString::fromUtf8(t.text));
}

class WizardSend : public WizardFixture {
protected:
    // The base SetUp must run first, because open() shows the wizard on the state it prepares.
    void SetUp() override {
        WizardFixture::SetUp();
        open();
    }

    // Files the run writes land in the tr/GEN_IN folder under the temporary KTEDI root.
    QString inputFile(const QString& name) {
        return QDir(ktedi.filePath(QStringLiteral("tr/GEN_IN"))).filePath(name);
    }
    // A row counts as clean when the form reports an empty status text for it. The helper returns
    // -1 when every row has an error, and callers assert against that.
    int firstCleanRow() {
        for (int row = 0; row < statements()->rowCount(); ++row) {
            if (frmEDIWork060::instance().StatementStatusOfRow(row).isEmpty())
                return row;
        }
        return -1;
    }
    // Only the statements of the given rows stay selected.
    void selectOnly(QList<int> rows) {
        // Every row is written, so an empty list clears the whole selection. A failing setValue
        // ends only this helper, not the calling test.
        for (int row = 0; row < statements()->rowCount(); ++row)
            ASSERT_TRUE(statements()->setValue(row, QStringLiteral("EDI_Select"),
                                               rows.contains(row) ? 1 : 0));
    }
    // The input folder must already exist, since open() in WriteOnly mode does not create folders.
    void writeOld(const QString& name, const QByteArray& bytes) {
        QFile f(inputFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // EXPECT rather than ASSERT, so an unreadable file gives an empty array and the comparison
    // that follows fails with the path named.
    QByteArray read(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
    // A differential first claim confirmed at once: one doctor, 20 days, Yes.
    void confirmFirstClaim() {
        // The first dialog answer confirms one doctor and 20 days with index 0. The scripted Yes
        // accepts the differential result message.
        manInfo->answers = {{true, 1, 20, 0}};
        services.messages().scriptAnswers({true});
    }
};

// The reference note is set before the run, so the hidden MX999 row checked below proves the notes
// are rebuilt before the missing folder is found.
TEST_F(WizardSend, MissingInputFolderStopsAfterTheHiddenNotesWereRebuilt) {
    buildFirstClaim();
    ASSERT_TRUE(SqlUtil::exec(temp(), QStringLiteral("UPDATE K0201 SET 참조란='통증 지속' WHERE "
                                                     "명세서일련번호='00001'")));
    // Removing tr takes GEN_IN with it, which the run treats as the client not being installed.
    ASSERT_TRUE(QDir(ktedi.filePath(QStringLiteral("tr"))).removeRecursively());
    press(QStringLiteral("cmdMakeSAMFile"));
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).title, kRunTitle);
    EXPECT_EQ(services.messages().shown().at(0).text, kNotInstalled);
    EXPECT_EQ(count(temp(), QStringLiteral("SELECT COUNT(*) FROM K0204 WHERE 특정내역구분='MX999' "
                                           "AND ISHidden='1' AND 특정내역='통증 지속'")),
              1);
    // The stop comes before the claim dialog and before any history row. The run button is left
    // unchecked.
    EXPECT_TRUE(manInfo->calls.isEmpty());
    EXPECT_EQ(historyRows(), 0);
    EXPECT_FALSE(button(QStringLiteral("cmdMakeSAMFile"))->isChecked());
}

TEST_F(WizardSend, PreSendChecksStopTheRun) {
    buildFirstClaim();
    // Index 3 is the fourth tab. An empty selection keeps the clerk there, while statement errors
    // send them to index 2.
    tabs()->setCurrentIndex(3);

    // No statement selected.
    selectOnly({});
    press(QStringLiteral("cmdMakeSAMFile"));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("선택된 명세서가 한 건도 없습니다.")});
    EXPECT_EQ(tabs()->currentIndex(), 3);

    // One selected statement without resident number; an unselected one in error does not count.
    services.messages().clear();
    ASSERT_GE(statements()->rowCount(), 2);
    // Rows 0 and 1 both lose the resident number, but only row 0 stays selected, so the message
    // counts 1.
    ASSERT_TRUE(statements()->setValue(0, QStringLiteral("수진자주민등록번호"), QString()));
    ASSERT_TRUE(statements()->setValue(1, QStringLiteral("수진자주민등록번호"), QString()));
    selectOnly({0});
    press(QStringLiteral("cmdMakeSAMFile"));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral(
                                "오류가 있는 명세서가 총 1건 선택되어 있습니다.\n[3단계:명세서 "
                                "화면검증] 단계에서 오류가 있는 명세서를 확인하십시오.")});
    EXPECT_EQ(shownTitles(), QStringList{kRunTitle});
    EXPECT_EQ(tabs()->currentIndex(), 2);
    EXPECT_TRUE(manInfo->calls.isEmpty());
    EXPECT_EQ(historyRows(), 0);

    // In a first claim the reference fields are not asked for; the cancelled dialog ends the run
    // without a history row.
    services.messages().clear();
    // No answers are scripted for the dialog, so it returns without confirming. Its call still
    // records the options the run passed.
    const int clean = firstCleanRow();
    ASSERT_GE(clean, 0);
    selectOnly({clean});
    press(QStringLiteral("cmdMakeSAMFile"));
    ASSERT_EQ(manInfo->calls.size(), 1);
    // A first insurance claim passes differential option 1, format 2, claim number 1 and the title
    // built by DefaultDocTitle for 2005-03.
    EXPECT_EQ(manInfo->calls.at(0).intChadungOption, 1);
    EXPECT_EQ(manInfo->calls.at(0).intFormat, 2);
    EXPECT_EQ(manInfo->calls.at(0).lngCheongGuNum, 1);
    EXPECT_EQ(manInfo->calls.at(0).strDocTitle, QStringLiteral("2005년 03월 보험 원청구"));
    EXPECT_TRUE(services.messages().shown().isEmpty());
    EXPECT_EQ(historyRows(), 0);
    EXPECT_TRUE(QDir(ktedi.filePath(QStringLiteral("tr/GEN_IN"))).isEmpty());
}

TEST_F(WizardSend, SupplementaryClaimNeedsTheReferenceFields) {
    // Medical aid supplementary claim built fresh rather than from an earlier claim database.
    settings(1, 1, QStringLiteral("2005"), QStringLiteral("3"));
    child<QCheckBox>(QStringLiteral("chkUseOldCheongGu"))->setChecked(false);
    press(QStringLiteral("cmdCreateEDI"));
    ASSERT_TRUE(phaseTabsEnabled());
    const int clean = firstCleanRow();
    ASSERT_GE(clean, 0);
    selectOnly({clean});
    ASSERT_TRUE(statements()->setValue(clean, QStringLiteral("청구구분접수번호"),
                                       QStringLiteral("1234567")));
    ASSERT_TRUE(statements()->setValue(clean, QStringLiteral("청구구분명세서일련번호"),
                                       QStringLiteral("00012")));
    // A reason code of blanks counts as missing, just like an empty one.
    ASSERT_TRUE(
        statements()->setValue(clean, QStringLiteral("청구구분사유코드"), QStringLiteral("  ")));
    services.messages().clear();
    press(QStringLiteral("cmdMakeSAMFile"));
    EXPECT_EQ(shownTexts(),
              QStringList{QStringLiteral(
                  "보완/추가 청구시 필수 정보인 접수번호, 명세서일련번호, 사유코드를 \n기록하지 "
                  "않은 명세서가 총 1건 선택되어 있습니다.\n[3단계:명세서 화면검증] 작업에서 "
                  "확인하시기 바랍니다.")});
    EXPECT_EQ(tabs()->currentIndex(), 2);

    // With the reason code the run goes on to the dialog (medical aid: no differential fee).
    services.messages().clear();
    ASSERT_TRUE(
        statements()->setValue(clean, QStringLiteral("청구구분사유코드"), QStringLiteral("01")));
    press(QStringLiteral("cmdMakeSAMFile"));
    ASSERT_EQ(manInfo->calls.size(), 1);
    EXPECT_EQ(manInfo->calls.at(0).intChadungOption, 0);
    EXPECT_EQ(manInfo->calls.at(0).strDocTitle, QStringLiteral("2005년 03월 보호 보완청구"));
}

// selectCleanStatements may deselect statements with errors, so the clean count can only be equal
// or smaller.
TEST_F(WizardSend, ClaimFileRunWritesFiveFilesAndTheHeaderFile) {
    buildFirstClaim();
    const qint64 selected =
        count(temp(), QStringLiteral("SELECT COUNT(*) FROM K0201 WHERE EDI_Select<>0"));
    // Make every selected statement clean enough to pass.
    ASSERT_NO_FATAL_FAILURE(selectCleanStatements());
    const qint64 clean =
        count(temp(), QStringLiteral("SELECT COUNT(*) FROM K0201 WHERE EDI_Select<>0"));
    ASSERT_GT(clean, 0);
    ASSERT_LE(clean, selected);

    // Visit days 1 and 31 in every selected statement: the run offers two days, the 31st counted.
    ASSERT_TRUE(
        SqlUtil::exec(temp(), QStringLiteral("UPDATE K0201 SET 내원일=? WHERE EDI_Select<>0"),
                      {QStringLiteral("1") + QString(29, QLatin1Char('0')) + QStringLiteral("1")}));

    // No to the differential result reopens the dialog with the counts just entered.
    manInfo->answers = {{true, 1, 20, 0}, {true, 2, 20, 0}};
    services.messages().scriptAnswers({false, true});
    press(QStringLiteral("cmdMakeSAMFile"));

    ASSERT_EQ(manInfo->calls.size(), 2);
    EXPECT_EQ(manInfo->calls.at(0).intDoctorCount, 1); // set by the run
    EXPECT_EQ(manInfo->calls.at(0).intDayCount, 2);
    EXPECT_EQ(manInfo->calls.at(1).intDoctorCount, 1); // the clerk's last entry
    EXPECT_EQ(manInfo->calls.at(1).intDayCount, 20);
    const QStringList titles = shownTitles();
    // Three messages: the differential result question, the No that led to the second dialog, and
    // the completion message.
    ASSERT_EQ(titles.size(), 3) << shownTexts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(titles.at(0), QStringLiteral("차등 청구 확인"));
    const QString question = services.messages().shown().at(0).text;
    EXPECT_TRUE(question.startsWith(QStringLiteral("차등수가를 적용한 결과는 다음과 같습니다.\n"
                                                   "  원청구액 = ")));
    EXPECT_TRUE(question.contains(QStringLiteral("\n  차등지수 = ")));
    EXPECT_TRUE(question.endsWith(QStringLiteral(
        "이 내용으로 청구를 하시겠습니까? 청구를 하시려면 [예]를\n의사수, 진료일수를 확인하시려면 "
        "[아니오]를 누르십시오.")));
    EXPECT_EQ(services.messages().shown().at(2).title, kRunTitle);
    EXPECT_EQ(services.messages().shown().at(2).text,
              QStringLiteral("청구용 파일 생성 작업을 완료했습니다.\n2단계 : 변환 및 매핑 작업을 "
                             "진행하십시오."));

    // The history row, the claim database, the five files and MEDLOG.ENC.
    EXPECT_EQ(count(ediHistory, QStringLiteral("SELECT COUNT(*) FROM EDIHistory WHERE YearNum=2005 "
                                               "AND MonthNum=3 AND SerialKey=1 AND InsuType=0 AND "
                                               "CheongGuType=0 AND BalSong=0")),
              1);
    // The claim database is named from year, month and a four-digit serial, 2005 03 0001, followed
    // by the insurance and claim kind.
    const QString db = frmEDIWork060::instance().cheongGuFileName();
    EXPECT_TRUE(db.endsWith(QStringLiteral("EDI_DATA_060/2005030001BOHUMWON.MDB")))
        << db.toStdString();
    ASSERT_TRUE(QFileInfo::exists(db));
    {
        QSqlDatabase c = SqlUtil::openSqlite(db, nullptr, true);
        // Only the clean selected statements are copied, all under claim number 2005030001, with a
        // single claim header row.
        EXPECT_EQ(count(c, QStringLiteral("SELECT COUNT(*) FROM K0201")), clean);
        EXPECT_EQ(count(c, QStringLiteral("SELECT COUNT(*) FROM K0201 WHERE "
                                          "청구번호<>'2005030001'")),
                  0);
        EXPECT_EQ(count(c, QStringLiteral("SELECT COUNT(*) FROM K010")), 1);
        SqlUtil::closeAndRemove(c);
    }
    for (const QString& f : kClaimFiles) {
        EXPECT_TRUE(QFileInfo(inputFile(f)).size() > 0) << f.toStdString();
        EXPECT_TRUE(read(inputFile(f)).endsWith("\r\n")) << f.toStdString();
    }
    // K020.1 holds one CRLF-ended line per statement.
    EXPECT_EQ(read(inputFile(QStringLiteral("K020.1"))).count("\r\n"), clean);
    EXPECT_EQ(read(inputFile(QStringLiteral("MEDLOG.ENC"))),
              Cp949::encode(QStringLiteral("10100005\r\nNULL\r\n2005년 03월 보험 원청구\r\n")));
    EXPECT_TRUE(child<QLabel>(QStringLiteral("lblCurrentWorking"))->text().isEmpty());
    EXPECT_TRUE(child<QProgressBar>(QStringLiteral("pbCopyProgress"))->isHidden());
    // Five claim files plus MEDLOG.ENC; nothing else is left in the input folder.
    EXPECT_EQ(QDir(ktedi.filePath(QStringLiteral("tr/GEN_IN"))).entryList(QDir::Files).size(), 6);

    // The cover sheet of that claim database; a second run takes the next serial.
    press(QStringLiteral("cmdPrintCheongGuSummary"));
    EXPECT_EQ(summaryPrint->printed, QStringList{db});
    confirmFirstClaim();
    press(QStringLiteral("cmdMakeSAMFile"));
    EXPECT_TRUE(frmEDIWork060::instance().cheongGuFileName().endsWith(
        QStringLiteral("2005030002BOHUMWON.MDB")));
    EXPECT_EQ(historyRows(), 2);
}

TEST_F(WizardSend, FailedConversionLeavesTheEarlierClaimFilesWhole) {
    buildFirstClaim();
    const int clean = firstCleanRow();
    ASSERT_GE(clean, 0);
    selectOnly({clean});
    // Earlier content is seeded so the test can show that a failed run replaces none of it.
    for (const QString& f : kClaimFiles)
        writeOld(f, "old " + f.toLatin1());
    writeOld(QStringLiteral("MEDLOG.ENC"), "old medlog");
    // The dictionary lays out the claim sheet with a column its table does not have: the first
    // conversion cannot make its lines (the dictionary itself is sound and stays as it is).
    {
        // Pointing the dictionary's first K010 field at a column that does not exist makes the
        // header file H010 fail first.
        QSqlDatabase dict = SqlUtil::openSqlite(home.file(QStringLiteral("EDIDICT060.MDB")));
        ASSERT_TRUE(SqlUtil::exec(dict, QStringLiteral("UPDATE K010 SET FD_Name = '없는열' WHERE "
                                                       "FD_Order = 1")));
        SqlUtil::closeAndRemove(dict);
    }
    confirmFirstClaim();
    press(QStringLiteral("cmdMakeSAMFile"));

    ASSERT_FALSE(services.messages().shown().isEmpty());
    // The system's two lines, then the file that could not be made.
    const QString text = services.messages().shown().last().text;
    // The message names H010 as the failing file and has no completion text.
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("청구서, 명세서 SAM 파일을 생성하는 도중 오류가 발생했습니다.\n"
                       "개발사로 문의하시기 바랍니다.\n오류 파일: H010")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("완료")));
    // The progress label keeps the step that failed until the tab is entered again.
    EXPECT_EQ(child<QLabel>(QStringLiteral("lblCurrentWorking"))->text(),
              QStringLiteral("청구서 SAM File(H010) 생성중..."));
    for (const QString& f : kClaimFiles)
        EXPECT_EQ(read(inputFile(f)), "old " + f.toLatin1()) << f.toStdString();
    EXPECT_EQ(read(inputFile(QStringLiteral("MEDLOG.ENC"))), QByteArray("old medlog"));
    EXPECT_EQ(QDir(ktedi.filePath(QStringLiteral("tr/GEN_IN"))).entryList(QDir::Files).size(), 6);
    // The history row and the complete claim database stay; the print button uses it.
    EXPECT_EQ(historyRows(), 1);
    EXPECT_TRUE(QFileInfo::exists(frmEDIWork060::instance().cheongGuFileName()));

    // Coming back to the fourth tab clears the label.
    tabs()->setCurrentIndex(1);
    tabs()->setCurrentIndex(3);
    EXPECT_TRUE(child<QLabel>(QStringLiteral("lblCurrentWorking"))->text().isEmpty());
}

TEST_F(WizardSend, LeftOutClaimAsksForTheDifferentialFiguresUntilAllAreSet) {
    buildLeftOutClaimOfEveryVisit();
    // A fatal failure inside the build helper only ends the helper, so the test must stop itself
    // here.
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(selectCleanStatements());
    services.messages().clear();
    // The first entry has 0 doctors and is refused with the figures-not-set message. The dialog is
    // then asked again until the second entry sets all three figures.
    manInfo->answers = {{true, 0, 20, 0.9}, {true, 1, 20, 0.9}};
    press(QStringLiteral("cmdMakeSAMFile"));

    ASSERT_EQ(manInfo->calls.size(), 2);
    // Left-out claims pass option 2 and are stored as CheongGuType 3 with the NUWON database
    // suffix.
    EXPECT_EQ(manInfo->calls.at(0).intChadungOption, 2);
    EXPECT_EQ(manInfo->calls.at(0).strDocTitle, QStringLiteral("2005년 03월 보험 누락분청구"));
    const QStringList titles = shownTitles();
    ASSERT_EQ(titles.size(), 3);
    EXPECT_EQ(titles.at(0), QStringLiteral("차등 청구 확인"));
    EXPECT_EQ(services.messages().shown().at(0).text,
              QStringLiteral("차등수가 적용을 위한 의사수, 진료일수, 차등지수가 결정되어 있지 "
                             "않습니다.\n의사수, 진료일수, 차등지수를 정확하게 설정하십시오."));
    EXPECT_EQ(titles.at(1), QStringLiteral("차등 청구 확인"));
    EXPECT_EQ(titles.at(2), kRunTitle);
    EXPECT_EQ(count(ediHistory, QStringLiteral("SELECT COUNT(*) FROM EDIHistory WHERE YearNum=2005 "
                                               "AND MonthNum=3 AND CheongGuType=3")),
              1);
    EXPECT_TRUE(frmEDIWork060::instance().cheongGuFileName().endsWith(
        QStringLiteral("2005030001BOHUMNUWON.MDB")));
    EXPECT_EQ(read(inputFile(QStringLiteral("MEDLOG.ENC"))),
              Cp949::encode(QStringLiteral("10100005\r\nNULL\r\n2005년 03월 보험 누락분청구\r\n")));
}

TEST_F(WizardSend, SupplementaryFromAnEarlierClaimShowsItsFiguresReadOnly) {
    buildFirstClaim();
    ASSERT_NO_FATAL_FAILURE(selectCleanStatements());
    confirmFirstClaim();
    press(QStringLiteral("cmdMakeSAMFile"));
    const QString earlier = frmEDIWork060::instance().cheongGuFileName();
    ASSERT_FALSE(earlier.isEmpty());
    qint64 earlierStatements = 0;
    {
        QSqlDatabase c = SqlUtil::openSqlite(earlier, nullptr, true);
        earlierStatements = count(c, QStringLiteral("SELECT COUNT(*) FROM K0201"));
        SqlUtil::closeAndRemove(c);
    }

    // A supplementary claim built from that claim database.
    selectOld->confirm = true;
    selectOld->fileName = earlier;
    selectOld->doctorCount = QStringLiteral("1");
    selectOld->dateCount = QStringLiteral("20");
    selectOld->jisu = QStringLiteral("0.9");
    settings(0, 1, QStringLiteral("2005"), QStringLiteral("3"));
    services.messages().clear();
    press(QStringLiteral("cmdCreateEDI"));
    EXPECT_TRUE(services.messages().shown().isEmpty());
    ASSERT_TRUE(phaseTabsEnabled());
    EXPECT_EQ(tabs()->currentIndex(), 2);
    // Every statement of the earlier claim is copied, none selected, each with claim kind code
    // '1'.
    EXPECT_EQ(count(temp(), QStringLiteral("SELECT COUNT(*) FROM K0201")), earlierStatements);
    EXPECT_EQ(count(temp(), QStringLiteral("SELECT COUNT(*) FROM K0201 WHERE EDI_Select<>0 OR "
                                           "청구구분코드<>'1'")),
              0);

    selectOnly({0});
    for (const char* name : {"청구구분접수번호", "청구구분명세서일련번호", "청구구분사유코드"})
        ASSERT_TRUE(statements()->setValue(0, QString::fromUtf8(name), QStringLiteral("01")));
    manInfo->calls.clear();
    // Only the confirmation is scripted; the figures come from the earlier claim (option 3) and
    // are shown read-only.
    manInfo->answers = {{true}};
    press(QStringLiteral("cmdMakeSAMFile"));
    ASSERT_EQ(manInfo->calls.size(), 1);
    const auto& call = manInfo->calls.at(0);
    EXPECT_EQ(call.intChadungOption, 3);
    EXPECT_EQ(call.intDoctorCount, 1);
    EXPECT_EQ(call.intDayCount, 20);
    EXPECT_DOUBLE_EQ(call.dblChadungJisu, 0.9);
    const qint64 claimed =
        count(temp(), QStringLiteral("SELECT SUM(청구액) FROM K0201 WHERE EDI_Select<>0"));
    // The fee is the sum of item 01 amounts of the selected statements. COALESCE turns an empty
    // sum into 0.
    const qint64 fees = count(
        temp(), QStringLiteral("SELECT COALESCE(SUM(금액),0) FROM K0203 WHERE 항번호='01' AND "
                               "명세서일련번호 IN (SELECT 명세서일련번호 FROM K0201 WHERE "
                               "EDI_Select<>0)"));
    EXPECT_EQ(call.lngChadungCheonggu,
              frmEDIWork060::ChadungCheonggu(qint32(claimed), qint32(fees), 0.9));
    // The first run already took serial 0001, so this claim gets 0002 with the BO suffix.
    EXPECT_TRUE(frmEDIWork060::instance().cheongGuFileName().endsWith(
        QStringLiteral("2005030002BOHUMBO.MDB")));
}

TEST_F(WizardSend, PrintBeforeAnyClaimFileRunAsksForTheFileFirst) {
    // Before any run there is no claim database, so the print is refused and nothing reaches the
    // printer.
    press(QStringLiteral("cmdPrintCheongGuSummary"));
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).title, QStringLiteral("청구서 파일 없음"));
    EXPECT_EQ(services.messages().shown().at(0).text,
              QStringLiteral("먼저, 청구서 파일을 만든 후에 청구서 출력을 선택하십시오."));
    EXPECT_TRUE(summaryPrint->printed.isEmpty());
}

TEST_F(WizardSend, MissingClientProgramsSayTheClientIsNotInstalled) {
    struct Case {
        const char* control;
        const char* title;
    };
    const Case cases[] = {{"cmdCallSndMap", "변환 및 매핑 작업"},
                          {"cmdCallSendErr", "변환 및 매핑 작업"},
                          {"cmdCallSendUI_3", "송신 오류 보기"},
                          {"cmdCallSendUI_1", "송신 및 청구 작업"},
                          {"cmdCallSendUI_4", "송신 로그 보기"}};
    QStringList started;
    // The starter is replaced by a recorder. An empty list at the end shows every program was
    // looked up and found missing before any start.
    clsKTEDIClient::SetStarter([&](const QString& p, const QStringList&) {
        started << p;
        return true;
    });
    for (const Case& c : cases) {
        services.messages().clear();
        press(QString::fromLatin1(c.control));
        ASSERT_EQ(services.messages().shown().size(), 1) << c.control;
        EXPECT_EQ(services.messages().shown().at(0).title, QString::fromUtf8(c.title));
        EXPECT_EQ(services.messages().shown().at(0).text, kNotInstalled);
        EXPECT_FALSE(button(QString::fromLatin1(c.control))->isChecked());
    }
    services.messages().clear();
    // The old-document menu item uses the same send program as cmdCallSendUI_1 and reports under
    // the same title.
    frmEDIWork060::instance()
        .findChild<QAction*>(QStringLiteral("mnuEDISendOldDocument"))
        ->trigger();
    EXPECT_EQ(shownTitles(), QStringList{QStringLiteral("송신 및 청구 작업")});
    EXPECT_FALSE(button(QStringLiteral("cmdCallSendUI_1"))->isChecked());
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(WizardSend, ClientProgramsStartWithTheirArgumentsWhateverTheCase) {
    // The client's folders as installed with other letter case.
    const QString bin = ktedi.filePath(QStringLiteral("Ui/BIN"));
    ASSERT_TRUE(QDir().mkpath(bin));
    for (const char* name :
         {"SNDMAP.EXE", "SendErr.Exe", "sendui.exe", "config.exe", "ConfUI.exe", "truiver.exe"}) {
        QFile f(QDir(bin).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QList<QStringList> started;
    clsKTEDIClient::SetStarter([&](const QString& p, const QStringList& args) {
        started << (QStringList{QFileInfo(p).fileName()} + args);
        return true;
    });
    for (const char* control : {"cmdCallSndMap", "cmdCallSendErr", "cmdCallSendUI_3",
                                "cmdCallSendUI_1", "cmdCallSendUI_4"})
        press(QString::fromLatin1(control));
    frmEDIWork060::instance()
        .findChild<QAction*>(QStringLiteral("mnuEDISendOldDocument"))
        ->trigger();
    for (const char* item :
         {"mnuEDISetupUser", "mnuEDISetupGeoRae", "mnuEDISetupVersion", "mnuEDISetupDocInfo"})
        frmEDIWork060::instance().findChild<QAction*>(QString::fromLatin1(item))->trigger();
    // The five buttons, then the menu item (send program with 1), then the four setup items in
    // trigger order. Two of the setup items share ConfUI with arguments 1 and 2.
    const QList<QStringList> expected = {
        {"SNDMAP.EXE"},      {"SendErr.Exe"},     {"sendui.exe", "3"}, {"sendui.exe", "1"},
        {"sendui.exe", "4"}, {"sendui.exe", "1"}, {"config.exe"},      {"ConfUI.exe", "1"},
        {"truiver.exe"},     {"ConfUI.exe", "2"},
    };
    EXPECT_EQ(started, expected);
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

// No starter is installed here, so a real detached process runs a shell script that prints its
// arguments.
TEST_F(WizardSend, ClientProgramRunsDetachedWithItsArgument) {
    const QString bin = ktedi.filePath(QStringLiteral("UI/Bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString out = ktedi.filePath(QStringLiteral("started.txt"));
    const QString program = QDir(bin).filePath(QStringLiteral("SendUI.Exe"));
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes to a .part file and renames it, so the file appears only once it is
        // complete.
        f.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.part' && mv '%1.part' '%1'\n")
                    .arg(out)
                    .toLocal8Bit());
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    press(QStringLiteral("cmdCallSendUI_4"));
    EXPECT_TRUE(services.messages().shown().isEmpty());
    // The program runs detached, so the test polls for up to 20 seconds for its output.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return QFileInfo::exists(out); }, 20000));
    EXPECT_EQ(read(out), QByteArray("4\n"));
}

} // namespace
