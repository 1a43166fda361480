#pragma once

#include "platform/BundledDatabases.h"
#include "platform/SqlUtil.h"
#include "startup/modGlobal.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace dlgtest {

// Acts on the modal dialog of type D as soon as its modal loop runs. Should the act leave the
// dialog open, a guard closes it after a while, so a faulty test fails instead of hanging.
template <class D> class ModalScript {
public:
    explicit ModalScript(std::function<void(D&)> act) {
        QTimer::singleShot(0, &m_context, [this, act] {
            auto* dlg = qobject_cast<D*>(QApplication::activeModalWidget());
            m_seen = dlg != nullptr;
            if (dlg)
                act(*dlg);
        });
        m_guard.setSingleShot(true);
        m_guard.setInterval(15000);
        QObject::connect(&m_guard, &QTimer::timeout, &m_context, [this] {
            if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                m_timedOut = true;
                dlg->done(QDialog::Rejected);
            }
        });
        m_guard.start();
    }

    // Whether the dialog was shown, and whether the guard had to close it.
    bool seen() const { return m_seen; }
    bool timedOut() const { return m_timedOut; }

private:
    QObject m_context;
    QTimer m_guard;
    bool m_seen = false;
    bool m_timedOut = false;
};

template <class W = QWidget> W* child(QObject& parent, const QString& name) {
    W* w = parent.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

// Types the text into the widget one character at a time, each committed as the input method
// does for Hangul (QTest's own typing knows Latin letters only).
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(widget, &commit);
    }
}

// Lines of a message as the fake records them.
inline QString lines(std::initializer_list<const char*> parts) {
    QStringList out;
    for (const char* p : parts)
        out << QString::fromUtf8(p);
    return out.join(QLatin1Char('\n'));
}

// Points modGlobal::cnMaster at a database for the life of the object.
class MasterConnection {
public:
    explicit MasterConnection(QSqlDatabase db) : m_old(modGlobal::cnMaster) {
        modGlobal::cnMaster = db;
    }
    ~MasterConnection() { modGlobal::cnMaster = m_old; }

private:
    QSqlDatabase m_old;
};

// A claim database made from the project's template, optionally with one claim-sheet row.
inline void makeClaimDataBase(const QString& path) {
    QString error;
    ASSERT_TRUE(BundledDatabases::createFromScript(
        QString::fromLatin1(BundledDatabases::kTemplateScript), path, &error))
        << error.toStdString();
}

inline void execOn(const QString& path, const QString& sql) {
    QString error;
    QSqlDatabase db = SqlUtil::openSqlite(path, &error);
    ASSERT_TRUE(db.isValid()) << error.toStdString();
    EXPECT_TRUE(SqlUtil::exec(db, sql, {}, &error)) << error.toStdString();
    SqlUtil::closeAndRemove(db);
}

} // namespace dlgtest
