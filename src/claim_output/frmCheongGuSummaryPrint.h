#pragma once

#include "PrintDocument.h"
#include "clsVsPrint.h"

class QWidget;

// The printed claim summary of a claim database: one A4 page with the clinic, the claim month
// and kind, the claim number, claimant and claim date, the claim sheet's totals, the totals of
// the statements' two payer groups and, for health insurance, the differential-fee figures.
//
// It holds the two print forms, picBohum (health insurance) and picBoho (medical aid): a
// background drawing each, with text fields placed over it in millimetres. A call fills the
// fields of the form that fits the claim, lays the page out and shows it in the print preview.
// There is one instance; each call overwrites the fields of the form it prints and leaves the
// other form's fields as they were.
class frmCheongGuSummaryPrint {
public:
    static frmCheongGuSummaryPrint& instance();

    frmCheongGuSummaryPrint();

    // Reads the claim database at strFileName, makes its summary page and shows it in the print
    // preview window over owner; returns when the clerk has closed the window. False in every
    // case. No error leaves it: a failure while the page is made is told to the clerk.
    bool PrintCheongguFileSummary(const QString& strFileName, QWidget* owner = nullptr);

    // The fields filled and the page made as PrintCheongguFileSummary does, without showing it.
    // A claim database whose name says health insurance ("보험") gets the health-insurance form,
    // any other path the medical-aid form. bBackgroundAsBitmap draws the form's background as the
    // bitmap rendered from its drawing instead of the drawing itself.
    PrintDocument MakeSummaryDocument(const QString& strFileName, bool bBackgroundAsBitmap);

    // The text fields of both forms.
    const QList<PrintTextField>& textBoxes() const { return m_textBoxes; }
    // A field by name; null when there is none.
    const PrintTextField* textBox(const QString& name) const;

private:
    void setText(const QString& name, const QString& text);
    void FillBohum(const QString& strFileName, const QString& strCheongGuNum,
                   const QString& strGubun, qint32 lngCount, qint32 lngTotal, qint32 lngCheonggu,
                   const QString& strDateCount, const QString& strDoctorCount,
                   const QString& strChadungJisu, const QString& strChadungCheonggu);
    void FillBoho(const QString& strFileName, const QString& strCheongGuNum,
                  const QString& strGubun, qint32 lngCount, qint32 lngTotal, qint32 lngCheonggu);
    PrintDocument MakePage(const QString& strContainer, bool bBackgroundAsBitmap) const;

    QList<PrintTextField> m_textBoxes;
};
