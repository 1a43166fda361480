/*
 * Sets up the shared fixture for the chart history tests: each test gets a fresh main database
 * built from the master schema, plus a temporary home folder. Helpers write rows straight into the
 * tables, and fakes stand in for the picture box and the image and annotation controls. The code
 * under test works on the database and these fakes. The tests then inspect the resulting rows, the
 * fakes' bytes and their load and save counters. Teardown then checks that no temporary picture
 * folder was left in the home folder.
 */
#pragma once

#include "platform/SqlUtil.h"
#include "records/clsProgressData.h"
#include "startup/AnnotationControl.h"
#include "startup/ImageControl.h"
#include "startup/PictureBox.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>

#include <ostream>

// gtest looks up PrintTo when it prints a value in a failure message, so QString values show as
// quoted UTF-8 text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// A picture box that shows whatever it was last given.
class FakePictureBox : public PictureBox {
public:
    // Holds a null QImage until setPicture is first called.
    QImage picture;
    QImage image() const override { return picture; }
    void setPicture(const QImage& p) override { picture = p; }
};

// An image or annotation control whose "image" is a byte string: it saves it to a file as is and
// loads a file's bytes back. It can be told to fail either step.
template <class Interface> class FakeControl : public Interface {
public:
    // The initial bytes are what a save writes out until a successful load replaces them.
    explicit FakeControl(QByteArray initial = {}) : content(std::move(initial)) {}
    QByteArray content;
    bool failSave = false;
    bool failLoad = false;
    // Both counters grow before the fail flags are checked, so tests can tell a refused attempt
    // from no attempt at all.
    int loads = 0;
    int saves = 0;
    bool saveToFile(const QString& path) override {
        ++saves;
        if (failSave)
            return false;
        QFile f(path);
        // Reports success only when the file opened and every byte of content was written.
        return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    }
    bool loadFromFile(const QString& path) override {
        ++loads;
        if (failLoad)
            return false;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        // Content is replaced only on success, so a failed or refused load keeps the previous
        // bytes and tests can see that the control was left untouched.
        content = f.readAll();
        return true;
    }
};
using FakeImageControl = FakeControl<ImageControl>;
using FakeAnnotationControl = FakeControl<AnnotationControl>;

// A fresh main database (and component folder) with helpers to put rows in and read them back.
class ChartHistoryTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Picture transfers, failed ones included, leave no temporary folder behind.
        EXPECT_TRUE(QDir(home.path())
                        .entryList({QStringLiteral("~~~PIC*")}, QDir::AllEntries | QDir::Hidden)
                        .isEmpty());
    }
    // Declared before the database, so the home folder is created first and removed last.
    TempHome home;
    TempDatabase t{QStringLiteral("data/schema/master.sql")};
    QSqlDatabase db() const { return t.db(); }

    // ASSERT_TRUE only returns from this helper, so a failing statement marks the test failed, but
    // the calling test goes on.
    void run(const QString& sql, const QVariantList& binds = {}) {
        QString error;
        ASSERT_TRUE(SqlUtil::exec(db(), sql, binds, &error)) << error.toStdString();
    }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros cannot be used in a function
    // that returns a value. The result is the new row's key.
    qint32 insert(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q(db());
        EXPECT_TRUE(q.prepare(sql)) << sql.toStdString();
        for (const QVariant& v : binds)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << sql.toStdString();
        return static_cast<qint32>(SqlUtil::lastInsertId(q));
    }

    QVariant scalar(const QString& sql, const QVariantList& binds = {}) {
        return SqlUtil::scalar(db(), sql, binds);
    }

    // Makes every statement of the given kind on a table fail.
    void failOn(const QString& table, const QString& event) {
        // Builds a SQLite trigger such as fail_ChartImage_INSERT, which aborts before each INSERT
        // on ChartImage. A second call with the same table and event fails, because a trigger of
        // that name already exists.
        run(QStringLiteral("CREATE TRIGGER fail_%1_%2 BEFORE %2 ON %1 BEGIN SELECT "
                           "RAISE(ABORT, 'forced failure'); END")
                .arg(table, event));
    }

    // A QVariant typed as QString rather than an untyped invalid one.
    static QVariant null() { return QVariant(QMetaType::fromType<QString>()); }

    // One treatment item; the named columns not given stay as the defaults below.
    struct Item {
        // addHerb and addPoint always write Customer_PK 1, so their rows match only items that
        // keep this default.
        qint32 customer = 1;
        QString date = QStringLiteral("2005-03-02");
        QVariant txItem = QStringLiteral("침구");
        QVariant dxName = QStringLiteral("요통");
        QVariant pxCode = QStringLiteral("40011");
        QVariant pxName = QStringLiteral("경혈침술");
        QVariant txCount = 1;
        QVariant insuYes = 1;
        QVariant isDrug = 2;
        QVariant money = 1000;
        QVariant doctor = QStringLiteral("김의사");
        QVariant insuCode = QStringLiteral("10");
        QVariant chimTag = 0;
        QVariant bonin = 0;
        QVariant yakChim = 0;
        QVariant dayTu = 1.5;
    };
    // The sixteen binds must stay in the same order as the column list.
    qint32 addItem(const Item& i) {
        return insert(QStringLiteral("INSERT INTO Detail (Customer_PK, TxDate, TxItem, DxName, "
                                     "PxCode, PxName, TxCount, InsuYes, IsDrug, TxMoney, TxDoctor, "
                                     "InsuCode, ChimETCTag, BoninPercent, IsYakChim, DayTu) VALUES "
                                     "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                      {i.customer, i.date, i.txItem, i.dxName, i.pxCode, i.pxName, i.txCount,
                       i.insuYes, i.isDrug, i.money, i.doctor, i.insuCode, i.chimTag, i.bonin,
                       i.yakChim, i.dayTu});
    }
    // The weight unit defaults to "g" and the hand to an empty string, not to null.
    void addHerb(qint32 detail, const QVariant& name, const QVariant& weight,
                 const QVariant& unit = QStringLiteral("g"),
                 const QVariant& hand = QStringLiteral("")) {
        insert(QStringLiteral("INSERT INTO SubDetail (Detail_PK, Customer_PK, DrugName, "
                              "DrugWeight, DrugUnit, DrugHand) VALUES (?,1,?,?,?,?)"),
               {detail, name, weight, unit, hand});
    }
    // Writes the same SubDetail table as addHerb, but only the point columns, so the drug columns
    // take their schema defaults.
    void addPoint(qint32 detail, const QVariant& name, const QVariant& bosa) {
        insert(QStringLiteral("INSERT INTO SubDetail (Detail_PK, Customer_PK, PointName, "
                              "PointBosa) VALUES (?,1,?,?)"),
               {detail, name, bosa});
    }
    void addNote(qint32 customer, const QString& date, const QVariant& c1, const QVariant& c2) {
        insert(QStringLiteral("INSERT INTO DetailComment (Customer_PK, TxDate, Comment1, "
                              "Comment2) VALUES (?,?,?,?)"),
               {customer, date, c1, c2});
    }
};
