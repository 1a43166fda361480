// edi060-stage: stages one claim month of a clinic folder into the temporary claim database of a
// component folder, step by step in the wizard's order, and prints each step's time and the rows
// it wrote.
//
//   edi060-stage --clinic DIR --home DIR --year Y --month M [--insu 0|1] [--welfare]
//                [--files DIR] [--today YYYY-MM-DD] [--refuse-modes DIR] [--keep-no-modes DIR]
//                [--sparse-room DIR] [--room] [--making-room BYTES] [--watch-making] [--medlog]
//                [--correct]
//
// With --files, the claim-file step follows the build, its members in the wizard's order: hidden
// notes deleted and made anew, next serial, history row, claim database with its claim sheet and
// the writer data of MAININIT.INI (from --home), and the five claim files handed into DIR as one
// set (all five or none; a hand-over that a killed run left half done is completed or undone
// first). --today sets the day the run takes for today (the claim files carry it as their writing
// date), so that two runs on different days write the same bytes. --refuse-modes DIR makes every
// mode change of a file in DIR (or below it) refused with EPERM, as a disk that refuses modes does
// (a FAT disk mounted without quiet, a share), for the checks of what the run does there;
// --keep-no-modes DIR answers it with ENOSYS, as a disk that keeps no modes does (a FAT disk
// through FUSE).
// --sparse-room DIR makes every file the run has the disk give its room in DIR (or below it) get
// its length alone, no block, as a share that grants fallocate sparsely (SMB without strict
// allocation) gives it: the stand-in disk of the checks that the room is held all the same.
// --medlog writes the set as the window writes it, MEDLOG.ENC with it (the window's lines: the
// receiver stored for the user and the default document title), its names tried by the first
// step and its room counted by the check, so that the window's figures can be measured.
// --correct makes the clerk's corrections once the build is whole (steps "correct ..."): the claim
// sheet's note saved and one statement's remark corrected, each journalled on the disk as the
// window writes them; one refused for room is told with the disk's shortage and its figures.
//
// The run stops at the first step that fails and exits with 1, naming the step and its cause; a
// failed build writes no history row. With --files, the hand-over into DIR is taken before the
// build and held to the end, as the wizard takes it (step HandOver::Take, timed with the others:
// its lock, a killed run's hand-over recovered, the input folder, its hidden folders, the earlier
// claim files and every name the hand-over writes tried for real, EDI_DATA_060 a folder whose
// files can be made and removed; MEDLOG.ENC, unless --medlog writes it, is not tried); after
// the serial, the claim database's names are tried and the room for the set and the claim
// database is counted and given by the disks (step CheckHandOver). An input folder whose disk is
// too full (of bytes or of entries) for what the first step makes there (its probe, the hidden
// folder, the lock file) passes that step with nothing made; the build goes on, and CheckHandOver
// refuses the run with the room it needs, counted with them. Once given, CheckHandOver prints
//   room reserved: input folder <bytes> bytes (<kind>), EDI_DATA_060 <bytes> bytes (<kind>)
// (what each disk gave, its blocks, and its kind as the mount table names it). Either failed check
// records nothing. A failure after the history row says which
// claim was recorded. It takes the claim work lock of --home's EDI_DATA_060 and exits with 3 when a
// live window or program holds it, with 2 (naming the cause) when the lock file cannot be made
// there at all or another computer holds it.
//
// With --room (and --files), once the check has had the disk give the claim database's room it
// fills EDI_DATA_060's disk (a file .room-filler there, removed at the end) until nothing more is
// free, so that the claim database is made in that room alone, and the run prints the room asked
// beside what the making took at its height on a disk that writes a page where it stands (the
// file and its journal at their largest),
//   claim database room: asked B bytes, the making took T: B/T
//   room left beside the reserves: L bytes
//   rewrites room: R bytes for the height T (<kind>)
// (L: what the disk told free once filled; R: what DiskRoom::rewrites gives EDI_DATA_060's disk
// for a database of T bytes).
//
// With --making-room BYTES (and --files), the claim database is made with exactly BYTES free on
// EDI_DATA_060's disk, whatever the check reserved there (MakingRoom.h: the rest of the disk is
// filled once the check has reserved, and again but for BYTES once its reserve is given back), and
// the run prints, once the claim database is published or its making failed,
//   making room: asked BYTES bytes, found F free
//   making peak: +D data, +M metadata; stays +S data, +U metadata (K samples, sysfs|statfs)
// (F: what statfs tells then; D, M: what the disk took at its height above what it held when the
// making began, S, U: at the end), and the lines of --room but the room left. --watch-making (or
// EDI060_STAGE_WATCH=1 in the environment, for the scripts that run edi060-stage through a common
// runner) prints the "making peak:" line and the room asked beside the height, the room as the
// run found it.
//
// With --files the run prints its peak resident memory and that of the claim database's copy
// (EC_CopyTemp2CheongGu, the system's peak started afresh as the copy begins), where the system
// tells them.
//
// With --files it refuses what the claim wizard refuses, before a history row, a claim database
// or a claim file is made, with the wizard's words on the error stream:
//   10  MAININIT.INI of --home is missing, unreadable or shorter than seven lines (checked
//       before anything else is done);
//   11  its writer data fails the checks of the writer dialog (institution number, claimant,
//       writer and the writer's resident number), checked where the wizard opens the dialog;
//   12  no statement to claim (the month has none, or none is selected).
// Visits the build passed over (a visit date that is no date, ...) are listed on the error stream
// after the build, as the wizard lists them; they do not stop the run.
//
// The clinic's four databases are opened read-only (staging only reads them); the component
// folder receives the template (when missing) and EDI_DATA_060/EDITEMP.MDB.
#include "ClaimMonthOptions.h"
#include "MakingRoom.h"
#include "claim_build/ClaimWorkLock.h"
#include "claim_build/clsEDITemp060.h"
#include "claim_build/clsK010RowBuilder.h"
#include "claim_output/SamDictionary.h"
#include "claim_output/SamFileSet.h"
#include "claim_output/clsEDICheongGu060.h"
#include "claim_output/clsEDIHistory.h"
#include "dialogs/clsManInfoEntry.h"
#include "platform/BundledDatabases.h"
#include "platform/ComponentHome.h"
#include "platform/FileCause.h"
#include "platform/GuardedFolder.h"
#include "platform/MessageService.h"
#include "platform/Services.h"
#include "platform/SqlUtil.h"
#include "reference/clsMoneyBaseInfo.h"
#include "startup/modGlobal.h"
#include "wizard/frmEDIWork060.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/statvfs.h>
#include <vector>

namespace {

// Messages of the steps go to the error stream; questions are answered No.
class ConsoleMessages : public MessageService {
public:
    void notice(const QString& title, const QStringList& lines, Icon) override {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(lines.join(' ')));
    }
    bool ask(const QString& title, const QStringList& lines, bool, Icon) override {
        notice(title, lines, Icon::Question);
        return false;
    }
};

// One step of the run: what it is called, what it does, and the table whose rows it writes
// (empty when it writes none of its own). run sets cause when it fails and knows why.
struct Step {
    QString name;
    std::function<bool()> run;
    QString table;
};

int fail(const QString& text) {
    std::fprintf(stderr, "edi060-stage: %s\n", qPrintable(text));
    return 2;
}

// ---- What the claim wizard refuses before it records a claim ----

// Exit codes of the refusals (see the head of this file).
constexpr int kNoClinicIdentity = 10;
constexpr int kWriterDataRefused = 11;
constexpr int kNothingToClaim = 12;

void tell(const QStringList& lines) {
    for (const QString& line : lines)
        std::fprintf(stderr, "edi060-stage: %s\n", qPrintable(line));
}

// MAININIT.INI read as the start-up reads it. The claim files would carry no institution number,
// claimant or writer without it: the run is refused with the start-up's set-up message.
int refuseWithoutClinicIdentity() {
    QString lines[7];
    QString problem;
    if (modGlobal::ReadMainInit(lines[0], lines[1], lines[2], lines[3], lines[4], lines[5],
                                lines[6], &problem))
        return 0;
    tell(QStringList{QStringLiteral("[") + modGlobal::SetUpTitle() + QStringLiteral("]")} +
         modGlobal::SetUpLines(problem));
    return kNoClinicIdentity;
}

// The writer dialog's checks on the values it opens with for this claim (the clinic identity
// and the serial), as the clerk would confirm them unchanged. The run writes no document header
// file, so the receiver is the dialog's first, which has a code; the figures are those of a
// claim without differential fees.
bool writerDataPasses(qint32 serial, QString& cause) {
    clsManInfoEntry::Entries entries;
    entries.strCheongGuNum = QString::number(serial);
    entries.strYoyanNo = modGlobal::strYoyanNo;
    entries.strCheongGuName = modGlobal::strWriterName;
    entries.strWriteName = modGlobal::strWriterName;
    entries.strWriteSSN = clsManInfoEntry::SsnForBox(modGlobal::strWriterSSN);
    QString message;
    if (clsManInfoEntry::Check(entries, message) == 0)
        return true;
    cause = QStringLiteral("[") + clsManInfoEntry::Title() + QStringLiteral("] ") +
            message.split(QLatin1Char('\n')).join(QLatin1Char(' ')) +
            QStringLiteral(" (the writer data of %1)")
                .arg(ComponentHome::path(QStringLiteral("MAININIT.INI")));
    return false;
}

// The claim the run would make: at least one selected statement, and a claim sheet that can hold
// them (the same check the wizard makes before it records a claim).
bool statementsToClaim(QSqlDatabase cnEDI, QString& cause, int& refusal) {
    clsK010RowBuilder::Sums sums;
    if (!clsK010RowBuilder::ReadSums(cnEDI, true, sums, &cause))
        return false;
    if (sums.count == 0) {
        cause = QStringLiteral("선택된 명세서가 한 건도 없습니다.");
        refusal = kNothingToClaim;
        return false;
    }
    return clsK010RowBuilder::Fits(sums, &cause);
}

} // namespace

namespace {

// The process's resident memory as the system tells it in /proc/self/status: field "VmHWM:" its
// peak, "VmRSS:" now, in KB; -1 where it is not told.
qint64 memoryKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field)))
                .trimmed()
                .split(' ')
                .value(0)
                .toLongLong();
    return -1;
}

// The peak resident memory of the run and of one step: the system's peak is started afresh from
// what the process holds when the step begins (Linux 4.0 and later), so that the step's own
// height shows beside the builder's.
struct PeakMemory {
    qint64 before = -1; // held when the step began
    qint64 step = -1;
    qint64 run = -1;

    void stepBegins() {
        run = memoryKb("VmHWM:");
        before = memoryKb("VmRSS:");
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1 || !refs.flush())
            before = -1;
    }
    void stepEnds() { step = before < 0 ? -1 : memoryKb("VmHWM:"); }
    qint64 wholeRun() const { return std::max(run, memoryKb("VmHWM:")); }
};

} // namespace

// --room: the claim database made on a disk with only the room the check asked for, and what the
// making took at its height: the file as the copy leaves it with the journal of the template's
// pages, or the finished file with the journal of the pages the stamped tables held before the
// stamping (each page with 8 bytes of its own, behind a header of a sector).
struct RoomTaken {
    qint64 asked = 0;
    qint64 left = -1; // free beside the reserve once the disk was filled
    qint64 afterCopy = 0;
    qint64 pageSize = 4096;
    qint64 templatePages = 0;
    qint64 stampedPages = 0;
    QString filler;

    // Fills the disk of folder until no more than bytes stay free, the room asked being asked.
    bool leaveRoom(const QString& folder, qint64 bytes, qint64 askedBytes) {
        asked = askedBytes;
        // Never more than a small disk's worth: the room is left on a disk made for it.
        struct statvfs disk {};
        if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0 ||
            static_cast<qint64>(disk.f_bavail) * static_cast<qint64>(disk.f_frsize) - bytes >
                (qint64(1) << 30))
            return false;
        filler = folder + QStringLiteral("/.room-filler");
        QFile file(filler);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'f');
        for (;;) {
            struct statvfs vfs {};
            if (::statvfs(QFile::encodeName(folder).constData(), &vfs) != 0)
                break;
            const qint64 free =
                static_cast<qint64>(vfs.f_bavail) * static_cast<qint64>(vfs.f_frsize);
            const qint64 take = std::min<qint64>(free - bytes, block.size());
            if (take <= 0 || file.write(block.constData(), take) <= 0 || !file.flush())
                break;
        }
        // What the disk tells free once the filler is written out (btrfs tells a write's room
        // only once it is committed).
        struct statvfs vfs {};
        if (GuardedFolder::Open(folder).SyncDisk() &&
            ::statvfs(QFile::encodeName(folder).constData(), &vfs) == 0)
            left = static_cast<qint64>(vfs.f_bavail) * static_cast<qint64>(vfs.f_frsize);
        return true;
    }
    void copied(const QSqlDatabase& db) {
        pageSize = SqlUtil::number(SqlUtil::scalar(db, QStringLiteral("PRAGMA page_size")));
        afterCopy =
            SqlUtil::number(SqlUtil::scalar(db, QStringLiteral("PRAGMA page_count"))) * pageSize;
        templatePages =
            QFileInfo(ComponentHome::path(QString::fromLatin1(BundledDatabases::kTemplateFile)))
                .size() /
            pageSize;
    }
    void beforeStamping(const QSqlDatabase& db) {
        stampedPages = SqlUtil::number(SqlUtil::scalar(
            db, QStringLiteral("SELECT COUNT(*) FROM dbstat WHERE name IN ('K010', 'K0201', "
                               "'K0202', 'K0203', 'K0204')")));
    }
    qint64 took(qint64 published) const {
        const qint64 header = 4096;
        return std::max(afterCopy + header + templatePages * (pageSize + 8),
                        published + header + (stampedPages + 1) * (pageSize + 8));
    }
    void release() const {
        if (!filler.isEmpty())
            QFile::remove(filler);
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stages one claim month of a clinic and times each step."));
    parser.addHelpOption();
    const ClaimMonthOptions claimMonth;
    const QCommandLineOption insuOpt(QStringLiteral("insu"),
                                     QStringLiteral("0 health insurance (default), 1 medical aid."),
                                     QStringLiteral("0|1"), QStringLiteral("0"));
    const QCommandLineOption welfareOpt(
        QStringLiteral("welfare"), QStringLiteral("Run the social-welfare day-count step too."));
    const QCommandLineOption filesOpt(
        QStringLiteral("files"),
        QStringLiteral("After the build, run the claim-file step and write the five files here."),
        QStringLiteral("DIR"));
    const QCommandLineOption todayOpt(
        QStringLiteral("today"),
        QStringLiteral("Take this day for today (the writing date of the claim files)."),
        QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption refuseModesOpt(
        QStringLiteral("refuse-modes"),
        QStringLiteral("For the checks: every mode change of a file in DIR or below it is refused "
                       "with EPERM, as a disk that refuses modes (FAT without quiet, a share) "
                       "refuses it."),
        QStringLiteral("DIR"));
    const QCommandLineOption noModesOpt(
        QStringLiteral("keep-no-modes"),
        QStringLiteral("For the checks: every mode change of a file in DIR or below it is answered "
                       "with ENOSYS, as a disk that keeps no modes (a FAT disk through FUSE) "
                       "answers it."),
        QStringLiteral("DIR"));
    const QCommandLineOption sparseRoomOpt(
        QStringLiteral("sparse-room"),
        QStringLiteral("For the checks: every file given its room in DIR or below it gets its "
                       "length alone, no block, as a share that grants fallocate sparsely gives "
                       "it."),
        QStringLiteral("DIR"));
    const QCommandLineOption roomOpt(
        QStringLiteral("room"),
        QStringLiteral("With --files: once the check has asked for the claim database's room, fill "
                       "EDI_DATA_060's disk until only that room is free, and print the room "
                       "asked beside what the making took."));
    const QCommandLineOption makingRoomOpt(
        QStringLiteral("making-room"),
        QStringLiteral("With --files: make the claim database with exactly BYTES free on "
                       "EDI_DATA_060's disk, whatever the check reserved, and print what the disk "
                       "took at its height."),
        QStringLiteral("BYTES"));
    claimMonth.addTo(parser);
    const QCommandLineOption watchMakingOpt(
        QStringLiteral("watch-making"),
        QStringLiteral("With --files: print what EDI_DATA_060's disk took at its height while the "
                       "claim database was made."));
    const QCommandLineOption medlogOpt(
        QStringLiteral("medlog"),
        QStringLiteral("With --files: write MEDLOG.ENC with the set, as the window writes it."));
    const QCommandLineOption correctOpt(
        QStringLiteral("correct"),
        QStringLiteral("Once built, make the clerk's corrections: the claim sheet's note saved and "
                       "one statement's remark corrected, each journalled on the disk."));
    parser.addOptions({insuOpt, welfareOpt, filesOpt, todayOpt, refuseModesOpt, noModesOpt,
                       sparseRoomOpt, roomOpt, makingRoomOpt, watchMakingOpt, medlogOpt,
                       correctOpt});
    parser.process(app);
    // Each folder given with the system error its disk answers a mode change with.
    QList<std::pair<QString, int>> modeAnswers;
    if (parser.isSet(refuseModesOpt))
        modeAnswers.append(
            {QDir(parser.value(refuseModesOpt)).absolutePath() + QLatin1Char('/'), EPERM});
    if (parser.isSet(noModesOpt))
        modeAnswers.append(
            {QDir(parser.value(noModesOpt)).absolutePath() + QLatin1Char('/'), ENOSYS});
    if (!modeAnswers.isEmpty()) {
        GuardedFolder::ModeTestHook() = [modeAnswers](const QString& path) {
            const QString absolute = QDir(path).absolutePath();
            for (const auto& [folder, errnum] : modeAnswers)
                if (absolute.startsWith(folder))
                    return errnum;
            return 0;
        };
    }
    if (parser.isSet(sparseRoomOpt)) {
        const QString sparse = QDir(parser.value(sparseRoomOpt)).absolutePath() + QLatin1Char('/');
        GuardedFolder::SparseGrantTestHook() = [sparse](const QString& path) {
            return QDir(path).absolutePath().startsWith(sparse);
        };
    }

    int year = 0;
    int month = 0;
    if (!claimMonth.read(parser, year, month))
        return fail(QStringLiteral("--clinic, --home, --year and --month are required"));
    const int insu = parser.value(insuOpt).toInt() == 0 ? 0 : 1;
    if (parser.isSet(todayOpt)) {
        const QDate today = QDate::fromString(parser.value(todayOpt), Qt::ISODate);
        if (!today.isValid())
            return fail(QStringLiteral("--today takes a date as YYYY-MM-DD, not %1")
                            .arg(parser.value(todayOpt)));
        // The time of day stays the system's; only the date is fixed.
        Services::setClock(std::make_shared<FakeClock>(QDateTime(today, QTime::currentTime())));
    }

    const QString home = QDir(parser.value(claimMonth.home)).absolutePath();
    if (!QDir().mkpath(home))
        return fail(QStringLiteral("구성 요소 폴더를 만들 수 없습니다: %1").arg(home));
    qputenv("EDI060_HOME", home.toLocal8Bit());
    Services::setMessages(std::make_shared<ConsoleMessages>());
    if (parser.isSet(filesOpt))
        if (const int refused = refuseWithoutClinicIdentity(); refused != 0)
            return refused;
    QString error;
    if (!BundledDatabases::ensureTemplate(&error))
        return fail(error);
    // One claim's work at a time on this component folder's temporary claim database.
    const QString dataFolder = clsEDICheongGu060::DataFolder();
    ComponentHome::makePrivateFolder(dataFolder);
    ClaimWorkLock lock(dataFolder);
    if (!lock.TryLock()) {
        // 3 only for a live holder, for whom waiting helps; a lock file that cannot be made is a
        // fault of the component folder, told with its cause.
        if (!lock.HeldElsewhere())
            return fail(lock.RefusalMessage(parser.isSet(filesOpt)
                                                ? SamFileSet::HandOver::LockFile(
                                                      QDir(parser.value(filesOpt)).absolutePath())
                                                : QString())
                            .join(QLatin1Char(' ')));
        std::fprintf(stderr, "edi060-stage: %s\n",
                     qPrintable(lock.RefusalMessage().join(QLatin1Char(' '))));
        return 3;
    }
    SamFileSet::HandOver handOver;

    // master.db, insupx.db, insuuspx.db, edihistory.db: the host's four, in its order. Only the
    // claim history is written, and only by the claim-file steps (--files).
    QSqlDatabase* targets[] = {&modGlobal::cnMaster, &modGlobal::cnInsuPx, &modGlobal::cnInsuUsPx,
                               &modGlobal::cnEDIHistory};
    const char* files[] = {"master.db", "insupx.db", "insuuspx.db", "edihistory.db"};
    for (int i = 0; i < 4; ++i) {
        const QString path =
            QDir(parser.value(claimMonth.clinic)).filePath(QString::fromLatin1(files[i]));
        if (!QFileInfo::exists(path))
            return fail(QStringLiteral("병원 데이터베이스 파일이 없습니다: %1").arg(path));
        // A FIFO, folder or device there (or at a journal) is refused by the open itself, named.
        const bool writesHistory = i == 3 && parser.isSet(filesOpt);
        *targets[i] = SqlUtil::openSqlite(path, &error, !writesHistory);
        if (!targets[i]->isValid())
            // The cause names the path itself when it is one of the module's own checks.
            return fail(error.contains(path)
                            ? error
                            : QStringLiteral("병원 데이터베이스를 열 수 없습니다: %1 (%2)")
                                  .arg(path, error));
    }

    const QDate start(year, month, 1);
    const QDate end = start.addMonths(1).addDays(-1);
    auto builder = std::make_unique<clsEDITemp060>();
    clsEDITemp060& b = *builder;
    b.EW_ClearFailure();

    QString cause; // set by a step that knows why it failed
    std::vector<Step> steps;
    // The hand-over is taken before anything is built or recorded and held to the end, as the
    // window does (after the claim work lock, as there). MEDLOG.ENC's names are tried only when
    // it is written (--medlog).
    const bool withMedlog = parser.isSet(medlogOpt);
    if (parser.isSet(filesOpt))
        steps.push_back({QStringLiteral("HandOver::Take"),
                         [&] {
                             const QString filesDir = QDir(parser.value(filesOpt)).absolutePath();
                             QDir().mkpath(filesDir);
                             if (!handOver.Take(filesDir, dataFolder, &cause, withMedlog)) {
                                 // A disk too full for the hidden folder or its lock file: the
                                 // build goes on, writing nothing there, and the check after the
                                 // serial refuses the run with the room it needs.
                                 if (!handOver.ShortOfRoom())
                                     return false;
                                 cause.clear();
                             }
                             // A hand-over that a killed run left half done was made whole.
                             if (!handOver.Recovered().isEmpty())
                                 tell({handOver.Recovered()});
                             return true;
                         },
                         QString()});
    steps.insert(steps.end(), {
                                  {QStringLiteral("EW_CopyEDITempDataBase"),
                                   [&] {
                                       b.EP_SetSelectPeriod(insu, 0, start, end);
                                       b.EW_CloseConnect();
                                       b.EP_SetTempDataBaseFileName();
                                       return b.EW_CopyEDITempDataBase() && b.EW_CreateConnect() &&
                                              b.EW_SetJournalInMemory(true);
                                   },
                                   QString()},
                                  {QStringLiteral("ET_MakeAlpha"), [&] { return b.ET_MakeAlpha(); },
                                   QStringLiteral("T_Alpha")},
                              });
    if (parser.isSet(welfareOpt))
        steps.push_back({QStringLiteral("ET_RemakeAlphaForSocialWelfare"),
                         [&] { return b.ET_RemakeAlphaForSocialWelfare(); }, QString()});
    steps.insert(steps.end(), {{QStringLiteral("ET_MakeGamma"), [&] { return b.ET_MakeGamma(); },
                                QStringLiteral("T_Gamma")},
                               {QStringLiteral("ET_MakeBeta"), [&] { return b.ET_MakeBeta(); },
                                QStringLiteral("T_Beta")},
                               {QStringLiteral("ET_MakeMaster"), [&] { return b.ET_MakeMaster(); },
                                QStringLiteral("T_Master")},
                               {QStringLiteral("EW_MakeK0201"), [&] { return b.EW_MakeK0201(); },
                                QStringLiteral("K0201")},
                               {QStringLiteral("EW_MakeK0202"), [&] { return b.EW_MakeK0202(); },
                                QStringLiteral("K0202")},
                               {QStringLiteral("EW_MakeK0203_C"),
                                [&] { return b.EW_MakeK0203_C(); }, QStringLiteral("K0203_C")}});

    // Statement completion, in the wizard's build order: final lines, money, claim sheet,
    // counts, insurance data, remarks, the four build-time notes, the visit-day check and the
    // home-nursing symbol.
    GridArray visitDayErrors;
    steps.insert(
        steps.end(),
        {{QStringLiteral("EW_MakeK0203FromK0203_C"), [&] { return b.EW_MakeK0203FromK0203_C(); },
          QStringLiteral("K0203")},
         {QStringLiteral("EW_RefillK0201MoneySum"), [&] { return b.EW_RefillK0201MoneySum(); },
          QString()},
         {QStringLiteral("EW_MakeK010"), [&] { return b.EW_MakeK010(); }, QStringLiteral("K010")},
         {QStringLiteral("EW_ReFillK0201JinchalCount"),
          [&] { return b.EW_ReFillK0201JinchalCount(); }, QString()},
         {QStringLiteral("EW_ReFillK0201InsuInfo"), [&] { return b.EW_ReFillK0201InsuInfo(); },
          QString()},
         {QStringLiteral("EW_TrimLeadingSpaceReturnOfK0201Note"),
          [&] { return b.EW_TrimLeadingSpaceReturnOfK0201Note() != -1; }, QString()},
         {QStringLiteral("EW_AppendTugJung4Bonin100"),
          [&] { return b.EW_AppendTugJung4Bonin100(); }, QStringLiteral("K0204")},
         {QStringLiteral("EW_AppendTugJung4JunYongOrDiscretion"),
          [&] { return b.EW_AppendTugJung4JunYongOrDiscretion(); }, QStringLiteral("K0204")},
         {QStringLiteral("EW_AppendTugJung4Yagan"), [&] { return b.EW_AppendTugJung4Yagan(); },
          QStringLiteral("K0204")},
         {QStringLiteral("EW_AppendTugJung4PointCode"),
          [&] { return b.EW_AppendTugJung4PointCode(); }, QStringLiteral("K0204")},
         {QStringLiteral("EW_CheckK0201Jinchal"),
          [&] { return b.EW_CheckK0201Jinchal(visitDayErrors) != -1; }, QString()},
         {QStringLiteral("EW_SetTugJungForNurse"), [&] { return b.EW_SetTugJungForNurse() != -1; },
          QString()},
         {QStringLiteral("EW_SkippedVisitLines"),
          [&] {
              tell(b.EW_SkippedVisitLines());
              return true;
          },
          QString()}});

    // The claim-file step: its members as the wizard calls them, the writer dialog's values taken
    // from the clinic identity of MAININIT.INI.
    clsEDIHistory history;
    clsEDICheongGu060 writer;
    qint32 serial = 0;
    int refusal = 0;       // the exit code of a refusal, 0 for any other failure
    bool recorded = false; // the history row stands
    bool reserved = false; // the disks gave the room the check asked for
    QList<int> copyCounts; // the copy's progress counts, counted by the check before recording
    // --room: the room asked and what the making took at its height.
    const bool roomRun = parser.isSet(roomOpt);
    // --making-room: the room the making finds, set exactly.
    const bool makingRun = parser.isSet(makingRoomOpt);
    const bool watchRun = makingRun || parser.isSet(watchMakingOpt) ||
                          qEnvironmentVariableIntValue("EDI060_STAGE_WATCH") == 1;
    MakingRoom making(makingRun ? parser.value(makingRoomOpt).toLongLong() : -1);
    // The room asked and the making's height elsewhere printed (and counted) for any of them.
    const bool measured = roomRun || watchRun;
    RoomTaken taken;
    PeakMemory copyMemory; // the claim database's copy
    if (parser.isSet(filesOpt)) {
        // A files folder that cannot be made is told by the hand-over's step, with its cause.
        if (!SamDictionary::ensureDictionary(&error))
            return fail(error);
        modGlobal::EnsureStarted();
        const QString dictionary =
            ComponentHome::path(QString::fromLatin1(SamDictionary::kDictionaryFile));
        steps.insert(
            steps.end(),
            {{QStringLiteral("EW_TrimLeadingSpaceReturnOfK0201Note"),
              [&] { return b.EW_TrimLeadingSpaceReturnOfK0201Note() != -1; }, QString()},
             {QStringLiteral("EW_DeleteHiddenTugJung"), [&] { return b.EW_DeleteHiddenTugJung(); },
              QStringLiteral("K0204")},
             {QStringLiteral("EW_AppendTugJung4SangHaeTugJung"),
              [&] { return b.EW_AppendTugJung4SangHaeTugJung(); }, QStringLiteral("K0204")},
             {QStringLiteral("EW_AppendTugJung4MyeongNote"),
              [&] { return b.EW_AppendTugJung4MyeongNote(); }, QStringLiteral("K0204")},
             {QStringLiteral("clsK010RowBuilder::ReadSums"),
              [&] { return statementsToClaim(b.m_cnEDI, cause, refusal); }, QString()},
             {QStringLiteral("EH_GetNextSerialKey"),
              [&] {
                  clsMoneyBaseInfo().GetCheongGuVersion(year, month, 1);
                  if (!history.EH_GetNextSerialKey(year, month, serial)) {
                      cause = history.EH_LastError();
                      return false;
                  }
                  // The claim number holds the serial in four digits.
                  if (serial > 9999) {
                      cause = QStringLiteral("%1년 %2월의 청구서 일련번호가 9999를 넘었습니다(다음 "
                                             "일련번호 %3).")
                                  .arg(year)
                                  .arg(month)
                                  .arg(serial);
                      return false;
                  }
                  return true;
              },
              QString()},
             {QStringLiteral("CheckHandOver"),
              [&, dictionary] {
                  // The claim database's names and the room for it and the set, known with the
                  // serial.
                  QMap<QString, qint64> setFileBytes;
                  qint64 dataBaseBytes = 0;
                  if (!handOver.CheckClaimDataBase(
                          ComponentHome::pathOf(dataFolder, clsEDICheongGu060::DataBaseFileName(
                                                                year, month, serial, insu, 0)),
                          &cause) ||
                      !SamFileSet::SetSizes(b.m_cnEDI, dictionary, setFileBytes, &cause) ||
                      !clsEDICheongGu060::EC_DataBaseRoom(b.m_cnEDI, dataBaseBytes, &cause,
                                                          &copyCounts) ||
                      !handOver.CheckRoom(setFileBytes, dataFolder, dataBaseBytes, &cause))
                      return false;
                  reserved = true;
                  taken.asked = dataBaseBytes;
                  if (makingRun)
                      return making.hold(dataFolder);
                  // The claim database's room is held by the reservation: nothing more is left
                  // free beside it.
                  return !roomRun || taken.leaveRoom(dataFolder, 0, dataBaseBytes);
              },
              QString()},
             {QStringLiteral("clsManInfoEntry::Check"),
              [&] {
                  if (writerDataPasses(serial, cause))
                      return true;
                  refusal = kWriterDataRefused;
                  return false;
              },
              QString()},
             {QStringLiteral("EH_AppendHistory"),
              [&] {
                  if (history.EH_AppendHistory(year, month, insu, 0, serial)) {
                      recorded = true;
                      return true;
                  }
                  // Another run took the serial meanwhile: told as the window tells it.
                  const QStringList taken = history.EH_SerialTakenLines();
                  cause = taken.isEmpty() ? history.EH_LastError()
                                          : taken.join(QLatin1Char(' ')) +
                                                QStringLiteral(" 원인: ") + history.EH_LastError();
                  return false;
              },
              QString()},
             {QStringLiteral("EC_CreateEDIDataBase"),
              [&] {
                  handOver.ReleaseDataBaseRoom();
                  if (makingRun && !making.set()) {
                      cause = QStringLiteral("--making-room: the room cannot be set");
                      return false;
                  }
                  if (watchRun && !makingRun)
                      making.watch(dataFolder);
                  writer.EC_SetYearMonthSerial(year, month, serial, insu, 0);
                  return writer.EC_SetDataBaseFileName() && writer.EC_CreateEDIDataBase() &&
                         writer.EC_CreateConnect();
              },
              QString()},
             {QStringLiteral("EC_CopyTemp2CheongGu"),
              [&] {
                  copyMemory.stepBegins();
                  const bool copied = writer.EC_CopyTemp2CheongGu(b.m_cnEDI, copyCounts);
                  copyMemory.stepEnds();
                  if (copied && measured)
                      taken.copied(writer.Connection());
                  return copied;
              },
              QString()},
             {QStringLiteral("EC_MakeK010"),
              [&] {
                  const bool made = writer.EC_MakeK010();
                  if (made && measured)
                      taken.beforeStamping(writer.Connection());
                  return made;
              },
              QString()},
             {QStringLiteral("EC_RefillWriteInfo"),
              [&] {
                  QString note;
                  if (!b.EW_GetNoteOfK010(note))
                      return false;
                  return writer.EC_RefillWriteInfo(
                      serial, modGlobal::strYoyanNo, modGlobal::strWriterName,
                      modGlobal::strWriterName, modGlobal::strWriterSSN, Services::clock().today(),
                      0, 1, 0.0, 0, QString(), QString(), note);
              },
              QString()},
             {QStringLiteral("EC_PublishDataBase"),
              [&] {
                  const bool published = writer.EC_PublishDataBase();
                  making.stop();
                  return published;
              },
              QString()},
             {QStringLiteral("SamFileSet::WriteSet"),
              [&, dictionary] {
                  QString failedFile;
                  FileCause::Cause why;
                  // The window's MEDLOG.ENC: the receiver the writer dialog offers first, the
                  // default title.
                  const QStringList medlog =
                      withMedlog ? frmEDIWork060::MedlogLines(
                                       clsManInfoEntry::ReceiverCode(
                                           clsManInfoEntry::StoredReceiverIndex()),
                                       frmEDIWork060::DefaultDocTitle(year, month, insu, 0))
                                 : QStringList();
                  if (handOver.WriteSet(writer.EC_GetDataBaseFileName(), dictionary, medlog, {},
                                        failedFile, why))
                      return true;
                  // The file once: a cause that names its path says it already.
                  cause = why.names(failedFile) ? why.text()
                                                : failedFile + QStringLiteral(": ") + why.text();
                  return false;
              },
              QString()}});
    }

    // The steps of the build proper (the copy to the home-nursing symbol), made again in memory
    // when the disk refuses the build.
    const auto stepAt = [&steps](const char* name) {
        return std::find_if(steps.begin(), steps.end(),
                            [name](const Step& step) { return step.name == QLatin1String(name); }) -
               steps.begin();
    };
    const auto buildFirst = stepAt("EW_CopyEDITempDataBase");
    const auto buildEnd = stepAt("EW_SetTugJungForNurse") + 1;
    // --correct: the clerk's corrections of the built database, as the window writes them.
    const QString correctionPrefix = QStringLiteral("correct ");
    if (parser.isSet(correctOpt)) {
        const std::vector<Step> corrections = {
            {correctionPrefix + QStringLiteral("EW_EditNoteOfK010"),
             [&] { return b.EW_EditNoteOfK010(QStringLiteral("참고사항 수정")); }, QString()},
            {correctionPrefix + QStringLiteral("K0201.참조란"),
             [&] {
                 QString error;
                 if (SqlUtil::exec(b.m_cnEDI,
                                   QStringLiteral("UPDATE K0201 SET 참조란 = ? WHERE rowid = "
                                                  "(SELECT MIN(rowid) FROM K0201)"),
                                   {QStringLiteral("명세서 참조란 수정")}, &error))
                     return true;
                 cause = error;
                 if (const FileCause::Cause room =
                         b.EW_WriteRoomRefusal(FileCause::KindOfText(error));
                     !room.isEmpty())
                     cause = room.text();
                 return false;
             },
             QString()}};
        steps.insert(steps.begin() + buildEnd, corrections.begin(), corrections.end());
    }
    std::printf("%-32s %10s %10s  %s\n", "step", "ms", "rows", "result");
    QElapsedTimer total;
    total.start();
    QString failedStep;
    for (const Step& step : steps) {
        QElapsedTimer timer;
        timer.start();
        const bool ran = step.run();
        // A step that went on after recording a failure has failed too.
        const bool ok = ran && b.EW_LastFailure().isEmpty() && writer.EC_LastError().isEmpty();
        const double ms = timer.nsecsElapsed() / 1e6;
        qint64 rows = -1;
        if (!step.table.isEmpty() && b.m_cnEDI.isOpen())
            rows = SqlUtil::scalar(b.m_cnEDI, QStringLiteral("SELECT COUNT(*) FROM ") + step.table)
                       .toLongLong();
        std::printf("%-32s %10.1f %10s  %s\n", qPrintable(step.name), ms,
                    rows < 0 ? "-" : qPrintable(QString::number(rows)), ok ? "True" : "False");
        const bool inBuild = &step - &steps[0] < buildEnd;
        const bool correction = step.name.startsWith(correctionPrefix);
        if (!ok && correction && !b.EW_LastFailure().isEmpty()) {
            if (const FileCause::Cause room = b.EW_WriteRoomRefusal(b.EW_LastFailure().kind);
                !room.isEmpty())
                cause = b.EW_LastFailure().strStep + QStringLiteral(": ") + room.text();
        } else if (!ok && !inBuild && !b.EW_LastFailure().isEmpty()) {
            // A step of the claim-file run journalled beside the built database: a disk without
            // room for the journal is told as the window tells it.
            if (const FileCause::Cause room = b.EW_WriteRoomRefusal(b.EW_LastFailure().kind);
                !room.isEmpty()) {
                cause = b.EW_LastFailure().strStep + QStringLiteral(": ") + room.text();
                // As the window does: the count tells what the whole run needs there, so that
                // what is freed once is enough; the notes' own shortage only where it passes.
                QMap<QString, qint64> setFileBytes;
                qint64 dataBaseBytes = 0;
                QString counted;
                if (parser.isSet(filesOpt) &&
                    !(SamFileSet::SetSizes(
                          b.m_cnEDI,
                          ComponentHome::path(QString::fromLatin1(SamDictionary::kDictionaryFile)),
                          setFileBytes, &counted) &&
                      clsEDICheongGu060::EC_DataBaseRoom(b.m_cnEDI, dataBaseBytes, &counted) &&
                      handOver.CheckRoom(setFileBytes, dataFolder, dataBaseBytes, &counted)) &&
                    !counted.isEmpty()) {
                    cause = counted;
                    // Told as the check before recording tells it.
                    failedStep = QStringLiteral("CheckHandOver");
                }
            }
        }
        if (!ok && inBuild && clsEDITemp060::EW_IsShortOfRoom(b.EW_LastFailure())) {
            // A disk too full for the temporary claim database: the build is made once more in
            // memory, as the wizard makes it, to tell the room it needs.
            const clsEDITemp060::Failure failure = b.EW_LastFailure();
            b.EW_ClearFailure();
            b.EW_SetMeasuring(true);
            bool measuredBuild = true;
            for (auto i = buildFirst; i < buildEnd; ++i) {
                if (!steps[i].run() || !b.EW_LastFailure().isEmpty()) {
                    measuredBuild = false;
                    break;
                }
            }
            const qint64 bytes = measuredBuild ? b.EW_BuildBytes() : -1;
            b.EW_SetMeasuring(false);
            b.EW_ClearFailure();
            cause =
                failure.strStep + QStringLiteral(": ") + b.EW_RoomRefusal(bytes, failure).text();
        }
        // Built: the journal goes back on the disk, as the wizard has it for the clerk's
        // corrections and the claim-file run.
        if (ok && &step == &steps[buildEnd - 1])
            b.EW_SetJournalInMemory(false);
        if (!ok) {
            if (failedStep.isEmpty())
                failedStep = step.name;
            if (cause.isEmpty())
                cause = !b.EW_LastFailure().isEmpty()
                            ? b.EW_LastFailure().strStep + QStringLiteral(": ") +
                                  b.EW_LastFailure().strCause
                            : writer.EC_LastError();
            break;
        }
    }
    std::printf("%-32s %10.1f\n", "total", total.nsecsElapsed() / 1e6);
    std::printf("temporary claim database: %s\n", qPrintable(b.EP_GetTempDataBaseFileName()));
    if (parser.isSet(filesOpt) && failedStep.isEmpty())
        std::printf("claim database: %s\n", qPrintable(writer.EC_GetDataBaseFileName()));
    // The room the disks gave (their blocks), read by the bench scripts.
    if (reserved)
        std::printf(
            "room reserved: input folder %lld bytes (%s), EDI_DATA_060 %lld bytes (%s)\n",
            static_cast<long long>(
                handOver.ReservedBytes(SamFileSet::HandOver::Place::InputFolder)),
            qPrintable(handOver.DiskKind(SamFileSet::HandOver::Place::InputFolder)),
            static_cast<long long>(handOver.ReservedBytes(SamFileSet::HandOver::Place::DataFolder)),
            qPrintable(handOver.DiskKind(SamFileSet::HandOver::Place::DataFolder)));
    if (copyMemory.step >= 0)
        std::printf("peak memory: %lld KB in the run, %lld KB during EC_CopyTemp2CheongGu (%lld KB "
                    "held when it began)\n",
                    static_cast<long long>(copyMemory.wholeRun()),
                    static_cast<long long>(copyMemory.step),
                    static_cast<long long>(copyMemory.before));
    making.stop();
    if (watchRun)
        making.print();
    if (taken.left >= 0)
        std::printf("room left beside the reserves: %lld bytes\n",
                    static_cast<long long>(taken.left));
    if (measured && failedStep.isEmpty() && taken.asked > 0) {
        const qint64 took = taken.took(QFileInfo(writer.EC_GetDataBaseFileName()).size());
        std::printf("claim database room: asked %lld bytes, the making took %lld: %.2f\n",
                    static_cast<long long>(taken.asked), static_cast<long long>(took),
                    static_cast<double>(taken.asked) / static_cast<double>(took));
        // What the disk's kind adds for a database whose pages are rewritten, for that height.
        const GuardedFolder data = GuardedFolder::Open(dataFolder);
        std::printf("rewrites room: %lld bytes for the height %lld (%s)\n",
                    static_cast<long long>(data.Room().rewrites(took)),
                    static_cast<long long>(took), qPrintable(data.DiskKind()));
    }
    taken.release();
    making.release();
    std::fflush(stdout);

    writer.EC_CloseConnect();
    builder.reset();
    for (QSqlDatabase* db : targets)
        SqlUtil::closeAndRemove(*db);
    if (!failedStep.isEmpty()) {
        std::fprintf(stderr, "edi060-stage: step %s failed%s\n", qPrintable(failedStep),
                     cause.isEmpty() ? "" : qPrintable(QStringLiteral(": ") + cause));
        if (recorded)
            tell({QStringLiteral("청구 이력에는 이번 청구(청구번호 %1)가 기록되었으나 청구 파일 "
                                 "폴더에는 아무것도 넘기지 않았습니다. 그 폴더의 이전 청구 파일은 "
                                 "그대로 있습니다.")
                      .arg(clsEDICheongGu060::CheongGuNumber(year, month, serial))});
        return refusal != 0 ? refusal : 1;
    }
    return 0;
}
