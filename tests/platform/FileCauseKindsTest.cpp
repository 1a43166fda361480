// A cause as a value: each kind makes its own sentence, and whether the clinic can mend it is
// told by the kind alone, whatever words the system or a later wording puts in the text.
#include "platform/FileCause.h"
#include "platform/GuardedFolder.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using Kind = FileCause::Kind;

namespace {

// Builds the expected system text for an errno in the running locale, just as the sentences under
// test embed it, so the rows hold under any locale.
QString strerrorText(int errnum) {
    return QString::fromLocal8Bit(std::strerror(errnum));
}

} // namespace

// Each row pairs a Cause from one FileCause maker with the kind it must carry, the full sentence
// text() returns and the ClinicCanMend verdict. ErrnoCause, TextCause and ModeRefusedCause rows
// read words, colon, path, then the system's text in brackets. StrangerCause, InUseCause,
// NotAFileCause and ReplacedCause put the path first.
TEST(FileCauseKinds, EachKindMakesItsSentenceAndSaysWhetherTheClinicCanMendIt) {
    const QString path = QStringLiteral("/x/EDI_DATA_060/H010");
    const struct {
        const char* name;
        FileCause::Cause cause;
        Kind kind;
        QString sentence;
        // Of the rows below, only those of kind Other expect false.
        bool clinicCanMend;
    } cases[] = {
        {"full disk", FileCause::ErrnoCause(ENOSPC, path), Kind::NoSpace,
         QStringLiteral("디스크 공간이 부족합니다: ") + path + " (" + strerrorText(ENOSPC) + ")",
         true},
        {"quota", FileCause::ErrnoCause(EDQUOT, path), Kind::NoSpace,
         QStringLiteral("디스크 공간이 부족합니다: ") + path + " (" + strerrorText(EDQUOT) + ")",
         true},
        {"no permission", FileCause::ErrnoCause(EACCES, path), Kind::NoPermission,
         QStringLiteral("쓰기 또는 읽기 권한이 없습니다: ") + path + " (" + strerrorText(EACCES) +
             ")",
         true},
        {"read-only disk", FileCause::ErrnoCause(EROFS, path), Kind::ReadOnlyDisk,
         QStringLiteral("읽기 전용 디스크입니다: ") + path + " (" + strerrorText(EROFS) + ")",
         true},
        {"missing", FileCause::ErrnoCause(ENOENT, path), Kind::Missing,
         QStringLiteral("폴더 또는 파일이 없습니다: ") + path + " (" + strerrorText(ENOENT) + ")",
         true},
        {"no folder", FileCause::ErrnoCause(ENOTDIR, path), Kind::NotAFolder,
         QStringLiteral("폴더가 있어야 할 자리에 다른 것이 있습니다: ") + path + " (" +
             strerrorText(ENOTDIR) + ")",
         true},
        {"a folder in place", FileCause::ErrnoCause(EISDIR, path), Kind::FolderInPlace,
         QStringLiteral("파일이 있어야 할 자리에 폴더가 있습니다: ") + path + " (" +
             strerrorText(EISDIR) + ")",
         true},
        {"a stranger's link", FileCause::ErrnoCause(ELOOP, path), Kind::StrangerLink,
         QStringLiteral("모듈이 만들지 않은 심볼릭 링크가 있습니다: ") + path + " (" +
             strerrorText(ELOOP) + ")",
         true},
        {"device error", FileCause::ErrnoCause(EIO, path), Kind::DeviceError,
         QStringLiteral("디스크를 읽거나 쓰는 도중 장치 오류가 발생했습니다: ") + path + " (" +
             strerrorText(EIO) + ")",
         true},
        {"SQLite cannot open",
         FileCause::TextCause(QStringLiteral("unable to open database file"), path),
         Kind::CannotOpen,
         QStringLiteral("데이터베이스 파일을 열 수 없습니다. 파일과 그 폴더의 권한을 "
                        "확인하십시오: ") +
             path + QStringLiteral(" (unable to open database file)"),
         true},
        {"a stranger's object", FileCause::StrangerCause(path, QStringLiteral("FIFO")),
         Kind::Stranger,
         path + QStringLiteral("에 모듈이 만들지 않은 FIFO가 있습니다. 병원 전산 담당자가 이것을 "
                               "다른 곳으로 옮긴 뒤에 다시 진행하십시오."),
         true},
        {"in use", FileCause::InUseCause(path, QStringLiteral("database is locked")), Kind::InUse,
         path + QStringLiteral(" 파일을 다른 프로그램이 사용하고 있습니다. 잠시 후에 다시 "
                               "시도하십시오 (database is locked)"),
         true},
        {"not a regular file", FileCause::NotAFileCause(path, QStringLiteral("폴더")),
         Kind::NotAFile,
         path + QStringLiteral(" 자리에 일반 파일이 아닌 것(폴더)이 있어 데이터베이스를 열지 "
                               "않았습니다. 병원 전산 담당자가 이것을 다른 곳으로 옮긴 뒤에 다시 "
                               "진행하십시오"),
         true},
        {"a disk refusing the files' mode", FileCause::ModeRefusedCause(path, EPERM),
         Kind::ModeRefused,
         QStringLiteral("이 폴더에서는 파일을 본인만 읽을 수 있게 정할 수 없습니다. 병원 전산 "
                        "담당자가 이 폴더가 있는 디스크의 설정을 확인하십시오: ") +
             path + " (" + strerrorText(EPERM) + ")",
         true},
        {"replaced", FileCause::ReplacedCause(path, QStringLiteral("심볼릭 링크")), Kind::Replaced,
         path + QStringLiteral(" 파일이 모듈이 만든 파일과 다릅니다(지금은 심볼릭 링크). 다른 "
                               "계정이 바꿔 놓았을 수 있어 쓰지 않았습니다. 폴더를 이 계정만 쓸 "
                               "수 있는지 확인하십시오"),
         true},
        {"stale journal",
         FileCause::StaleJournalCause(path + QStringLiteral("-journal"),
                                      QStringLiteral("disk I/O error")),
         Kind::StaleJournal,
         QStringLiteral("끝나지 않은 기록 파일이 남아 있어 데이터베이스를 읽을 수 없습니다. 병원 "
                        "전산 담당자에게 알리십시오: ") +
             path + QStringLiteral("-journal (disk I/O error)"),
         true},
        {"another account can write",
         FileCause::OthersCanWriteCause(QStringLiteral("/x/EDI_DATA_060"),
                                        QStringLiteral("drwxrwxrwx clerk staff")),
         Kind::OthersCanWrite,
         QStringLiteral("다른 계정도 쓸 수 있는 폴더여서 청구 작업을 시작하지 않았습니다. 이 "
                        "계정과 root만 쓸 수 있게 폴더의 권한을 고치십시오: /x/EDI_DATA_060 "
                        "(drwxrwxrwx clerk staff)"),
         true},
        {"an error no clerk can act on", FileCause::ErrnoCause(EXDEV, path), Kind::Other,
         path + " (" + strerrorText(EXDEV) + ")", false},
        {"a driver's text of its own",
         FileCause::TextCause(QStringLiteral("no such table: K0201"), path), Kind::Other,
         path + QStringLiteral(" (no such table: K0201)"), false},
        {"the module's own sentence",
         FileCause::Plain(QStringLiteral("청구 데이터베이스 파일이 없습니다")), Kind::Other,
         QStringLiteral("청구 데이터베이스 파일이 없습니다"), false},
        {"the module's own sentence of a held table",
         FileCause::Plain(QStringLiteral("K0201: database table is locked"), Kind::InUse),
         Kind::InUse, QStringLiteral("K0201: database table is locked"), true},
    };
    // The row's name is attached to every failure reported inside the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.cause.kind, c.kind);
        EXPECT_EQ(c.cause.text(), c.sentence);
        // ClinicCanMend is given the kind alone, never the text, which is why the test below can
        // vary the words freely.
        EXPECT_EQ(FileCause::ClinicCanMend(c.cause.kind), c.clinicCanMend);
    }
}

// The system's text in another language, or a sentence worded anew, changes no decision: the
// kind the maker of the cause knew is what counts.
TEST(FileCauseKinds, TheKindDecidesWhateverTheWords) {
    // Any path works here; it matters only to text() and to names below.
    const QString path = QStringLiteral("/x/in/.edi060-handover/new/K020.1");
    const struct {
        const char* name;
        FileCause::Cause cause;
        // Each row states only the verdict, because these causes are built with words that would
        // mislead a reader of the text.
        bool clinicCanMend;
    } cases[] = {
        {"a full disk in German",
         {Kind::NoSpace,
          path,
          QStringLiteral("Auf dem Gerät ist kein Speicherplatz mehr verfügbar"),
          {},
          {}},
         true},
        {"a stranger's object told in other words",
         FileCause::Told(Kind::Stranger, QStringLiteral("낯선 FIFO가 ") + path + "에 있습니다",
                         path),
         true},
        {"a fault of the data that quotes a system text",
         FileCause::Told(Kind::Other, QStringLiteral("K0201 표의 비고: No space left on device")),
         false},
        {"the module's sentence in the clerk's words of a full disk",
         FileCause::Plain(QStringLiteral("디스크 공간이 부족합니다라고 적힌 비고")), false},
    };
    // A full disk worded in German still counts as mendable, while a data fault quoting "No space
    // left on device" does not. Plain text echoing the NoSpace sentence stays Other too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileCause::ClinicCanMend(c.cause.kind), c.clinicCanMend);
    }
    // The clerk's words come from the kind; the foreign text stays the system's own, in brackets.
    EXPECT_EQ(cases[0].cause.text(),
              QStringLiteral("디스크 공간이 부족합니다: ") + path +
                  QStringLiteral(" (Auf dem Gerät ist kein Speicherplatz mehr verfügbar)"));
    // names asks whether the cause's path names a file. Here the full name K020.1 counts.
    EXPECT_TRUE(cases[0].cause.names(QStringLiteral("K020.1")));
    // A bare tail of the name is not enough, even though "020.1" ends the path.
    EXPECT_FALSE(cases[0].cause.names(QStringLiteral("020.1")));
    // cases[2] was told without a path, so a table name inside its text is not one it names.
    EXPECT_FALSE(cases[2].cause.names(QStringLiteral("K0201")));
}

// The system's own texts are read in the running locale's words (strerror) and in SQLite's; a
// text of neither kind is Other, and a text made by this class is not read again as one.
TEST(FileCauseKinds, TheKindOfASystemText) {
    // Each row feeds KindOfText a text and the kind it must read from it. A recognised phrase
    // counts even with other words around it, as the "Failure to write block: " row shows.
    const struct {
        QString text;
        Kind kind;
    } cases[] = {
        {strerrorText(ENOSPC), Kind::NoSpace},
        {QStringLiteral("Failure to write block: ") + strerrorText(EACCES), Kind::NoPermission},
        {strerrorText(EROFS), Kind::ReadOnlyDisk},
        {strerrorText(EIO), Kind::DeviceError},
        {QStringLiteral("database or disk is full Unable to fetch row"), Kind::NoSpace},
        {QStringLiteral("attempt to write a readonly database"), Kind::NoPermission},
        {QStringLiteral("unable to open database file"), Kind::CannotOpen},
        {QStringLiteral("database is locked"), Kind::InUse},
        {QStringLiteral("K0201: database table is locked"), Kind::InUse},
        {QStringLiteral("Kein Speicherplatz"), Kind::Other},
        {QStringLiteral("디스크 공간이 부족합니다"), Kind::Other},
        {QString(), Kind::Other},
    };
    // Turning the text to std::string lets the trace print Korean and locale texts as they are.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(FileCause::KindOfText(c.text), c.kind);
    }
    // A default Cause has no sentence at all.
    EXPECT_TRUE(FileCause::Cause().text().isEmpty());
    // A NoSpace kind with an empty text still gives an empty cause.
    EXPECT_TRUE(FileCause::Told(Kind::NoSpace, QString()).isEmpty());
}

// A folder's failure carries its kind, for a caller that decides by it: a full disk, a stranger's
// object at the name, a folder that is not there.
TEST(FileCauseKinds, AFoldersFailureCarriesItsKind) {
    // Checks that GuardedFolder records the kind of its last failure, beside the sentence it
    // writes through the cause pointer.
    QTemporaryDir dir;
    const GuardedFolder folder = GuardedFolder::Open(dir.path());
    ASSERT_TRUE(folder.isOpen());
    // A FIFO at H010 is an object the module did not make, so the write that follows must refuse
    // it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("H010"))).constData(), 0600),
              0);
    QString cause;
    EXPECT_FALSE(folder.WriteFile(QStringLiteral("H010"), "x", &cause));
    // The stranger is reported by kind, Stranger.
    EXPECT_EQ(folder.lastFailure(), Kind::Stranger) << cause.toStdString();

    // Opening a folder that isn't there gives an unopened GuardedFolder.
    const GuardedFolder missing =
        GuardedFolder::Open(dir.filePath(QStringLiteral("nothing")), &cause);
    EXPECT_FALSE(missing.isOpen());
    // The failure is recorded as Missing.
    EXPECT_EQ(missing.lastFailure(), Kind::Missing) << cause.toStdString();

    // A 256 KiB file system to fill. The rest is skipped where none can be mounted.
    SmallDisk disk(256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    // After fill, the 64 KiB write below is expected to run out of room.
    disk.fill(8192);
    const GuardedFolder full = GuardedFolder::Open(disk.path());
    ASSERT_TRUE(full.isOpen());
    EXPECT_FALSE(full.WriteFile(QStringLiteral("H010"), QByteArray(64 * 1024, 'x'), &cause));
    // The folder reports NoSpace.
    EXPECT_EQ(full.lastFailure(), Kind::NoSpace) << cause.toStdString();
    // The sentence begins with the clerk's words for a full disk.
    EXPECT_TRUE(cause.startsWith(QStringLiteral("디스크 공간이 부족합니다: ")))
        << cause.toStdString();
    // The failed write leaves nothing at H010, rather than a file cut short.
    EXPECT_FALSE(QFile::exists(disk.file(QStringLiteral("H010"))));
}
