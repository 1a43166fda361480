#pragma once

#include "platform/FileCause.h"

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The claim files of one claim handed to the EDI client as one set: H010 (K010), K020.1 (K0201),
// K020.2 (K0202), K020.3 (K0203), K020.4 (K0204) and the document header file MEDLOG.ENC. The
// EDI client's input folder never holds a mix of this claim's files and an earlier claim's, nor
// a claim without all its files, whatever fails and wherever the process is killed (see
// HandOverStaging.cpp for how).
class SamFileSet {
public:
    struct ClaimFile {
        QString file;      // "H010", "K020.1", ...
        QString table;     // "K010", "K0201", ...
        QStringList order; // sort columns
    };

    // The five files in the order they are written.
    static const QList<ClaimFile>& Files();

    // What one claim-file run holds of the hand-over from before it records anything to its end
    // (HandOver.h).
    class HandOver;

    // The size of the set the selected statements of cn (the temporary claim database) make:
    // the records of each claim file (one K010, the selected K0201 and their K0202, K0203 and
    // K0204 rows) times that file's line width in the dictionary strDictionary the set is written
    // by (its fields and CR LF), and a MEDLOG.ENC. False when the tables or the dictionary cannot
    // be read.
    static bool SetSize(QSqlDatabase cn, const QString& strDictionary, qint64& lngBytes,
                        QString* strCause = nullptr);
    // The same file by file: the bytes of each claim file and of a MEDLOG.ENC by its name
    // ("H010", ..., "MEDLOG.ENC"), for a room counted in the disk's units file by file.
    static bool SetSizes(QSqlDatabase cn, const QString& strDictionary,
                         QMap<QString, qint64>& fileBytes, QString* strCause = nullptr);

    // WriteSet without MEDLOG.ENC: the five claim files only.
    static bool WriteAll(const QString& strDataBase, const QString& strDictionary,
                         const QString& strFolder, QString* strFailedFile = nullptr);

    // The hand-over of one claim into the EDI client's input folder: the five claim files and,
    // when medlogLines is not empty, MEDLOG.ENC with those lines (cp949, CR LF), as one set.
    // onFile (when set) is called with each file's name ("H010", ..., "MEDLOG.ENC") before that
    // file is made. True when the whole new set stands in strFolder. On False the folder holds
    // the earlier set as it was, strFailedFile names the file that could not be made or moved and
    // strCause says why (the file's name and the system's or the database's own text). Without
    // medlogLines an earlier MEDLOG.ENC is left as it stands. Files are made readable by the user
    // alone: they hold resident registration numbers. A hand-over that a killed run left is
    // finished first (RecoverHandOver); another hand-over into the same folder in progress at the
    // same moment makes this one fail. Nothing is ever followed through a link: a link at a claim
    // file's name is replaced as itself; a folder, FIFO or device there, or a link or stranger's
    // object at the hidden folder, its "new/", "old/", journal or lock, makes it fail naming the
    // path, with nothing touched.
    static bool WriteSet(const QString& strDataBase, const QString& strDictionary,
                         const QString& strFolder, const QStringList& medlogLines,
                         const std::function<void(const QString&)>& onFile = {},
                         QString* strFailedFile = nullptr, QString* strCause = nullptr);

    // Finds a hand-over into strFolder that a killed process left unfinished and completes or
    // undoes it, so the folder holds one whole set again. Empty when there was nothing to do;
    // otherwise a sentence for the clerk that says what was found and what was done.
    // Nothing is done while a stranger's object stands in the hand-over's places.
    static QString RecoverHandOver(const QString& strFolder);

    // A text value that the claim files' code page cannot hold (it would be written as "?").
    struct UnencodableValue {
        QString strTable;  // "K0201", ...
        QString strMyeong; // 명세서일련번호 of the statement ("" for the claim sheet)
        QString strField;  // the column
        QString strText;   // the value as it stands
    };
    // Every such value in the claim tables of cn that go into the claim files (only the selected
    // statements, EDI_Select set, when bSelectedOnly), by table, statement and field. False when
    // the tables cannot be read.
    static bool FindUnencodable(QSqlDatabase cn, bool bSelectedOnly,
                                QList<UnencodableValue>& values, QString* strCause = nullptr);

    // The hidden folder inside the input folder that holds a hand-over while it runs.
    static constexpr const char* kStagingFolder = ".edi060-handover";

    // For tests: called with the name of every step of HandOver::CheckRoom's reservation before it
    // runs ("reserve journal", "reserve journal undo", "reserve folders", "reserve H010", ...,
    // "reserve 청구 데이터베이스", and "reserved" once all is given) and of WriteSet ("convert
    // H010", ..., "write MEDLOG.ENC", "journal", "backup H010", "move H010", ..., "finish"). Run
    // lets the step run; Fail makes it fail as if the system had refused it (a reservation as a
    // full disk refuses it); Abandon stops there and then, without any clean-up, as if the process
    // had been killed.
    enum class StepAction { Run, Fail, Abandon };
    static std::function<StepAction(const QString& strStep)>& TestHook();
};

// The hand-over is the set's own: whoever uses the set sees it.
#include "HandOver.h"
