/*
 * Describes the ten special-detail pages of the claim and checks what the clerk typed on each. A
 * page index from 0 to 9 picks the same page in the code table, the description lines, the box
 * layout and the Check switch, so all four must stay in the same order. Check trims or normalises
 * the typed values and tests them against page rules or the reference lists of clsSangHaeTugJung.
 * It returns a Result carrying either the content to store, padded and joined for the five-field
 * pages, or a title and message for the clerk.
 */
#include "clsTugJungEntry.h"

#include "platform/Cp949.h"
#include "platform/TextUtil.h"
#include "reference/clsSangHaeTugJung.h"

#include <QRegularExpression>

namespace {

struct Page {
    const char* code;
    const char* heading;
};

// Indexed by page number. Code and Heading test the range before reading it, so an index outside 0
// to 9 yields empty text.
const Page kPages[clsTugJungEntry::PageCount] = {
    {"MT001", "MT001 : 상병 상해외인"},
    {"MT002", "MT002 : 상병 특정기호"},
    {"MT005", "MT005 : 주민등록번호상이건"},
    {"MT998", "MT998 : 전액본인부담 진료(조제) 내역"},
    {"MT999", "MT999 : 전액본인부담 약제 처방내역"},
    {"JS009", "JS009 : 준용명"},
    {"JS010", "JS010 : 야간가산"},
    {"JS011", "JS011 : 혈명코드"},
    {"JT002", "JT002 : 진찰료"},
    {"JX999", "JX999 : 진료내역 참고사항"},
};

// The source literals are UTF-8, so every Korean text passes through this.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Counted without the 16-bit limit of the shared routine, so a long pasted text is refused
// instead of failing the check.
int bytes(const QString& text) {
    return Cp949::byteLength(text);
}

// Pads with spaces up to the width and never cuts: padLeft("1.5", 5) gives "  1.5", and a text
// already as wide or wider comes back unchanged.
QString padLeft(const QString& s, int width) {
    return s.size() >= width ? s : QString(width - s.size(), QLatin1Char(' ')) + s;
}

QString padRight(const QString& s, int width) {
    return s.size() >= width ? s : s + QString(width - s.size(), QLatin1Char(' '));
}

// A failing Result: only title and message are set, and the rest stays as a default Result holds
// it.
clsTugJungEntry::Result fail(const char* title, const char* message) {
    clsTugJungEntry::Result r;
    r.title = u(title);
    r.message = u(message);
    return r;
}

clsTugJungEntry::Result pass(const QString& content) {
    clsTugJungEntry::Result r;
    r.ok = true;
    r.content = content;
    return r;
}

// Not empty, at most maxChars characters, numeric, with at most two decimal places.
bool isDose(const QString& v, int maxChars) {
    // Decimal places are counted after trailing zeros are dropped, so "1.250" passes and "1.255"
    // fails.
    return !v.isEmpty() && v.size() <= maxChars && clsTugJungEntry::IsNumericText(v) &&
           clsTugJungEntry::DecimalPlaces(v) <= 2;
}

// Not empty, at most maxChars characters, numeric and a whole number.
bool isWholeCount(const QString& v, int maxChars) {
    // "3.0" counts as whole because its trailing zero is dropped before the places are counted.
    return !v.isEmpty() && v.size() <= maxChars && clsTugJungEntry::IsNumericText(v) &&
           clsTugJungEntry::DecimalPlaces(v) == 0;
}

// The five-field contents of MT998 and MT999, checked step by step.
clsTugJungEntry::Result checkFiveFields(bool mt998, const QStringList& raw) {
    QStringList v;
    // Missing entries become empty strings, so a list shorter than five fails at a field test
    // rather than reading out of range.
    for (int i = 0; i < 5; ++i)
        v << clsTugJungEntry::TrimBlanks(raw.value(i));
    const char* title =
        mt998 ? "전액본인부담 진료(조제) 내역 확인" : "전액본인부담 약제처방 내역 확인";
    if (v[0].size() != 1)
        return fail(title, "코드구분의 형식이 정당하지 않습니다. 다시 확인하십시오.");
    if (v[1].isEmpty() || v[1].size() > 9)
        return fail(title, "코드의 형식이 정당하지 않습니다. 다시 확인하십시오.");
    if (!isDose(v[2], 5))
        return fail(title, mt998
                               ? "1일투여량(실시횟수) 형식이 정당하지 않습니다. 다시 확인하십시오."
                               : "1일투약량 형식이 정당하지 않습니다. 다시 확인하십시오.");
    if (!isWholeCount(v[3], 3))
        return fail(title, mt998
                               ? "총투여일수(실시횟수) 형식이 정당하지 않습니다. 다시 확인하십시오."
                               : "1일투여횟수 형식이 정당하지 않습니다. 다시 확인하십시오.");
    if (mt998) {
        // The free name of MT998 is measured in CP949 bytes, not characters, against 200.
        if (bytes(v[4]) > 200)
            return fail(title, "준용명의 길이가 200bytes를 넘었습니다. 다시 확인하십시오.");
    } else if (!isWholeCount(v[4], 3)) {
        return fail(title, "총투약일수 형식이 정당하지 않습니다. 다시 확인하십시오.");
    }
    const QString slash = QStringLiteral("/");
    // Joins the fields with "/" at fixed widths: the code padded right to 9, the dose left to 5
    // and the counts left to 3. For "1", "AB", "1.5", "3", "x", MT998 gives "1/AB       /  1.5/
    // 3/x"; MT999 also pads its last field left to 3.
    return pass(v[0] + slash + padRight(v[1], 9) + slash + padLeft(v[2], 5) + slash +
                padLeft(v[3], 3) + slash + (mt998 ? v[4] : padLeft(v[4], 3)));
}

// The free-text notes of the line level: not empty and at most 700 bytes once normalised.
clsTugJungEntry::Result checkFreeText(const QString& raw, const char* title, const char* empty,
                                      const char* tooLong) {
    // Line breaks become single spaces so the note stays on one line, and the 700-byte limit is
    // applied after that.
    const QString v = clsTugJungEntry::Normalise(raw);
    if (v.isEmpty())
        return fail(title, empty);
    if (bytes(v) > 700)
        return fail(title, tooLong);
    return pass(v);
}

} // namespace

QString clsTugJungEntry::Code(int intPage) {
    return intPage >= 0 && intPage < PageCount ? u(kPages[intPage].code) : QString();
}

QString clsTugJungEntry::Heading(int intPage) {
    return intPage >= 0 && intPage < PageCount ? u(kPages[intPage].heading) : QString();
}

// Each page's explanation as a list of lines; an unknown page gives an empty list.
QStringList clsTugJungEntry::Description(int intPage) {
    const QString q = QStringLiteral("\"");
    switch (intPage) {
    case 0:
        return {u("한국 표준 질병, 사인분류의 제20장에 의거 상병의 원인에 해당하는 "),
                u("분류기호중 영문 첫자리(V, W, X, Y)만 기재"),
                u("- 상병명 목록의 해당 상병명에 상해외인을 입력하면 자동으로 특정"),
                u("내역에 기재됩니다.(상병명 목록에 입력을 권장)")};
    case 1:
        return {u("만성신부전증환자, 암환자, 조혈모세포이식대상질환자, 혈우병환자, "),
                u("장기(간장, 심장, 췌장) 이식환자 등 ") + q + u("특정기호코드") + q +
                    u("의 사항에 해당하"),
                u("는 기호를 기재"),
                u("- 상병명 목록의 해당 상병명에 특정기호을 입력하면 자동으로 특정"),
                u("내역에 기재됩니다.(상병명 목록에 입력을 권장)")};
    case 2:
        return {u("건강보험증(의료급여증)과 주민등록증상의 주민등록번호가 상이한 경우에는 "
                  "주민등록증에 기재되어 있는 주민등록번호를 기재(생년월일 다음의 '-' 기재 생략)")};
    case 3:
        return {u("전액본인부담 진료(조제)내역을 기제하되, ") + q + u("상대가치점수표") + q +
                    u("상의 비슷한 진료행위로 준용하는 경우 실제 진료 행위명을 기제(1일 투여량은 "
                      "소수 셋째자리에서 4사5입하여 소수둘째자리까지 기재)"),
                u("코드구분/코드/1일투여량(실시횟수)/총투여일수(실시횟수)/준용명")};
    case 4:
        return {u("전액본인부담 처방내역을 기제(1일 투약량은 소수 셋째자리에서 4사5입하여 "
                  "소수둘째자리까지 기재)"),
                u("코드구분/코드/1회투약량/1일투여횟수/총투약일수")};
    case 5:
        return {q + u("상대가치점수표") + q + u("에 분류되지 않은 항목을 ") + q +
                u("상대가치점수표") + q +
                u("상의 비슷한 진료행위로 준용하여 'JJJJJ'코드로 청구시 진료행위명과 산출식을 "
                  "기재하고, 한의사의 임의처방 청구시에는 임의처방명을 기재")};
    case 6:
        return {u("진찰료 또는 수술, 처치, 마취료 등 야간가산시 실시시간 기재"),
                u("- HHMM 형태로 기재")};
    case 7:
        return {u("항방 침술시 혈명코드 기재하되, 혈명코드가 두개 이상일 경우 ") + q + u("/") + q +
                    u("로 "),
                u("구분"), u("- 청구시 자동으로 생성된 내용으로 청구할 것을 권장함.")};
    case 8:
        return {u("진찰료를 1일 2회이상 산정시 기재"),
                u("진료과목/진찰일/진료과목/진찰일... 형태로 기재"),
                u("- 진료과목 - (숫자2) 형태로 기재"), u("- 진찰일 - (yyyymmdd) 형태로 기재")};
    case 9:
        return {u("특정내역의 구분코드가 없는 경우에는 기타 줄번호(확장번호) 단위의 "),
                u("기타내역에 기재"), u("- 진료내역에 대한 참고사항을 평문 형태로 기재"),
                u("- 평문 700bytes 이내로 기재")};
    default:
        return {};
    }
}

// Single-line boxes carry their byte limit and key filter. The four free-text pages use one
// multi-line box with limit 0, so their length is checked only by Check's 700-byte rule.
QList<clsTugJungEntry::Box> clsTugJungEntry::Boxes(int intPage) {
    const auto one = [](const char* name, const char* label, int maxBytes,
                        Box::Filter filter = Box::None) {
        return Box{u(name), u(label), maxBytes, filter, false};
    };
    const auto multi = [](const char* name, const char* label) {
        return Box{u(name), u(label), 0, Box::None, true};
    };
    switch (intPage) {
    case 0:
        return {one("txtSangHae", "상해외인", 1)};
    case 1:
        return {one("txtTugJung", "특정기호", 4)};
    case 2:
        return {one("txtJumin", "주민등록번호", 13)};
    case 3:
        return {one("txtMT998(0)", "코드구분", 1), one("txtMT998(1)", "코드", 9),
                one("txtMT998(2)", "1일투여량(실시횟수)", 5, Box::Decimal),
                one("txtMT998(3)", "총투여일수(실시횟수)", 3, Box::Digits),
                one("txtMT998(4)", "준용명", 100)};
    case 4:
        return {one("txtMT999(0)", "코드구분", 1), one("txtMT999(1)", "코드", 9),
                one("txtMT999(2)", "1회투약량", 5, Box::Decimal),
                one("txtMT999(3)", "1일투여횟수", 3, Box::Digits),
                one("txtMT999(4)", "총투약일수", 3, Box::Digits)};
    case 5:
        return {multi("txtJunYong", "준용명 및 임의처방명")};
    case 6:
        return {one("txtYagan", "실시시간(HHMM)", 4, Box::Digits)};
    case 7:
        return {multi("txtPointInfo", "혈명코드")};
    case 8:
        return {multi("txtJinchal", "진료과목/진찰일")};
    case 9:
        return {multi("txtTreatNote", "진료내역참고사항")};
    default:
        return {};
    }
}

QString clsTugJungEntry::TrimBlanks(const QString& text) {
    return TextUtil::trimBlanks(text);
}

QString clsTugJungEntry::Normalise(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QString v = TrimBlanks(text);
    // "\r\n" is matched before "\r" and "\n", so a Windows line break becomes one space, not two.
    v.replace(lineBreak, QStringLiteral(" "));
    return v;
}

bool clsTugJungEntry::IsNumericText(const QString& text) {
    // Unlike clsManInfoEntry::IsNumericText, surrounding blanks fail here, so callers trim first.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return number.match(text).hasMatch();
}

int clsTugJungEntry::DecimalPlaces(const QString& numericText) {
    // Counts the digits after the first '.', ignoring trailing zeros: "2.50" gives 1, "3." gives
    // 0, and text without a point gives 0.
    const qsizetype dot = numericText.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    QString fraction = numericText.mid(dot + 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return static_cast<int>(fraction.size());
}

clsTugJungEntry::Result clsTugJungEntry::Check(int intPage, const QStringList& values) {
    // Single-value pages test the trimmed first entry; the free-text pages instead pass the raw
    // entry on to be normalised.
    const QString first = TrimBlanks(values.value(0));
    switch (intPage) {
    case 0: {
        clsSangHaeTugJung lists;
        GridArray x;
        // The reference list is built fresh for each check, and a negative search result means the
        // code is not in it.
        lists.SetupSangHae(x);
        if (lists.SearchSangHae(first, x) < 0)
            return fail("상해외인 확인",
                        "설정된 상해외인 내용이 정당하지 않습니다. 다시 확인하십시오.");
        return pass(first);
    }
    case 1: {
        clsSangHaeTugJung lists;
        GridArray x;
        lists.SetupTugJung(x);
        if (lists.SearchTugJung(first, x) < 0)
            return fail("특정기호 확인",
                        "설정된 특정기호 내용이 정당하지 않습니다. 다시 확인하십시오.");
        return pass(first);
    }
    case 2: {
        // A resident registration number is thirteen digits; a sign or a decimal point would
        // pass a mere number test and reach the claim as a wrong number.
        static const QRegularExpression digits13(QStringLiteral("^\\d{13}$"));
        if (!digits13.match(first).hasMatch())
            return fail("주민번호 확인",
                        "설정된 주민번호 형식이 정당하지 않습니다. 다시 확인하십시오.");
        return pass(first);
    }
    case 3:
        return checkFiveFields(true, values);
    case 4:
        return checkFiveFields(false, values);
    case 5:
        return checkFreeText(values.value(0), "준용명 확인",
                             "준용명 내역이 비어있습니다. 다시 확인하십시오.",
                             "준용명의 길이가 700bytes를 넘었습니다. 다시 확인하십시오.");
    case 6: {
        // Accepts only 0000 to 2359: "2400" and "0960" both fail.
        static const QRegularExpression hhmm(QStringLiteral("^([01]\\d|2[0-3])[0-5]\\d$"));
        if (!hhmm.match(first).hasMatch())
            return fail("야간시간 확인", "야간시간의 형식이 정당하지 않습니다. 다시 확인하십시오.");
        return pass(first);
    }
    case 7:
        return checkFreeText(values.value(0), "침술 혈자리 확인",
                             "침술 혈자리 내역이 비어있습니다. 다시 확인하십시오.",
                             "침술 혈자리의 길이가 700bytes를 넘었습니다. 다시 확인하십시오.");
    case 8:
        return checkFreeText(values.value(0), "진찰료 내용 확인",
                             "진료과목/진찰일 내역이 비어있습니다. 다시 확인하십시오.",
                             "진찰료 내용의 길이가 700bytes를 넘었습니다. 다시 확인하십시오.");
    case 9:
        return checkFreeText(
            values.value(0), "진료내역 참고사항 확인",
            "진료내역 참고사항 내역이 비어있습니다. 다시 확인하십시오.",
            "진료내역 참고사항의 길이가 700bytes를 넘었습니다. 다시 확인하십시오.");
    default:
        // An unknown page fails with an empty message.
        return fail("특정내역 관리", "");
    }
}
