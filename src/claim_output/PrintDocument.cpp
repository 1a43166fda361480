/*
 * Turns a print document into compact JSON and back: toBytes writes a format tag, the version and
 * each page's size and items, with pictures as base64 PNG, and fromBytes checks every value
 * against the bounds below. fromBytes builds into a local document and assigns it only on success,
 * so a failed read leaves the caller's document as it was. save and load put those bytes in a
 * file, and load refuses one longer than kMaxFileBytes.
 */
#include "PrintDocument.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>

#include <cmath>

namespace {

// Bounds a loaded document must keep: a page is at most two metres a side, anything on it lies
// within ten metres of its corner, and a picture is at most 20000 pixels a side.
constexpr double kMaxPageMm = 2000.0;
constexpr double kMaxCoordinateMm = 10000.0;
// The item bound is a total summed across all pages, not a count per page.
constexpr double kMaxPointSize = 1000.0;
constexpr double kMaxLineSpacing = 10000.0;
constexpr int kMaxPages = 10000;
constexpr int kMaxItems = 1000000;
constexpr int kMaxImageSide = 20000;

// Converts both sides to one pixel format so equal pixels held in different formats compare equal;
// a null image stays null, so two null images match.
QImage comparable(const QImage& image) {
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
}

// The empty text is reached only for a value no case names, and itemFromJson rejects an empty kind
// as unknown.
QString kindName(PrintItem::Kind kind) {
    switch (kind) {
    case PrintItem::Kind::Text:
        return QStringLiteral("text");
    case PrintItem::Kind::Line:
        return QStringLiteral("line");
    case PrintItem::Kind::Image:
        return QStringLiteral("image");
    }
    return QString();
}

QString alignName(PrintAlign align) {
    switch (align) {
    case PrintAlign::Left:
        return QStringLiteral("left");
    case PrintAlign::Centre:
        return QStringLiteral("centre");
    case PrintAlign::Right:
        return QStringLiteral("right");
    }
    return QString();
}

// The rectangle is written for every kind, the other keys only for the item's own kind, so fields
// that kind does not use are not kept.
QJsonObject itemToJson(const PrintItem& item) {
    QJsonObject o;
    o.insert(QStringLiteral("kind"), kindName(item.kind));
    o.insert(QStringLiteral("rect"),
             QJsonArray{item.rect.x(), item.rect.y(), item.rect.width(), item.rect.height()});
    switch (item.kind) {
    case PrintItem::Kind::Text:
        // An empty name is left out; reading a missing name gives the empty text again, so the
        // round trip keeps it.
        if (!item.name.isEmpty())
            o.insert(QStringLiteral("name"), item.name);
        o.insert(QStringLiteral("text"), item.text);
        o.insert(QStringLiteral("font"), item.fontName);
        o.insert(QStringLiteral("size"), item.pointSize);
        o.insert(QStringLiteral("bold"), item.bold);
        o.insert(QStringLiteral("align"), alignName(item.align));
        o.insert(QStringLiteral("lineSpacing"), item.lineSpacing);
        break;
    case PrintItem::Kind::Line:
        o.insert(QStringLiteral("pen"), item.penWidth);
        break;
    case PrintItem::Kind::Image: {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // A null image is written as the empty text, which itemFromJson reads back as a null
        // image.
        if (!item.image.isNull())
            item.image.save(&buffer, "PNG");
        o.insert(QStringLiteral("png"), QString::fromLatin1(png.toBase64()));
        break;
    }
    }
    return o;
}

// Reads a number that must be finite and within [low, high].
bool number(const QJsonValue& v, double low, double high, double& out) {
    // Any JSON number passes isDouble, whole ones included; a number written as a string does not.
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // Bounds are inclusive: with low 0.01 a size of 0.01 is taken and 0 is refused.
    if (!std::isfinite(d) || d < low || d > high)
        return false;
    out = d;
    return true;
}

// On false, why holds the first problem and item may be half filled; fromBytes then drops it.
bool itemFromJson(const QJsonValue& value, PrintItem& item, QString& why) {
    if (!value.isObject()) {
        why = QStringLiteral("an item is not an object");
        return false;
    }
    const QJsonObject o = value.toObject();
    const QString kind = o.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("text"))
        item.kind = PrintItem::Kind::Text;
    else if (kind == QLatin1String("line"))
        item.kind = PrintItem::Kind::Line;
    else if (kind == QLatin1String("image"))
        item.kind = PrintItem::Kind::Image;
    else {
        why = QStringLiteral("unknown item kind");
        return false;
    }
    // A missing rect reads as an empty array and fails the size check; width and height may be
    // negative within the bounds.
    const QJsonArray r = o.value(QStringLiteral("rect")).toArray();
    double x = 0, y = 0, w = 0, h = 0;
    if (r.size() != 4 || !number(r.at(0), -kMaxCoordinateMm, kMaxCoordinateMm, x) ||
        !number(r.at(1), -kMaxCoordinateMm, kMaxCoordinateMm, y) ||
        !number(r.at(2), -kMaxCoordinateMm, kMaxCoordinateMm, w) ||
        !number(r.at(3), -kMaxCoordinateMm, kMaxCoordinateMm, h)) {
        why = QStringLiteral("an item's rectangle is out of range");
        return false;
    }
    item.rect = QRectF(x, y, w, h);
    switch (item.kind) {
    case PrintItem::Kind::Text: {
        // Name, text, font and bold are optional and read as empty or false when missing; size,
        // line spacing and alignment are required.
        item.name = o.value(QStringLiteral("name")).toString();
        item.text = o.value(QStringLiteral("text")).toString();
        item.fontName = o.value(QStringLiteral("font")).toString();
        item.bold = o.value(QStringLiteral("bold")).toBool();
        if (!number(o.value(QStringLiteral("size")), 0.01, kMaxPointSize, item.pointSize) ||
            !number(o.value(QStringLiteral("lineSpacing")), 0.0, kMaxLineSpacing,
                    item.lineSpacing)) {
            why = QStringLiteral("a text's font size or line spacing is out of range");
            return false;
        }
        const QString align = o.value(QStringLiteral("align")).toString();
        if (align == QLatin1String("left"))
            item.align = PrintAlign::Left;
        else if (align == QLatin1String("centre"))
            item.align = PrintAlign::Centre;
        else if (align == QLatin1String("right"))
            item.align = PrintAlign::Right;
        else {
            why = QStringLiteral("unknown text alignment");
            return false;
        }
        break;
    }
    case PrintItem::Kind::Line:
        if (!number(o.value(QStringLiteral("pen")), 0.0, 100.0, item.penWidth)) {
            why = QStringLiteral("a line's width is out of range");
            return false;
        }
        break;
    case PrintItem::Kind::Image: {
        const QByteArray png =
            QByteArray::fromBase64(o.value(QStringLiteral("png")).toString().toLatin1());
        // An empty or missing picture is taken as a null image, matching what itemToJson writes
        // for one.
        if (png.isEmpty()) {
            item.image = QImage();
            break;
        }
        QBuffer buffer;
        buffer.setData(png);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "PNG");
        // QImageReader takes the size from the PNG header, so an oversized picture is refused
        // before its pixels are decoded; 20001 by 10 fails, as does an unreadable header, whose
        // size is invalid.
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > kMaxImageSide || size.height() > kMaxImageSide) {
            why = QStringLiteral("a picture is missing or too large");
            return false;
        }
        item.image = reader.read();
        if (item.image.isNull()) {
            why = QStringLiteral("a picture cannot be read");
            return false;
        }
        break;
    }
    }
    return true;
}

} // namespace

// Every field is compared, also those the kind does not use, and the numbers exactly; two line
// items differing only in text are unequal though they serialize alike.
bool PrintItem::operator==(const PrintItem& other) const {
    return kind == other.kind && rect == other.rect && name == other.name && text == other.text &&
           fontName == other.fontName && pointSize == other.pointSize && bold == other.bold &&
           align == other.align && lineSpacing == other.lineSpacing && penWidth == other.penWidth &&
           comparable(image) == comparable(other.image);
}

QByteArray PrintDocument::toBytes() const {
    QJsonArray pageArray;
    for (const PrintPage& page : pages) {
        QJsonArray items;
        for (const PrintItem& item : page.items)
            items.append(itemToJson(item));
        QJsonObject p;
        p.insert(QStringLiteral("width"), page.sizeMm.width());
        p.insert(QStringLiteral("height"), page.sizeMm.height());
        p.insert(QStringLiteral("items"), items);
        pageArray.append(p);
    }
    QJsonObject root;
    root.insert(QStringLiteral("format"), QString::fromLatin1(kFormat));
    root.insert(QStringLiteral("version"), kVersion);
    root.insert(QStringLiteral("pages"), pageArray);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool PrintDocument::fromBytes(const QByteArray& bytes, PrintDocument& document, QString* error) {
    // The error text is set only when the caller asked for one.
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &parseError);
    // Bad JSON and a top-level array are refused like a wrong format tag.
    if (parseError.error != QJsonParseError::NoError || !json.isObject())
        return fail(QStringLiteral("not a print document"));
    const QJsonObject root = json.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(kFormat))
        return fail(QStringLiteral("not a print document"));
    const QJsonValue version = root.value(QStringLiteral("version"));
    // The version must be a whole number from 1 to kVersion: 1.5 fails the floor test, 0 the lower
    // bound, and a later version the upper one.
    if (!version.isDouble() || version.toDouble() != std::floor(version.toDouble()) ||
        version.toInt() < 1 || version.toInt() > kVersion)
        return fail(QStringLiteral("a print document of a version this program does not read"));
    // A missing pages key gives an empty array, so a document with no pages is accepted.
    const QJsonArray pageArray = root.value(QStringLiteral("pages")).toArray();
    if (pageArray.size() > kMaxPages)
        return fail(QStringLiteral("too many pages"));

    PrintDocument read;
    qsizetype itemCount = 0;
    for (const QJsonValue& pageValue : pageArray) {
        const QJsonObject p = pageValue.toObject();
        PrintPage page;
        double width = 0, height = 0;
        if (!number(p.value(QStringLiteral("width")), 1.0, kMaxPageMm, width) ||
            !number(p.value(QStringLiteral("height")), 1.0, kMaxPageMm, height))
            return fail(QStringLiteral("a page size is out of range"));
        page.sizeMm = QSizeF(width, height);
        const QJsonArray items = p.value(QStringLiteral("items")).toArray();
        // The running total is checked before this page's items are parsed, so a document over the
        // limit is refused without building them.
        itemCount += items.size();
        if (itemCount > kMaxItems)
            return fail(QStringLiteral("too many items"));
        for (const QJsonValue& itemValue : items) {
            PrintItem item;
            QString why;
            if (!itemFromJson(itemValue, item, why))
                return fail(why);
            page.items.append(item);
        }
        read.pages.append(page);
    }
    document = std::move(read);
    return true;
}

bool PrintDocument::save(const QString& path, QString* error) const {
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = toBytes();
    // A short write fails as well as a failed commit; without commit the temporary file is
    // discarded.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool PrintDocument::load(const QString& path, PrintDocument& document, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The size is checked before reading and the read is capped one byte over the limit, so a file
    // grown in between is still caught: with a limit of N, a file now N+5 long reads N+1 bytes and
    // is refused.
    if (file.size() > kMaxFileBytes) {
        if (error)
            *error = QStringLiteral("the file is too large for a print document");
        return false;
    }
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        if (error)
            *error = QStringLiteral("the file is too large for a print document");
        return false;
    }
    return fromBytes(bytes, document, error);
}
