#pragma once

#include <QString>
#include <QStringList>

// The pages of the special-note editor: their codes, headings and boxes, the check of what the
// clerk typed on one page and the note content built from it. No window and no state.
class clsTugJungEntry {
public:
    static constexpr int PageCount = 10;
    // Pages 0 to 4 are statement-level notes, 5 to 9 line-level ones.
    static constexpr int FirstLinePage = 5;

    // "MT001" ... "JX999"; empty for an index outside 0 to 9.
    static QString Code(int intPage);
    // "MT001 : 상병 상해외인" ...
    static QString Heading(int intPage);
    // The lines of the page's description text.
    static QStringList Description(int intPage);

    struct Box {
        QString objectName; // "txtSangHae", "txtMT998(2)", ...
        QString label;
        int maxBytes; // 0: no limit (the multi-line boxes)
        enum Filter { None, Digits, Decimal } filter;
        bool multiLine;
    };
    static QList<Box> Boxes(int intPage);

    // The outcome of a confirmation on one page.
    struct Result {
        bool ok = false;
        QString content; // when ok
        QString title;   // when not ok: the message box's title and text
        QString message;
    };
    // Checks the page's box texts (as typed, in the order of Boxes) and builds the content.
    static Result Check(int intPage, const QStringList& values);

    // Blanks removed at both ends; other characters, line breaks included, stay.
    static QString TrimBlanks(const QString& text);
    // A multi-line box's text: trimmed of blanks, then every line break (CR LF, LF or CR)
    // replaced by one blank.
    static QString Normalise(const QString& text);
    // An optional sign, digits and at most one decimal point, with at least one digit.
    static bool IsNumericText(const QString& text);
    // Digits after the decimal point once trailing zeros are dropped (1.250 has 2).
    static int DecimalPlaces(const QString& numericText);
};
