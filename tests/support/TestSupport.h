#pragma once

#include "platform/Clock.h"
#include "platform/FakeMessageService.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QObject;

// Points the component's folder at a fresh temporary folder for the life of the object.
class TempHome {
public:
    TempHome();
    ~TempHome();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const;
    // Writes raw bytes into a file of the folder.
    void write(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    bool m_hadHome;
};

// Installs a scripted message service and a fixed clock; restores real ones on destruction.
class FakeServices {
public:
    FakeServices();
    ~FakeServices();
    FakeMessageService& messages() { return *m_messages; }
    FakeClock& clock() { return *m_clock; }

private:
    std::shared_ptr<FakeMessageService> m_messages;
    std::shared_ptr<FakeClock> m_clock;
};

// The project's source folder (for data files such as the schemas).
QString sourceDir();

// A fresh SQLite database in a temporary file, optionally created from one of the project's
// schema scripts (path relative to the source folder, e.g. "data/schema/master.sql").
class TempDatabase {
public:
    explicit TempDatabase(const QString& schemaScript = QString());
    ~TempDatabase();
    QSqlDatabase db() const { return m_db; }
    QString path() const { return m_path; }
    // Runs statements separated by ';' at line ends; fails the test on error.
    void exec(const QString& script);

private:
    QTemporaryDir m_dir;
    QString m_path;
    QSqlDatabase m_db;
};

// The text a control shows as its caption (a button's, a frame's title, a menu's title, an
// action's, a label's, a window's title); "<no caption>" for a control of another kind.
QString captionOf(const QObject* o);
