#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDate>
#include <QString>

// The options every timing tool takes to name one claim month of a clinic: --clinic DIR (the four
// databases), --home DIR (the component folder) and --year Y --month M.
struct ClaimMonthOptions {
    QCommandLineOption clinic{QStringLiteral("clinic"),
                              QStringLiteral("Clinic folder (the four databases)."),
                              QStringLiteral("DIR")};
    QCommandLineOption home{QStringLiteral("home"),
                            QStringLiteral("Component folder (template, EDI_DATA_060)."),
                            QStringLiteral("DIR")};
    QCommandLineOption year{QStringLiteral("year"), QStringLiteral("Claim year."),
                            QStringLiteral("Y")};
    QCommandLineOption month{QStringLiteral("month"), QStringLiteral("Claim month."),
                             QStringLiteral("M")};

    void addTo(QCommandLineParser& parser) const { parser.addOptions({clinic, home, year, month}); }

    // The claim year and month once the parser has run; false when an option is missing or the
    // two make no month.
    bool read(const QCommandLineParser& parser, int& intYear, int& intMonth) const {
        bool okYear = false;
        bool okMonth = false;
        intYear = parser.value(year).toInt(&okYear);
        intMonth = parser.value(month).toInt(&okMonth);
        return parser.isSet(clinic) && parser.isSet(home) && okYear && okMonth &&
               QDate(intYear, intMonth, 1).isValid();
    }
};
