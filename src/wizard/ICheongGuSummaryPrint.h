#pragma once

#include <QString>

#include <memory>

class QWidget;

// The printed claim summary (cover sheet) of one claim database, as the claim wizard's print
// button asks for it: the health-insurance or medical-aid cover sheet filled from the database
// and shown in the print preview over the owner; it returns when the clerk closes the preview.
class ICheongGuSummaryPrint {
public:
    virtual ~ICheongGuSummaryPrint() = default;

    // The result carries nothing (false in every case); the wizard does not look at it.
    virtual bool PrintCheongguFileSummary(const QString& strFileName, QWidget* frmOwner) = 0;

    // The installed implementation, or the summary window when none is installed.
    static ICheongGuSummaryPrint& instance();
    // Installs an implementation (tests record the call); null goes back to the window.
    static void install(std::shared_ptr<ICheongGuSummaryPrint> impl);
};
