// The guard of the module's own paths, on real files: a link is never followed, a stranger's
// object never removed, moved or written through, another account's folder never made private.
#include "platform/GuardedFolder.h"
#include "platform/SystemIds.h"
#include "support/FatDisk.h"
#include "support/ImmutablePath.h"
#include "support/ModeRefusal.h"
#include "support/PlantedObjects.h"
#include "support/SmallDisk.h"
#include "support/SparseGrants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(GuardedFolder, AFileOfTheModulesIsWrittenRemovedAndMovedNeverThroughALink) {
    QTemporaryDir dir;
    const GuardedFolder folder = GuardedFolder::Open(dir.path());
    ASSERT_TRUE(folder.isOpen());
    for (const planted::Object o : planted::kObjects) {
        SCOPED_TRACE(planted::nameOf(o));
        const planted::Victim victim;
        const auto before = victim.state();
        const QString at = dir.filePath("EDITEMP.MDB");
        ASSERT_TRUE(planted::plant(o, at, false, victim));
        QString cause;
        const bool written = folder.WriteFile("EDITEMP.MDB", "fresh", &cause);
        EXPECT_EQ(written, planted::isLink(o)) << cause.toStdString();
        if (written) {
            // The link itself was replaced by a file readable by the user alone.
            EXPECT_EQ(GuardedFolder::KindAt(at), GuardedFolder::Kind::File);
            EXPECT_EQ(bytesOf(at), "fresh");
            EXPECT_EQ(modeOf(at), mode_t(0600));
        } else {
            EXPECT_TRUE(cause.contains(at)) << cause.toStdString();
            EXPECT_FALSE(folder.RemoveFile("EDITEMP.MDB", &cause, true));
            EXPECT_TRUE(cause.contains(at)) << cause.toStdString();
            EXPECT_FALSE(folder.Move("EDITEMP.MDB", folder, "aside", &cause));
            EXPECT_FALSE(folder.MakeFilePrivate("EDITEMP.MDB", &cause));
            EXPECT_NE(GuardedFolder::KindAt(at), GuardedFolder::Kind::None);
        }
        EXPECT_EQ(victim.state(), before);
        QDir(at).removeRecursively();
        QFile::remove(at);
    }
    // Without leave to replace a link, a link is a stranger's too.
    const planted::Victim victim;
    ASSERT_TRUE(
        planted::plant(planted::Object::LinkToFile, dir.filePath("journal"), false, victim));
    QString cause;
    EXPECT_FALSE(folder.RemoveFile("journal", &cause));
    EXPECT_TRUE(cause.contains(QStringLiteral("심볼릭 링크"))) << cause.toStdString();
    QByteArray bytes;
    EXPECT_FALSE(folder.ReadFile("journal", bytes, &cause));
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_TRUE(QFileInfo(dir.filePath("journal")).isSymLink());
}

TEST(GuardedFolder, AnotherAccountsFolderIsNeverMadePrivate) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can give a folder to another account";
    QTemporaryDir dir;
    const QString theirs = dir.filePath("theirs");
    ASSERT_TRUE(QDir().mkpath(theirs));
    ASSERT_EQ(::chmod(QFile::encodeName(theirs).constData(), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    const GuardedFolder parent = GuardedFolder::Open(dir.path());
    // At a place of the module's own it is a stranger's: refused, named, left as it is.
    QString cause;
    EXPECT_FALSE(parent.Own("theirs", &cause).isOpen());
    EXPECT_TRUE(cause.contains(theirs)) << cause.toStdString();
    EXPECT_EQ(modeOf(theirs), mode_t(0755));
    // As a data folder an administrator made, it is worked in as it stands.
    EXPECT_TRUE(GuardedFolder::OpenData(theirs).isOpen());
    EXPECT_EQ(modeOf(theirs), mode_t(0755));
    // The running user's own folder, and one the module makes, become owner-only.
    const QString mine = dir.filePath("mine");
    ASSERT_TRUE(QDir().mkpath(mine));
    ASSERT_EQ(::chmod(QFile::encodeName(mine).constData(), 0755), 0);
    EXPECT_TRUE(GuardedFolder::OpenData(mine).isOpen());
    EXPECT_EQ(modeOf(mine), mode_t(0700));
    EXPECT_TRUE(parent.Own("made").isOpen());
    EXPECT_EQ(modeOf(dir.filePath("made")), mode_t(0700));
}

TEST(GuardedFolder, AFolderThatRefusesNewFilesFailsTheProbeWithTheSystemsWords) {
    QTemporaryDir dir;
    const GuardedFolder folder = GuardedFolder::Open(dir.path());
    QString cause;
    EXPECT_TRUE(folder.ProbeWritable(&cause)) << cause.toStdString();
    EXPECT_TRUE(QDir(dir.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty())
        << "the probe leaves nothing";
    ImmutablePath unwritable(dir.path());
    if (!unwritable.holds())
        GTEST_SKIP() << "no folder can be made unwritable here";
    EXPECT_FALSE(folder.ProbeWritable(&cause));
    EXPECT_TRUE(cause.contains(dir.path())) << cause.toStdString();
    EXPECT_TRUE(cause.contains(QStringLiteral("권한")) ||
                cause.contains(QStringLiteral("읽기 전용")))
        << cause.toStdString();
}

// What the hand-over tries for real before a claim is recorded, on folders and files that refuse
// it even to the superuser: the block written and removed again, the second name of an earlier
// file, the removal of what a folder took. Each refusal names the folder or file, and leaves
// nothing behind; a row this machine cannot make is skipped alone.
TEST(GuardedFolder, TheHandOversTriesMeetWhatTheAttributesRefuse) {
    enum class Try {
        BlockInImmutable,
        BlockInAppendOnly,
        LinkOfImmutableFile,
        RemovalInAppendOnly
    };
    const struct {
        Try what;
        const char* name;
    } cases[] = {{Try::BlockInImmutable, "a block in an immutable folder"},
                 {Try::BlockInAppendOnly, "a block in an append-only folder"},
                 {Try::LinkOfImmutableFile, "a second name of an immutable file"},
                 {Try::RemovalInAppendOnly, "the removal in an append-only folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("K020.3"));
        ASSERT_TRUE(planted::writeBytes(file, "earlier claim"));
        const bool onFile = c.what == Try::LinkOfImmutableFile;
        const bool appendOnly = c.what != Try::BlockInImmutable && !onFile;
        ImmutablePath attribute(onFile ? file : dir.path(),
                                appendOnly ? ImmutablePath::Attribute::AppendOnly
                                           : ImmutablePath::Attribute::Immutable);
        if (!attribute.holds()) {
            std::printf("[ SKIPPED  ] row \"%s\": the attribute cannot be set here\n", c.name);
            continue;
        }
        const GuardedFolder folder = GuardedFolder::Open(dir.path());
        ASSERT_TRUE(folder.isOpen());
        const QStringList before = folder.names();
        QString cause;
        switch (c.what) {
        case Try::BlockInImmutable:
        case Try::BlockInAppendOnly:
            EXPECT_FALSE(folder.ProbeBlock(4096, &cause));
            EXPECT_EQ(cause.count(dir.path()), 1) << cause.toStdString();
            EXPECT_FALSE(cause.contains(QStringLiteral(".edi060-probe"))) << cause.toStdString();
            break;
        case Try::LinkOfImmutableFile:
            EXPECT_FALSE(
                folder.HardLink(QStringLiteral("K020.3"), QStringLiteral(".second"), &cause));
            EXPECT_EQ(cause.count(file), 1) << cause.toStdString();
            break;
        case Try::RemovalInAppendOnly:
            EXPECT_FALSE(folder.RemovalAllowed(&cause));
            EXPECT_TRUE(cause.contains(QStringLiteral("추가 전용"))) << cause.toStdString();
            EXPECT_EQ(cause.count(dir.path()), 1) << cause.toStdString();
            break;
        }
        if (c.what != Try::BlockInAppendOnly) {
            // An append-only folder keeps the block's empty name until the attribute goes.
            EXPECT_EQ(folder.names(), before);
        }
    }
    // Without the attributes each try passes and leaves nothing.
    QTemporaryDir dir;
    ASSERT_TRUE(planted::writeBytes(dir.filePath(QStringLiteral("K020.3")), "earlier claim"));
    const GuardedFolder folder = GuardedFolder::Open(dir.path());
    QString cause;
    EXPECT_TRUE(folder.RemovalAllowed(&cause)) << cause.toStdString();
    EXPECT_TRUE(folder.ProbeBlock(4096, &cause)) << cause.toStdString();
    EXPECT_TRUE(folder.HardLink(QStringLiteral("K020.3"), QStringLiteral(".second"), &cause))
        << cause.toStdString();
    EXPECT_TRUE(folder.RemoveFile(QStringLiteral(".second")));
    EXPECT_EQ(folder.names(), QStringList{QStringLiteral("K020.3")});
}

// What stands at a name the module will replace or remove, tried as the module will: a file or
// link that can go is fine and is left as it was; a file that may not change, or another account's
// in a folder where only owners may remove, and a stranger's object refuse, named. Nothing stays
// of the try.
TEST(GuardedFolder, ANameIsReplaceableOnlyWhereTheSystemWouldReplaceIt) {
    enum class At { Nothing, File, Link, Immutable, AppendOnly, Folder, Fifo };
    const struct {
        At at;
        const char* name;
        bool replaceable;
    } cases[] = {
        {At::Nothing, "nothing", true},
        {At::File, "a file", true},
        {At::Link, "a dangling link", true},
        {At::Immutable, "an immutable file", false},
        {At::AppendOnly, "an append-only file", false},
        {At::Folder, "a folder", false},
        {At::Fifo, "a FIFO", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString at = dir.filePath(QStringLiteral("journal"));
        std::unique_ptr<ImmutablePath> attribute;
        switch (c.at) {
        case At::Nothing:
            break;
        case At::File:
        case At::Immutable:
        case At::AppendOnly:
            ASSERT_TRUE(planted::writeBytes(at, "kept"));
            if (c.at != At::File)
                attribute = std::make_unique<ImmutablePath>(
                    at, c.at == At::Immutable ? ImmutablePath::Attribute::Immutable
                                              : ImmutablePath::Attribute::AppendOnly);
            break;
        case At::Link:
            ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), at));
            break;
        case At::Folder:
            ASSERT_TRUE(QDir().mkpath(at));
            break;
        case At::Fifo:
            ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0);
            break;
        }
        if (attribute && !attribute->holds()) {
            std::printf("[ SKIPPED  ] row \"%s\": the attribute cannot be set here\n", c.name);
            continue;
        }
        const GuardedFolder folder = GuardedFolder::Open(dir.path());
        const QStringList before = folder.names();
        QString cause;
        EXPECT_EQ(folder.Replaceable(QStringLiteral("journal"), &cause), c.replaceable)
            << cause.toStdString();
        if (!c.replaceable) {
            EXPECT_EQ(cause.count(at), 1) << cause.toStdString();
            EXPECT_FALSE(cause.contains(QStringLiteral(".edi060-probe"))) << cause.toStdString();
        }
        EXPECT_EQ(folder.names(), before) << "the try leaves nothing";
        if (c.at == At::File || c.at == At::Immutable || c.at == At::AppendOnly) {
            attribute.reset();
            EXPECT_EQ(bytesOf(at), "kept");
        }
    }
}

// In a shared folder where only owners may remove (sticky), another account's file cannot be
// replaced by the clerk's account: the try, run as an ordinary account, says so and names it.
TEST(GuardedFolder, AnotherAccountsFileInAStickyFolderIsNotReplaceable) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can set up another account's file";
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
    const QString theirs = dir.filePath(QStringLiteral("H010"));
    ASSERT_TRUE(planted::writeBytes(theirs, "another account's"));
    // The try runs in a child process that has become an ordinary account.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const GuardedFolder folder = GuardedFolder::Open(dir.path());
        QString cause;
        const bool replaceable = folder.Replaceable(QStringLiteral("H010"), &cause);
        ::_exit(!replaceable && cause.count(theirs) == 1 && folder.names().size() == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the child could not become another account";
    EXPECT_EQ(bytesOf(theirs), "another account's");
}

// A probe a killed process left goes; one of a live process, and anything else, stays. A probe
// names the boot it was made in: one of an earlier boot is a killed run's whatever lives under its
// number now (after a restart the number may be taken again, and a reserve of tens of megabytes
// would wait for it to be free); one an older version made without a boot goes by its number, as
// every probe does where this boot's id cannot be read.
TEST(GuardedFolder, OnlyTheProbesOfProcessesGoneAreCleared) {
    const QString thisBoot = QString::fromLatin1(SystemIds::ThisBoot()).remove(QLatin1Char('-'));
    ASSERT_EQ(thisBoot.size(), 32) << "this computer's boot id";
    const QString earlierBoot = QStringLiteral("0badb00700004000800000000000000a");
    const QString living = QString::number(::getpid());
    const QString bootFile = SystemIds::BootIdFile();
    const QString live = GuardedFolder::ProbeName();
    EXPECT_NE(GuardedFolder::ProbeName(), live) << "each probe its own name";
    // ".edi060-probe-PID-N-BOOT"
    const QStringList parts = live.mid(QStringLiteral(".edi060-probe-").size()).split('-');
    EXPECT_TRUE(live.startsWith(QStringLiteral(".edi060-probe-")));
    EXPECT_EQ(parts.size(), 3) << live.toStdString();
    EXPECT_EQ(parts.value(0), living);
    EXPECT_EQ(parts.value(2), thisBoot);
    const struct {
        const char* name;
        bool bootKnown; // this boot's id can be read
        QStringList gone;
        QStringList stay;
    } cases[] = {
        {"this boot's id known",
         true,
         {QStringLiteral(".edi060-probe-999999-0"), QStringLiteral(".edi060-probe-999999"),
          QStringLiteral(".edi060-probe-999999-3-%1").arg(thisBoot),
          QStringLiteral(".edi060-probe-%1-3-%2").arg(living, earlierBoot),
          QStringLiteral(".edi060-probe-999999-3-%1").arg(earlierBoot)},
         {live, QStringLiteral(".edi060-probe-%1-3").arg(living), QStringLiteral(".edi060-probe-x"),
          QStringLiteral("H010")}},
        {"this boot's id unknown",
         false,
         {QStringLiteral(".edi060-probe-999999-0"),
          QStringLiteral(".edi060-probe-999999-3-%1").arg(earlierBoot)},
         {live, QStringLiteral(".edi060-probe-%1-3-%2").arg(living, earlierBoot),
          QStringLiteral(".edi060-probe-%1-3").arg(living), QStringLiteral("H010")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        for (const QStringList& names : {c.gone, c.stay})
            for (const QString& name : names)
                ASSERT_TRUE(planted::writeBytes(dir.filePath(name), ""));
        if (!c.bootKnown)
            SystemIds::BootIdFile() = dir.filePath(QStringLiteral("no-boot-id"));
        const GuardedFolder folder = GuardedFolder::Open(dir.path());
        folder.ClearDeadProbes();
        SystemIds::BootIdFile() = bootFile;
        QStringList left = folder.names();
        left.sort();
        QStringList expected = c.stay;
        expected.sort();
        EXPECT_EQ(left.join(QLatin1Char(' ')).toStdString(),
                  expected.join(QLatin1Char(' ')).toStdString());
    }
}

// On a disk that keeps no modes (a FAT disk) the module's files are written with the mode the disk
// gives: the probes, the part files, making a file private and a mode asked for on purpose
// (SetFileMode, the dictionary's) pass.
TEST(GuardedFolder, ADiskWithoutModesTakesTheModulesFiles) {
    FatDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no FAT disk can be mounted here (fusefat, mkfs.vfat, /dev/fuse)";
    const GuardedFolder folder = GuardedFolder::Open(disk.path());
    ASSERT_TRUE(folder.isOpen());
    QString cause;
    EXPECT_TRUE(folder.ProbeWritable(&cause)) << cause.toStdString();
    EXPECT_TRUE(folder.ProbeBlock(4096, &cause)) << cause.toStdString();
    EXPECT_TRUE(folder.WriteFile(QStringLiteral("H010"), "claim", &cause)) << cause.toStdString();
    EXPECT_EQ(bytesOf(disk.file(QStringLiteral("H010"))), "claim");
    EXPECT_TRUE(folder.MakeFilePrivate(QStringLiteral("H010"), &cause)) << cause.toStdString();
    EXPECT_TRUE(folder.Own(QStringLiteral(".edi060-handover"), &cause).isOpen())
        << cause.toStdString();
    EXPECT_TRUE(folder.SetFileMode(QStringLiteral("H010"), 0644, &cause)) << cause.toStdString();
    // No hard links there: an earlier file is tried by its attributes and owner instead.
    EXPECT_TRUE(folder.Replaceable(QStringLiteral("H010"), &cause)) << cause.toStdString();
    QStringList left = folder.names();
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral(".edi060-handover"), QStringLiteral("H010")}));
}

// A disk that refuses the owner-only mode for any reason but keeping no modes at all (EPERM: a FAT
// disk mounted without "quiet", a share) refuses it to every claim file the writers make there:
// the probe meets it first, names the folder and the system's text and leaves nothing; the part
// file a writer opens is refused the same way. A disk that keeps no modes is accepted.
TEST(GuardedFolder, AModeTheDiskRefusesFailsTheProbeAsItWouldFailTheWriters) {
    const struct {
        int errnum;
        bool accepted;
    } cases[] = {{EPERM, false}, {EACCES, false}, {ENOSYS, true}, {ENOTSUP, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.errnum));
        QTemporaryDir dir;
        const GuardedFolder folder = GuardedFolder::Open(dir.path());
        ModeRefusal refusal(dir.path(), c.errnum);
        QString cause;
        EXPECT_EQ(folder.ProbeBlock(4096, &cause), c.accepted) << cause.toStdString();
        EXPECT_EQ(folder.ProbeWritable(&cause), c.accepted) << cause.toStdString();
        EXPECT_EQ(folder.WriteFile(QStringLiteral("H010"), "claim", &cause), c.accepted)
            << cause.toStdString();
        if (!c.accepted) {
            EXPECT_FALSE(folder.ProbeBlock(4096, &cause));
            EXPECT_EQ(cause,
                      QStringLiteral("이 폴더에서는 파일을 본인만 읽을 수 있게 정할 수 없습니다. "
                                     "병원 전산 담당자가 이 폴더가 있는 디스크의 설정을 "
                                     "확인하십시오: %1 (%2)")
                          .arg(dir.path(), QString::fromLocal8Bit(std::strerror(c.errnum))));
            EXPECT_EQ(folder.lastFailure(), FileCause::Kind::ModeRefused);
        }
        QStringList left = folder.names();
        left.removeAll(QStringLiteral("H010"));
        EXPECT_TRUE(left.isEmpty())
            << "the probes and part files are gone: " << left.join(' ').toStdString();
    }
}

// The room a disk has left, as the disk counts it: the unit Room gives is what a one-byte file
// really takes there (a tmpfs page, a FAT disk's cluster, which a FAT disk through FUSE only tells
// as the folder's block size), and a file or folder made takes one entry where the disk counts
// them.
TEST(GuardedFolder, TheRoomLeftIsCountedInTheDisksOwnUnits) {
    enum class Disk { Tmpfs, Fat32K, Fat4K };
    const struct {
        Disk disk;
        const char* name;
        qint64 unit;
    } cases[] = {{Disk::Tmpfs, "a small tmpfs of 64 entries", 4096},
                 {Disk::Fat32K, "a FAT disk of 32 KiB clusters", 32 * 1024},
                 {Disk::Fat4K, "a FAT disk of 4 KiB clusters", 4096}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SmallDisk> small;
        std::unique_ptr<FatDisk> fat;
        QString path;
        if (c.disk == Disk::Tmpfs) {
            small = std::make_unique<SmallDisk>(1024 * 1024, 64);
            path = small->mounted() ? small->path() : QString();
        } else {
            fat = std::make_unique<FatDisk>(c.unit);
            path = fat->mounted() ? fat->path() : QString();
        }
        if (path.isEmpty()) {
            std::printf("[ SKIPPED  ] row \"%s\": the disk cannot be mounted here\n", c.name);
            continue;
        }
        const GuardedFolder folder = GuardedFolder::Open(path);
        const GuardedFolder::DiskRoom before = folder.Room();
        EXPECT_EQ(before.unit, c.unit);
        EXPECT_GT(before.freeBytes, 0);
        EXPECT_EQ(before.taken(0), c.unit);
        EXPECT_EQ(before.taken(1), c.unit);
        EXPECT_EQ(before.taken(c.unit), c.unit);
        EXPECT_EQ(before.taken(c.unit + 1), 2 * c.unit);
        ASSERT_TRUE(folder.WriteFile(QStringLiteral("H010"), "x"));
        const GuardedFolder::DiskRoom after = folder.Room();
        EXPECT_EQ(before.freeBytes - after.freeBytes, before.taken(1)) << "a one-byte file";
        if (c.disk == Disk::Tmpfs) {
            EXPECT_EQ(before.freeEntries - after.freeEntries, 1);
            EXPECT_LE(before.freeEntries, 64);
        }
        EXPECT_EQ(folder.FreeBytes(), after.freeBytes);
    }
}

// What a file written into units that lie one by one takes beyond its data, by the disk's layout,
// from each format's own figures: an ext4 inode holds 4 extents and a tree block (unit - 12) / 12
// (340 at 4 KiB, 84 at 1 KiB), a fifth leaf needing an index block; an ext3 file its 12 direct
// units, then indirect blocks of unit / 4 pointers; an XFS inode at least 5 extents and a btree
// block (unit - 72) / 16; btrfs 370 bytes of metadata an extent; FAT and tmpfs nothing. A folder
// given a name grows by a unit (its last one counted as full) where its entries take disk
// blocks, not on tmpfs; one made takes a unit at least. An ext4 disk with clusters maps them by
// its blocks: a tree block holds a block's extents, one a cluster, and takes a whole cluster.
TEST(GuardedFolder, TheRoomOfAScatteredFileCountsTheBlocksThatMapIt) {
    using Layout = GuardedFolder::DiskRoom::Layout;
    const struct {
        Layout layout;
        qint64 unit;
        qint64 units;     // data units of the file
        qint64 mapping;   // blocks that map them at worst
        qint64 block = 0; // the block the units are mapped by, where smaller than the unit
    } files[] = {
        {Layout::Ext, 4096, 4, 0},
        {Layout::Ext, 4096, 5, 1},
        {Layout::Ext, 4096, 1360, 4},
        {Layout::Ext, 4096, 1361, 6},
        {Layout::Ext, 1024, 336, 4},
        {Layout::Ext, 1024, 337, 6},
        {Layout::Ext, 1024, 7351, 90},
        {Layout::Xfs, 4096, 5, 0},
        {Layout::Xfs, 4096, 6, 1},
        {Layout::Xfs, 4096, 1256, 7},
        {Layout::Btrfs, 4096, 1, 1},
        {Layout::Btrfs, 4096, 100, 10},
        {Layout::Unknown, 4096, 100, 10},
        {Layout::Fat, 32768, 100, 0},
        {Layout::Memory, 4096, 100, 0},
        {Layout::Ext, 65536, 1360, 4, 4096},
        {Layout::Ext, 65536, 1361, 6, 4096},
        {Layout::Ext, 16384, 337, 6, 1024},
        {Layout::Ext, 16384, 1900, 24, 1024},
        {Layout::Ext, 4096, 1361, 6, 4096},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(QStringLiteral("layout %1, %2-byte units mapped by %3, %4 units")
                         .arg(static_cast<int>(f.layout))
                         .arg(f.unit)
                         .arg(f.block)
                         .arg(f.units)
                         .toStdString());
        GuardedFolder::DiskRoom room;
        room.layout = f.layout;
        room.unit = f.unit;
        room.block = f.block;
        EXPECT_EQ(room.mappingUnits(f.units), f.mapping);
        EXPECT_EQ(room.stored(f.units * f.unit), (f.units + f.mapping) * f.unit);
        EXPECT_EQ(room.stored(f.units * f.unit - 1), (f.units + f.mapping) * f.unit);
    }
    // Two files sharing bytes: each rounds its last unit and each level of its map on its own.
    GuardedFolder::DiskRoom ext4;
    ext4.layout = Layout::Ext;
    ext4.unit = 4096;
    EXPECT_EQ(ext4.storedApart(1361 * 4096, 2), (1361 + 6 + 1 + 2) * 4096);
    EXPECT_EQ(ext4.storedApart(1361 * 4096, 1), ext4.stored(1361 * 4096));
    // The same on 64 KiB clusters of 4 KiB blocks: the levels of its map are the blocks'.
    GuardedFolder::DiskRoom clusters = ext4;
    clusters.unit = 65536;
    clusters.block = 4096;
    EXPECT_EQ(clusters.storedApart(1361 * 65536, 2), (1361 + 6 + 1 + 2) * 65536);

    const struct {
        Layout layout;
        QStringList names;
        bool made;
        qint64 units;
    } folders[] = {
        {Layout::Ext, {QStringLiteral("H010")}, false, 1},
        {Layout::Ext, {}, false, 0},
        {Layout::Ext, {}, true, 1},
        {Layout::Fat, {QStringLiteral("K020.1")}, false, 1},
        {Layout::Memory, {QStringLiteral("H010")}, false, 0},
        {Layout::Memory, {}, true, 1},
    };
    for (const auto& f : folders) {
        SCOPED_TRACE(QStringLiteral("layout %1, %2 names, made %3")
                         .arg(static_cast<int>(f.layout))
                         .arg(f.names.size())
                         .arg(f.made)
                         .toStdString());
        GuardedFolder::DiskRoom room;
        room.layout = f.layout;
        room.unit = 4096;
        EXPECT_EQ(room.folder(f.names, f.made), f.units * 4096);
    }
    // 1,000 names of 20 characters on ext4's 1 KiB blocks (28 bytes an entry, 1,012 bytes a
    // block): 28 blocks.
    GuardedFolder::DiskRoom small;
    small.layout = Layout::Ext;
    small.unit = 1024;
    EXPECT_EQ(small.folder(QStringList(1000, QString(20, QLatin1Char('n'))), false), 28 * 1024);
}

// The layout of a disk is told by its kind: tmpfs keeps nothing on a disk, a FAT disk through
// fusefat only its folders' entries.
TEST(GuardedFolder, TheLayoutOfADiskIsToldByItsKind) {
    SmallDisk small(1024 * 1024);
    if (small.mounted()) {
        EXPECT_EQ(GuardedFolder::Open(small.path()).Room().layout,
                  GuardedFolder::DiskRoom::Layout::Memory);
    }
    FatDisk fat(4096);
    if (fat.mounted()) {
        EXPECT_EQ(GuardedFolder::Open(fat.path()).Room().layout,
                  GuardedFolder::DiskRoom::Layout::Fat);
    }
    if (!small.mounted() && !fat.mounted())
        GTEST_SKIP() << "no small disk here";
}

// The removal of a folder the module has emptied is tried again while a disk still holds a removed
// file under a name of its own, but only for a moment: a name that never goes, or one that goes
// at every look and is back at every try, ends the retries with the folder refused, within
// seconds. A retry without a bound would hang the clerk's run (and this test): the call runs on a
// thread of its own, and one still retrying at the deadline fails the test by name and ends the
// program at once, instead of waiting out the entry's whole limit.
TEST(GuardedFolder, TheRetriedRemovalOfAnEmptiedFolderEndsWithinSeconds) {
    using Step = GuardedFolder::FolderStep;
    const QString held = QStringLiteral(".fuse_hidden000012340000001");
    const struct {
        const char* name;
        bool
            goneAtEachLook; // the held name is gone when the folder is looked into, back at the try
    } cases[] = {
        {"a held name that never goes", false},
        {"a held name gone at each look and back at each try", true},
    };
    // Far above the retries' own bound (about two seconds), far below the entry's limit.
    constexpr auto kDeadline = std::chrono::seconds(15);
    QTemporaryDir dir;
    const GuardedFolder input = GuardedFolder::Open(dir.path());
    ASSERT_TRUE(input.isOpen());
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("hidden%1").arg(n++);
        const QString heldPath = dir.filePath(name + "/" + held);
        ASSERT_TRUE(QDir().mkpath(dir.filePath(name)));
        ASSERT_TRUE(planted::writeBytes(heldPath, "removed while open"));
        std::atomic<int> tries{0};
        GuardedFolder::FolderTestHook() = [&](Step step, const QString& at) {
            if (at != name)
                return;
            if (step == Step::Removing) {
                ++tries;
                if (c.goneAtEachLook)
                    planted::writeBytes(heldPath, "removed while open");
            } else if (step == Step::Refused && c.goneAtEachLook) {
                QFile::remove(heldPath);
            }
        };
        auto done = std::make_shared<std::promise<bool>>();
        std::future<bool> removed = done->get_future();
        std::thread call([&input, name, done] {
            QString cause;
            done->set_value(input.RemoveEmptiedFolder(name, &cause));
        });
        if (removed.wait_for(kDeadline) != std::future_status::ready) {
            ADD_FAILURE() << "RemoveEmptiedFolder is still trying to remove " << name.toStdString()
                          << " after " << kDeadline.count() << " s (" << tries.load()
                          << " tries): its retry is unbounded";
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(1); // the thread cannot be stopped, nor waited for
        }
        call.join();
        GuardedFolder::FolderTestHook() = nullptr;
        EXPECT_FALSE(removed.get()) << "a folder that still holds a name is not removed";
        EXPECT_GT(tries.load(), 1) << "the held name is waited for a moment";
        EXPECT_TRUE(QFileInfo(dir.filePath(name)).isDir());
    }
}

// The room of a file asked of the disk itself: on a tmpfs (fallocate) and on a FAT disk through
// fusefat (which has none: the bytes are written as zeros), the disk takes the reservation's
// units from its free space at once, the file stands owner-only at its size, and writing into it
// afterwards (WriteFile into the reserved part) takes nothing more: the bytes are the ones
// written, cut to their length, the part gone. Where the disk has less left than the room asked,
// it refuses: a full disk told as one, naming the file, with nothing left at the name and the free
// space as it was. A disk that says it gave the room but gave no block (a share that grants
// fallocate sparsely) is asked what it gave and has the bytes written as zeros: the same.
TEST(GuardedFolder, TheRoomOfAFileIsGivenByTheDiskAndWrittenInto) {
    enum class Disk { Tmpfs, SparseTmpfs, Fat };
    const struct {
        const char* name;
        Disk disk;
        qint64 unit;
    } disks[] = {{"tmpfs", Disk::Tmpfs, 4096},
                 {"tmpfs granting fallocate sparsely", Disk::SparseTmpfs, 4096},
                 {"FAT of 4 KiB clusters", Disk::Fat, 4096}};
    for (const auto& d : disks) {
        SCOPED_TRACE(d.name);
        std::unique_ptr<SmallDisk> small;
        std::unique_ptr<FatDisk> fat;
        std::unique_ptr<SparseGrants> sparse;
        QString path;
        if (d.disk != Disk::Fat) {
            small = std::make_unique<SmallDisk>(1024 * 1024);
            path = small->mounted() ? small->path() : QString();
            if (d.disk == Disk::SparseTmpfs && !path.isEmpty())
                sparse = std::make_unique<SparseGrants>(path);
        } else {
            fat = std::make_unique<FatDisk>(d.unit);
            path = fat->mounted() ? fat->path() : QString();
        }
        if (path.isEmpty()) {
            std::printf("[ SKIPPED  ] row \"%s\": the disk cannot be mounted here\n", d.name);
            continue;
        }
        const GuardedFolder folder = GuardedFolder::Open(path);
        const QString part = GuardedFolder::PartName(QStringLiteral("K020.4"));
        constexpr qint64 kRoom = 10 * 4096 + 100;
        const qint64 before = folder.Room().freeBytes;
        QString cause;
        ASSERT_TRUE(folder.Reserve(part, kRoom, &cause)) << cause.toStdString();
        const qint64 reserved = folder.Room().freeBytes;
        EXPECT_GE(before - reserved, kRoom) << "taken from the free space at once";
        EXPECT_GE(folder.AllocatedBytes(part), kRoom);
        EXPECT_EQ(QFileInfo(folder.pathOf(part)).size(), kRoom);
        if (d.disk != Disk::Fat) {
            EXPECT_EQ(modeOf(folder.pathOf(part)), 0600u);
        }
        quint64 device = 0;
        quint64 reservedFile = 0;
        ASSERT_TRUE(folder.fileIdentity(part, device, reservedFile));

        // Written into: shorter than the room, the file is cut to what was written.
        const QByteArray text = QByteArray(9 * 4096, 'k') + "\r\n";
        ASSERT_TRUE(folder.WriteFile(QStringLiteral("K020.4"), text, &cause, true))
            << cause.toStdString();
        quint64 writtenFile = 0;
        ASSERT_TRUE(folder.fileIdentity(QStringLiteral("K020.4"), device, writtenFile));
        if (d.disk != Disk::Fat) {
            EXPECT_EQ(writtenFile, reservedFile) << "the very file the disk gave its room";
        }
        EXPECT_EQ(bytesOf(folder.pathOf(QStringLiteral("K020.4"))), text);
        EXPECT_FALSE(folder.has(part));
        EXPECT_GE(folder.Room().freeBytes, reserved) << "nothing taken beyond the reservation";
        ASSERT_TRUE(folder.RemoveFile(QStringLiteral("K020.4")));

        // More than the disk has left: refused as a full disk, nothing left behind.
        if (d.disk != Disk::Fat) {
            small->fill(8 * 4096);
        } else {
            fat->fill(8 * 4096);
        }
        const qint64 full = folder.Room().freeBytes;
        cause.clear();
        EXPECT_FALSE(folder.Reserve(part, kRoom, &cause));
        EXPECT_EQ(folder.lastFailure(), FileCause::Kind::NoSpace) << cause.toStdString();
        EXPECT_TRUE(cause.contains(folder.pathOf(part))) << cause.toStdString();
        EXPECT_TRUE(cause.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << cause.toStdString();
        EXPECT_FALSE(folder.has(part));
        EXPECT_EQ(folder.Room().freeBytes, full);
        // What fits is still given.
        EXPECT_TRUE(folder.Reserve(part, 4 * 4096, &cause)) << cause.toStdString();
    }
}

// A part file at the reserved name that is not one of the module's own files of one name is
// never written through: a link there is replaced as itself, a file with a second name elsewhere
// is left with its bytes, and the writer makes its part afresh.
TEST(GuardedFolder, AReservedPartIsWrittenIntoOnlyWhenItIsTheModulesAlone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const GuardedFolder folder = GuardedFolder::Open(dir.path());
    const QString part = GuardedFolder::PartName(QStringLiteral("H010"));
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    const struct {
        const char* name;
        bool link; // a symbolic link, else a second (hard) name of target
    } cases[] = {{"a link", true}, {"a second name", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("the neighbour's bytes");
        }
        folder.RemoveFile(part, nullptr, true);
        ASSERT_EQ(c.link ? ::symlink(QFile::encodeName(target).constData(),
                                     QFile::encodeName(folder.pathOf(part)).constData())
                         : ::link(QFile::encodeName(target).constData(),
                                  QFile::encodeName(folder.pathOf(part)).constData()),
                  0);
        QString cause;
        ASSERT_TRUE(folder.WriteFile(QStringLiteral("H010"), "claim", &cause, true))
            << cause.toStdString();
        EXPECT_EQ(bytesOf(folder.pathOf(QStringLiteral("H010"))), QByteArray("claim"));
        EXPECT_EQ(bytesOf(target), QByteArray("the neighbour's bytes"));
        EXPECT_FALSE(folder.has(part));
    }
}
