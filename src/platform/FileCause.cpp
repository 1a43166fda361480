#include "FileCause.h"

#include <QFile>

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

QString FileCause::OfText(const QString& systemText_, const QString& path) {
    // Qt passes strerror's text through; match it against the errors a clerk can act on.
    for (int errnum : {ENOSPC, EDQUOT, EACCES, EPERM, EROFS, ENOENT, ENOTDIR, EISDIR, ELOOP, EIO}) {
        if (systemText_.contains(systemText(errnum), Qt::CaseInsensitive))
            return QStringLiteral("%1: %2 (%3)").arg(wordsFor(errnum), path, systemText_);
    }
    if (systemText_.isEmpty())
        return path;
    return QStringLiteral("%1 (%2)").arg(path, systemText_);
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

QString FileCause::Stranger(const QString& path, const QString& kind) {
    return QStringLiteral("%1에 모듈이 만들지 않은 %2이(가) 있습니다")
        .arg(path, kind.isEmpty() ? QStringLiteral("알 수 없는 것") : kind);
}

bool FileCause::IsNoSpace(int errnum) {
    return errnum == ENOSPC || errnum == EDQUOT;
}
