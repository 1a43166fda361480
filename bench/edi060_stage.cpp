// edi060-stage: stages one claim month of a clinic folder into the temporary claim database of a
// component folder, step by step in the wizard's order, and prints each step's time and the rows
// it wrote.
//
//   edi060-stage --clinic DIR --home DIR --year Y --month M [--insu 0|1] [--welfare]
//
// The clinic's four databases are opened as the host opens them; the component folder receives
// the template (when missing) and EDI_DATA_060/EDITEMP.MDB.
#include "HostRunner.h"

#include "claim_build/clsEDITemp060.h"
#include "platform/BundledDatabases.h"
#include "platform/MessageService.h"
#include "platform/Services.h"
#include "platform/SqlUtil.h"
#include "startup/modGlobal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <memory>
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
// (empty when it writes none of its own).
struct Step {
    QString name;
    std::function<bool()> run;
    QString table;
};

int fail(const QString& text) {
    std::fprintf(stderr, "edi060-stage: %s\n", qPrintable(text));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stages one claim month of a clinic and times each step."));
    parser.addHelpOption();
    const QCommandLineOption clinicOpt(QStringLiteral("clinic"),
                                       QStringLiteral("Clinic folder (the four databases)."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption homeOpt(QStringLiteral("home"),
                                     QStringLiteral("Component folder (template, EDI_DATA_060)."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption yearOpt(QStringLiteral("year"), QStringLiteral("Claim year."),
                                     QStringLiteral("Y"));
    const QCommandLineOption monthOpt(QStringLiteral("month"), QStringLiteral("Claim month."),
                                      QStringLiteral("M"));
    const QCommandLineOption insuOpt(QStringLiteral("insu"),
                                     QStringLiteral("0 health insurance (default), 1 medical aid."),
                                     QStringLiteral("0|1"), QStringLiteral("0"));
    const QCommandLineOption welfareOpt(
        QStringLiteral("welfare"), QStringLiteral("Run the social-welfare day-count step too."));
    parser.addOptions({clinicOpt, homeOpt, yearOpt, monthOpt, insuOpt, welfareOpt});
    parser.process(app);

    bool okYear = false;
    bool okMonth = false;
    const int year = parser.value(yearOpt).toInt(&okYear);
    const int month = parser.value(monthOpt).toInt(&okMonth);
    if (!parser.isSet(clinicOpt) || !parser.isSet(homeOpt) || !okYear || !okMonth ||
        !QDate(year, month, 1).isValid())
        return fail(QStringLiteral("--clinic, --home, --year and --month are required"));
    const int insu = parser.value(insuOpt).toInt() == 0 ? 0 : 1;

    const QString home = QDir(parser.value(homeOpt)).absolutePath();
    if (!QDir().mkpath(home))
        return fail(QStringLiteral("cannot create %1").arg(home));
    qputenv("EDI060_HOME", home.toLocal8Bit());
    Services::setMessages(std::make_shared<ConsoleMessages>());
    QString error;
    if (!BundledDatabases::ensureTemplate(&error))
        return fail(error);

    HostRunner::Connections connections;
    if (!HostRunner::openClinic(parser.value(clinicOpt), connections, error))
        return fail(error);
    modGlobal::cnMaster = connections.master;
    modGlobal::cnInsuPx = connections.insuPx;
    modGlobal::cnInsuUsPx = connections.insuUsPx;
    modGlobal::cnEDIHistory = connections.ediHistory;

    const QDate start(year, month, 1);
    const QDate end = start.addMonths(1).addDays(-1);
    auto builder = std::make_unique<clsEDITemp060>();
    clsEDITemp060& b = *builder;

    std::vector<Step> steps = {
        {QStringLiteral("EW_CopyEDITempDataBase"),
         [&] {
             b.EP_SetSelectPeriod(insu, 0, start, end);
             b.EW_CloseConnect();
             b.EP_SetTempDataBaseFileName();
             return b.EW_CopyEDITempDataBase() && b.EW_CreateConnect();
         },
         QString()},
        {QStringLiteral("ET_MakeAlpha"), [&] { return b.ET_MakeAlpha(); },
         QStringLiteral("T_Alpha")},
    };
    if (parser.isSet(welfareOpt))
        steps.push_back({QStringLiteral("ET_RemakeAlphaForSocialWelfare"),
                         [&] { return b.ET_RemakeAlphaForSocialWelfare(); }, QString()});
    steps.insert(steps.end(),
                 {{QStringLiteral("ET_MakeGamma"), [&] { return b.ET_MakeGamma(); },
                   QStringLiteral("T_Gamma")},
                  {QStringLiteral("ET_MakeBeta"), [&] { return b.ET_MakeBeta(); },
                   QStringLiteral("T_Beta")},
                  {QStringLiteral("ET_MakeMaster"), [&] { return b.ET_MakeMaster(); },
                   QStringLiteral("T_Master")},
                  {QStringLiteral("EW_MakeK0201"), [&] { return b.EW_MakeK0201(); },
                   QStringLiteral("K0201")},
                  {QStringLiteral("EW_MakeK0202"), [&] { return b.EW_MakeK0202(); },
                   QStringLiteral("K0202")},
                  {QStringLiteral("EW_MakeK0203_C"), [&] { return b.EW_MakeK0203_C(); },
                   QStringLiteral("K0203_C")}});

    std::printf("%-32s %10s %10s  %s\n", "step", "ms", "rows", "result");
    QElapsedTimer total;
    total.start();
    bool allOk = true;
    for (const Step& step : steps) {
        QElapsedTimer timer;
        timer.start();
        const bool ok = step.run();
        const double ms = timer.nsecsElapsed() / 1e6;
        allOk = allOk && ok;
        qint64 rows = -1;
        if (!step.table.isEmpty())
            rows = SqlUtil::scalar(b.m_cnEDI, QStringLiteral("SELECT COUNT(*) FROM ") + step.table)
                       .toLongLong();
        std::printf("%-32s %10.1f %10s  %s\n", qPrintable(step.name), ms,
                    rows < 0 ? "-" : qPrintable(QString::number(rows)), ok ? "True" : "False");
    }
    std::printf("%-32s %10.1f\n", "total", total.nsecsElapsed() / 1e6);
    std::printf("temporary claim database: %s\n", qPrintable(b.EP_GetTempDataBaseFileName()));

    builder.reset();
    modGlobal::cnMaster = modGlobal::cnInsuPx = modGlobal::cnInsuUsPx = modGlobal::cnEDIHistory =
        QSqlDatabase();
    HostRunner::closeClinic(connections);
    return allOk ? 0 : 1;
}
