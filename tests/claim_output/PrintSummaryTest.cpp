/*
 * Checks the claim summary form. Given a claim database path, it fills one of two field sets,
 * named txtBohum and txtBoho, and hands a single page to the preview, where the fixture's
 * FakePreview keeps it for inspection. The file name supplies the year, month, claim number and
 * caption, and the tables K010 and K0201 supply the figures. SetUp points user settings at a
 * temporary file, sets the hospital globals and builds two claim databases from the template.
 * TearDown clears them again. Each test reads the kept page back through findItem, labels and
 * fieldNames.
 */
#include "ClaimOutputFixture.h"
#include "PrintTestSupport.h"
#include "claim_output/CheongGuSummaryBackground.h"
#include "claim_output/frmCheongGuSummaryPrint.h"
#include "startup/clsUserSetting.h"
#include "startup/modGlobal.h"

#include <QSettings>
#include <QTemporaryDir>

using namespace claimtest;
using namespace printtest;

namespace {

class SummaryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings go to an ini file inside the temporary directory, so the background-setting
        // tests write and read a store of their own.
        clsUserSetting::setStoreFile(dir.filePath("settings.ini"));
        modGlobal::strHospitalName = QStringLiteral("벨모라한의원");
        modGlobal::strOfficeRegNo = QStringLiteral("123-45-67890");

        // The name's first ten digits become the claim number, the first four of them the year and
        // the next two the month. BOHUM picks the health-insurance form and WON the caption, so
        // this file prints 2004, 10 and 2004100001 - 원청구.
        bohumPath = makeFromTemplate(dir.filePath("2004100001BOHUMWON.MDB"));
        {
            Db db(bohumPath);
            // K010 holds the claim totals and the claimant. On the form 진료일수 2550 shows as 25.5,
            // 진료의사수 300 as 3 and 차등지수 9876543 as 0.9876543.
            db.exec("INSERT INTO K010 (건수, 요양급여비용총액, 본인일부부담금, 청구액, 진료일수, "
                    "진료의사수, 차등지수, 차등수가청구액, 청구인성명, 청구일자) VALUES "
                    "(3, 1234560, 370360, 864200, 2550, 300, 9876543, 850000, '김원장', "
                    "'20041105')");
            // Statements with 정액정율구분 '9' make the first group and '0' the second. That gives 2
            // statements with 500000 + 434560 = 934560 and 350000 + 304200 = 654200, against 1
            // statement with 300000 and 210000.
            db.exec("INSERT INTO K0201 (명세서일련번호, 정액정율구분, 요양급여비용총액, 청구액) "
                    "VALUES ('00001', '9', 500000, 350000), ('00002', '9', 434560, 304200), "
                    "('00003', '0', 300000, 210000)");
        }
        // BOHO and NU in the name pick the medical-aid form and the caption 누락분.
        bohoPath = makeFromTemplate(dir.filePath("2004100002BOHONUWON.MDB"));
        {
            Db db(bohoPath);
            db.exec("INSERT INTO K010 (건수, 요양급여비용총액, 본인일부부담금, 청구액, 청구인성명, "
                    "청구일자) VALUES (4, 400000, 10000, 390000, '이원장', '20041203')");
            // Here the groups come from 의료보호종별구분. Kind '1' gives 2 statements with 100000 + 120000
            // = 220000 and 100000 + 115000 = 215000. Kind '2' gives 1 statement with 80000 and
            // 76000. Kind '8' counts in neither group.
            db.exec(
                "INSERT INTO K0201 (명세서일련번호, 의료보호종별구분, 요양급여비용총액, 청구액) "
                "VALUES ('00001', '1', 100000, 100000), ('00002', '1', 120000, 115000), "
                "('00003', '2', 80000, 76000), ('00004', '8', 100000, 99000)");
        }
    }

    void TearDown() override {
        // These settings and globals are process-wide, so leaving them set would carry this
        // fixture's hospital name and store into later tests.
        clsUserSetting::setStoreFile(QString());
        modGlobal::strHospitalName.clear();
        modGlobal::strOfficeRegNo.clear();
    }

    // The page the summary shows for path.
    PrintPage summaryPage(const QString& path, frmCheongGuSummaryPrint& form) {
        // The counter is reset so that each call must show exactly one preview. The print call is
        // expected to return false while still showing the page. value(0) yields an empty page
        // instead of crashing when nothing was kept.
        preview->shown = 0;
        EXPECT_FALSE(form.PrintCheongguFileSummary(path));
        EXPECT_EQ(preview->shown, 1);
        EXPECT_EQ(preview->last.pages.size(), 1);
        return preview->last.pages.value(0);
    }

    // An absent field reads as <missing>, so it can never pass for a field whose text is empty.
    static QString text(const PrintPage& page, const char* name) {
        const PrintItem* item = findItem(page, QString::fromLatin1(name));
        return item ? item->text : QStringLiteral("<missing>");
    }

    QTemporaryDir dir;
    QString bohumPath;
    QString bohoPath;
    FakeServices services;
    Installed<IPrintPreview, FakePreview> preview;
};

} // namespace

TEST_F(SummaryFixture, HealthInsuranceClaimFillsItsFormAndShowsOnePage) {
    frmCheongGuSummaryPrint form;
    const PrintPage page = summaryPage(bohumPath, form);
    // A4 in millimetres, the unit every rect on the page uses.
    EXPECT_EQ(page.sizeMm, QSizeF(210.0, 297.0));

    const std::pair<const char*, const char*> expected[] = {
        {"txtBohumYear", "2004"},
        {"txtBohumMonth", "10"},
        {"txtBohumGubun", "보험"},
        {"txtBohumHospital", "벨모라한의원"},
        {"txtBohumOfficeReg", "123-45-67890"},
        {"txtBohumNum", "2004100001 - 원청구"},
        {"txtBohumDoctorName", "김원장"},
        {"txtBohumDate", "2004년 11월 05일"},
        // Plain digits: no grouping, no unit.
        {"txtBohumAllCount", "3"},
        {"txtBohumAllJinryo", "1234560"},
        {"txtBohumAllCheonggu", "864200"},
        {"txtBohum1Count", "2"},
        {"txtBohum1Jinryo", "934560"},
        {"txtBohum1Cheonggu", "654200"},
        {"txtBohum2Count", "1"},
        {"txtBohum2Jinryo", "300000"},
        {"txtBohum2Cheonggu", "210000"},
        {"txtBohumDocCount", "3"},
        {"txtBohumTreatDate", "25.5"},
        {"txtBohumChadungJisu", "0.9876543"},
        {"txtBohumSilCheonggu", "850000"},
    };
    // Counts and amounts come out as plain digits. The totals are taken from K010 and the group
    // figures from the K0201 sums traced in SetUp.
    for (const auto& [name, value] : expected)
        EXPECT_EQ(text(page, name), QString::fromUtf8(value)) << name;
    // Only the health-insurance form's 21 fields are on the page.
    EXPECT_EQ(fieldNames(page).size(), 21);
    // A txtBoho field would fail here, because no txtBoho name begins with txtBohum.
    for (const QString& name : fieldNames(page))
        EXPECT_TRUE(name.startsWith(QStringLiteral("txtBohum"))) << name.toStdString();

    // The form's labels, including the differential-fee headings.
    const QStringList l = labels(page);
    for (const char* label :
         {"건강보험", "급여", "비용", "청구서", "요약", "정율", "정액", "진료의사수", "진료일수",
          "차등지수", "실청구액", "청구번호", "청구일자", "보험", "진료액", "청구액"})
        EXPECT_TRUE(l.contains(QString::fromUtf8(label))) << label;
    // 종 is a label of the medical-aid drawing only, as the next test shows.
    EXPECT_FALSE(l.contains(QStringLiteral("종")));
}

TEST_F(SummaryFixture, MedicalAidClaimFillsItsFormWithoutDifferentialFees) {
    frmCheongGuSummaryPrint form;
    const PrintPage page = summaryPage(bohoPath, form);
    const std::pair<const char*, const char*> expected[] = {
        {"txtBohoYear", "2004"},
        {"txtBohoMonth", "10"},
        {"txtBohoGubun", "보호"},
        {"txtBohoHospital", "벨모라한의원"},
        {"txtBohoOfficeReg", "123-45-67890"},
        {"txtBohoNum", "2004100002 - 누락분"},
        {"txtBohoDoctorName", "이원장"},
        {"txtBohoDate", "2004년 12월 03일"},
        {"txtBohoAllCount", "4"},
        {"txtBohoAllJinryo", "400000"},
        {"txtBohoAllCheonggu", "390000"},
        // 2종장애 ("8") belongs to neither group; only the sheet's totals hold it.
        {"txtBoho1Count", "2"},
        {"txtBoho1Jinryo", "220000"},
        {"txtBoho1Cheonggu", "215000"},
        {"txtBoho2Count", "1"},
        {"txtBoho2Jinryo", "80000"},
        {"txtBoho2Cheonggu", "76000"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(text(page, name), QString::fromUtf8(value)) << name;
    EXPECT_EQ(fieldNames(page).size(), 17);
    // Every txtBohum name also starts with txtBoho, so the second condition is what keeps
    // health-insurance fields out.
    for (const QString& name : fieldNames(page))
        EXPECT_TRUE(name.startsWith(QStringLiteral("txtBoho")) &&
                    !name.startsWith(QStringLiteral("txtBohum")))
            << name.toStdString();

    const QStringList l = labels(page);
    EXPECT_TRUE(l.contains(QStringLiteral("보호")));
    EXPECT_TRUE(l.contains(QStringLiteral("종")));
    // The medical-aid drawing has no 보험 caption, no fixed-rate heading and none of the doctor, day
    // or differential-fee captions.
    EXPECT_FALSE(l.contains(QStringLiteral("보험")));
    EXPECT_FALSE(l.contains(QStringLiteral("정율")));
    for (const char* label : {"진료의사수", "진료일수", "차등지수", "실청구액"})
        EXPECT_FALSE(l.contains(QString::fromUtf8(label))) << label;
}

TEST_F(SummaryFixture, FieldsKeepTheirFontAlignmentAndATallerBox) {
    frmCheongGuSummaryPrint form;
    const PrintPage bohum = summaryPage(bohumPath, form);
    struct Case {
        const char* name;
        double left, top, width, pointSize;
        PrintAlign align;
    };
    // Each case pins one field's left, top and width in millimetres, its point size and its
    // alignment. The loop also checks that every field uses 굴림 and is not bold.
    const Case cases[] = {
        {"txtBohumNum", 59.8, 107.4, 127.8, 12.0, PrintAlign::Left},
        {"txtBohumAllCount", 27.5, 181.0, 10.8, 9.75, PrintAlign::Right},
        {"txtBohumDocCount", 34.9, 219.6, 18.3, 12.0, PrintAlign::Centre},
        {"txtBohumChadungJisu", 109.0, 219.6, 26.7, 12.0, PrintAlign::Right},
    };
    for (const Case& c : cases) {
        const PrintItem* item = findItem(bohum, QString::fromLatin1(c.name));
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_NEAR(item->rect.left(), c.left, 1e-4) << c.name;
        EXPECT_NEAR(item->rect.top(), c.top, 1e-4) << c.name;
        EXPECT_NEAR(item->rect.width(), c.width, 1e-4) << c.name;
        EXPECT_EQ(item->fontName, QStringLiteral("굴림")) << c.name;
        EXPECT_NEAR(item->pointSize, c.pointSize, 1e-6) << c.name;
        EXPECT_FALSE(item->bold) << c.name;
        EXPECT_EQ(item->align, c.align) << c.name;
    }
    // A field 6.3 mm high is laid out in a box 16.3 mm high from the same top.
    EXPECT_NEAR(findItem(bohum, QStringLiteral("txtBohumNum"))->rect.height(), 16.3, 1e-4);
    EXPECT_NEAR(findItem(bohum, QStringLiteral("txtBohumAllCount"))->rect.height(), 16.1, 1e-4);

    // The same form object, printed for the medical-aid claim, gives that form's count field its
    // own size and place. It gets 11.25 pt at top 180.4, against 9.75 pt at 181.0 for the
    // health-insurance count.
    const PrintPage boho = summaryPage(bohoPath, form);
    const PrintItem* count = findItem(boho, QStringLiteral("txtBohoAllCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_NEAR(count->pointSize, 11.25, 1e-6);
    EXPECT_NEAR(count->rect.top(), 180.4, 1e-4);
    // The labels are in the form's own font.
    for (const PrintItem& item : boho.items) {
        if (item.kind == PrintItem::Kind::Text && item.name.isEmpty()) {
            EXPECT_EQ(item.fontName, QStringLiteral("바탕"));
        }
    }
}

TEST_F(SummaryFixture, ClaimWithoutFixedRateStatementsPrintsZeros) {
    {
        Db db(bohumPath);
        // Removing the one '0' statement empties the second group. Its figures must then print as
        // 0, not blank, while the first group keeps its 2 statements.
        db.exec("DELETE FROM K0201 WHERE 정액정율구분 = '0'");
    }
    frmCheongGuSummaryPrint form;
    const PrintPage page = summaryPage(bohumPath, form);
    EXPECT_EQ(text(page, "txtBohum2Count"), "0");
    EXPECT_EQ(text(page, "txtBohum2Jinryo"), "0");
    EXPECT_EQ(text(page, "txtBohum2Cheonggu"), "0");
    EXPECT_EQ(text(page, "txtBohum1Count"), "2");
}

TEST_F(SummaryFixture, EachCallRewritesOnlyTheFormItPrints) {
    frmCheongGuSummaryPrint form;
    summaryPage(bohumPath, form);
    // One form object prints both kinds in turn. textBox reads the form's stored field, so it
    // shows whether the second print touched the first form's fields.
    summaryPage(bohoPath, form);
    // The health-insurance fields still hold the first claim.
    EXPECT_EQ(form.textBox(QStringLiteral("txtBohumNum"))->text,
              QStringLiteral("2004100001 - 원청구"));
    EXPECT_EQ(form.textBox(QStringLiteral("txtBohoNum"))->text,
              QStringLiteral("2004100002 - 누락분"));

    // A second health-insurance claim overwrites every field of its form, the claimant too.
    const QString other = makeFromTemplate(dir.filePath("2004100003BOHUMBO.MDB"));
    const PrintPage page = summaryPage(other, form);
    EXPECT_EQ(text(page, "txtBohumNum"), QStringLiteral("2004100003 - 보완"));
    EXPECT_EQ(text(page, "txtBohumDoctorName"), QString());
    EXPECT_EQ(text(page, "txtBohumAllJinryo"), "0");
    EXPECT_EQ(text(page, "txtBohumDocCount"), QString());
    EXPECT_EQ(text(page, "txtBohumChadungJisu"), QString());
}

TEST_F(SummaryFixture, UnreadableOrUnnamedDatabasesStillGiveAPage) {
    frmCheongGuSummaryPrint form;
    // A claim database name whose file is missing: the name's parts and zero figures.
    PrintPage page = summaryPage(dir.filePath("2004100009BOHUMCHU.MDB"), form);
    EXPECT_EQ(text(page, "txtBohumNum"), QStringLiteral("2004100009 - 추가"));
    EXPECT_EQ(text(page, "txtBohumAllCount"), "0");
    EXPECT_EQ(text(page, "txtBohum1Count"), "0");
    EXPECT_EQ(text(page, "txtBohumDate"), QString());

    // A file whose name is no claim database name takes the medical-aid form; its figures are
    // still read from the file.
    const QString copy = dir.filePath("copy.MDB");
    ASSERT_TRUE(QFile::copy(bohoPath, copy));
    page = summaryPage(copy, form);
    EXPECT_EQ(text(page, "txtBohoGubun"), QStringLiteral("보호"));
    EXPECT_EQ(text(page, "txtBohoYear"), QString());
    EXPECT_EQ(text(page, "txtBohoNum"), QStringLiteral(" - "));
    EXPECT_EQ(text(page, "txtBohoAllCount"), "0");
    EXPECT_EQ(text(page, "txtBoho1Count"), "2");
    EXPECT_EQ(text(page, "txtBohoDoctorName"), QStringLiteral("이원장"));
    // Neither the missing file nor the unnamed one shows a message.
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

TEST_F(SummaryFixture, BackgroundSettingChoosesDrawingOrBitmap) {
    frmCheongGuSummaryPrint form;
    struct Case {
        qint16 setting;
        bool bitmap;
    };
    // Any nonzero setting selects the bitmap: 1 and 7 both do, and 0 keeps the drawing.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{7, true}}) {
        clsUserSetting().setPrintBackImageAsBitmap(c.setting);
        const PrintPage page = summaryPage(bohumPath, form);
        ASSERT_FALSE(page.items.isEmpty());
        const PrintItem& first = page.items.first();
        if (c.bitmap) {
            ASSERT_EQ(first.kind, PrintItem::Kind::Image) << c.setting;
            // In bitmap mode the first item is the background image, placed at the page corner and
            // spanning 216.2 by 297.1 mm. The labels are baked into it rather than kept as
            // separate text items.
            EXPECT_EQ(first.rect, QRectF(QPointF(0, 0), QSizeF(216.2, 297.1)));
            // Rendered at the screen's resolution.
            EXPECT_NEAR(first.image.width(), 216.2 / 25.4 * 96.0, 1.0);
            EXPECT_NEAR(first.image.height(), 297.1 / 25.4 * 96.0, 1.0);
            EXPECT_TRUE(labels(page).isEmpty());
        } else {
            EXPECT_NE(first.kind, PrintItem::Kind::Image);
            EXPECT_FALSE(labels(page).isEmpty());
        }
        // The fields are drawn over the background in both cases.
        EXPECT_EQ(fieldNames(page).size(), 21) << c.setting;
        EXPECT_TRUE(page.items.last().name.startsWith(QStringLiteral("txtBohum")));
    }
}

TEST_F(SummaryFixture, SettingThatIsNotANumberDrawsTheDrawing) {
    {
        // The value is written straight into the store under the setting's key, so it cannot be
        // read as a number. The form must fall back to the drawing without showing a message.
        QSettings store(clsUserSetting::storeFile(), QSettings::IniFormat);
        store.setValue(QStringLiteral("Velmora/양식출력배경형식"), QStringLiteral("abc"));
    }
    frmCheongGuSummaryPrint form;
    const PrintPage page = summaryPage(bohumPath, form);
    EXPECT_NE(page.items.first().kind, PrintItem::Kind::Image);
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

TEST(CheongGuSummaryBackground, LabelsStandWhereTheFormPutsThem) {
    // The drawing is built with no database or form, so the label placement can be checked on its
    // own.
    const QList<PrintItem> drawing =
        CheongGuSummaryBackground::drawing(CheongGuSummaryBackground::Form::Bohum);
    struct Case {
        const char* text;
        double x, y, size;
    };
    const Case cases[] = {
        {"건강보험", 54.3, 52.9, 19.9},   {"요약", 145.8, 52.9, 19.9},
        {"년", 140.9, 70.9, 13.0},        {"청구", 184.3, 70.9, 13.0},
        {"한의원", 20.7, 82.2, 12.0},     {"사업자", 20.7, 93.2, 12.0},
        {"청구번호", 32.3, 107.3, 12.0},  {"청구일자", 32.3, 134.5, 12.0},
        {"실청구액", 155.7, 204.6, 12.0},
    };
    // A label counts as found only where both its text and its position match. qFuzzyCompare gives
    // the position a relative tolerance, and the point size and font are checked only on a match.
    for (const Case& c : cases) {
        bool found = false;
        for (const PrintItem& item : drawing) {
            if (item.text == QString::fromUtf8(c.text) && qFuzzyCompare(item.rect.x(), c.x) &&
                qFuzzyCompare(item.rect.y(), c.y)) {
                found = true;
                EXPECT_DOUBLE_EQ(item.pointSize, c.size) << c.text;
                EXPECT_EQ(item.fontName, QStringLiteral("바탕"));
            }
        }
        EXPECT_TRUE(found) << c.text;
    }
    // Frame and rules lie on an A4 sheet.
    for (const PrintItem& item : drawing) {
        if (item.kind != PrintItem::Kind::Line)
            continue;
        // Both corners of every line's rect must fall within the 210 by 297 mm sheet.
        const QRectF sheet(0, 0, 210, 297);
        EXPECT_TRUE(sheet.contains(item.rect.topLeft()) && sheet.contains(item.rect.bottomRight()))
            << item.rect.x() << "," << item.rect.y();
    }
}
