/*
 * Tests the transfers between a record's binary field and a picture box, an image control, an
 * annotation control or a file. Each transfer writes the field when the mode is "Save" and reads
 * from it when the mode is "Open", returning 0 on success and 1 on failure. Fakes play the
 * controls: the picture box keeps a QImage, the file control writes and reads its bytes unchanged
 * and can be made to stop halfway, and a planting control lets a test act inside the transfer's
 * temporary folder while the transfer runs. libzip builds the archives that Open reads and
 * inspects those that PictureBoxBlob stores. The fixture's TearDown checks that no transfer left
 * anything named ~~~PIC in the home folder.
 */
#include "startup/modLongBinary.h"
#include "platform/SqlUtil.h"
#include "startup/AnnotationControl.h"
#include "startup/ImageControl.h"
#include "startup/PictureBox.h"
#include "support/PlantedObjects.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

#include <functional>
#include <unistd.h>
#include <utility>

namespace {

class FakePictureBox : public PictureBox {
public:
    // The field is public so a test can set the image a Save takes and read back the image an Open
    // delivered.
    QImage picture;
    QImage image() const override { return picture; }
    void setPicture(const QImage& p) override { picture = p; }
};

// Saves and loads its "image" as plain bytes; can be told to fail after writing half a file.
class FakeFileControl : public ImageControl, public AnnotationControl {
public:
    // Holds what saveToFile writes, and is replaced by what loadFromFile reads.
    QByteArray content;
    // When set, saveToFile writes only the first content.size()/2 bytes and returns false, leaving
    // a partial file. For example, a 35-byte content leaves a 17-byte file.
    bool failSave = false;
    // Set by both calls before opening the file, so it stays empty only when neither call ran.
    // Tests use it to check the temporary file names and to prove that an unrecognised mode never
    // reached the control.
    QString lastPath;
    bool saveToFile(const QString& path) override {
        lastPath = path;
        QFile f(path);
        // WriteOnly truncates an existing file, so the written bytes replace anything already
        // there. A failed open returns false before anything is written.
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(failSave ? content.left(content.size() / 2) : content);
        return !failSave;
    }
    bool loadFromFile(const QString& path) override {
        lastPath = path;
        QFile f(path);
        // When the open fails, content keeps its old bytes.
        if (!f.open(QIODevice::ReadOnly))
            return false;
        content = f.readAll();
        return true;
    }
};

QImage samplePicture() {
    // Each channel is derived from the pixel's coordinates, so a lost or shifted row shows up in a
    // comparison. The highest values stay within a byte: x*6 reaches 216, y*11 reaches 220 and
    // (x+y)*3 reaches 168.
    QImage image(37, 21, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 11, (x + y) * 3));
    return image;
}

// Builds a one-field record named Picture1 of byte-array type. The default value is a null
// QVariant of that type, so a call without an argument gives a Null field.
QSqlRecord pictureRow(const QVariant& value = QVariant(QMetaType::fromType<QByteArray>())) {
    QSqlRecord rs;
    rs.append(QSqlField(QStringLiteral("Picture1"), QMetaType::fromType<QByteArray>()));
    rs.setValue(0, value);
    return rs;
}

// A ZIP archive with the given members.
QByteArray makeZip(const QList<std::pair<QString, QByteArray>>& members) {
    // libzip writes the archive to a path, so the archive is built in a temporary folder and read
    // back as bytes. zip_source_buffer is given 0 as its last argument, so it borrows each
    // member's bytes, which stay alive in the caller's list until zip_close writes them. Failures
    // are recorded as test failures, not thrown.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("a.zip")));
    int error = 0;
    zip_t* za = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(za, nullptr);
    for (const auto& [name, bytes] : members) {
        zip_source_t* src = zip_source_buffer(za, bytes.constData(), bytes.size(), 0);
        EXPECT_GE(zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8), 0);
    }
    EXPECT_EQ(zip_close(za), 0);
    QFile f(dir.filePath(QStringLiteral("a.zip")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

struct Member {
    QString name;
    // Holds the compression method reported by zip_stat; the round-trip test compares it with
    // ZIP_CM_DEFLATE.
    int method;
    QByteArray bytes;
};

// Opens the archive from memory. When the open fails, the source is freed here and an empty list
// is returned along with a test failure; when it succeeds, zip_close releases the archive.
QList<Member> readZip(const QByteArray& archive) {
    QList<Member> out;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(archive.constData(), archive.size(), 0, &error);
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &error);
    if (!za) {
        zip_source_free(src);
        ADD_FAILURE() << "not a ZIP archive";
        return out;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, i, 0, &st);
        // The buffer is sized by st.size, the member's uncompressed size, so each member is read
        // whole.
        QByteArray bytes(static_cast<qsizetype>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(za, i, 0);
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        out.append({QString::fromUtf8(st.name), st.comp_method, bytes});
    }
    zip_close(za);
    return out;
}

class LongBinaryTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Every transfer removed its private temporary folder.
        EXPECT_TRUE(QDir(home.path())
                        .entryList({QStringLiteral("~~~PIC*")}, QDir::AllEntries | QDir::Hidden)
                        .isEmpty());
    }
    // Each transfer's temporary folder is created under this home folder; the planting test finds
    // it there.
    TempHome home;
};

} // namespace

// Save must store a ZIP holding a single deflated member named ~pictre.tmp, which starts with the
// BMP signature "BM". The field is named in lower case, yet Save still finds Picture1.
TEST_F(LongBinaryTest, PictureRoundTripThroughAField) {
    FakePictureBox box;
    box.picture = samplePicture();
    QSqlRecord rs = pictureRow();
    ASSERT_EQ(
        modLongBinary::PictureBoxBlob(rs, QStringLiteral("picture1"), box, QStringLiteral("Save")),
        0);
    const QByteArray stored = rs.value(0).toByteArray();
    const QList<Member> members = readZip(stored);
    ASSERT_EQ(members.size(), 1);
    EXPECT_EQ(members[0].name, QStringLiteral("~pictre.tmp"));
    EXPECT_EQ(members[0].method, ZIP_CM_DEFLATE);
    EXPECT_TRUE(members[0].bytes.startsWith("BM"));

    // Through the clinic's table and back.
    TempDatabase db(QStringLiteral("data/schema/master.sql"));
    // The stored bytes go through a real table of the master schema and come back in a query row,
    // which is then opened into a fresh picture box.
    ASSERT_TRUE(SqlUtil::exec(
        db.db(),
        QStringLiteral("INSERT INTO DetailPicture (Customer_PK, TxDate, Picture1) VALUES (?,?,?)"),
        {7, QStringLiteral("2005-03-02"), rs.value(QStringLiteral("Picture1"))}));
    QSqlQuery q(db.db());
    ASSERT_TRUE(SqlUtil::select(q, QStringLiteral("SELECT * FROM DetailPicture")));
    ASSERT_TRUE(q.next());
    QSqlRecord row = q.record();
    FakePictureBox shown;
    ASSERT_EQ(modLongBinary::PictureBoxBlob(row, QStringLiteral("Picture1"), shown,
                                            QStringLiteral("Open")),
              0);
    // The loaded image is converted to RGB32 first, since the decoded BMP may come back in another
    // format.
    EXPECT_EQ(shown.picture.convertToFormat(QImage::Format_RGB32), box.picture);
}

// Open takes the member by its last name component, in any letter case, and needs the name
// ~pictre.tmp. A different name, another extension or bytes that are not an image all return 1 and
// leave the picture as it was.
TEST_F(LongBinaryTest, OpenTakesTheTmpMemberWithoutItsFolders) {
    // The BMP bytes are built in memory so each case can place them under a different member name.
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    samplePicture().save(&buffer, "BMP");
    const struct {
        const char* name;
        QList<std::pair<QString, QByteArray>> members;
        qint16 result;
    } cases[] = {
        {"member under a folder path", {{QStringLiteral("pics/old/~pictre.tmp"), bmp}}, 0},
        {"member in upper case", {{QStringLiteral("~PICTRE.TMP"), bmp}}, 0},
        {"member with another name", {{QStringLiteral("picture.tmp"), bmp}}, 1},
        {"member not .tmp", {{QStringLiteral("~pictre.bmp"), bmp}}, 1},
        {"member that reaches outside", {{QStringLiteral("../../~pictre.tmp"), bmp}}, 0},
        {"not an image", {{QStringLiteral("~pictre.tmp"), QByteArray("plain text")}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSqlRecord rs = pictureRow(makeZip(c.members));
        FakePictureBox box;
        box.picture = QImage(2, 2, QImage::Format_RGB32);
        box.picture.fill(Qt::red);
        const QImage before = box.picture;
        EXPECT_EQ(modLongBinary::PictureBoxBlob(rs, QStringLiteral("Picture1"), box,
                                                QStringLiteral("Open")),
                  c.result);
        if (c.result == 0)
            EXPECT_EQ(box.picture.convertToFormat(QImage::Format_RGB32), samplePicture());
        else
            EXPECT_EQ(box.picture, before); // a failed transfer leaves the picture alone
    }
    // The member whose path climbs out with ../ opens the picture, yet nothing may be written one
    // folder above the home folder.
    EXPECT_FALSE(QFileInfo::exists(QDir(home.path()).filePath(QStringLiteral("../~pictre.tmp"))));
}

// Modes in lower case, in upper case or empty all return 0 and do nothing. The field keeps its old
// bytes, the picture and the control's content are unchanged, and lastPath stays empty because
// neither saveToFile nor loadFromFile ran. Only the exact words "Save" and "Open" start a
// transfer.
TEST_F(LongBinaryTest, ModeIsComparedExactly) {
    const QByteArray old("old bytes");
    FakePictureBox box;
    box.picture = samplePicture();
    FakeFileControl control;
    control.content = "new bytes";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.bin"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("file bytes");
    f.close();
    for (const QString& mode :
         {QStringLiteral("save"), QStringLiteral("open"), QStringLiteral("SAVE"), QString()}) {
        SCOPED_TRACE(mode.toStdString());
        QSqlRecord rs = pictureRow(old);
        EXPECT_EQ(modLongBinary::PictureBoxBlob(rs, QStringLiteral("Picture1"), box, mode), 0);
        EXPECT_EQ(modLongBinary::ImageControlBlob(rs, QStringLiteral("Picture1"), control, mode),
                  0);
        EXPECT_EQ(modLongBinary::AnnotationBlob(rs, QStringLiteral("Picture1"), control, mode), 0);
        EXPECT_EQ(modLongBinary::FileBlob(rs, QStringLiteral("Picture1"), file, mode), 0);
        EXPECT_EQ(rs.value(0).toByteArray(), old);
        EXPECT_EQ(box.picture, samplePicture());
        EXPECT_EQ(control.content, QByteArray("new bytes"));
        EXPECT_TRUE(control.lastPath.isEmpty());
    }
}

TEST_F(LongBinaryTest, ControlsAndFilesRoundTrip) {
    FakeFileControl image;
    // The length is given as 9 because the literal starts with a zero byte, which would end a
    // plain C string at once.
    image.content = QByteArray("\x00\x01image\xff", 9);
    QSqlRecord rs = pictureRow();
    ASSERT_EQ(modLongBinary::ImageControlBlob(rs, QStringLiteral("Picture1"), image,
                                              QStringLiteral("Save")),
              0);
    // An image control's Save stores the control's file bytes as they are, without a ZIP, so the
    // leading zero byte and the 0xff byte survive.
    EXPECT_EQ(rs.value(0).toByteArray(), image.content);
    EXPECT_TRUE(image.lastPath.endsWith(QStringLiteral("/~ixpImg.tmp")));
    FakeFileControl loaded;
    ASSERT_EQ(modLongBinary::ImageControlBlob(rs, QStringLiteral("Picture1"), loaded,
                                              QStringLiteral("Open")),
              0);
    EXPECT_EQ(loaded.content, image.content);

    FakeFileControl annotation;
    annotation.content = "notes";
    ASSERT_EQ(modLongBinary::AnnotationBlob(rs, QStringLiteral("Picture1"), annotation,
                                            QStringLiteral("Save")),
              0);
    EXPECT_TRUE(annotation.lastPath.endsWith(QStringLiteral("/~nxpImg.tmp")));
    // The annotation Save overwrites the field, so "notes" is what the file transfers below read.
    EXPECT_EQ(rs.value(0).toByteArray(), QByteArray("notes"));

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.dat"));
    QFile existing(target);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("a longer file that is replaced");
    existing.close();
    // Open replaces the 30-byte file entirely with the 5 bytes "notes", with no tail of the old
    // content left behind.
    ASSERT_EQ(
        modLongBinary::FileBlob(rs, QStringLiteral("Picture1"), target, QStringLiteral("Open")), 0);
    QFile check(target);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("notes"));
    // Save reads the file back into a fresh Null field, which closes the round trip.
    QSqlRecord copy = pictureRow();
    ASSERT_EQ(
        modLongBinary::FileBlob(copy, QStringLiteral("Picture1"), target, QStringLiteral("Save")),
        0);
    EXPECT_EQ(copy.value(0).toByteArray(), QByteArray("notes"));
}

// Every failing Save returns 1 and leaves the field's old bytes in place. In particular, the half
// file that the failing control writes must never reach the field.
TEST_F(LongBinaryTest, FailedTransferLeavesTheFieldAsItWas) {
    const QByteArray old("previous picture");
    QTemporaryDir dir;
    FakeFileControl failing;
    failing.content = "a picture that is only half written";
    failing.failSave = true;
    // A default QImage is null, so this picture box has nothing to save.
    FakePictureBox empty; // no picture to save
    const struct {
        const char* name;
        std::function<qint16(QSqlRecord&)> call;
    } cases[] = {
        {"image control fails after writing part of its file",
         [&](QSqlRecord& rs) {
             return modLongBinary::ImageControlBlob(rs, QStringLiteral("Picture1"), failing,
                                                    QStringLiteral("Save"));
         }},
        {"annotation control fails",
         [&](QSqlRecord& rs) {
             return modLongBinary::AnnotationBlob(rs, QStringLiteral("Picture1"), failing,
                                                  QStringLiteral("Save"));
         }},
        {"picture box without a picture",
         [&](QSqlRecord& rs) {
             return modLongBinary::PictureBoxBlob(rs, QStringLiteral("Picture1"), empty,
                                                  QStringLiteral("Save"));
         }},
        {"missing file",
         [&](QSqlRecord& rs) {
             return modLongBinary::FileBlob(rs, QStringLiteral("Picture1"),
                                            dir.filePath(QStringLiteral("none")),
                                            QStringLiteral("Save"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSqlRecord rs = pictureRow(old);
        EXPECT_EQ(c.call(rs), 1);
        EXPECT_EQ(rs.value(0).toByteArray(), old);
    }

    // Open of a Null field, or of a field the row does not have, fails without touching anything.
    FakePictureBox box;
    // A Null field cannot be opened: the picture box stays empty, and FileBlob must not create the
    // target file.
    QSqlRecord nullRow = pictureRow();
    EXPECT_EQ(modLongBinary::PictureBoxBlob(nullRow, QStringLiteral("Picture1"), box,
                                            QStringLiteral("Open")),
              1);
    EXPECT_EQ(modLongBinary::FileBlob(nullRow, QStringLiteral("Picture1"),
                                      dir.filePath(QStringLiteral("n")), QStringLiteral("Open")),
              1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("n"))));
    QSqlRecord rs = pictureRow(old);
    box.picture = samplePicture();
    // The record has no Picture2 field, so the Save fails and the existing Picture1 stays as it
    // was.
    EXPECT_EQ(
        modLongBinary::PictureBoxBlob(rs, QStringLiteral("Picture2"), box, QStringLiteral("Save")),
        1);
    EXPECT_EQ(rs.value(0).toByteArray(), old);
}

namespace {

// A control that, while the transfer has its temporary folder, lets a neighbour plant links
// there: the folder is shared ground in the component's folder.
// The neighbour's folder, entry by entry, as text a failure shows.
std::string stateText(const std::map<QString, QString>& state) {
    // std::map iterates in name order, so two snapshots of the same folder give the same string
    // and can be compared directly.
    QStringList out;
    for (const auto& [name, entry] : state)
        out << name + QLatin1Char('=') + entry;
    return out.join(QStringLiteral("; ")).toStdString();
}

class PlantingControl : public FakeFileControl {
public:
    // Runs while the transfer's temporary folder exists, before the control writes or reads its
    // file.
    std::function<void()> plant;
    bool saveToFile(const QString& path) override {
        if (plant)
            plant();
        return FakeFileControl::saveToFile(path);
    }
    bool loadFromFile(const QString& path) override {
        if (plant)
            plant();
        return FakeFileControl::loadFromFile(path);
    }
};

} // namespace

// Clearing the temporary folder at the end of a transfer removes the transfer's own names and
// never reaches through a link: a link planted inside the folder, or put in the folder's own
// place, to a neighbour's folder of files leaves every file of that folder as it was.
TEST_F(LongBinaryTest, ClearingTheTemporaryFolderNeverReachesThroughALink) {
    // In the first kind of case, links to the neighbour's folder and to one of its files are
    // planted inside the transfer's folder. In the second kind, the real folder is moved aside and
    // a link to the neighbour's folder takes its path. Either way the neighbour's files must stay
    // byte for byte and mode for mode as they were.
    enum class Plant { LinksInside, FolderReplacedByALink };
    const struct {
        const char* what;
        Plant plant;
        bool save;
        qint16 result; // the folder's own place taken by a link fails the transfer
    } cases[] = {
        {"links inside the folder, Save", Plant::LinksInside, true, 0},
        {"links inside the folder, Open", Plant::LinksInside, false, 0},
        {"the folder replaced by a link, Save", Plant::FolderReplacedByALink, true, 1},
        {"the folder replaced by a link, Open", Plant::FolderReplacedByALink, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        planted::Victim victim;
        const std::string before = stateText(victim.state());
        QString folder; // the transfer's temporary folder, as the neighbour finds it
        QString moved;
        PlantingControl control;
        control.content = "the chart picture";
        control.plant = [&] {
            const QStringList made =
                QDir(home.path())
                    .entryList({QStringLiteral("~~~PIC-*")},
                               QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
            // An ASSERT inside the lambda returns only from the lambda, so folder stays empty and
            // the check after the transfer reports it.
            ASSERT_EQ(made.size(), 1);
            folder = QDir(home.path()).filePath(made.first());
            const QByteArray target = QFile::encodeName(victim.folder());
            if (c.plant == Plant::LinksInside) {
                ASSERT_EQ(::symlink(target.constData(),
                                    QFile::encodeName(folder + "/neighbour").constData()),
                          0);
                // This link's name differs from the transfer's own ~ixpImg.tmp only in its
                // extension, so the transfer's clean-up meets it among its own names.
                ASSERT_EQ(::symlink(QFile::encodeName(victim.file()).constData(),
                                    QFile::encodeName(folder + "/~ixpImg.lnk").constData()),
                          0);
            } else {
                moved = folder + QStringLiteral("-moved");
                ASSERT_TRUE(QDir().rename(folder, moved));
                ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(folder).constData()), 0);
            }
        };
        const QByteArray old("the field before");
        // For Save the field starts with different bytes, so the check below can tell whether it
        // was written; for Open it already holds the content to load.
        QSqlRecord rs = pictureRow(c.save ? QVariant(old) : QVariant(control.content));
        const QString mode = c.save ? QStringLiteral("Save") : QStringLiteral("Open");
        EXPECT_EQ(modLongBinary::ImageControlBlob(rs, QStringLiteral("Picture1"), control, mode),
                  c.result);
        ASSERT_FALSE(folder.isEmpty());

        // Every file of the neighbour's folder is there, with its bytes and modes.
        EXPECT_EQ(stateText(victim.state()), before);
        if (c.save) {
            // A successful Save stores the control's content, and a failed one keeps the old
            // bytes.
            EXPECT_EQ(rs.value(0).toByteArray(), c.result == 0 ? control.content : old);
        }
        if (c.plant == Plant::LinksInside) {
            // The transfer's folder went with its names, the links among them.
            EXPECT_FALSE(QFileInfo::exists(folder));
            EXPECT_FALSE(QFileInfo(folder).isSymLink());
        } else {
            // The link in the folder's place is the neighbour's; the real folder was emptied.
            EXPECT_TRUE(QFileInfo(folder).isSymLink());
            EXPECT_TRUE(QDir(moved).isEmpty())
                << QDir(moved)
                       .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                       .join(' ')
                       .toStdString();
            // The test removes the link itself and the emptied folder, so that TearDown finds no
            // ~~~PIC entry left.
            QFile::remove(folder);
            QDir().rmdir(moved);
        }
    }
}
