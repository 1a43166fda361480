/*
 * Turns file-system failures into a Cause that sorts them into kinds and words them for the clerk.
 * A kind comes from an errno, or from searching a system or SQLite message for strerror texts,
 * Qt's own phrasings and known SQLite messages. The constructors fill a Cause's fields, and
 * Cause::text chooses the sentence for its kind. HasWords and IsPlaceProblem recognise text
 * already worded here, and the other helpers report a room shortfall, name what stands at a path
 * and write a buffer whole.
 */
#include "FileCause.h"

#include <QCoreApplication>
#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

using Kind = FileCause::Kind;

// strerror's text for the number, in the running locale, decoded from local 8-bit.
QString systemText(int errnum) {
    return QString::fromLocal8Bit(std::strerror(errnum));
}

// The clerk's words of the kinds that are told as words, path and the system's text; "" for the
// others.
QString wordsOf(Kind kind) {
    switch (kind) {
    case Kind::NoSpace:
        return QStringLiteral("디스크 공간이 부족합니다");
    case Kind::NoEntries:
        return QStringLiteral("디스크의 파일 항목이 부족합니다");
    case Kind::NoPermission:
        return QStringLiteral("쓰기 또는 읽기 권한이 없습니다");
    case Kind::ReadOnlyDisk:
        return QStringLiteral("읽기 전용 디스크입니다");
    case Kind::Missing:
        return QStringLiteral("폴더 또는 파일이 없습니다");
    case Kind::NotAFolder:
        return QStringLiteral("폴더가 있어야 할 자리에 다른 것이 있습니다");
    case Kind::FolderInPlace:
        return QStringLiteral("파일이 있어야 할 자리에 폴더가 있습니다");
    case Kind::StrangerLink:
        return QStringLiteral("모듈이 만들지 않은 심볼릭 링크가 있습니다");
    case Kind::DeviceError:
        return QStringLiteral("디스크를 읽거나 쓰는 도중 장치 오류가 발생했습니다");
    case Kind::CannotOpen:
        return QStringLiteral(
            "데이터베이스 파일을 열 수 없습니다. 파일과 그 폴더의 권한을 확인하십시오");
    // Other, InUse and the kinds that Cause::text words with their own sentence get no words here.
    default:
        return QString();
    }
}

// The errors a clerk can act on, in the order a system text is matched against them.
const int kKnownErrnos[] = {ENOSPC, EDQUOT,  EACCES, EPERM, EROFS,
                            ENOENT, ENOTDIR, EISDIR, ELOOP, EIO};

// SQLite's own texts for a full disk, a file it may not write, one it cannot open and one another
// program holds locked.
const struct {
    const char* text;
    Kind kind;
} kSqliteTexts[] = {
    {"database or disk is full", Kind::NoSpace},
    {"attempt to write a readonly database", Kind::NoPermission},
    {"unable to open database file", Kind::CannotOpen},
    // Another program in the middle of its own write: nothing is wrong with the file.
    {"database is locked", Kind::InUse},
    {"database table is locked", Kind::InUse},
};

// Each phrase appears inside the sentence of its kind; HasWords looks for them to recognise text
// already worded here.
const char* const kStrangerWords = "모듈이 만들지 않은";
const char* const kInUseWords = "다른 프로그램이 사용하고 있습니다";
const char* const kNotAFileWords = "일반 파일이 아닌 것";
const char* const kReplacedWords = "모듈이 만든 파일과 다릅니다";
const char* const kStaleJournalWords = "끝나지 않은 기록 파일이 남아 있어";
const char* const kOthersWriteWords =
    "다른 계정도 쓸 수 있는 폴더여서 청구 작업을 시작하지 않았습니다";

// " (TEXT)", or nothing when there is no text.
QString bracketed(const QString& text) {
    return text.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(text);
}

} // namespace

// ENOSPC and EDQUOT both count as lack of room; any errno not listed is Other, the one kind
// ClinicCanMend rejects.
FileCause::Kind FileCause::KindOfErrno(int errnum) {
    switch (errnum) {
    case ENOSPC:
    case EDQUOT:
        return Kind::NoSpace;
    case EACCES:
    case EPERM:
        return Kind::NoPermission;
    case EROFS:
        return Kind::ReadOnlyDisk;
    case ENOENT:
        return Kind::Missing;
    case ENOTDIR:
        return Kind::NotAFolder;
    case EISDIR:
        return Kind::FolderInPlace;
    case ELOOP:
        return Kind::StrangerLink;
    case EIO:
        return Kind::DeviceError;
    default:
        return Kind::Other;
    }
}

FileCause::Kind FileCause::KindOfText(const QString& systemText_) {
    // Qt passes strerror's text through, in the running locale's language.
    for (int errnum : kKnownErrnos) {
        // Matching by containment lets a wrapped message, with a path or prefix around the system
        // text, still match; the first errno in kKnownErrnos whose text appears wins.
        if (systemText_.contains(systemText(errnum), Qt::CaseInsensitive))
            return KindOfErrno(errnum);
    }
    // Qt words a few of them itself, in the language of its installed translation.
    static const struct {
        int errnum;
        const char* text;
    } kQtTexts[] = {{ENOSPC, "No space left on device"},
                    {EACCES, "Permission denied"},
                    {ENOENT, "No such file or directory"}};
    for (const auto& known : kQtTexts) {
        // Both the English text and its current Qt translation are tried, so a match holds whether
        // or not a translation is installed.
        for (const QString& text : {QString::fromLatin1(known.text),
                                    QCoreApplication::translate("QIODevice", known.text)}) {
            if (systemText_.contains(text, Qt::CaseInsensitive))
                return KindOfErrno(known.errnum);
        }
    }
    // SQLite texts are tried last and give a kind directly rather than through an errno.
    for (const auto& known : kSqliteTexts) {
        if (systemText_.contains(QLatin1String(known.text), Qt::CaseInsensitive))
            return known.kind;
    }
    return Kind::Other;
}

bool FileCause::ClinicCanMend(Kind kind) {
    return kind != Kind::Other;
}

bool FileCause::ForWantOfRoom(Kind kind) {
    return kind == Kind::NoSpace || kind == Kind::NoEntries;
}

// Only the two room kinds get an advice sentence; folders picks the plural subject when one
// message covers several folders.
QString FileCause::DiskCheck(Kind kind, bool folders) {
    const QString where = folders ? QStringLiteral("이 폴더들이") : QStringLiteral("이 폴더가");
    switch (kind) {
    case Kind::NoSpace:
        return QStringLiteral("병원 전산 담당자가 %1 있는 디스크의 빈 공간을 확인하십시오.")
            .arg(where);
    case Kind::NoEntries:
        return QStringLiteral("병원 전산 담당자가 %1 있는 디스크의 남은 파일 항목 수를 "
                              "확인하십시오.")
            .arg(where);
    default:
        return QString();
    }
}

QString FileCause::RoomShort(const QString& what, qint64 needed, qint64 free, const QString& where,
                             bool folders) {
    // needed is rounded up to whole KB and free rounded down, with a negative free shown as 0; for
    // example, needed 1025 and free 2047 show as 2 and 1.
    return QStringLiteral("디스크 공간이 부족합니다: %1에 약 %2 KB가 필요하지만 %3 KB만 남아 "
                          "있습니다: %4 (%5) %6")
        .arg(what)
        .arg((needed + 1023) / 1024)
        .arg(std::max<qint64>(free, 0) / 1024)
        .arg(where, systemText(ENOSPC), DiskCheck(Kind::NoSpace, folders));
}

QString FileCause::EntriesShort(const QString& what, qint64 needed, qint64 free,
                                const QString& where, bool folders) {
    // Counts are shown as given, except that a negative free count shows as 0; the ENOSPC text is
    // quoted for this shortfall as well.
    return QStringLiteral("디스크의 파일 항목이 부족합니다: %1에 파일과 폴더 %2개를 만들어야 "
                          "하지만 %3개만 더 만들 수 있습니다: %4 (%5) %6")
        .arg(what)
        .arg(needed)
        .arg(std::max<qint64>(free, 0))
        .arg(where, systemText(ENOSPC), DiskCheck(Kind::NoEntries, folders));
}

// A Cause built by Told holds a finished sentence, which is returned unchanged whatever its kind.
QString FileCause::Cause::text() const {
    if (!told.isEmpty())
        return told;
    // Nothing to tell, whatever the kind: no cause.
    if (path.isEmpty() && systemText.isEmpty() && what.isEmpty())
        return QString();
    switch (kind) {
    case Kind::Other:
        // Other has no words of its own: the path with the system text in brackets, or the system
        // text alone when there is no path.
        if (path.isEmpty())
            return systemText;
        return path + bracketed(systemText);
    case Kind::Stranger:
        return QStringLiteral("%1에 %2 %3 있습니다. 병원 전산 담당자가 이것을 다른 곳으로 옮긴 "
                              "뒤에 다시 진행하십시오.")
            .arg(path, QString::fromUtf8(kStrangerWords),
                 WithSubjectParticle(what.isEmpty() ? QStringLiteral("알 수 없는 것") : what));
    case Kind::InUse:
        // A module's sentence that only quotes SQLite's text of a held database has no path to
        // put in front: it is told as it stands.
        if (path.isEmpty())
            return systemText;
        // "파일을" carries the particle, whatever letter the path ends in.
        return QStringLiteral("%1 파일을 %2. 잠시 후에 다시 시도하십시오")
                   .arg(path, QString::fromUtf8(kInUseWords)) +
               bracketed(systemText);
    case Kind::NotAFile:
        return QStringLiteral("%1 자리에 %2(%3)이 있어 데이터베이스를 열지 않았습니다. 병원 전산 "
                              "담당자가 이것을 다른 곳으로 옮긴 뒤에 다시 진행하십시오")
            .arg(path, QString::fromUtf8(kNotAFileWords), what);
    case Kind::StaleJournal:
        return QStringLiteral("%1 데이터베이스를 읽을 수 없습니다. 병원 전산 담당자에게 "
                              "알리십시오: %2")
                   .arg(QString::fromUtf8(kStaleJournalWords), path) +
               bracketed(systemText);
    case Kind::Replaced:
        // An empty what is shown as a fixed word in its place.
        return QStringLiteral("%1 파일이 %2(지금은 %3). 다른 계정이 바꿔 놓았을 수 있어 쓰지 "
                              "않았습니다. 폴더를 이 계정만 쓸 수 있는지 확인하십시오")
            .arg(path, QString::fromUtf8(kReplacedWords),
                 what.isEmpty() ? QStringLiteral("없음") : what);
    case Kind::OthersCanWrite:
        // what carries the mode line the caller built, such as a mode like drwxrwxr-x followed by
        // owner and group names.
        return QStringLiteral("%1. 이 계정과 root만 쓸 수 있게 폴더의 권한을 고치십시오: %2 (%3)")
            .arg(QString::fromUtf8(kOthersWriteWords), path, what);
    case Kind::ModeRefused:
        return QStringLiteral("이 폴더에서는 파일을 본인만 읽을 수 있게 정할 수 없습니다. 병원 "
                              "전산 담당자가 이 폴더가 있는 디스크의 설정을 확인하십시오: %1")
                   .arg(path) +
               bracketed(systemText);
    default:
        break;
    }
    // The kinds told as the clerk's words, the path and the system's text.
    const QString words = wordsOf(kind);
    if (path.isEmpty())
        return words + bracketed(systemText);
    return words + QStringLiteral(": ") + path + bracketed(systemText);
}

bool FileCause::Cause::names(const QString& fileName) const {
    // An empty name or path never matches; otherwise the path must equal the name or end in "/"
    // plus it, so "a/X.MDB" names "X.MDB" but "a/AX.MDB" does not.
    if (fileName.isEmpty() || path.isEmpty())
        return false;
    return path == fileName || path.endsWith(QLatin1Char('/') + fileName);
}

FileCause::Cause FileCause::Told(Kind kind, const QString& text, const QString& path) {
    // The braces fill Cause's fields in the order kind, path, systemText, what, told, as every
    // constructor below does.
    return {kind, path, QString(), QString(), text};
}

FileCause::Cause FileCause::Plain(const QString& text, Kind kind) {
    return {kind, QString(), text, QString(), QString()};
}

FileCause::Cause FileCause::ErrnoCause(int errnum, const QString& path) {
    return {KindOfErrno(errnum), path, systemText(errnum), QString(), QString()};
}

FileCause::Cause FileCause::TextCause(const QString& systemText_, const QString& path) {
    return {KindOfText(systemText_), path, systemText_, QString(), QString()};
}

FileCause::Cause FileCause::StrangerCause(const QString& path, const QString& kind) {
    return {Kind::Stranger, path, QString(), kind, QString()};
}

FileCause::Cause FileCause::InUseCause(const QString& path, const QString& systemText_) {
    return {Kind::InUse, path, systemText_, QString(), QString()};
}

FileCause::Cause FileCause::NotAFileCause(const QString& path, const QString& kind) {
    return {Kind::NotAFile, path, QString(), kind, QString()};
}

FileCause::Cause FileCause::StaleJournalCause(const QString& journalPath,
                                              const QString& systemText_) {
    return {Kind::StaleJournal, journalPath, systemText_, QString(), QString()};
}

FileCause::Cause FileCause::ReplacedCause(const QString& path, const QString& what) {
    return {Kind::Replaced, path, QString(), what, QString()};
}

FileCause::Cause FileCause::ModeRefusedCause(const QString& folder, int errnum) {
    return {Kind::ModeRefused, folder, systemText(errnum), QString(), QString()};
}

FileCause::Cause FileCause::OthersCanWriteCause(const QString& folder, const QString& modeLine) {
    return {Kind::OthersCanWrite, folder, QString(), modeLine, QString()};
}

QString FileCause::OfErrno(int errnum, const QString& path) {
    return ErrnoCause(errnum, path).text();
}

// Empty for Other and for the kinds told with their own sentence.
QString FileCause::WordsFor(const QString& systemText_) {
    return wordsOf(KindOfText(systemText_));
}

QString FileCause::OfText(const QString& systemText_, const QString& path) {
    return TextCause(systemText_, path).text();
}

bool FileCause::HasWords(const QString& text) {
    // Looks first for the phrases of the kinds with their own sentence, then for the words wordsOf
    // gives each worded kind.
    for (const char* words : {kStrangerWords, kInUseWords, kNotAFileWords, kReplacedWords,
                              kStaleJournalWords, kOthersWriteWords}) {
        if (text.contains(QString::fromUtf8(words)))
            return true;
    }
    for (Kind kind : {Kind::NoSpace, Kind::NoEntries, Kind::NoPermission, Kind::ReadOnlyDisk,
                      Kind::Missing, Kind::NotAFolder, Kind::FolderInPlace, Kind::StrangerLink,
                      Kind::DeviceError, Kind::CannotOpen}) {
        if (text.contains(wordsOf(kind)))
            return true;
    }
    return false;
}

bool FileCause::IsPlaceProblem(const QString& text) {
    // A text counts when it carries this file's words or when KindOfText finds a known system or
    // SQLite message in it.
    return HasWords(text) || KindOfText(text) != Kind::Other;
}

QString FileCause::KindOfMode(unsigned int mode) {
    if (S_ISLNK(mode))
        return QStringLiteral("심볼릭 링크");
    if (S_ISDIR(mode))
        return QStringLiteral("폴더");
    if (S_ISREG(mode))
        return QStringLiteral("파일");
    if (S_ISFIFO(mode))
        return QStringLiteral("FIFO");
    if (S_ISSOCK(mode))
        return QStringLiteral("소켓");
    // Any type not matched above, such as a character or block device, is named as a device.
    return QStringLiteral("장치");
}

QString FileCause::KindAt(const QString& path) {
    struct stat st {};
    // lstat does not follow a link, so a link is named as a link; a path that cannot be examined
    // gives an empty name.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return KindOfMode(st.st_mode);
}

QString FileCause::Stranger(const QString& path) {
    return Stranger(path, KindAt(path));
}

QString FileCause::WithSubjectParticle(const QString& word) {
    const QChar last = word.isEmpty() ? QChar() : word.back();
    // A Hangul syllable with a final consonant takes 이; a vowel ending, and a Latin word read
    // aloud (FIFO), takes 가.
    const bool closed =
        last.unicode() >= 0xAC00 && last.unicode() <= 0xD7A3 && (last.unicode() - 0xAC00) % 28 != 0;
    return word + (closed ? QStringLiteral("이") : QStringLiteral("가"));
}

QString FileCause::Stranger(const QString& path, const QString& kind) {
    return StrangerCause(path, kind).text();
}

QString FileCause::InUse(const QString& path, const QString& systemText_) {
    return InUseCause(path, systemText_).text();
}

QString FileCause::NotAFile(const QString& path, const QString& kind) {
    return NotAFileCause(path, kind).text();
}

QString FileCause::StaleJournal(const QString& journalPath, const QString& systemText_) {
    return StaleJournalCause(journalPath, systemText_).text();
}

QString FileCause::Replaced(const QString& path, const QString& what) {
    return ReplacedCause(path, what).text();
}

bool FileCause::WriteAll(QIODevice& device, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    // Loops until every byte is taken, because a device may accept only part of a write.
    while (left > 0) {
        // The write after a short one is refused with the system's reason (ENOSPC, EIO, ...).
        const qint64 written = device.write(data, left);
        // Zero counts as failure as well as -1, so a device that stops accepting bytes cannot loop
        // for ever.
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// The disk-full and quota-exceeded numbers both count as no space, as in KindOfErrno.
bool FileCause::IsNoSpace(int errnum) {
    return errnum == ENOSPC || errnum == EDQUOT;
}
