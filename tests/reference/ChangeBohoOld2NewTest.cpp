/*
 * Tests the symbol converter against fixed cases and against a CSV data file read from the source
 * tree. The first test pins the return codes: 1 when a five-character old symbol converts, 0 when
 * the symbol is already a seven-character new one, and 2 for anything else, in which case the new
 * symbol echoes the input and the name is empty. The second test checks the file's shape and its
 * row count per two-digit prefix, then passes every row through the converter in both directions.
 */
#include "FeeScheduleFixture.h"
#include "reference/clsChangeBohoOld2New.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace {
// Turns UTF-8 literals into QString, so the Korean names compare correctly instead of being read
// as Latin-1.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// One data row, with its fields in the file's column order: old symbol, new symbol, name.
struct Authority {
    QString oldSymbol, newSymbol, name;
};

// The data file of the source tree, which the library carries built in.
QList<Authority> dataFile() {
    QList<Authority> rows;
    // The path is resolved against sourceDir(), so the test does not depend on the working
    // directory.
    QFile f(QDir(sourceDir()).filePath(QStringLiteral("data/medical-aid-authorities.csv")));
    // An unreadable file gives an empty list, and the count assertion of the second test then
    // fails cleanly instead of indexing out of range.
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    // Splitting on '\n' alone leaves any '\r' on each line, and the trimmed() call removes it.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // Starts at 1 to skip the header line.
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].trimmed().split(QLatin1Char(','));
        // Lines that do not split into exactly three cells are dropped, such as a blank last line
        // or a name containing a comma, so they surface as a count mismatch.
        if (cells.size() == 3)
            rows.append({cells[0], cells[1], cells[2]});
    }
    return rows;
}
} // namespace

TEST(clsChangeBohoOld2New, Conversions) {
    const clsChangeBohoOld2New conv;
    struct Case {
        QString symbol;
        int result;
        QString newSymbol;
        QString name;
    };
    // The symbol is not trimmed: a leading or trailing blank gives 2. The symbols 48151 and 48153
    // both map to 5280000.
    const Case cases[] = {
        {"11110", 1, "3000000", u("서울특별시 종로구")},
        {"3000000", 0, "3000000", u("서울특별시 종로구")},
        {"11140", 1, "3010000", u("서울특별시 중구")},
        {"48151", 1, "5280000", u("경남 마산시")},
        {"48153", 1, "5280000", u("경남 마산시")},
        {"5280000", 0, "5280000", u("경남 마산시")},
        {"41750", 1, "5530000", u("경기도 화성시")}, // a new symbol from the end of the sequence
        {"41790", 1, "5540000", u("경기도 광주시")},
        {"41800", 1, "4140000", u("경기도 연천군")},
        {"49720", 1, "5520000", u("제주 남제주군")},
        {"12345", 2, "12345", ""},
        {" 11110", 2, " 11110", ""},
        {"11110 ", 2, "11110 ", ""},
        {"", 2, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol.toStdString());
        // Both outputs start as "stale" to prove that every call overwrites them, including code
        // 2, where the name becomes empty.
        QString newSymbol = QStringLiteral("stale"), name = QStringLiteral("stale");
        EXPECT_EQ(conv.ChangeBohoOld2New(c.symbol, newSymbol, name), c.result);
        EXPECT_EQ(newSymbol, c.newSymbol);
        EXPECT_EQ(name, c.name);
    }
}

TEST(clsChangeBohoOld2New, BuiltInTableIsTheDataFile) {
    const QList<Authority> rows = dataFile();
    // This is an ASSERT, not an EXPECT, because the checks below index rows by position up to 240.
    ASSERT_EQ(rows.size(), 241);

    // The rows per province, in ascending order of the old symbol, new symbols ending in "0000".
    const QMap<QString, QPair<QString, int>> provinces{
        {"11", {u("서울특별시"), 25}}, {"26", {u("부산광역시"), 16}}, {"27", {u("대구광역시"), 8}},
        {"28", {u("인천광역시"), 10}}, {"29", {u("광주광역시"), 5}},  {"30", {u("대전광역시"), 5}},
        {"31", {u("울산광역시"), 5}},  {"41", {u("경기도"), 36}},     {"42", {u("강원도"), 18}},
        {"43", {u("충북"), 12}},       {"44", {u("충남"), 15}},       {"45", {u("전북"), 15}},
        {"46", {u("전남"), 22}},       {"47", {u("경북"), 24}},       {"48", {u("경남"), 21}},
        {"49", {u("제주"), 4}},
    };
    QMap<QString, int> counted;
    for (int i = 0; i < rows.size(); ++i) {
        const Authority& a = rows[i];
        SCOPED_TRACE(a.oldSymbol.toStdString());
        ASSERT_EQ(a.oldSymbol.size(), 5);
        ASSERT_EQ(a.newSymbol.size(), 7);
        EXPECT_TRUE(a.newSymbol.endsWith(QStringLiteral("0000")));
        if (i > 0) {
            // A strict less-than proves the old symbols are ascending and have no duplicates. For
            // equal-length digit strings, QString order is numeric order.
            EXPECT_LT(rows[i - 1].oldSymbol, a.oldSymbol);
        }
        const QString province = a.oldSymbol.left(2);
        ASSERT_TRUE(provinces.contains(province));
        // Each name must begin with its province's name followed by one space.
        EXPECT_TRUE(a.name.startsWith(provinces[province].first + QLatin1Char(' ')));
        ++counted[province];
    }
    // value() gives 0 for a prefix that has no rows, so a province that is absent fails with 0
    // instead of being skipped.
    for (auto it = provinces.cbegin(); it != provinces.cend(); ++it)
        EXPECT_EQ(counted.value(it.key()), it.value().second) << it.key().toStdString();

    // Telling rows by position.
    struct Telling {
        int row;
        const char* oldSymbol;
        const char* newSymbol;
        const char* name;
    };
    // Rows 104 to 106 show that new symbols do not follow the order of the old ones: 41750 gives
    // 5530000, but 41800 gives 4140000.
    const Telling telling[] = {
        {0, "11110", "3000000", "서울특별시 종로구"}, {1, "11140", "3010000", "서울특별시 중구"},
        {104, "41750", "5530000", "경기도 화성시"},   {105, "41790", "5540000", "경기도 광주시"},
        {106, "41800", "4140000", "경기도 연천군"},   {217, "48151", "5280000", "경남 마산시"},
        {218, "48153", "5280000", "경남 마산시"},     {240, "49720", "5520000", "제주 남제주군"},
    };
    for (const Telling& t : telling) {
        EXPECT_EQ(rows[t.row].oldSymbol, QString::fromLatin1(t.oldSymbol));
        EXPECT_EQ(rows[t.row].newSymbol, QString::fromLatin1(t.newSymbol));
        EXPECT_EQ(rows[t.row].name, u(t.name));
    }

    // Every row converts as the file says; a new symbol names its first row.
    const clsChangeBohoOld2New conv;
    // Maps each new symbol to the name of the first row that carries it. Converting 5280000 back
    // therefore yields the name of row 217 (48151).
    QMap<QString, QString> firstName;
    for (const Authority& a : rows) {
        SCOPED_TRACE(a.oldSymbol.toStdString());
        QString newSymbol, name;
        EXPECT_EQ(conv.ChangeBohoOld2New(a.oldSymbol, newSymbol, name), 1);
        EXPECT_EQ(newSymbol, a.newSymbol);
        EXPECT_EQ(name, a.name);
        if (!firstName.contains(a.newSymbol))
            firstName.insert(a.newSymbol, a.name);
        // Round trip: a new symbol returns 0 with itself, and the name of the first row that has
        // it.
        EXPECT_EQ(conv.ChangeBohoOld2New(a.newSymbol, newSymbol, name), 0);
        EXPECT_EQ(newSymbol, a.newSymbol);
        EXPECT_EQ(name, firstName.value(a.newSymbol));
    }
}
