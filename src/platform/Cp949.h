#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The Korean code page of the clinic's text files and of every byte limit of the claim.
// A character that cp949 cannot hold is written as "?" and counts as one byte.
class Cp949 {
public:
    static QByteArray encode(const QString& text);
    static QString decode(const QByteArray& bytes);

    // Bytes the text takes in cp949 (two per Hangul syllable).
    static int byteLength(const QString& text);

    // Bytes one character takes (1 or 2); a surrogate pair or unmappable character counts 1.
    static int charByteLength(QChar ch);

    // Splits raw bytes into lines; a line ends at CR LF, LF or CR; the break is not part of the
    // line. A final break does not start an empty last line.
    static QStringList splitLines(const QByteArray& bytes);

    // Reads a whole cp949 text file into lines. False when the file cannot be read; error (when
    // given) then says why in the clerk's words with the path (FileCause).
    static bool readLines(const QString& path, QStringList& lines, QString* error = nullptr);

    // The lines in cp949, each ended by CR LF, as a text file of the clinic's holds them.
    static QByteArray encodeLines(const QStringList& lines);

    // Writes the lines in cp949, each ended by CR LF. Writes to a temporary name first and
    // moves it over the target, so a failed write never leaves half a file under the name. On
    // False, error (when given) says why in the clerk's words with the path (FileCause).
    static bool writeLines(const QString& path, const QStringList& lines, QString* error = nullptr);
};
