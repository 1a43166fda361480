// edi060-window-build: runs the claim wizard's build ("청구서/명세서 생성") on a clinic folder the
// way the clerk starts it, offscreen, and prints how long the window took: the run itself and the
// run until the window has drawn its result.
//
//   edi060-window-build --clinic DIR --home DIR --year Y --month M [--runs N]
//                       [--size WIDTHxHEIGHT] [--claim-files KTEDI_ROOT] [--refused]
//
// A first health-insurance claim is built. Questions are answered Yes and notices go to the error
// stream; the consultation-count report is counted instead of shown. The component folder
// receives the template (when missing) and EDI_DATA_060/EDITEMP.MDB, as the wizard makes them.
// With --claim-files, the last build's clean statements are then made into claim files on the
// fourth tab ("청구용 파일 생성") and handed to KTEDI_ROOT/tr/GEN_IN, the writer dialog answered
// for the clerk, while a timer of the window's ticks every 10 ms: the run's time and the longest
// time between two ticks (the longest the window did not answer) are printed. With --refused the
// component folder's disk is too full for the build: one build is run under the same timer and
// must end refused for room (the build made again in memory, what it made removed, the disk written
// out and its room told); its time and the window's longest stand-still are printed.
// bench/window-build.sh runs it beside edi060-stage on the same sample clinic.
#include "ClaimMonthOptions.h"
#include "HostRunner.h"
#include "dialogs/IJinchalErrorReport.h"
#include "dialogs/IManInfoDialog.h"
#include "platform/BundledDatabases.h"
#include "platform/GridArray.h"
#include "platform/MessageService.h"
#include "platform/Services.h"
#include "platform/SqlRecordset.h"
#include "wizard/clsEDI060Interface.h"
#include "wizard/clsKTEDIClient.h"
#include "wizard/frmEDIWork060.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

class ConsoleMessages : public MessageService {
public:
    void notice(const QString& title, const QStringList& lines, Icon) override {
        last = lines.join(' ');
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(last));
    }
    bool ask(const QString& title, const QStringList& lines, bool, Icon) override {
        notice(title, lines, Icon::Question);
        return true;
    }
    QString last; // the latest message's text
};

// The writer dialog, answered as a clerk of the sample clinic would: one doctor, 20 days.
class AnsweringManInfo : public IManInfoDialog {
public:
    bool GetCheongGuInfoByVersionAndCatagory(QWidget*, int, int intChadungOption, qint32,
                                             QString& strYoyang, QString& strCheongGuName,
                                             QString& strName, QString& strSSN, QDate& dWriteDate,
                                             QString& strSusinCode, QString& strDocTitle,
                                             qint16* intDoctorCount, qint16* intDayCount,
                                             double* dblChadungJisu, qint32*,
                                             QString* strTestSungin, QString*) override {
        strYoyang = QStringLiteral("12345678");
        strCheongGuName = strName = QStringLiteral("김원장");
        strSSN = QStringLiteral("650101-1234567");
        dWriteDate = QDate::currentDate();
        strSusinCode = QStringLiteral("10100005");
        strDocTitle = strDocTitle.trimmed();
        if (intChadungOption == 1 || intChadungOption == 2) {
            *intDoctorCount = 1;
            *intDayCount = 20;
        }
        if (intChadungOption == 2)
            *dblChadungJisu = 1;
        if (strTestSungin)
            *strTestSungin = QStringLiteral("T-01");
        return true;
    }
};

class CountingJinchalReport : public IJinchalErrorReport {
public:
    void ShowError(const GridArray& xErrorList, QWidget*) override { rows = xErrorList.rowCount(); }
    int rows = 0;
};

int fail(const QString& text) {
    std::fprintf(stderr, "edi060-window-build: %s\n", qPrintable(text));
    return 2;
}

template <class T> T* named(QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

// A timer of the window's that ticks every 10 ms while a run holds the click: the longest time
// between two ticks, up to the run's end, is the longest the window did not answer.
class StandStill {
public:
    StandStill() {
        m_ticker.setInterval(10);
        QObject::connect(&m_ticker, &QTimer::timeout,
                         [this] { m_longestMs = std::max(m_longestMs, m_sinceTick.restart()); });
        m_clock.start();
        m_sinceTick.start();
        m_ticker.start();
    }
    // The run's time in ms and the longest stand-still, once the click has returned.
    std::pair<double, qint64> stop() {
        m_longestMs = std::max(m_longestMs, m_sinceTick.elapsed());
        m_ticker.stop();
        return {m_clock.nsecsElapsed() / 1e6, m_longestMs};
    }

private:
    QTimer m_ticker;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceTick;
    qint64 m_longestMs = 0;
};

} // namespace

int main(int argc, char** argv) {
    // No display is needed: the window is drawn offscreen unless a platform is chosen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times the claim wizard's build of one claim month, offscreen."));
    parser.addHelpOption();
    const ClaimMonthOptions claimMonth;
    const QCommandLineOption runsOpt(QStringLiteral("runs"),
                                     QStringLiteral("Builds in a row (default 3)."),
                                     QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption sizeOpt(QStringLiteral("size"),
                                     QStringLiteral("Window size (default 1600x1000)."),
                                     QStringLiteral("WxH"), QStringLiteral("1600x1000"));
    const QCommandLineOption claimFilesOpt(
        QStringLiteral("claim-files"),
        QStringLiteral("Then makes the claim files into DIR/tr/GEN_IN and times the window's "
                       "longest stand-still."),
        QStringLiteral("KTEDI_ROOT"));
    const QCommandLineOption refusedOpt(
        QStringLiteral("refused"),
        QStringLiteral("The build is refused for room: times it and the window's longest "
                       "stand-still."));
    claimMonth.addTo(parser);
    parser.addOptions({runsOpt, sizeOpt, claimFilesOpt, refusedOpt});
    parser.process(app);

    int year = 0;
    int month = 0;
    if (!claimMonth.read(parser, year, month))
        return fail(QStringLiteral("--clinic, --home, --year and --month are required"));
    const int runs = std::max(1, parser.value(runsOpt).toInt());
    const QStringList size = parser.value(sizeOpt).split(QLatin1Char('x'));
    const int width = size.value(0).toInt();
    const int height = size.value(1).toInt();
    if (width <= 0 || height <= 0)
        return fail(QStringLiteral("--size takes WIDTHxHEIGHT"));

    const QString home = QDir(parser.value(claimMonth.home)).absolutePath();
    if (!QDir().mkpath(home))
        return fail(QStringLiteral("cannot create %1").arg(home));
    qputenv("EDI060_HOME", home.toLocal8Bit());
    const bool claimFiles = parser.isSet(claimFilesOpt);
    if (claimFiles) {
        const QString ktedi = QDir(parser.value(claimFilesOpt)).absolutePath();
        if (!QDir().mkpath(ktedi + QStringLiteral("/tr/GEN_IN")))
            return fail(QStringLiteral("cannot create %1/tr/GEN_IN").arg(ktedi));
        qputenv(clsKTEDIClient::kRootVariable, ktedi.toLocal8Bit());
        IManInfoDialog::install(std::make_shared<AnsweringManInfo>());
    }
    auto messages = std::make_shared<ConsoleMessages>();
    Services::setMessages(messages);
    auto report = std::make_shared<CountingJinchalReport>();
    IJinchalErrorReport::install(report);
    QString error;
    if (!BundledDatabases::ensureTemplate(&error))
        return fail(error);

    HostRunner::Connections cn;
    if (!HostRunner::openClinic(parser.value(claimMonth.clinic), cn, error))
        return fail(error);

    int code = 0;
    {
        clsEDI060Interface entry;
        entry.EDICheongGu060(cn.master, cn.insuPx, cn.insuUsPx, cn.ediHistory);
        frmEDIWork060& w = frmEDIWork060::instance();
        w.setWindowState(Qt::WindowNoState);
        w.resize(width, height);
        QApplication::processEvents();

        named<QRadioButton>(w, "optInsuSelect(0)")->setChecked(true);
        named<QRadioButton>(w, "optCheongGuSelect(0)")->setChecked(true);
        named<QLineEdit>(w, "txtCheongGuYear")->setText(QString::number(year));
        named<QLineEdit>(w, "txtCheongGuMonth")->setText(QString::number(month));
        auto* build = named<QAbstractButton>(w, "cmdCreateEDI");
        auto* tabs = named<QTabWidget>(w, "c1tabEDIWork");

        const bool refused = parser.isSet(refusedOpt);
        if (refused) {
            tabs->setCurrentIndex(0);
            QApplication::processEvents();
            StandStill still;
            build->setChecked(true);
            const auto [msRun, longestMs] = still.stop();
            if (tabs->isTabEnabled(1) ||
                !messages->last.contains(QStringLiteral("디스크 공간이 부족합니다")))
                code = fail(QStringLiteral("the build was not refused for room"));
            std::printf("refused build ms %.1f\nlongest still ms %lld\n", msRun,
                        static_cast<long long>(longestMs));
        }
        if (!refused)
            std::printf("%-6s %12s %12s\n", "run", "build ms", "drawn ms");
        std::vector<double> built;
        std::vector<double> drawn;
        for (int run = 1; !refused && run <= runs; ++run) {
            tabs->setCurrentIndex(0);
            QApplication::processEvents();
            QElapsedTimer clock;
            clock.start();
            build->setChecked(true); // the clerk's click: the run holds the thread to its end
            const double msBuilt = clock.nsecsElapsed() / 1e6;
            QApplication::processEvents(); // the tab the run ends on, drawn
            const double msDrawn = clock.nsecsElapsed() / 1e6;
            if (!tabs->isTabEnabled(1)) {
                code = fail(QStringLiteral("the build did not finish"));
                break;
            }
            built.push_back(msBuilt);
            drawn.push_back(msDrawn);
            std::printf("%-6d %12.1f %12.1f\n", run, msBuilt, msDrawn);
        }
        if (!built.empty()) {
            std::printf("%-6s %12.1f %12.1f\n", "best",
                        *std::min_element(built.begin(), built.end()),
                        *std::min_element(drawn.begin(), drawn.end()));
            std::printf("consultation-count report rows: %d\n", report->rows);
        }
        if (claimFiles && !refused && code == 0) {
            // The statements the pre-send checks refuse are left out, as the clerk would.
            auto* statements = w.findChild<SqlRecordset*>(QStringLiteral("rsK0201"));
            for (int row = 0; statements && row < statements->rowCount(); ++row) {
                if (!w.StatementStatusOfRow(row).isEmpty())
                    statements->setValue(row, QStringLiteral("EDI_Select"), 0);
            }
            tabs->setCurrentIndex(3);
            QApplication::processEvents();
            StandStill still;
            named<QAbstractButton>(w, "cmdMakeSAMFile")->setChecked(true);
            const auto [msRun, longestMs] = still.stop();
            if (!messages->last.contains(QStringLiteral("완료했습니다")))
                code = fail(QStringLiteral("the claim-file run did not finish"));
            std::printf("claim-file run ms %.1f\nlongest still ms %lld\n", msRun,
                        static_cast<long long>(longestMs));
        }
        frmEDIWork060::destroyInstance();
    }
    IJinchalErrorReport::install(nullptr);
    IManInfoDialog::install(nullptr);
    HostRunner::closeClinic(cn);
    return code;
}
