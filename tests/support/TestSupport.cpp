/*
 * Gives the shared test helpers their effects. TempHome saves EDI060_HOME, points it at its own
 * temporary folder, and on destruction puts the old value back or unsets it. FakeServices hands
 * fresh fakes to Services and sets both back to nullptr on destruction. TempDatabase opens a
 * SQLite file in a temporary folder and runs an optional schema script found under sourceDir().
 * Setup failures are gtest expectations, so a test goes on after them.
 */
#include "TestSupport.h"

#include "platform/Services.h"
#include "platform/SqlUtil.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <gtest/gtest.h>

TempHome::TempHome()
    : m_oldHome(qgetenv("EDI060_HOME")), m_hadHome(qEnvironmentVariableIsSet("EDI060_HOME")) {
    // The initializers have already read the old value, so overwriting it here loses nothing.
    qputenv("EDI060_HOME", m_dir.path().toLocal8Bit());
}

TempHome::~TempHome() {
    // qgetenv gives an empty array both for an unset variable and for an empty one, so m_hadHome
    // decides between restoring and unsetting.
    if (m_hadHome)
        qputenv("EDI060_HOME", m_oldHome);
    else
        qunsetenv("EDI060_HOME");
}

QString TempHome::file(const QString& name) const {
    return QDir(m_dir.path()).filePath(name);
}

void TempHome::write(const QString& name, const QByteArray& bytes) const {
    QFile f(file(name));
    // On failure the assertion returns from write only: the test is marked failed and nothing is
    // written.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

FakeServices::FakeServices()
    : m_messages(std::make_shared<FakeMessageService>()), m_clock(std::make_shared<FakeClock>()) {
    Services::setMessages(m_messages);
    Services::setClock(m_clock);
}

FakeServices::~FakeServices() {
    Services::setMessages(nullptr);
    Services::setClock(nullptr);
}

QString sourceDir() {
    const QByteArray env = qgetenv("EDI060_SOURCE_DIR");
    // An empty variable counts as unset and falls through to the compiled-in folder.
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral(EDI060_SOURCE_DIR_FALLBACK);
}

TempDatabase::TempDatabase(const QString& schemaScript) {
    m_path = QDir(m_dir.path()).filePath(QStringLiteral("test.db"));
    QString error;
    m_db = SqlUtil::openSqlite(m_path, &error);
    // A failed open is recorded, but construction goes on with an invalid handle.
    EXPECT_TRUE(m_db.isValid()) << error.toStdString();
    if (!schemaScript.isEmpty()) {
        QFile f(QDir(sourceDir()).filePath(schemaScript));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << schemaScript.toStdString();
        exec(QString::fromUtf8(f.readAll()));
    }
}

TempDatabase::~TempDatabase() {
    // The body runs before m_dir is destroyed, so the database is closed before its folder is
    // removed.
    SqlUtil::closeAndRemove(m_db);
}

void TempDatabase::exec(const QString& script) {
    QString error;
    EXPECT_TRUE(SqlUtil::runScript(m_db, script, &error)) << error.toStdString();
}

QString captionOf(const QObject* o) {
    if (const auto* b = qobject_cast<const QAbstractButton*>(o))
        return b->text();
    if (const auto* g = qobject_cast<const QGroupBox*>(o))
        return g->title();
    if (const auto* m = qobject_cast<const QMenu*>(o))
        return m->title();
    if (const auto* a = qobject_cast<const QAction*>(o))
        return a->text();
    if (const auto* l = qobject_cast<const QLabel*>(o))
        return l->text();
    // QMenu is checked earlier because a menu is also a window; otherwise its windowTitle would be
    // returned instead of its title.
    if (const auto* w = qobject_cast<const QWidget*>(o); w && w->isWindow())
        return w->windowTitle();
    return QStringLiteral("<no caption>");
}
