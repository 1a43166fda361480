/*
 * Checks clsDBCSCharSet's lengths and splitting in cp949 bytes, and clsMyDate's age in completed
 * years. Latin letters and digits count one byte, Hangul syllables and some Latin-1 symbols two,
 * and a character outside the code page one. Input that is too long throws RangeError. Split
 * pieces must rejoin to the original text, each must stay within the byte limit and no character
 * may be cut. When splitting throws, the output list must be left untouched.
 */
#include "startup/clsDBCSCharSet.h"
#include "platform/EdiError.h"
#include "startup/clsMyDate.h"

#include <gtest/gtest.h>

namespace {

// n copies of one Hangul syllable, two bytes each in cp949, so the result measures 2n bytes.
QString syllables(int n) {
    return QString(n, QChar(0xAC00)); // 가
}

} // namespace

TEST(clsDBCSCharSet, LengthsInCp949Bytes) {
    clsDBCSCharSet cs;
    EXPECT_EQ(cs.LenDBCS(QStringLiteral("abc")), 3);
    EXPECT_EQ(cs.LenDBCS(QStringLiteral("한글1")), 5);
    EXPECT_EQ(cs.LenDBCS(QString()), 0);
    EXPECT_EQ(cs.LenDBCS(QStringLiteral("a😀")), 2); // outside cp949: one "?"
    // Symbols below U+0100 that the code page holds in two bytes, not one.
    EXPECT_EQ(cs.LenDBCS(QStringLiteral("37.5°C")), 7);
    EXPECT_EQ(cs.LenDBCS(QStringLiteral("°·×±")), 8);
    // 16384 syllables measure 32768 bytes, one past the qint16 maximum, and the call throws.
    EXPECT_THROW(cs.LenDBCS(syllables(16384)), RangeError);

    // LenDBCSMod returns how many pieces of at most mod bytes the text needs and sets the total
    // length. A letter plus 350 syllables is 1 + 700 = 701 bytes, which takes 2 pieces of 700.
    // Empty text gives 0 pieces and a length of 0.
    const struct {
        QString text;
        qint16 mod;
        qint16 pieces;
        qint16 length;
    } cases[] = {
        {QStringLiteral("a") + syllables(350), 700, 2, 701},
        {syllables(350), 700, 1, 700},
        {QString(), 700, 0, 0},
    };
    for (const auto& c : cases) {
        qint16 len = -1;
        EXPECT_EQ(cs.LenDBCSMod(c.text, c.mod, len), c.pieces);
        EXPECT_EQ(len, c.length);
    }
    qint16 len = 0;
    EXPECT_THROW(cs.LenDBCSMod(QStringLiteral("a"), 0, len), ArgumentError);
    EXPECT_THROW(cs.LenDBCSMod(syllables(16000), 1000, len), RangeError);
}

TEST(clsDBCSCharSet, SplitNeverCutsACharacter) {
    clsDBCSCharSet cs;
    // With 5 bytes, three syllables plus ab split after two syllables, since a third would make 6
    // bytes. The emoji counts one byte and keeps its surrogate pair whole. Degree signs at two
    // bytes each fit 350 to a 700-byte piece.
    const struct {
        const char* name;
        QString text;
        qint16 mod;
        QStringList pieces;
    } cases[] = {
        {"three syllables and ab",
         QStringLiteral("가나다ab"),
         5,
         {QStringLiteral("가나"), QStringLiteral("다ab")}},
        {"exactly the size", QStringLiteral("가나a"), 5, {QStringLiteral("가나a")}},
        {"empty", QString(), 700, {QString()}},
        {"701 syllables", syllables(701), 700, {syllables(350), syllables(350), syllables(1)}},
        {"a letter and 350 syllables",
         QStringLiteral("a") + syllables(350),
         700,
         {QStringLiteral("a") + syllables(349), syllables(1)}},
        {"odd size",
         QStringLiteral("가나다"),
         3,
         {QStringLiteral("가"), QStringLiteral("나"), QStringLiteral("다")}},
        {"emoji kept whole", QStringLiteral("a😀b"), 2, {QStringLiteral("a😀"), QStringLiteral("b")}},
        {"400 degree signs, two bytes each",
         QString(400, QChar(0x00B0)),
         700,
         {QString(350, QChar(0x00B0)), QString(50, QChar(0x00B0))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list starts non-empty, so the test shows that SplitDBCS replaces the contents
        // instead of appending to them.
        QStringList pieces{QStringLiteral("old")};
        const qint16 count = cs.SplitDBCS(c.text, c.mod, pieces);
        EXPECT_EQ(pieces, c.pieces);
        // Empty text still yields one empty piece, but the returned count is 0.
        EXPECT_EQ(count, c.text.isEmpty() ? 0 : c.pieces.size());
        EXPECT_EQ(pieces.join(QString()), c.text);
        for (const QString& p : pieces)
            EXPECT_LE(cs.LenDBCS(p), c.mod);
    }
}

TEST(clsDBCSCharSet, SplitRefusesPiecesNarrowerThanACharacter) {
    clsDBCSCharSet cs;
    QStringList pieces{QStringLiteral("kept")};
    // Widths of 1, 0 and below are refused because a two-byte syllable could not fit in a piece,
    // and the earlier list must survive each throw.
    for (qint16 mod : {qint16(1), qint16(0), qint16(-5)}) {
        SCOPED_TRACE(mod);
        EXPECT_THROW(cs.SplitDBCS(QStringLiteral("가a"), mod, pieces), ArgumentError);
        EXPECT_EQ(pieces, QStringList{QStringLiteral("kept")});
    }
}

TEST(clsMyDate, FullAgeCountsCompletedYears) {
    clsMyDate d;
    // Completed years: the day before the birthday is one year short. A 29 February birth
    // completes a year on 28 February in a common year, but in a leap year it waits for the 29th.
    // A day before the birth gives a negative count, -5 for both cases five years earlier.
    const struct {
        QDate birth;
        QDate on;
        int age;
    } cases[] = {
        {QDate(2000, 5, 10), QDate(2005, 5, 10), 5},  {QDate(2000, 5, 10), QDate(2005, 5, 9), 4},
        {QDate(2000, 2, 29), QDate(2001, 2, 28), 1},  {QDate(2000, 2, 29), QDate(2004, 2, 28), 3},
        {QDate(2000, 2, 29), QDate(2004, 2, 29), 4},  {QDate(2000, 2, 29), QDate(2001, 3, 1), 1},
        {QDate(2005, 5, 10), QDate(2000, 5, 11), -5}, {QDate(2005, 5, 10), QDate(2000, 5, 10), -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            (c.birth.toString(Qt::ISODate) + " on " + c.on.toString(Qt::ISODate)).toStdString());
        EXPECT_EQ(d.FullAge(c.birth, c.on), c.age);
    }
    // With the current date and time the year counts on the birthday itself.
    EXPECT_EQ(d.FullAge(QDateTime(QDate(2000, 5, 10), QTime(0, 0)),
                        QDateTime(QDate(2005, 5, 10), QTime(9, 30))),
              5);
    // A birth time later in the day than the calculation time is not yet a full year.
    EXPECT_EQ(d.FullAge(QDateTime(QDate(2000, 5, 10), QTime(12, 0)),
                        QDateTime(QDate(2005, 5, 10), QTime(9, 30))),
              4);
}
