/*
 * Prints the summary report of one claim database. A single form object holds the text fields of
 * both the health-insurance and the medical-aid forms, built from the tables below.
 * MakeSummaryDocument reads the file's figures through clsExtractEDIInformation and fills every
 * field of one form by name. MakePage then draws that form's background and fields on an A4 page.
 * PrintCheongguFileSummary wraps these steps, shows the preview and turns any exception into a
 * notice. Field texts stay in the shared object between prints until the next fill overwrites
 * them.
 */
#include "frmCheongGuSummaryPrint.h"

#include "CheongGuSummaryBackground.h"
#include "IPrintPreview.h"
#include "PrintDocumentBuilder.h"
#include "clsExtractEDIInformation.h"
#include "platform/EdiError.h"
#include "platform/Services.h"
#include "startup/clsUserSetting.h"
#include "startup/modGlobal.h"

#include <exception>

namespace {

// Container names keep the two forms' fields apart in one list. MakePage compares against kBohum
// to pick the background, so any other container gets the medical-aid form.
const QString kBohum = QStringLiteral("picBohum");
const QString kBoho = QStringLiteral("picBoho");
// Every field is printed in this font, whatever its size.
const QString kFieldFont = QStringLiteral("굴림");

// One row of the field tables: name, rectangle in millimetres, alignment and font size.
struct FieldSpec {
    const char* name;
    float left, top, width, height;
    PrintAlign align;
    float fontSize;
};

// Short aliases that keep each table row on one line.
constexpr PrintAlign L = PrintAlign::Left;
constexpr PrintAlign R = PrintAlign::Right;
constexpr PrintAlign C = PrintAlign::Centre;

// The fields of the health-insurance form, in millimetres from the form's top-left corner.
const FieldSpec kBohumFields[] = {
    {"txtBohumYear", 119.6f, 70.9f, 21.4f, 6.3f, R, 12.0f},
    {"txtBohumMonth", 145.5f, 70.9f, 8.7f, 6.3f, R, 12.0f},
    {"txtBohumGubun", 159.3f, 70.9f, 13.5f, 6.3f, R, 12.0f},
    {"txtBohumHospital", 49.2f, 82.0f, 129.4f, 6.3f, L, 12.0f},
    {"txtBohumOfficeReg", 49.2f, 92.6f, 129.4f, 6.3f, L, 12.0f},
    {"txtBohumNum", 59.8f, 107.4f, 127.8f, 6.3f, L, 12.0f},
    {"txtBohumDoctorName", 59.8f, 120.6f, 127.3f, 6.3f, L, 12.0f},
    {"txtBohumDate", 59.8f, 134.4f, 127.3f, 6.3f, L, 12.0f},
    {"txtBohumAllCount", 27.5f, 181.0f, 10.8f, 6.1f, R, 9.75f},
    {"txtBohumAllJinryo", 39.2f, 181.0f, 18.3f, 6.3f, R, 9.75f},
    {"txtBohumAllCheonggu", 58.7f, 181.0f, 18.3f, 6.3f, R, 9.75f},
    {"txtBohum1Count", 77.8f, 181.0f, 9.8f, 6.3f, R, 9.75f},
    {"txtBohum1Jinryo", 89.4f, 181.0f, 18.3f, 6.3f, R, 9.75f},
    {"txtBohum1Cheonggu", 111.7f, 181.0f, 18.3f, 6.3f, R, 9.75f},
    {"txtBohum2Count", 131.8f, 181.0f, 9.3f, 6.3f, R, 9.75f},
    {"txtBohum2Jinryo", 142.9f, 181.0f, 18.3f, 6.3f, R, 9.75f},
    {"txtBohum2Cheonggu", 165.1f, 181.0f, 18.3f, 6.3f, R, 9.75f},
    {"txtBohumDocCount", 34.9f, 219.6f, 18.3f, 6.3f, C, 12.0f},
    {"txtBohumTreatDate", 71.4f, 219.6f, 18.3f, 6.3f, C, 12.0f},
    {"txtBohumChadungJisu", 109.0f, 219.6f, 26.7f, 6.3f, R, 12.0f},
    {"txtBohumSilCheonggu", 148.7f, 219.6f, 31.5f, 6.3f, R, 12.0f},
};

// The fields of the medical-aid form.
const FieldSpec kBohoFields[] = {
    {"txtBohoYear", 119.6f, 70.9f, 21.4f, 6.3f, R, 12.0f},
    {"txtBohoMonth", 145.5f, 70.9f, 8.7f, 6.3f, R, 12.0f},
    {"txtBohoGubun", 159.3f, 70.9f, 13.5f, 6.3f, R, 12.0f},
    {"txtBohoHospital", 49.2f, 82.5f, 129.4f, 6.3f, L, 12.0f},
    {"txtBohoOfficeReg", 49.2f, 93.1f, 129.4f, 6.3f, L, 12.0f},
    {"txtBohoNum", 59.8f, 107.4f, 127.8f, 6.3f, L, 12.0f},
    {"txtBohoDoctorName", 59.8f, 121.2f, 127.3f, 6.3f, L, 12.0f},
    {"txtBohoDate", 59.8f, 134.9f, 127.3f, 6.3f, L, 12.0f},
    {"txtBohoAllCount", 27.5f, 180.4f, 10.8f, 6.3f, R, 11.25f},
    {"txtBohoAllJinryo", 39.2f, 180.4f, 18.3f, 6.3f, R, 11.25f},
    {"txtBohoAllCheonggu", 58.7f, 180.4f, 18.3f, 6.3f, R, 11.25f},
    {"txtBoho1Count", 77.8f, 180.4f, 9.8f, 6.3f, R, 11.25f},
    {"txtBoho1Jinryo", 89.4f, 180.4f, 18.3f, 6.3f, R, 11.25f},
    {"txtBoho1Cheonggu", 111.7f, 180.4f, 18.3f, 6.3f, R, 11.25f},
    {"txtBoho2Count", 131.8f, 180.4f, 9.3f, 6.3f, R, 11.25f},
    {"txtBoho2Jinryo", 142.9f, 180.4f, 18.3f, 6.3f, R, 11.25f},
    {"txtBoho2Cheonggu", 165.1f, 180.4f, 18.3f, 6.3f, R, 11.25f},
};

// Copies each spec into a field with the fixed font, not bold and with empty text, appended in
// table order.
void addFields(QList<PrintTextField>& out, const QString& container, const FieldSpec* specs,
               std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const FieldSpec& s = specs[i];
        PrintTextField f;
        f.name = QString::fromLatin1(s.name);
        f.container = container;
        f.left = s.left;
        f.top = s.top;
        f.width = s.width;
        f.height = s.height;
        f.align = s.align;
        f.fontName = kFieldFont;
        f.fontSize = s.fontSize;
        f.bold = false;
        out.append(f);
    }
}

// Counts and won amounts as plain decimal digits, without grouping or unit.
QString plain(qint64 value) {
    // QString::number adds no grouping, so 1234567 prints as "1234567".
    return QString::number(value);
}

// The background setting; a value that is missing or not a number reads as 0 (the drawing).
bool backgroundAsBitmap() {
    // Any nonzero setting selects the bitmap. An EdiError while reading the setting falls back to
    // the drawing instead of stopping the print.
    try {
        return clsUserSetting().PrintBackImageAsBitmap() != 0;
    } catch (const EdiError&) {
        return false;
    }
}

} // namespace

// A function-local static is built once, on the first call, so every print fills and draws the
// same field list.
frmCheongGuSummaryPrint& frmCheongGuSummaryPrint::instance() {
    static frmCheongGuSummaryPrint form;
    return form;
}

// Both forms' fields live in one list. Their names carry distinct prefixes, so each name matches
// exactly one field.
frmCheongGuSummaryPrint::frmCheongGuSummaryPrint() {
    addFields(m_textBoxes, kBohum, kBohumFields, std::size(kBohumFields));
    addFields(m_textBoxes, kBoho, kBohoFields, std::size(kBohoFields));
}

// Linear search by name; returns nullptr for an unknown name.
const PrintTextField* frmCheongGuSummaryPrint::textBox(const QString& name) const {
    for (const PrintTextField& f : m_textBoxes) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

// A name that matches no field is ignored.
void frmCheongGuSummaryPrint::setText(const QString& name, const QString& text) {
    for (PrintTextField& f : m_textBoxes) {
        if (f.name == name) {
            f.text = text;
            return;
        }
    }
}

// Any exception, std or otherwise, is shown as an information notice and not passed on to the
// caller. The result is false on every path, including after a preview has been shown.
bool frmCheongGuSummaryPrint::PrintCheongguFileSummary(const QString& strFileName, QWidget* owner) {
    try {
        const PrintDocument document = MakeSummaryDocument(strFileName, backgroundAsBitmap());
        IPrintPreview::instance().ShowPreview(owner, document);
    } catch (const std::exception&) {
        Services::messages().notice(
            QStringLiteral("청구 내용 보고서 출력"),
            {QStringLiteral("청구 내용 보고서를 만드는 도중 오류가 발생했습니다.")},
            MessageService::Icon::Information);
    } catch (...) {
        Services::messages().notice(
            QStringLiteral("청구 내용 보고서 출력"),
            {QStringLiteral("청구 내용 보고서를 만드는 도중 오류가 발생했습니다.")},
            MessageService::Icon::Information);
    }
    return false;
}

PrintDocument frmCheongGuSummaryPrint::MakeSummaryDocument(const QString& strFileName,
                                                           bool bBackgroundAsBitmap) {
    clsExtractEDIInformation extract;
    QString strCheongGuNum, strBohumBoho, strGubun;
    qint32 lngCount = 0, lngTotal = 0, lngBonin = 0, lngCheonggu = 0;
    QString strDateCount, strDoctorCount, strChadungJisu, strChadungCheonggu;
    // The return code is not checked. For an unrecognised name strBohumBoho stays empty, and any
    // value other than "보험" selects the medical-aid form.
    extract.ExtractOldEDIInformation(strFileName, strCheongGuNum, strBohumBoho, strGubun, lngCount,
                                     lngTotal, lngBonin, lngCheonggu, strDateCount, strDoctorCount,
                                     strChadungJisu, strChadungCheonggu);
    if (strBohumBoho == QStringLiteral("보험")) {
        // Only the health-insurance form has fields for the day and doctor counts and the
        // differential-fee figures, so FillBoho receives none of them.
        FillBohum(strFileName, strCheongGuNum, strGubun, lngCount, lngTotal, lngCheonggu,
                  strDateCount, strDoctorCount, strChadungJisu, strChadungCheonggu);
        return MakePage(kBohum, bBackgroundAsBitmap);
    }
    FillBoho(strFileName, strCheongGuNum, strGubun, lngCount, lngTotal, lngCheonggu);
    return MakePage(kBoho, bBackgroundAsBitmap);
}

void frmCheongGuSummaryPrint::FillBohum(const QString& strFileName, const QString& strCheongGuNum,
                                        const QString& strGubun, qint32 lngCount, qint32 lngTotal,
                                        qint32 lngCheonggu, const QString& strDateCount,
                                        const QString& strDoctorCount,
                                        const QString& strChadungJisu,
                                        const QString& strChadungCheonggu) {
    QString strPerson, strDate;
    int intPercentCount = 0, intFixedCount = 0;
    qint32 lngPercentJinryo = 0, lngPercentCheonggu = 0, lngFixedJinryo = 0, lngFixedCheonggu = 0;
    // Opens the file a second time for the group totals; its return value is always 0, so it is
    // not looked at.
    clsExtractEDIInformation().ExtractOldEDIInformationOfBohum(
        strFileName, strPerson, strDate, intPercentCount, lngPercentJinryo, lngPercentCheonggu,
        intFixedCount, lngFixedJinryo, lngFixedCheonggu);

    // The claim number "2004110002" gives the year "2004" and the month "11".
    setText(QStringLiteral("txtBohumYear"), strCheongGuNum.mid(0, 4));
    setText(QStringLiteral("txtBohumMonth"), strCheongGuNum.mid(4, 2));
    setText(QStringLiteral("txtBohumGubun"), QStringLiteral("보험"));
    setText(QStringLiteral("txtBohumHospital"), modGlobal::strHospitalName);
    setText(QStringLiteral("txtBohumOfficeReg"), modGlobal::strOfficeRegNo);
    // For example, "2004110002 - 보완".
    setText(QStringLiteral("txtBohumNum"), strCheongGuNum + QStringLiteral(" - ") + strGubun);
    setText(QStringLiteral("txtBohumDoctorName"), strPerson);
    setText(QStringLiteral("txtBohumDate"), strDate);
    setText(QStringLiteral("txtBohumAllCount"), plain(lngCount));
    setText(QStringLiteral("txtBohumAllJinryo"), plain(lngTotal));
    setText(QStringLiteral("txtBohumAllCheonggu"), plain(lngCheonggu));
    setText(QStringLiteral("txtBohum1Count"), plain(intPercentCount));
    setText(QStringLiteral("txtBohum1Jinryo"), plain(lngPercentJinryo));
    setText(QStringLiteral("txtBohum1Cheonggu"), plain(lngPercentCheonggu));
    setText(QStringLiteral("txtBohum2Count"), plain(intFixedCount));
    setText(QStringLiteral("txtBohum2Jinryo"), plain(lngFixedJinryo));
    setText(QStringLiteral("txtBohum2Cheonggu"), plain(lngFixedCheonggu));
    setText(QStringLiteral("txtBohumDocCount"), strDoctorCount);
    setText(QStringLiteral("txtBohumTreatDate"), strDateCount);
    setText(QStringLiteral("txtBohumChadungJisu"), strChadungJisu);
    setText(QStringLiteral("txtBohumSilCheonggu"), strChadungCheonggu);
}

void frmCheongGuSummaryPrint::FillBoho(const QString& strFileName, const QString& strCheongGuNum,
                                       const QString& strGubun, qint32 lngCount, qint32 lngTotal,
                                       qint32 lngCheonggu) {
    QString strPerson, strDate;
    int int1Count = 0, int2Count = 0;
    qint32 lng1Jinryo = 0, lng1Cheonggu = 0, lng2Jinryo = 0, lng2Cheonggu = 0;
    clsExtractEDIInformation().ExtractOldEDIInformationOfBoho(strFileName, strPerson, strDate,
                                                              int1Count, lng1Jinryo, lng1Cheonggu,
                                                              int2Count, lng2Jinryo, lng2Cheonggu);

    // Fills all 17 medical-aid fields, so no text left over from an earlier print survives on this
    // form.
    setText(QStringLiteral("txtBohoYear"), strCheongGuNum.mid(0, 4));
    setText(QStringLiteral("txtBohoMonth"), strCheongGuNum.mid(4, 2));
    setText(QStringLiteral("txtBohoGubun"), QStringLiteral("보호"));
    setText(QStringLiteral("txtBohoHospital"), modGlobal::strHospitalName);
    setText(QStringLiteral("txtBohoOfficeReg"), modGlobal::strOfficeRegNo);
    setText(QStringLiteral("txtBohoNum"), strCheongGuNum + QStringLiteral(" - ") + strGubun);
    setText(QStringLiteral("txtBohoDoctorName"), strPerson);
    setText(QStringLiteral("txtBohoDate"), strDate);
    setText(QStringLiteral("txtBohoAllCount"), plain(lngCount));
    setText(QStringLiteral("txtBohoAllJinryo"), plain(lngTotal));
    setText(QStringLiteral("txtBohoAllCheonggu"), plain(lngCheonggu));
    setText(QStringLiteral("txtBoho1Count"), plain(int1Count));
    setText(QStringLiteral("txtBoho1Jinryo"), plain(lng1Jinryo));
    setText(QStringLiteral("txtBoho1Cheonggu"), plain(lng1Cheonggu));
    setText(QStringLiteral("txtBoho2Count"), plain(int2Count));
    setText(QStringLiteral("txtBoho2Jinryo"), plain(lng2Jinryo));
    setText(QStringLiteral("txtBoho2Cheonggu"), plain(lng2Cheonggu));
}

PrintDocument frmCheongGuSummaryPrint::MakePage(const QString& strContainer,
                                                bool bBackgroundAsBitmap) const {
    // The background is chosen from the container name; only kBohum selects the health-insurance
    // form.
    const CheongGuSummaryBackground::Form form = strContainer == kBohum
                                                     ? CheongGuSummaryBackground::Form::Bohum
                                                     : CheongGuSummaryBackground::Form::Boho;
    PrintDocumentBuilder vsPrint;
    // The paper size is set before startDoc so the page opens at A4.
    vsPrint.setPaperSize(PrintDocumentBuilder::a4());
    vsPrint.startDoc();

    // The background at the page's corner, at its own size. A bitmap that cannot be made (no
    // memory for it) gives way to the drawing, so the page is never without its form.
    QImage bitmap;
    if (bBackgroundAsBitmap)
        bitmap = CheongGuSummaryBackground::bitmap(form);
    // A bitmap that could not be made is null, so this test covers both a drawing setting and a
    // bitmap that failed.
    if (!bitmap.isNull())
        vsPrint.picture(bitmap, QRectF(QPointF(0, 0), CheongGuSummaryBackground::sizeMm()));
    else
        vsPrint.drawing(CheongGuSummaryBackground::drawing(form), QPointF(0, 0));

    const clsVsPrint printer;
    // Only the chosen form's fields are drawn, with offset 0 and ratio 1, so the table's
    // millimetres land on the page unchanged.
    for (const PrintTextField& field : m_textBoxes) {
        if (field.container == strContainer)
            printer.PrintTextBox2VsPrint(0, 0, 1, field, vsPrint);
    }
    // endDoc closes the page before the finished document is taken from the builder.
    vsPrint.endDoc();
    return vsPrint.document();
}
