#pragma once

#include <QString>

#include <memory>

// The printed claim summary (cover sheet) of one claim database, as the claim wizard's print
// button asks for it: the window fills the health-insurance or medical-aid cover sheet from the
// database and shows it in the print preview, returning when the clerk closes the preview.
class ICheongGuSummaryPrint {
public:
    virtual ~ICheongGuSummaryPrint() = default;

    // The result carries nothing (false in every case); the wizard does not look at it.
    virtual bool PrintCheongguFileSummary(const QString& strFileName) = 0;

    // The installed implementation; null when none is installed (the print is then not
    // available).
    static ICheongGuSummaryPrint* installed();
    // Installs an implementation (the summary window, or a test's fake); null removes it.
    static void install(std::shared_ptr<ICheongGuSummaryPrint> impl);
};
