// The differential-fee figures of a first health-insurance claim, each read by its own query on
// the temporary claim database: a figure whose query fails must stop the claim-file run before
// the writer dialog, never count as 0 in the claim.
#include "WatchedMessages.h"
#include "WizardTestFixture.h"

#include "claim_output/clsEDICheongGu060.h"

using namespace wizardtest;

namespace {

const QString kRunTitle = QStringLiteral("청구용 파일 생성");
const QString kChadungTitle = QStringLiteral("차등 청구 확인");
const QString kUnencodable = QStringLiteral("청구용 파일에 쓸 수 없는 글자가 있습니다.");

class WizardFigureFaults : public WizardFixture {
protected:
    QStringList claimDatabases() {
        return QDir(clsEDICheongGu060::DataFolder())
            .entryList({QStringLiteral("*BOHUM*"), QStringLiteral(".*BOHUM*")},
                       QDir::Files | QDir::Hidden);
    }
    QStringList inputFiles() {
        return QDir(ktedi.filePath(QStringLiteral("tr/GEN_IN"))).entryList(QDir::Files);
    }
};

// One figure's own query made to fail: a column that only it reads among the figures is renamed
// away. Each rename leaves the queries of the figures before it whole.
struct FigureFault {
    const char* figure;
    const char* table;
    const char* column; // "" for the run without a fault
};

const FigureFault kFigureFaults[] = {
    {"no fault", "", ""},
    {"GetDayCount", "K0201", "내원일"},
    {"GetJinchalCount", "K0201", "재진횟수"},
    {"GetJinchalMoneySum", "K0201", "명세서일련번호"},
    {"GetJinchalMoneyOfStatement", "K0203", "금액"},
    {"GetCheongGuSum", "K0201", "청구액"},
};

} // namespace

TEST_F(WizardFigureFaults, EachFigureWhoseQueryFailsStopsTheRunBeforeTheWriterDialog) {
    for (const FigureFault& f : kFigureFaults) {
        SCOPED_TRACE(f.figure);
        frmEDIWork060::destroyInstance();
        open();
        buildFirstClaim();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(selectCleanStatements());
        // A character the claim files cannot hold makes the run ask whether to go on just
        // before the figures are read: the fault comes with the clerk's Yes, after every check
        // of the statements has read them whole.
        ASSERT_TRUE(
            SqlUtil::exec(temp(),
                          QStringLiteral("UPDATE K0201 SET 수진자성명 = 수진자성명 || ? WHERE "
                                         "명세서일련번호 = (SELECT MIN(명세서일련번호) FROM K0201 "
                                         "WHERE EDI_Select<>0)"),
                          {QString::fromUtf8("\xF0\x9F\x98\x80")}));
        const QString table = QString::fromUtf8(f.table);
        const QString column = QString::fromUtf8(f.column);
        WatchMessages watched(services.messages());
        bool faulted = false;
        watched->onShow = [&](const QString& title, const QString& text) {
            if (column.isEmpty() || faulted || title != kRunTitle || !text.startsWith(kUnencodable))
                return;
            faulted = SqlUtil::exec(
                temp(),
                QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %2_gone").arg(table, column));
        };
        watched->scriptAnswers({true});
        manInfo->calls.clear();
        manInfo->answers = {{false}}; // the run without a fault ends at the writer dialog
        press(QStringLiteral("cmdMakeSAMFile"));

        QStringList texts;
        for (const auto& s : watched->shown())
            texts << s.text;
        const QString all = texts.join(QStringLiteral(" | "));
        // Every row is checked, also after a row that failed.
        EXPECT_TRUE(all.startsWith(kUnencodable)) << all.toStdString();
        if (column.isEmpty()) {
            // The figures are read and the writer dialog comes next.
            EXPECT_EQ(manInfo->calls.size(), 1) << all.toStdString();
            EXPECT_FALSE(all.contains(QStringLiteral("차등수가 계산"))) << all.toStdString();
        } else {
            EXPECT_TRUE(faulted);
            EXPECT_EQ(watched->shown().size(), 2) << all.toStdString();
            const FakeMessageService::Shown told =
                watched->shown().size() == 2 ? watched->shown().at(1) : FakeMessageService::Shown{};
            EXPECT_EQ(told.title, kRunTitle);
            EXPECT_TRUE(told.text.startsWith(QStringLiteral("차등수가 계산에 필요한")))
                << told.text.toStdString();
            EXPECT_TRUE(told.text.contains(QStringLiteral("차등수가 계산")))
                << told.text.toStdString();
            // The driver's text names the column the query could not read, in the temporary
            // claim database.
            EXPECT_TRUE(told.text.contains(column)) << told.text.toStdString();
            EXPECT_TRUE(told.text.contains(QStringLiteral("EDITEMP.MDB")))
                << told.text.toStdString();
            EXPECT_TRUE(manInfo->calls.isEmpty());
        }
        // Nothing recorded, made or handed over, and no differential question.
        for (const auto& s : watched->shown())
            EXPECT_NE(s.title, kChadungTitle) << s.text.toStdString();
        EXPECT_EQ(historyRows(), 0);
        EXPECT_TRUE(claimDatabases().isEmpty()) << claimDatabases().join(' ').toStdString();
        EXPECT_TRUE(inputFiles().isEmpty()) << inputFiles().join(' ').toStdString();
    }
}
