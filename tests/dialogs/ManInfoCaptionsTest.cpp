// The writer and receiver dialog's captions as the clerk reads them: the window's title, the
// pages, frames, boxes' labels, buttons and the receivers of the list. The clerk is told over the
// telephone which box to correct ("차등청구액(실청구)에 ..."); a label that reads otherwise sends
// the clerk looking for a box that is not there.
#include "DialogTestSupport.h"
#include "dialogs/frmEDIManInfo.h"
#include "startup/clsUserSetting.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>

#include <string>

using namespace dlgtest;

namespace {

enum class Kind {
    Caption, // the control's own text: the window's title, a button, frame, check box or label
    Label,   // the label that names the box (its row's label, or the label whose buddy it is)
    Tab,     // the caption of page `index` of a tab strip
    Inside,  // a label of that text somewhere inside the control
    Item,    // entry `index` of a drop-down list
};

struct CaptionCase {
    const char* control;
    Kind kind;
    const char* text;
    int index = 0;
};

const CaptionCase kCaptions[] = {
    {"frmEDIManInfo", Kind::Caption, "작성자 및 수신처 설정"},
    {"c1tabWriterAndETC", Kind::Tab, "작성자정보", 0},
    {"c1tabWriterAndETC", Kind::Tab, "대행청구 단체", 1},

    // The writer page.
    {"txtCheongGuNum", Kind::Label, "청구일련번호"},
    {"txtYoyanNo", Kind::Label, "요양기관번호"},
    {"txtCheongGu_Name", Kind::Label, "청구인 성명"},
    {"txtWrite_Name", Kind::Label, "작성자 성명"},
    {"txtWrite_SSN", Kind::Label, "작성자주민등록"},
    {"dtpWrite_Date", Kind::Label, "청구일자"},
    {"txtWrite_TestSungin", Kind::Label, "청구SW승인번호"},

    // The agency page.
    {"sspWriterInfo(1)", Kind::Inside,
     "진료비를 진료기관에서 직접 청구하지 않고, 협회 등 기타 단체에서 대행하는 경우에만 아래에 "
     "대행청구 단체기호를 입력하십시오(일반 한의원에서는 사용하지 않음)."},
    {"chkInputDaeHeang", Kind::Caption, "대행청구 단체기호"},

    // The receiver and the title.
    {"SSFrame2", Kind::Caption, "수신처 및 문서 제목"},
    {"cboSusinSelect", Kind::Label, "수신처"},
    {"txtDocTitle", Kind::Label, "문서제목"},
    {"cboSusinSelect", Kind::Item, "서울지원(단독)", 0},
    {"cboSusinSelect", Kind::Item, "서울지원(병행)", 1},
    {"cboSusinSelect", Kind::Item, "본원(종병단독)", 2},
    {"cboSusinSelect", Kind::Item, "본원(종병병행)", 3},
    {"cboSusinSelect", Kind::Item, "수원지원(단독)", 4},
    {"cboSusinSelect", Kind::Item, "수원지원(병행)", 5},
    {"cboSusinSelect", Kind::Item, "대구지원(단독)", 6},
    {"cboSusinSelect", Kind::Item, "대구지원(병행)", 7},
    {"cboSusinSelect", Kind::Item, "광주지원(단독)", 8},
    {"cboSusinSelect", Kind::Item, "광주지원(병행)", 9},
    {"cboSusinSelect", Kind::Item, "대전지원(단독)", 10},
    {"cboSusinSelect", Kind::Item, "대전지원(병행)", 11},
    {"cboSusinSelect", Kind::Item, "부산지원(단독)", 12},
    {"cboSusinSelect", Kind::Item, "부산지원(병행)", 13},
    {"cboSusinSelect", Kind::Item, "창원지원(단독)", 14},
    {"cboSusinSelect", Kind::Item, "창원지원(병행)", 15},
    {"cboSusinSelect", Kind::Item, "근로복지공단(단독)", 16},
    {"cboSusinSelect", Kind::Item, "근로복지공단(병행)", 17},

    // The differential-fee figures.
    {"ssfChadung", Kind::Caption, "차등수가 관련 정보"},
    {"txtDoctorCount", Kind::Label, "진료의사수"},
    {"txtDayCount", Kind::Label, "진료일수"},
    {"ssfChadungBowanChuga", Kind::Caption, "차등지수 및 차등청구액(실청구액)"},
    {"txtChadungJisu", Kind::Label, "차등지수"},
    {"lblChadungCheongGu", Kind::Caption, "차등청구액(실청구)"},
    {"txtChadungCheongGu", Kind::Label, "차등청구액(실청구)"},

    // The buttons.
    {"cmdConfirm", Kind::Caption, "확인(F12)"},
    {"cmdCancel", Kind::Caption, "취소(F9)"},
};

// The labels that name a box: its row's label in a form, and any label whose buddy it is.
QStringList labelsOf(const QWidget& dialog, QWidget* box) {
    QStringList out;
    for (const QFormLayout* form : dialog.findChildren<QFormLayout*>())
        if (const auto* label = qobject_cast<const QLabel*>(form->labelForField(box)))
            out << label->text();
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->buddy() == box && !out.contains(label->text()))
            out << label->text();
    return out;
}

// The dialog as the wizard opens it for a supplementary claim under the version with the agency
// page: every page, frame and box in it.
class ManInfoCaptions : public ::testing::Test {
protected:
    void SetUp() override { clsUserSetting::setStoreFile(dir.filePath("store.ini")); }
    void TearDown() override { clsUserSetting::setStoreFile(QString()); }

    QTemporaryDir dir;
    FakeServices services;
    TempDatabase db{"data/schema/master.sql"};
};

} // namespace

TEST_F(ManInfoCaptions, EveryCaptionReadsAsTheClerkKnowsIt) {
    MasterConnection master(db.db());
    frmEDIManInfo dlg;
    dlg.Prepare(2, 3, 12, QStringLiteral("2004년 12월 보험 보완청구"), 2, 25, 0.95, 123450);
    for (const CaptionCase& c : kCaptions) {
        const QString name = QString::fromLatin1(c.control);
        const std::string text = c.text;
        SCOPED_TRACE(std::string(c.control) + " " + text);
        QObject* o = name == dlg.objectName() ? &dlg : dlg.findChild<QObject*>(name);
        if (!o) {
            ADD_FAILURE() << "no control " << c.control;
            continue;
        }
        auto* widget = qobject_cast<QWidget*>(o);
        switch (c.kind) {
        case Kind::Caption:
            EXPECT_EQ(captionOf(o).toStdString(), text);
            break;
        case Kind::Label: {
            const QStringList labels = widget ? labelsOf(dlg, widget) : QStringList();
            EXPECT_EQ(labels.join(QStringLiteral(" | ")).toStdString(), text);
            break;
        }
        case Kind::Tab: {
            auto* tabs = qobject_cast<QTabWidget*>(o);
            EXPECT_EQ((tabs ? tabs->tabText(c.index) : QString()).toStdString(), text);
            break;
        }
        case Kind::Inside: {
            QStringList inside;
            for (const QLabel* label : o->findChildren<QLabel*>())
                inside << label->text();
            EXPECT_TRUE(inside.contains(QString::fromUtf8(c.text)))
                << inside.join(QStringLiteral(" | ")).toStdString();
            break;
        }
        case Kind::Item: {
            auto* list = qobject_cast<QComboBox*>(o);
            EXPECT_EQ((list ? list->itemText(c.index) : QString()).toStdString(), text);
            break;
        }
        }
    }
    // No receiver beyond the table's.
    EXPECT_EQ(child<QComboBox>(dlg, "cboSusinSelect")->count(), 18);
}
