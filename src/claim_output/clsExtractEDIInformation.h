#pragma once

#include <QString>
#include <QtGlobal>

// Recognises a claim database by its file name (<claim number><BOHUM|BOHO><WON|BO|CHU|NUWON>.MDB)
// and reads the figures other windows show from its claim sheet K010 and statement heads K0201.
// Keeps no state: every call opens its own read-only connection to the file it is given and
// closes it before it returns. Every output is reset at the start of each call, so a value from
// an earlier file never stands for this one; what cannot be read stays at that reset value.
class clsExtractEDIInformation {
public:
    // 0 when the name (the part after the last folder separator) is a claim database name, with
    // the claim number, "보험"/"보호" and "원청구"/"보완"/"추가"/"누락분" from the name and the
    // sheet's figures from the file; -1 when the name is not a claim database name.
    int ExtractOldEDIInformation(const QString& strPathFileName, QString& strCheongGuNum,
                                 QString& strBohumBoho, QString& strGubun, qint32& lngCount,
                                 qint32& lngTotal, qint32& lngBonin, qint32& lngCheonggu,
                                 QString& strDateCount, QString& strDoctorCount,
                                 QString& strChadungJisu, QString& strChadungCheonggu);

    // Claimant, claim date ("YYYY년 MM월 DD일") and the 정률 and 정액 group totals. 0.
    int ExtractOldEDIInformationOfBohum(const QString& strPathFileName, QString& strPerson,
                                        QString& strDate, int& intPercentCount,
                                        qint32& lngPercentJinryo, qint32& lngPercentCheonggu,
                                        int& intFixedCount, qint32& lngFixedJinryo,
                                        qint32& lngFixedCheonggu);

    // Claimant, claim date and the 1종 and 2종 group totals. 0.
    int ExtractOldEDIInformationOfBoho(const QString& strPathFileName, QString& strPerson,
                                       QString& strDate, int& int1Count, qint32& lng1Jinryo,
                                       qint32& lng1Cheonggu, int& int2Count, qint32& lng2Jinryo,
                                       qint32& lng2Cheonggu);

    // The file name part of a path: the text after the last folder separator of the platform.
    static QString FileNameOf(const QString& strPathFileName);

private:
    int ExtractGroups(const QString& strPathFileName, const QString& strGroupColumn,
                      const QString& strGroup1, const QString& strGroup2, QString& strPerson,
                      QString& strDate, int& intCount1, qint32& lngJinryo1, qint32& lngCheonggu1,
                      int& intCount2, qint32& lngJinryo2, qint32& lngCheonggu2);
};
