/*
 * Keeps three built-in code lists as static arrays of code and text, and copies them into a
 * caller's GridArray through FillList, which clsTugJungNaeYeok also uses. Every search runs
 * through SearchColumn0, a linear scan of column 0 comparing trimmed text. SearchKwaMok adds the
 * row's column 1 as display text. Searches read only what the table holds, so they find these
 * codes only after the matching Setup call has filled it.
 */
#include "clsSangHaeTugJung.h"

#include "RefLookup.h"

#include <iterator>

namespace {
using CodeRow = clsSangHaeTugJung::CodeRow;

// A one-column list: text stays nullptr, and FillList never reads it because this list is filled
// with cols 1.
const CodeRow kSangHae[] = {
    {"V", nullptr}, {"W", nullptr}, {"X", nullptr}, {"Y", nullptr}, {"E", nullptr},
};

// The texts are the claim form's own, kept exactly as the review agency's list gives them.
const CodeRow kTugJung[] = {
    {"V001", "인공신장투석시"},
    {"V003", "계속적 복막관류술시"},
    {"V005", "신이식술후 조직이식 거부반응 억제제 투여시"},
    {"V006", "고엽제후유의증 질환자"},
    {"V007", "고셔질환자의 효소대치법 약제투여시"},
    {"V008", "가정간호시"},
    {"V009", "혈우병 치료목적으로 항응고인자 및 동결침전제제 투여시"},
    {"V011", "18세미만의 소아암환자가 해당 상병으로 치료를 받은 당일의 외래진료"},
    {"V012",
     "근육병환자(G12,G70,G71)에게 자율신경용제 또는 면역억제제 투여를 받은 당일의 외래 진료"},
    {"V013",
     "간이식술후 조직이식거부반응억제제 또는 간염예방치료제 투여를 투여받은 당일의 외래진료"},
    {"V014", "췌장이식술후 조직이식거부반응억제제를 투여받은 당일의 외래진료"},
    {"V015", "심장이식술후 조직이식거부반응억제제를 투여받은 당일의 외래진료"},
    {"V021", "터너증후군환자(Q96)가 성장호르몬제 또는 기타 호르몬제를 투여받은 당일의 외래진료비"},
    {"V022", "다발성경화증 환자(G35)가 해당상병의 증상완화를 위한 약제 투여등 진료를 받은 "
             "당일의 외래진료비"},
    {"V023", "재생불량성 빈혈환자(D60, D61)가 경과진단을 위하여 혈액검사, 수혈 등 "
             "해당상병으로 진료를 받은 당일의 외래진료비"},
    {"V024", "뮤코다당증 환자 (E76)가 해당상병으로 진료를 받은 당일의 외래진료비"},
    {"V025", "부신백질이영양증 환자(E71.3)가 해당 상병으로 진료를 받은 당일의 외래진료비"},
    {"V026", "백혈병환자(C90-C95)가 해당 상병으로 치료를 받은 당일의 외래진료"},
    {"V073", "조혈모세포 공여자"},
    {"V074", "신장 공여자"},
    {"V075", "간 공여자"},
    {"V076", "췌장 공여자"},
    {"V077", "심장 공여자"},
    {"V078", "폐 공여자"},
    {"V081", "제대혈조혈모세포이식"},
    {"V082", "자가조혈모세포 이식환자"},
    {"V083", "동종조혈모세포 이식환자"},
    {"V084", "신장 이식환자"},
    {"V085", "간 이식환자"},
    {"V086", "췌장 이식환자"},
    {"V087", "심장 이식환자"},
    {"V088", "폐 이식환자"},
};

// Codes are compared as text, so a search for "080" does not find "80".
const CodeRow kKwaMok[] = {
    {"80", "한방내과"},         {"81", "한방부인과"},   {"82", "한방소아과"},
    {"83", "한방안,이비,피부"}, {"84", "한방신경정신"}, {"85", "침구과"},
    {"86", "한방재활의학"},     {"87", "사상체질과"},   {"88", "한방응급"},
};
} // namespace

void clsSangHaeTugJung::FillList(GridArray& xTarget, const CodeRow* rows, int count, int cols) {
    // After redim the table has count rows and cols columns, and row i receives list entry i.
    xTarget.redim(count, cols);
    for (int i = 0; i < count; ++i) {
        xTarget.setValue(i, 0, QString::fromUtf8(rows[i].code));
        // Column 1 is written only for a two-column list, so the null text of a one-column list is
        // never converted.
        if (cols > 1)
            xTarget.setValue(i, 1, QString::fromUtf8(rows[i].text));
    }
}

int clsSangHaeTugJung::SetupSangHae(GridArray& xTarget) const {
    // std::size counts the array when compiling, so a row added to a list changes the table's row
    // count with no other edit.
    FillList(xTarget, kSangHae, static_cast<int>(std::size(kSangHae)), 1);
    return 1;
}

int clsSangHaeTugJung::SetupTugJung(GridArray& xTarget) const {
    FillList(xTarget, kTugJung, static_cast<int>(std::size(kTugJung)), 2);
    return 1;
}

int clsSangHaeTugJung::SetupKwaMok(GridArray& xTarget) const {
    FillList(xTarget, kKwaMok, static_cast<int>(std::size(kKwaMok)), 2);
    return 1;
}

int clsSangHaeTugJung::SearchColumn0(const QString& strSearch, const GridArray& xTarget) {
    // The search text is trimmed once, and each cell is trimmed at its own comparison.
    const QString wanted = RefLookup::trimBlanks(strSearch);
    // The loop runs through upperRow inclusive, so a 5-row table checks rows 0 to 4. The first
    // match returns, so a duplicate code further down is never found.
    for (int i = 0; i <= xTarget.upperRow(); ++i)
        if (RefLookup::trimBlanks(xTarget.text(i, 0)) == wanted)
            return i;
    return -1;
}

int clsSangHaeTugJung::SearchSangHae(const QString& strSearch, const GridArray& xTarget) const {
    return SearchColumn0(strSearch, xTarget);
}

int clsSangHaeTugJung::SearchTugJung(const QString& strSearch, const GridArray& xTarget) const {
    return SearchColumn0(strSearch, xTarget);
}

int clsSangHaeTugJung::SearchKwaMok(const QString& strSearch, const GridArray& xTarget,
                                    QString* strDisplay) const {
    // Clearing first means a miss never leaves an earlier name in the caller's variable.
    if (strDisplay)
        strDisplay->clear();
    const int found = SearchColumn0(strSearch, xTarget);
    // Column 1 is read only for a found row.
    if (found >= 0 && strDisplay)
        *strDisplay = RefLookup::trimBlanks(xTarget.text(found, 1));
    return found;
}
