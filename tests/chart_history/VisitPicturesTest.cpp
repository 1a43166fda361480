/*
 * These tests cover how clsProgressData keeps visit pictures for patient 7 in DetailPicture rows
 * keyed by Customer_PK and TxDate, where each PictureN column is one slot. AddPicture must make
 * the date's row first. SaveProgressPicture then writes an archive into one slot, and
 * LoadProgressPicture reads it back into a FakePictureBox. The fixture's scalar, run, insert and
 * failOn reach the database directly to seed rows, blank slots or make statements fail. Each test
 * checks both the returned flag and what the table holds afterwards.
 */
#include "ChartHistoryFixture.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <zip.h>

namespace {

const QDate kDay(2005, 3, 2);

// The blue channel is the shade, so shades 40 and 200 give different pictures. Red peaks at
// 22*9=198 and green at 16*13=208, so neither overflows 255.
QImage samplePicture(int shade) {
    QImage image(23, 17, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 9, y * 13, shade));
    return image;
}

// The box is filled with this before a load, so a failed load can be shown to leave the box
// untouched.
QImage redSquare() {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

// A ZIP archive with one member of the given name.
QByteArray makeZip(const QString& member, const QByteArray& bytes) {
    // zip_open needs a path, so the archive is built in a temporary file and its bytes are read
    // back before dir removes it. With freep 0, libzip does not free bytes, and zip_close reads
    // them while the caller still owns them.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("a.zip")));
    int error = 0;
    zip_t* za = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(za, nullptr);
    zip_source_t* src = zip_source_buffer(za, bytes.constData(), bytes.size(), 0);
    EXPECT_GE(zip_file_add(za, member.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8), 0);
    EXPECT_EQ(zip_close(za), 0);
    QFile f(dir.filePath(QStringLiteral("a.zip")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

class VisitPicturesTest : public ChartHistoryTest {
protected:
    // This reads slot n of patient 7's first row by primary key. The result is null when nothing
    // was ever written there.
    QVariant slot(int n) {
        return scalar(QStringLiteral("SELECT Picture%1 FROM DetailPicture WHERE Customer_PK=7 "
                                     "ORDER BY DetailPicture_PK LIMIT 1")
                          .arg(n));
    }
    // Saves a picture into slot 2 of patient 7's visit.
    void saveSample(int shade) {
        FakePictureBox box;
        box.picture = samplePicture(shade);
        ASSERT_TRUE(clsProgressData::SaveProgressPicture(db(), 7, kDay, 2, box));
    }
};

// A save with no row for the date fails and inserts nothing, so saving only updates a row that
// AddPicture made. The date is stored as ISO text.
TEST_F(VisitPicturesTest, SaveNeedsTheRowOfTheDate) {
    FakePictureBox box;
    box.picture = samplePicture(40);
    EXPECT_FALSE(clsProgressData::SaveProgressPicture(db(), 7, kDay, 2, box));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DetailPicture")).toInt(), 0);

    ASSERT_TRUE(clsProgressData::AddPicture(db(), 7, kDay));
    EXPECT_TRUE(clsProgressData::ExistPicture(db(), 7, kDay));
    EXPECT_FALSE(clsProgressData::ExistPicture(db(), 7, kDay.addDays(1)));
    EXPECT_TRUE(clsProgressData::SaveProgressPicture(db(), 7, kDay, 2, box));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TxDate FROM DetailPicture")).toString(),
              QStringLiteral("2005-03-02"));
}

TEST_F(VisitPicturesTest, SlotRoundTripLeavesOtherSlotsAlone) {
    ASSERT_TRUE(clsProgressData::AddPicture(db(), 7, kDay));
    saveSample(40);
    EXPECT_TRUE(slot(1).isNull());
    // The stored bytes begin with the ZIP signature, not raw image data.
    EXPECT_TRUE(slot(2).toByteArray().startsWith("PK")); // a ZIP archive

    FakePictureBox shown;
    ASSERT_TRUE(clsProgressData::LoadProgressPicture(db(), 7, kDay, 2, shown));
    EXPECT_EQ(shown.picture.convertToFormat(QImage::Format_RGB32), samplePicture(40));

    // Saving again replaces the slot's picture.
    saveSample(200);
    ASSERT_TRUE(clsProgressData::LoadProgressPicture(db(), 7, kDay, 2, shown));
    EXPECT_EQ(shown.picture.convertToFormat(QImage::Format_RGB32), samplePicture(200));
}

TEST_F(VisitPicturesTest, EmptyOrMissingSlotsLoadNothing) {
    ASSERT_TRUE(clsProgressData::AddPicture(db(), 7, kDay));
    // zeroblob(0) makes slot 3 empty but not NULL, so the two cases below differ.
    run(QStringLiteral("UPDATE DetailPicture SET Picture3=zeroblob(0)"));
    // Slots 9 and -1 name columns the table does not have.
    const struct {
        const char* name;
        QDate day;
        int slot;
    } cases[] = {
        {"Null slot", kDay, 1},
        {"zero-length slot", kDay, 3},
        {"date without row", kDay.addDays(1), 1},
        {"slot the table lacks", kDay, 9},
        {"negative slot", kDay, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePictureBox box;
        box.picture = redSquare();
        // Every case must return false and keep the red marker in the box.
        EXPECT_FALSE(clsProgressData::LoadProgressPicture(db(), 7, c.day, c.slot, box));
        EXPECT_EQ(box.picture, redSquare());
    }
}

TEST_F(VisitPicturesTest, SaveIntoASlotTheTableLacksFails) {
    ASSERT_TRUE(clsProgressData::AddPicture(db(), 7, kDay));
    FakePictureBox box;
    box.picture = samplePicture(40);
    EXPECT_FALSE(clsProgressData::SaveProgressPicture(db(), 7, kDay, 9, box));
    EXPECT_FALSE(clsProgressData::SaveProgressPicture(db(), 7, kDay, -1, box));
}

// The row is written by hand with an archive whose member name carries a folder path and holds BMP
// bytes. The load must find the picture whatever the member is called.
TEST_F(VisitPicturesTest, StoredArchiveWithAFolderPathStillLoads) {
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    samplePicture(90).save(&buffer, "BMP");
    insert(QStringLiteral("INSERT INTO DetailPicture (Customer_PK, TxDate, Picture1) VALUES "
                          "(7, '2005-03-02', ?)"),
           {makeZip(QStringLiteral("C:/Velmora/~~~PIC/~pictre.tmp"), bmp)});
    FakePictureBox shown;
    ASSERT_TRUE(clsProgressData::LoadProgressPicture(db(), 7, kDay, 1, shown));
    EXPECT_EQ(shown.picture.convertToFormat(QImage::Format_RGB32), samplePicture(90));
}

TEST_F(VisitPicturesTest, FailedSavesLeaveTheStoredPicture) {
    ASSERT_TRUE(clsProgressData::AddPicture(db(), 7, kDay));
    saveSample(40);
    const QByteArray stored = slot(2).toByteArray();

    // A picture box with nothing to save: no picture can be made.
    FakePictureBox empty;
    // A box without a picture gives nothing to encode, so the stored slot stays byte for byte.
    EXPECT_FALSE(clsProgressData::SaveProgressPicture(db(), 7, kDay, 2, empty));
    EXPECT_EQ(slot(2).toByteArray(), stored);

    // The row cannot be written back: the caller learns it.
    failOn(QStringLiteral("DetailPicture"), QStringLiteral("UPDATE"));
    FakePictureBox box;
    box.picture = samplePicture(200);
    EXPECT_FALSE(clsProgressData::SaveProgressPicture(db(), 7, kDay, 2, box));
    EXPECT_EQ(slot(2).toByteArray(), stored);
}

TEST_F(VisitPicturesTest, DeleteRemovesEveryRowOfTheDate) {
    // Deleting when no row exists still counts as success. Both rows of kDay go, while the next
    // day's row stays.
    EXPECT_TRUE(clsProgressData::DeletePicture(db(), 7, kDay)); // nothing to delete
    ASSERT_TRUE(clsProgressData::AddPicture(db(), 7, kDay));
    ASSERT_TRUE(clsProgressData::AddPicture(db(), 7, kDay));
    ASSERT_TRUE(clsProgressData::AddPicture(db(), 7, kDay.addDays(1)));
    EXPECT_TRUE(clsProgressData::DeletePicture(db(), 7, kDay));
    EXPECT_FALSE(clsProgressData::ExistPicture(db(), 7, kDay));
    EXPECT_TRUE(clsProgressData::ExistPicture(db(), 7, kDay.addDays(1)));
}

TEST_F(VisitPicturesTest, DatabaseFailuresGiveFalse) {
    ASSERT_TRUE(clsProgressData::AddPicture(db(), 7, kDay));
    failOn(QStringLiteral("DetailPicture"), QStringLiteral("INSERT"));
    failOn(QStringLiteral("DetailPicture"), QStringLiteral("DELETE"));
    EXPECT_FALSE(clsProgressData::AddPicture(db(), 7, kDay));
    EXPECT_FALSE(clsProgressData::DeletePicture(db(), 7, kDay));
    // Once the table is dropped, each remaining call must report false.
    run(QStringLiteral("DROP TABLE DetailPicture"));
    EXPECT_FALSE(clsProgressData::ExistPicture(db(), 7, kDay));
    FakePictureBox box;
    box.picture = samplePicture(40);
    EXPECT_FALSE(clsProgressData::SaveProgressPicture(db(), 7, kDay, 1, box));
    EXPECT_FALSE(clsProgressData::LoadProgressPicture(db(), 7, kDay, 1, box));
}

} // namespace
