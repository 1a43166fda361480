#pragma once

#include "claim_output/SamDictionary.h"
#include "platform/BundledDatabases.h"
#include "platform/ComponentHome.h"
#include "platform/Cp949.h"
#include "platform/SqlUtil.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>

// Small helpers shared by the claim-output tests.
namespace claimtest {

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline QByteArray cp(const QString& text) {
    return Cp949::encode(text);
}

inline QString blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

// A claim database (or temporary claim database) made from the project's template.
inline QString makeFromTemplate(const QString& path) {
    QString error;
    EXPECT_TRUE(BundledDatabases::createFromScript(
        QString::fromLatin1(BundledDatabases::kTemplateScript), path, &error))
        << error.toStdString();
    return path;
}

// The template and the dictionary in the component folder of home.
inline void installComponentFiles(const TempHome& home) {
    makeFromTemplate(home.file(QString::fromLatin1(BundledDatabases::kTemplateFile)));
    QString error;
    ASSERT_TRUE(SamDictionary::create(
        home.file(QString::fromLatin1(SamDictionary::kDictionaryFile)), &error))
        << error.toStdString();
}

// Opens a database for the life of the object.
class Db {
public:
    explicit Db(const QString& path) {
        QString error;
        m_db = SqlUtil::openSqlite(path, &error);
        EXPECT_TRUE(m_db.isValid()) << error.toStdString();
    }
    ~Db() { SqlUtil::closeAndRemove(m_db); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    QSqlDatabase db() const { return m_db; }
    void exec(const QString& sql, const QVariantList& binds = {}) const {
        QString error;
        EXPECT_TRUE(SqlUtil::exec(m_db, sql, binds, &error))
            << error.toStdString() << " in " << sql.toStdString();
    }
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) const {
        return SqlUtil::scalar(m_db, sql, binds);
    }
    QStringList column(const QString& sql) const {
        QStringList out;
        QSqlQuery q(m_db);
        EXPECT_TRUE(SqlUtil::select(q, sql)) << sql.toStdString();
        while (q.next())
            out << SqlUtil::text(q.value(0));
        return out;
    }

private:
    QSqlDatabase m_db;
};

// A claim database of one statement with a row in each claim table, made from the template
// at path, for the hand-over's tests.
inline QString makeSmallClaim(const QString& path) {
    const QString database = makeFromTemplate(path);
    Db db(database);
    db.exec("INSERT INTO K010 (청구번호, 청구인성명) VALUES ('2004110012', '김원장')");
    db.exec("INSERT INTO K0201 (청구번호, 명세서일련번호, 수진자성명, 수진자주민등록번호) "
            "VALUES ('2004110012', '00001', '홍길순', '7001012345678')");
    db.exec("INSERT INTO K0202 (청구번호, 명세서일련번호, 상병분류기호) VALUES "
            "('2004110012', '00001', 'M545')");
    db.exec("INSERT INTO K0203 (청구번호, 명세서일련번호, 줄번호, 코드, 금액) VALUES "
            "('2004110012', '00001', '0001', '10100', 10110)");
    db.exec("INSERT INTO K0204 (청구번호, 명세서일련번호, 줄번호, 특정내역구분, 특정내역) "
            "VALUES ('2004110012', '00001', '    ', 'MT998', '야간')");
    return database;
}

} // namespace claimtest
