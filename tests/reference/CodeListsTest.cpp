/*
 * Tests the fixed code lists that clsSangHaeTugJung and clsTugJungNaeYeok write into GridArray
 * tables, and how their searches match values. Each Setup call reshapes the table it is given to
 * the list's own size, which the tests show by passing tables of other shapes and by reusing one
 * table. The searches return a row index, or -1 when nothing matches. The clsTugJungNaeYeok test
 * resets the module-global state before and after building the object.
 */
#include "FeeScheduleFixture.h"
#include "platform/EdiError.h"
#include "reference/clsSangHaeTugJung.h"
#include "reference/clsTugJungNaeYeok.h"
#include "startup/modGlobal.h"

#include <gtest/gtest.h>

namespace {
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Flattens a table into one string, with cells joined by '|' and rows by ';', so one comparison
// checks a whole table. A one-column table therefore shows no '|'.
QString cellsOf(const GridArray& x) {
    QStringList rows;
    for (int r = 0; r < x.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < x.colCount(); ++c)
            cells << x.text(r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
}
} // namespace

TEST(clsSangHaeTugJung, ListsHaveTheirShapeAndTellingRows) {
    const clsSangHaeTugJung lists;
    // The table starts at 7×4. The result "V;W;X;Y;E" shows that SetupSangHae reshaped it to 5
    // rows and 1 column and replaced its contents.
    GridArray x(7, 4);
    EXPECT_EQ(lists.SetupSangHae(x), 1);
    EXPECT_EQ(cellsOf(x), QStringLiteral("V;W;X;Y;E"));

    // Reuses the 5×1 table to show that SetupTugJung reshapes it again, to 32×2.
    EXPECT_EQ(lists.SetupTugJung(x), 1);
    ASSERT_EQ(x.rowCount(), 32);
    ASSERT_EQ(x.colCount(), 2);
    // Concatenating the two cells checks the symbol column and the text column at once.
    EXPECT_EQ(x.text(0, 0) + x.text(0, 1), u("V001인공신장투석시"));
    EXPECT_EQ(x.text(5, 0) + x.text(5, 1), u("V008가정간호시"));
    EXPECT_EQ(x.text(9, 1), u("간이식술후 조직이식거부반응억제제 또는 간염예방치료제 투여를 "
                              "투여받은 당일의 외래진료"));
    EXPECT_EQ(x.text(14, 1), u("재생불량성 빈혈환자(D60, D61)가 경과진단을 위하여 혈액검사, "
                               "수혈 등 해당상병으로 진료를 받은 당일의 외래진료비"));
    EXPECT_EQ(x.text(31, 0) + x.text(31, 1), u("V088폐 이식환자"));
    QStringList symbols;
    for (int r = 0; r < x.rowCount(); ++r)
        symbols << x.text(r, 0);
    // The symbols ascend with gaps; for example, V002 and V004 are absent.
    EXPECT_EQ(symbols.join(QLatin1Char(',')),
              QStringLiteral("V001,V003,V005,V006,V007,V008,V009,V011,V012,V013,V014,V015,V021,"
                             "V022,V023,V024,V025,V026,V073,V074,V075,V076,V077,V078,V081,V082,"
                             "V083,V084,V085,V086,V087,V088"));

    EXPECT_EQ(lists.SetupKwaMok(x), 1);
    EXPECT_EQ(cellsOf(x), u("80|한방내과;81|한방부인과;82|한방소아과;83|한방안,이비,피부;"
                            "84|한방신경정신;85|침구과;86|한방재활의학;87|사상체질과;88|한방응급"));
}

TEST(clsSangHaeTugJung, SearchesTrimButKeepCase) {
    const clsSangHaeTugJung lists;
    GridArray sangHae, tugJung, kwaMok, empty;
    lists.SetupSangHae(sangHae);
    lists.SetupTugJung(tugJung);
    lists.SetupKwaMok(kwaMok);
    struct Case {
        const char* name;
        // Capture-less lambdas convert implicitly to this plain function pointer.
        int (*search)(const clsSangHaeTugJung&, const QString&, const GridArray&);
        const GridArray& list;
        const char* value;
        int row;
    };
    auto sh = [](const clsSangHaeTugJung& l, const QString& s, const GridArray& x) {
        return l.SearchSangHae(s, x);
    };
    auto tj = [](const clsSangHaeTugJung& l, const QString& s, const GridArray& x) {
        return l.SearchTugJung(s, x);
    };
    // The searches trim the value (" V " matches row 0, "V088 " matches row 31) but compare
    // case-sensitively ("v" gives -1). Empty or blank values and an empty table all give -1.
    const Case cases[] = {
        {"cause with blanks around it", sh, sangHae, " V ", 0},
        {"cause in lower case", sh, sangHae, "v", -1},
        {"last cause", sh, sangHae, "E", 4},
        {"empty value", sh, sangHae, "", -1},
        {"blank value", sh, sangHae, "   ", -1},
        {"empty table", sh, empty, "V", -1},
        {"symbol", tj, tugJung, "V008", 5},
        {"symbol with a trailing blank", tj, tugJung, "V088 ", 31},
        {"symbol not in the list", tj, tugJung, "V002", -1},
        {"symbol in lower case", tj, tugJung, "v008", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.search(lists, QString::fromLatin1(c.value), c.list), c.row);
    }

    struct KwaMokCase {
        const char* value;
        int row;
        QString display;
    };
    const KwaMokCase kwaMokCases[] = {
        {"85", 5, u("침구과")}, {" 80 ", 0, u("한방내과")}, {"89", -1, ""}, {"", -1, ""}};
    for (const KwaMokCase& c : kwaMokCases) {
        SCOPED_TRACE(c.value);
        QString display = QStringLiteral("stale");
        EXPECT_EQ(lists.SearchKwaMok(QString::fromLatin1(c.value), kwaMok, &display), c.row);
        EXPECT_EQ(display, c.display);
    }
    // A table without a column 0 is the caller's fault and reaches it as an error.
    EXPECT_THROW(lists.SearchSangHae("V", GridArray(2, 0)), RangeError);
}

TEST(clsTugJungNaeYeok, FillsTheHostsTableAndReturnsZero) {
    // These are created before the reset and the construction, so they exist while the start-up
    // routine runs.
    TempHome home;
    FakeServices services;
    // Resetting here and again at the end keeps global state from other tests out of this one, and
    // out of the tests after it.
    modGlobal::ResetForTests();
    clsTugJungNaeYeok lists; // runs the start-up routine once

    // The table starts at 3×7 and ends at 5×2. Unlike the clsSangHaeTugJung setups, these return
    // 0.
    GridArray x(3, 7);
    EXPECT_EQ(lists.SetUpMyeongTugJung(x), 0);
    EXPECT_EQ(cellsOf(x), u("MT001|상해외인;MT002|특정기호;MT005|주민등록번호상이건;"
                            "MT998|전액본인부담 진료(조제)내역;MT999|전액본인부담 처방내역"));

    GridArray y(9, 1);
    EXPECT_EQ(lists.SetUpJulTugJung(y), 0);
    EXPECT_EQ(y.rowCount(), 5);
    EXPECT_EQ(y.colCount(), 2);
    EXPECT_EQ(cellsOf(y), u("JS009|준용명;JS010|야간가산시 실시시간;JS011|침술 시술시 혈명코드;"
                            "JT002|1일 2회 이상 진찰료 산성시;JX999|기타내역"));
    modGlobal::ResetForTests();
}
