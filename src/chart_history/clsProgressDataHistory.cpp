// Chart-history members of clsProgressData: free chart notes, visit pictures, chart images with
// annotations, and the history and detail lists behind the chart's grids. They share no state
// with the treatment-record members and show no messages; results are their only report.

#include "records/clsProgressData.h"

#include "platform/EdiError.h"
#include "platform/SqlUtil.h"
#include "platform/TextUtil.h"
#include "platform/modGeneralSQL.h"
#include "startup/AnnotationControl.h"
#include "startup/ImageControl.h"
#include "startup/PictureBox.h"
#include "startup/modLongBinary.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <array>
#include <charconv>
#include <functional>
#include <optional>

namespace {

const QString kSave = QStringLiteral("Save");
const QString kOpen = QStringLiteral("Open");
const QString kCrLf = QStringLiteral("\r\n");

bool isBlank(const QVariant& v) {
    return TextUtil::trimBlanks(SqlUtil::text(v)).isEmpty();
}

// A single-precision number as plain decimal text: the shortest digits that give the value back,
// no exponent, no trailing zeros, a full stop only when there is a fraction.
QString singleText(float value) {
    // Fixed format gives plain decimals with the shortest digits that round-trip: 0.1f gives
    // "0.1", 3.0f gives "3", 2.5f gives "2.5". If to_chars fails, the fallback is QString::number,
    // whose text may differ from this form.
    std::array<char, 64> buffer{};
    const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                 std::chars_format::fixed);
    if (r.ec != std::errc())
        return QString::number(static_cast<double>(value));
    QString s = QString::fromLatin1(buffer.data(), r.ptr - buffer.data());
    // Negative zero prints as "-0" and is shown as "0". Only that exact text is rewritten, so
    // "-0.5" stays as it is.
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// The value a stored single-precision weight reads back as: what its shortest text says.
double singleValue(double stored) {
    // The stored value is narrowed to float, then the float's shortest text is read back. A stored
    // 0.1 comes back as exactly 0.1, not as the float's widened value 0.10000000149011612, so the
    // weight matches what singleText would print.
    return singleText(static_cast<float>(stored)).toDouble();
}

// Failed statements and walks of the row sets.
bool walkFailed(const QSqlQuery& q) {
    // QSqlQuery::next returns false both at the end of the rows and on an error. Checking
    // lastError after a loop or a failed next tells "no more rows" apart from a failure.
    return q.lastError().type() != QSqlError::NoError;
}

// ----------------------------------------------------------------------------------------------
// Key statements of the note and picture tables (patient and visit date)

bool insertKeyRow(QSqlDatabase cn, const QString& table, qint32 customer, const QDate& d) {
    // The table name is formatted into the text because identifiers cannot be bound; this file
    // passes only the literals DetailComment and DetailPicture. The date is bound as
    // SqlUtil::dateText, the same form the lookups and deletes use, so they find the row. Nothing
    // checks for an existing row first, so repeated calls add duplicates.
    return SqlUtil::exec(
        cn, QStringLiteral("INSERT INTO %1 (Customer_PK, TxDate) VALUES (?, ?)").arg(table),
        {customer, SqlUtil::dateText(d)});
}

// True only when the select runs and yields a row. A failed query also gives false, so callers
// cannot tell a failure from absence.
bool keyRowExists(QSqlDatabase cn, const QString& table, qint32 customer, const QDate& d) {
    QSqlQuery q(cn);
    return SqlUtil::select(q,
                           QStringLiteral("SELECT Customer_PK FROM %1 WHERE Customer_PK=? AND "
                                          "TxDate=? LIMIT 1")
                               .arg(table),
                           {customer, SqlUtil::dateText(d)}) &&
           q.next();
}

// Removes every row of that patient and date, so duplicate key rows go together.
bool deleteKeyRows(QSqlDatabase cn, const QString& table, qint32 customer, const QDate& d) {
    return SqlUtil::exec(
        cn, QStringLiteral("DELETE FROM %1 WHERE Customer_PK=? AND TxDate=?").arg(table),
        {customer, SqlUtil::dateText(d)});
}

// The column name of a picture slot, "Picture" and the number, without brackets (the callers put
// it in brackets in their statements). A slot the table does not have names a column that does
// not exist, so the statement fails instead of reading something else.
QString slotColumn(int slot) {
    // Slot 3 gives "Picture3"; no range check is made here.
    return QStringLiteral("Picture") + QString::number(slot);
}

// ----------------------------------------------------------------------------------------------
// Chart images

struct ImageRow {
    // The helpers in modLongBinary read the blobs from this record and write new ones into it.
    // saveImageRow then sends the record's fields back in its UPDATE.
    QSqlRecord record; // Image_PK, CreatImage, CreatAnnot of the row
    // Byte counts taken when the row was read; 0 for a Null blob.
    qint32 imageSize = 0;
    qint32 annotationSize = 0;
};

// Null gives 0, and so does a non-null but empty blob, so callers treat both as no picture. Larger
// lengths are narrowed to qint32.
qint32 byteSize(const QVariant& v) {
    return SqlUtil::isNull(v) ? 0 : static_cast<qint32>(v.toByteArray().size());
}

// The row of an image key; nullopt when there is none. Throws DatabaseError when the query fails.
std::optional<ImageRow> readImageRow(QSqlDatabase cn, qint32 imageKey) {
    QSqlQuery q(cn);
    if (!SqlUtil::select(
            q,
            QStringLiteral(
                "SELECT Image_PK, CreatImage, CreatAnnot FROM ChartImage WHERE Image_PK=?"),
            {imageKey}))
        throw DatabaseError(SqlUtil::driverText(q.lastError()));
    // next() failing can mean no matching row or a failed fetch; walkFailed separates the two, so
    // only a real failure throws.
    if (!q.next()) {
        if (walkFailed(q))
            throw DatabaseError(SqlUtil::driverText(q.lastError()));
        return std::nullopt;
    }
    ImageRow row;
    row.record = q.record();
    // The sizes come from the query's values, before any helper changes the record.
    row.imageSize = byteSize(q.value(1));
    row.annotationSize = byteSize(q.value(2));
    return row;
}

// Loads a row: the image through loadImage, then the annotations when there are any. False when
// there is no row, no image, or a transfer failed. A row without an image touches nothing.
template <class LoadImage>
bool loadImageRow(QSqlDatabase cn, qint32 imageKey, qint32& imageSize, AnnotationControl& annot,
                  qint32& annotationSize, LoadImage loadImage) {
    // A DatabaseError from readImageRow is not caught here. LoadPictureNew passes it on to its
    // caller, while LoadPictureNewFile turns it into false.
    std::optional<ImageRow> row = readImageRow(cn, imageKey);
    if (!row)
        return false;
    // The sizes reach the caller's out parameters before the image check. A row without an image
    // therefore still reports its sizes (image 0, annotations possibly non-zero) while returning
    // false.
    imageSize = row->imageSize;
    annotationSize = row->annotationSize;
    if (imageSize == 0)
        return false;
    // loadImage returns 0 on success. Any other value stops before the annotations, so the
    // annotation control is left untouched.
    if (loadImage(row->record) != 0)
        return false;
    // Empty annotations are not loaded, so the caller's annotation control keeps whatever it held
    // before.
    if (annotationSize != 0 &&
        modLongBinary::AnnotationBlob(row->record, QStringLiteral("CreatAnnot"), annot, kOpen) != 0)
        return false;
    return true;
}

// Stores image and annotations together: the row is written only when both were made, so an
// image never ends up beside annotations that belong to another one.
template <class SaveImage>
bool saveImageRow(QSqlDatabase cn, qint32 imageKey, AnnotationControl& annot, SaveImage saveImage) {
    // Unlike loading, a failed read is reported as false rather than thrown, so both save wrappers
    // never throw from the read.
    std::optional<ImageRow> row;
    try {
        row = readImageRow(cn, imageKey);
    } catch (const DatabaseError&) {
        return false;
    }
    // Saving only updates a row that already exists (made by AddPictureNew); it never inserts.
    if (!row)
        return false;
    // Each helper must succeed before the UPDATE is built. A failure of either returns false with
    // nothing written to the database.
    if (saveImage(row->record) != 0)
        return false;
    // The annotations are saved every time, empty or not, so the stored annotations always belong
    // to the image saved beside them.
    if (modLongBinary::AnnotationBlob(row->record, QStringLiteral("CreatAnnot"), annot, kSave) != 0)
        return false;
    // The UPDATE binds the fields the helpers just filled in the record. Requiring exactly one
    // affected row reports false when the row has gone since it was read.
    QSqlQuery u(cn);
    if (!u.prepare(
            QStringLiteral("UPDATE ChartImage SET CreatImage=?, CreatAnnot=? WHERE Image_PK=?")))
        return false;
    u.addBindValue(SqlUtil::field(row->record, QStringLiteral("CreatImage")));
    u.addBindValue(SqlUtil::field(row->record, QStringLiteral("CreatAnnot")));
    u.addBindValue(imageKey);
    return u.exec() && u.numRowsAffected() == 1;
}

// The key and CreateDate of one ChartImage row of the patient. An unreadable date stays invalid,
// and pick skips it.
struct DatedImage {
    qint32 key = 0;
    QDate date;
};

enum class Pick { Earliest, Latest };

// The first (Earliest) or last (Latest) image in key order whose date passes the test.
template <class Test>
const DatedImage* pick(const QList<DatedImage>& images, Pick which, Test test) {
    // Walks the list in its order. Earliest stops at the first match; Latest keeps overwriting, so
    // the last match wins. Dates 1, 5 and 9 March with the test "on or before 6 March": Earliest
    // gives 1 March, Latest gives 5 March. The pointer is into images and is valid only while that
    // list lives.
    const DatedImage* chosen = nullptr;
    for (const DatedImage& image : images) {
        if (!image.date.isValid() || !test(image.date))
            continue;
        chosen = &image;
        if (which == Pick::Earliest)
            break;
    }
    return chosen;
}

// Returns -1 when the query fails, 0 when no image fits or loading failed, 1 when one was loaded.
// For period 10–20 March with images on 2 and 25 March, first finds none inside, so it takes the
// latest on or before the 10th (2 March). Last takes the earliest on or after the 20th (25 March).
int showPeriodImage(QSqlDatabase cn, qint32 customer, const QDate& start, const QDate& end,
                    bool first, QDate& target, ImageControl& image, qint32& imageSize,
                    AnnotationControl& annot, qint32& annotationSize) {
    QList<DatedImage> images;
    {
        QSqlQuery q(cn);
        // Ordering by date, then key, puts images of one day in key order. This is the order
        // pick's "first" and "last" follow.
        if (!SqlUtil::select(q,
                             QStringLiteral("SELECT Image_PK, CreateDate FROM ChartImage WHERE "
                                            "Customer_PK=? ORDER BY CreateDate, Image_PK"),
                             {customer}))
            return -1;
        while (q.next())
            images.append(
                {static_cast<qint32>(SqlUtil::number(q.value(0))), SqlUtil::readDate(q.value(1))});
        if (walkFailed(q))
            return -1;
    }
    // Both bounds are inclusive. The fallbacks also include the bound day itself, though inPeriod
    // would already have taken an image on it.
    const auto inPeriod = [&](const QDate& d) { return d >= start && d <= end; };
    const auto onOrBeforeStart = [&](const QDate& d) { return d <= start; };
    const auto onOrAfterEnd = [&](const QDate& d) { return d >= end; };
    const DatedImage* chosen = nullptr;
    if (first) {
        chosen = pick(images, Pick::Earliest, inPeriod);
        if (!chosen)
            chosen = pick(images, Pick::Latest, onOrBeforeStart);
        if (!chosen)
            chosen = pick(images, Pick::Earliest, onOrAfterEnd);
    } else {
        chosen = pick(images, Pick::Latest, inPeriod);
        if (!chosen)
            chosen = pick(images, Pick::Earliest, onOrAfterEnd);
        if (!chosen)
            chosen = pick(images, Pick::Latest, onOrBeforeStart);
    }
    if (!chosen)
        return 0;
    // The date is set before loading, so the caller learns the chosen date even when loading then
    // fails and 0 is returned.
    target = chosen->date;
    // Load failures thrown as EdiError become 0, like an image that could not be shown.
    try {
        return clsProgressData::LoadPictureNew(cn, chosen->key, image, imageSize, annot,
                                               annotationSize)
                   ? 1
                   : 0;
    } catch (const EdiError&) {
        return 0;
    }
}

// ----------------------------------------------------------------------------------------------
// History lists

enum KindCode { kNote = 11, kGeneral = 101, kInsured = 102, kPatientPays = 103 };

// Labels for the kind column. Any code other than note, insured or patient-pays, kGeneral
// included, gets the general label.
QString kindLabel(int kind) {
    switch (kind) {
    case kNote:
        return QStringLiteral("프리노트");
    case kInsured:
        return QStringLiteral("보험진료");
    case kPatientPays:
        return QStringLiteral("보험/본인");
    default:
        return QStringLiteral("일반진료");
    }
}

// The acupuncture technique shown after the procedure name of an insured item.
QString needlingTag(const QString& pxName, const QString& pxCode, int tag) {
    // Tag 1–8 indexes this list at tag-1; tag 9–19 indexes the second list at tag-9, so tag 9
    // gives its first entry.
    static const std::array<const char*, 8> bodyTags = {"(자락)", "(도침)", "(산침)", "(사암)",
                                                        "(오행)", "(체질)", "(화침)", "(온침)"};
    static const std::array<const char*, 11> regionTags = {
        "(이침)", "(두침)",   "(족침)",   "(수침)",   "(수지침)", "(면침)",
        "(비침)", "(완과침)", "(피내침)", "(피부침)", "(자석침)"};
    // For the two body procedures, tags 1–8 pick one technique. Tag 0 with an 8-character code
    // uses the code's last character: 2, 4 or 6 gives a grouped label, any other character gives
    // nothing.
    if (pxName == QStringLiteral("경혈침술") || pxName == QStringLiteral("경혈이체")) {
        if (tag >= 1 && tag <= 8)
            return QString::fromUtf8(bodyTags[static_cast<size_t>(tag - 1)]);
        if (tag == 0 && pxCode.size() == 8) {
            switch (pxCode.back().unicode()) {
            case u'2':
                return QStringLiteral("(자락/도침/산침)");
            case u'4':
                return QStringLiteral("(사암/오행/체질)");
            case u'6':
                return QStringLiteral("(화침/온침)");
            default:
                break;
            }
        }
        return {};
    }
    // The region procedure uses only tags 9–19; every other combination adds nothing.
    if (pxName == QStringLiteral("분구침술") && tag >= 9 && tag <= 19)
        return QString::fromUtf8(regionTags[static_cast<size_t>(tag - 9)]);
    return {};
}

// The second line of a general item: its herbs or points in parentheses, joined by ",".
QString generalSubLine(const GridArray& sub, int isDrug) {
    QStringList pieces;
    for (int r = 0; r < sub.rowCount(); ++r) {
        if (isDrug == 1) {
            // The reader writes the weight as "0" followed by its text; its value is the weight.
            const float weight = static_cast<float>(sub.text(r, 1).toDouble());
            pieces << QLatin1Char('(') + sub.text(r, 0) + singleText(weight) + sub.text(r, 2) +
                          QLatin1Char(')');
        } else {
            pieces << QLatin1Char('(') + sub.text(r, 4) + QLatin1Char('/') + sub.text(r, 5) +
                          QLatin1Char(')');
        }
    }
    return pieces.join(QLatin1Char(','));
}

enum class ListForm { Period, Summary };

// The text of one item row and its kind, from the treatment-record reader. Throws what the
// reader throws.
std::pair<int, QString> itemText(QSqlDatabase cn, qint32 detailKey, ListForm form) {
    QString txItem, dxName, pxCode, pxName, doctor;
    int txCount = 0, isDrug = 0, tag = 0, share = 0;
    float dayTu = 0.0f;
    bool insured = false;
    qint32 money = 0;
    GridArray sub;
    clsProgressData::GetProgress(cn, detailKey, txItem, dxName, pxCode, pxName, txCount, dayTu,
                                 insured, isDrug, money, doctor, sub, &tag, &share);
    // Insured always wins. Otherwise a share of exactly 100 is patient-pays and any other share is
    // general: insured false with share 100 gives kPatientPays, share 30 gives kGeneral.
    const int kind = insured ? kInsured : (share == 100 ? kPatientPays : kGeneral);
    // Only insured items get the needling technique after the procedure name.
    const QString procedure =
        pxName + (kind == kInsured ? needlingTag(pxName, pxCode, tag) : QString());
    QString text;
    // The period form is "item/diagnosis/procedure/count+suffix/doctor". The summary form starts
    // with a space and drops item and doctor, matching the summary note marks that also start with
    // a space.
    if (form == ListForm::Period)
        text = txItem + QLatin1Char('/') + dxName + QLatin1Char('/') + procedure +
               QLatin1Char('/') + QString::number(txCount) + QStringLiteral("일/") + doctor;
    else
        text = QLatin1Char(' ') + dxName + QLatin1Char('/') + procedure + QLatin1Char('/') +
               QString::number(txCount) + QStringLiteral("일");
    if (sub.rowCount() > 0) {
        // Insured sub-rows follow one '/' with no separator between them: points A and B without
        // bosa give "/(A)(B)". The period form adds "/bosa" when it is present. General items get
        // a second line; patient-pays items get no sub text.
        if (kind == kInsured) {
            text += QLatin1Char('/');
            for (int r = 0; r < sub.rowCount(); ++r) {
                const QString bosa = sub.text(r, 5);
                if (form == ListForm::Period && !bosa.isEmpty())
                    text += QLatin1Char('(') + sub.text(r, 4) + QLatin1Char('/') + bosa +
                            QLatin1Char(')');
                else
                    text += QLatin1Char('(') + sub.text(r, 4) + QLatin1Char(')');
            }
        } else if (kind == kGeneral) {
            text += kCrLf + generalSubLine(sub, isDrug);
        }
    }
    return {kind, text};
}

// Both history lists. A period list has the date column first; the summary has none.
bool buildHistory(QSqlDatabase cn, qint32 customer, const QDate& start, const QDate& end,
                  ListForm form, GridArray& list) {
    // Notes are appended before items, so in both forms every note row comes ahead of every item
    // row, whatever the dates. The period list has four columns (date, label, text, kind code);
    // the summary has three.
    const bool period = form == ListForm::Period;
    const int first = period ? 1 : 0; // column of the kind label
    list.redim(0, period ? 4 : 3);
    const QString dateFilter =
        period ? QStringLiteral("TxDate>=? AND TxDate<=?") : QStringLiteral("TxDate=?");
    // The note and item queries use the same filter and the same binds: customer and start, plus
    // end only for the period form, which has the second placeholder.
    QVariantList binds{customer, SqlUtil::dateText(start)};
    if (period)
        binds << SqlUtil::dateText(end);

    QSqlQuery notes(cn);
    if (!SqlUtil::select(notes,
                         QStringLiteral("SELECT TxDate, Comment1, Comment2 FROM DetailComment "
                                        "WHERE Customer_PK=? AND %1 ORDER BY TxDate, "
                                        "DetailComment_PK")
                             .arg(dateFilter),
                         binds))
        return false;
    const QString mark1 = period ? QStringLiteral("(1) ") : QStringLiteral(" (1) ");
    const QString mark2 = period ? QStringLiteral("(2) ") : QStringLiteral(" (2) ");
    while (notes.next()) {
        const int r = list.appendRow();
        if (period)
            list.setValue(r, 0, SqlUtil::text(notes.value(0)));
        list.setValue(r, first, kindLabel(kNote));
        // A note row's text is "(1) memo1", CRLF, "(2) memo2", with a leading space on each mark
        // in the summary form.
        list.setValue(r, first + 1,
                      mark1 + SqlUtil::text(notes.value(1)) + kCrLf + mark2 +
                          SqlUtil::text(notes.value(2)));
        list.setValue(r, first + 2, static_cast<int>(kNote));
    }
    if (walkFailed(notes))
        return false;
    // Frees the notes' result set before the item queries run on the same connection.
    notes.finish();

    // The items' keys first, then each item through the treatment-record reader.
    QList<std::pair<qint32, QString>> items;
    {
        // The keys are read into a list and this query closes before any itemText call, so the
        // reader's own queries never run while this result set is open.
        QSqlQuery q(cn);
        if (!SqlUtil::select(q,
                             QStringLiteral("SELECT Detail_PK, TxDate FROM Detail WHERE "
                                            "Customer_PK=? AND %1 ORDER BY TxDate, Detail_PK")
                                 .arg(dateFilter),
                             binds))
            return false;
        while (q.next())
            items.append(
                {static_cast<qint32>(SqlUtil::number(q.value(0))), SqlUtil::text(q.value(1))});
        if (walkFailed(q))
            return false;
    }
    // Each item gets its row before it is read, so the list keeps one row per item even when
    // reading fails.
    for (const auto& [key, txDate] : items) {
        const int r = list.appendRow();
        if (period)
            list.setValue(r, 0, txDate);
        try {
            const auto [kind, text] = itemText(cn, key, form);
            list.setValue(r, first, kindLabel(kind));
            list.setValue(r, first + 1, text);
            list.setValue(r, first + 2, kind);
        } catch (const EdiError&) {
            // An item that cannot be read keeps its row with the date alone.
        }
    }
    return true;
}

// ----------------------------------------------------------------------------------------------
// Detail lists by query

const QString kJoinHead =
    QStringLiteral("SELECT Detail.*, SubDetail.*, Detail.Detail_PK as TempDetailPK "
                   "FROM Detail LEFT JOIN SubDetail ON Detail.Detail_PK=SubDetail.Detail_PK ");
// Two placeholders, customer then day, matching the binds readDay supplies.
const QString kDayFilter =
    QStringLiteral("WHERE ((Detail.Customer_PK = ?) And (Detail.TxDate = ?)) ");

// A cell of the joined row by column name; invalid when the table lacks the column.
struct JoinedRow {
    // Holds references to readDay's query and record, so it is usable only inside readDay's
    // callback. A missing column returns an invalid QVariant, distinct from Null, and
    // setZeroPrefixed relies on that difference.
    const QSqlQuery& q;
    const QSqlRecord& names;
    QVariant operator()(const char* name) const {
        const int i = names.indexOf(QLatin1String(name));
        return i < 0 ? QVariant() : q.value(i);
    }
};

// A column's value in its own type; Null stays Null (an empty cell).
void setInt(GridArray& g, int r, int c, const QVariant& v) {
    // A Null value leaves the cell unset instead of writing 0.
    if (!SqlUtil::isNull(v))
        g.setValue(r, c, static_cast<int>(SqlUtil::number(v)));
}
void setLong(GridArray& g, int r, int c, const QVariant& v) {
    if (!SqlUtil::isNull(v))
        g.setValue(r, c, static_cast<qint32>(SqlUtil::number(v)));
}
void setSingle(GridArray& g, int r, int c, const QVariant& v) {
    if (!SqlUtil::isNull(v))
        g.setValue(r, c, static_cast<float>(SqlUtil::real(v)));
}
void setFlag(GridArray& g, int r, int c, const QVariant& v) {
    if (!SqlUtil::isNull(v))
        g.setValue(r, c, SqlUtil::flag(v));
}
// "0" followed by the value's text, "0" alone for Null; a missing column leaves the cell empty.
void setZeroPrefixed(GridArray& g, int r, int c, const QVariant& v) {
    // Value 5 gives "05", Null gives "0", and a missing column leaves the cell as it was.
    if (!v.isValid())
        return;
    g.setValue(r, c, QLatin1Char('0') + (SqlUtil::isNull(v) ? QString() : v.toString()));
}

// Returns -1 on a failed select or fetch, 0 for no rows, 1 for at least one. The LEFT JOIN yields
// one row per sub-row, or a single row with Null sub columns for an item without any. Every
// caller's ORDER BY sorts by item-level columns before SubDetail, so one item's rows are adjacent
// and a change of key marks a new item. previous starts at 0.
int readDay(QSqlDatabase cn, qint32 customer, const QDate& day, const QString& filter,
            const QString& order, const std::function<void(const JoinedRow&, bool)>& take) {
    QSqlQuery q(cn);
    if (!SqlUtil::select(q, kJoinHead + filter + order, {customer, SqlUtil::dateText(day)}))
        return -1;
    // The column set is fixed for the statement, so the record is taken once and names are looked
    // up in it for every row.
    const QSqlRecord names = q.record();
    const JoinedRow row{q, names};
    qint64 previous = 0;
    bool any = false;
    while (q.next()) {
        // Both tables have a Detail_PK column, so the alias gives Detail's key unambiguously, even
        // when the SubDetail side is Null.
        const qint64 key = SqlUtil::number(row("TempDetailPK"));
        take(row, key != previous);
        previous = key;
        any = true;
    }
    if (walkFailed(q))
        return -1;
    return any ? 1 : 0;
}

// The shared item columns, from TxItem on; the joined-text layout leaves column 3 to the text.
void fillItem(GridArray& g, int r, const JoinedRow& row, bool joinedText) {
    // Columns 0–2 are text. From column 3 on, values shift by one in the joined-text layout, so
    // IsDrug lands in 11 (the last of 12 columns) there, and in 10 otherwise, leaving 11–13 of
    // GetTreatWithSubUsingSQL's 14 columns to that caller.
    const int shift = joinedText ? 1 : 0;
    g.setValue(r, 0, SqlUtil::text(row("TxItem")));
    g.setValue(r, 1, SqlUtil::text(row("DxName")));
    g.setValue(r, 2, SqlUtil::text(row("PxName")));
    setInt(g, r, 3 + shift, row("TxCount"));
    setSingle(g, r, 4 + shift, row("DAYTU"));
    setLong(g, r, 5 + shift, row("TxMoney"));
    g.setValue(r, 6 + shift, SqlUtil::text(row("TxDoctor")));
    setFlag(g, r, 7 + shift, row("InsuYes"));
    g.setValue(r, 8 + shift, SqlUtil::text(row("InsuCode")));
    setLong(g, r, 9 + shift, row("TempDetailPK"));
    setInt(g, r, 10 + shift, row("IsDrug"));
}

// Null gives nullopt, which compares unequal to 1 and 2, so such a row adds no herb or point.
std::optional<int> isDrugOf(const JoinedRow& row) {
    const QVariant v = row("IsDrug");
    if (SqlUtil::isNull(v))
        return std::nullopt;
    return static_cast<int>(SqlUtil::number(v));
}

// One herb or point of the joined-text lists; empty when the row adds nothing.
QString joinedPiece(const JoinedRow& row, int isDrug, bool withBosa) {
    // Herb "A " with weight 2.5 and unit "g" gives "A2.5g", with blanks trimmed. A point with bosa
    // gives "P/B". Any other IsDrug value, or a blank name, gives an empty piece.
    if (isDrug == 1) {
        if (isBlank(row("DrugName")))
            return {};
        const QVariant weight = row("DrugWeight");
        return TextUtil::trimBlanks(SqlUtil::text(row("DrugName"))) +
               (SqlUtil::isNull(weight) ? QString()
                                        : singleText(static_cast<float>(SqlUtil::real(weight)))) +
               TextUtil::trimBlanks(SqlUtil::text(row("DrugUnit")));
    }
    if (isDrug == 2) {
        if (isBlank(row("PointName")))
            return {};
        QString piece = TextUtil::trimBlanks(SqlUtil::text(row("PointName")));
        if (withBosa)
            piece += QLatin1Char('/') + TextUtil::trimBlanks(SqlUtil::text(row("PointBosa")));
        return piece;
    }
    return {};
}

int joinedTextList(QSqlDatabase cn, qint32 customer, const QDate& day, GridArray* list,
                   bool insuredOnly) {
    // A missing list is reported like a failed query.
    if (!list)
        return -1;
    list->redim(0, 12);
    // The insured-only list adds the InsuYes filter and leaves bosa out of the point pieces
    // (withBosa is false).
    const QString filter =
        insuredOnly ? QStringLiteral("WHERE ((Detail.Customer_PK = ?) And (Detail.TxDate = ?)) "
                                     "And (Detail.InsuYes<>0) ")
                    : kDayFilter;
    // Ascending (InsuYes<>0) puts non-insured items first in the full list.
    // GetTreatWithSubUsingSQL sorts it DESC, so insured items come first there.
    const QString order = insuredOnly
                              ? QStringLiteral("ORDER BY Detail.InsuCode, Detail.Detail_PK, "
                                               "SubDetail.SubDetail_PK")
                              : QStringLiteral("ORDER BY (Detail.InsuYes<>0), Detail.InsuCode, "
                                               "Detail.Detail_PK, SubDetail.SubDetail_PK");
    // The grid row of the item being built. It is captured by reference, so later joined rows of
    // the same item add to it.
    int current = -1;
    return readDay(cn, customer, day, filter, order, [&](const JoinedRow& row, bool opens) {
        const std::optional<int> isDrug = isDrugOf(row);
        const QString piece = isDrug ? joinedPiece(row, *isDrug, !insuredOnly) : QString();
        // An item's first joined row opens its grid row with its piece, and later rows append
        // ",piece" when they add one. Herbs A 3g and B 2g give "A3g,B2g".
        if (opens) {
            current = list->appendRow();
            fillItem(*list, current, row, true);
            list->setValue(current, 3, piece);
        } else if (!piece.isEmpty()) {
            list->setValue(current, 3, list->text(current, 3) + QLatin1Char(',') + piece);
        }
    });
}

} // namespace

// ==============================================================================================
// Free chart notes

bool clsProgressData::AddComment(QSqlDatabase cnCon, qint32 CustSerial, const QDate& dfTxDate) {
    // Only the key row is inserted; the memo columns are not set here.
    return insertKeyRow(cnCon, QStringLiteral("DetailComment"), CustSerial, dfTxDate);
}

bool clsProgressData::ExistComment(QSqlDatabase cnCon, qint32 CustSerial, const QDate& dfTxDate) {
    return keyRowExists(cnCon, QStringLiteral("DetailComment"), CustSerial, dfTxDate);
}

int clsProgressData::ReadComment(QSqlDatabase cnCon, qint32 lngCustPK, const QDate& dTxDate,
                                 QString& strMemo1, QString& strMemo2) {
    // Cleared first, so a failure or a missing note leaves both empty.
    strMemo1 = QString();
    strMemo2 = QString();
    QSqlQuery q(cnCon);
    // With several rows for the day, the one with the smallest DetailComment_PK is read.
    if (!SqlUtil::select(q,
                         QStringLiteral("SELECT Comment1, Comment2 FROM DetailComment WHERE "
                                        "Customer_PK=? AND TxDate=? ORDER BY DetailComment_PK "
                                        "LIMIT 1"),
                         {lngCustPK, SqlUtil::dateText(dTxDate)}))
        return -1;
    // Returns 0 for no note, -1 for a failed query or fetch, 1 when found.
    if (!q.next())
        return walkFailed(q) ? -1 : 0;
    strMemo1 = SqlUtil::text(q.value(0));
    strMemo2 = SqlUtil::text(q.value(1));
    return 1;
}

bool clsProgressData::DeleteComment(QSqlDatabase cnCon, qint32 CustSerial, const QDate& dfTxDate) {
    return deleteKeyRows(cnCon, QStringLiteral("DetailComment"), CustSerial, dfTxDate);
}

// Each non-empty word adds one LIKE per column, joined by AND or OR within that column, and the
// two column groups are ORed. For "a" and "b" with AND, both words must be in Comment1, or both in
// Comment2. Words go through modGeneralSQL::SqlQuote before entering the literal.
QString clsProgressData::MakeCommentSearchSQL(const QString& strSearch1, const QString& strSearch2,
                                              const QString& strSearch3, bool bAndConn) {
    const QString connector = bAndConn ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
    QString first;
    QString second;
    // Empty words are skipped, and the remaining words keep their order.
    for (const QString* word : {&strSearch1, &strSearch2, &strSearch3}) {
        if (word->isEmpty())
            continue;
        const QString quoted = modGeneralSQL::SqlQuote(*word);
        if (!first.isEmpty())
            first += connector;
        first += QStringLiteral("COMMENT1 LIKE '%") + quoted + QStringLiteral("%'");
        if (!second.isEmpty())
            second += connector;
        second += QStringLiteral("COMMENT2 LIKE '%") + quoted + QStringLiteral("%'");
    }
    // Without a word the conditions would be empty and no database accepts the text.
    if (first.isEmpty())
        return QString();
    // Returns name, sn and recent of each patient with a matching note; DISTINCT lists a patient
    // once however many notes match.
    return QStringLiteral("SELECT name, sn, recent From Customer WHERE Customer_PK IN ") +
           QStringLiteral("(SELECT DISTINCT Customer_PK From DetailComment WHERE (") + first +
           QStringLiteral(") OR (") + second + QStringLiteral("))");
}

// ==============================================================================================
// Visit pictures

bool clsProgressData::AddPicture(QSqlDatabase cnCon, qint32 CustSerial, const QDate& dfTxDate) {
    return insertKeyRow(cnCon, QStringLiteral("DetailPicture"), CustSerial, dfTxDate);
}

bool clsProgressData::ExistPicture(QSqlDatabase cnCon, qint32 CustSerial, const QDate& dfTxDate) {
    return keyRowExists(cnCon, QStringLiteral("DetailPicture"), CustSerial, dfTxDate);
}

bool clsProgressData::DeletePicture(QSqlDatabase cnCon, qint32 CustSerial, const QDate& dfTxDate) {
    return deleteKeyRows(cnCon, QStringLiteral("DetailPicture"), CustSerial, dfTxDate);
}

bool clsProgressData::LoadProgressPicture(QSqlDatabase cnCon, qint32 CustSerial,
                                          const QDate& dfTxDate, int intSlot,
                                          PictureBox& picTarget) {
    // Reads the slot from the first row of the day by DetailPicture_PK. Returns false for a failed
    // query, no row or an empty slot. Otherwise it is true when PictureBoxBlob returns 0 after
    // filling picTarget.
    const QString column = slotColumn(intSlot);
    QSqlRecord record;
    {
        QSqlQuery q(cnCon);
        if (!SqlUtil::select(q,
                             QStringLiteral("SELECT [%1] FROM DetailPicture WHERE Customer_PK=? "
                                            "AND TxDate=? ORDER BY DetailPicture_PK LIMIT 1")
                                 .arg(column),
                             {CustSerial, SqlUtil::dateText(dfTxDate)}) ||
            !q.next())
            return false;
        // An empty slot returns false without touching picTarget.
        if (byteSize(q.value(0)) == 0)
            return false;
        // The record is copied out before the query goes out of scope.
        record = q.record();
    }
    return modLongBinary::PictureBoxBlob(record, column, picTarget, kOpen) == 0;
}

bool clsProgressData::SaveProgressPicture(QSqlDatabase cnCon, qint32 CustSerial,
                                          const QDate& dfTxDate, int intSlot,
                                          PictureBox& picSource) {
    // The row must already exist (AddPicture). Selecting the key and the slot gives PictureBoxBlob
    // a record field to write into, and the UPDATE by key changes only that first row, even when
    // duplicates exist.
    const QString column = slotColumn(intSlot);
    QSqlRecord record;
    qint64 rowKey = 0;
    {
        QSqlQuery q(cnCon);
        if (!SqlUtil::select(q,
                             QStringLiteral("SELECT DetailPicture_PK, [%1] FROM DetailPicture "
                                            "WHERE Customer_PK=? AND TxDate=? ORDER BY "
                                            "DetailPicture_PK LIMIT 1")
                                 .arg(column),
                             {CustSerial, SqlUtil::dateText(dfTxDate)}) ||
            !q.next())
            return false;
        rowKey = SqlUtil::number(q.value(0));
        record = q.record();
    }
    // A non-zero result from the helper means the record was not filled, so nothing is written.
    if (modLongBinary::PictureBoxBlob(record, column, picSource, kSave) != 0)
        return false;
    QSqlQuery u(cnCon);
    if (!u.prepare(
            QStringLiteral("UPDATE DetailPicture SET [%1]=? WHERE DetailPicture_PK=?").arg(column)))
        return false;
    u.addBindValue(SqlUtil::field(record, column));
    u.addBindValue(rowKey);
    // The caller learns when the picture did not reach the database.
    return u.exec() && u.numRowsAffected() == 1;
}

// ==============================================================================================
// Chart images with annotations

qint32 clsProgressData::AddPictureNew(QSqlDatabase cnCon, qint32 lngCustomer_PK,
                                      const QDate& dCreateDate) {
    // Throws DatabaseError when preparing or executing fails, or when no key comes back. The new
    // row has no image yet; SavePictureNew or SavePictureNewFile fills it later. The key is
    // narrowed to qint32.
    QSqlQuery q(cnCon);
    if (!q.prepare(
            QStringLiteral("INSERT INTO ChartImage (Customer_PK, CreateDate) VALUES (?, ?)")))
        throw DatabaseError(SqlUtil::driverText(q.lastError()));
    q.addBindValue(lngCustomer_PK);
    q.addBindValue(SqlUtil::dateText(dCreateDate));
    if (!q.exec())
        throw DatabaseError(SqlUtil::driverText(q.lastError()));
    // The key of this very insert, whatever other workstations insert meanwhile.
    const qint64 key = SqlUtil::lastInsertId(q);
    // A negative key from SqlUtil::lastInsertId is treated as none.
    if (key < 0)
        throw DatabaseError(QStringLiteral("the new chart image has no key"));
    return static_cast<qint32>(key);
}

// Never returns false: any failure is thrown with the driver's text.
bool clsProgressData::DeletePictureNew(QSqlDatabase cnCon, qint32 lngImage_PK) {
    QString error;
    if (!SqlUtil::exec(cnCon, QStringLiteral("DELETE FROM ChartImage WHERE Image_PK=?"),
                       {lngImage_PK}, &error))
        throw DatabaseError(error);
    return true;
}

// A DatabaseError from reading the row reaches the caller; showPeriodImage catches EdiError around
// this call.
bool clsProgressData::LoadPictureNew(QSqlDatabase cnCon, qint32 lngImage_PK,
                                     ImageControl& ixpTarget, qint32& lngImageSize,
                                     AnnotationControl& nxpTarget, qint32& lngAnnotationSize) {
    return loadImageRow(cnCon, lngImage_PK, lngImageSize, nxpTarget, lngAnnotationSize,
                        [&ixpTarget](QSqlRecord& record) {
                            return modLongBinary::ImageControlBlob(
                                record, QStringLiteral("CreatImage"), ixpTarget, kOpen);
                        });
}

// Returns false on any failure rather than throwing.
bool clsProgressData::SavePictureNew(QSqlDatabase cnCon, qint32 lngImage_PK,
                                     ImageControl& ixpSource, AnnotationControl& nxpSource) {
    return saveImageRow(cnCon, lngImage_PK, nxpSource, [&ixpSource](QSqlRecord& record) {
        return modLongBinary::ImageControlBlob(record, QStringLiteral("CreatImage"), ixpSource,
                                               kSave);
    });
}

// The image blob goes to the named file through FileBlob instead of a control. Read errors become
// false here.
bool clsProgressData::LoadPictureNewFile(QSqlDatabase cnCon, qint32 lngImage_PK,
                                         const QString& strTargetFileName, qint32& lngImageSize,
                                         AnnotationControl& nxpTarget, qint32& lngAnnotationSize) {
    try {
        return loadImageRow(cnCon, lngImage_PK, lngImageSize, nxpTarget, lngAnnotationSize,
                            [&strTargetFileName](QSqlRecord& record) {
                                return modLongBinary::FileBlob(record, QStringLiteral("CreatImage"),
                                                               strTargetFileName, kOpen);
                            });
    } catch (const DatabaseError&) {
        return false;
    }
}

bool clsProgressData::SavePictureNewFile(QSqlDatabase cnCon, qint32 lngImage_PK,
                                         const QString& strSourceFileName,
                                         AnnotationControl& nxpSource) {
    return saveImageRow(cnCon, lngImage_PK, nxpSource, [&strSourceFileName](QSqlRecord& record) {
        return modLongBinary::FileBlob(record, QStringLiteral("CreatImage"), strSourceFileName,
                                       kSave);
    });
}

// Returns -1, 0 or 1 as in showPeriodImage, with dTargetDate set to the chosen image's date.
int clsProgressData::GetPictureNewFirstPeriod(QSqlDatabase cnCon, qint32 lngCustomerPK,
                                              const QDate& dStartDate, const QDate& dEndDate,
                                              QDate& dTargetDate, ImageControl& ixpTarget,
                                              qint32& lngImageSize, AnnotationControl& nxpTarget,
                                              qint32& lngAnnotationSize) {
    return showPeriodImage(cnCon, lngCustomerPK, dStartDate, dEndDate, true, dTargetDate, ixpTarget,
                           lngImageSize, nxpTarget, lngAnnotationSize);
}

// Prefers the latest image in the period, then the earliest after it, then the latest before it.
int clsProgressData::GetPictureNewLastPeriod(QSqlDatabase cnCon, qint32 lngCustomerPK,
                                             const QDate& dStartDate, const QDate& dEndDate,
                                             QDate& dTargetDate, ImageControl& ixpTarget,
                                             qint32& lngImageSize, AnnotationControl& nxpTarget,
                                             qint32& lngAnnotationSize) {
    return showPeriodImage(cnCon, lngCustomerPK, dStartDate, dEndDate, false, dTargetDate,
                           ixpTarget, lngImageSize, nxpTarget, lngAnnotationSize);
}

// ==============================================================================================
// History lists

bool clsProgressData::GetTreatInfoByCustomerPKDate(QSqlDatabase cnCon, qint32 lngCustomerPK,
                                                   const QDate& dStart, const QDate& dEnd,
                                                   GridArray& xTreatInfo) {
    return buildHistory(cnCon, lngCustomerPK, dStart, dEnd, ListForm::Period, xTreatInfo);
}

bool clsProgressData::GetTreatSummaryByCustomerPKDate(QSqlDatabase cnCon, qint32 lngCustomerPK,
                                                      const QDate& dTxDate, GridArray& xTreatInfo) {
    // One day: start and end are the same, and the summary filter binds only start.
    return buildHistory(cnCon, lngCustomerPK, dTxDate, dTxDate, ListForm::Summary, xTreatInfo);
}

// ==============================================================================================
// Detail lists by query

int clsProgressData::GetTreatWithSubUsingSQL(QSqlDatabase cnCon, qint32 lngCustomerPK,
                                             const QDate& dTxDate, GridArray& xDetail,
                                             QList<GridArray>& xSubDetail) {
    // xDetail is emptied to 14 columns at once, so it is empty even when the query fails.
    xDetail = GridArray(0, 14);
    // The sub-row tables are built aside and handed over only when items were found.
    QList<GridArray> subTables;
    // Each sub table is appended together with its xDetail row, so subTables[current] always
    // belongs to the current item.
    int current = -1;
    const int result = readDay(
        cnCon, lngCustomerPK, dTxDate, kDayFilter,
        QStringLiteral("ORDER BY (Detail.InsuYes<>0) DESC, Detail.Detail_PK, "
                       "SubDetail.SubDetail_PK"),
        [&](const JoinedRow& row, bool opens) {
            if (opens) {
                current = xDetail.appendRow();
                fillItem(xDetail, current, row, false);
                // Columns 11 and 12 get the zero-prefixed text; column 13 gets the flag.
                setZeroPrefixed(xDetail, current, 11, row("ChimETCTag"));
                setZeroPrefixed(xDetail, current, 12, row("BoninPercent"));
                xDetail.setValue(current, 13, SqlUtil::flag(row("IsYakChim")));
                subTables.append(GridArray(0, 6));
            }
            GridArray& sub = subTables[current];
            const std::optional<int> isDrug = isDrugOf(row);
            // Herb rows fill columns 0–3 (name, weight, unit, hand) and blank 4–5. Point rows
            // blank 0–3 with weight 0 and fill 4–5. Rows with a blank name, or a Null or other
            // IsDrug, add nothing.
            if (isDrug == 1 && !isBlank(row("DrugName"))) {
                const int r = sub.appendRow();
                const QVariant weight = row("DrugWeight");
                sub.setValue(r, 0, SqlUtil::text(row("DrugName")));
                // A Null weight becomes 0.0. Any other weight goes through singleValue, so 0.1
                // reads as 0.1.
                sub.setValue(r, 1,
                             SqlUtil::isNull(weight) ? 0.0 : singleValue(SqlUtil::real(weight)));
                sub.setValue(r, 2, SqlUtil::text(row("DrugUnit")));
                sub.setValue(r, 3, SqlUtil::text(row("DrugHand")));
                sub.setValue(r, 4, QStringLiteral(""));
                sub.setValue(r, 5, QStringLiteral(""));
            } else if (isDrug == 2 && !isBlank(row("PointName"))) {
                const int r = sub.appendRow();
                sub.setValue(r, 0, QStringLiteral(""));
                sub.setValue(r, 1, 0);
                sub.setValue(r, 2, QStringLiteral(""));
                sub.setValue(r, 3, QStringLiteral(""));
                sub.setValue(r, 4, SqlUtil::text(row("PointName")));
                sub.setValue(r, 5, SqlUtil::text(row("PointBosa")));
            }
        });
    // Handed over only when items were found; on 0 or -1 the caller's xSubDetail is left as it was
    // while xDetail is already empty.
    if (result == 1)
        xSubDetail = subTables;
    return result;
}

int clsProgressData::GetTreatUsingSQLByCustomerPKDate(QSqlDatabase cnCon, qint32 lngCustomerPK,
                                                      const QDate& dTxDate, GridArray* xTreatInfo) {
    // The full list: non-insured items first, with bosa in the point pieces.
    return joinedTextList(cnCon, lngCustomerPK, dTxDate, xTreatInfo, false);
}

int clsProgressData::GetInsuTreatUsingSQLByCustomerPKDate(QSqlDatabase cnCon, qint32 lngCustomerPK,
                                                          const QDate& dTxDate,
                                                          GridArray* xTreatInfo) {
    // The insured-only list: ordered by InsuCode, with points shown without bosa.
    return joinedTextList(cnCon, lngCustomerPK, dTxDate, xTreatInfo, true);
}
