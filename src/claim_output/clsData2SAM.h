#pragma once

#include "platform/FileCause.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class GuardedFolder;

// Writes one table of a claim database as one fixed-width claim file (SAM file): one record line
// per row, its fields laid out by the table of the same name in the claim-file dictionary
// EDIDICT060.MDB (FD_Name, FD_Type, FD_Length in FD_Order order). The file is cp949 text, every
// line ending in CR LF, without separators between fields.
//
// One object serves one file: set the five items, convert, release.
class clsData2SAM {
public:
    // Stores the path when a file of that path exists; otherwise false and nothing stored.
    bool DSP_SetDataBase(const QString& strNewDataBase);
    // The data table, which is also the name of the dictionary table.
    bool DSP_SetTableName(const QString& strNewTableName);
    // The claim file by its path: its folder is opened by path when converting (links in the
    // folder's path followed), its own name guarded as below.
    bool DSP_SetSamFile(const QString& strNewSamFile);
    // The claim file as the name strName in a folder held open, which must stay open until the
    // conversion returns: the file is written through that folder's descriptor, wherever its path
    // leads meanwhile.
    bool DSP_SetSamFile(const GuardedFolder& folder, const QString& strName);
    // Stores the path when a file of that path exists; otherwise false and nothing stored.
    bool DSP_SetDictionary(const QString& strNewDictionary);
    // The sort columns, replacing earlier ones.
    bool DSP_SetOrder(const QVariantList& strNewOrder);
    bool DSP_SetOrder(const QStringList& strNewOrder);

    // Writes the claim file: true when every row of the table was written. The file is made
    // afresh, readable by the user alone, under a hidden part name beside the target (never
    // through a link) and renamed over the target only when whole and synced, so a failed
    // conversion leaves whatever stood under the target's name untouched, and a link at the
    // target's name is replaced as itself, never followed. A folder, FIFO or device there is a
    // stranger's: the conversion fails naming it.
    bool DSW_Convert();

    // Why the latest DSW_Convert returned false: the table, the row or field where it stopped and
    // the database's own text. Empty after a conversion that succeeded.
    QString DSW_LastError() const { return m_strLastError; }
    // The same as a value: its kind (Other for a fault in the data or the dictionary, which the
    // clinic cannot mend) and, when the text names the claim file's own path (a stranger's object
    // there, a full disk while writing it), that path.
    FileCause::Cause DSW_LastCause() const;

    // One field in cp949 bytes, exactly width bytes, appended to out. Type "an" (exactly) is a
    // left-aligned text field: Null gives blanks, longer text is cut at width bytes and a cut
    // through a double-byte character leaves a blank in place of its half. Any other type is a
    // right-aligned number field: Null fails, and so does a value longer than the width. A line
    // break (CR LF, CR or LF) inside the value becomes one blank and so does every other control
    // character (a tab, ...), so a record stays one line of printable text. False leaves out as
    // it was.
    static bool FormatField(const QVariant& value, const QString& type, int width, QByteArray& out);

    // The plain text of a value: text as it stands, a number in its shortest decimal form (no
    // grouping, a leading minus, trailing zeros and point dropped; whole numbers exactly,
    // single-precision values to 7 significant digits, others to 15).
    static QString PlainText(const QVariant& value);

    // A number rounded to the given count of significant digits, in plain decimal notation
    // without grouping or exponent and without trailing zeros ("25", "25.5", "0.9876543").
    static QString DecimalText(double value, int intDigits);

private:
    QString m_strDataBase;
    QString m_strTableName;
    QString m_strSamFile;
    const GuardedFolder* m_samFolder = nullptr; // the held folder of m_strSamFile, when set so
    QString m_strDictionary;
    QStringList m_astrOrder;
    QString m_strLastError;
    FileCause::Kind m_lastErrorKind = FileCause::Kind::Other;
    QString m_strLastErrorPath;
};
