#pragma once

#include "dialogs/clsGridColumns.h"
#include "platform/BundledDatabases.h"
#include "platform/SqlUtil.h"
#include "startup/modGlobal.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QObject>
#include <QScrollBar>
#include <QTableView>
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

// The text a grid cell shows, as it is drawn.
inline QString shownText(QTableView* grid, int row, int column) {
    auto* cells = qobject_cast<clsGridColumns*>(grid->itemDelegate());
    EXPECT_NE(cells, nullptr);
    return cells ? cells->cellOption(grid->model()->index(row, column)).text : QString();
}

// Each listed column is shown with a heading at least as wide as that heading and, unless it is
// one that cuts long text, as the longest text its cells show, with room to spare; the columns
// not listed are hidden. The grid, shown, needs no sideways scrolling.
inline void expectColumnsWhole(QTableView* grid, const QList<int>& shown,
                               const QList<int>& cutting = {}) {
    constexpr int padding = 6;
    const QFontMetrics cellFont = grid->fontMetrics();
    const QFontMetrics headFont = grid->horizontalHeader()->fontMetrics();
    QAbstractItemModel* model = grid->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        SCOPED_TRACE(c);
        if (!shown.contains(c)) {
            EXPECT_TRUE(grid->isColumnHidden(c));
            continue;
        }
        EXPECT_FALSE(grid->isColumnHidden(c));
        const QString heading = model->headerData(c, Qt::Horizontal).toString();
        EXPECT_FALSE(heading.trimmed().isEmpty());
        EXPECT_LE(headFont.horizontalAdvance(heading) + padding, grid->columnWidth(c))
            << heading.toStdString();
        for (int r = 0; r < model->rowCount() && !cutting.contains(c); ++r) {
            const QString text = shownText(grid, r, c);
            EXPECT_LE(cellFont.horizontalAdvance(text) + padding, grid->columnWidth(c))
                << text.toStdString();
        }
    }
    if (grid->isVisible()) {
        QApplication::processEvents();
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
    }
}

// The window fits the smaller of the clinic screens the module is made for.
inline void expectFitsSmallScreen(QWidget& window) {
    EXPECT_LE(window.width(), 1280 - 16);
    EXPECT_LE(window.height(), 800 - 64);
}

// The default locale for the life of the object.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) : m_old(QLocale()) {
        QLocale::setDefault(locale);
    }
    ~DefaultLocale() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

} // namespace dlgtest
