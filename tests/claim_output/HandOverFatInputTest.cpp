// The EDI client's input folder on a FAT image through fusefat: the claim files are each written
// in one go into room the disk gave before the claim is recorded, so what fusefat loses of a file
// it had closed is never asked of it. A FAT16 disk tells its free room and takes whole sets; a
// FAT32 disk through fusefat tells no size at all (0 blocks), so the room of a set cannot be
// counted there: the hand-over is refused before recording, naming why, the folder and who acts.
#include "ClaimOutputFixture.h"
#include "claim_output/HandOver.h"
#include "claim_output/SamFileSet.h"
#include "support/FatDisk.h"

#include <QDir>
#include <QTemporaryDir>

#include <map>

using namespace claimtest;

namespace {

using Snapshot = std::map<QString, QByteArray>;

const QStringList kMedlog = {"10100001", "NULL", QStringLiteral("2004년 11월 보험 원청구")};

// What the EDI client sees in a folder: every entry that is not hidden, with its bytes.
Snapshot snapshot(const QString& folder) {
    Snapshot out;
    for (const QFileInfo& e :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
        out[e.fileName()] = e.isDir() ? QByteArray("<folder>") : readFile(e.filePath());
    return out;
}

QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

TEST(HandOverFatInput, AFat16FolderTakesWholeSetsAndAFat32OneIsRefusedNamingWhy) {
    QTemporaryDir dir;
    const QString database = makeSmallClaim(dir.filePath(QStringLiteral("2004110012BOHUMWON.MDB")));
    const QString dictionary = dir.filePath(QStringLiteral("EDIDICT060.MDB"));
    ASSERT_TRUE(SamDictionary::create(dictionary));
    QMap<QString, qint64> fileBytes;
    QString cause;
    {
        Db db(database);
        ASSERT_TRUE(SamFileSet::SetSizes(db.db(), dictionary, fileBytes, &cause))
            << cause.toStdString();
    }
    const QString reference = dir.filePath(QStringLiteral("reference"));
    ASSERT_TRUE(QDir().mkpath(reference));
    ASSERT_TRUE(SamFileSet::WriteSet(database, dictionary, reference, kMedlog, {}, nullptr, &cause))
        << cause.toStdString();
    const Snapshot expected = snapshot(reference);

    const struct {
        const char* name;
        int fatBits;
        qint64 imageBytes;
        bool takes;
    } disks[] = {{"FAT16", 16, 32 << 20, true}, {"FAT32", 32, 64 << 20, false}};
    for (const auto& d : disks) {
        SCOPED_TRACE(d.name);
        FatDisk::Options options;
        options.fatBits = d.fatBits;
        options.imageBytes = d.imageBytes;
        FatDisk disk(options);
        if (!disk.mounted())
            GTEST_SKIP() << "no FAT disk can be mounted here (fusefat, mkfs.vfat, /dev/fuse)";
        const QString input = disk.file(QStringLiteral("GEN_IN"));
        ASSERT_TRUE(QDir().mkpath(input));
        // Twice: a second set goes over the first one, as the next month's claim does.
        for (int run = 0; run < (d.takes ? 2 : 1); ++run) {
            SCOPED_TRACE(run);
            cause.clear();
            {
                SamFileSet::HandOver handOver;
                ASSERT_TRUE(handOver.Take(input, QString(), &cause)) << cause.toStdString();
                SamFileSet::HandOver::Shortage shortage = SamFileSet::HandOver::Shortage::None;
                const bool room = handOver.CheckRoom(fileBytes, QString(), 0, &cause, &shortage);
                EXPECT_EQ(room, d.takes) << cause.toStdString();
                if (room) {
                    EXPECT_TRUE(
                        handOver.WriteSet(database, dictionary, kMedlog, {}, nullptr, &cause))
                        << cause.toStdString();
                } else {
                    EXPECT_EQ(shortage, SamFileSet::HandOver::Shortage::InputFolder);
                    EXPECT_EQ(cause,
                              QStringLiteral("KTEDI 입력 폴더가 있는 디스크가 남은 공간을 알려 "
                                             "주지 않아 청구 파일이 들어갈 자리를 셀 수 "
                                             "없습니다. 병원 전산 담당자가 KTEDI 입력 폴더를 "
                                             "남은 공간을 알려 주는 디스크로 옮긴 뒤에 다시 "
                                             "진행하십시오: %1")
                                  .arg(input));
                }
            }
            if (d.takes)
                EXPECT_EQ(snapshot(input), expected);
            else
                EXPECT_EQ(namesIn(input).join(QLatin1Char(' ')), QString())
                    << "the refusal leaves nothing there";
        }
    }
}
