/*
 * Tests the clsProgressData chart image calls. AddPictureNew, DeletePictureNew, SavePictureNew and
 * LoadPictureNew store a patient's image and annotation bytes through the fake controls, and their
 * File variants move the image bytes through a file instead. The period finders pick one image of
 * a patient for a date range. Each test inserts ChartImage rows directly, calls one function, and
 * checks the result against the row, the fake control's bytes and counters, and the reported
 * sizes. Database failures are forced either with failOn triggers or by dropping ChartImage. A
 * parameterised suite runs every date case through both the first and the last finder.
 */
#include "ChartHistoryFixture.h"

#include "platform/EdiError.h"

#include <QTemporaryDir>

namespace {

// AddPictureNew is expected to store this date as "2005-05-03".
const QDate kDay(2005, 5, 3);

class ChartImagesTest : public ChartHistoryTest {
protected:
    // Returns the new Image_PK.
    qint32 addImage(qint32 customer, const QString& date, const QVariant& image,
                    const QVariant& annot) {
        return insert(QStringLiteral("INSERT INTO ChartImage (Customer_PK, CreateDate, "
                                     "CreatImage, CreatAnnot) VALUES (?,?,?,?)"),
                      {customer, date, image, annot});
    }
    // Returns the image and annotation columns as text, with SQL null shown as "<null>" so it
    // differs from an empty blob. The list is empty when the key has no row.
    QStringList row(qint32 key) {
        QSqlQuery q(db());
        EXPECT_TRUE(SqlUtil::select(
            q, QStringLiteral("SELECT CreatImage, CreatAnnot FROM ChartImage WHERE Image_PK=?"),
            {key}));
        if (!q.next())
            return {};
        return {q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString(),
                q.value(1).isNull() ? QStringLiteral("<null>") : q.value(1).toString()};
    }
    // QByteArray(const char*) stops at the first NUL, so binary data with zero bytes must be built
    // with an explicit length instead.
    static QVariant blob(const char* s) { return QByteArray(s); }
    // A QByteArray-typed QVariant with no value, used where the tests want a missing blob rather
    // than an empty one.
    static QVariant noBlob() { return QVariant(QMetaType::fromType<QByteArray>()); }
};

TEST_F(ChartImagesTest, AddGivesTheKeyOfItsOwnRow) {
    // A row for another patient comes first, so the new key cannot be mistaken for the table's
    // first key.
    addImage(9, QStringLiteral("2005-01-01"), noBlob(), noBlob());
    const qint32 key = clsProgressData::AddPictureNew(db(), 7, kDay);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Customer_PK || '/' || CreateDate FROM ChartImage "
                                    "WHERE Image_PK=?"),
                     {key})
                  .toString(),
              QStringLiteral("7/2005-05-03"));
    EXPECT_EQ(row(key), (QStringList{QStringLiteral("<null>"), QStringLiteral("<null>")}));
    // A second add for the same patient and day must create another row, not reuse the first.
    EXPECT_NE(clsProgressData::AddPictureNew(db(), 7, kDay), key);
}

TEST_F(ChartImagesTest, DeleteOfAMissingKeyIsTrue) {
    const qint32 key = addImage(7, QStringLiteral("2005-05-03"), blob("I"), noBlob());
    // A key 100 past the only row matches nothing, yet the call still returns true.
    EXPECT_TRUE(clsProgressData::DeletePictureNew(db(), key + 100));
    EXPECT_TRUE(clsProgressData::DeletePictureNew(db(), key));
    EXPECT_TRUE(row(key).isEmpty());
}

TEST_F(ChartImagesTest, DatabaseFailuresOfAddDeleteAndLoadAreRaised) {
    const qint32 key = addImage(7, QStringLiteral("2005-05-03"), blob("I"), noBlob());
    failOn(QStringLiteral("ChartImage"), QStringLiteral("INSERT"));
    failOn(QStringLiteral("ChartImage"), QStringLiteral("DELETE"));
    // The triggers make the statements abort, and the test expects a thrown DatabaseError rather
    // than a false return.
    EXPECT_THROW(clsProgressData::AddPictureNew(db(), 7, kDay), DatabaseError);
    EXPECT_THROW(clsProgressData::DeletePictureNew(db(), key), DatabaseError);
    run(QStringLiteral("DROP TABLE ChartImage"));
    FakeImageControl image;
    FakeAnnotationControl annot;
    // -5 is a sentinel that shows whether the call wrote the sizes.
    qint32 imageSize = -5, annotSize = -5;
    EXPECT_THROW(clsProgressData::LoadPictureNew(db(), key, image, imageSize, annot, annotSize),
                 DatabaseError);
    QTemporaryDir dir;
    // With the table gone, the file variant and SavePictureNew report the failure as false, while
    // LoadPictureNew throws.
    EXPECT_FALSE(clsProgressData::LoadPictureNewFile(db(), key, dir.filePath(QStringLiteral("x")),
                                                     imageSize, annot, annotSize));
    EXPECT_FALSE(clsProgressData::SavePictureNew(db(), key, image, annot));
}

TEST_F(ChartImagesTest, SaveAndLoadRoundTrip) {
    const qint32 key = clsProgressData::AddPictureNew(db(), 7, kDay);
    FakeImageControl image("image bytes");
    FakeAnnotationControl annot("notes");
    ASSERT_TRUE(clsProgressData::SavePictureNew(db(), key, image, annot));
    EXPECT_EQ(row(key), (QStringList{QStringLiteral("image bytes"), QStringLiteral("notes")}));

    FakeImageControl shown;
    FakeAnnotationControl shownNotes;
    qint32 imageSize = 0, annotSize = 0;
    ASSERT_TRUE(
        clsProgressData::LoadPictureNew(db(), key, shown, imageSize, shownNotes, annotSize));
    EXPECT_EQ(shown.content, QByteArray("image bytes"));
    EXPECT_EQ(shownNotes.content, QByteArray("notes"));
    // Each size is the byte count of what was stored: "image bytes" is 11 bytes and "notes" is 5.
    EXPECT_EQ(imageSize, 11);
    EXPECT_EQ(annotSize, 5);
}

TEST_F(ChartImagesTest, LoadOfRowsWithoutImageOrAnnotations) {
    // The empty image blob is not null, and the one-byte annotation "N" shows that its size is
    // still reported.
    const qint32 noImage = addImage(7, QStringLiteral("2005-05-03"), QByteArray(""), blob("N"));
    const qint32 nullImage = addImage(7, QStringLiteral("2005-05-03"), noBlob(), noBlob());
    const qint32 noNotes = addImage(7, QStringLiteral("2005-05-03"), blob("IMG"), noBlob());
    for (qint32 key : {noImage, nullImage}) {
        SCOPED_TRACE(key);
        FakeImageControl image("shown");
        FakeAnnotationControl annot("shown notes");
        qint32 imageSize = -5, annotSize = -5;
        EXPECT_FALSE(
            clsProgressData::LoadPictureNew(db(), key, image, imageSize, annot, annotSize));
        EXPECT_EQ(imageSize, 0);
        // noImage reports annotSize 1 from its "N" even though nothing is shown. The all-null row
        // reports 0 for both sizes.
        EXPECT_EQ(annotSize, key == noImage ? 1 : 0);
        EXPECT_EQ(image.loads + annot.loads, 0);
        EXPECT_EQ(image.content, QByteArray("shown"));
    }
    // A missing key: the sizes stay as they were.
    FakeImageControl image;
    FakeAnnotationControl annot("shown notes");
    qint32 imageSize = -5, annotSize = -5;
    // The key lies past every inserted row.
    EXPECT_FALSE(
        clsProgressData::LoadPictureNew(db(), noNotes + 10, image, imageSize, annot, annotSize));
    EXPECT_EQ(imageSize, -5);
    EXPECT_EQ(annotSize, -5);

    // An image without annotations leaves the annotation control alone.
    ASSERT_TRUE(clsProgressData::LoadPictureNew(db(), noNotes, image, imageSize, annot, annotSize));
    EXPECT_EQ(image.content, QByteArray("IMG"));
    EXPECT_EQ(annot.loads, 0);
    EXPECT_EQ(annot.content, QByteArray("shown notes"));
}

TEST_F(ChartImagesTest, LoadReportsAControlThatCouldNotTakeTheData) {
    const qint32 key = addImage(7, QStringLiteral("2005-05-03"), blob("IMG"), blob("N"));
    for (const bool imageFails : {true, false}) {
        SCOPED_TRACE(imageFails ? "image control fails" : "annotation control fails");
        FakeImageControl image;
        FakeAnnotationControl annot;
        image.failLoad = imageFails;
        annot.failLoad = !imageFails;
        qint32 imageSize = 0, annotSize = 0;
        EXPECT_FALSE(
            clsProgressData::LoadPictureNew(db(), key, image, imageSize, annot, annotSize));
        // "IMG" is 3 bytes, and that size is set even when the control refuses the data.
        EXPECT_EQ(imageSize, 3);
        EXPECT_EQ(annot.loads, imageFails ? 0 : 1); // no annotations over an image not shown
    }
}

TEST_F(ChartImagesTest, FailedSavesLeaveTheRowAsItWas) {
    const qint32 key = addImage(7, QStringLiteral("2005-05-03"), blob("old image"), blob("old"));
    const QStringList before = row(key);
    // Each case makes exactly one step fail, and after every case the row must equal its original
    // contents.
    const struct {
        const char* name;
        bool imageFails, annotFails, updateFails;
    } cases[] = {
        {"image control cannot save", true, false, false},
        {"annotation control cannot save", false, true, false},
        {"row cannot be written", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.updateFails)
            failOn(QStringLiteral("ChartImage"), QStringLiteral("UPDATE"));
        FakeImageControl image("new image");
        FakeAnnotationControl annot("new");
        image.failSave = c.imageFails;
        annot.failSave = c.annotFails;
        EXPECT_FALSE(clsProgressData::SavePictureNew(db(), key, image, annot));
        EXPECT_EQ(row(key), before);
    }
}

TEST_F(ChartImagesTest, SaveOfAKeyWithoutRowIsFalse) {
    FakeImageControl image("new image");
    FakeAnnotationControl annot("new");
    // No row has key 4242, since the table starts empty.
    EXPECT_FALSE(clsProgressData::SavePictureNew(db(), 4242, image, annot));
    QTemporaryDir dir;
    EXPECT_FALSE(
        clsProgressData::SavePictureNewFile(db(), 4242, dir.filePath(QStringLiteral("x")), annot));
    // A save to a missing key must not insert a row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ChartImage")).toInt(), 0);
}

TEST_F(ChartImagesTest, FileVariantsMoveTheImageBytesUnchanged) {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("scan.jpg"));
    // The length is given explicitly because the data holds NUL bytes, which would cut off a plain
    // C string.
    const QByteArray bytes("\xff\xd8\x00\x01 scan \x00\xff\xd9", 14);
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const qint32 key = clsProgressData::AddPictureNew(db(), 7, kDay);
    FakeAnnotationControl annot("marks");
    ASSERT_TRUE(clsProgressData::SavePictureNewFile(db(), key, source, annot));

    const QString target = dir.filePath(QStringLiteral("out.jpg"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The old target is longer than the image, so an exact match afterwards shows the file was
        // truncated, not partly overwritten.
        f.write("an older and longer file that is replaced");
    }
    FakeAnnotationControl shownNotes;
    qint32 imageSize = 0, annotSize = 0;
    ASSERT_TRUE(
        clsProgressData::LoadPictureNewFile(db(), key, target, imageSize, shownNotes, annotSize));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    EXPECT_EQ(imageSize, bytes.size());
    EXPECT_EQ(shownNotes.content, QByteArray("marks"));

    // A source file that is missing stores nothing; a target that cannot be written is reported.
    FakeAnnotationControl other("other");
    EXPECT_FALSE(clsProgressData::SavePictureNewFile(
        db(), key, dir.filePath(QStringLiteral("missing.jpg")), other));
    // The annotation column still holds "marks", so the failed save stored neither part.
    EXPECT_EQ(row(key)[1], QStringLiteral("marks"));
    // The target's folder does not exist, so the image file cannot be written.
    EXPECT_FALSE(clsProgressData::LoadPictureNewFile(
        db(), key, dir.filePath(QStringLiteral("no/such/folder/out.jpg")), imageSize, shownNotes,
        annotSize));
}

// ---------------------------------------------------------------------------------------------
// Period finders. Each image's bytes name it, so the control shows which one was chosen.

struct PeriodCase {
    const char* name;
    // Index i in this list becomes the "#i" suffix in that image's bytes.
    QStringList dates; // images of patient 7, inserted in this order
    QString start, end;
    // The first ten characters of each expected value are the date the finder must report.
    QString first, last; // the chosen image: its bytes "<date>#<n>" (n: insert position)
};

class PeriodFinderTest : public ChartImagesTest,
                         public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(PeriodFinderTest, ChoosesTheImageOfThePeriod) {
    const PeriodCase& c = GetParam();
    // Another patient's image sits on the start date and must never be picked.
    addImage(8, c.start, blob("other patient"), noBlob()); // never chosen
    for (int i = 0; i < c.dates.size(); ++i)
        addImage(7, c.dates[i],
                 QString(c.dates[i] + QLatin1Char('#') + QString::number(i)).toUtf8(), noBlob());
    const QDate start = QDate::fromString(c.start, Qt::ISODate);
    const QDate end = QDate::fromString(c.end, Qt::ISODate);
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first" : "last");
        FakeImageControl image;
        FakeAnnotationControl annot;
        QDate target;
        qint32 imageSize = 0, annotSize = 0;
        const int result =
            first ? clsProgressData::GetPictureNewFirstPeriod(db(), 7, start, end, target, image,
                                                              imageSize, annot, annotSize)
                  : clsProgressData::GetPictureNewLastPeriod(db(), 7, start, end, target, image,
                                                             imageSize, annot, annotSize);
        const QString expected = first ? c.first : c.last;
        EXPECT_EQ(result, 1);
        EXPECT_EQ(QString::fromUtf8(image.content), expected);
        // The reported date is the chosen image's date, e.g. "2005-05-03" for "2005-05-03#1".
        EXPECT_EQ(target.toString(Qt::ISODate), expected.left(10));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Images, PeriodFinderTest,
    ::testing::Values(PeriodCase{"NoneInsideTakesTheNearestOutside",
                                 {QStringLiteral("2005-05-10"), QStringLiteral("2005-05-03")},
                                 QStringLiteral("2005-05-05"),
                                 QStringLiteral("2005-05-08"),
                                 QStringLiteral("2005-05-03#1"),
                                 QStringLiteral("2005-05-10#0")},
                      PeriodCase{"SameDateInsideOrderedByKey",
                                 {QStringLiteral("2005-05-06"), QStringLiteral("2005-05-06")},
                                 QStringLiteral("2005-05-05"),
                                 QStringLiteral("2005-05-08"),
                                 QStringLiteral("2005-05-06#0"),
                                 QStringLiteral("2005-05-06#1")},
                      PeriodCase{"AllAfterThePeriod",
                                 {QStringLiteral("2005-05-12"), QStringLiteral("2005-05-10")},
                                 QStringLiteral("2005-05-01"),
                                 QStringLiteral("2005-05-05"),
                                 QStringLiteral("2005-05-10#1"),
                                 QStringLiteral("2005-05-10#1")},
                      PeriodCase{"AllBeforeThePeriod",
                                 {QStringLiteral("2005-04-01"), QStringLiteral("2005-04-03")},
                                 QStringLiteral("2005-05-01"),
                                 QStringLiteral("2005-05-05"),
                                 QStringLiteral("2005-04-03#1"),
                                 QStringLiteral("2005-04-03#1")},
                      PeriodCase{"BothEndsIncluded",
                                 {QStringLiteral("2005-04-30"), QStringLiteral("2005-05-01"),
                                  QStringLiteral("2005-05-05"), QStringLiteral("2005-05-06")},
                                 QStringLiteral("2005-05-01"),
                                 QStringLiteral("2005-05-05"),
                                 QStringLiteral("2005-05-01#1"),
                                 QStringLiteral("2005-05-05#2")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChartImagesTest, FindersWithNothingToShow) {
    FakeImageControl image("shown");
    FakeAnnotationControl annot;
    qint32 imageSize = 0, annotSize = 0;
    const QDate untouched(2001, 1, 1);
    // A date no finder would set, so the checks can tell whether target was written.
    QDate target = untouched;
    // No image at all.
    EXPECT_EQ(clsProgressData::GetPictureNewFirstPeriod(db(), 7, kDay, kDay, target, image,
                                                        imageSize, annot, annotSize),
              0);
    EXPECT_EQ(target, untouched);

    // The chosen row has no image: 0, with the date set.
    addImage(7, QStringLiteral("2005-05-03"), QByteArray(""), noBlob());
    EXPECT_EQ(clsProgressData::GetPictureNewLastPeriod(db(), 7, kDay, kDay, target, image,
                                                       imageSize, annot, annotSize),
              0);
    EXPECT_EQ(target, kDay);
    // The control keeps its earlier bytes when the chosen row has no image.
    EXPECT_EQ(image.content, QByteArray("shown"));

    // The images cannot be read.
    run(QStringLiteral("DROP TABLE ChartImage"));
    // Reset so the check below shows that a read failure leaves the date alone.
    target = untouched;
    EXPECT_EQ(clsProgressData::GetPictureNewFirstPeriod(db(), 7, kDay, kDay, target, image,
                                                        imageSize, annot, annotSize),
              -1);
    EXPECT_EQ(clsProgressData::GetPictureNewLastPeriod(db(), 7, kDay, kDay, target, image,
                                                       imageSize, annot, annotSize),
              -1);
    EXPECT_EQ(target, untouched);
}

} // namespace
