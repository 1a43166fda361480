// What a claim run asks of its folders: the component folder and EDI_DATA_060 (the folders an
// administrator's links lead to) may be written by no account but the clerk's and root.
#include "platform/ComponentHome.h"
#include "claim_build/ClaimWorkLock.h"
#include "platform/FileCause.h"
#include "platform/GuardedFolder.h"
#include "platform/SqlUtil.h"
#include "support/FatDisk.h"
#include "support/PlantedObjects.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Who may write the claim-data folder, as the table sets it up.
struct FolderCase {
    const char* name;
    mode_t mode;
    const char* owner; // account name; "" for the clerk
    const char* group; // group name; "" for the clerk's own group
    bool throughLink;  // EDI_DATA_060 is an administrator's link to the folder
    bool refused;
};

const FolderCase kFolderCases[] = {
    {"the clerk's alone", 0700, "", "", false, false},
    {"readable by all, written by the clerk", 0755, "", "", false, false},
    {"the clerk's alone, through a link", 0700, "", "", true, false},
    {"written by the clerk's own group", 0770, "", "", false, false},
    {"written by others", 0707, "", "", false, true},
    {"written by others, through a link", 0777, "", "", true, true},
    {"written by all, sticky", 01777, "", "", false, true},
    {"written by a group another account has as its own", 0770, "", "daemon", false, true},
    {"another account's", 0700, "daemon", "", false, true},
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class ClaimFolders : public ::testing::TestWithParam<FolderCase> {
protected:
    TempHome home;
};

} // namespace

TEST_P(ClaimFolders, AFolderOthersCanWriteIsRefusedNamingItAndItsPermissions) {
    const FolderCase& c = GetParam();
    if (::geteuid() != 0 && (*c.owner || *c.group))
        GTEST_SKIP() << "giving a folder to another account needs the superuser";
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (*c.owner) {
        const passwd* pw = ::getpwnam(c.owner);
        if (!pw)
            GTEST_SKIP() << "no account " << c.owner << " here";
        uid = pw->pw_uid;
    }
    if (*c.group) {
        const group* gr = ::getgrnam(c.group);
        if (!gr)
            GTEST_SKIP() << "no group " << c.group << " here";
        gid = gr->gr_gid;
    }
    const QString data = home.file(QStringLiteral("EDI_DATA_060"));
    const QString real = c.throughLink ? home.file(QStringLiteral("shared")) : data;
    ASSERT_TRUE(QDir().mkdir(real));
    if (c.throughLink) {
        ASSERT_TRUE(QFile::link(real, data));
    }
    ASSERT_EQ(::chown(QFile::encodeName(real).constData(), uid, gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), c.mode), 0);

    QString cause;
    EXPECT_EQ(ComponentHome::CheckClaimFolders(data, &cause), !c.refused) << cause.toStdString();
    if (!c.refused) {
        EXPECT_TRUE(cause.isEmpty());
        return;
    }
    // The folder as the clerk knows it, once, and its permissions as ls shows them.
    EXPECT_EQ(cause.count(data), 1) << cause.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_TRUE(cause.contains(QStringLiteral("다른 계정도 쓸 수 있는 폴더")))
        << cause.toStdString();
    EXPECT_TRUE(cause.endsWith(QLatin1Char(')')));
    EXPECT_FALSE(cause.contains(QStringLiteral("이(가)")));

    // Every claim run stops there, before its lock file or anything else is made; the folder's
    // permissions are left as the administrator set them.
    ClaimWorkLock lock(data);
    EXPECT_FALSE(lock.TryLock());
    EXPECT_FALSE(lock.HeldElsewhere());
    EXPECT_EQ(lock.RefusalMessage(), QStringList{cause});
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/EDITEMP.LCK")));
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
}

INSTANTIATE_TEST_SUITE_P(EveryOwnerAndMode, ClaimFolders, ::testing::ValuesIn(kFolderCases));

TEST(ClaimFolders, AComponentFolderOthersCanWriteIsRefusedToo) {
    TempHome home;
    const QString data = home.file(QStringLiteral("EDI_DATA_060"));
    ASSERT_TRUE(ComponentHome::makePrivateFolder(data));
    ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0777), 0);
    QString cause;
    EXPECT_FALSE(ComponentHome::CheckClaimFolders(data, &cause));
    EXPECT_TRUE(cause.contains(QStringLiteral(": ") + home.path() + QStringLiteral(" (drwxrwxrwx")))
        << cause.toStdString();
    ::chmod(QFile::encodeName(home.path()).constData(), 0700);
    EXPECT_TRUE(ComponentHome::CheckClaimFolders(data, &cause)) << cause.toStdString();
}

TEST(ClaimFolders, WhatIsNoFileWhereADatabaseOfTheRunBelongsIsRefusedAtTheStart) {
    // A link at a database's name is the module's to replace; a folder, FIFO or device is not.
    const struct {
        const char* name;
        bool folder;
    } places[] = {{"EDITEMP.MDB", true},
                  {"EDITEMP.MDB-wal", true},
                  {".2004110012BOHUMWON.MDB.making", true},
                  {".2004110012BOHUMWON.MDB.making-shm", false}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        TempHome home;
        const QString data = home.file(QStringLiteral("EDI_DATA_060"));
        ASSERT_TRUE(ComponentHome::makePrivateFolder(data));
        const QString path = data + QLatin1Char('/') + QLatin1String(place.name);
        if (place.folder)
            ASSERT_TRUE(QDir().mkdir(path));
        else
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QString cause;
        EXPECT_FALSE(ComponentHome::CheckClaimFolders(data, &cause));
        EXPECT_EQ(cause.count(path), 1) << cause.toStdString();
        EXPECT_TRUE(FileCause::IsPlaceProblem(cause));
        ClaimWorkLock lock(data);
        EXPECT_FALSE(lock.TryLock());
        EXPECT_EQ(lock.RefusalMessage(), QStringList{cause});
        EXPECT_EQ(FileCause::KindAt(path),
                  place.folder ? QStringLiteral("폴더") : QStringLiteral("FIFO"));
    }
}

// A link at a journal's name in EDI_DATA_060, whichever database's, is treated as a link at a
// clinic database's journal is: SQLite would write the transaction where it leads, so the run
// stops at its start naming it in the same words, and the link and what it leads to stay.
TEST(ClaimFolders, ALinkAtAJournalsNameStopsTheRunAndStays) {
    const struct {
        const char* name;
        bool refused;
    } places[] = {
        {"EDITEMP.MDB-journal", true},
        {"EDITEMP.MDB-wal", true},
        {"EDITEMP.MDB-shm", true},
        {"editemp.mdb-journal", true},
        {"2004110002BOHUMBO.MDB-journal", true},
        {"2004110002BOHUMBO.MDB-wal", true},
        {".2004110012BOHUMWON.MDB.making-journal", true},
        // The database's own name: a link there is the module's to replace as itself.
        {"EDITEMP.MDB", false},
        {".2004110012BOHUMWON.MDB.making", false},
        // No database's journal: the lock file is judged by the lock.
        {"EDITEMP.LCK", false},
    };
    for (const auto& place : places) {
        for (const planted::Object object : planted::kObjects) {
            if (!planted::isLink(object))
                continue;
            SCOPED_TRACE(std::string(place.name) + ": " + planted::nameOf(object));
            TempHome home;
            const QString data = home.file(QStringLiteral("EDI_DATA_060"));
            ASSERT_TRUE(ComponentHome::makePrivateFolder(data));
            const QString path = data + QLatin1Char('/') + QLatin1String(place.name);
            const planted::Victim victim;
            ASSERT_TRUE(planted::plant(object, path, false, victim));
            const auto before = victim.state();

            QString cause;
            EXPECT_EQ(ComponentHome::CheckClaimFolders(data, &cause), !place.refused)
                << cause.toStdString();
            if (place.refused) {
                EXPECT_EQ(cause, FileCause::NotAFile(path, QStringLiteral("심볼릭 링크")));
                // The words a link at edihistory.db-journal is refused with.
                const QString clinic = home.file(QStringLiteral("edihistory.db"));
                ASSERT_TRUE(QFile::link(victim.file(), clinic + QStringLiteral("-journal")));
                QString clinicCause;
                EXPECT_FALSE(SqlUtil::checkPlace(clinic, &clinicCause));
                EXPECT_EQ(QString(cause).replace(path, clinic + QStringLiteral("-journal")),
                          clinicCause);
                ClaimWorkLock lock(data);
                EXPECT_FALSE(lock.TryLock());
                EXPECT_EQ(lock.RefusalMessage(), QStringList{cause});
            }
            EXPECT_EQ(GuardedFolder::KindAt(path), GuardedFolder::Kind::Link);
            EXPECT_EQ(victim.state(), before);
        }
    }
}

// The clerk's own EDI_DATA_060 that others can write is made hers alone as a claim run opens it,
// and the run goes on; a folder an administrator's link leads to keeps its permissions and stops
// the run instead.
TEST(ClaimFolders, TheClerksOwnFolderOthersCanWriteIsMadeHersAloneAndUsed) {
    const struct {
        const char* name;
        mode_t mode;
        bool throughLink;
    } folders[] = {{"written by all", 0777, false},
                   {"written by all, sticky", 01777, false},
                   {"written by others", 0757, false},
                   {"written by all, through a link", 0777, true}};
    for (const auto& f : folders) {
        SCOPED_TRACE(f.name);
        TempHome home;
        const QString data = home.file(QStringLiteral("EDI_DATA_060"));
        const QString real = f.throughLink ? home.file(QStringLiteral("shared")) : data;
        ASSERT_TRUE(QDir().mkdir(real));
        if (f.throughLink) {
            ASSERT_TRUE(QFile::link(real, data));
        }
        ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), f.mode), 0);

        // As the wizard takes the claim work lock.
        EXPECT_TRUE(ComponentHome::makePrivateFolder(data));
        ClaimWorkLock lock(data);
        EXPECT_EQ(lock.TryLock(), !f.throughLink);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, f.throughLink ? f.mode : mode_t(0700));
    }
}

// A disk is judged by what it does, not by its mount's name: fusefat loses what is appended to a
// file of two or more whole clusters it had closed, on every cluster and FAT it was tried on, and
// is found so under its own name, through a link named fatfs and with "-o subtype=vfat". The
// check names the folder and the disk as the mount table names it, and a folder still to be made
// there is not made; the probe leaves nothing. Clusters of 64 KiB on FAT32 are left out: fusefat
// ends there at the first such append.
TEST(ClaimFolders, ADiskThatLosesWhatIsAppendedIsRefusedWhateverItsName) {
    using Mount = FatDisk::Mount;
    const struct {
        const char* name;
        int fatBits;
        qint64 cluster;
        qint64 imageBytes;
        Mount mount;
    } disks[] = {
        {"FAT12, mkfs's cluster", 0, 0, 8 << 20, Mount::Fusefat},
        {"FAT16, 2 KiB clusters", 16, 2048, 32 << 20, Mount::Fusefat},
        {"FAT16, 32 KiB clusters", 16, 32768, 256 << 20, Mount::Fusefat},
        {"FAT16, 64 KiB clusters", 16, 65536, 512 << 20, Mount::Fusefat},
        {"FAT32, 512-byte clusters", 32, 512, 64 << 20, Mount::Fusefat},
        {"FAT32, 4 KiB clusters", 32, 4096, 300 << 20, Mount::Fusefat},
        {"FAT32, 32 KiB clusters", 32, 32768, 2100ll << 20, Mount::Fusefat},
        {"FAT16 through a link named fatfs", 16, 2048, 32 << 20, Mount::LinkNamedFatfs},
        {"FAT16 with -o subtype=vfat", 16, 2048, 32 << 20, Mount::SubtypeVfat},
    };
    for (const auto& d : disks) {
        SCOPED_TRACE(d.name);
        FatDisk disk(FatDisk::Options{d.cluster, d.fatBits, d.imageBytes, d.mount});
        if (!disk.mounted())
            GTEST_SKIP() << "no FAT disk can be mounted here (fusefat, mkfs.vfat, /dev/fuse)";
        FileCause::Cause cause;
        EXPECT_FALSE(ComponentHome::CheckDiskKeepsAppends(disk.path(), cause));
        EXPECT_EQ(cause.text(),
                  QStringLiteral("이 폴더가 있는 디스크(%1)는 파일 끝에 덧붙인 내용을 잃어 "
                                 "데이터베이스가 손상되므로 청구 작업을 시작하지 않았습니다. 병원 "
                                 "전산 담당자가 구성 요소 폴더를 운영 체제가 직접 연결한 디스크로 "
                                 "옮긴 뒤에 다시 진행하십시오: %2")
                      .arg(FatDisk::KindOf(d.mount), disk.path()));
        EXPECT_FALSE(ComponentHome::makePrivateFolder(disk.file(QStringLiteral("EDI_DATA_060"))));
        EXPECT_EQ(
            QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
    }
}

// A disk that keeps what is appended passes, also where the folder is still to be made, and the
// probe leaves nothing; one a killed run's probe was left in has it cleared.
TEST(ClaimFolders, ADiskThatKeepsWhatIsAppendedPassesAndKeepsNoProbe) {
    TempHome home;
    const QString dead = QStringLiteral(".edi060-probe-999999999-0");
    home.write(dead, QByteArray(8192, 'p'));
    FileCause::Cause cause;
    EXPECT_TRUE(ComponentHome::CheckDiskKeepsAppends(home.path(), cause))
        << cause.text().toStdString();
    EXPECT_TRUE(
        ComponentHome::CheckDiskKeepsAppends(home.file(QStringLiteral("EDI_DATA_060/x")), cause));
    EXPECT_TRUE(ComponentHome::makePrivateFolder(home.file(QStringLiteral("EDI_DATA_060"))));
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("EDI_DATA_060")});
}
