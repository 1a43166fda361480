#pragma once

#include <QString>

// What went wrong with a file or folder, in the clerk's words followed by the system's own text
// and the path, so that a clerk (or the clinic's technician) can act on it: a full disk, a folder
// that cannot be written, something that is not what the module expects at a path of its own.
// Waiting or calling the maker helps with none of these, so none of the texts says so.
class FileCause {
public:
    // The cause of a failed system call on path, from its errno: "디스크 공간이 부족합니다: PATH
    // (No space left on device)", "쓰기 권한이 없습니다: PATH (Permission denied)", ...
    static QString OfErrno(int errnum, const QString& path);

    // The same for a Qt file error text (QFileDevice::errorString() and the like, which carry
    // the system's strerror text): the clerk's words are chosen from the text when it is one of
    // the system's known ones (full disk, permission, read-only file system), else the text as it
    // stands with the path.
    static QString OfText(const QString& systemText, const QString& path);

    // What stands at path, without following a link: "심볼릭 링크", "파일", "폴더", "FIFO",
    // "장치", "소켓", or "" when nothing stands there.
    static QString KindAt(const QString& path);

    // "PATH에 모듈이 만들지 않은 <kind>이(가) 있습니다" for a stranger's object at a path where the
    // module keeps a file or folder of its own.
    static QString Stranger(const QString& path);
    // The same when the kind is known already (the text KindAt or KindOfMode gives).
    static QString Stranger(const QString& path, const QString& kind);

    // The kind KindAt names, for a file mode as stat gives it.
    static QString KindOfMode(unsigned int mode);

    // True when errnum (or the system text) says the disk or the user's quota is full.
    static bool IsNoSpace(int errnum);
};
