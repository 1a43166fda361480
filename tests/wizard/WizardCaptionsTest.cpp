// The wizard's captions as the clerk reads them after the reset for a new claim: the window's
// caption, tabs, frames, buttons, menus and their commands, tool tips and the labels of the
// panels. A caption is how the clerk finds a step ("[4단계:EDI 송신]에서 청구용 파일 생성을 ...");
// one that reads otherwise sends the clerk looking for a button that is not there.
#include "WizardTestFixture.h"

#include <QGroupBox>
#include <QMenu>

using namespace wizardtest;

namespace {

enum class Kind {
    Caption, // the control's own text: button, frame, menu, command, label, or the window's title
    ToolTip, // the control's tool tip
    Tab,     // the caption of tab `index` of a tab strip
    Inside,  // a label, frame, button or tab of that text somewhere inside the control
    Beside,  // a label of that text beside the control (the caption bar of a grid)
};

struct CaptionCase {
    const char* control;
    Kind kind;
    const char* text;
    int index = 0;
};

const CaptionCase kCaptions[] = {
    // The window and its frame.
    {"frmEDIWork060", Kind::Caption, "[Velmora] 건강보험 EDI 청구 - SQL 엔진 버전(20041231)"},
    {"c1tabEDIWork", Kind::Tab, "1단계:청구년월 선택", 0},
    {"c1tabEDIWork", Kind::Tab, "2단계:청구서 확인", 1},
    {"c1tabEDIWork", Kind::Tab, "3단계:명세서 화면검증", 2},
    {"c1tabEDIWork", Kind::Tab, "4단계:EDI 송신", 3},
    {"fraProgress", Kind::Caption, "진행 상황"},
    {"mnuEDIFile", Kind::Caption, "파일"},
    {"mnuEDIFileExit", Kind::Caption, "종료"},
    {"mnuEDISetup", Kind::Caption, "EDI환경설정"},
    {"mnuEDISetupUser", Kind::Caption, "사용자정보 및 통신상황"},
    {"mnuEDISetupGeoRae", Kind::Caption, "거래처정보"},
    {"mnuEDISetupVersion", Kind::Caption, "TR/UI버전"},
    {"mnuEDISetupDocInfo", Kind::Caption, "전자문서정보"},
    {"mnuEDISendOldDocument", Kind::Caption, "미송신문서송신"},

    // First tab: the claim settings.
    {"fraWorkSelect", Kind::Caption, "보험 청구 설정"},
    {"fraWorkSelect", Kind::Inside, "보험구분"},
    {"fraWorkSelect", Kind::Inside, "청구구분"},
    {"fraWorkSelect", Kind::Inside, "청구년월"},
    {"fraWorkSelect", Kind::Inside, "년"},
    {"fraWorkSelect", Kind::Inside, "월"},
    {"fraPeriod", Kind::Inside, "~"},
    {"optInsuSelect(0)", Kind::Caption, "건강보험"},
    {"optInsuSelect(1)", Kind::Caption, "의료급여"},
    {"optCheongGuSelect(0)", Kind::Caption, "원청구"},
    {"optCheongGuSelect(1)", Kind::Caption, "보완청구"},
    {"optCheongGuSelect(2)", Kind::Caption, "추가청구"},
    {"optCheongGuSelect(3)", Kind::Caption, "원청구누락분"},
    {"chkPeriod", Kind::Caption, "청구 일자 범위 지정"},
    {"chkUseOldCheongGu", Kind::Caption, "이전 청구서 이용"},
    {"chkUseOldCheongGu", Kind::ToolTip, "이전 청구서를 이용하여 보완/추가 청구를 실행(권장)"},
    {"cmdCreateEDI", Kind::Caption, "청구서/명세서 생성"},
    {"cmdCreateEDIAfterInsuCustSelect", Kind::Caption, "누락원청구 대상 선택"},

    // Second tab: the claim sheet's totals and note.
    {"SSFrame1", Kind::Caption, "진료 현황"},
    {"SSFrame2", Kind::Caption, "청구 현황"},
    {"SSFrame1", Kind::Inside, "명세서건수"},
    {"SSFrame1", Kind::Inside, "총 진료비"},
    {"SSFrame1", Kind::Inside, "본인부담총액"},
    {"SSFrame1", Kind::Inside, "청구금액총액"},
    {"SSFrame1", Kind::Inside, "건당 진료비"},
    {"SSFrame1", Kind::Inside, "건당 청구금액"},
    {"SSFrame1", Kind::Inside, "건"},
    {"SSFrame1", Kind::Inside, "원"},
    {"SSFrame2", Kind::Inside, "명세서건수"},
    {"SSFrame2", Kind::Inside, "총 진료비"},
    {"SSFrame2", Kind::Inside, "본인부담총액"},
    {"SSFrame2", Kind::Inside, "청구금액총액"},
    {"SSFrame2", Kind::Inside, "건당 진료비"},
    {"SSFrame2", Kind::Inside, "건당 청구금액"},
    {"sspHiddenFor2Phase", Kind::Inside, "청구서 참고사항"},
    {"cmdSaveCheongGuNote", Kind::Caption, "저장"},

    // Third tab: statements, grids, patient panel and special-note toolbars.
    {"sspPhase3(0)", Kind::Inside, "수진자 성명"},
    {"cmdCustomerFindName", Kind::Caption, "찾기"},
    {"sspPhase3(1)", Kind::Inside, "참고 :"},
    {"cmdCancelError", Kind::Caption, "오류청구안함"},
    {"cmdViewEDIReceiveDocument", Kind::Caption, "EDI 문서 수신 관리"},
    {"dgK0202", Kind::Beside, "상병명 목록"},
    {"dgK0203", Kind::Beside, "진료내역"},
    {"dgK0204_M", Kind::Beside, "명세서 특정내역"},
    {"dgK0204_J", Kind::Beside, "진료내역 특정내역"},
    {"SSPanel2", Kind::Inside, "내원"},
    {"c1tabPhase3", Kind::Tab, "환자정보", 0},
    {"c1tabPhase3", Kind::Tab, "명세서참조란", 1},
    {"c1tabPhase3", Kind::Inside, "이름"},
    {"c1tabPhase3", Kind::Inside, "주민등록"},
    {"c1tabPhase3", Kind::Inside, "보험기호"},
    {"c1tabPhase3", Kind::Inside, "보험증"},
    {"c1tabPhase3", Kind::Inside, "피보험자"},
    {"c1tabPhase3", Kind::Inside, "진료결과"},
    {"chkcmdGetDovrik", Kind::Caption, "자동확인"},
    {"chkcmdSaveInsuInfo", Kind::Caption, "명세서에 저장"},
    {"chkcmdSaveInsuInfo", Kind::ToolTip, "설정된 환자 정보를 명세서에 저장합니다."},
    {"chkcmdLoadProfile", Kind::Caption, "정보 다시 읽기"},
    {"chkcmdLoadProfile", Kind::ToolTip, "메인 데이터베이스에서 환자 정보를 다시 읽습니다."},
    {"cmdSaveInsuNote", Kind::ToolTip, "참고사항저장"},
    {"chkcmdCopyFromFreeNote", Kind::Caption, "프리노트에서 복사(^F)"},
    {"ssrMyeongTugJungTool(0)", Kind::Caption, "특정내역추가..."},
    {"ssrMyeongTugJungTool(1)", Kind::Caption, "삭제"},
    {"ssrJulTugJungTool(0)", Kind::Caption, "특정내역추가..."},
    {"ssrJulTugJungTool(1)", Kind::Caption, "삭제"},

    // Fourth tab: the claim files and the EDI client's programs.
    {"sspTabPanel(3)", Kind::Inside, "1단계 : EDI 청구용 파일 생성 작업"},
    {"sspTabPanel(3)", Kind::Inside, "2단계 : 변환 및 매핑 작업"},
    {"sspTabPanel(3)", Kind::Inside, "3단계 : 송신 및 청구"},
    {"cmdMakeSAMFile", Kind::Caption, "청구용 파일 생성"},
    {"cmdPrintCheongGuSummary", Kind::Caption, "청구 내용 보고서 출력"},
    {"cmdCallSndMap", Kind::Caption, "변환 및 매핑"},
    {"cmdCallSendErr", Kind::Caption, "변환오류1"},
    {"cmdCallSendUI_3", Kind::Caption, "변환오류2"},
    {"cmdCallSendUI_1", Kind::Caption, "송신 및 청구"},
    {"cmdCallSendUI_4", Kind::Caption, "송신로그보기"},
};

// Every caption inside a widget: its labels, frames, buttons and tabs.
QStringList captionsInside(const QWidget* w) {
    QStringList out;
    for (const QObject* o : w->findChildren<QObject*>()) {
        if (qobject_cast<const QAbstractButton*>(o) || qobject_cast<const QGroupBox*>(o) ||
            qobject_cast<const QLabel*>(o))
            out << captionOf(o);
        if (const auto* t = qobject_cast<const QTabWidget*>(o))
            for (int i = 0; i < t->count(); ++i)
                out << t->tabText(i);
    }
    return out;
}

class WizardCaptions : public WizardFixture {};

} // namespace

TEST_F(WizardCaptions, EveryCaptionReadsAsTheClerkKnowsIt) {
    frmEDIWork060& w = open();
    for (const CaptionCase& c : kCaptions) {
        const QString name = QString::fromLatin1(c.control);
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(std::string(c.control) + " " + c.text);
        QObject* o = name == w.objectName() ? &w : w.findChild<QObject*>(name);
        if (!o) {
            ADD_FAILURE() << "no control " << c.control;
            continue;
        }
        switch (c.kind) {
        case Kind::Caption:
            EXPECT_EQ(captionOf(o).toStdString(), text.toStdString());
            break;
        case Kind::ToolTip: {
            auto* widget = qobject_cast<QWidget*>(o);
            EXPECT_EQ((widget ? widget->toolTip() : QString()).toStdString(), text.toStdString());
            break;
        }
        case Kind::Tab: {
            auto* tabs = qobject_cast<QTabWidget*>(o);
            EXPECT_EQ((tabs ? tabs->tabText(c.index) : QString()).toStdString(),
                      text.toStdString());
            break;
        }
        case Kind::Inside: {
            auto* widget = qobject_cast<QWidget*>(o);
            const QStringList inside = widget ? captionsInside(widget) : QStringList();
            EXPECT_TRUE(inside.contains(text)) << inside.join(QStringLiteral(" | ")).toStdString();
            break;
        }
        case Kind::Beside: {
            auto* widget = qobject_cast<QWidget*>(o);
            QStringList beside;
            if (widget && widget->parentWidget())
                for (const QLabel* l :
                     widget->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                    beside << l->text();
            EXPECT_TRUE(beside.contains(text)) << beside.join(QStringLiteral(" | ")).toStdString();
            break;
        }
        }
    }
}
