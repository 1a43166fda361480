#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QIODevice;

// Horizontal alignment of a text on the page.
enum class PrintAlign : quint8 { Left = 0, Centre = 1, Right = 2 };

// One mark on a page. Every position and size is in millimetres from the page's top-left corner,
// so the page model says nothing about the device that will carry it.
struct PrintItem {
    enum class Kind : quint8 { Text = 1, Line = 2, Image = 3 };

    Kind kind = Kind::Text;
    // Text: the box the text is laid out in (from its top, wrapped at its width). Line: from the
    // top-left corner to the bottom-right corner of the rectangle (either size may be negative).
    // Image: where the picture is stretched to.
    QRectF rect;
    // The name of the field the text came from (empty for the labels of a form); lets a reader of
    // the page find a field without knowing its position.
    QString name;
    QString text;
    QString fontName;
    double pointSize = 10.0;
    bool bold = false;
    PrintAlign align = PrintAlign::Left;
    // Distance between the lines of a text in per cent of the font's own line height.
    double lineSpacing = 100.0;
    // Width of a line's stroke.
    double penWidth = 0.2;
    QImage image;

    bool operator==(const PrintItem& other) const;
};

struct PrintPage {
    QSizeF sizeMm{210.0, 297.0};
    QList<PrintItem> items; // drawn in this order: later items over earlier ones

    bool operator==(const PrintPage& other) const = default;
};

// A finished print document: the pages the preview shows, prints, saves and reloads.
//
// Saved documents are a small versioned JSON file of this page model (pictures embedded as PNG).
// A PDF would serve a viewable copy, but the preview has to load a saved document back, show it
// again and print it at the printer's own resolution, which needs the page model rather than a
// picture of it; JSON also lets a damaged or foreign file be refused cleanly by the parser.
class PrintDocument {
public:
    static constexpr const char* kFormat = "EDI060-PRINT";
    static constexpr int kVersion = 1;

    QList<PrintPage> pages;

    bool isEmpty() const { return pages.isEmpty(); }
    bool operator==(const PrintDocument& other) const = default;

    QByteArray toBytes() const;
    // The document from saved bytes; false with the reason when the bytes are not a document of a
    // version this program reads, or carry values outside what a page can hold. The document
    // passed in is changed only on success.
    static bool fromBytes(const QByteArray& bytes, PrintDocument& document,
                          QString* error = nullptr);

    // Writes the document under path; the file is replaced only once the whole document was
    // written, so a failed save leaves an earlier file as it was.
    bool save(const QString& path, QString* error = nullptr) const;
    // Reads a document saved by save(). On failure the document is left as it was.
    static bool load(const QString& path, PrintDocument& document, QString* error = nullptr);

    // Files larger than this are refused unread.
    static constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
};
