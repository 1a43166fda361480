/*
 * Holds the component's process-wide state: the host's four connections and five clinic identity
 * values that Main fills from MAININIT.INI. EnsureStarted guards Main with g_started, so Main runs
 * once until ResetForTests clears that flag along with the values. Main reads the file through
 * ReadMainInit. On failure it shows the set-up notice, with the problem line appended, then
 * installs Qt's translations either way. ReleaseConnections drops only the module's copies of the
 * connections.
 */
#include "modGlobal.h"

#include "platform/ComponentHome.h"
#include "platform/Cp949.h"
#include "platform/FileCause.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

#include <cerrno>
#include <memory>
#include <sys/stat.h>

namespace modGlobal {

QSqlDatabase cnMaster;
QSqlDatabase cnInsuPx;
QSqlDatabase cnInsuUsPx;
QSqlDatabase cnEDIHistory;

QString strHospitalName;
QString strOfficeRegNo;
QString strYoyanNo;
QString strWriterName;
QString strWriterSSN;

namespace {
bool g_started = false;
}

bool ReadMainInit(QString& line1, QString& line2, QString& line3, QString& line4, QString& line5,
                  QString& line6, QString& line7, QString* problem) {
    const QString path = ComponentHome::path(QStringLiteral("MAININIT.INI"));
    const auto refuse = [problem](const QString& why) {
        if (problem)
            *problem = why;
        return false;
    };
    // Whoever mends the file (the director's program, or the clinic's technician) needs to know
    // which file was read and what is wrong with it: the component's folder differs between
    // installations, and a folder where the file belongs is not a file that is merely missing.
    struct stat st {};
    // stat runs before any reading so that a missing file (ENOENT) can be told apart from other
    // errors, and each message names the full path.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT)
            return refuse(QStringLiteral("설정 파일이 없습니다: %1").arg(path));
        return refuse(
            QStringLiteral("설정 파일을 읽을 수 없습니다. %1").arg(FileCause::OfErrno(err, path)));
    }
    // A folder or any other non-regular file at the path is refused, and the message names its
    // kind.
    if (!S_ISREG(st.st_mode))
        return refuse(
            QStringLiteral("설정 파일 자리에 %1 있습니다: %2")
                .arg(FileCause::WithSubjectParticle(FileCause::KindOfMode(st.st_mode)), path));
    QStringList lines;
    QString error;
    if (!Cp949::readLines(path, lines, &error))
        return refuse(QStringLiteral("설정 파일을 읽을 수 없습니다. %1").arg(error));
    QString* outputs[] = {&line1, &line2, &line3, &line4, &line5, &line6, &line7};
    // Each output is stored as soon as its line is read, and lines past the seventh are ignored.
    // For example, a four-line file fills line1 to line4, then returns false with "4" in the
    // message.
    for (int i = 0; i < 7; ++i) {
        if (i >= lines.size())
            return refuse(QStringLiteral("설정 파일이 일곱 줄보다 짧습니다(%1줄): %2")
                              .arg(lines.size())
                              .arg(path));
        *outputs[i] = lines.at(i);
    }
    return true;
}

QString SetUpTitle() {
    return QStringLiteral("환경 설정");
}

QStringList SetUpLines(const QString& problem) {
    QStringList lines{QStringLiteral("환결 설정 내용이 바르지 않습니다. 원장실 프로그램에서"),
                      QStringLiteral("환경설정을 수행하신 후 다시 작업하십시오.")};
    // An empty problem leaves only the two fixed lines.
    if (!problem.isEmpty())
        lines << problem;
    return lines;
}

void Main() {
    QString dropped2;
    QString dropped7;
    QString problem;
    if (!ReadMainInit(strHospitalName, dropped2, strOfficeRegNo, strYoyanNo, strWriterName,
                      strWriterSSN, dropped7, &problem)) {
        Services::messages().notice(SetUpTitle(), SetUpLines(problem),
                                    MessageService::Icon::Information);
    }
    // Runs whether or not the file was read.
    InstallQtTranslations();
}

void EnsureStarted() {
    if (g_started)
        return;
    // The flag is set before Main runs, so a call made while Main is still running returns at
    // once.
    g_started = true;
    Main();
}

void ReleaseConnections() {
    // Assigning an empty QSqlDatabase drops each copy, so the host can close and remove its
    // connections.
    cnMaster = cnInsuPx = cnInsuUsPx = cnEDIHistory = QSqlDatabase();
}

void ResetForTests() {
    // The installed translator is kept; only the start flag, the connections and the five values
    // reset.
    g_started = false;
    ReleaseConnections();
    strHospitalName.clear();
    strOfficeRegNo.clear();
    strYoyanNo.clear();
    strWriterName.clear();
    strWriterSSN.clear();
}

bool InstallQtTranslations() {
    // One translator for the process, owned by the application; never reloaded by a test reset.
    static QTranslator* installed = nullptr;
    // The static pointer keeps this to one translator per process, and later calls return True
    // without loading again.
    if (installed)
        return true;
    auto* app = QCoreApplication::instance();
    // With no application instance, nothing is installed and False is returned, so a later call
    // can try again.
    if (!app)
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_ko"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        return false;
    // The application takes ownership only after loading and installing succeed; on failure the
    // unique_ptr deletes the translator.
    translator->setParent(app);
    installed = translator.release();
    return true;
}

} // namespace modGlobal
