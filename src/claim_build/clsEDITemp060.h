#pragma once

#include "platform/GridArray.h"

#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

class QSqlQuery;

// The claim builder: turns one month of the clinic's records into the statements of a claim in
// the temporary claim database EDITEMP.MDB. The wizard creates one per entry call and drives it
// step by step; each step is one public member. The staging half reads the clinic's databases
// (through the module-wide connections) and fills the staging tables, statement heads, diagnoses
// and raw lines; the completion half works on the temporary claim database alone.
//
// The implementation is spread over several source files, one per group of steps
// (clsEDITemp060*.cpp), so that each file stays readable.
class clsEDITemp060 : public QObject {
    Q_OBJECT
public:
    explicit clsEDITemp060(QObject* parent = nullptr);
    ~clsEDITemp060() override;

    // The open connection to the temporary claim database; invalid until EW_CreateConnect. The
    // wizard runs its own transactions on it and lends it to the claim-database writer.
    QSqlDatabase m_cnEDI;

    // ---- Settings and the temporary claim database ----

    // ---- Staging: visits, treatment lines, diagnoses, patients ----

    // ---- Staging: statement heads, diagnoses and raw treatment lines ----

    // ---- Completion: final lines, money, claim sheet, counts, insurance data, remarks ----

    // ---- Completion: special notes, summaries and the claim note ----

signals:
    // Raised once before a step walks its rows (only when there is at least one), then per row
    // with its 1-based position.
    void MaxInfo(int lngCount);
    void CurrentInfo(int lngCurrent);

protected:
    // The builders' common failure message ("보험 청구 작업").
    static void ShowConnectFailure();

    // Walks a counted result, raising MaxInfo once (when it has rows) and CurrentInfo per row
    // before calling handle for that row.
    template <class Handle> void WalkWithProgress(QSqlQuery& query, int rowCount, Handle handle);

    int intInsuSelect = 0;
    int intCheongGuSelect = 0;
    QDate dStartDate;
    QDate dEndDate;
    QString m_strTempDataBaseFileName;
};

#include <QSqlQuery>

template <class Handle>
void clsEDITemp060::WalkWithProgress(QSqlQuery& query, int rowCount, Handle handle) {
    if (rowCount > 0)
        emit MaxInfo(rowCount);
    int position = 0;
    while (query.next()) {
        emit CurrentInfo(++position);
        handle(query);
    }
}
