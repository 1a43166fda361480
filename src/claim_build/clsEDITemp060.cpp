#include "clsEDITemp060.h"

#include "claim_output/clsEDICheongGu060.h"
#include "platform/BundledDatabases.h"
#include "platform/ClaimDataNames.h"
#include "platform/ComponentHome.h"
#include "platform/EdiError.h"
#include "platform/FileCause.h"
#include "platform/GuardedFolder.h"
#include "platform/Services.h"
#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

clsEDITemp060::clsEDITemp060(QObject* parent) : QObject(parent) {}

clsEDITemp060::~clsEDITemp060() {
    SqlUtil::closeAndRemove(m_cnEDI);
}

// ---- Settings ----

void clsEDITemp060::EP_SetSelectPeriod(int intInsuSelectArg, int intCheongGuSelectArg,
                                       const QDate& dStartDateArg, const QDate& dEndDateArg) {
    intInsuSelect = intInsuSelectArg;
    intCheongGuSelect = intCheongGuSelectArg;
    dStartDate = dStartDateArg;
    dEndDate = dEndDateArg;
}

QString clsEDITemp060::EP_GetTempFolder() const {
    const QString folder = clsEDICheongGu060::DataFolder();
    // Only a missing entry is created; an entry of that name that is not a folder is left alone
    // (the copy into it then fails).
    if (!QFileInfo::exists(folder))
        ComponentHome::makePrivateFolder(folder);
    return folder;
}

void clsEDITemp060::EP_SetTempDataBaseFileName() {
    m_strTempDataBaseFileName =
        ComponentHome::pathOf(EP_GetTempFolder(), QString::fromLatin1(ClaimDataNames::kTempFile));
}

QString clsEDITemp060::EP_GetTempDataBaseFileName() const {
    return m_strTempDataBaseFileName;
}

QStringList clsEDITemp060::EW_CalcuTypeGroup() const {
    if (intInsuSelect == 0)
        return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("6")};
    return {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("9")};
}

// ---- The temporary claim database ----

namespace {

const char* const kClaimTables[] = {"K010",    "K0201",  "K0202",   "K0203",    "K0203_C",  "K0204",
                                    "T_Alpha", "T_Beta", "T_Gamma", "T_Master", "T_Version"};

// Whether an open database is a whole claim database: every page readable and the eleven claim
// tables present. A damaged file (empty, cut short, overwritten) opens without complaint and
// fails only at the first statement that touches it; it is caught here, before a step writes.
bool isWholeClaimDatabase(QSqlDatabase db, FileCause::Cause& cause) {
    // A file another program holds locked is sound; it is told as in use, not as damaged.
    auto failed = [&](const QSqlError& error) {
        cause = SqlUtil::failure(db, error);
        return false;
    };
    QSqlQuery check(db);
    if (!SqlUtil::select(check, QStringLiteral("PRAGMA quick_check")))
        return failed(check.lastError());
    QStringList problems;
    while (check.next())
        problems << check.value(0).toString();
    if (check.lastError().isValid())
        return failed(check.lastError());
    const QString fileName = QFileInfo(db.databaseName()).fileName();
    if (problems != QStringList{QStringLiteral("ok")}) {
        cause = FileCause::Plain(fileName + QStringLiteral(": ") +
                                 problems.join(QStringLiteral("; ")).left(300));
        return false;
    }
    for (const char* table : kClaimTables)
        if (!SqlUtil::tableExists(db, QString::fromLatin1(table))) {
            cause = FileCause::Plain(fileName + QStringLiteral(": no such table: ") +
                                     QString::fromLatin1(table));
            return false;
        }
    return true;
}

} // namespace

bool clsEDITemp060::EW_CopyEDITempDataBase() {
    static const QString step = QStringLiteral("EW_CopyEDITempDataBase");
    // Nothing may keep reading the old file while it is replaced.
    EW_CloseConnect();
    m_bTempCopyFailed = true;
    if (m_strTempDataBaseFileName.isEmpty())
        return EW_Fail(step, QString::fromLatin1(ClaimDataNames::kTempFile) +
                                 QStringLiteral(": no path is set"));
    const QString templateName = QString::fromLatin1(BundledDatabases::kTemplateFile);
    const QString templatePath = ComponentHome::path(templateName);
    if (!QFileInfo(templatePath).isFile())
        return EW_Fail(step, templateName + QStringLiteral(": no such file: ") + templatePath);
    {
        // A damaged template would give every later build a damaged claim database.
        QString error;
        FileCause::Kind kind = FileCause::Kind::Other;
        QSqlDatabase cnTemplate = SqlUtil::openSqlite(templatePath, &error, true, &kind);
        if (!cnTemplate.isValid())
            return EW_Fail(step,
                           FileCause::Told(kind, templateName + QStringLiteral(": ") + error));
        FileCause::Cause cause;
        const bool whole = isWholeClaimDatabase(cnTemplate, cause);
        SqlUtil::closeAndRemove(cnTemplate);
        if (!whole)
            return EW_Fail(step, cause);
    }
    // A measuring build keeps its claim database in memory: the template is loaded there by
    // EW_CreateConnect.
    if (m_bMeasuring) {
        m_bTempCopyFailed = false;
        return true;
    }
    const QFileInfo target(m_strTempDataBaseFileName);
    const QString targetName = target.fileName();
    // EDI_DATA_060 may be an administrator's link to another disk: it is worked in as it stands,
    // and only the module's own names in it are touched, never through a link.
    QString cause;
    // The folder's cause with the kind the folder knew.
    const auto folderFailed = [&](const GuardedFolder& f) {
        return EW_Fail(step,
                       FileCause::Told(f.lastFailure(), targetName + QStringLiteral(": ") + cause));
    };
    const GuardedFolder folder = GuardedFolder::Open(target.path(), &cause);
    if (!folder.isOpen())
        return folderFailed(folder);
    // A FIFO, device or folder at the database or a journal is looked at before anything is
    // removed: the old database stays as it was. A link at the database's name is the module's to
    // replace (below); a link at a journal's name is neither followed nor removed.
    QStringList names{targetName};
    for (const QString& suffix : SqlUtil::journalSuffixes())
        names << targetName + suffix;
    for (const QString& name : names) {
        const GuardedFolder::Kind kind = folder.kindOf(name);
        if (kind == GuardedFolder::Kind::Folder || kind == GuardedFolder::Kind::Other ||
            (kind == GuardedFolder::Kind::Link && name != targetName))
            return EW_Fail(step, FileCause::Told(FileCause::Kind::NotAFile,
                                                 targetName + QStringLiteral(": ") +
                                                     FileCause::NotAFile(
                                                         folder.pathOf(name),
                                                         FileCause::KindAt(folder.pathOf(name)))));
    }
    // The old database goes with its journal files: a journal left beside a fresh copy would be
    // rolled back into it on the first open. A link at the database's name is removed as itself.
    for (const QString& name : names) {
        if (!folder.RemoveFile(name, &cause, true))
            return folderFailed(folder);
    }
    // Copied by hand, not with QFile::copy: a nearly full disk takes part of a block without a
    // word, and the copy would fail with no reason the clerk can act on.
    QFile source(templatePath);
    // The system's reason, with the kind it tells of.
    const auto unreadable = [&] {
        const FileCause::Cause why = FileCause::TextCause(source.errorString(), templatePath);
        return EW_Fail(step,
                       FileCause::Told(why.kind, templateName + QStringLiteral(": ") + why.text()));
    };
    if (!source.open(QIODevice::ReadOnly))
        return unreadable();
    const QByteArray content = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return unreadable();
    // Made afresh, readable by the user alone, and renamed into place.
    SqlUtil::forgetMade(m_strTempDataBaseFileName);
    if (!folder.WriteFile(targetName, content, &cause))
        return folderFailed(folder);
    // From here on only this very file is opened under the name (SqlUtil::openSqlite).
    SqlUtil::FileIdentity made;
    if (!folder.fileIdentity(targetName, made.device, made.inode))
        return EW_Fail(
            step,
            FileCause::Told(FileCause::Kind::Replaced,
                            targetName + QStringLiteral(": ") +
                                FileCause::Replaced(m_strTempDataBaseFileName,
                                                    FileCause::KindAt(m_strTempDataBaseFileName))));
    SqlUtil::rememberMade(m_strTempDataBaseFileName, made);
    m_bTempCopyFailed = false;
    return true;
}

bool clsEDITemp060::EW_CreateConnect() {
    static const QString step = QStringLiteral("EW_CreateConnect");
    EW_CloseConnect();
    const QString fileName = m_strTempDataBaseFileName.isEmpty()
                                 ? QString::fromLatin1(ClaimDataNames::kTempFile)
                                 : QFileInfo(m_strTempDataBaseFileName).fileName();
    // After a failed copy the file on disk (if any) may still hold an earlier run's rows; the
    // steps must not append to them.
    if (m_strTempDataBaseFileName.isEmpty() || m_bTempCopyFailed)
        return EW_Fail(step, fileName + QStringLiteral(": the fresh copy of the template failed"));
    FileCause::Cause cause;
    if (m_bMeasuring) {
        static QAtomicInteger<quint64> counter;
        m_cnEDI = QSqlDatabase::addDatabase(
            QStringLiteral("QSQLITE"),
            QStringLiteral("edi060-measure-%1").arg(counter.fetchAndAddRelaxed(1)));
        m_cnEDI.setDatabaseName(QStringLiteral(":memory:"));
        const QString templatePath =
            ComponentHome::path(QString::fromLatin1(BundledDatabases::kTemplateFile));
        if (!m_cnEDI.open())
            cause = SqlUtil::failure(m_cnEDI, m_cnEDI.lastError());
        if (!m_cnEDI.isOpen() || !EW_LoadTemplateInMemory(templatePath, cause)) {
            SqlUtil::closeAndRemove(m_cnEDI);
            return EW_Fail(step, cause);
        }
    } else {
        if (!QFileInfo(m_strTempDataBaseFileName).isFile())
            return EW_Fail(step, fileName + QStringLiteral(": no such file: ") +
                                     m_strTempDataBaseFileName);
        QString error;
        FileCause::Kind kind = FileCause::Kind::Other;
        m_cnEDI = SqlUtil::openSqlite(m_strTempDataBaseFileName, &error, false, &kind);
        if (!m_cnEDI.isValid() || !m_cnEDI.isOpen())
            return EW_Fail(step, FileCause::Told(kind, fileName + QStringLiteral(": ") + error));
    }
    if (!isWholeClaimDatabase(m_cnEDI, cause)) {
        SqlUtil::closeAndRemove(m_cnEDI);
        return EW_Fail(step, cause);
    }
    // The staging steps write a month's lines with their indexes and sort them for grouping: a
    // page cache that holds the whole database keeps that from rereading pages from disk.
    SqlUtil::exec(m_cnEDI, QStringLiteral("PRAGMA cache_size=-131072"));
    SqlUtil::keepTemporariesInMemory(m_cnEDI);
    return true;
}

bool clsEDITemp060::EW_SetJournalInMemory(bool bInMemory) {
    // While the build runs, the database is rebuilt from the template, so a write cut short
    // leaves nothing that must be rolled back from the disk: the journal stays in memory, where
    // it still undoes a step that fails. The disk then holds the database alone, which is all the
    // room a build is counted for, and a refusal for want of room leaves no journal behind. Once
    // built, the clerk's corrections are written into it one by one and nothing rebuilds it: the
    // journal goes back on the disk, so that a write cut short there is rolled back.
    if (m_cnEDI.isOpen())
        SqlUtil::exec(m_cnEDI, bInMemory ? QStringLiteral("PRAGMA journal_mode=MEMORY")
                                         : QStringLiteral("PRAGMA journal_mode=DELETE"));
    return true;
}

// ---- The room of a build ----

void clsEDITemp060::EW_SetMeasuring(bool bMeasuring) {
    if (m_bMeasuring != bMeasuring)
        EW_CloseConnect();
    m_bMeasuring = bMeasuring;
}

bool clsEDITemp060::EW_LoadTemplateInMemory(const QString& templatePath, FileCause::Cause& cause) {
    QString error;
    const auto failed = [&] {
        cause = FileCause::Plain(QFileInfo(templatePath).fileName() + QStringLiteral(": ") + error);
        SqlUtil::exec(m_cnEDI, QStringLiteral("DETACH DATABASE edi060_template"));
        return false;
    };
    if (!SqlUtil::exec(m_cnEDI, QStringLiteral("ATTACH DATABASE ? AS edi060_template"),
                       {templatePath}, &error))
        return failed();
    // The template's pages as they are on the disk: the same page size, its tables and indexes
    // made in the order they were made there, then its rows.
    bool ok = false;
    const qint64 pageSize = SqlUtil::number(
        SqlUtil::scalar(m_cnEDI, QStringLiteral("PRAGMA edi060_template.page_size"), {}, &ok));
    if (!ok)
        error = SqlUtil::driverText(m_cnEDI.lastError());
    if (!ok || !SqlUtil::exec(m_cnEDI, QStringLiteral("PRAGMA main.page_size=%1").arg(pageSize), {},
                              &error))
        return failed();
    QList<QVariantList> objects;
    if (!EW_ReadRows(m_cnEDI,
                     QStringLiteral("SELECT type, name, sql FROM edi060_template.sqlite_master "
                                    "WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite%' "
                                    "ORDER BY rowid"),
                     {}, objects, &error))
        return failed();
    for (const QVariantList& object : objects)
        if (!SqlUtil::exec(m_cnEDI, object.at(2).toString(), {}, &error))
            return failed();
    for (const QVariantList& object : objects)
        if (object.at(0).toString() == QLatin1String("table") &&
            !SqlUtil::exec(m_cnEDI,
                           QStringLiteral("INSERT INTO main.%1 SELECT * FROM "
                                          "edi060_template.%1")
                               .arg(SqlUtil::quoteName(object.at(1).toString())),
                           {}, &error))
            return failed();
    if (SqlUtil::tableExists(m_cnEDI, QStringLiteral("sqlite_sequence")) &&
        !SqlUtil::exec(m_cnEDI,
                       QStringLiteral("INSERT INTO main.sqlite_sequence SELECT * FROM "
                                      "edi060_template.sqlite_sequence"),
                       {}, &error))
        return failed();
    if (!SqlUtil::exec(m_cnEDI, QStringLiteral("DETACH DATABASE edi060_template"), {}, &error))
        return failed();
    m_lngTemplateBytes = QFileInfo(templatePath).size();
    m_lngTemplatePages =
        SqlUtil::number(SqlUtil::scalar(m_cnEDI, QStringLiteral("PRAGMA page_count"), {}, &ok));
    if (!ok) {
        error = SqlUtil::driverText(m_cnEDI.lastError());
        return failed();
    }
    return true;
}

qint64 clsEDITemp060::EW_BuildBytes() {
    if (!m_cnEDI.isOpen())
        return -1;
    bool okPages = false;
    bool okSize = false;
    const qint64 pages = SqlUtil::number(
        SqlUtil::scalar(m_cnEDI, QStringLiteral("PRAGMA page_count"), {}, &okPages));
    const qint64 pageSize =
        SqlUtil::number(SqlUtil::scalar(m_cnEDI, QStringLiteral("PRAGMA page_size"), {}, &okSize));
    if (!okPages || !okSize)
        return -1;
    if (!m_bMeasuring)
        return pages * pageSize;
    // The pages the steps added, on top of the template's file as it is copied.
    return m_lngTemplateBytes + std::max<qint64>(pages - m_lngTemplatePages, 0) * pageSize;
}

bool clsEDITemp060::EW_IsShortOfRoom(const Failure& failure) {
    return FileCause::ForWantOfRoom(failure.kind);
}

namespace {

// The journal of one of the clerk's corrections of the built database (a note saved, a statement
// corrected, a special note added or removed): it changes one row, which rewrites the row's leaf,
// its neighbours and parents where a page splits, the overflow pages of a long remark and the
// database's first page; the journal holds each such page once (its number, its bytes and a
// checksum) after a header SQLite pads to its sector. Sixteen pages hold all of that with room to
// spare at the depth a month's tables reach.
constexpr qint64 kCorrectionPages = 16;
constexpr qint64 kJournalHeader = 4096;
constexpr qint64 kDefaultPageSize = 4096;

qint64 correctionJournalBytes(qint64 pageSize) {
    return kJournalHeader + kCorrectionPages * (std::max<qint64>(pageSize, 512) + 8);
}

// What a disk is short of against needed, each shortage told with its figures at once (a
// technician who freed the one alone would meet the other next), the bytes first; none when it
// has room or cannot tell. Where the disk refused while it shows room for all of it (it holds
// back more than it shows, or others took it meanwhile), the refusal is told as short of a unit
// (an entry) more than it has: the least it showed it needs.
struct Shortage {
    QStringList sentences;
    FileCause::Kind kind = FileCause::Kind::Other;
};
Shortage shortageOf(const GuardedFolder::DiskRoom& room, qint64 neededBytes, qint64 neededEntries,
                    const QString& what, const QString& where, FileCause::Kind refused) {
    Shortage told;
    if (room.freeBytes >= 0 && room.freeBytes < neededBytes) {
        told.sentences << FileCause::RoomShort(what, neededBytes, room.freeBytes, where);
        told.kind = FileCause::Kind::NoSpace;
    }
    if (room.freeEntries >= 0 && room.freeEntries < neededEntries) {
        told.sentences << FileCause::EntriesShort(what, neededEntries, room.freeEntries, where);
        if (told.kind == FileCause::Kind::Other)
            told.kind = FileCause::Kind::NoEntries;
    }
    if (!told.sentences.isEmpty())
        return told;
    if (refused == FileCause::Kind::NoEntries && room.freeEntries >= 0) {
        told.sentences << FileCause::EntriesShort(what, room.freeEntries + 1, room.freeEntries,
                                                  where);
        told.kind = FileCause::Kind::NoEntries;
    } else if (FileCause::ForWantOfRoom(refused) && room.freeBytes >= 0) {
        told.sentences << FileCause::RoomShort(
            what, room.freeBytes + std::max<qint64>(room.unit, 1), room.freeBytes, where);
        told.kind = FileCause::Kind::NoSpace;
    }
    return told;
}

// The room one of the clerk's corrections needs on the disk of room, beside the database: its
// journal at worst, made afresh and removed again; on a disk that holds back more than that to
// make a file (XFS), what it holds back; the folder's growth by the journal's name; and on XFS a
// chunk of inodes where none is free.
qint64 correctionBytes(const GuardedFolder::DiskRoom& room, qint64 pageSize,
                       const QString& journalName) {
    const qint64 journal = room.stored(correctionJournalBytes(pageSize));
    return journal + std::max<qint64>(room.makingHeld() - journal, 0) +
           room.folder({journalName}, false) + room.inodeChunks(1);
}

qint64 pageSizeOf(QSqlDatabase db) {
    if (!db.isValid() || !db.isOpen())
        return kDefaultPageSize;
    bool ok = false;
    const qint64 size =
        SqlUtil::number(SqlUtil::scalar(db, QStringLiteral("PRAGMA page_size"), {}, &ok));
    return ok && size > 0 ? size : kDefaultPageSize;
}

} // namespace

FileCause::Cause clsEDITemp060::EW_RoomRefusal(qint64 lngBytes, const Failure& failure) {
    const qint64 pageSize = pageSizeOf(m_cnEDI);
    EW_CloseConnect();
    if (m_strTempDataBaseFileName.isEmpty())
        return failure.cause();
    const QFileInfo target(m_strTempDataBaseFileName);
    const QString name = target.fileName();
    const GuardedFolder folder = GuardedFolder::Open(target.path());
    if (!folder.isOpen())
        return failure.cause();
    // What the refused build made goes: nothing of it is a claim. The lock file stays with the
    // run that holds it.
    QStringList names{name, GuardedFolder::PartName(name)};
    for (const QString& suffix : SqlUtil::journalSuffixes())
        names << name + suffix;
    for (const QString& made : names)
        folder.RemoveFile(made, nullptr, made == name);
    SqlUtil::forgetMade(m_strTempDataBaseFileName);
    // A copy-on-write disk gives the room of a removed file back only once it is written out.
    folder.SyncDisk();
    if (lngBytes < 0)
        return failure.cause();
    GuardedFolder::DiskRoom room = folder.Room();
    // The unit the disk really gives (an ext4 disk with clusters tells its blocks).
    room.unit = std::max(room.unit, folder.UnitShown());
    // The file written whole in scattered units with what maps them, its pages rewritten where
    // the disk writes them anew, its part file's and its own name in the folder, and its inode
    // where the disk makes them as it goes (XFS); then, the database standing, the room of the
    // clerk's corrections, each journalled beside it: the build is of no use to a clerk who can
    // correct nothing in it. The database and a correction's journal stand at once: two entries.
    const QString journal = name + QStringLiteral("-journal");
    const qint64 needed = room.stored(lngBytes) + room.rewrites(lngBytes) +
                          room.folder({GuardedFolder::PartName(name), name}, false) +
                          room.inodeChunks(1) + correctionBytes(room, pageSize, journal);
    const Shortage told = shortageOf(room, needed, 2, QStringLiteral("임시 청구 데이터베이스"),
                                     folder.path(), failure.kind);
    if (told.sentences.isEmpty())
        return failure.cause();
    return FileCause::Told(told.kind, told.sentences.join(QLatin1Char('\n')), folder.path());
}

FileCause::Cause clsEDITemp060::EW_WriteRoomRefusal(FileCause::Kind refused) {
    if (m_strTempDataBaseFileName.isEmpty())
        return {};
    const QFileInfo target(m_strTempDataBaseFileName);
    const GuardedFolder folder = GuardedFolder::Open(target.path());
    if (!folder.isOpen())
        return {};
    GuardedFolder::DiskRoom room = folder.Room();
    room.unit = std::max(room.unit, folder.UnitShown());
    // SQLite tells a journal it could not make for want of an entry as a file it cannot open.
    const FileCause::Kind kind = refused == FileCause::Kind::CannotOpen && room.freeEntries == 0
                                     ? FileCause::Kind::NoEntries
                                     : refused;
    const Shortage told = shortageOf(
        room,
        correctionBytes(room, pageSizeOf(m_cnEDI), target.fileName() + QStringLiteral("-journal")),
        1, QStringLiteral("임시 청구 데이터베이스의 수정 기록"), folder.path(), kind);
    if (told.sentences.isEmpty())
        return {};
    return FileCause::Told(told.kind, told.sentences.join(QLatin1Char('\n')), folder.path());
}

bool clsEDITemp060::EW_CloseConnect() {
    SqlUtil::closeAndRemove(m_cnEDI);
    return true;
}

// ---- Reload of an earlier claim database ----

namespace {

struct TargetColumn {
    QString name;
    bool notNull = false;
};

// Closes and unregisters a connection that this file opened, also when an error leaves early.
struct ConnectionGuard {
    QSqlDatabase& db;
    ~ConnectionGuard() { SqlUtil::closeAndRemove(db); }
};

} // namespace

int clsEDITemp060::EW_CopyCheongguForBrowse(const QString& strPathFileName) {
    static const QString step = QStringLiteral("EW_CopyCheongguForBrowse");
    try {
        const QString fileName = QFileInfo(strPathFileName).fileName();
        if (!QFileInfo(strPathFileName).isFile())
            throw DatabaseError(fileName + QStringLiteral(": no such file: ") + strPathFileName);
        QString error;
        QSqlDatabase cnSource = SqlUtil::openSqlite(strPathFileName, &error, true);
        ConnectionGuard guard{cnSource};
        if (!cnSource.isValid())
            throw DatabaseError(fileName + QStringLiteral(": ") + error);
        for (const char* table : kClaimTables)
            EW_CopyTableByName(cnSource, m_cnEDI, QString::fromLatin1(table));
    } catch (const DatabaseError& e) {
        // The caller catches the error; the failure stays recorded for its report.
        EW_Fail(step, e.description());
        throw;
    }
    return 1;
}

void clsEDITemp060::EW_CopyTableByName(QSqlDatabase cnSource, QSqlDatabase cnTarget,
                                       const QString& strTable) {
    // Either side's file and the driver's text, or the table it lacks.
    const auto requireTable = [&strTable](QSqlDatabase db) {
        if (!db.isValid() || !db.isOpen())
            throw DatabaseError(SqlUtil::cause(db));
        QSqlQuery q(db);
        if (!SqlUtil::select(q,
                             QStringLiteral("SELECT name FROM sqlite_master WHERE type IN "
                                            "('table','view') AND name = ? COLLATE NOCASE"),
                             {strTable}))
            throw DatabaseError(SqlUtil::cause(db, q.lastError()));
        if (!q.next())
            throw DatabaseError(q.lastError().isValid()
                                    ? SqlUtil::cause(db, q.lastError())
                                    : QFileInfo(db.databaseName()).fileName() +
                                          QStringLiteral(": no such table: ") + strTable);
    };
    requireTable(cnSource);
    requireTable(cnTarget);

    // Target columns by name (without regard to case), with whether they refuse a Null.
    QHash<QString, TargetColumn> targetColumns;
    {
        QSqlQuery info(cnTarget);
        if (!SqlUtil::select(info,
                             QStringLiteral("SELECT name, \"notnull\" FROM pragma_table_info(?)"),
                             {strTable}))
            throw DatabaseError(SqlUtil::cause(cnTarget, info.lastError()));
        while (info.next()) {
            TargetColumn c;
            c.name = info.value(0).toString();
            c.notNull = info.value(1).toInt() != 0;
            targetColumns.insert(c.name.toLower(), c);
        }
    }

    const QString selectSql =
        QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(SqlUtil::quoteName(strTable));
    QSqlQuery source(cnSource);
    const int rowCount = EW_CountRows(cnSource, selectSql, {});
    if (rowCount < 0 || !SqlUtil::select(source, selectSql))
        throw DatabaseError(SqlUtil::cause(cnSource, source.lastError()));

    SqlTransaction transaction(cnTarget);
    if (!transaction.active())
        throw DatabaseError(SqlUtil::cause(cnTarget));
    // The first row that could not be saved: the table is still copied to its end, then the
    // load stops with that cause.
    QString rowFailure;
    // One prepared INSERT per set of columns written (normally one per table).
    QHash<QString, QSqlQuery> inserts;
    WalkWithProgress(source, rowCount, [&](QSqlQuery& row) {
        const QSqlRecord record = row.record();
        QStringList names;
        QVariantList values;
        for (int i = 0; i < record.count(); ++i) {
            const auto it = targetColumns.constFind(record.fieldName(i).toLower());
            if (it == targetColumns.constEnd())
                continue; // the target lacks the column
            const QVariant value = record.value(i);
            if (it->notNull && SqlUtil::isNull(value))
                continue; // refused: the column keeps its default
            names << SqlUtil::quoteName(it->name);
            values << value;
        }
        const QString key = names.join(QLatin1Char(','));
        auto insert = inserts.find(key);
        if (insert == inserts.end()) {
            QSqlQuery q(cnTarget);
            const QString sql = names.isEmpty()
                                    ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES")
                                          .arg(SqlUtil::quoteName(strTable))
                                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(SqlUtil::quoteName(strTable), key,
                                               QStringList(names.size(), QStringLiteral("?"))
                                                   .join(QLatin1Char(',')));
            if (!q.prepare(sql)) {
                if (rowFailure.isEmpty())
                    rowFailure = SqlUtil::cause(cnTarget, q.lastError());
                return;
            }
            insert = inserts.insert(key, q);
        }
        for (int i = 0; i < values.size(); ++i)
            insert->bindValue(i, values.at(i));
        if (insert->exec())
            return;
        // Some value was refused: save the row with its defaults, then set the columns one by
        // one, skipping those the target will not take.
        QSqlQuery blank(cnTarget);
        if (!blank.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES")
                            .arg(SqlUtil::quoteName(strTable)))) {
            if (rowFailure.isEmpty())
                rowFailure = SqlUtil::cause(cnTarget, insert->lastError());
            return; // the row cannot be saved at all
        }
        const QVariant rowId = blank.lastInsertId();
        for (int i = 0; i < names.size(); ++i) {
            QSqlQuery set(cnTarget);
            if (!set.prepare(QStringLiteral("UPDATE %1 SET %2=? WHERE rowid=?")
                                 .arg(SqlUtil::quoteName(strTable), names.at(i))))
                continue;
            set.addBindValue(values.at(i));
            set.addBindValue(rowId);
            set.exec();
        }
    });
    // A source row that could not be fetched ends the walk early.
    if (source.lastError().isValid() && rowFailure.isEmpty())
        rowFailure = SqlUtil::cause(cnSource, source.lastError());
    inserts.clear();
    if (!transaction.commit())
        throw DatabaseError(transaction.cause());
    if (!rowFailure.isEmpty())
        throw DatabaseError(rowFailure + QStringLiteral(" (") + strTable + QLatin1Char(')'));
}

// ---- The customer condition of a claim of left-out patients ----

namespace {

qint64 wholeNumberCell(const QVariant& cell, int row) {
    bool ok = false;
    qint64 n = 0;
    if (cell.typeId() == QMetaType::Double || cell.typeId() == QMetaType::Float) {
        const double d = cell.toDouble();
        ok = d == static_cast<double>(static_cast<qint64>(d));
        n = static_cast<qint64>(d);
    } else if (!SqlUtil::isNull(cell)) {
        n = cell.toString().trimmed().toLongLong(&ok);
    }
    if (!ok || n < INT32_MIN || n > INT32_MAX)
        throw ArgumentError(
            QStringLiteral("Selected visit %1: the patient key is not a whole number").arg(row));
    return n;
}

QDate dateCell(const QVariant& cell, int row) {
    QDate d;
    if (cell.typeId() == QMetaType::QDate)
        d = cell.toDate();
    else if (cell.typeId() == QMetaType::QDateTime)
        d = cell.toDateTime().date();
    else if (!SqlUtil::isNull(cell)) {
        // The whole text must be a date (or a date with a time of day).
        const QString text = cell.toString().trimmed();
        d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            d = QDateTime::fromString(text, Qt::ISODate).date();
    }
    if (!d.isValid())
        throw ArgumentError(
            QStringLiteral("Selected visit %1: the visit date is not a date").arg(row));
    return d;
}

} // namespace

QString clsEDITemp060::MakeCustomerSQLCondition(const GridArray& xSelectedCustomer) {
    QStringList terms;
    terms.reserve(xSelectedCustomer.rowCount());
    for (int r = 0; r < xSelectedCustomer.rowCount(); ++r) {
        // Both cells are read as what they must be before they become SQL text.
        const qint64 pk = wholeNumberCell(xSelectedCustomer.value(r, 5), r);
        const QDate day = dateCell(xSelectedCustomer.value(r, 2), r);
        terms << QStringLiteral("(Receipt.Customer_PK=") + QString::number(pk) +
                     QStringLiteral(" AND Receipt.TxDate='") +
                     day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("')");
    }
    return terms.join(QStringLiteral(" OR "));
}

QString clsEDITemp060::EW_SelectedVisitsSql(const QString& strCustomerCondition) {
    // A chain of OR terms nests one level per visit and SQLite refuses expressions deeper than
    // 1000; a list of visits compared as row values has no such limit and uses the visits as a
    // lookup table.
    static const QRegularExpression term(QStringLiteral(
        R"(\(Receipt\.Customer_PK=(-?\d{1,10}) AND Receipt\.TxDate='(\d{4}-\d{2}-\d{2})'\))"));
    static const QString separator = QStringLiteral(" OR ");
    QStringList rows;
    qsizetype pos = 0;
    const qsizetype n = strCustomerCondition.size();
    while (pos < n) {
        const QRegularExpressionMatch m =
            term.match(strCustomerCondition, pos, QRegularExpression::NormalMatch,
                       QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch())
            return strCustomerCondition;
        rows << QLatin1Char('(') + m.captured(1) + QStringLiteral(",'") + m.captured(2) +
                    QStringLiteral("')");
        pos = m.capturedEnd(0);
        if (pos == n)
            break;
        if (QStringView(strCustomerCondition).mid(pos, separator.size()) != separator)
            return strCustomerCondition;
        pos += separator.size();
        if (pos == n)
            return strCustomerCondition;
    }
    if (rows.isEmpty())
        return strCustomerCondition;
    return QStringLiteral("(Receipt.Customer_PK, Receipt.TxDate) IN (VALUES ") +
           rows.join(QLatin1Char(',')) + QLatin1Char(')');
}

int clsEDITemp060::EW_CountRows(QSqlDatabase cn, const QString& sql, const QVariantList& binds) {
    if (!cn.isValid() || !cn.isOpen())
        return -1;
    QSqlQuery q(cn);
    if (!SqlUtil::select(q, QStringLiteral("SELECT COUNT(*) FROM (") + sql + QLatin1Char(')'),
                         binds) ||
        !q.next())
        return -1;
    return q.value(0).toInt();
}

bool clsEDITemp060::EW_ReadRows(QSqlDatabase cn, const QString& sql, const QVariantList& binds,
                                QList<QVariantList>& rows, QString* strCause) {
    rows.clear();
    QSqlQuery q(cn);
    const auto fail = [&](const QSqlError& error) {
        rows.clear();
        if (strCause)
            *strCause = SqlUtil::cause(cn, error);
        return false;
    };
    if (!cn.isValid() || !cn.isOpen()) {
        rows.clear();
        if (strCause)
            *strCause = SqlUtil::cause(cn);
        return false;
    }
    if (!SqlUtil::select(q, sql, binds))
        return fail(q.lastError());
    const int columns = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << q.value(i);
        rows << std::move(row);
    }
    // A row that cannot be fetched (a locked or damaged file) ends the walk early: the rows
    // read so far are no result.
    if (q.lastError().type() != QSqlError::NoError)
        return fail(q.lastError());
    return true;
}

// ---- Passed-over visits ----

QStringList clsEDITemp060::EW_SkippedVisitLines(int intCap) const {
    if (m_skippedVisits.isEmpty())
        return {};
    QStringList lines{QStringLiteral("다음 진료 내역은 읽을 수 없어 청구서에 넣지 않았습니다.")};
    const qsizetype shown = std::min<qsizetype>(m_skippedVisits.size(), std::max(intCap, 0));
    for (qsizetype i = 0; i < shown; ++i) {
        const SkippedVisit& v = m_skippedVisits.at(i);
        const QString strPatient =
            v.strName.isEmpty() ? QStringLiteral("환자번호 %1").arg(v.lngCustomerPK)
                                : v.strName + QStringLiteral(" (환자번호 %1)").arg(v.lngCustomerPK);
        const QString strDate = v.strTxDate.isEmpty() ? QStringLiteral("진료일 없음") : v.strTxDate;
        lines << strPatient + QStringLiteral(", ") + strDate + QStringLiteral(": ") + v.strReason;
    }
    if (m_skippedVisits.size() > shown)
        lines << QStringLiteral("외 %1건").arg(m_skippedVisits.size() - shown);
    lines << QStringLiteral("원장실 프로그램에서 진료 내역을 확인하신 후 필요하면 청구서/명세서를 "
                            "다시 생성하십시오.");
    return lines;
}
