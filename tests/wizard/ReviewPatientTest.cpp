// The patient insurance panel: its refill, the save into every statement of the patient in one
// transaction, the reload from the clinic's record, the eligibility check, the statement remark
// and the button that takes statements in error out of the claim.

#include "ReviewFixture.h"

#include "dialogs/ICopyFreeNoteDialog.h"
#include "platform/ComponentRegistry.h"
#include "wizard/IDovrik.h"

#include <QComboBox>
#include <QPlainTextEdit>

namespace {

// Records what it received and whether the window was enabled during the call. It then throws, or
// fills the out arguments and returns the preset code.
struct FakeDovrik : IDovrik {
    qint16 code = 0;
    bool raise = false;
    QString name, owner, symbol, insuNo;
    // What the call received and saw.
    QString user, password, ssn, nameIn;
    bool windowEnabled = true;
    QWidget* window = nullptr;

    qint16 GetDovrik(QString& strUserName, QString& strPassWord, QString& strSSN, QString& strName,
                     QString& strInsuOwner, QString&, QString& strInsuSymbol, QString& strInsuNo,
                     bool&) override {
        user = strUserName;
        password = strPassWord;
        ssn = strSSN;
        nameIn = strName;
        // window must be set before the call, which registerDovrik does. This reading proves the
        // window is disabled during the lookup.
        windowEnabled = window->isEnabled();
        if (raise)
            throw std::runtime_error("no route");
        strName = name;
        strInsuOwner = owner;
        strInsuSymbol = symbol;
        strInsuNo = insuNo;
        return code;
    }
};

// Records the patient key, year and month it was given. It writes result into the remark only when
// confirm is set.
struct FakeCopyNote : ICopyFreeNoteDialog {
    bool confirm = true;
    QString result;
    qint32 pk = 0;
    int year = 0, month = 0;
    bool CopyFreeNoteToEDINote(QWidget*, qint32 lngCustPK, int intYear, int intMonth,
                               QString& strEDINote) override {
        pk = lngCustPK;
        year = intYear;
        month = intMonth;
        if (confirm)
            strEDINote = result;
        return confirm;
    }
};

class ReviewPatientTest : public ReviewFixture {
protected:
    void SetUp() override {
        ReviewFixture::SetUp();
        // Patient 7 has two statements, patient 8 one.
        addGoodStatement("00001", 7, "김철수");
        addGoodStatement("00002", 7, "김철수");
        addGoodStatement("00003", 8, "이영희");
        open();
    }
    void TearDown() override {
        ComponentRegistry::unregisterComponent(QString::fromLatin1(IDovrik::ProgId));
        ICopyFreeNoteDialog::install(nullptr);
        ReviewFixture::TearDown();
    }
    QLineEdit* box(const char* name) { return find<QLineEdit>(QString::fromLatin1(name)); }
    QComboBox* treatResult() { return find<QComboBox>(QStringLiteral("cboTreatResult")); }
    // Reads one column of one statement by serial. The column name is put into the SQL text, while
    // the serial is bound as a value.
    QString stored(const QString& serial, const char* field) {
        return scalar(QStringLiteral("SELECT %1 FROM K0201 WHERE 명세서일련번호=?")
                          .arg(QString::fromUtf8(field)),
                      {serial})
            .toString();
    }
    void type(const QString& name, const QString& ssn, const QString& symbol, const QString& insuNo,
              const QString& owner) {
        box("txtInsuCustName")->setText(name);
        box("txtInsuSSN")->setText(ssn);
        box("txtInsuSymbol")->setText(symbol);
        box("txtInsuNo")->setText(insuNo);
        box("txtInsuOwner")->setText(owner);
    }
    // The factory always returns the same fake, so a test can preset answers and read what the
    // call received. TearDown unregisters it.
    std::shared_ptr<FakeDovrik> registerDovrik() {
        auto fake = std::make_shared<FakeDovrik>();
        fake->window = w;
        ComponentRegistry::registerComponent<IDovrik>(QString::fromLatin1(IDovrik::ProgId),
                                                      [fake] { return fake; });
        return fake;
    }
    // Stores the credentials through clsUserSetting; the eligibility check reads them back, as the
    // next tests' fake shows.
    void setCredentials(const QString& user, const QString& password) {
        clsUserSetting s;
        s.setNhicUserName(user);
        s.setNhicPassWord(password);
    }
    // The clinic's main database with one patient.
    std::unique_ptr<TempDatabase> master;
    // Creates the master database on first use and points modGlobal::cnMaster at it. It then
    // inserts one patient whose resident number is split into ssn1 and ssn2. ssn2 may be null.
    void addPatient(qint32 pk, const QVariant& ssn2, const QString& bohoType) {
        if (!master) {
            master = std::make_unique<TempDatabase>(QStringLiteral("data/schema/master.sql"));
            modGlobal::cnMaster = master->db();
        }
        QString error;
        ASSERT_TRUE(SqlUtil::exec(
            master->db(),
            QStringLiteral("INSERT INTO Customer (Customer_PK, sn, name, ssn1, ssn2, insu_symbol, "
                           "insu_no, insu_owner, insu_type, insu_boho_type) VALUES (?, 'C1', "
                           "'김철수', '6502035', ?, '7654321', '55-66', '김부모', '보험', ?)"),
            {pk, ssn2, bohoType}, &error))
            << error.toStdString();
    }
};

// Each change of statement refills the panel from the current row. 진료결과 3 selects index 2. A value
// outside 1 to 4 selects 5-기타. A resident number of twelve digits cannot fill the mask and clears
// the box.
TEST_F(ReviewPatientTest, TheRefillShowsTheCurrentStatement) {
    exec(QStringLiteral(
        "UPDATE K0201 SET 진료결과='3', 참조란='메모' WHERE 명세서일련번호='00001'"));
    exec(QStringLiteral("UPDATE K0201 SET 진료결과='9' WHERE 명세서일련번호='00003'"));
    exec(QStringLiteral("UPDATE K0201 SET 수진자주민등록번호='700101-123456' WHERE "
                        "명세서일련번호='00002'"));
    open();
    EXPECT_EQ(box("txtInsuCustName")->text(), QStringLiteral("김철수"));
    EXPECT_EQ(box("txtInsuSSN")->displayText(), QStringLiteral("700101-1234567"));
    EXPECT_EQ(box("txtInsuSymbol")->text(), QStringLiteral("12345678"));
    EXPECT_EQ(treatResult()->currentIndex(), 2);
    EXPECT_EQ(find<QPlainTextEdit>(QStringLiteral("txtInsuNote"))->toPlainText(),
              QStringLiteral("메모"));
    EXPECT_TRUE(box("txtInsuCustName")->isEnabled());
    // A result outside 1 to 4 shows "5-기타".
    selectStatement(2);
    EXPECT_EQ(treatResult()->currentText(), QStringLiteral("5-기타"));
    // A number the box cannot hold empties it instead of keeping the previous patient's.
    selectStatement(1);
    EXPECT_EQ(box("txtInsuSSN")->displayText(), QStringLiteral("      -       "));
}

// Saving statement 00002 writes the panel into both of patient 7's statements but not patient 8's.
// The dash is dropped from the resident number, the symbol is trimmed, quotes are stored as typed,
// and index 1 is stored as 2.
TEST_F(ReviewPatientTest, SavingWritesEveryStatementOfThePatientAndReloadsTheViews) {
    selectStatement(1);
    type(QStringLiteral("O'Neil"), QStringLiteral("800101-2345678"), QStringLiteral(" 1234-567 "),
         QStringLiteral("99-88"), QStringLiteral("김'씨"));
    treatResult()->setCurrentIndex(1);
    press("chkcmdSaveInsuInfo");
    EXPECT_TRUE(services.messages().shown().isEmpty()) << shownTexts().join('|').toStdString();
    for (const QString& serial : {QStringLiteral("00001"), QStringLiteral("00002")}) {
        EXPECT_EQ(stored(serial, "수진자성명"), QStringLiteral("O'Neil"));
        EXPECT_EQ(stored(serial, "수진자주민등록번호"), QStringLiteral("8001012345678"));
        EXPECT_EQ(stored(serial, "사업장기호"), QStringLiteral("1234-567"));
        EXPECT_EQ(stored(serial, "증번호"), QStringLiteral("99-88"));
        EXPECT_EQ(stored(serial, "세대주성명"), QStringLiteral("김'씨"));
        EXPECT_EQ(stored(serial, "진료결과"), QStringLiteral("2"));
    }
    EXPECT_EQ(stored("00003", "수진자성명"), QStringLiteral("이영희"));
    EXPECT_EQ(stored("00003", "진료결과"), QString());
    // The grid stays on the saved statement and shows the saved row.
    EXPECT_EQ(rs("rsK0201")->currentRow(), 1);
    EXPECT_EQ(grid("dgK0201")->currentIndex().row(), 1);
    // Row 0 shows the new name too, so the grid was reloaded, not just its current row.
    EXPECT_EQ(cell("dgK0201", 0, 3), QStringLiteral("O'Neil"));
    EXPECT_EQ(box("txtInsuSymbol")->text(), QStringLiteral("1234-567"));
}

// The trigger refuses every update of 진료결과, so the save fails. Both statements keep the old name,
// which shows the writes were undone together, and the panel keeps the typed values.
TEST_F(ReviewPatientTest, AFailedSecondUpdateRollsBackTheFirst) {
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF 진료결과 ON K0201 BEGIN "
                        "SELECT RAISE(ABORT, 'refused'); END"));
    type(QStringLiteral("박민수"), QStringLiteral("800101-2345678"), QStringLiteral("1"),
         QStringLiteral("2"), QStringLiteral("박"));
    press("chkcmdSaveInsuInfo");
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).title, QStringLiteral("보험 청구 작업"));
    EXPECT_EQ(services.messages().shown().at(0).text,
              QStringLiteral("데이터베이스 연결에 오류가 발생하여 저장하지 못했습니다."));
    EXPECT_EQ(stored("00001", "수진자성명"), QStringLiteral("김철수"));
    EXPECT_EQ(stored("00002", "수진자성명"), QStringLiteral("김철수"));
    // The clerk's typing stays for another try.
    EXPECT_EQ(box("txtInsuCustName")->text(), QStringLiteral("박민수"));
}

// Each case breaks one rule and must stop the save with one message and nothing written. The cases
// are a blank inside either half of the resident number, a nine-character symbol with a dash, and
// a 21-character card number.
TEST_F(ReviewPatientTest, EachCheckStopsTheSaveWithItsMessage) {
    struct Case {
        const char* ssn;
        const char* symbol;
        const char* insuNo;
        const char* message;
    };
    const Case cases[] = {
        {"80010 -2345678", "1", "1", "수진자주민등록번호가 바르지 않습니다."},
        {"800101-234567 ", "1", "1", "수진자주민등록번호가 바르지 않습니다."},
        {"800101-2345678", "1234-5678", "1",
         "사업장기호(보장기관기호)를 8자이내로 입력하십시오.\n보험증에 -을 포함하여 9자로 되어 "
         "있는 경우에는 -를\n입력하지 마십시오."},
        {"800101-2345678", "1", "123456789012345678901", "보험증번호를 20자 이내로 입력하십시오."},
    };
    for (const Case& c : cases) {
        services.messages().clear();
        type(QStringLiteral("새이름"), QString::fromUtf8(c.ssn), QString::fromUtf8(c.symbol),
             QString::fromUtf8(c.insuNo), QStringLiteral("홍"));
        press("chkcmdSaveInsuInfo");
        ASSERT_EQ(services.messages().shown().size(), 1) << c.message;
        EXPECT_EQ(services.messages().shown().at(0).text, QString::fromUtf8(c.message));
        EXPECT_EQ(services.messages().shown().at(0).title, QStringLiteral("보험 청구 작업"));
        EXPECT_EQ(stored("00001", "수진자성명"), QStringLiteral("김철수")) << c.message;
    }
}

// Under kind 1 the first save only replaces 11110 in the box with 3000000 and fills the insurer
// name, showing a notice without writing. The second save stores it.
TEST_F(ReviewPatientTest, AMedicalAidSymbolOfTheFormerFormIsReplacedBeforeItIsSaved) {
    setInsuKind(1);
    type(QStringLiteral("김철수"), QStringLiteral("700101-1234567"), QStringLiteral("11110"),
         QStringLiteral("1"), QStringLiteral("홍"));
    press("chkcmdSaveInsuInfo");
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).title, QStringLiteral("기관기호 자동 수정"));
    EXPECT_EQ(box("txtInsuSymbol")->text(), QStringLiteral("3000000"));
    EXPECT_EQ(box("txtInsuName")->text(), QStringLiteral("서울특별시 종로구"));
    EXPECT_EQ(stored("00001", "사업장기호"), QStringLiteral("12345678"));
    services.messages().clear();
    press("chkcmdSaveInsuInfo");
    EXPECT_TRUE(services.messages().shown().isEmpty());
    EXPECT_EQ(stored("00001", "사업장기호"), QStringLiteral("3000000"));

    // A symbol in neither list: No keeps the statements, Yes saves it as typed.
    box("txtInsuSymbol")->setText(QStringLiteral("999"));
    services.messages().clear();
    services.messages().scriptAnswers({false});
    press("chkcmdSaveInsuInfo");
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).title, QStringLiteral("등록되지 않은 기관기호"));
    EXPECT_TRUE(services.messages().shown().at(0).question);
    EXPECT_EQ(stored("00001", "사업장기호"), QStringLiteral("3000000"));
    services.messages().scriptAnswers({true});
    press("chkcmdSaveInsuInfo");
    EXPECT_EQ(stored("00001", "사업장기호"), QStringLiteral("999"));
}

// The reload joins ssn1 and ssn2 into the resident number and saves the record's symbol and
// householder into the statements. The treatment result already chosen, 2, is kept.
TEST_F(ReviewPatientTest, ReloadTakesThePatientRecordAndSaves) {
    addPatient(7, QStringLiteral("1234567"), QString());
    exec(QStringLiteral("UPDATE K0201 SET 진료결과='2' WHERE EDI_Customer_PK=7"));
    open();
    press("chkcmdLoadProfile");
    EXPECT_TRUE(services.messages().shown().isEmpty()) << shownTexts().join('|').toStdString();
    EXPECT_EQ(stored("00002", "수진자주민등록번호"), QStringLiteral("6502031234567"));
    EXPECT_EQ(stored("00002", "사업장기호"), QStringLiteral("7654321"));
    EXPECT_EQ(stored("00002", "세대주성명"), QStringLiteral("김부모"));
    EXPECT_EQ(stored("00002", "진료결과"), QStringLiteral("2")); // the choice was kept
}

// With ssn2 null only the first half reaches the box. The save's own resident-number check then
// refuses it, and nothing is stored.
TEST_F(ReviewPatientTest, ReloadWithANullSecondHalfWritesNothing) {
    addPatient(7, QVariant(), QString());
    press("chkcmdLoadProfile");
    EXPECT_EQ(box("txtInsuSSN")->displayText(), QStringLiteral("650203-       "));
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).text,
              QStringLiteral("수진자주민등록번호가 바르지 않습니다."));
    EXPECT_EQ(stored("00001", "수진자주민등록번호"), QStringLiteral("7001011234567"));
    EXPECT_EQ(stored("00001", "사업장기호"), QStringLiteral("12345678"));
}

// A statement of class 1 against a record of class 2 is refused with a message and no change. Code
// 8 against class 3 is accepted. Patient 8, who has no record, gets one message and keeps the
// statement data.
TEST_F(ReviewPatientTest, ReloadRefusesAnotherMedicalAidClassOrAMissingPatient) {
    addPatient(7, QStringLiteral("1234567"), QStringLiteral("2"));
    exec(QStringLiteral("UPDATE K0201 SET 의료보호종별구분='1' WHERE EDI_Customer_PK=7"));
    open();
    press("chkcmdLoadProfile");
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).title, QStringLiteral("의료급여 종별 상이 오류"));
    EXPECT_EQ(box("txtInsuSymbol")->text(), QStringLiteral("12345678"));
    EXPECT_EQ(stored("00001", "사업장기호"), QStringLiteral("12345678"));

    // 2종장애: the statement's claim code "8" is the record's class "3".
    services.messages().clear();
    master->exec(QStringLiteral("UPDATE Customer SET insu_boho_type='3'"));
    exec(QStringLiteral("UPDATE K0201 SET 의료보호종별구분='8' WHERE EDI_Customer_PK=7"));
    open();
    press("chkcmdLoadProfile");
    EXPECT_TRUE(services.messages().shown().isEmpty()) << shownTexts().join('|').toStdString();
    EXPECT_EQ(stored("00001", "사업장기호"), QStringLiteral("7654321"));

    // No record of the patient: the statements keep their data.
    services.messages().clear();
    selectStatement(2);
    press("chkcmdLoadProfile");
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(stored("00003", "수진자성명"), QStringLiteral("이영희"));
    EXPECT_EQ(stored("00003", "사업장기호"), QStringLiteral("12345678"));
}

// The stored credentials and the statement's resident number and name reach the component. The
// returned name differs from the panel's, so a question is asked. No keeps the panel's name, while
// householder, symbol and card number are replaced in both statements.
TEST_F(ReviewPatientTest, EligibilityFoundReplacesTheDataAndSaves) {
    setCredentials(QStringLiteral("user"), QStringLiteral("secret"));
    auto fake = registerDovrik();
    fake->name = QStringLiteral("김철순");
    fake->owner = QStringLiteral("김아버지");
    fake->symbol = QStringLiteral("11223344");
    fake->insuNo = QStringLiteral("5566");
    services.messages().scriptAnswers({false}); // keep the statement's name
    press("chkcmdGetDovrik");
    EXPECT_EQ(fake->user, QStringLiteral("user"));
    EXPECT_EQ(fake->password, QStringLiteral("secret"));
    EXPECT_EQ(fake->ssn, QStringLiteral("7001011234567"));
    EXPECT_EQ(fake->nameIn, QStringLiteral("김철수"));
    // The window was disabled during the call and is enabled again afterwards.
    EXPECT_FALSE(fake->windowEnabled);
    EXPECT_TRUE(w->isEnabled());
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).title, QStringLiteral("수진자 자동확인"));
    for (const QString& serial : {QStringLiteral("00001"), QStringLiteral("00002")}) {
        EXPECT_EQ(stored(serial, "수진자성명"), QStringLiteral("김철수"));
        EXPECT_EQ(stored(serial, "세대주성명"), QStringLiteral("김아버지"));
        EXPECT_EQ(stored(serial, "사업장기호"), QStringLiteral("11223344"));
        EXPECT_EQ(stored(serial, "증번호"), QStringLiteral("5566"));
    }

    // An empty name in the panel takes the insurer's without asking.
    services.messages().clear();
    box("txtInsuCustName")->clear();
    press("chkcmdGetDovrik");
    EXPECT_TRUE(services.messages().shown().isEmpty());
    EXPECT_EQ(stored("00001", "수진자성명"), QStringLiteral("김철순"));
}

// Codes 1 and -1 to -4, and a thrown exception, each give one message; codes 2 and 5 give none. In
// every case the window is enabled again, and the component's 999 reaches neither the symbol box
// nor the stored symbol.
TEST_F(ReviewPatientTest, EligibilityFailuresAreReportedAndChangeNothing) {
    setCredentials(QStringLiteral("user"), QStringLiteral("secret"));
    auto fake = registerDovrik();
    fake->symbol = QStringLiteral("999");
    struct Case {
        qint16 code;
        bool raise;
        const char* text;
    };
    const Case cases[] = {
        {1, false,
         "수진자 자동확인 결과 자격이 상실된 환자입니다.\n환자 혹은 국민건강보험공단에 자격 상실에 "
         "관해 문의하십시오."},
        {-1, false, "인터넷 연결에 실패하여 수진자 자동확인에 오류가 발생했습니다."},
        {0, true, "인터넷 연결에 실패하여 수진자 자동확인에 오류가 발생했습니다."},
        {-2, false, "국민건강보험공단 사용자 아이디 혹은 암호가 바르지 않습니다."},
        {-3, false, "국민건강보험공단에 등록된 주민등록번호가 아닙니다."},
        {-4, false,
         "수진자 자동확인 과정에서 예상치 못한 오류가 발생했습니다.\n국민건강보험공단 사이트에서 "
         "수진자 조회를 수행하시기 바랍니다."},
        {2, false, nullptr},
        {5, false, nullptr},
    };
    for (const Case& c : cases) {
        services.messages().clear();
        fake->code = c.code;
        fake->raise = c.raise;
        press("chkcmdGetDovrik");
        EXPECT_TRUE(w->isEnabled()) << c.code;
        if (c.text) {
            ASSERT_EQ(services.messages().shown().size(), 1) << c.code;
            EXPECT_EQ(services.messages().shown().at(0).text, QString::fromUtf8(c.text));
            EXPECT_EQ(services.messages().shown().at(0).title, QStringLiteral("수진자 자동확인"));
        } else {
            EXPECT_TRUE(services.messages().shown().isEmpty()) << c.code;
        }
        EXPECT_EQ(box("txtInsuSymbol")->text(), QStringLiteral("12345678")) << c.code;
        EXPECT_EQ(stored("00001", "사업장기호"), QStringLiteral("12345678")) << c.code;
    }
}

// The checks come in order: missing credentials first, then an unregistered component, then a
// resident number that is only the mask's dash. The last check stops before the component is
// called.
TEST_F(ReviewPatientTest, EligibilityNeedsSettingsAResidentNumberAndTheComponent) {
    press("chkcmdGetDovrik");
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).text,
              QStringLiteral("국민건강보험공단에 등록된 사용자 아이디 혹은 암호가 설정되어 있지 "
                             "않습니다.\n[환경설정-사용자 환경 설정-웹사이트 설정]의 내용을 "
                             "지정하십시오."));

    setCredentials(QStringLiteral("user"), QStringLiteral("secret"));
    services.messages().clear();
    press("chkcmdGetDovrik"); // nothing registered
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).text,
              QStringLiteral("수진자 자동확인 기능이 제대로 설치되어 있지 않습니다. 개발사에 "
                             "문의하십시오."));

    // With no statement the box holds only the dash: the number is wrong.
    exec(QStringLiteral("DELETE FROM K0201"));
    open();
    auto fake = registerDovrik();
    services.messages().clear();
    press("chkcmdGetDovrik");
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).text,
              QStringLiteral("수진자의 주민등록번호가 바르지 않습니다. 확인하시고 다시 "
                             "시도해보십시오."));
    // An empty user shows GetDovrik was never reached.
    EXPECT_TRUE(fake->user.isEmpty());
}

// A remark with a line break is refused with a message and nothing stored. A single line is stored
// for the current statement only, with its outer blanks and quotes kept.
TEST_F(ReviewPatientTest, TheRemarkIsSavedForTheCurrentStatementWithoutLineBreaks) {
    auto* note = find<QPlainTextEdit>(QStringLiteral("txtInsuNote"));
    note->setPlainText(QStringLiteral("첫줄\n둘째줄"));
    press("cmdSaveInsuNote");
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).title, QStringLiteral("EDI 명세서 참조란"));
    EXPECT_EQ(services.messages().shown().at(0).text,
              QStringLiteral("EDI 명세서 참조란은 줄바꿈을 허용하지 않습니다."));
    EXPECT_EQ(stored("00001", "참조란"), QString());

    services.messages().clear();
    note->setPlainText(QStringLiteral("  한 줄 '메모' "));
    press("cmdSaveInsuNote");
    EXPECT_TRUE(services.messages().shown().isEmpty());
    EXPECT_EQ(stored("00001", "참조란"), QStringLiteral("  한 줄 '메모' "));
    EXPECT_EQ(stored("00002", "참조란"), QString());
}

// The copy dialog receives patient 8's key and the year and month typed in the claim boxes, and
// its text is saved as the remark. A cancel stores nothing. A copied CR LF is refused by the save,
// which gives the only message counted.
TEST_F(ReviewPatientTest, ACopiedChartNoteIsSavedAsTheRemark) {
    auto fake = std::make_shared<FakeCopyNote>();
    fake->result = QStringLiteral("프리노트 내용");
    ICopyFreeNoteDialog::install(fake);
    find<QLineEdit>(QStringLiteral("txtCheongGuYear"))->setText(QStringLiteral("2004"));
    find<QLineEdit>(QStringLiteral("txtCheongGuMonth"))->setText(QStringLiteral("5"));
    selectStatement(2);
    press("chkcmdCopyFromFreeNote");
    EXPECT_EQ(fake->pk, 8);
    EXPECT_EQ(fake->year, 2004);
    EXPECT_EQ(fake->month, 5);
    EXPECT_EQ(stored("00003", "참조란"), QStringLiteral("프리노트 내용"));
    // A cancel changes nothing; a copied text with a line break is refused by the save.
    fake->confirm = false;
    press("chkcmdCopyFromFreeNote");
    fake->confirm = true;
    fake->result = QStringLiteral("a\r\nb");
    press("chkcmdCopyFromFreeNote");
    EXPECT_EQ(stored("00003", "참조란"), QStringLiteral("프리노트 내용"));
    EXPECT_EQ(services.messages().shown().size(), 1);
}

// With no errors the button takes nothing out and shows no message. After 00002's householder and
// 00003's resident number are emptied, both count as errors, even though 00003 was already
// unselected. The message reports 2, both flags are 0, and the master returns to row 0.
TEST_F(ReviewPatientTest, StatementsInErrorAreTakenOutOfTheClaim) {
    press("cmdCancelError");
    EXPECT_TRUE(services.messages().shown().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM K0201 WHERE EDI_Select<>0")).toInt(), 3);

    exec(QStringLiteral("UPDATE K0201 SET 세대주성명='' WHERE 명세서일련번호='00002'"));
    exec(QStringLiteral("UPDATE K0201 SET 수진자주민등록번호='', EDI_Select=0 WHERE "
                        "명세서일련번호='00003'"));
    open();
    selectStatement(2);
    press("cmdCancelError");
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).title, QStringLiteral("오류 청구 안함"));
    EXPECT_EQ(services.messages().shown().at(0).text,
              QStringLiteral("2건의 명세서에 오류가 있어 청구하지 않도록 설정하였습니다.\n오류가 "
                             "있는 명세서를 확인해 주십시오."));
    EXPECT_EQ(stored("00001", "EDI_Select"), QStringLiteral("1"));
    EXPECT_EQ(stored("00002", "EDI_Select"), QStringLiteral("0"));
    EXPECT_EQ(stored("00003", "EDI_Select"), QStringLiteral("0"));
    EXPECT_EQ(rs("rsK0201")->currentRow(), 0);
    EXPECT_EQ(cell("dgK0201", 1, 1), QStringLiteral("  "));
}

} // namespace
