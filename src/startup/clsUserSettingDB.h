#pragma once

#include <QSqlDatabase>
#include <QString>

// The clinic-wide claim settings kept as text rows of t_HospSetup (HS_KEY, HS_Value) in the
// clinic's main database: the social-welfare flag, the agency-claim flag and the agency's code.
// No state: every property takes the connection to use. A database failure shows the settings
// error box under the property's title and reads as False (or the empty text); it never reaches
// the caller.
class clsUserSettingDB {
public:
    // True only when the stored value is exactly "1".
    bool IsWelfare(QSqlDatabase cnCon) const;
    void setIsWelfare(QSqlDatabase cnCon, bool bIsWelfare) const;

    bool IsUseDaeHaeng(QSqlDatabase cnCon) const;
    void setIsUseDaeHaeng(QSqlDatabase cnCon, bool bIsUseDaeHaeng) const;

    // The stored text unchanged; empty when the row is missing.
    QString DaeHaengCode(QSqlDatabase cnCon) const;
    void setDaeHaengCode(QSqlDatabase cnCon, const QString& strDaeHaengCode) const;

private:
    // 0 found, 1 no row for the key, -1 database failure. On 1 and -1 value gets the default.
    static int ReadSettingOrDefault(QSqlDatabase cnCon, const QString& key, QString& value,
                                    const QString& defaultValue);
    // 0 written or unchanged, -1 database failure (nothing written).
    static int WriteSetting(QSqlDatabase cnCon, const QString& key, const QString& value);
    static int ReadSetting(QSqlDatabase cnCon, const QString& key, QString& value);
    static int WriteSettingIfChanged(QSqlDatabase cnCon, const QString& key, const QString& value);
    static void ShowSettingError(const QString& title);

    static bool ReadFlag(QSqlDatabase cnCon, const QString& key, const QString& title);
    static void WriteFlag(QSqlDatabase cnCon, const QString& key, bool set, const QString& title);
};
