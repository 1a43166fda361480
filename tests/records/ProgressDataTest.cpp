/*
 * Tests clsProgressData's treatment records: one Detail row per treatment plus SubDetail rows for
 * herbs and points. In memory the sub rows are a six-column GridArray: 0 herb name, 1 weight, 2
 * unit, 4 point name, 5 PointBosa. AddProgress and AddProgressNewVersion write the Detail row and
 * its sub rows as one unit, and a failure leaves neither behind. GetProgress reads a record back
 * through many output parameters. The string helpers turn the point column into comma text and
 * back. GetDrugProgress2String, ExistProgress, GetSummaryTreatInfo and EditSubDetailPoint
 * summarise or edit stored visits. The fixture's add uses customer 7, serial C-7 and 2005-03-14
 * for every record.
 */
#include "platform/EdiError.h"
#include "records/RecordsFixture.h"
#include "records/clsProgressData.h"

#include <QDate>

namespace {

// A sub-detail list from rows of six cells.
GridArray subList(const QList<QVariantList>& rows) {
    // Short rows leave their remaining cells unset, and cells past the sixth are never copied.
    GridArray x(static_cast<int>(rows.size()), 6);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 6 && c < rows[r].size(); ++c)
            x.setValue(r, c, rows[r][c]);
    return x;
}

// Holds every GetProgress output. The starting values (-1, and true for yakChim) show which
// outputs a read actually overwrote.
struct Record {
    QString txItem, dxName, pxCode, pxName, doctor;
    int txCount = -1;
    float dayTu = -1;
    bool insuYes = false;
    int isDrug = -1;
    qint32 money = -1;
    GridArray sub;
    int chimTag = -1;
    int bonin = -1;
    bool yakChim = true;
};

Record read(QSqlDatabase db, qint32 key) {
    Record r;
    // The three trailing pointer arguments are the optional outputs for ChimETCTag, BoninPercent
    // and IsYakChim.
    clsProgressData::GetProgress(db, key, r.txItem, r.dxName, r.pxCode, r.pxName, r.txCount,
                                 r.dayTu, r.insuYes, r.isDrug, r.money, r.doctor, r.sub, &r.chimTag,
                                 &r.bonin, &r.yakChim);
    return r;
}

} // namespace

class ProgressData : public RecordsFixture {
protected:
    const QDate day{2005, 3, 14};

    bool add(const GridArray& sub, bool insuYes = true, int isDrug = 2,
             const QString& pxName = QStringLiteral("경혈침술"), qint32 money = 1200) {
        // The arguments after the sub list (1.5, 3, 20, true) land in DayTu, ChimETCTag,
        // BoninPercent and IsYakChim, as the read-back test shows.
        return clsProgressData::AddProgress(
            db(), 7, QStringLiteral("C-7"), day, QStringLiteral("10:30"), QStringLiteral("침"),
            QStringLiteral("요통"), QStringLiteral("40011"), pxName, 1, insuYes, false,
            QStringLiteral("김의사"), QStringLiteral("40011"), isDrug, money, sub, 1.5f, 3, 20,
            true);
    }
    qint32 lastDetail() {
        // Returns the newest Detail key, which relies on keys growing with each insert.
        return static_cast<qint32>(count(QStringLiteral("SELECT MAX(Detail_PK) FROM Detail")));
    }
};

TEST_F(ProgressData, WrittenRecordReadsBack) {
    ASSERT_TRUE(add(subList({{"", "", "", "", "합곡", "보"}, {"당귀", "04", "g", "", "", ""}})));
    const qint32 key = lastDetail();
    // The insured and done flags are stored as 1 and 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT Customer_PK, SN, TxDate, TxTime, InsuYes, InsuDone, "
                                  "ChimETCTag, BoninPercent, IsYakChim FROM Detail")),
              QStringList{"7|C-7|2005-03-14|10:30|1|0|3|20|1"});
    // Both sub rows carry the new Detail key and the customer. The herb weight "04" is stored as
    // the number 4, and the point row's blank weight as 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT Detail_PK, Customer_PK, DrugName, DrugWeight, PointName, "
                                  "PointBosa FROM SubDetail ORDER BY SubDetail_PK")),
              (QStringList{QStringLiteral("%1|7||0|합곡|보").arg(key),
                           QStringLiteral("%1|7|당귀|4||").arg(key)}));

    const Record r = read(db(), key);
    EXPECT_EQ(r.txItem, QStringLiteral("침"));
    EXPECT_EQ(r.dxName, QStringLiteral("요통"));
    EXPECT_EQ(r.pxName, QStringLiteral("경혈침술"));
    EXPECT_EQ(r.doctor, QStringLiteral("김의사"));
    EXPECT_EQ(r.txCount, 1);
    EXPECT_FLOAT_EQ(r.dayTu, 1.5f);
    EXPECT_TRUE(r.insuYes);
    EXPECT_EQ(r.isDrug, 2);
    EXPECT_EQ(r.money, 1200);
    EXPECT_EQ(r.chimTag, 3);
    EXPECT_EQ(r.bonin, 20);
    EXPECT_TRUE(r.yakChim);
    // Largest weight first; the weight comes back as "0" followed by its text.
    ASSERT_EQ(r.sub.rowCount(), 2);
    ASSERT_EQ(r.sub.colCount(), 6);
    // The herb, written second, comes back first.
    EXPECT_EQ(r.sub.text(0, 0), QStringLiteral("당귀"));
    EXPECT_EQ(r.sub.text(0, 1), QStringLiteral("04"));
    EXPECT_EQ(r.sub.text(0, 2), QStringLiteral("g"));
    EXPECT_EQ(r.sub.text(1, 1), QStringLiteral("00"));
    EXPECT_EQ(r.sub.text(1, 4), QStringLiteral("합곡"));
    EXPECT_EQ(r.sub.text(1, 5), QStringLiteral("보"));
}

TEST_F(ProgressData, HerbQuantityCells) {
    struct Case {
        QVariant cell;
        double stored;
        const char* readBack;
    };
    // Each cell is parsed as a number before it is stored: ".5" gives 0.5, and empty or null gives
    // 0. The read-back text is "0" followed by the stored number's text, so 3.5 reads as "03.5"
    // and 0 reads as "00".
    const Case cases[] = {
        {QStringLiteral("04"), 4.0, "04"},
        {QStringLiteral("4"), 4.0, "04"},
        {QStringLiteral("3.5"), 3.5, "03.5"},
        {QStringLiteral(""), 0.0, "00"},
        {QVariant(), 0.0, "00"},
        {QVariant(2.25), 2.25, "02.25"},
        {QStringLiteral(".5"), 0.5, "00.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell.toString().toStdString());
        // Clearing SubDetail keeps exactly one sub row, so the scalar query reads the row just
        // added.
        run(QStringLiteral("DELETE FROM SubDetail"));
        ASSERT_TRUE(add(subList({{"감초", c.cell, "g", "", "", ""}})));
        EXPECT_DOUBLE_EQ(
            SqlUtil::scalar(db(), QStringLiteral("SELECT DrugWeight FROM SubDetail")).toDouble(),
            c.stored);
        EXPECT_EQ(read(db(), lastDetail()).sub.text(0, 1), QString::fromLatin1(c.readBack));
    }
    // A weight never written reads back as the bare "0".
    run(QStringLiteral("UPDATE SubDetail SET DrugWeight=NULL"));
    EXPECT_EQ(read(db(), lastDetail()).sub.text(0, 1), QStringLiteral("0"));
}

TEST_F(ProgressData, EmptyListWritesTheDetailRowAlone) {
    // A zero-row list writes only the Detail row. Reading it back gives an empty six-column grid
    // whose upperRow is -1.
    ASSERT_TRUE(add(GridArray(0, 6)));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Detail")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SubDetail")), 0);
    const Record r = read(db(), lastDetail());
    EXPECT_EQ(r.sub.upperRow(), -1);
    EXPECT_EQ(r.sub.colCount(), 6);
}

TEST_F(ProgressData, FailedAddProgressLeavesNoRow) {
    ASSERT_TRUE(add(subList({{"감초", "2", "g", "", "", ""}})));
    const QStringList before = snapshot({QStringLiteral("Detail"), QStringLiteral("SubDetail")});

    // A quantity that is not a number.
    EXPECT_FALSE(add(subList({{"당귀", "4", "g", "", "", ""}, {"감초", "two", "g", "", "", ""}})));
    // The non-number on the second row fails the whole add, including the Detail row and the first
    // sub row.
    EXPECT_EQ(snapshot({QStringLiteral("Detail"), QStringLiteral("SubDetail")}), before);

    // The database refusing the second sub row.
    failOn(QStringLiteral("SubDetail"), QStringLiteral("INSERT"),
           QStringLiteral("NEW.DrugName='부자'"));
    // The refused second sub row likewise undoes the Detail row and the first sub row.
    EXPECT_FALSE(add(subList({{"당귀", "4", "g", "", "", ""}, {"부자", "1", "g", "", "", ""}})));
    EXPECT_EQ(snapshot({QStringLiteral("Detail"), QStringLiteral("SubDetail")}), before);

    // A list too narrow to hold the six columns.
    EXPECT_FALSE(add(GridArray(1, 3)));
    EXPECT_EQ(snapshot({QStringLiteral("Detail"), QStringLiteral("SubDetail")}), before);
}

TEST_F(ProgressData, NewVersionWritesPrescriptionColumnsAllOrNothing) {
    const GridArray herbs =
        subList({{"당귀", "8", "g", "", "", ""}, {"감초", "4", "g", "", "", ""}});
    // This variant returns the new Detail key instead of a bool. Its extra arguments fill ChupSu,
    // PakSu, Weight, ETCNote, EatDirection and the two print notes, and the quote in the last note
    // is stored as given.
    const qint32 key = clsProgressData::AddProgressNewVersion(
        db(), 9, QStringLiteral("C-9"), QDate(2005, 3, 2), QStringLiteral("09:00"),
        QStringLiteral("탕약"), QStringLiteral("감기"), QStringLiteral("B1"),
        QStringLiteral("쌍화탕"), 10, false, false, QStringLiteral("이의사"), QStringLiteral(""), 1,
        150000, herbs, 2.0f, 20, 30, 120, QStringLiteral("식후"), QStringLiteral("하루 세 번"),
        QStringLiteral("메모1"), QStringLiteral("메모'2"));
    ASSERT_GT(key, 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT Detail_PK, ChupSu, PakSu, Weight, ETCNote, EatDirection, "
                                  "PrintNote1, PrintNote2 FROM Detail")),
              QStringList{QStringLiteral("%1|20|30|120|식후|하루 세 번|메모1|메모'2").arg(key)});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SubDetail WHERE Detail_PK=?"), {key}), 2);

    const QStringList before = snapshot({QStringLiteral("Detail"), QStringLiteral("SubDetail")});
    failOn(QStringLiteral("SubDetail"), QStringLiteral("INSERT"),
           QStringLiteral("NEW.DrugName='감초'"));
    // The refused second herb turns the whole call into -1 and leaves both tables as they were.
    EXPECT_EQ(clsProgressData::AddProgressNewVersion(db(), 9, QStringLiteral("C-9"),
                                                     QDate(2005, 3, 3), QString(), QString(),
                                                     QString(), QString(), QString(), 10, false,
                                                     false, QString(), QString(), 1, 0, herbs),
              -1);
    EXPECT_EQ(snapshot({QStringLiteral("Detail"), QStringLiteral("SubDetail")}), before);
}

TEST_F(ProgressData, EmptyColumnsReadAsZeroAndMissingRowsThrow) {
    // Every numeric column is NULL except InsuYes and TxMoney.
    const qint64 key = insert(QStringLiteral("INSERT INTO Detail (Customer_PK, TxDate, InsuYes, "
                                             "TxMoney, TxCount, DayTu, IsDrug, ChimETCTag, "
                                             "BoninPercent, IsYakChim) VALUES (1, '2005-03-01', 0, "
                                             "500, NULL, NULL, NULL, NULL, NULL, NULL)"));
    Record r = read(db(), static_cast<qint32>(key));
    EXPECT_EQ(r.txItem, QString());
    // NULL counts, dose, tags and share read back as 0, and a NULL IsYakChim reads back as false.
    EXPECT_EQ(r.txCount, 0);
    EXPECT_EQ(r.dayTu, 0.0f);
    EXPECT_FALSE(r.insuYes);
    EXPECT_EQ(r.isDrug, 0);
    EXPECT_EQ(r.chimTag, 0);
    EXPECT_EQ(r.bonin, 0);
    EXPECT_FALSE(r.yakChim);

    // A key with no Detail row throws DatabaseError.
    EXPECT_THROW(read(db(), 999), DatabaseError);

    // An empty InsuYes is an error; what was read before it stays in the outputs.
    run(QStringLiteral("UPDATE Detail SET InsuYes=NULL, TxItem='침'"));
    Record partial;
    EXPECT_THROW(clsProgressData::GetProgress(
                     db(), static_cast<qint32>(key), partial.txItem, partial.dxName, partial.pxCode,
                     partial.pxName, partial.txCount, partial.dayTu, partial.insuYes,
                     partial.isDrug, partial.money, partial.doctor, partial.sub),
                 DatabaseError);
    // The text output set before the failure holds the new TxItem, while money, read after
    // InsuYes, keeps its -1 sentinel.
    EXPECT_EQ(partial.txItem, QStringLiteral("침"));
    EXPECT_EQ(partial.money, -1);

    run(QStringLiteral("UPDATE Detail SET InsuYes=1, TxMoney=NULL"));
    // A NULL TxMoney also throws, unlike the NULL numeric columns above.
    EXPECT_THROW(read(db(), static_cast<qint32>(key)), DatabaseError);
}

TEST_F(ProgressData, PointListToText) {
    struct Case {
        QStringList names;
        const char* text;
    };
    // Column 4 cells are joined with commas as they are, untrimmed and with empty cells included.
    // The return value is the row count.
    const Case cases[] = {
        {{}, ""},
        {{"A", "B", "C"}, "A,B,C"},
        {{"합곡"}, "합곡"},
        {{" A ", ""}, " A ,"},
    };
    for (const Case& c : cases) {
        GridArray x(static_cast<int>(c.names.size()), 6);
        for (int r = 0; r < c.names.size(); ++r)
            x.setValue(r, 4, c.names[r]);
        QString text = QStringLiteral("old");
        EXPECT_EQ(clsProgressData::XPointSubDetail2String(x, text), c.names.size());
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
}

TEST_F(ProgressData, TextToPointList) {
    struct Case {
        const char* text;
        QStringList names;
    };
    // Splitting trims the whole text and each piece, and it keeps empty pieces between commas or
    // after a trailing comma. Blank text yields no rows. Each row gets weight 0 (not null) and
    // blank herb and PointBosa cells.
    const Case cases[] = {
        {"", {}},
        {"    ", {}},
        {"A", {"A"}},
        {"  합곡 ,  족삼리  ", {"합곡", "족삼리"}},
        {"A,,B", {"A", "", "B"}},
        {"A,", {"A", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The 3x2 starting grid is replaced by a six-column grid with one row per piece.
        GridArray x(3, 2);
        EXPECT_EQ(clsProgressData::String2XPointSubDetail(QString::fromUtf8(c.text), x),
                  c.names.size());
        ASSERT_EQ(x.rowCount(), c.names.size());
        EXPECT_EQ(x.colCount(), 6);
        for (int r = 0; r < x.rowCount(); ++r) {
            EXPECT_EQ(x.text(r, 4), c.names[r]);
            EXPECT_EQ(x.value(r, 1).toInt(), 0);
            EXPECT_FALSE(x.value(r, 1).isNull());
            EXPECT_EQ(x.text(r, 0), QString());
            EXPECT_EQ(x.text(r, 5), QString());
        }
    }
    // Round trip: the text made from the list is the trimmed text.
    GridArray x;
    QString text;
    clsProgressData::String2XPointSubDetail(QStringLiteral(" A,,B "), x);
    EXPECT_EQ(clsProgressData::XPointSubDetail2String(x, text), 3);
    EXPECT_EQ(text, QStringLiteral("A,,B"));
}

TEST_F(ProgressData, PointListOfATooNarrowListThrows) {
    QString text;
    // A list without a column 4 throws RangeError instead of returning a count.
    EXPECT_THROW(clsProgressData::XPointSubDetail2String(GridArray(1, 3), text), RangeError);
}

TEST_F(ProgressData, DrugSummary) {
    // Builds n herbs with weights from 10 grams down to 11-n grams.
    const auto herbs = [](int n) {
        QList<QVariantList> rows;
        for (int i = 0; i < n; ++i)
            rows << QVariantList{
                QStringLiteral("약%1").arg(i + 1), QString::number(10 - i), "g", "", "", ""};
        return subList(rows);
    };
    // Four uninsured drug records with different money values, one insured drug record, and one
    // record of kind 2 that is not a drug.
    ASSERT_TRUE(add(herbs(5), false, 1, QStringLiteral("쌍화탕"), 1234567));
    ASSERT_TRUE(add(herbs(4), false, 1, QStringLiteral("보중탕"), 0));
    ASSERT_TRUE(add(herbs(2), true, 1, QStringLiteral("보험한약"), 5000));
    ASSERT_TRUE(
        add(subList({{"반하", ".5", "돈", "", "", ""}}), false, 1, QStringLiteral("소량"), 800));
    ASSERT_TRUE(add(herbs(1), false, 2)); // not a drug item
    QString drug;
    QString doctor = QStringLiteral("before");
    ASSERT_TRUE(clsProgressData::GetDrugProgress2String(db(), 7, day, drug, doctor));
    // Each drug record becomes a header line. Uninsured headers show money with thousands
    // separators, and 0 money shows as an empty amount; insured headers show no money and list no
    // herbs. Herbs follow four per tab-indented CRLF line, each weight keeping its written text
    // such as ".5". The doctor output takes the records' doctor.
    EXPECT_EQ(drug, QStringLiteral("일반진료 : 쌍화탕(1일분/1,234,567원)\r\n"
                                   "\t(약1:10g)\t(약2:9g)\t(약3:8g)\t(약4:7g)\r\n"
                                   "\t(약5:6g)\r\n"
                                   "일반진료 : 보중탕(1일분/원)\r\n"
                                   "\t(약1:10g)\t(약2:9g)\t(약3:8g)\t(약4:7g)\r\n"
                                   "보험처방 : 보험한약(1일분)\r\n"
                                   "일반진료 : 소량(1일분/800원)\r\n"
                                   "\t(반하:.5돈)\r\n"));
    EXPECT_EQ(doctor, QStringLiteral("김의사"));

    doctor = QStringLiteral("kept");
    // A day without drug records gives empty text and leaves the doctor unchanged.
    ASSERT_TRUE(clsProgressData::GetDrugProgress2String(db(), 7, day.addDays(1), drug, doctor));
    EXPECT_EQ(drug, QString());
    EXPECT_EQ(doctor, QStringLiteral("kept"));
}

TEST_F(ProgressData, CountsSummaryAndPointRename) {
    ASSERT_TRUE(add(GridArray(0, 6)));
    ASSERT_TRUE(add(subList({{"", "", "", "", "합곡", ""}, {"", "", "", "", "곡지", ""}})));
    // ExistProgress counts the patient's Detail rows on the day. An invalid connection yields 0
    // rather than throwing.
    EXPECT_EQ(clsProgressData::ExistProgress(db(), 7, day), 2);
    EXPECT_EQ(clsProgressData::ExistProgress(db(), 7, day.addDays(1)), 0);
    EXPECT_EQ(clsProgressData::ExistProgress(db(), 8, day), 0);

    insert(QStringLiteral("INSERT INTO Detail (Customer_PK, SN, TxDate, DxName, InsuYes, TxMoney) "
                          "VALUES (7, 'C-7', '2005-01-09', '요통', 1, 0)"));
    // The format is first date / last date / count padded to five characters. Three matching rows
    // fall on two dates and give 2.
    EXPECT_EQ(
        clsProgressData::GetSummaryTreatInfo(db(), QStringLiteral("C-7"), QStringLiteral("요통")),
        QStringLiteral("2005-01-09 / 2005-03-14 /     2회"));
    // A serial with no records gives an empty string, and the quote in it does not break the
    // query.
    EXPECT_EQ(
        clsProgressData::GetSummaryTreatInfo(db(), QStringLiteral("X'1"), QStringLiteral("요통")),
        QString());

    // The key one below the newest is the second add, whose two point rows are both renamed. The
    // result 0 means success, and the quote in the new name is stored intact.
    const qint32 key = lastDetail() - 1;
    EXPECT_EQ(clsProgressData::EditSubDetailPoint(db(), key, QStringLiteral("O'Point")), 0);
    EXPECT_EQ(
        rows(QStringLiteral("SELECT DISTINCT PointName FROM SubDetail WHERE Detail_PK=?"), {key}),
        QStringList{"O'Point"});
    run(QStringLiteral("DROP TABLE SubDetail"));
    // With SubDetail gone the rename throws instead of returning a code.
    EXPECT_THROW(clsProgressData::EditSubDetailPoint(db(), key, QStringLiteral("x")),
                 DatabaseError);
    EXPECT_EQ(clsProgressData::ExistProgress(QSqlDatabase(), 7, day), 0);
}
