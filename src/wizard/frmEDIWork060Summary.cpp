// The summary of the current statement on the third tab: the fee-table sheet with its counts and
// amounts, the visit-day strip and the status warning under the statement grid. Nothing here is
// editable and nothing is written.
// The builder first: the window's header names it only by a forward declaration.
#include "claim_build/clsEDITemp060.h"
#include "frmEDIWork060.h"

#include "ReviewState.h"
#include "platform/Services.h"
#include "platform/SqlRecordset.h"
#include "platform/SqlUtil.h"

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// The value labels of the sheet, in the order the refresh fills them.
const char* const kCountLabels[] = {"lblC_Chojin",      "lblC_Jejin",      "lblC_JinchalETC",
                                    "lblC_ChojinYagan", "lblC_JejinYagan", "lblC_Chim",
                                    "lblC_Gu",          "lblC_Bu",         "lblC_Chuchi",
                                    "lblC_Yang",        "lblC_Mac",        "lblC_Kyeong"};
// Filled by index from the amounts array in ShowStatementSummary, whose order must match; both
// hold 15 entries and the fill loop runs 15 times. Each name is also built into the sheet below.
const char* const kAmountLabels[] = {
    "lblM_Chojin",   "lblM_Jejin", "lblM_JinchalETC", "lblM_JinchalNurse", "lblM_Drug",
    "lblM_DrugMake", "lblM_Chim",  "lblM_Gu",         "lblM_Bu",           "lblM_Chuchi",
    "lblM_Bung",     "lblM_Art",   "lblM_Yang",       "lblM_Mac",          "lblM_Kyeong"};
// Statement money of K0201 and its label.
const char* const kStatementMoney[][2] = {
    {"lblM_NotAdd", "기본진료약제소계"}, {"lblM_Add", "진료행위소계"},
    {"lblM_Added", "가산금액"},          {"lblM_Total", "요양급여비용총액"},
    {"lblM_Bonin", "본인일부부담금"},    {"lblM_Handicap", "장애인의료비"},
    {"lblM_Cheonggu", "청구액"}};

// Creates a right-aligned value label named for later lookup by setLabel: blue normally, red and
// bold 9.75-point 굴림 when strong, as for the four totals rows.
QLabel* valueLabel(const char* name, QWidget* parent, bool strong = false) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, strong ? QColor(Qt::red) : QColor(Qt::blue));
    l->setPalette(p);
    if (strong) {
        QFont f(QStringLiteral("굴림"));
        f.setPointSizeF(9.75);
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// Caption labels get no object name, which is how ShowStatementSummary tells them from value
// labels when it clears the sheet.
QLabel* text(const QString& t, QWidget* parent) {
    return new QLabel(t, parent);
}

// Looks the label up by object name among all descendants of the sheet; a name with no label is
// skipped without notice.
void setLabel(QWidget* sheet, const char* name, const QString& value) {
    if (auto* l = sheet->findChild<QLabel*>(QString::fromLatin1(name)))
        l->setText(value);
}

} // namespace

namespace reviewui {

// Stores the sheet in ui.Picture1; ShowStatementSummary reaches its value labels through that
// pointer and their object names, so this must run first. Every name the refresh writes (counts,
// amounts, statement money, rate) is created here.
QWidget* buildSummarySheet(ReviewState& ui, QWidget* parent) {
    auto* sheet = new QFrame(parent);
    sheet->setObjectName(QStringLiteral("Picture1"));
    sheet->setAutoFillBackground(true);
    QPalette p = sheet->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    sheet->setPalette(p);
    sheet->setFrameShape(QFrame::NoFrame);
    ui.Picture1 = sheet;

    // Columns: section, item, count (회), column I amount (원), column II prefix, value, unit.
    auto* g = new QGridLayout(sheet);
    g->setHorizontalSpacing(3);
    g->setVerticalSpacing(1);
    g->setContentsMargins(4, 4, 4, 4);
    // Row 0 holds the header; table rows start at 1.
    int r = 0;
    g->addWidget(text(QStringLiteral("구분"), sheet), r, 0, 1, 4);
    g->addWidget(text(QStringLiteral("기본진료 I"), sheet), r, 4, 1, 2, Qt::AlignCenter);
    g->addWidget(text(QStringLiteral("진료행위 II"), sheet), r, 6, 1, 3, Qt::AlignCenter);
    ++r;
    struct Row {
        const char* section;
        const char* item;
        const char* count;   // before 회
        const char* amount1; // column I, before 원
        const char* prefix2; // column II text before its value
        const char* value2;  // column II value
        const char* unit2;   // unit after it
    };
    // A null count, amount or column II value leaves that cell and its unit empty; prefix2 is
    // always placed, so an empty string yields an empty caption.
    const Row rows[] = {
        {"1. 진찰료", "①초진", "lblC_Chojin", "lblM_Chojin", "야.공", "lblC_ChojinYagan", "회"},
        {"", "②재진", "lblC_Jejin", "lblM_Jejin", "야.공", "lblC_JejinYagan", "회"},
        {"", "③기타", "lblC_JinchalETC", "lblM_JinchalETC", "", nullptr, ""},
        {"", "④가정간호방문", nullptr, "lblM_JinchalNurse", "", nullptr, ""},
        {"3. 투약료", "①내복약", nullptr, "lblM_Drug", "", nullptr, ""},
        {"", "②처방조제료", nullptr, nullptr, "", "lblM_DrugMake", "원"},
        {"4. 시술료", "①침술", "lblC_Chim", nullptr, "", "lblM_Chim", "원"},
        {"", "②구술", "lblC_Gu", nullptr, "", "lblM_Gu", "원"},
        {"", "③부항술", "lblC_Bu", nullptr, "", "lblM_Bu", "원"},
        {"", "④처치료", "lblC_Chuchi", nullptr, "", "lblM_Chuchi", "원"},
        {"", "⑤기타", nullptr, "lblM_Bung", "", "lblM_Art", "원"},
        {"5. 검사료", "①양도락", "lblC_Yang", nullptr, "", "lblM_Yang", "원"},
        {"", "②맥전도", "lblC_Mac", nullptr, "", "lblM_Mac", "원"},
        {"", "③경락", "lblC_Kyeong", nullptr, "", "lblM_Kyeong", "원"},
        {"소계", "", nullptr, "lblM_NotAdd", "", "lblM_Add", "원"},
    };
    for (const Row& row : rows) {
        g->addWidget(text(QString::fromUtf8(row.section), sheet), r, 0);
        g->addWidget(text(QString::fromUtf8(row.item), sheet), r, 1);
        if (row.count) {
            g->addWidget(valueLabel(row.count, sheet), r, 2);
            g->addWidget(text(QStringLiteral("회"), sheet), r, 3);
        }
        if (row.amount1) {
            g->addWidget(valueLabel(row.amount1, sheet), r, 4);
            g->addWidget(text(QStringLiteral("원"), sheet), r, 5);
        }
        g->addWidget(text(QString::fromUtf8(row.prefix2), sheet), r, 6);
        if (row.value2) {
            g->addWidget(valueLabel(row.value2, sheet), r, 7);
            g->addWidget(text(QString::fromUtf8(row.unit2), sheet), r, 8);
        }
        ++r;
    }
    g->addWidget(text(QStringLiteral("가산율"), sheet), r, 0, 1, 2);
    g->addWidget(valueLabel("lblAddRatio", sheet), r, 4);
    g->addWidget(text(QStringLiteral("%"), sheet), r, 5);
    g->addWidget(valueLabel("lblM_Added", sheet), r, 7);
    g->addWidget(text(QStringLiteral("원"), sheet), r, 8);
    ++r;
    const char* const totals[][2] = {{"총진료비", "lblM_Total"},
                                     {"본인일부부담금", "lblM_Bonin"},
                                     {"장애인의료비", "lblM_Handicap"},
                                     {"청구액", "lblM_Cheonggu"}};
    for (const auto& t : totals) {
        g->addWidget(text(QString::fromUtf8(t[0]), sheet), r, 0, 1, 2);
        // Each total's value spans columns 2 to 7, in red bold.
        g->addWidget(valueLabel(t[1], sheet, true), r, 2, 1, 6);
        g->addWidget(text(QStringLiteral("원"), sheet), r, 8);
        ++r;
    }
    // Extra width is shared 1:2:2 by the count column and the two value columns.
    g->setColumnStretch(2, 1);
    g->setColumnStretch(4, 2);
    g->setColumnStretch(7, 2);
    return sheet;
}

// Builds 31 day labels numbered 1 to 31 and named by zero-based index; ui.lblVisited is cleared
// first so a second build leaves 31 entries, not 62, and index i is day i+1.
QWidget* buildVisitStrip(ReviewState& ui, QWidget* parent) {
    auto* strip = new QFrame(parent);
    strip->setObjectName(QStringLiteral("SSPanel2"));
    strip->setFrameShape(QFrame::StyledPanel);
    auto* h = new QHBoxLayout(strip);
    h->setContentsMargins(2, 2, 2, 2);
    h->setSpacing(1);
    auto* caption = new QLabel(QStringLiteral("내원"), strip);
    caption->setFrameShape(QFrame::Panel);
    h->addWidget(caption);
    ui.lblVisited.clear();
    for (int d = 1; d <= 31; ++d) {
        auto* l = new QLabel(QString::number(d), strip);
        l->setObjectName(QStringLiteral("lblVisited(%1)").arg(d - 1));
        l->setAlignment(Qt::AlignCenter);
        h->addWidget(l, 1);
        ui.lblVisited << l;
    }
    // Caps the height at the strip's natural size so the layout never stretches it vertically.
    strip->setMaximumHeight(strip->sizeHint().height());
    return strip;
}

} // namespace reviewui

// Fills the sheet and the visit strip for statement strIlbun from two sources: the builder's
// per-item summary for counts and amounts, and the current K0201 row for the statement money, rate
// and visit days.
void frmEDIWork060::ShowStatementSummary(const QString& strIlbun) {
    ReviewState& ui = *m_review;
    QWidget* sheet = ui.Picture1;
    // Unvisited days take the window's button text colour, visited ones ui.visitedColour.
    const QColor buttonText = palette().color(QPalette::ButtonText);
    const auto paintDay = [&](int index, bool visited) {
        QLabel* l = ui.lblVisited.at(index);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, visited ? ui.visitedColour : buttonText);
        l->setPalette(p);
    };
    // "00000" or no current K0201 row empties every named label while keeping the captions, paints
    // all days unvisited and returns.
    if (strIlbun == QStringLiteral("00000") || !rsK0201 || !rsK0201->hasCurrent()) {
        for (QLabel* l : sheet->findChildren<QLabel*>())
            if (!l->objectName().isEmpty())
                l->clear();
        for (int i = 0; i < ui.lblVisited.size(); ++i)
            paintDay(i, false);
        return;
    }

    clsEDITemp060::K0203CSummary s;
    clsEDITemp060* builder = claimBuilder();
    // With no builder summed is false: counts and amounts are emptied, and no notice is shown
    // because the notice below needs a builder.
    const bool summed = builder && builder->EW_K0203_CSummaryDetail(strIlbun, s);
    // The builder shows no message of its own: the panel tells the clerk why it stays empty.
    if (builder && !summed)
        Services::messages().notice(
            QStringLiteral("보험 청구 작업"),
            {QStringLiteral("데이터베이스 접속에 문제가 발생했습니다. 네트워크를 확인하세요.")},
            MessageService::Icon::Information);
    // Same order as kCountLabels; index i here fills the label named at index i there.
    const qint64 counts[] = {s.intChojin,      s.intJejin,     s.intJinchalETC, s.intChojinYagan,
                             s.intJejinYagan,  s.intChimCount, s.intGuCount,    s.intBuCount,
                             s.intChuchiCount, s.intYangCount, s.intMacCount,   s.intKyeongCount};
    const qint64 amounts[] = {s.lngChojinMoney,     s.lngJejinMoney, s.lngJinchalETCMoney,
                              s.lngJinchalETCNurse, s.lngDrugMoney,  s.lngDrugMakeMoney,
                              s.lngChimMoney,       s.lngGuMoney,    s.lngBuMoney,
                              s.lngChuchiMoney,     s.lngBungMoney,  s.lngArtMoney,
                              s.lngYangMoney,       s.lngMacMoney,   s.lngKyeongMoney};
    // Without a summary (its query failed and told the clerk) every count and amount is empty.
    for (int i = 0; i < 12; ++i)
        setLabel(sheet, kCountLabels[i], summed ? reviewui::formatCount(counts[i]) : QString());
    // Amounts pair with kAmountLabels in the same way.
    for (int i = 0; i < 15; ++i)
        setLabel(sheet, kAmountLabels[i], summed ? reviewui::formatAmount(amounts[i]) : QString());

    // The statement money is read from the current K0201 row by the column named in each pair's
    // second entry, so it is shown even when the summary failed.
    for (const auto& m : kStatementMoney)
        setLabel(sheet, m[0],
                 reviewui::formatAmount(
                     SqlUtil::number(rsK0201->currentValue(QString::fromUtf8(m[1])))));
    // Read as float and printed with 7 significant digits, which drops float noise: a stored 0.1
    // becomes 0.1f, widens to 0.100000001…, and prints as "0.1"; 15 prints as "15". A rate of 0
    // shows an empty field.
    const float ratio =
        static_cast<float>(SqlUtil::real(rsK0201->currentValue(QStringLiteral("가산율"))));
    setLabel(sheet, "lblAddRatio",
             ratio == 0.0f ? QString() : QString::number(static_cast<double>(ratio), 'g', 7));

    // 내원일 holds one character per day; day d is painted visited unless its character is "0", e.g.
    // "0100" marks day 2 visited and days 1, 3 and 4 not.
    const QString days = SqlUtil::text(rsK0201->currentValue(QStringLiteral("내원일")));
    for (int d = 1; d <= ui.lblVisited.size(); ++d)
        paintDay(d - 1, days.mid(d - 1, 1) != QStringLiteral("0"));
}

// Clears the warning when told there is no statement or no K0201 row is current; otherwise shows
// the text for the current row's status code.
void frmEDIWork060::ShowStatementWarning(bool bNoStatement) {
    QLabel* warning = m_review->lblWarning;
    if (bNoStatement || !rsK0201 || !rsK0201->hasCurrent()) {
        warning->clear();
        return;
    }
    // Built once, on the first call. A status missing from the table, an empty one among them,
    // makes value return an empty string, which clears the label.
    static const QHash<QString, QString> texts = {
        {QStringLiteral("오류1"), QStringLiteral("수진자 주민등록 공백 오류")},
        {QStringLiteral("오류2"), QStringLiteral("수진자 주민등록 길이 오류")},
        {QStringLiteral("오류3"), QStringLiteral("수진자 주민등록 형식 오류")},
        {QStringLiteral("오류4"), QStringLiteral("기관기호, 증번호 공백 오류")},
        {QStringLiteral("오류5"), QStringLiteral("기관기호/증번호 길이 초과/잘못된 형식 오류")},
        {QStringLiteral("오류6"), QStringLiteral("가입자 성명 공백 오류")},
        {QStringLiteral("오류7"), QStringLiteral("의료급여 환자의 기관기호 공백 오류")}};
    warning->setText(texts.value(StatementStatusOfRow(rsK0201->currentRow())));
}
