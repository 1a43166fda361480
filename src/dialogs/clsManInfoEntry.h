#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The rules of the writer and receiver dialog: the receivers and their codes, the checks of a
// confirmation, how the figures are shown and read back, and the default receiver. No window.
class clsManInfoEntry {
public:
    // The 18 receivers of the drop-down list, in its order.
    static QStringList Receivers();
    // The 16 receiver codes; receivers 16 and 17 have none.
    static QStringList ReceiverCodes();
    // The code of the receiver at the index; empty for a receiver without a code.
    static QString ReceiverCode(int intIndex);

    // The default receiver stored for the user; 0 when nothing usable is stored.
    static int StoredReceiverIndex();
    static void StoreReceiverIndex(int intIndex);

    // What a confirmation checks, as the boxes hold it.
    struct Entries {
        int intChadungOption = 0;
        QString strCheongGuNum;
        QString strYoyanNo;
        QString strCheongGuName;
        QString strWriteSSN; // as shown, prompts and "-" included
        QString strWriteName;
        QString strDoctorCount;
        QString strDayCount;
        QString strChadungJisu;
        bool bDaeHaengTicked = false;
        QString strDaeHaeng;
        int intSusinIndex = 0; // the receiver chosen in the drop-down list
    };
    // 0 when every check passes; otherwise the number (1 to 10) of the first failing check, with
    // its message in strMessage (lines joined by a line break). Check 10 refuses a receiver without
    // a code: the document header file would go out with an empty first line and the network could
    // not deliver it.
    static int Check(const Entries& entries, QString& strMessage);

    // A non-empty text made of an optional sign, digits and at most one decimal point, blanks
    // allowed around it.
    static bool IsNumericText(const QString& text);
    // The number read from the start of the text (blanks skipped, digits with at most one decimal
    // point); 0 when it begins with none.
    static double LeadingNumber(const QString& text);
    // A count to the nearest whole number, a half to the even neighbour.
    static qint32 RoundCount(double value);
    // A whole number as its decimal text; the index as the shortest decimal text of its value.
    static QString WholeText(qint64 value);
    static QString IndexText(double value);

    // The resident number as the box takes it ("999999-9999999"); empty when the mask refuses it.
    static QString SsnForBox(const QString& strSSN);
    // The approval-number box's toggle: thirty "9" when the trimmed text is empty, else empty.
    static QString ToggleApproval(const QString& text);

    // The title of the messages of the dialog.
    static QString Title();
};
