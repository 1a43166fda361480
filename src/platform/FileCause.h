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
    // What kind of trouble a cause tells of. The clerk's sentence, the advice and any retry are
    // chosen by the kind, never by the words of a sentence: another wording, or the system's
    // text in another language, must not change what the clerk is told to do.
    enum class Kind {
        Other,          // none of the below: the path and the system's or the module's text
        NoSpace,        // the disk or the user's quota is full
        NoEntries,      // the disk's table of files and folders is full, whatever bytes it has
        NoPermission,   // the account may not read or write it
        ReadOnlyDisk,   // a read-only file system
        Missing,        // no such file or folder
        NotAFolder,     // something else where a folder belongs (ENOTDIR)
        FolderInPlace,  // a folder where a file belongs (EISDIR)
        StrangerLink,   // a symbolic link the module did not make (ELOOP)
        DeviceError,    // the disk failed to read or write (EIO)
        CannotOpen,     // SQLite cannot open the database file
        Stranger,       // a stranger's object at a path of the module's
        InUse,          // another program holds the file locked for the moment
        NotAFile,       // a FIFO, device, folder or socket where a database or journal belongs
        Replaced,       // a database the module made was replaced before it was used again
        StaleJournal,   // an interrupted write's journal keeps a database from being read
        OthersCanWrite, // a folder of the run that other accounts can write
        ModeRefused,    // a disk that refuses the owner-only mode every file of the module's gets
    };

    // One cause as a value: its kind, the path it names, the system's (or SQLite's, or the
    // module's) own text, and what stands at the path where the kind tells of that. text() is
    // the one place its sentence is made.
    struct Cause {
        Kind kind = Kind::Other;
        QString path;
        QString systemText;
        // What stands at path (Stranger, NotAFile, Replaced: a kind as KindOfMode names it), or
        // the folder's mode, owner and group (OthersCanWrite).
        QString what;
        // A sentence made elsewhere from such a value and handed on as text (Told).
        QString told;

        QString text() const;
        bool isEmpty() const { return text().isEmpty(); }
        // Whether the cause names the file fileName already: its path ends in that name.
        bool names(const QString& fileName) const;
    };

    // The kind and the text of a cause that was made elsewhere and handed on as text, with the
    // kind its maker knew, and the path the text names (when it names one).
    static Cause Told(Kind kind, const QString& text, const QString& path = QString());
    // The module's own sentence, or a system text without a path, as a cause of kind.
    static Cause Plain(const QString& text, Kind kind = Kind::Other);

    // The value behind each sentence below.
    static Cause ErrnoCause(int errnum, const QString& path);
    static Cause TextCause(const QString& systemText, const QString& path);
    static Cause StrangerCause(const QString& path, const QString& kind);
    static Cause InUseCause(const QString& path, const QString& systemText);
    static Cause NotAFileCause(const QString& path, const QString& kind);
    static Cause StaleJournalCause(const QString& journalPath, const QString& systemText);
    static Cause ReplacedCause(const QString& path, const QString& what);
    // A folder of the run that other accounts can write; modeLine is its mode, owner and group
    // as ls shows them ("drwxrwxrwx clerk staff").
    static Cause OthersCanWriteCause(const QString& folder, const QString& modeLine);
    // A folder whose disk refuses the owner-only mode (a FAT disk mounted without quiet, a share)
    // for errnum: it would refuse every claim file the same way.
    static Cause ModeRefusedCause(const QString& folder, int errnum);

    // Whether the clerk or the clinic's technician can mend what a cause of this kind tells of
    // (a full disk, a permission, a stranger's object, a file in use, ...). The maker can mend
    // none of these; a cause of kind Other is the maker's to look at.
    static bool ClinicCanMend(Kind kind);

    // Whether a cause of this kind is a disk's want of room: of bytes (NoSpace) or of free
    // entries (NoEntries), which a refusal tells with the room needed and left.
    static bool ForWantOfRoom(Kind kind);

    // Who looks at what on a disk short of room, for a cause of kind NoSpace ("병원 전산 담당자가
    // 이 폴더가 있는 디스크의 빈 공간을 확인하십시오.") or NoEntries ("... 디스크의 남은 파일 항목
    // 수를 확인하십시오."); folders: the sentence is about two folders on that one disk ("이
    // 폴더들이"). Empty for any other kind.
    static QString DiskCheck(Kind kind, bool folders = false);

    // A disk short of room for what a run makes there, with the figures a technician acts on:
    // "디스크 공간이 부족합니다: <what>에 약 N KB가 필요하지만 M KB만 남아 있습니다: <where>
    // (<system text>)" and who looks at what (DiskCheck). needed and free in bytes, needed
    // rounded up and free down to whole KB, so that freeing the difference is always enough.
    static QString RoomShort(const QString& what, qint64 needed, qint64 free, const QString& where,
                             bool folders = false);
    // The same for a disk whose table of files and folders is short, whatever bytes it has:
    // "디스크의 파일 항목이 부족합니다: <what>에 파일과 폴더 N개를 만들어야 하지만 M개만 더 만들
    // 수 있습니다: ...".
    static QString EntriesShort(const QString& what, qint64 needed, qint64 free,
                                const QString& where, bool folders = false);

    // The kind a system or SQLite text tells of (strerror's text in the running locale, Qt's own
    // texts, SQLite's texts for a full disk, a read-only database and a file it cannot open);
    // Other when it is none of those.
    static Kind KindOfText(const QString& systemText);
    // The kind of an errno value; Other for the errors no clerk can act on.
    static Kind KindOfErrno(int errnum);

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

    // Whether a text already made tells of a problem of the place, and whether it carries the
    // clerk's words of this class, read from its words. Only for looking at a text once it is
    // shown: the module itself decides by a cause's kind, never by these.
    static bool IsPlaceProblem(const QString& text);
    static bool HasWords(const QString& text);

    // What stands at path, without following a link: "심볼릭 링크", "파일", "폴더", "FIFO",
    // "장치", "소켓", or "" when nothing stands there.
    static QString KindAt(const QString& path);

    // "PATH에 모듈이 만들지 않은 <kind>가 있습니다. 병원 전산 담당자가 이것을 다른 곳으로
    // 옮긴 뒤에 다시 진행하십시오." (the particle chosen by the kind) for a stranger's object at a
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

    // "끝나지 않은 기록 파일이 남아 있어 데이터베이스를 읽을 수 없습니다. 병원 전산 담당자에게
    // 알리십시오: JOURNAL (TEXT)" for a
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
