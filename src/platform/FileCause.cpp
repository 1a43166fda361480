#include "FileCause.h"

#include <QCoreApplication>
#include <QFile>
#include <QIODevice>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

QString systemText(int errnum) {
    return QString::fromLocal8Bit(std::strerror(errnum));
}

// The clerk's words for the errors a clerk can act on; "" for the others.
QString wordsFor(int errnum) {
    switch (errnum) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("디스크 공간이 부족합니다");
    case EACCES:
    case EPERM:
        return QStringLiteral("쓰기 또는 읽기 권한이 없습니다");
    case EROFS:
        return QStringLiteral("읽기 전용 디스크입니다");
    case ENOENT:
        return QStringLiteral("폴더 또는 파일이 없습니다");
    case ENOTDIR:
        return QStringLiteral("폴더가 있어야 할 자리에 다른 것이 있습니다");
    case EISDIR:
        return QStringLiteral("파일이 있어야 할 자리에 폴더가 있습니다");
    case ELOOP:
        return QStringLiteral("모듈이 만들지 않은 심볼릭 링크가 있습니다");
    case EIO:
        return QStringLiteral("디스크를 읽거나 쓰는 도중 장치 오류가 발생했습니다");
    default:
        return QString();
    }
}

} // namespace

QString FileCause::OfErrno(int errnum, const QString& path) {
    const QString words = wordsFor(errnum);
    if (words.isEmpty())
        return QStringLiteral("%1 (%2)").arg(path, systemText(errnum));
    return QStringLiteral("%1: %2 (%3)").arg(words, path, systemText(errnum));
}

namespace {

// SQLite's own texts for a full disk, a file it may not write and one it cannot open.
const struct {
    const char* text;
    const char* words;
} kSqliteTexts[] = {
    {"database or disk is full", "디스크 공간이 부족합니다"},
    {"attempt to write a readonly database", "쓰기 또는 읽기 권한이 없습니다"},
    {"unable to open database file",
     "데이터베이스 파일을 열 수 없습니다. 파일과 그 폴더의 권한을 확인하십시오"},
};

const char* const kStrangerWords = "모듈이 만들지 않은";
const char* const kInUseWords = "다른 프로그램이 사용하고 있습니다";
const char* const kNotAFileWords = "일반 파일이 아닌 것";
const char* const kReplacedWords = "모듈이 만든 파일과 다릅니다";
const char* const kStaleJournalWords = "끝나지 않은 기록 파일이 남아 있어";

} // namespace

QString FileCause::WordsFor(const QString& systemText_) {
    // Qt passes strerror's text through; match it against the errors a clerk can act on.
    for (int errnum : {ENOSPC, EDQUOT, EACCES, EPERM, EROFS, ENOENT, ENOTDIR, EISDIR, ELOOP, EIO}) {
        if (systemText_.contains(systemText(errnum), Qt::CaseInsensitive))
            return wordsFor(errnum);
    }
    // Qt words a few of them itself, in the language of its installed translation.
    static const struct {
        int errnum;
        const char* text;
    } kQtTexts[] = {{ENOSPC, "No space left on device"},
                    {EACCES, "Permission denied"},
                    {ENOENT, "No such file or directory"}};
    for (const auto& known : kQtTexts) {
        for (const QString& text : {QString::fromLatin1(known.text),
                                    QCoreApplication::translate("QIODevice", known.text)}) {
            if (systemText_.contains(text, Qt::CaseInsensitive))
                return wordsFor(known.errnum);
        }
    }
    for (const auto& known : kSqliteTexts) {
        if (systemText_.contains(QLatin1String(known.text), Qt::CaseInsensitive))
            return QString::fromUtf8(known.words);
    }
    return QString();
}

QString FileCause::OfText(const QString& systemText_, const QString& path) {
    const QString words = WordsFor(systemText_);
    if (!words.isEmpty())
        return QStringLiteral("%1: %2 (%3)").arg(words, path, systemText_);
    if (systemText_.isEmpty())
        return path;
    return QStringLiteral("%1 (%2)").arg(path, systemText_);
}

bool FileCause::HasWords(const QString& text) {
    if (text.contains(QString::fromUtf8(kStrangerWords)) ||
        text.contains(QString::fromUtf8(kInUseWords)))
        return true;
    if (text.contains(QString::fromUtf8(kNotAFileWords)) ||
        text.contains(QString::fromUtf8(kReplacedWords)) ||
        text.contains(QString::fromUtf8(kStaleJournalWords)))
        return true;
    for (int errnum : {ENOSPC, EACCES, EROFS, ENOENT, ENOTDIR, EISDIR, ELOOP, EIO}) {
        if (text.contains(wordsFor(errnum)))
            return true;
    }
    for (const auto& known : kSqliteTexts) {
        if (text.contains(QString::fromUtf8(known.words)))
            return true;
    }
    return false;
}

bool FileCause::IsPlaceProblem(const QString& text) {
    return HasWords(text) || !WordsFor(text).isEmpty();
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
    return QStringLiteral("장치");
}

QString FileCause::KindAt(const QString& path) {
    struct stat st {};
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
    return QStringLiteral("%1에 %2 %3 있습니다. 병원 전산 담당자가 이것을 다른 곳으로 옮긴 뒤에 "
                          "다시 진행하십시오")
        .arg(path, QString::fromUtf8(kStrangerWords),
             WithSubjectParticle(kind.isEmpty() ? QStringLiteral("알 수 없는 것") : kind));
}

QString FileCause::InUse(const QString& path, const QString& systemText_) {
    // "파일을" carries the particle, whatever letter the path ends in.
    QString text = QStringLiteral("%1 파일을 %2. 잠시 후에 다시 시도하십시오")
                       .arg(path, QString::fromUtf8(kInUseWords));
    if (!systemText_.isEmpty())
        text += QStringLiteral(" (%1)").arg(systemText_);
    return text;
}

QString FileCause::NotAFile(const QString& path, const QString& kind) {
    return QStringLiteral("%1 자리에 %2(%3)이 있어 데이터베이스를 열지 않았습니다. 병원 전산 "
                          "담당자가 이것을 다른 곳으로 옮긴 뒤에 다시 진행하십시오")
        .arg(path, QString::fromUtf8(kNotAFileWords), kind);
}

QString FileCause::StaleJournal(const QString& journalPath, const QString& systemText_) {
    QString text = QStringLiteral("%1 데이터베이스를 읽을 수 없습니다. 관리자에게 알리십시오: %2")
                       .arg(QString::fromUtf8(kStaleJournalWords), journalPath);
    if (!systemText_.isEmpty())
        text += QStringLiteral(" (%1)").arg(systemText_);
    return text;
}

QString FileCause::Replaced(const QString& path, const QString& what) {
    return QStringLiteral("%1 파일이 %2(지금은 %3). 다른 계정이 바꿔 놓았을 수 있어 쓰지 "
                          "않았습니다. 폴더를 이 계정만 쓸 수 있는지 확인하십시오")
        .arg(path, QString::fromUtf8(kReplacedWords),
             what.isEmpty() ? QStringLiteral("없음") : what);
}

bool FileCause::WriteAll(QIODevice& device, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        // The write after a short one is refused with the system's reason (ENOSPC, EIO, ...).
        const qint64 written = device.write(data, left);
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

bool FileCause::IsNoSpace(int errnum) {
    return errnum == ENOSPC || errnum == EDQUOT;
}
