#include "modGlobal.h"

#include "platform/ComponentHome.h"
#include "platform/Cp949.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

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
                  QString& line6, QString& line7) {
    const QString path = ComponentHome::path(QStringLiteral("MAININIT.INI"));
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return false;
    QStringList lines;
    if (!Cp949::readLines(path, lines))
        return false;
    QString* outputs[] = {&line1, &line2, &line3, &line4, &line5, &line6, &line7};
    for (int i = 0; i < 7; ++i) {
        if (i >= lines.size())
            return false;
        *outputs[i] = lines.at(i);
    }
    return true;
}

QString SetUpTitle() {
    return QStringLiteral("환경 설정");
}

QStringList SetUpLines() {
    return {QStringLiteral("환결 설정 내용이 바르지 않습니다. 원장실 프로그램에서"),
            QStringLiteral("환경설정을 수행하신 후 다시 작업하십시오.")};
}

void Main() {
    QString dropped2;
    QString dropped7;
    if (!ReadMainInit(strHospitalName, dropped2, strOfficeRegNo, strYoyanNo, strWriterName,
                      strWriterSSN, dropped7)) {
        Services::messages().notice(SetUpTitle(), SetUpLines(), MessageService::Icon::Information);
    }
    InstallQtTranslations();
}

void EnsureStarted() {
    if (g_started)
        return;
    g_started = true;
    Main();
}

void ReleaseConnections() {
    cnMaster = cnInsuPx = cnInsuUsPx = cnEDIHistory = QSqlDatabase();
}

void ResetForTests() {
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
    if (installed)
        return true;
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_ko"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        return false;
    translator->setParent(app);
    installed = translator.release();
    return true;
}

} // namespace modGlobal
