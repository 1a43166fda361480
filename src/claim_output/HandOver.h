#pragma once

#include "SamFileSet.h"
#include "platform/FileCause.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What one claim-file run holds of the hand-over from before it records anything to its end.
// Take opens the input folder and the hidden folder, takes the hand-over's lock, completes or
// undoes a hand-over a killed run left, and tries what the hand-over will need for real: the
// input folder takes a new file and gives it up again, the hidden folder, its "new/" and
// "old/" each take a block of bytes and give it up again, every earlier claim file can be
// moved aside (moved there and back), every name the hand-over writes can be replaced, and no
// stranger's object stands at one. After the serial is taken, CheckClaimDataBase and
// CheckRoom try the claim database's names and look at the room on the input folder's and
// EDI_DATA_060's disks.
// WriteSet then hands the set over under the same lock. The lock is given back, and the
// hidden folder removed when nothing in it is left to recover (so that another account can
// make its own), by Release or when the object goes.
class SamFileSet::HandOver {
public:
    HandOver();
    ~HandOver();
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;

    // The place a failed Take or CheckClaimDataBase stopped at: the EDI client's input folder
    // (with the hidden folder) or EDI_DATA_060, where the claim database is made.
    enum class Place { InputFolder, DataFolder };

    // strFolder is the EDI client's input folder; strDataFolder (EDI_DATA_060, where the
    // claim database goes) must be a folder in which files can be made and removed (not
    // looked at when empty). bWithMedlog says whether the set written is to hold MEDLOG.ENC:
    // only the names the run writes are tried. False, with the cause in the clerk's words,
    // the path and the system's text, when anything is lacking; nothing is held then.
    // A disk too full for the first things Take makes, before anything of the claim is known
    // (the input folder's probe, the hidden folder, its lock file: short of bytes or of
    // entries), fails it too, with nothing made left, and ShortOfRoom then says so: the run
    // is refused by CheckRoom, which tells the room it needs against what the disk had.
    bool Take(const QString& strFolder, const QString& strDataFolder, QString* strCause = nullptr,
              bool bWithMedlog = true);
    bool IsTaken() const;
    // After a failed Take: whether it failed for want of room or entries on the input
    // folder's disk (see Take). CheckRoom then counts the room the run needs, as it does for
    // a taken hand-over, and always refuses, telling the whole count (with the hidden folder
    // and its lock file) against what the disk had: freeing the difference lets the next run
    // make them and hand over a whole set.
    bool ShortOfRoom() const;
    // The hand-over's lock file in the EDI client's input folder strFolder.
    static QString LockFile(const QString& strFolder);
    // After a failed Take: the claim file whose name it stopped at ("H010" when it stopped
    // at no one file's name).
    const QString& FailedFile() const { return m_strFailedFile; }
    // After a failed Take or CheckClaimDataBase: the place it stopped at.
    Place FailedPlace() const { return m_failedPlace; }
    // What Take found and did about a hand-over a killed run left; empty when nothing.
    QString Recovered() const;
    // Every name the claim database strDataBase is made under can be replaced or removed as
    // the run will (GuardedFolder::Replaceable): the file itself, its working file, the part
    // file that working file is written under, and the journals of both. False, with the
    // cause naming the name that stands in the way (FailedPlace is then DataFolder).
    bool CheckClaimDataBase(const QString& strDataBase, QString* strCause = nullptr);
    // Which disk lacks the room CheckRoom asks for: the input folder's, EDI_DATA_060's, or
    // both (one disk that holds both folders, or two disks each short).
    enum class Shortage { None, InputFolder, DataFolder, Both };
    // Room for everything the run writes after it records the claim, counted and then given
    // by the disks themselves. Counted as each disk's kind counts it: the set's files
    // (setFileBytes, by name, as SetSizes gives them; MEDLOG.ENC only when Take was told the
    // set holds it), the hand-over's journal, its two part files, "new/" and "old/" in the
    // input folder, and the claim database with its journal at their largest
    // (lngDataBaseBytes, clsEDICheongGu060::EC_DataBaseRoom) in strDataFolder; summed when
    // both folders take their room from one free space (one file system, or subvolumes of
    // one btrfs pool), each against its own disk otherwise. Then given: every file the
    // hand-over writes is made in the hidden folder at its size and given its room by the
    // disk (GuardedFolder::Reserve), with a spare file for the folders' growth, and
    // EDI_DATA_060's disk gives a file the claim database's room (twice over on btrfs),
    // both held at once; WriteSet writes into the first, ReleaseDataBaseRoom gives the
    // second back just before the claim database is made, Release whatever is left unused.
    // Without strDataFolder only the input folder is looked at. False, with the cause naming
    // the folder, what is needed and what is left (bytes, or files and folders), and which
    // disk is short in shortage, when the count finds too little or the disk will not give
    // it, and always after a Take that failed for want of room (ShortOfRoom); nothing stays
    // reserved then.
    bool CheckRoom(const QMap<QString, qint64>& setFileBytes, const QString& strDataFolder,
                   qint64 lngDataBaseBytes, QString* strCause = nullptr,
                   Shortage* shortage = nullptr);
    // SamFileSet::WriteSet on what is held.
    bool WriteSet(const QString& strDataBase, const QString& strDictionary,
                  const QStringList& medlogLines,
                  const std::function<void(const QString&)>& onFile = {},
                  QString* strFailedFile = nullptr, QString* strCause = nullptr);
    // The same with the cause as a value: its kind, and its sentence without the failed
    // file's name in front of it (strFailedFile names the file; the cause's path says
    // whether its sentence names the file already).
    bool WriteSet(const QString& strDataBase, const QString& strDictionary,
                  const QStringList& medlogLines, const std::function<void(const QString&)>& onFile,
                  QString& strFailedFile, FileCause::Cause& cause);
    // Gives back the room CheckRoom had EDI_DATA_060's disk give the claim database, just
    // before the claim database is made in it (the removal synced to disk).
    void ReleaseDataBaseRoom();
    // After CheckRoom: the bytes the disk gave what was reserved in the input folder or in
    // EDI_DATA_060 (their blocks), and the kind of that disk (GuardedFolder::DiskKind).
    qint64 ReservedBytes(Place place) const;
    QString DiskKind(Place place) const;
    void Release();

    struct Held;

private:
    // WriteSet's work; bFileFirst says whether the text form puts the file's name first.
    bool writeSet(const QString& strDataBase, const QString& strDictionary,
                  const QStringList& medlogLines, const std::function<void(const QString&)>& onFile,
                  QString& strFailedFile, FileCause::Cause& cause, bool& bFileFirst);

    std::unique_ptr<Held> m;
    QString m_strFailedFile;
    Place m_failedPlace = Place::InputFolder;
};
