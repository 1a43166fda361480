#include "ComponentHome.h"

#include "ClaimDataNames.h"
#include "FileCause.h"
#include "GuardedFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

QString ComponentHome::folder() {
    const QByteArray env = qgetenv("EDI060_HOME");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString ComponentHome::pathOf(const QString& folder, const QString& fileName) {
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + fileName;
    return folder + QLatin1Char('/') + fileName;
}

QString ComponentHome::path(const QString& fileName) {
    return pathOf(folder(), fileName);
}

bool ComponentHome::makePrivateFolder(const QString& path) {
    // A folder to be made is made only on a disk that keeps what is appended to its files: the
    // claim work will not start with it there, and nothing of it is left on such a disk.
    if (GuardedFolder::KindAt(path) == GuardedFolder::Kind::None) {
        FileCause::Cause cause;
        if (!CheckDiskKeepsAppends(path, cause))
            return false;
    }
    // Claim data holds resident registration numbers: owner access only, but never through an
    // administrator's link nor on another account's folder (GuardedFolder::OpenData).
    return GuardedFolder::OpenData(path).isOpen();
}

namespace {

// The nearest folder of path that stands: path itself, or the folder it would be made in.
QString standingFolderOf(const QString& path) {
    QString folder = QFileInfo(path).absoluteFilePath();
    while (!QFileInfo(folder).isDir() && QFileInfo(folder).path() != folder)
        folder = QFileInfo(folder).path();
    return folder;
}

} // namespace

bool ComponentHome::CheckDiskKeepsAppends(const QString& folder, FileCause::Cause& cause) {
    const QString standing = standingFolderOf(folder);
    const GuardedFolder opened = GuardedFolder::Open(standing);
    if (!opened.isOpen() || opened.KeepsAppends())
        return true;
    // The disk is named as the system's mount table names it: what it does was tried, whichever
    // program serves it.
    const QString kind = opened.DiskKind();
    cause = FileCause::Told(
        FileCause::Kind::DeviceError,
        QStringLiteral("이 폴더가 있는 디스크%1는 파일 끝에 덧붙인 내용을 잃어 데이터베이스가 "
                       "손상되므로 청구 작업을 시작하지 않았습니다. 병원 전산 담당자가 구성 요소 "
                       "폴더를 운영 체제가 직접 연결한 디스크로 옮긴 뒤에 다시 진행하십시오: %2")
            .arg(kind.isEmpty() ? QString() : QStringLiteral("(%1)").arg(kind), standing),
        standing);
    return false;
}

namespace {

// "drwxrwxr-x", as ls shows a mode.
QString modeText(mode_t mode) {
    QString text = S_ISDIR(mode) ? QStringLiteral("d") : QStringLiteral("-");
    const char* letters = "rwxrwxrwx";
    for (int bit = 0; bit < 9; ++bit)
        text += (mode & (0400 >> bit)) ? QLatin1Char(letters[bit]) : QLatin1Char('-');
    if (mode & S_ISVTX)
        text[9] = (mode & S_IXOTH) ? QLatin1Char('t') : QLatin1Char('T');
    return text;
}

QString userName(uid_t uid) {
    const passwd* pw = ::getpwuid(uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

QString groupName(gid_t gid) {
    const group* gr = ::getgrgid(gid);
    return gr ? QString::fromLocal8Bit(gr->gr_name) : QString::number(gid);
}

// Whether no account but uid belongs to the group gid: none lists it among its members, none
// has it as its own group.
bool groupHoldsOnly(gid_t gid, uid_t uid) {
    const group* gr = ::getgrgid(gid);
    if (gr) {
        for (char** member = gr->gr_mem; member && *member; ++member) {
            const passwd* pw = ::getpwnam(*member);
            if (!pw || pw->pw_uid != uid)
                return false;
        }
    }
    bool only = true;
    ::setpwent();
    while (const passwd* pw = ::getpwent()) {
        if (pw->pw_gid == gid && pw->pw_uid != uid) {
            only = false;
            break;
        }
    }
    ::endpwent();
    return only;
}

} // namespace

bool ComponentHome::CheckFolderPermissions(const QString& folder, FileCause::Cause& cause) {
    struct stat st {};
    // A link an administrator made is followed: what counts is the folder it leads to.
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return true; // missing or no folder: the run's own steps tell of that
    const uid_t clerk = ::geteuid();
    const bool ownerIsOurs = st.st_uid == clerk || st.st_uid == 0;
    const bool othersWrite = (st.st_mode & S_IWOTH) != 0;
    const bool groupWrites = (st.st_mode & S_IWGRP) != 0 && !groupHoldsOnly(st.st_gid, clerk);
    if (ownerIsOurs && !othersWrite && !groupWrites)
        return true;
    cause = FileCause::OthersCanWriteCause(
        folder, QStringLiteral("%1 %2 %3")
                    .arg(modeText(st.st_mode), userName(st.st_uid), groupName(st.st_gid)));
    return false;
}

bool ComponentHome::CheckClaimFolders(const QString& dataFolder, FileCause::Cause& cause) {
    if (!CheckFolderPermissions(ComponentHome::folder(), cause) ||
        !CheckFolderPermissions(dataFolder, cause))
        return false;
    // Each disk once: fusefat, for one, loses what SQLite appends to a database it grows there,
    // which shows only once a claim is recorded. A folder still to be made is judged by the disk
    // it will be made on.
    if (!CheckDiskKeepsAppends(ComponentHome::folder(), cause))
        return false;
    if (QFileInfo(dataFolder).isDir() &&
        GuardedFolder::Open(dataFolder).DiskIdentity() !=
            GuardedFolder::Open(ComponentHome::folder()).DiskIdentity() &&
        !CheckDiskKeepsAppends(dataFolder, cause))
        return false;
    // The databases of a run and their journals: the temporary claim database and the working
    // files of claim databases (".<name>.MDB.making"). A link at a journal's name, whichever
    // database's, is never followed nor removed: SQLite would write the transaction where it
    // leads.
    const GuardedFolder data = GuardedFolder::Open(dataFolder);
    if (!data.isOpen())
        return true;
    for (const QString& name : data.names()) {
        const bool ofTheRun =
            name.startsWith(QLatin1String(ClaimDataNames::kTempFile), Qt::CaseInsensitive) ||
            ClaimDataNames::IsWorkingFileName(name);
        const GuardedFolder::Kind kind = data.kindOf(name);
        const bool refused =
            (ofTheRun &&
             (kind == GuardedFolder::Kind::Folder || kind == GuardedFolder::Kind::Other)) ||
            (kind == GuardedFolder::Kind::Link && ClaimDataNames::IsJournalName(name));
        if (refused) {
            cause =
                FileCause::NotAFileCause(data.pathOf(name), FileCause::KindAt(data.pathOf(name)));
            return false;
        }
    }
    return true;
}

bool ComponentHome::CheckClaimFolders(const QString& dataFolder, QString* cause) {
    FileCause::Cause found;
    const bool ok = CheckClaimFolders(dataFolder, found);
    if (!ok && cause)
        *cause = found.text();
    return ok;
}
