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

} // namespace claimtest
