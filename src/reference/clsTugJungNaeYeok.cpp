/*
 * Holds two fixed lists of special-note codes with their names, and copies each into the host's
 * table through the FillList of clsSangHaeTugJung. The constructor makes sure module start-up has
 * run before any list is used.
 */
#include "clsTugJungNaeYeok.h"

#include "clsSangHaeTugJung.h"
#include "startup/modGlobal.h"

#include <iterator>

namespace {
using CodeRow = clsSangHaeTugJung::CodeRow;

// The names are the claim form's own and are kept exactly as the host has always shown them.
const CodeRow kMyeongTugJung[] = {
    {"MT001", "상해외인"},
    {"MT002", "특정기호"},
    {"MT005", "주민등록번호상이건"},
    {"MT998", "전액본인부담 진료(조제)내역"},
    {"MT999", "전액본인부담 처방내역"},
};

const CodeRow kJulTugJung[] = {
    {"JS009", "준용명"},
    {"JS010", "야간가산시 실시시간"},
    {"JS011", "침술 시술시 혈명코드"},
    {"JT002", "1일 2회 이상 진찰료 산성시"},
    {"JX999", "기타내역"},
};
} // namespace

clsTugJungNaeYeok::clsTugJungNaeYeok() {
    // This runs on every construction, so the first-creation rule depends on EnsureStarted itself.
    modGlobal::EnsureStarted();
}

int clsTugJungNaeYeok::SetUpMyeongTugJung(GridArray& xTarget) {
    clsSangHaeTugJung::FillList(xTarget, kMyeongTugJung,
                                static_cast<int>(std::size(kMyeongTugJung)), 2);
    return 0;
}

int clsTugJungNaeYeok::SetUpJulTugJung(GridArray& xTarget) {
    clsSangHaeTugJung::FillList(xTarget, kJulTugJung, static_cast<int>(std::size(kJulTugJung)), 2);
    return 0;
}
