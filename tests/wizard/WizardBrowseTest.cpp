// Browse mode: a claim database made by the claim-file run shown read-only through the host's
// BrowseOldEDI, the window's state afterwards and a new claim started from it.
#include "WizardTestFixture.h"

#include <QMenu>
#include <QPlainTextEdit>

using namespace wizardtest;

namespace {

class WizardBrowse : public WizardFixture {
protected:
    void SetUp() override {
        WizardFixture::SetUp();
        open();
        buildFirstClaim();
        for (int row = 0; row < statements()->rowCount(); ++row) {
            if (!frmEDIWork060::instance().StatementStatusOfRow(row).isEmpty()) {
                ASSERT_TRUE(statements()->setValue(row, QStringLiteral("EDI_Select"), 0));
            }
        }
        selected = count(temp(), QStringLiteral("SELECT COUNT(*) FROM K0201 WHERE EDI_Select<>0"));
        ASSERT_GT(selected, 0);
        manInfo->answers = {{true, 1, 20, 0}};
        services.messages().scriptAnswers({true});
        press(QStringLiteral("cmdMakeSAMFile"));
        claimDatabase = frmEDIWork060::instance().cheongGuFileName();
        ASSERT_FALSE(claimDatabase.isEmpty());
        services.messages().clear();
    }

    void browse(const QString& num, const QString& insu, const QString& gubun,
                const QString& file) {
        clsEDI060Interface entry;
        entry.BrowseOldEDI(num, insu, gubun, file);
    }

    qint64 selected = 0;
    QString claimDatabase;
};

TEST_F(WizardBrowse, ShowsTheClaimReadOnlyOnTheTwoReviewTabs) {
    const QByteArray before = [&] {
        QFile f(claimDatabase);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    browse(QStringLiteral("2005030001"), QStringLiteral("보험"), QStringLiteral("원청구"),
           claimDatabase);
    frmEDIWork060& w = frmEDIWork060::instance();
    EXPECT_TRUE(services.messages().shown().isEmpty())
        << shownTexts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(w.isBrowse());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(),
              QStringLiteral("EDI 요양급여비용 청구서 확인 : 2005년 3월 보험 원청구[2005030001]"));
    EXPECT_FALSE(tabs()->isTabVisible(0));
    EXPECT_FALSE(tabs()->isTabVisible(3));
    EXPECT_TRUE(tabs()->isTabEnabled(1));
    EXPECT_TRUE(tabs()->isTabEnabled(2));
    EXPECT_EQ(tabs()->tabText(1), QStringLiteral("청구서 확인"));
    EXPECT_EQ(tabs()->tabText(2), QStringLiteral("명세서 확인"));
    EXPECT_EQ(tabs()->currentIndex(), 1);
    EXPECT_FALSE(w.findChild<QMenu*>(QStringLiteral("mnuEDISetup"))->menuAction()->isVisible());
    EXPECT_FALSE(w.findChild<QAction*>(QStringLiteral("mnuEDISendOldDocument"))->isVisible());

    // The claim's statements, with the totals of all and of the selected ones.
    EXPECT_EQ(statements()->rowCount(), selected);
    EXPECT_EQ(count(temp(), QStringLiteral("SELECT COUNT(*) FROM K0201")), selected);
    EXPECT_EQ(child<QLabel>(QStringLiteral("sspJin_Count"))->text(), QString::number(selected));
    EXPECT_EQ(child<QLabel>(QStringLiteral("sspCheong_Count"))->text(), QString::number(selected));
    EXPECT_TRUE(child<QWidget>(QStringLiteral("fraProgress"))->isHidden());
    EXPECT_FALSE(child<QWidget>(QStringLiteral("sspHiddenFor2Phase"))->isHidden());

    // The claim note cannot be changed; an edit reaches only the temporary copy.
    EXPECT_TRUE(child<QPlainTextEdit>(QStringLiteral("txtCheongGuNote"))->isReadOnly());
    EXPECT_TRUE(button(QStringLiteral("cmdSaveCheongGuNote"))->isHidden());
    EXPECT_TRUE(button(QStringLiteral("cmdCancelError"))->isHidden());
    ASSERT_TRUE(statements()->setValue(0, QStringLiteral("참조란"), QStringLiteral("바뀐 메모")));
    QFile f(claimDatabase);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    // Closing asks nothing.
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(services.messages().shown().isEmpty());

    // A new claim afterwards shows the four tabs, the menus, an editable note and the review's
    // editing controls again; the latest claim database is still the one to print.
    frmEDIWork060& fresh = open();
    EXPECT_FALSE(fresh.isBrowse());
    EXPECT_EQ(fresh.cheongGuFileName(), claimDatabase);
    EXPECT_FALSE(button(QStringLiteral("cmdCancelError"))->isHidden());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(tabs()->isTabVisible(i)) << i;
    EXPECT_EQ(tabs()->tabText(1), QStringLiteral("2단계:청구서 확인"));
    EXPECT_EQ(tabs()->tabText(2), QStringLiteral("3단계:명세서 화면검증"));
    EXPECT_TRUE(fresh.findChild<QMenu*>(QStringLiteral("mnuEDISetup"))->menuAction()->isVisible());
    EXPECT_FALSE(child<QPlainTextEdit>(QStringLiteral("txtCheongGuNote"))->isReadOnly());
    EXPECT_FALSE(button(QStringLiteral("cmdSaveCheongGuNote"))->isHidden());
    EXPECT_EQ(tabs()->currentIndex(), 0);
}

TEST_F(WizardBrowse, CaptionAndInsuranceKindFollowTheBrowsedClaim) {
    browse(QStringLiteral("2004110003"), QStringLiteral("보호"), QStringLiteral("추가"),
           claimDatabase);
    EXPECT_EQ(frmEDIWork060::instance().windowTitle(),
              QStringLiteral("EDI 요양급여비용 청구서 확인 : 2004년 11월 보호 추가[2004110003]"));
    // The status rules of a medical-aid claim apply to it.
    EXPECT_EQ(frmEDIWork060::instance().InsuKind(), 1);
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

TEST_F(WizardBrowse, UnreadableClaimDatabaseIsReportedAndTheWindowStays) {
    const QString missing = home.file(QStringLiteral("EDI_DATA_060/2005030099BOHUMWON.MDB"));
    browse(QStringLiteral("2005030099"), QStringLiteral("보험"), QStringLiteral("원청구"), missing);
    frmEDIWork060& w = frmEDIWork060::instance();
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).title,
              QStringLiteral("EDI 요양급여비용 청구서 확인"));
    EXPECT_TRUE(services.messages().shown().at(0).text.startsWith(
        QStringLiteral("청구서 파일을 읽는 도중 오류가 발생했습니다.")));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isBrowse());
    EXPECT_FALSE(QFileInfo::exists(missing));
    services.messages().clear();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

} // namespace
