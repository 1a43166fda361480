// Statement completion, review views: the five editable views of the temporary claim database
// behind the wizard's review grids. Each member reopens the caller's view object, so a grid bound
// to it keeps its binding and shows the rows of the statement or line that is now current.
//
// Rows come in the order they were stored (rowid) wherever the view sets no order of its own, and
// ties of the statement order are broken the same way, so the same claim always reads the same.
// The serial and the line number are bound values: a quote in them cannot change the statement.
#include "clsEDITemp060.h"

#include "platform/SqlRecordset.h"

bool clsEDITemp060::ERS_MakeK0201(SqlRecordset& rsTarget) {
    rsTarget.close();
    return rsTarget.open(
        m_cnEDI,
        QStringLiteral("SELECT rowid AS __rowid, * FROM K0201 ORDER BY 명세서일련번호, rowid"), {},
        QStringLiteral("K0201"));
}

bool clsEDITemp060::ERS_MakeK0202(SqlRecordset& rsTarget, const QString& strIlbun) {
    rsTarget.close();
    return rsTarget.open(
        m_cnEDI,
        QStringLiteral("SELECT rowid AS __rowid, 상병분류기호, 요양개시일, 진료과목, "
                       "상해외인, 특정기호, DxName FROM K0202 "
                       "WHERE 명세서일련번호=? ORDER BY rowid"),
        {strIlbun}, QStringLiteral("K0202"));
}

bool clsEDITemp060::ERS_MakeK0203(SqlRecordset& rsTarget, const QString& strIlbun) {
    rsTarget.close();
    return rsTarget.open(
        m_cnEDI,
        QStringLiteral(
            "SELECT rowid AS __rowid, "
            "IFNULL(코드구분,'') || IFNULL(코드,'') || IFNULL(PxName,'') AS 분류계산, "
            "단가 / 100.0 AS 단가계산, 투여횟수 / 100.0 AS 투여횟수계산, 타입12구분, 항번호, "
            "목번호, 줄번호, 실시횟수, 금액, "
            "IFNULL(ContentsName,'') || IFNULL(확인코드,'') AS 확인코드계산 "
            "FROM K0203 WHERE 명세서일련번호=? ORDER BY rowid"),
        {strIlbun}, QStringLiteral("K0203"));
}

bool clsEDITemp060::ERS_MakeK0204_M(SqlRecordset& rsTarget, const QString& strIlbun) {
    rsTarget.close();
    return rsTarget.open(m_cnEDI,
                         QStringLiteral("SELECT rowid AS __rowid, * FROM K0204 "
                                        "WHERE 명세서일련번호=? AND 줄번호='    ' "
                                        "AND ISHidden='0' ORDER BY K0204_PK"),
                         {strIlbun}, QStringLiteral("K0204"));
}

bool clsEDITemp060::ERS_MakeK0204_J(SqlRecordset& rsTarget, const QString& strIlbun,
                                    const QString& strJulbun) {
    rsTarget.close();
    return rsTarget.open(m_cnEDI,
                         QStringLiteral("SELECT rowid AS __rowid, * FROM K0204 "
                                        "WHERE 명세서일련번호=? AND 줄번호=? "
                                        "AND ISHidden='0' ORDER BY K0204_PK"),
                         {strIlbun, strJulbun}, QStringLiteral("K0204"));
}
