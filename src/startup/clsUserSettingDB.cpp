/*
 * Reads and writes three clinic settings as text rows of t_HospSetup, keyed by HS_KEY. The two
 * flags go through ReadFlag and WriteFlag, which map them to "1" and "0". The agency code goes
 * straight through ReadSettingOrDefault and WriteSetting. ReadSetting returns 0 when the row is
 * found, 1 when there is none and -1 on a database failure. WriteSettingIfChanged reads the row
 * first to choose between INSERT, UPDATE or no statement at all. Every -1 ends in ShowSettingError
 * under the caller's title, and nothing is thrown to the caller.
 */
#include "clsUserSettingDB.h"

#include "platform/Services.h"
#include "platform/SqlTemplate.h"
#include "platform/SqlUtil.h"

#include <QSqlQuery>

namespace {
const QString kWelfareKey = QStringLiteral("사회복지법인여부");
const QString kUseDaeHaengKey = QStringLiteral("대행청구사용여부");
const QString kDaeHaengCodeKey = QStringLiteral("대행청구단체코드");
} // namespace

bool clsUserSettingDB::IsWelfare(QSqlDatabase cnCon) const {
    return ReadFlag(cnCon, kWelfareKey, QStringLiteral("사회복지법인 여부 확인"));
}

void clsUserSettingDB::setIsWelfare(QSqlDatabase cnCon, bool bIsWelfare) const {
    WriteFlag(cnCon, kWelfareKey, bIsWelfare, QStringLiteral("사회복지법인 여부 설정"));
}

bool clsUserSettingDB::IsUseDaeHaeng(QSqlDatabase cnCon) const {
    return ReadFlag(cnCon, kUseDaeHaengKey, QStringLiteral("대행청구 사용 여부 확인"));
}

void clsUserSettingDB::setIsUseDaeHaeng(QSqlDatabase cnCon, bool bIsUseDaeHaeng) const {
    WriteFlag(cnCon, kUseDaeHaengKey, bIsUseDaeHaeng, QStringLiteral("대행청구 사용 여부 설정"));
}

QString clsUserSettingDB::DaeHaengCode(QSqlDatabase cnCon) const {
    QString value;
    // The default is empty text, so a missing row (rc 1) returns empty with no message; only -1
    // shows the error box.
    const int rc = ReadSettingOrDefault(cnCon, kDaeHaengCodeKey, value, QString());
    if (rc == -1) {
        ShowSettingError(QStringLiteral("대행청구단체 기호 확인"));
        return QString();
    }
    return value;
}

void clsUserSettingDB::setDaeHaengCode(QSqlDatabase cnCon, const QString& strDaeHaengCode) const {
    if (WriteSetting(cnCon, kDaeHaengCodeKey, strDaeHaengCode) == -1)
        ShowSettingError(QStringLiteral("대행청구단체 기호 설정"));
}

bool clsUserSettingDB::ReadFlag(QSqlDatabase cnCon, const QString& key, const QString& title) {
    QString value;
    const int rc = ReadSettingOrDefault(cnCon, key, value, QStringLiteral("0"));
    if (rc == -1) {
        ShowSettingError(title);
        return false;
    }
    // A missing row (rc 1) reads False with no message. A stored "1" gives True, while "true" or "
    // 1" gives False.
    return rc == 0 && value == QLatin1String("1");
}

void clsUserSettingDB::WriteFlag(QSqlDatabase cnCon, const QString& key, bool set,
                                 const QString& title) {
    // These are the only two values written, and ReadFlag reads them back as True and False.
    if (WriteSetting(cnCon, key, set ? QStringLiteral("1") : QStringLiteral("0")) == -1)
        ShowSettingError(title);
}

int clsUserSettingDB::ReadSettingOrDefault(QSqlDatabase cnCon, const QString& key, QString& value,
                                           const QString& defaultValue) {
    const int rc = ReadSetting(cnCon, key, value);
    // Both 1 (no row) and -1 (failure) replace whatever ReadSetting left, so the caller always
    // gets the default in those cases.
    if (rc != 0)
        value = defaultValue;
    return rc;
}

int clsUserSettingDB::WriteSetting(QSqlDatabase cnCon, const QString& key, const QString& value) {
    return WriteSettingIfChanged(cnCon, key, value);
}

int clsUserSettingDB::ReadSetting(QSqlDatabase cnCon, const QString& key, QString& value) {
    // Cleared first, so a failure or a missing row never leaves the caller's earlier text in
    // value.
    value.clear();
    // An invalid or closed connection counts as a database failure (-1), and no SQL runs.
    if (!cnCon.isValid() || !cnCon.isOpen())
        return -1;
    const QString sql =
        SqlTemplate(QStringLiteral("SELECT * FROM t_HospSetup WHERE HS_KEY='[KEY]'"))
            .text(QStringLiteral("KEY"), key)
            .str();
    QSqlQuery query(cnCon);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        return -1;
    // No row gives 1, which WriteSettingIfChanged takes as the cue to INSERT rather than UPDATE.
    if (!query.next())
        return 1;
    // Only the first row's HS_Value is taken if several rows share the key.
    value = SqlUtil::text(SqlUtil::field(query, QStringLiteral("HS_Value")));
    return 0;
}

int clsUserSettingDB::WriteSettingIfChanged(QSqlDatabase cnCon, const QString& key,
                                            const QString& value) {
    QString stored;
    const int rc = ReadSetting(cnCon, key, stored);
    if (rc == -1)
        return -1;
    // When the value is unchanged, no statement runs. For example, stored "0" and writing "0"
    // returns 0 without touching the table.
    if (rc == 0 && stored == value)
        return 0;
    // rc 1 means there is no row, so INSERT is used. rc 0 with different text means UPDATE.
    const QString pattern =
        rc == 1 ? QStringLiteral(
                      "INSERT INTO t_HospSetup (HS_KEY, HS_Value) VALUES ('[KEY]', '[VALUE]')")
                : QStringLiteral("UPDATE t_HospSetup set HS_Value='[VALUE]' WHERE HS_KEY='[KEY]'");
    const QString sql = SqlTemplate(pattern)
                            .text(QStringLiteral("KEY"), key)
                            .text(QStringLiteral("VALUE"), value)
                            .str();
    QSqlQuery query(cnCon);
    return query.exec(sql) ? 0 : -1;
}

void clsUserSettingDB::ShowSettingError(const QString& title) {
    Services::messages().notice(
        title,
        {QStringLiteral("데이터베이스 접속에 오류가 발생했습니다. 데이터베이스"),
         QStringLiteral("접속을 확인하시고 다시 시도해 주십시오. 오류가 지속되면"),
         QStringLiteral("개발사로 문의하시기 바랍니다.")},
        MessageService::Icon::Warning);
}
