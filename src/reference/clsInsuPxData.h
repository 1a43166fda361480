#pragma once

#include "RefLookup.h"

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// Reads the insurance fee schedule (the host's database behind cnInsuPx): diagnoses, acupuncture
// points, procedures, the schedule's version, dated prices, and the lists and usability checks
// of the clinic product's screens. Keeps no state; never writes, never shows a message and never
// raises an error: every failure becomes the member's result.
//
// Every member takes the open connection first and runs bound statements on it. Names and codes
// compare as the schedule declares them (without regard to case). When several rows match, the
// first in key order counts.
class clsInsuPxData {
public:
    // Status results of the single-value lookups.
    static constexpr int Found = 0;
    static constexpr int NoRow = -1;
    static constexpr int DbError = -2;

    // --- Lists: the caller's query is closed when open, then opened (scrollable, read-only) on
    // the list. True when every step succeeded; after a failure the query holds no rows.

    // PointName, PointCode of the points with a name, containing strFilter when given (its own
    // "%" and "_" keep their wildcard meaning), by name.
    bool MakePointRecordSet(QSqlDatabase cnCon, QSqlQuery& rsTarget,
                            const QString& strFilter = QString()) const;
    // PointName, Part of the points that have a part, containing strFilter when given, by name.
    bool MakePartPointRecordSet(QSqlDatabase cnCon, QSqlQuery& rsTarget,
                                const QString& strFilter = QString()) const;
    // PointName, Part of the points of one part, by name.
    bool MakePartPointRecordSetByPart(QSqlDatabase cnCon, QSqlQuery& rsTarget, int intPart) const;
    // Distinct PointName, PointCode that a disease allows in a category, earlier rules.
    bool MakeSpecialPointRecordSet(QSqlDatabase cnCon, QSqlQuery& rsTarget, int intCatagory,
                                   const QString& strDxCode) const;
    // The same under the current rules.
    bool MakeSpecialPointRecordSetAfter20010704(QSqlDatabase cnCon, QSqlQuery& rsTarget,
                                                int intCatagory, const QString& strDxCode) const;
    // PxCode, PxName of the procedures that a disease allows.
    bool MakeInsuBasePxListForDxCode(QSqlDatabase cnCon, QSqlQuery& rsTarget,
                                     const QString& strDxCode) const;
    // PxCode, PxName of the base prescriptions (IsDrug 1), by code.
    bool MakeInsuBasePxList(QSqlDatabase cnCon, QSqlQuery& rsTarget) const;
    // Every column of TreatMaterial by CODE, STARTDATE, ENDDATE.
    bool MakeInsuTreatMaterialList(QSqlDatabase cnCon, QSqlQuery& rsTarget) const;

    // --- Single-value lookups. Outputs are preset (text empty) unless said otherwise.

    // 0 read; -1 no row or database error.
    int GetInsuPxVersion(QSqlDatabase cnCon, QString& strVersion) const;
    // Status: 0 found, -1 no row, -2 database error.
    int ExistDxCode(QSqlDatabase cnCon, const QString& strDxCode) const;
    // strCode and strHanja preset; bInvalidInsu (Null gives false) and strKwaMok are set only
    // when a row is found.
    int GetDxCodeByName(QSqlDatabase cnCon, const QString& strName, QString& strCode,
                        QString& strHanja, bool& bInvalidInsu, QString& strKwaMok) const;
    int GetDxNameByCode(QSqlDatabase cnCon, const QString& strCode, QString& strName) const;
    // The code, the treatment subject and, when asked for, the subject's name ("85" gives
    // "침구과"; a subject outside the list gives empty text).
    int GetDxCodeKwaMokByName(QSqlDatabase cnCon, const QString& strName, QString& strCode,
                              QString& strKwaMok, QString* strKwaMokDisplay = nullptr) const;
    int ExistPointCode(QSqlDatabase cnCon, const QString& strPointCode) const;
    int GetPointCodeByName(QSqlDatabase cnCon, const QString& strName, QString& strCode) const;
    int GetPointNameByCode(QSqlDatabase cnCon, const QString& strCode, QString& strName) const;
    // Point names joined by "," into their codes joined with nothing between them. Each piece is
    // looked up without its blanks; a piece without a row adds nothing. The result is the status
    // of the last piece, except that a database failure of any piece gives -2: a point that
    // could not be read is never dropped from a claim without a word.
    int GetPointCodeSerialByNameSerial(QSqlDatabase cnCon, const QString& strNameSerial,
                                       QString& strCodeSerial) const;
    // The code and the part text (empty for a point without a part row).
    int GetPointCodePartByName(QSqlDatabase cnCon, const QString& strName, QString& strCode,
                               QString& strPart) const;
    // Flags: true found; false no row or database error.
    bool ExistPxCode(QSqlDatabase cnCon, const QString& strPxCode) const;
    bool GetPxCodeByName(QSqlDatabase cnCon, const QString& strName, QString& strCode) const;
    bool GetPxNameByCode(QSqlDatabase cnCon, const QString& strCode, QString& strName) const;

    // --- Forms prepared once, for a caller that looks up many names on one connection while the
    // schedule does not change (a claim build step); the single-call members above run through
    // them too. Each name's answer is kept, a failed lookup is not; failure() says why the last
    // lookup failed, with the database file and the driver's words.

    // Point codes by point name: GetPointCodeByName and GetPointCodeSerialByNameSerial.
    class PointCodeReader {
    public:
        explicit PointCodeReader(QSqlDatabase cnCon);
        int CodeOf(const QString& strName, QString& strCode);
        int CodeSerialOf(const QString& strNameSerial, QString& strCodeSerial);
        const QString& failure() const { return m_lookup.failure(); }

    private:
        struct Entry {
            int status = NoRow;
            QString code;
        };
        KeptLookup<Entry> m_lookup;
    };

    // Disease code and treatment subject by diagnosis name: GetDxCodeKwaMokByName.
    class DiseaseCodeReader {
    public:
        explicit DiseaseCodeReader(QSqlDatabase cnCon);
        int CodeOf(const QString& strName, QString& strCode, QString& strKwaMok);
        const QString& failure() const { return m_lookup.failure(); }

    private:
        struct Entry {
            int status = NoRow;
            QString code;
            QString kwaMok;
        };
        KeptLookup<Entry> m_lookup;
    };

    // The dated price lists: InsuSanjung (GetInsuPxMoneyByCodeDate), InsuYakSanjung
    // (GetInsuYakMoneyByCodeDate) and SemiInsuSanjung (Get100BoninMoneyByCodeDate).
    enum class PriceList { Px, Drug, Bonin100 };

    // Prices of one list valid on one day, by code.
    class DatedPriceReader {
    public:
        DatedPriceReader(QSqlDatabase cnCon, PriceList list, const QDate& dTxDate);
        // Status; sglMoney is -1 unless a numeric price was found.
        int PriceOf(const QString& strCode, float& sglMoney);
        const QString& failure() const { return m_lookup.failure(); }

    private:
        struct Entry {
            int status = NoRow;
            float money = -1;
        };
        KeptLookup<Entry> m_lookup;
        QVariantList m_day;
    };

    // --- Usability checks: true when a row was found; false for no row or a failed statement,
    // the outputs at their presets.

    // The six flags of a disease (current table); all false unless found, a Null flag false.
    bool GetUsablePoint(QSqlDatabase cnCon, const QString& strDxCode, bool& lAnWa, bool& lBiGang,
                        bool& lBokGang, bool& lKwanJeol, bool& lChukChu, bool& lTuJa) const;
    bool GetUsablePointOld(QSqlDatabase cnCon, const QString& strDxCode, bool& lAnWa, bool& lBiGang,
                           bool& lBokGang, bool& lKwanJeol, bool& lChukChu, bool& lTuJa) const;
    // Whether the named point is listed for the category and disease; categories 1 and 2 do not
    // depend on the disease. strPointCode is the point's code when it is.
    bool IsUsablePoint(QSqlDatabase cnCon, const QString& strDxCode, int intCatagory,
                       const QString& strPointName, QString& strPointCode) const;
    bool IsUsablePointOld(QSqlDatabase cnCon, const QString& strDxCode, int intCatagory,
                          const QString& strPointName, QString& strPointCode) const;
    // The procedure is in InsuPx and linked to the disease.
    bool IsUsablePx(QSqlDatabase cnCon, const QString& strDxCode, const QString& strPxCode) const;
    // The procedure is linked to at least one disease.
    bool UsedPxInAllDisease(QSqlDatabase cnCon, const QString& strPxCode) const;
    // The pair is linked, whether or not InsuPx holds the procedure (procedure first).
    bool UsedPxInDisease(QSqlDatabase cnCon, const QString& strPxCode,
                         const QString& strDxCode) const;

    // --- Prices valid on a date (a period includes its first and its last day). sglMoney is
    // preset to -1 and stays so for a Null or non-numeric price.
    bool GetInsuPxMoneyByCodeDate(QSqlDatabase cnCon, const QString& strCode, const QDate& dTxDate,
                                  float& sglMoney) const;
    bool GetInsuYakMoneyByCodeDate(QSqlDatabase cnCon, const QString& strCode, const QDate& dTxDate,
                                   float& sglMoney) const;
    bool Get100BoninMoneyByCodeDate(QSqlDatabase cnCon, const QString& strCode,
                                    const QDate& dTxDate, float& sglMoney) const;
    // Name and price of a treatment material: 1 found, 0 no row, -1 database error; the price
    // is preset to 0 (not -1).
    int GetInsuTreatMaterialMoneyByCodeDate(QSqlDatabase cnCon, const QString& strCode,
                                            const QDate& dTxDate, QString& strName,
                                            float& sglMoney) const;

private:
    static bool SixFlags(QSqlDatabase cnCon, const QString& sql, const QString& strDxCode,
                         bool& lAnWa, bool& lBiGang, bool& lBokGang, bool& lKwanJeol,
                         bool& lChukChu, bool& lTuJa);
    static bool UsablePoint(QSqlDatabase cnCon, const QString& table, const QString& strDxCode,
                            int intCatagory, const QString& strPointName, QString& strPointCode);
    static bool SpecialPoints(QSqlDatabase cnCon, QSqlQuery& rsTarget, const QString& table,
                              int intCatagory, const QString& strDxCode);
};
