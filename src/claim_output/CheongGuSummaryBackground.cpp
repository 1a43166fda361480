/*
 * Builds a claim-summary form's background as print items in millimetres. A local helper collects
 * text labels and lines; drawing lays out the frame, title, clinic and claim fields and the totals
 * table, choosing labels and the frame height by form. bitmap renders that list onto a page of the
 * drawing's size.
 */
#include "CheongGuSummaryBackground.h"

#include "PrintDocumentPainter.h"

namespace {

const QString kLabelFont = QStringLiteral("바탕");

class DrawingMaker {
public:
    // A label starting at (x, y): a box wide enough for the text, as high as two lines.
    void label(const QString& text, double x, double y, double pointSize) {
        PrintItem item;
        item.kind = PrintItem::Kind::Text;
        // The height converts points to millimetres (25.4/72 mm each) and doubles them: 12 pt
        // gives about 4.23 mm, so 8.47 mm. The width is always 60 mm, whatever the text.
        item.rect = QRectF(x, y, 60.0, pointSize * 25.4 / 72.0 * 2.0);
        item.text = text;
        item.fontName = kLabelFont;
        item.pointSize = pointSize;
        item.align = PrintAlign::Left;
        items.append(item);
    }

    void line(double x1, double y1, double x2, double y2, double pen = 0.2) {
        PrintItem item;
        item.kind = PrintItem::Kind::Line;
        // The rectangle holds the two end points as given, not a normalised box, so a line drawn
        // right-to-left keeps its direction.
        item.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
        item.penWidth = pen;
        items.append(item);
    }

    void box(double x1, double y1, double x2, double y2, double pen = 0.2) {
        // Four lines run around the box from the top-left corner, all with the same pen width.
        line(x1, y1, x2, y1, pen);
        line(x2, y1, x2, y2, pen);
        line(x2, y2, x1, y2, pen);
        line(x1, y2, x1, y1, pen);
    }

    QList<PrintItem> items;
};

} // namespace

QList<PrintItem> CheongGuSummaryBackground::drawing(Form form) {
    const bool bohum = form == Form::Bohum;
    DrawingMaker d;

    // Frame and title rule.
    d.box(15.0, 42.0, 197.0, bohum ? 240.0 : 200.0, 0.5);
    d.line(50.0, 63.0, 170.0, 63.0, 0.4);

    // Title.
    const char* title[] = {"건강보험", "급여", "비용", "청구서", "요약"};
    const double titleX[] = {54.3, 85.9, 103.5, 121.2, 145.8};
    // The loop count 5 must match both arrays. Each word has its own x and shares the 52.9 mm line
    // at 19.9 pt.
    for (int i = 0; i < 5; ++i)
        d.label(QString::fromUtf8(title[i]), titleX[i], 52.9, 19.9);

    // "____ 년 __ 월 ____ 급여 청구".
    const char* period[] = {"년", "월", "급여", "청구"};
    const double periodX[] = {140.9, 154.6, 172.9, 184.3};
    for (int i = 0; i < 4; ++i)
        d.label(QString::fromUtf8(period[i]), periodX[i], 70.9, 13.0);

    // Clinic.
    d.label(QStringLiteral("한의원"), 20.7, 82.2, 12.0);
    d.label(QStringLiteral("이름"), 35.6, 82.2, 12.0);
    d.label(QStringLiteral(" :"), 44.0, 82.2, 12.0);
    d.label(QStringLiteral("사업자"), 20.7, 93.2, 12.0);
    d.label(QStringLiteral("번호"), 35.6, 93.2, 12.0);
    d.label(QStringLiteral(" :"), 44.0, 93.2, 12.0);

    // Claim number, claimant (its three letters spread over the width of "청구번호"), date.
    d.label(QStringLiteral("청구번호"), 32.3, 107.3, 12.0);
    d.label(QStringLiteral("청"), 32.3, 120.9, 12.0);
    d.label(QStringLiteral("구"), 38.6, 120.9, 12.0);
    d.label(QStringLiteral("인"), 45.0, 120.9, 12.0);
    d.label(QStringLiteral("청구일자"), 32.3, 134.5, 12.0);
    d.line(58.0, 114.0, 188.0, 114.0);
    d.line(58.0, 127.5, 188.0, 127.5);
    d.line(58.0, 141.0, 188.0, 141.0);

    // Totals table: the claim's totals, then the two payer groups.
    const double tLeft = 26.0, tRight = 186.0, tTop = 156.0, tHead = 177.0, tBottom = 189.0;
    const double groupTop = 164.5;
    d.box(tLeft, tTop, tRight, tBottom);
    d.line(77.4, tTop, 77.4, tBottom);
    d.line(130.9, tTop, 130.9, tBottom);
    d.line(77.4, groupTop, tRight, groupTop);
    d.line(tLeft, tHead, tRight, tHead);
    for (double x : {38.8, 58.1})
        d.line(x, tTop, x, tBottom);
    for (double x : {88.5, 109.7, 142.0, 163.1})
        d.line(x, groupTop, x, tBottom);

    // Medical aid writes its group headings "1종" and "2종" as a digit and a letter, 2.6 mm apart.
    if (bohum) {
        d.label(QStringLiteral("정율"), 101.0, 159.3, 12.0);
        d.label(QStringLiteral("정액"), 155.0, 159.3, 12.0);
    } else {
        d.label(QStringLiteral("1"), 101.0, 159.3, 12.0);
        d.label(QStringLiteral("종"), 103.6, 159.3, 12.0);
        d.label(QStringLiteral("2"), 155.0, 159.3, 12.0);
        d.label(QStringLiteral("종"), 157.6, 159.3, 12.0);
    }
    const QString kind = bohum ? QStringLiteral("보험") : QStringLiteral("보호");
    d.label(QStringLiteral("건"), 30.9, 162.1, 12.0);
    d.label(QStringLiteral("수"), 30.9, 167.6, 12.0);
    d.label(kind, 44.0, 162.1, 12.0);
    d.label(QStringLiteral("진료액"), 42.0, 167.6, 12.0);
    d.label(kind, 64.0, 162.1, 12.0);
    d.label(QStringLiteral("청구액"), 62.0, 167.6, 12.0);
    // The count, charge and claim headings of the second payer group sit about 54 mm right of the
    // first group's.
    for (double x : {80.5, 134.4}) {
        d.label(QStringLiteral("건"), x, 166.0, 12.0);
        d.label(QStringLiteral("수"), x, 171.5, 12.0);
    }
    for (double x : {92.2, 146.0})
        d.label(QStringLiteral("진료액"), x, 168.8, 12.0);
    for (double x : {114.2, 168.1})
        d.label(QStringLiteral("청구액"), x, 168.8, 12.0);

    // Differential-fee table, health insurance only.
    if (bohum) {
        d.box(tLeft, 200.0, tRight, 229.0);
        d.line(tLeft, 213.0, tRight, 213.0);
        for (double x : {64.0, 104.0, 144.0})
            d.line(x, 200.0, x, 229.0);
        d.label(QStringLiteral("진료의사수"), 33.2, 204.6, 12.0);
        d.label(QStringLiteral("진료일수"), 72.3, 204.6, 12.0);
        d.label(QStringLiteral("차등지수"), 113.7, 204.6, 12.0);
        d.label(QStringLiteral("실청구액"), 155.7, 204.6, 12.0);
    }
    return d.items;
}

QImage CheongGuSummaryBackground::bitmap(Form form) {
    PrintPage page;
    page.sizeMm = sizeMm();
    page.items = drawing(form);
    return PrintDocumentPainter::renderPage(page, kBitmapDpi);
}
