#include "HostRunner.h"

#include "platform/BundledDatabases.h"
#include "platform/Services.h"
#include "platform/SqlUtil.h"
#include "startup/modGlobal.h"
#include "wizard/clsEDI060Interface.h"
#include "wizard/frmEDIWork060.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSqlQuery>

#include <cstdio>

QStringList HostRunner::databaseFiles() {
    return {QStringLiteral("master.db"), QStringLiteral("insupx.db"), QStringLiteral("insuuspx.db"),
            QStringLiteral("edihistory.db")};
}

QStringList HostRunner::requiredTables(const QString& fileName) {
    // Each clinic database's schema, bundled with the module, lists the tables the module reads.
    const QString script =
        BundledDatabases::script(QStringLiteral("schema/") +
                                 QFileInfo(fileName).completeBaseName() + QStringLiteral(".sql"));
    static const QRegularExpression createTable(
        QStringLiteral(R"(^\s*CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?["\[`]?(\w+))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    QStringList tables;
    for (auto it = createTable.globalMatch(script); it.hasNext();)
        tables << it.next().captured(1);
    return tables;
}

namespace {
bool checkDatabaseFile(const QString& path, QString& error, bool& bMissing) {
    // A FIFO, device, folder or socket at the database or at one of its journals is named as
    // what it is, before anything opens it: a FIFO would keep the host waiting for ever, and
    // none of them is a database that is merely missing.
    QString cause;
    if (!SqlUtil::checkPlace(path, &cause)) {
        error = cause;
        return false;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        bMissing = true;
        error = QStringLiteral("데이터베이스 파일이 없습니다: %1").arg(path);
        return false;
    }
    if (!info.isFile() || !info.isReadable() || !info.isWritable()) {
        error = QStringLiteral("데이터베이스 파일을 읽거나 쓸 수 없습니다: %1").arg(path);
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("데이터베이스 파일을 읽을 수 없습니다: %1").arg(path);
        return false;
    }
    // An empty file would open as an empty database and fail the clerk half-way through a claim;
    // anything else must carry SQLite's header, so that a stray file of another kind is never
    // opened (and rewritten) as a database.
    const QByteArray head = f.read(16);
    if (head.isEmpty()) {
        error = QStringLiteral("데이터베이스 파일이 비어 있습니다: %1").arg(path);
        return false;
    }
    if (head != QByteArray("SQLite format 3\0", 16)) {
        error = QStringLiteral("데이터베이스 파일이 아닙니다: %1").arg(path);
        return false;
    }
    return true;
}
} // namespace

QString HostRunner::StartUpTitle() {
    return QStringLiteral("보험 청구 작업");
}

QStringList HostRunner::StartUpLines(const QString& error, const QStringList& advice) {
    return QStringList{QStringLiteral("보험 청구 작업을 시작할 수 없습니다."), error} + advice;
}

QStringList HostRunner::ClinicAdvice(const QString& dir) {
    // A launcher's working folder is nobody's guess: the folder is named in full.
    const QString folder = QDir::toNativeSeparators(QFileInfo(dir).absoluteFilePath());
    return {QStringLiteral("병원 폴더(--clinic %1)에 %2 네 파일이 모두 있어야 합니다.")
                .arg(folder, databaseFiles().join(QStringLiteral(", "))),
            QStringLiteral("원장실 프로그램이 쓰는 병원 폴더를 --clinic으로 지정하십시오. 시험용 "
                           "병원 폴더는 'edi060-sample --out 폴더'로 만들 수 있습니다.")};
}

void HostRunner::tellStartUpFailure(const QString& error, const QStringList& advice) {
    // The error stream is read by whoever starts the host from a terminal or a script; a clerk
    // who starts it from a desktop launcher has no terminal and would see nothing happen at all.
    for (const QString& line : QStringList{error} + advice)
        std::fprintf(stderr, "edi060-host: %s\n", line.toLocal8Bit().constData());
    // Without a widget application, or on the platform that shows nothing at all, a box would
    // wait for an answer nobody can give.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) &&
        QGuiApplication::platformName() != QLatin1String("minimal"))
        Services::messages().notice(StartUpTitle(), StartUpLines(error, advice),
                                    MessageService::Icon::Critical);
}

bool HostRunner::openClinic(const QString& dir, Connections& out, QString& error,
                            QStringList* advice) {
    const QStringList files = databaseFiles();
    if (!QFileInfo(dir).isDir()) {
        error = QStringLiteral("병원 폴더가 없습니다: %1").arg(dir);
        if (advice)
            *advice = ClinicAdvice(dir);
        return false;
    }
    for (const QString& name : files) {
        bool bMissing = false;
        if (!checkDatabaseFile(QDir(dir).filePath(name), error, bMissing)) {
            if (advice && bMissing)
                *advice = ClinicAdvice(dir);
            return false;
        }
    }
    QSqlDatabase* targets[] = {&out.master, &out.insuPx, &out.insuUsPx, &out.ediHistory};
    for (int i = 0; i < files.size(); ++i) {
        const QString path = QDir(dir).filePath(files.at(i));
        QString why;
        QSqlDatabase db = SqlUtil::openSqlite(path, &why);
        bool ok = db.isValid();
        if (ok) {
            QSqlQuery probe(db);
            ok = probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            if (!ok)
                why = QStringLiteral("not a database");
        }
        if (!ok) {
            SqlUtil::closeAndRemove(db);
            closeClinic(out);
            error = QStringLiteral("데이터베이스 파일을 열 수 없습니다: %1 (%2)").arg(path, why);
            return false;
        }
        // Only read here: a database of another program, or one cut short, is refused before
        // the wizard opens rather than failing a step of the claim.
        QStringList missing;
        for (const QString& table : requiredTables(files.at(i))) {
            if (!SqlUtil::tableExists(db, table))
                missing << table;
        }
        if (!missing.isEmpty()) {
            SqlUtil::closeAndRemove(db);
            closeClinic(out);
            error = QStringLiteral("데이터베이스 파일에 필요한 테이블이 없습니다: %1 (%2)")
                        .arg(path, missing.join(QStringLiteral(", ")));
            return false;
        }
        *targets[i] = db;
    }
    return true;
}

void HostRunner::closeClinic(Connections& c) {
    // The module keeps copies of the connections it was given; they go first, so the
    // connections are closed while nobody else holds them.
    modGlobal::ReleaseConnections();
    SqlUtil::closeAndRemove(c.master);
    SqlUtil::closeAndRemove(c.insuPx);
    SqlUtil::closeAndRemove(c.insuUsPx);
    SqlUtil::closeAndRemove(c.ediHistory);
}

int HostRunner::serve(const Request& request, const std::function<int()>& eventLoop) {
    Connections connections;
    QString error;
    QStringList advice;
    if (!openClinic(request.clinic, connections, error, &advice)) {
        tellStartUpFailure(error, advice);
        return 1;
    }

    int rc = 0;
    {
        clsEDI060Interface entry;
        const bool bBrowse = !request.browseFile.isEmpty();
        if (bBrowse) {
            // A browse opens no new claim: the clerk sees the browsed claim, or the message of a
            // browse that did not come about, and never a new claim's screen. The module keeps
            // the connections as a host's earlier entry for a new claim would have left them.
            modGlobal::cnMaster = connections.master;
            modGlobal::cnInsuPx = connections.insuPx;
            modGlobal::cnInsuUsPx = connections.insuUsPx;
            modGlobal::cnEDIHistory = connections.ediHistory;
            entry.BrowseOldEDI(request.claimNumber, request.insuType, request.gubun,
                               request.browseFile);
        } else {
            entry.EDICheongGu060(connections.master, connections.insuPx, connections.insuUsPx,
                                 connections.ediHistory);
        }
        const bool bOpen = frmEDIWork060::exists() && frmEDIWork060::instance().isVisible();
        if (bBrowse && !(bOpen && frmEDIWork060::instance().isBrowseLoaded())) {
            // The browse did not come about and the clerk has closed its message: nothing is
            // left to look at.
            rc = 1;
        } else if (bOpen) {
            rc = eventLoop();
        }
    }
    frmEDIWork060::destroyInstance();
    closeClinic(connections);
    return rc;
}

int HostRunner::run(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("edi060-host"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Claim module host stand-in"));
    parser.addHelpOption();
    QCommandLineOption clinic(QStringLiteral("clinic"), QStringLiteral("Clinic folder"),
                              QStringLiteral("DIR"));
    QCommandLineOption browse(QStringLiteral("browse"),
                              QStringLiteral("Open an earlier claim database read-only"),
                              QStringLiteral("FILE"));
    QCommandLineOption claimNumber(QStringLiteral("claim-number"),
                                   QStringLiteral("Claim number of the browsed claim"),
                                   QStringLiteral("NUM"));
    QCommandLineOption insuType(QStringLiteral("insu-type"),
                                QStringLiteral("보험 or 보호 (browse)"), QStringLiteral("TEXT"),
                                QStringLiteral("보험"));
    QCommandLineOption gubun(QStringLiteral("gubun"),
                             QStringLiteral("원청구, 보완, 추가 or 누락분 (browse)"),
                             QStringLiteral("TEXT"), QStringLiteral("원청구"));
    parser.addOptions({clinic, browse, claimNumber, insuType, gubun});
    parser.process(app);

    if (!parser.isSet(clinic)) {
        tellStartUpFailure(QStringLiteral("병원 폴더가 지정되지 않았습니다 (--clinic DIR)."));
        return 2;
    }
    Request request;
    request.clinic = parser.value(clinic);
    if (parser.isSet(browse)) {
        request.browseFile = parser.value(browse);
        request.claimNumber = parser.value(claimNumber);
        request.insuType = parser.value(insuType);
        request.gubun = parser.value(gubun);
    }
    return serve(request, [] { return QApplication::exec(); });
}
