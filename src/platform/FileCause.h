#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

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
    // stands with the path. SQLite's texts for a full disk, a read-only database and a file it
    // cannot open are known too.
    static QString OfText(const QString& systemText, const QString& path);

    // The clerk's words for a system or SQLite text (as OfText chooses them); empty when the text
    // is none of the known ones.
    static QString WordsFor(const QString& systemText);

    // Whether a cause (any text, also one made by this class) tells of a problem of the place:
    // a full disk, a permission, a read-only or missing file or folder, a stranger's object, a
    // file in use. The clerk or the clinic's technician can mend these; the maker cannot.
    static bool IsPlaceProblem(const QString& text);
    // Whether a text carries the clerk's words of this class already.
    static bool HasWords(const QString& text);

    // What stands at path, without following a link: "심볼릭 링크", "파일", "폴더", "FIFO",
    // "장치", "소켓", or "" when nothing stands there.
    static QString KindAt(const QString& path);

    // "PATH에 모듈이 만들지 않은 <kind>가 있습니다. 병원 전산 담당자가 이것을 다른 곳으로
    // 옮긴 뒤에 다시 진행하십시오" (the particle chosen by the kind) for a stranger's object at a
    // path where the module keeps a file or folder of its own.
    static QString Stranger(const QString& path);
    // The same when the kind is known already (the text KindAt or KindOfMode gives).
    static QString Stranger(const QString& path, const QString& kind);

    // word followed by the subject particle it takes: "파일이", "폴더가", "FIFO가".
    static QString WithSubjectParticle(const QString& word);

    // The kind KindAt names, for a file mode as stat gives it.
    static QString KindOfMode(unsigned int mode);

    // "PATH 파일을 다른 프로그램이 사용하고 있습니다. 잠시 후에 다시 시도하십시오 (TEXT)" for a
    // file that another program holds locked for the moment (a database in the middle of its
    // own write): nothing is wrong with it, and waiting is what helps.
    static QString InUse(const QString& path, const QString& systemText);

    // "PATH 자리에 일반 파일이 아닌 것(FIFO)이 있어 데이터베이스를 열지 않았습니다. ..." for a
    // FIFO, device, folder or socket (kind as KindOfMode names it) where a database or one of its
    // journals belongs: opening it would wait for ever or read what is no database.
    static QString NotAFile(const QString& path, const QString& kind);

    // "끝나지 않은 기록 파일이 남아 있어 데이터베이스를 읽을 수 없습니다: JOURNAL (TEXT)" for a
    // database that cannot be read because of the journal an interrupted write left beside it.
    static QString StaleJournal(const QString& journalPath, const QString& systemText);

    // "PATH 파일이 모듈이 만든 파일과 다릅니다. ..." for a database the module made that was
    // replaced (by a link or another file) before the module used it again. what names what
    // stands there now (a kind as KindOfMode names it).
    static QString Replaced(const QString& path, const QString& what);

    // Writes all of bytes to device, also when the system takes them in parts (a nearly full disk
    // takes what still fits and reports nothing). False when it refuses the rest; the device's
    // errorString() then holds the system's reason, which a short write alone never sets.
    static bool WriteAll(QIODevice& device, const QByteArray& bytes);

    // True when errnum (or the system text) says the disk or the user's quota is full.
    static bool IsNoSpace(int errnum);
};
