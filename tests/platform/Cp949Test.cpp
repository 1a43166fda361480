/*
 * Checks the cp949 helpers against each other and against fixed bytes. byteLength must equal the
 * size encode produces, and decode must undo encode. A character cp949 lacks becomes one "?".
 * Reading splits on CRLF, LF or a lone CR, while writing ends every line with CRLF.
 */
#include "platform/Cp949.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Cp949, ByteLengths) {
    // The emoji row is two UTF-16 units in a QString yet expects one byte, so byteLength counts a
    // surrogate pair as a single "?".
    const struct {
        const char* text;
        int bytes;
    } cases[] = {
        {"", 0},       {"abc", 3},
        {"한의원", 6}, {"똠", 2}, // outside EUC-KR's 2,350 syllables, still two bytes in cp949
        {"A한1", 4},   {"ก", 1},  // cp949 cannot hold it: written as "?"
        {"😀", 1},                 // outside the BMP: one "?"
    };
    // Streaming the row's text into the failure names the input that broke.
    for (const auto& c : cases)
        EXPECT_EQ(Cp949::byteLength(QString::fromUtf8(c.text)), c.bytes) << c.text;
}

TEST(Cp949, EncodeDecodeRoundTripAndUnmappable) {
    const QString text = QStringLiteral("똠방각하 침술 40011");
    const QByteArray bytes = Cp949::encode(text);
    // The byte count of the encoded string must match byteLength, which is what a caller sizing a
    // fixed-width field relies on.
    EXPECT_EQ(bytes.size(), Cp949::byteLength(text));
    EXPECT_EQ(Cp949::decode(bytes), text);
    EXPECT_EQ(Cp949::encode(QStringLiteral("aกb")), QByteArray("a?b"));
    // The test pins 한 to these exact two bytes, so the encoder is checked against cp949 itself,
    // not only against its own decoder.
    EXPECT_EQ(Cp949::encode(QStringLiteral("한")), QByteArray("\xC7\xD1"));
}

TEST(Cp949, SplitLinesAcceptsEveryBreak) {
    const QByteArray bytes =
        QByteArray("one\r\ntwo\nthree\rfour\r\n\r\n") + Cp949::encode(QStringLiteral("다섯"));
    // A final CRLF ends "four" without adding a line, but the empty line between two breaks is
    // kept as "".
    EXPECT_EQ(Cp949::splitLines(bytes),
              (QStringList{"one", "two", "three", "four", "", QStringLiteral("다섯")}));
    // One trailing LF gives one line, not a second empty one.
    EXPECT_EQ(Cp949::splitLines("a\n"), QStringList{"a"});
    EXPECT_TRUE(Cp949::splitLines("").isEmpty());
}

TEST(Cp949, WriteLinesUsesCrLf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    ASSERT_TRUE(Cp949::writeLines(path, {QStringLiteral("한"), QStringLiteral("b")}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The last line is followed by CRLF too, so two lines give two terminators.
    EXPECT_EQ(f.readAll(), QByteArray("\xC7\xD1\r\nb\r\n"));
    QStringList back;
    ASSERT_TRUE(Cp949::readLines(path, back));
    EXPECT_EQ(back, (QStringList{QStringLiteral("한"), QStringLiteral("b")}));
    // A missing file makes readLines report false.
    EXPECT_FALSE(Cp949::readLines(dir.filePath(QStringLiteral("missing")), back));
}
