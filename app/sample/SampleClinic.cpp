/*
 * Generates a sample clinic for one claim month from a seed and writes it as the four SQLite
 * databases the host opens, optionally with a MAININIT.INI identity file. SampleClinic::run parses
 * and range-checks the options; write() validates them, has a Generator draw every patient and
 * then every patient's visits, and fills one database per bundled schema script inside a temporary
 * folder before moving the four files into the clinic folder. Each visit's lines are priced from
 * the fee tables in this file, and calculate() works out the receipt money written beside them.
 * Patients, visits and lines all draw from one Random engine in a fixed order, so moving, adding
 * or dropping a draw changes every later value for a seed; the identity uses a stream of its own.
 * TableFill writes each table in its own transaction through one prepared INSERT.
 */
#include "SampleClinic.h"

#include "platform/BundledDatabases.h"
#include "platform/Cp949.h"
#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Random numbers. std::mt19937's output is fixed by the standard; the distributions of the
// standard library are not, so the few needed here are written out.
class Random {
public:
    // The seed goes straight into the engine, so for one seed the whole sequence of draws is
    // fixed.
    explicit Random(std::uint32_t seed) : m_engine(seed) {}

    // Uniform in [lo, hi], without modulo bias.
    int range(int lo, int hi) {
        // hi - lo + 1 in unsigned arithmetic: [0, 99] gives a span of 100. Callers pass lo no
        // greater than hi.
        const std::uint32_t span = static_cast<std::uint32_t>(hi - lo) + 1u;
        // (2^32 - span) % span equals 2^32 mod span: for a span of 100 that is 4,294,967,296 mod
        // 100 = 96.
        const std::uint32_t threshold = (0u - span) % span;
        std::uint32_t v = 0;
        // Raw values below the threshold are drawn again, leaving a count of accepted values that
        // is an exact multiple of span (4,294,967,200 for a span of 100), so v % span meets each
        // residue equally often.
        do {
            v = static_cast<std::uint32_t>(m_engine());
        } while (v < threshold);
        return lo + static_cast<int>(v % span);
    }
    // True for percent of the 100 outcomes 0 to 99: chance(0) is never true, chance(100) always
    // is.
    bool chance(int percent) { return range(0, 99) < percent; }
    // Uniform index from 0 to size - 1; items must not be empty.
    template <typename T> const T& pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(range(0, static_cast<int>(items.size()) - 1))];
    }
    // One draw per character, so digits(5) advances the engine five times; the result may begin
    // with zero.
    QString digits(int count) {
        QString s;
        for (int i = 0; i < count; ++i)
            s += QChar(u'0' + range(0, 9));
        return s;
    }

private:
    // The only state of the class: every call advances it, so the order of calls decides every
    // later value.
    std::mt19937 m_engine;
};

// ---------------------------------------------------------------------------------------------
// Money rounding of the clinic product's fee calculator.
qint64 roundWon(double v) {
    // Half away from zero: 2.5 becomes 3 and -2.5 becomes -3, by rounding the magnitude and
    // putting the sign back.
    return v < 0 ? -static_cast<qint64>(std::floor(-v + 0.5))
                 : static_cast<qint64>(std::floor(v + 0.5));
}
// Drops the units toward zero: 15,678 becomes 15,670 and -15 becomes -10.
qint64 cut10(double v) {
    return static_cast<qint64>(std::trunc(v / 10.0)) * 10;
}
// Nearest 10 won, halves away from zero: 4,025 gives 402.5, rounded to 403, so 4,030.
qint64 round10(double v) {
    return roundWon(v / 10.0) * 10;
}

// Yearly price bands from 2000 to 2010, both ends of each year included; prices rise by 2.5 per
// cent a year from the 2005 level.
constexpr int kFirstPriceYear = 2000;
// The price tables below hold a row for every year from kFirstPriceYear to this one; write()
// accepts claim months from 2001-01 to 2010-12, so the month before a claim month always lies
// inside this range.
constexpr int kLastPriceYear = 2010;
// 2005 gives 1.0, 2000 gives 0.875 and 2010 gives 1.125.
double yearFactor(int year) {
    return 1.0 + 0.025 * (year - 2005);
}
// Rounded to 10 won: a base of 9,450 in 2006 is 9,686.25, which round10 makes 9,690.
qint64 procedurePrice(int base2005, int year) {
    return round10(base2005 * yearFactor(year));
}
// Nearest half won: 1,234.3 becomes 1,234.5 and 1,234.2 becomes 1,234.0.
double drugPrice(double base2005, int year) {
    return std::round(base2005 * yearFactor(year) * 2.0) / 2.0;
}

// ---------------------------------------------------------------------------------------------
// Reference data: the fee schedule of an imagined year, the clinic's own codes.

struct Disease {
    const char16_t* name;
    const char* code;
    const char16_t* hanja;
    const char* subject; // 진료과목 "80" to "88"
    // Flags written as they stand into the AnWa to TuJa columns of InsuDisease; InsuDiseaseOld
    // takes the first five and 0 for TuJa.
    int anWa, biGang, bokGang, kwanJeol, chukChu, tuJa;
    const char16_t* sangHae;        // external cause for injuries, else empty
    // The first of these lead a visit's acupuncture points; all of them are written one-based with
    // Id 1 in the disease-to-point tables.
    std::vector<int> points;        // indices into kPoints
    std::vector<const char*> drugs; // B or C codes fitting the disease
};

// An acupuncture point; its position in kPoints plus one is the Point_PK and PointNo written to
// the point tables.
struct Point {
    const char16_t* name;
    const char* code;
    int part; // 1 head and neck, 2 arm, 3 trunk, 4 leg
};

// Disease::points and Line::points hold indices into this vector, so entries must keep their
// order.
const std::vector<Point> kPoints = {
    {u"합곡", "LI04", 2},   {u"곡지", "LI11", 2},   {u"견우", "LI15", 2},   {u"족삼리", "ST36", 4},
    {u"내정", "ST44", 4},   {u"삼음교", "SP06", 4}, {u"음릉천", "SP09", 4}, {u"신문", "HT07", 2},
    {u"후계", "SI03", 2},   {u"천종", "SI11", 3},   {u"위중", "BL40", 4},   {u"곤륜", "BL60", 4},
    {u"신수", "BL23", 3},   {u"대장수", "BL25", 3}, {u"태계", "KI03", 4},   {u"내관", "PC06", 2},
    {u"외관", "TE05", 2},   {u"풍지", "GB20", 1},   {u"견정", "GB21", 3},   {u"양릉천", "GB34", 4},
    {u"현종", "GB39", 4},   {u"태충", "LR03", 4},   {u"백회", "GV20", 1},   {u"대추", "GV14", 3},
    {u"요양관", "GV03", 3}, {u"중완", "CV12", 3},   {u"관원", "CV04", 3},   {u"인당", "EXHN3", 1},
    {u"태양", "EXHN5", 1},  {u"영향", "LI20", 1},   {u"지창", "ST04", 1},   {u"협거", "ST06", 1},
};
// Indexed by Point::part: entry 0 is never used and entries 1 to 4 name the parts written to the
// 구분 column.
const char16_t* const kPartNames[] = {u"", u"두경부", u"상지", u"체간", u"하지"};

// clang-format off
const std::vector<Disease> kDiseases = {
    // name, code, hanja, subject, 안와 비강 복강 관절 척추 두자, external cause, points, drugs
    {u"요통", "M5456", u"腰痛", "85", 0, 0, 0, 0, 1, 0, u"", {12, 13, 10, 11, 24, 19}, {"B0105", "C2", "C4"}},
    {u"경항통", "M5422", u"頸項痛", "85", 0, 0, 0, 0, 1, 0, u"", {17, 18, 23, 8, 0, 20}, {"B0101", "C1"}},
    {u"견비통", "M7581", u"肩臂痛", "85", 0, 0, 0, 1, 0, 0, u"", {2, 18, 9, 1, 0, 16}, {"B0102", "C6"}},
    {u"슬관절통", "M2556", u"膝關節痛", "85", 0, 0, 0, 1, 0, 0, u"", {3, 19, 6, 5, 10, 14}, {"B0102", "B0107"}},
    {u"요추염좌", "S335", u"腰椎捻挫", "86", 0, 0, 0, 0, 1, 0, u"X", {12, 13, 10, 24, 11}, {"B0105", "C4"}},
    {u"경추염좌", "S134", u"頸椎捻挫", "86", 0, 0, 0, 0, 1, 0, u"X", {17, 18, 23, 8}, {"B0101"}},
    {u"족관절염좌", "S934", u"足關節捻挫", "86", 0, 0, 0, 1, 0, 0, u"W", {11, 14, 19, 20, 3}, {"B0102"}},
    {u"두통", "R51", u"頭痛", "80", 0, 0, 0, 0, 0, 0, u"", {22, 17, 28, 0, 21}, {"B0109", "B0101"}},
    {u"소화불량", "K30", u"消化不良", "80", 0, 0, 1, 0, 0, 0, u"", {25, 3, 15, 5}, {"B0103", "B0106", "C5"}},
    {u"감기", "J00", u"感氣", "80", 0, 1, 0, 0, 0, 0, u"", {17, 0, 1, 23}, {"B0101", "B0104", "C3"}},
    {u"안면신경마비", "G510", u"顔面神經痲痺", "85", 1, 0, 0, 0, 0, 0, u"", {30, 31, 28, 0, 17}, {"B0107"}},
    {u"불면", "G470", u"不眠", "84", 0, 0, 0, 0, 0, 0, u"", {7, 15, 5, 22}, {"B0109"}},
    {u"월경통", "N946", u"月經痛", "81", 0, 0, 1, 0, 0, 0, u"", {5, 26, 21, 0}, {"B0108"}},
    {u"소아식욕부진", "R630", u"小兒食慾不振", "82", 0, 0, 1, 0, 0, 0, u"", {3, 25}, {"B0106", "B0107"}},
    {u"알레르기비염", "J303", u"過敏性鼻炎", "83", 0, 1, 0, 0, 0, 0, u"", {29, 27, 0, 1}, {"B0104", "C3"}},
    {u"태음인표한병", "U7011", u"太陰人表寒病", "87", 0, 0, 0, 0, 0, 0, u"", {17, 3, 0}, {"B0101"}},
    {u"중풍", "I639", u"中風", "88", 0, 0, 0, 0, 0, 0, u"", {22, 0, 1, 3, 21, 19}, {"B0107"}},
};
// clang-format on
// Indices of kDiseases by kind, for choosing a patient's problems.
const std::vector<int> kAdultDiseases = {0, 0, 0, 1, 1, 2,  2,  3,  3, 4,
                                         5, 6, 7, 8, 9, 10, 11, 14, 15};
// Indices into kDiseases; a repeated index, as in the adult and elder pools, makes that disease
// more likely under Random::pick.
const std::vector<int> kChildDiseases = {9, 13, 14, 8, 6};
const std::vector<int> kElderDiseases = {0, 0, 3, 3, 2, 1, 10, 16, 8, 11};
// Index of 월경통 in kDiseases. It is in none of the three pools; makePatient sets it as the main
// disease for some women aged 16 to 49.
constexpr int kMenstrualPain = 12;

struct Procedure {
    const char* code;
    const char16_t* name;      // fee-schedule name
    const char16_t* chartName; // name on the chart line
    const char16_t* item;      // chart heading
    int base2005;              // price of 2005 in won
    int isDrug;                // 2 acupuncture, 3 other
};

// clang-format off
const std::vector<Procedure> kProcedures = {
    {"10100", u"초진진찰료", u"초진진찰료", u"진찰", 9450, 3},
    {"1010001", u"초진진찰료(야간·공휴)", u"초진진찰료(야간)", u"진찰", 12290, 3},
    {"10200", u"재진진찰료", u"재진진찰료", u"진찰", 5650, 3},
    {"1020001", u"재진진찰료(야간·공휴)", u"재진진찰료(야간)", u"진찰", 7350, 3},
    {"16300", u"사회복지시설진찰료(의료급여)", u"사회복지시설진찰료", u"진찰", 7900, 3},
    {"16303", u"사회복지시설진찰료(건강보험)", u"사회복지시설진찰료", u"진찰", 8400, 3},
    {"40011", u"경혈침술", u"경혈침술", u"침술", 3220, 2},
    {"40012", u"경혈침술(2구역이상)", u"경혈침술", u"침술", 4210, 2},
    {"40021", u"경혈이체", u"경혈이체", u"침술", 5050, 2},
    {"40031", u"분구침술", u"분구침술", u"침술", 3650, 2},
    {"40041", u"침전기자극술", u"침전기자극술", u"침술", 2970, 2},
    {"40101", u"전자침술", u"전자침술", u"침술", 1930, 3},
    {"40300", u"간접구", u"간접구", u"뜸", 2060, 3},
    {"40301", u"직접구", u"직접구", u"뜸", 2500, 3},
    {"40310", u"건식부항", u"건식부항", u"부항", 2760, 3},
    {"40311", u"습식부항", u"습식부항", u"부항", 3930, 3},
    {"40400", u"경피적외선조사", u"적외선요법", u"물리요법", 890, 3},
    {"45010", u"온냉경락요법", u"온냉경락요법", u"물리요법", 1200, 3},
};
// clang-format on

const Procedure& procedure(const char* code) {
    for (const Procedure& p : kProcedures)
        if (qstrcmp(p.code, code) == 0)
            return p;
    // An unknown code falls back to the first entry; every code passed in this file is in the
    // table.
    return kProcedures.front();
}

struct Material {
    const char* code;
    const char16_t* name;
    int base2005;
};
// Only the first entry is put on visit lines, beside wet cupping; all three are written to
// TreatMaterial with yearly prices.
const std::vector<Material> kMaterials = {
    {"K0001", u"일회용부항컵", 420},
    {"K0002", u"일회용멸균침(100쌈)", 1800},
    {"K0003", u"뜸쑥(간접구용)", 150},
};

struct Extract {
    const char* code;
    const char16_t* name;
    double danga; // won per gram
    double ratio; // yield of the extract
};
// Looked up by code through extractIndex; the position of an entry is not stored anywhere.
const std::vector<Extract> kExtracts = {
    {"E0001", u"갈근", 38.5, 0.22},   {"E0002", u"마황", 52.0, 0.18},
    {"E0003", u"계지", 41.0, 0.12},   {"E0004", u"작약", 47.5, 0.20},
    {"E0005", u"감초", 44.0, 0.25},   {"E0006", u"생강", 30.0, 0.15},
    {"E0007", u"대조", 36.0, 0.40},   {"E0008", u"강활", 88.0, 0.16},
    {"E0009", u"방풍", 71.0, 0.19},   {"E0010", u"창출", 39.5, 0.17},
    {"E0011", u"세신", 96.0, 0.10},   {"E0012", u"천궁", 45.0, 0.21},
    {"E0013", u"백지", 40.0, 0.18},   {"E0014", u"생지황", 33.0, 0.45},
    {"E0015", u"황금", 58.0, 0.28},   {"E0016", u"반하", 64.0, 0.13},
    {"E0017", u"건강", 49.0, 0.14},   {"E0018", u"인삼", 120.0, 0.24},
    {"E0019", u"황련", 105.0, 0.16},  {"E0020", u"오미자", 77.0, 0.30},
    {"E0021", u"진피", 31.0, 0.26},   {"E0022", u"후박", 43.0, 0.15},
    {"E0023", u"길경", 42.5, 0.27},   {"E0024", u"지각", 35.0, 0.20},
    {"E0025", u"당귀", 61.0, 0.35},   {"E0026", u"복령", 37.0, 0.08},
    {"E0027", u"향부자", 34.0, 0.14}, {"E0028", u"사인", 99.0, 0.11},
    {"E0029", u"황기", 46.0, 0.23},   {"E0030", u"백출", 48.0, 0.21},
    {"E0031", u"승마", 55.0, 0.17},   {"E0032", u"시호", 82.0, 0.19},
    {"E0033", u"숙지황", 52.5, 0.50},
};
// Linear search by code; an unknown code gives 0, the first extract.
int extractIndex(const char* code) {
    for (std::size_t i = 0; i < kExtracts.size(); ++i)
        if (qstrcmp(kExtracts[i].code, code) == 0)
            return static_cast<int>(i);
    return 0;
}

struct DoseLine {
    const char* exCode;
    double ilTu; // grams per dose; 0 or less removes the extract from a base prescription
};
struct BasePrescription {
    const char* code;
    const char16_t* name;
    std::vector<DoseLine> lines;
};
// clang-format off
const std::vector<BasePrescription> kBasePrescriptions = {
    {"B0101", u"갈근탕", {{"E0001", 2.0}, {"E0002", 1.5}, {"E0003", 1.0}, {"E0004", 1.0},
                          {"E0005", 0.5}, {"E0006", 0.5}, {"E0007", 1.0}}},
    {"B0102", u"구미강활탕", {{"E0008", 1.5}, {"E0009", 1.5}, {"E0010", 1.5}, {"E0011", 0.5},
                              {"E0012", 1.0}, {"E0013", 1.0}, {"E0014", 1.0}, {"E0015", 1.0},
                              {"E0005", 0.5}}},
    {"B0103", u"반하사심탕", {{"E0016", 2.0}, {"E0015", 1.0}, {"E0017", 1.0}, {"E0018", 1.0},
                              {"E0005", 1.0}, {"E0019", 0.5}, {"E0007", 1.0}}},
    {"B0104", u"소청룡탕", {{"E0002", 1.0}, {"E0004", 1.0}, {"E0011", 0.5}, {"E0017", 1.0},
                            {"E0005", 1.0}, {"E0003", 1.0}, {"E0020", 1.0}, {"E0016", 1.5}}},
    {"B0105", u"오적산", {{"E0010", 1.5}, {"E0002", 0.5}, {"E0021", 0.5}, {"E0022", 0.5},
                          {"E0023", 0.5}, {"E0024", 0.5}, {"E0025", 0.5}, {"E0017", 0.5},
                          {"E0004", 0.5}, {"E0026", 0.5}, {"E0012", 0.5}, {"E0013", 0.5},
                          {"E0016", 0.5}, {"E0003", 0.5}, {"E0005", 0.5}}},
    {"B0106", u"향사평위산", {{"E0010", 2.0}, {"E0021", 1.5}, {"E0022", 1.0}, {"E0027", 1.0},
                              {"E0028", 0.5}, {"E0005", 0.5}}},
    {"B0107", u"보중익기탕", {{"E0029", 1.5}, {"E0018", 1.0}, {"E0030", 1.0}, {"E0005", 1.0},
                              {"E0025", 0.5}, {"E0021", 0.5}, {"E0031", 0.3}, {"E0032", 0.3}}},
    {"B0108", u"쌍화탕", {{"E0004", 2.5}, {"E0033", 1.0}, {"E0029", 1.0}, {"E0025", 1.0},
                          {"E0012", 1.0}, {"E0003", 0.8}, {"E0005", 0.8}}},
    {"B0109", u"소시호탕", {{"E0032", 2.0}, {"E0015", 1.0}, {"E0018", 1.0}, {"E0016", 1.0},
                            {"E0005", 0.5}, {"E0006", 0.5}, {"E0007", 0.5}}},
};
// clang-format on
const BasePrescription* basePrescription(const char* code) {
    // Null for an unknown code. clinicPrescriptionPrice takes that as a base price of 0; the
    // callers that dereference the result pass only codes of this table.
    for (const BasePrescription& b : kBasePrescriptions)
        if (qstrcmp(b.code, code) == 0)
            return &b;
    return nullptr;
}
double doseCost(const std::vector<DoseLine>& lines) {
    double sum = 0;
    for (const DoseLine& l : lines)
        if (l.ilTu > 0)
            sum += kExtracts[static_cast<std::size_t>(extractIndex(l.exCode))].danga * l.ilTu;
    return sum;
}
// Price of one dose of a base prescription in 2005: the cost of its extracts, in half won.
double basePrice2005(const BasePrescription& b) {
    // For B0101 the seven lines cost 77 + 78 + 41 + 47.5 + 22 + 15 + 36 = 316.5, already a whole
    // half won.
    return std::round(doseCost(b.lines) * 2.0) / 2.0;
}

struct ClinicPrescription {
    const char16_t* name;
    const char* gubun; // "1" built on a base prescription
    const char* base;  // base prescription code for gubun "1"
    const char16_t* note;
    // Written only as the Invisible flag of UsPxMaster.
    bool invisible;
    // For gubun "1", changes to the base prescription, a line of 0 grams taking that extract out;
    // otherwise the whole prescription.
    std::vector<DoseLine> lines;
};
// UsPxSerial 1, 2, ... in this order; a chart line names one as "C" and the serial.
// clang-format off
const std::vector<ClinicPrescription> kClinicPrescriptions = {
    {u"갈근탕가천궁백지", "1", "B0101", u"경항통, 두통에", false,
     {{"E0012", 1.0}, {"E0013", 1.0}, {"E0002", 0.0}}},
    {u"오적산가향부자", "1", "B0105", u"요통, 냉증에", false, {{"E0027", 1.5}}},
    {u"소청룡탕가길경", "1", "B0104", u"비염, 기침에", false, {{"E0023", 1.0}}},
    {u"요통방", "2", "", u"원내 처방", false,
     {{"E0025", 2.0}, {"E0012", 1.5}, {"E0004", 1.5}, {"E0033", 2.0}, {"E0005", 0.5}, {"E0026", 1.0}}},
    {u"소화방", "2", "", u"원내 처방", false,
     {{"E0010", 1.5}, {"E0021", 1.5}, {"E0022", 1.0}, {"E0028", 0.5}, {"E0005", 0.5}, {"E0016", 1.0}}},
    {u"견비통방", "2", "", u"원내 처방", false,
     {{"E0008", 1.5}, {"E0009", 1.0}, {"E0025", 1.0}, {"E0012", 1.0}, {"E0004", 1.0}, {"E0005", 0.5}}},
    {u"구요통방", "2", "", u"사용 중지", true, {{"E0025", 2.0}, {"E0012", 2.0}}},
};
// clang-format on
qint64 clinicPrescriptionPrice(const ClinicPrescription& p) {
    // Anything but gubun "1" is priced as the sum of its own lines, rounded to whole won.
    if (qstrcmp(p.gubun, "1") != 0)
        return roundWon(doseCost(p.lines));
    const BasePrescription* base = basePrescription(p.base);
    // The base is taken at its 2005 price and no yearly factor is applied afterwards, so a clinic
    // prescription costs the same in every year.
    double price = base ? basePrice2005(*base) : 0.0;
    // Positive grams add to the base; a line of 0 or fewer grams subtracts the base's whole amount
    // of that extract. The first clinic entry: 316.5 + 45 + 40 - 78 = 323.5, which rounds to 324.
    for (const DoseLine& l : p.lines) {
        const double danga = kExtracts[static_cast<std::size_t>(extractIndex(l.exCode))].danga;
        if (l.ilTu > 0) {
            price += danga * l.ilTu;
        } else if (base) {
            for (const DoseLine& b : base->lines)
                if (qstrcmp(b.exCode, l.exCode) == 0)
                    price -= danga * b.ilTu;
        }
    }
    return roundWon(price);
}

struct AnalogousCode {
    const char16_t* name;
    const char16_t* sanchul;
    // "1" makes calculate() put a J line naming this entry among the amounts that get no
    // surcharge.
    const char* gubun12;
    const char* hang;
    const char* mok;
    // The whole money of a J line, with no yearly factor.
    int danga;
    // makeVisit draws serials 1 to 3 only, so the fourth entry, the invisible one, reaches
    // t_JunYong but no visit line.
    bool invisible;
};
// JY_Serial 1, 2, ... in this order; a chart line names one as "J" and the serial.
const std::vector<AnalogousCode> kAnalogousCodes = {
    {u"경근간섭저주파요법", u"경근간섭저주파요법(한방물리요법 준용)", "2", "04", "99", 1800, false},
    {u"한방상담료", u"한방 의학적 상담(진찰료 준용)", "1", "01", "99", 2500, false},
    {u"안와부경혈침술", u"안와부 경혈침술(경혈침술 준용)", "2", "04", "01", 3500, false},
    {u"구형온열요법", u"온열요법(폐지)", "2", "04", "99", 900, true},
};

struct Uninsured {
    const char* code;
    const char16_t* name;
    const char16_t* item;
    // Bounds of a drawn fee, which is then rounded to 10 won.
    int minMoney, maxMoney;
    // 1 only for the last entry, which gets a recipe of herbs when drawn as care outside
    // insurance.
    int isDrug;
    bool yakChim;
};
// Codes starting with N: makeVisit makes every line with such a code uninsured, and writeMaster
// writes an empty InsuCode for it. A visit of uninsured care alone draws from the first three
// entries only.
const std::vector<Uninsured> kUninsured = {
    {"N101", u"약침술(봉약침)", u"약침", 8000, 15000, 3, true},
    {"N102", u"약침술(자하거)", u"약침", 10000, 20000, 3, true},
    {"N201", u"추나요법", u"추나", 15000, 30000, 3, false},
    {"N301", u"첩약", u"첩약", 150000, 250000, 1, false},
};

// Repeated entries are drawn proportionally more often by Random::pick.
const std::vector<const char16_t*> kFamilyNames = {
    u"김", u"김", u"김", u"이", u"이", u"박", u"박", u"최", u"정", u"강",
    u"조", u"윤", u"장", u"임", u"한", u"오", u"서", u"신", u"권", u"황",
    u"안", u"송", u"류", u"홍", u"전", u"고", u"문", u"양", u"손", u"배"};
const std::vector<const char16_t*> kMaleSyllables = {
    u"민", u"준", u"현", u"우", u"성", u"진", u"영", u"호", u"태", u"동",
    u"상", u"재", u"정", u"용", u"석", u"철", u"수", u"훈", u"기", u"종"};
const std::vector<const char16_t*> kFemaleSyllables = {
    u"지", u"수", u"은", u"영", u"미", u"혜", u"경", u"희", u"서", u"현",
    u"정", u"숙", u"연", u"주", u"아", u"선", u"민", u"윤", u"나", u"란"};
// Used for patients' addresses and, from the separate stream of mainInit, for the clinic's
// address.
const std::vector<const char16_t*> kDistricts = {
    u"서울특별시 종로구 혜화동",    u"서울특별시 관악구 봉천동", u"서울특별시 노원구 상계동",
    u"경기도 성남시 분당구 정자동", u"경기도 의정부시 가능동",   u"부산광역시 기장군 기장읍",
    u"광주광역시 서구 치평동",      u"충남 천안시 쌍용동"};
// Medical-aid authorities: seven-digit symbols and a few five-digit ones of the old form.
const std::vector<const char*> kAidSymbols = {"3000000", "3200000", "3400000", "3600000", "3820000",
                                              "4080000", "4280000", "4490000", "4700000", "11110"};
// Drawn only for patients aged 19 to 64; younger ones are students and older ones have no job.
const std::vector<const char16_t*> kJobs = {u"회사원", u"자영업", u"주부", u"학생",
                                            u"공무원", u"무직",   u"농업", u"교사"};
// The two empty entries leave about two insured patients in seven without a workplace; patients on
// medical aid get none.
const std::vector<const char16_t*> kWorkplaces = {
    u"", u"", u"한빛산업(주)", u"대한운수", u"서울시청", u"미래전자(주)", u"새마을금고"};
// Attached to about 15 per cent of visits and written to DetailComment.
const std::vector<const char16_t*> kChartNotes = {
    u"통증 호전 중",   u"야간 통증 호소", u"자세 교정 지도", u"온찜질 권유",
    u"음주 자제 권고", u"스트레칭 지도",  u"통증 변화 없음"};
// EDINote takes entries by index: 3 for the switcher, 4 for the 공상 patient, pk % 3 for some
// others.
const std::vector<const char16_t*> kClaimNotes = {u"타 요양기관 동시 진료 없음", u"교통사고 아님",
                                                  u"업무상 재해 아님", u"월중 자격 변동",
                                                  u"국가유공자 공상 처리"};
const std::vector<const char16_t*> kClinicNames = {u"청솔한의원", u"동의보감한의원",
                                                   u"늘푸른한의원", u"자연한의원", u"한결한의원"};
// Patients hold an index into this list; the name is written as MainDoctor and TxDoctor.
const std::vector<const char16_t*> kDoctors = {u"김태현", u"박소영"};

// ---------------------------------------------------------------------------------------------
// The clinic's people and visits.

enum class Archetype {
    // Every patient after the thirteen of kLeadingArchetypes is of this kind, with age, insurance
    // and habits all drawn.
    Random,
    Percent,  // health insurance, herbal extracts at every visit: percentage share ("1")
    Flat,     // health insurance, small visits: flat share ("2")
    Elder,    // 65 or older, small visits ("5")
    GongSang, // every insured visit put into 공상 ("6")
    // Medical aid classes 1 to 4, which choose the share rules of calculate().
    Aid1,
    Aid2,
    Aid3,
    Aid4,
    BothParts,    // health insurance with inpatient-rate lines, one visit with those only
    AidBothParts, // medical aid class 2 with inpatient-rate lines
    Night,        // several night visits
    Switcher,     // health insurance until mid-month, medical aid class 2 after
    FullPay,      // lines the patient pays in full, insured and not
};

struct Patient {
    // Customer_PK: position in the patient list plus one.
    int pk = 0;
    // sn is pk + 1000 padded to six digits: pk 1 gives 001001.
    QString sn, name, ssn1, ssn2;
    bool male = true;
    QDate birth;
    bool aid = false;
    int bohoClass = 0; // 1 to 4 under medical aid
    QString symbol, insuNo, owner, relation, workplace;
    QDate regDate;
    QString address, zip, tel, cell, job, constitution, bloodType;
    int doctor = 0;
    // 0 for no family; otherwise the pk of the family's first patient, shared by every member.
    int regFamily = 0;
    std::vector<int> diseases; // the first is the main disease
    Archetype kind = Archetype::Random;
    bool newEpisode = false; // first visit of this problem falls in the claim month
    // May have visits insured at the inpatient rates; only claim-month visits use it.
    bool ipart = false;
    int switchDay = 0; // medical aid from this day of the claim month
    // Only the first claim-month visit is put into 공상.
    bool gongSangOnce = false;
    // firstVisit may fall in the month before; lastVisit is the last claim-month visit, written as
    // the Customer's recent date.
    QDate firstVisit, lastVisit;
};

struct Line {
    QString item, dx, code, pxName;
    int count = 1;
    bool insured = true;
    // 1 herbal drug, 2 acupuncture, 3 other; calculate() puts insured drug lines among the amounts
    // without surcharge.
    int isDrug = 3;
    qint64 money = 0;
    double dayTu = 1.0;
    // Written as ChimETCTag: 9 to 19 on 40031 lines, now and then 1 to 8 on others, else 0.
    int chimTag = 0;
    // Patient share in per cent: 0 at the outpatient rates, 20 at the inpatient rates, 100 for
    // lines paid in full; calculate() sorts the lines by these three values.
    int bonin = 0;
    bool yakChim = false;
    std::vector<std::pair<int, QString>> points; // point index, 보사 mark
    std::vector<DoseLine> herbs;                 // decoction herbs, grams
    // Set only on a decoction outside insurance; a positive chupSu makes the Detail row carry
    // these recipe columns instead of nulls.
    int chupSu = 0, pakSu = 0, weight = 0;
    QString eatDirection;
};

// The Receipt columns of one visit: v fields for the outpatient-rate part, i fields for the
// inpatient-rate part; a part's total is its Bonin + CheongGu + Handicap.
struct ReceiptMoney {
    qint64 vBonin = 0, vCheongGu = 0, vHandicap = 0, vNotAdd = 0, vAdd = 0;
    qint64 iBonin = 0, iCheongGu = 0, iHandicap = 0, iNotAdd = 0, iAdd = 0;
    // Share-type codes of each part and of the visit; "0" means that part holds no insured money.
    QString vType = QStringLiteral("0"), iType = QStringLiteral("0"), type = QStringLiteral("0");
    // Money the patient pays outside the insured parts, rounded to 10 won.
    qint64 general = 0;
};

struct Visit {
    int patient = 0; // index into the patient list
    QDate date;
    // HH:MM: 18:00 to 21:50 at night, 09:10 to 12:50 on Sundays, otherwise 12:00.
    QString time;
    bool aid = false;
    int bohoClass = 0;
    bool gongSang = false;
    // False for visits of the month before, which are written but counted apart.
    bool claimMonth = true;
    QString comment;
    std::vector<Line> lines;
    ReceiptMoney money;
};

// The one date format written to every table.
QString isoDate(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Resident registration number: birth date, a digit for sex and century, five digits and the
// check digit of the registration rule.
void residentNumber(Random& rnd, const QDate& birth, bool male, QString& first, QString& second) {
    // yyMMdd: a birth on 1972-03-05 gives 720305.
    first = birth.toString(QStringLiteral("yyMMdd"));
    // 3 or 4 for births from 2000 on, otherwise 1 or 2, the odd digit for men.
    const int sexDigit = birth.year() >= 2000 ? (male ? 3 : 4) : (male ? 1 : 2);
    second = QString::number(sexDigit) + rnd.digits(5);
    const QString twelve = first + second;
    static const int weights[12] = {2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5};
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (twelve.at(i).unicode() - u'0') * weights[i];
    // The twelve digits weighted and summed: with a sum of 125, 125 % 11 is 4 and the check digit
    // is (11 - 4) % 10 = 7; remainders 0 and 1 give 1 and 0.
    second += QString::number((11 - sum % 11) % 10);
}

// Draws happen one statement at a time: the operands of one expression are evaluated in an
// order the language leaves open, and the same seed must give the same people everywhere.
QString personName(Random& rnd, bool male) {
    // One family name and two given-name syllables, which may repeat.
    const auto& syllables = male ? kMaleSyllables : kFemaleSyllables;
    QString name = QString::fromUtf16(rnd.pick(kFamilyNames));
    name += QString::fromUtf16(rnd.pick(syllables));
    name += QString::fromUtf16(rnd.pick(syllables));
    return name;
}

// One year less while that year's birthday is still ahead: born 1940-06-15, on 2005-03-10 the age
// is 64. A 29 February birthday counts on 28 February of a common year, since the day is clamped
// to the month's length.
int ageOn(const QDate& birth, const QDate& day) {
    int age = day.year() - birth.year();
    if (QDate(day.year(), birth.month(),
              std::min(birth.day(), QDate(day.year(), birth.month(), 1).daysInMonth())) > day)
        --age;
    return age;
}

// The share of a visit as the clinic product's fee calculator works it out from the lines.
ReceiptMoney calculate(const Visit& v, const Patient& p) {
    ReceiptMoney m;
    // Surcharge added to the surcharge-bearing amounts: 11 per cent under medical aid, 15 per cent
    // otherwise. It is a float, so the products below are float products.
    const float r = v.aid ? 0.11f : 0.15f;
    qint64 fpNotAdd = 0, fpAdd = 0, uninsured = 0;
    for (const Line& l : v.lines) {
        // For inpatient-rate and full-pay lines, only codes starting with 13 escape the surcharge.
        const bool startsWith13 = l.code.startsWith(QLatin1String("13"));
        // Insured outpatient-rate lines: drug lines and codes starting with 1 or K go to vNotAdd,
        // without surcharge; the rest go to vAdd.
        if (l.insured && l.bonin == 0) {
            bool notAdd = l.isDrug == 1 || l.code.startsWith(u'1') || l.code.startsWith(u'K');
            // A J line escapes the surcharge only when its serial names an analogous code of
            // gubun12 "1"; a serial outside the table lands in vAdd.
            if (!notAdd && l.code.startsWith(u'J')) {
                const int serial = l.code.mid(1).toInt();
                notAdd = serial >= 1 && serial <= static_cast<int>(kAnalogousCodes.size()) &&
                         qstrcmp(kAnalogousCodes[static_cast<std::size_t>(serial - 1)].gubun12,
                                 "1") == 0;
            }
            (notAdd ? m.vNotAdd : m.vAdd) += l.money;
        } else if (l.bonin == 20 && l.insured) {
            (startsWith13 ? m.iNotAdd : m.iAdd) += l.money;
        } else if (l.bonin == 100) {
            (startsWith13 ? fpNotAdd : fpAdd) += l.money;
        } else if (!l.insured && l.bonin == 0) {
            uninsured += l.money;
        }
    }
    // Full-pay lines with surcharge: fpAdd 2,500 at 15 per cent gives 2,875.
    const qint64 fpAddRatio = roundWon(static_cast<float>(fpAdd) * (1.0f + r));
    // Uninsured money plus full-pay money, rounded to 10 won; filled even when the visit holds no
    // insured money.
    m.general = round10(static_cast<double>(uninsured + fpNotAdd + fpAddRatio));
    // No insured money in either part: both types stay "0" and only general is set.
    if (m.vNotAdd + m.vAdd + m.iNotAdd + m.iAdd == 0)
        return m;

    if (m.vNotAdd + m.vAdd != 0) {
        // Surcharge on vAdd, rounded to won, plus vNotAdd, then units cut: vAdd 8,000 and vNotAdd
        // 5,650 at 15 per cent give 9,200 + 5,650 = 14,850.
        const qint64 total = cut10(
            static_cast<double>(roundWon(static_cast<float>(m.vAdd) * (1.0f + r)) + m.vNotAdd));
        if (!v.aid) {
            // The flat amounts step up for visits from 2001-07-01.
            const qint64 flat = v.date >= QDate(2001, 7, 1) ? 3000 : 2200;
            const qint64 flatOld = v.date >= QDate(2001, 7, 1) ? 1500 : 1200;
            // Above 15,000 the share is 30 per cent cut to 10 won (type "1"); at or below it a
            // flat amount, type "2" under 65 and "5" from 65. The 14,850 above is flat: 3,000
            // under 65 in 2005, leaving a vCheongGu of 11,850.
            if (total > 15000) {
                m.vBonin = cut10(static_cast<float>(total) * 0.30f);
                m.vType = QStringLiteral("1");
            } else if (ageOn(p.birth, v.date) < 65) {
                m.vBonin = flat;
                m.vType = QStringLiteral("2");
            } else {
                m.vBonin = flatOld;
                m.vType = QStringLiteral("5");
            }
        } else {
            // Class 1 pays nothing (type "3"); class 2 pays 1,500 (type "4"); class 3 pays 750
            // with another 750 as vHandicap (type "8"); class 4 and any other value pay nothing
            // (type "9").
            switch (v.bohoClass) {
            case 1:
                m.vType = QStringLiteral("3");
                break;
            case 2:
                m.vBonin = 1500;
                m.vType = QStringLiteral("4");
                break;
            case 3:
                m.vBonin = 750;
                m.vHandicap = 750;
                m.vType = QStringLiteral("8");
                break;
            default:
                m.vType = QStringLiteral("9");
                break;
            }
        }
        m.vCheongGu = total - m.vBonin - m.vHandicap;
    }
    if (m.iNotAdd + m.iAdd != 0) {
        // Worked out as for the outpatient-rate part: surcharge on iAdd, plus iNotAdd, units cut.
        const qint64 total = cut10(
            static_cast<double>(roundWon(static_cast<float>(m.iAdd) * (1.0f + r)) + m.iNotAdd));
        if (!v.aid) {
            // Health insurance pays 20 per cent of the inpatient-rate total, cut to 10 won.
            m.iBonin = cut10(static_cast<float>(total) * 0.20f);
            m.iType = QStringLiteral("1");
        } else {
            // Class 2 pays 15 per cent; for class 3 the same 15 per cent goes to iHandicap and the
            // patient pays nothing; classes 1 and 4 pay nothing.
            switch (v.bohoClass) {
            case 1:
                m.iType = QStringLiteral("3");
                break;
            case 2:
                m.iBonin = cut10(static_cast<float>(total) * 0.15f);
                m.iType = QStringLiteral("4");
                break;
            case 3:
                m.iHandicap = cut10(static_cast<float>(total) * 0.15f);
                m.iType = QStringLiteral("8");
                break;
            default:
                m.iType = QStringLiteral("9");
                break;
            }
        }
        m.iCheongGu = total - m.iBonin - m.iHandicap;
    }
    // The visit's type is the outpatient-rate part's when that part holds money, else the
    // inpatient-rate part's.
    m.type = m.vType == QLatin1String("0") ? m.iType : m.vType;

    if (v.gongSang && !v.aid) {
        // 공상: the insurer takes the whole insured money of each part.
        const qint64 vSum = m.vBonin + m.vCheongGu + m.vHandicap;
        const qint64 iSum = m.iBonin + m.iCheongGu + m.iHandicap;
        m.vBonin = m.vHandicap = m.iBonin = m.iHandicap = 0;
        m.vCheongGu = vSum;
        m.iCheongGu = iSum;
        m.vType = vSum != 0 ? QStringLiteral("6") : QStringLiteral("0");
        m.iType = iSum != 0 ? QStringLiteral("6") : QStringLiteral("0");
        m.type = vSum + iSum != 0 ? QStringLiteral("6") : QStringLiteral("0");
    }
    return m;
}

// ---------------------------------------------------------------------------------------------
// Writing: one transaction per table, one prepared statement executed once per row.
class TableFill {
public:
    // columns: the column names separated by ", ".
    TableFill(QSqlDatabase db, const QString& table, const QString& columnList)
        : m_tx(db), m_query(db), m_table(table) {
        // Names must be separated by a comma and exactly one space; their count fixes the count of
        // placeholders.
        const QStringList columns = columnList.split(QStringLiteral(", "));
        // Named placeholders, made once: binding by a ready name is cheaper in QtSql than by
        // position, which builds the name anew for every value.
        for (int i = 0; i < columns.size(); ++i)
            m_names << QStringLiteral(":p%1").arg(i);
        // m_ok is true only when the transaction began and the INSERT prepared; otherwise every
        // row is skipped and finish() reports the stored error.
        m_ok = m_tx.active() && m_query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                    .arg(table, columns.join(QStringLiteral(", ")),
                                                         m_names.join(u',')));
        if (!m_ok)
            m_error = QStringLiteral("%1: %2").arg(
                table, SqlUtil::driverText(m_tx.active() ? m_query.lastError() : m_tx.lastError()));
    }
    // Values bind in column order and must not outnumber the columns.
    void row(const QVariantList& values) {
        // Rows after the first failure are skipped, so the message kept is that of the first
        // failing row.
        if (!m_ok)
            return;
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(m_names.at(i), values.at(i));
        if (!m_query.exec()) {
            m_ok = false;
            m_error =
                QStringLiteral("%1: %2").arg(m_table, SqlUtil::driverText(m_query.lastError()));
        }
    }
    // Each argument becomes a QVariant, in column order.
    template <typename... Values> void add(const Values&... values) {
        row(QVariantList{QVariant(values)...});
    }
    // Commits only when every row went in; on failure error gets the table-prefixed message and no
    // commit is attempted.
    bool finish(QString& error) {
        // The statement is released first, so no statement is active on the connection while
        // commit runs.
        m_query.finish();
        if (m_ok && !m_tx.commit()) {
            m_ok = false;
            m_error = QStringLiteral("%1: commit failed").arg(m_table);
        }
        if (!m_ok)
            error = m_error;
        return m_ok;
    }

private:
    // Declared before m_query, so the transaction begins before the statement is prepared, and the
    // statement is destroyed before the transaction.
    SqlTransaction m_tx;
    QSqlQuery m_query;
    QString m_table;
    QStringList m_names;
    QString m_error;
    bool m_ok = false;
};

// An invalid QVariant, bound for the recipe columns of lines without a recipe.
QVariant nullValue() {
    return QVariant();
}

// Draws the patients and visits of a claim month and the month before from the options' seed, and
// writes them with the fixed reference tables into the four databases; generate() must run before
// writeMaster and counts(), which read patients and visits.
class Generator {
public:
    // m_o is a reference, so the options must outlive the generator.
    explicit Generator(const SampleClinic::Options& o) : m_o(o), m_rnd(o.seed) {
        // For 2005-03: the month runs from 2005-03-01 to 2005-03-31 and the month before from
        // 2005-02-01 to 2005-02-28.
        m_first = QDate(o.year, o.month, 1);
        m_last = m_first.addMonths(1).addDays(-1);
        m_prevFirst = m_first.addMonths(-1);
        m_prevLast = m_first.addDays(-1);
    }

    void generate();
    bool writeInsuPx(QSqlDatabase db, QString& error) const;
    bool writeInsuUsPx(QSqlDatabase db, QString& error) const;
    bool writeMaster(QSqlDatabase db, QString& error) const;
    bool writeHistory(QSqlDatabase db, QString& error) const;
    // Draws from a local engine of its own and leaves m_rnd untouched.
    QStringList mainInit();

    SampleClinic::Counts counts() const;

private:
    Patient makePatient(int pk, Archetype kind);
    void makeVisits(int index);
    Visit makeVisit(int index, const QDate& date, bool first, bool claimMonth, int visitNo,
                    int visitCount);
    Line procedureLine(const Procedure& proc, const QDate& date, const QString& dx) const;
    Line drugLine(const char* code, const QDate& date, const QString& dx);
    std::vector<QDate> pickDays(const QDate& from, const QDate& to, int count, bool sundays);

    const SampleClinic::Options& m_o;
    Random m_rnd;
    QDate m_first, m_last, m_prevFirst, m_prevLast;
    std::vector<Patient> m_patients;
    std::vector<Visit> m_visits;
    std::vector<std::vector<std::size_t>> m_visitsOf; // visit indices per patient, by date
};

// Patients 1 to 13 take these kinds in order, so a sample of at least 13 patients holds each kind
// once.
const std::vector<Archetype> kLeadingArchetypes = {
    Archetype::Percent,   Archetype::Flat,         Archetype::Elder, Archetype::GongSang,
    Archetype::Aid1,      Archetype::Aid2,         Archetype::Aid3,  Archetype::Aid4,
    Archetype::BothParts, Archetype::AidBothParts, Archetype::Night, Archetype::Switcher,
    Archetype::FullPay,
};

// Draws happen in a fixed order, including draws whose result goes unused (band is drawn for every
// kind), so reordering them shifts every later patient and visit of the seed.
Patient Generator::makePatient(int pk, Archetype kind) {
    Patient p;
    p.pk = pk;
    p.kind = kind;
    p.sn = QStringLiteral("%1").arg(pk + 1000, 6, 10, QLatin1Char('0'));
    p.male = m_rnd.chance(45);

    // Age: children, adults and the elderly in the mix of a neighbourhood clinic.
    int age = 0;
    const int band = m_rnd.range(0, 99);
    // Elder patients are 66 to 88 and other leading kinds 25 to 60; random ones split 10, 65 and
    // 25 per cent into children of 3 to 15, adults of 18 to 64 and the elderly of 65 to 90.
    if (kind == Archetype::Elder)
        age = m_rnd.range(66, 88);
    else if (kind != Archetype::Random)
        age = m_rnd.range(25, 60);
    else if (band < 10)
        age = m_rnd.range(3, 15);
    else if (band < 75)
        age = m_rnd.range(18, 64);
    else
        age = m_rnd.range(65, 90);
    // Birth lies the drawn years before the month's first day, less 0 to 360 days, so the age on
    // that day is exactly the drawn one.
    p.birth = m_first.addYears(-age).addDays(-m_rnd.range(0, 360));
    p.name = personName(m_rnd, p.male);
    residentNumber(m_rnd, p.birth, p.male, p.ssn1, p.ssn2);

    switch (kind) {
    case Archetype::Aid1:
        p.aid = true;
        p.bohoClass = 1;
        break;
    case Archetype::Aid2:
    case Archetype::AidBothParts:
        p.aid = true;
        p.bohoClass = 2;
        break;
    case Archetype::Aid3:
        p.aid = true;
        p.bohoClass = 3;
        break;
    case Archetype::Aid4:
        p.aid = true;
        p.bohoClass = 4;
        break;
    // The switcher's record shows class 2; makeVisit treats the month before and the days before
    // switchDay as health insurance.
    case Archetype::Switcher:
        p.aid = true;
        p.bohoClass = 2;
        break; // as the record stands now
    case Archetype::Random:
        // About 18 per cent of random patients are on medical aid, split 40, 35, 15 and 10 per
        // cent into classes 1 to 4.
        if (m_rnd.chance(18)) {
            p.aid = true;
            const int c = m_rnd.range(0, 99);
            p.bohoClass = c < 40 ? 1 : c < 75 ? 2 : c < 90 ? 3 : 4;
        }
        break;
    default:
        break;
    }
    // Short-circuiting draws the chance only for random patients, so the kinds differ in the
    // number of draws they take.
    p.ipart = kind == Archetype::BothParts || kind == Archetype::AidBothParts ||
              (kind == Archetype::Random && m_rnd.chance(10));
    // Drawn only for random patients on health insurance.
    p.gongSangOnce = kind == Archetype::Random && !p.aid && m_rnd.chance(2);
    // switchDay 10 to 18.
    if (kind == Archetype::Switcher)
        p.switchDay = 10 + m_rnd.range(0, 8);

    // Problems of the month: one main disease, sometimes a second and a third.
    const auto& pool = age < 16 ? kChildDiseases : age >= 65 ? kElderDiseases : kAdultDiseases;
    // The pool follows age: under 16, 65 and over, or adult.
    p.diseases.push_back(m_rnd.pick(pool));
    // For 8 per cent of women aged 16 to 49 the main disease becomes 월경통; the chance is drawn only
    // for them.
    if (!p.male && age >= 16 && age < 50 && m_rnd.chance(8))
        p.diseases.front() = kMenstrualPain;
    // 35 per cent get more problems, of those 30 per cent two; a drawn duplicate is dropped, so
    // fewer may be added.
    const int more = m_rnd.chance(35) ? (m_rnd.chance(30) ? 2 : 1) : 0;
    for (int i = 0; i < more; ++i) {
        const int d = m_rnd.pick(pool);
        if (std::find(p.diseases.begin(), p.diseases.end(), d) == p.diseases.end())
            p.diseases.push_back(d);
    }
    // A new episode keeps regDate empty here; makeVisits then sets it to the first visit, which
    // lies in the claim month.
    p.newEpisode = m_rnd.chance(35);

    const int relation = m_rnd.range(0, 99);
    // Under 19 the patient is always a child of the insured person; otherwise 60, 20, 15 and 5 per
    // cent self, spouse, child and parent.
    p.relation = age < 19        ? QStringLiteral("자녀")
                 : relation < 60 ? QStringLiteral("본인")
                 : relation < 80 ? QStringLiteral("배우자")
                 : relation < 95 ? QStringLiteral("자녀")
                                 : QStringLiteral("부모");
    // Only a patient who is the insured person owns the insurance; others get a newly drawn owner
    // name, drawn as male.
    p.owner = p.relation == QLatin1String("본인") ? p.name : personName(m_rnd, true);
    if (p.aid) {
        p.symbol = QString::fromLatin1(m_rnd.pick(kAidSymbols));
        p.insuNo = m_rnd.digits(10);
    } else {
        // An eight-digit symbol starting with 3 to 5 and an eleven-digit number starting with 1 to
        // 7, each piece a statement of its own to keep the draw order fixed.
        p.symbol = QString::number(m_rnd.range(3, 5));
        p.symbol += m_rnd.digits(7);
        p.insuNo = QString::number(m_rnd.range(1, 7));
        p.insuNo += m_rnd.digits(10);
        p.workplace = QString::fromUtf16(m_rnd.pick(kWorkplaces));
    }
    p.address = QString::fromUtf16(m_rnd.pick(kDistricts));
    p.address += QStringLiteral(" %1-%2").arg(m_rnd.range(1, 999)).arg(m_rnd.range(1, 40));
    // The second part is padded to three digits: 123-045.
    p.zip = QStringLiteral("%1-%2")
                .arg(m_rnd.range(100, 799))
                .arg(m_rnd.range(10, 999), 3, 10, QLatin1Char('0'));
    p.tel = QStringLiteral("02-%1-%2").arg(m_rnd.range(200, 999)).arg(m_rnd.digits(4));
    // 01 followed by one of 0, 1, 6, 7 or 9; the middle part, 200 to 9999, is not padded.
    p.cell = QStringLiteral("01%1-%2-%3")
                 .arg(m_rnd.pick(std::vector<int>{0, 1, 6, 7, 9}))
                 .arg(m_rnd.range(200, 9999))
                 .arg(m_rnd.digits(4));
    p.job = age < 19    ? QStringLiteral("학생")
            : age >= 65 ? QStringLiteral("무직")
                        : QString::fromUtf16(m_rnd.pick(kJobs));
    static const char16_t* const constitutions[] = {u"태음인", u"소음인", u"소양인", u"태양인"};
    p.constitution = QString::fromUtf16(constitutions[m_rnd.range(0, 3)]);
    static const char* const bloodTypes[] = {"A", "B", "O", "AB"};
    p.bloodType = QString::fromLatin1(bloodTypes[m_rnd.range(0, 3)]);
    p.doctor = m_rnd.range(0, static_cast<int>(kDoctors.size()) - 1);
    // An earlier problem gives a registration date up to five years before the first day of the
    // month before.
    p.regDate = p.newEpisode ? QDate() : m_prevFirst.addDays(-m_rnd.range(0, 5 * 365));
    return p;
}

// Up to count distinct days from from to to, both included, Sundays only when sundays is set, in
// calendar order; count is capped at the days there are, and an empty span yields none. A 31-day
// month with four Sundays offers 27 days.
std::vector<QDate> Generator::pickDays(const QDate& from, const QDate& to, int count,
                                       bool sundays) {
    std::vector<QDate> days;
    for (QDate d = from; d <= to; d = d.addDays(1))
        if (sundays || d.dayOfWeek() != 7)
            days.push_back(d);
    count = std::min<int>(count, static_cast<int>(days.size()));
    // Partial Fisher-Yates with the engine's own distribution, then calendar order.
    for (int i = 0; i < count; ++i)
        std::swap(
            days[static_cast<std::size_t>(i)],
            days[static_cast<std::size_t>(m_rnd.range(i, static_cast<int>(days.size()) - 1))]);
    days.resize(static_cast<std::size_t>(count));
    std::sort(days.begin(), days.end());
    return days;
}

// The price is that of the visit's year; count 1, share 0 and insured come from Line's defaults.
Line Generator::procedureLine(const Procedure& proc, const QDate& date, const QString& dx) const {
    Line l;
    l.item = QString::fromUtf16(proc.item);
    l.dx = dx;
    l.code = QString::fromLatin1(proc.code);
    l.pxName = QString::fromUtf16(proc.chartName);
    l.isDrug = proc.isDrug;
    l.money = procedurePrice(proc.base2005, date.year());
    return l;
}

// Three doses a day (60 per cent) or two, for 3 to 7 days; money is unit × dayTu × count in float,
// rounded to won: B0101 in 2005 at 316.5 × 3 × 5 = 4,747.5 becomes 4,748.
Line Generator::drugLine(const char* code, const QDate& date, const QString& dx) {
    Line l;
    l.item = QStringLiteral("한방제제");
    l.dx = dx;
    l.code = QString::fromLatin1(code);
    l.isDrug = 1;
    l.dayTu = m_rnd.chance(60) ? 3.0 : 2.0;
    l.count = m_rnd.range(3, 7);
    double unit = 0;
    // A B code must name a base prescription, priced with the year's factor; any other code is
    // read as a letter plus a one-based UsPxSerial, priced at the clinic price.
    if (code[0] == 'B') {
        const BasePrescription* b = basePrescription(code);
        l.pxName = QString::fromUtf16(b->name);
        unit = drugPrice(basePrice2005(*b), date.year());
    } else {
        // code + 1 skips the letter: C2 gives serial 2, the second clinic prescription.
        const int serial = QByteArray(code + 1).toInt();
        const ClinicPrescription& c = kClinicPrescriptions[static_cast<std::size_t>(serial - 1)];
        l.pxName = QString::fromUtf16(c.name);
        unit = static_cast<double>(clinicPrescriptionPrice(c));
    }
    l.money = roundWon(static_cast<float>(unit) * static_cast<float>(l.dayTu) *
                       static_cast<float>(l.count));
    return l;
}

// first marks the first consultation of a new problem; visitNo and visitCount place the visit
// among those of its month.
Visit Generator::makeVisit(int index, const QDate& date, bool first, bool claimMonth, int visitNo,
                           int visitCount) {
    // A reference into m_patients, which holds every patient before any visit is made and is not
    // resized here.
    Patient& p = m_patients[static_cast<std::size_t>(index)];
    Visit v;
    v.patient = index;
    v.date = date;
    v.claimMonth = claimMonth;
    // A switcher is on health insurance in the month before and before switchDay; every other
    // patient keeps the record's kind.
    v.aid = p.aid && !(p.switchDay > 0 && (!claimMonth || date.day() < p.switchDay));
    v.bohoClass = v.aid ? p.bohoClass : 0;
    // 공상 applies to health-insurance visits only: every one of the GongSang patient, the first
    // claim-month one of a gongSangOnce patient.
    v.gongSang =
        !v.aid && (p.kind == Archetype::GongSang || (p.gongSangOnce && visitNo == 0 && claimMonth));

    const bool light = p.kind == Archetype::Flat || p.kind == Archetype::Elder;
    // Flat and Elder patients never come at night; the Night patient comes at night on every other
    // visit starting with the first; others with 6 per cent chance.
    const bool night = !light && (p.kind == Archetype::Night ? visitNo % 2 == 0 : m_rnd.chance(6));
    const bool holiday = date.dayOfWeek() == 7;
    if (night)
        v.time = QStringLiteral("%1:%2")
                     .arg(m_rnd.range(18, 21))
                     .arg(m_rnd.range(0, 5) * 10, 2, 10, QLatin1Char('0'));
    else if (holiday)
        v.time = QStringLiteral("%1:%2")
                     .arg(m_rnd.range(9, 12), 2, 10, QLatin1Char('0'))
                     .arg(m_rnd.range(1, 5) * 10, 2, 10, QLatin1Char('0'));
    else
        v.time = QStringLiteral("12:00");

    const QString mainDx =
        QString::fromUtf16(kDiseases[static_cast<std::size_t>(p.diseases.front())].name);
    // Each call is a draw, so lines of one visit may name different problems, and every call
    // shifts what follows.
    auto anyDx = [&]() {
        return QString::fromUtf16(kDiseases[static_cast<std::size_t>(m_rnd.pick(p.diseases))].name);
    };

    // A visit of lines the patient pays alone now and then (no insured care that day).
    if (p.kind == Archetype::Random && !first && m_rnd.chance(3)) {
        // Only the first three entries, so a visit of uninsured care alone never holds the
        // decoction.
        const Uninsured& u = kUninsured[static_cast<std::size_t>(m_rnd.range(0, 2))];
        Line l;
        l.item = QString::fromUtf16(u.item);
        l.dx = mainDx;
        l.code = QString::fromLatin1(u.code);
        l.pxName = QString::fromUtf16(u.name);
        l.insured = false;
        l.isDrug = u.isDrug;
        l.yakChim = u.yakChim;
        l.money = round10(m_rnd.range(u.minMoney, u.maxMoney));
        v.lines.push_back(l);
    } else {
        // Consultation: the first visit of a new problem is a first consultation.
        const char* consult = first ? (night || holiday ? "1010001" : "10100")
                                    : (night || holiday ? "1020001" : "10200");
        v.lines.push_back(procedureLine(procedure(consult), date, mainDx));

        // Acupuncture with its points.
        static const char* const acuCodes[] = {"40011", "40011", "40011", "40012",
                                               "40012", "40021", "40031"};
        // Light kinds get 40011 (70 per cent) or 40012; others draw from acuCodes, where 40011
        // fills three slots of seven and 40012 two.
        const char* acu =
            light ? (m_rnd.chance(70) ? "40011" : "40012") : acuCodes[m_rnd.range(0, 6)];
        Line a = procedureLine(procedure(acu), date, anyDx());
        const Disease& d = kDiseases[static_cast<std::size_t>(p.diseases.front())];
        std::vector<int> points = d.points;
        const int extra = m_rnd.range(0, 2);
        for (int i = 0; i < extra; ++i)
            points.push_back(m_rnd.range(0, static_cast<int>(kPoints.size()) - 1));
        // The main disease's points with 0 to 2 random ones appended, of which the first 3 to 8
        // are taken; a repeated point is skipped, so fewer may be written.
        const int count = std::min<int>(static_cast<int>(points.size()), m_rnd.range(3, 8));
        for (int i = 0; i < count; ++i) {
            const int pt = points[static_cast<std::size_t>(i)];
            bool dup = false;
            for (const auto& e : a.points)
                dup = dup || e.first == pt;
            if (dup)
                continue;
            // One point in ten is marked 보, one in ten 사; the rest carry an empty mark.
            const int mark = m_rnd.range(0, 9);
            a.points.emplace_back(pt, mark == 0   ? QStringLiteral("보")
                                      : mark == 1 ? QStringLiteral("사")
                                                  : QString());
        }
        if (qstrcmp(acu, "40031") == 0)
            a.chimTag = m_rnd.range(9, 19);
        else if (m_rnd.chance(10))
            a.chimTag = m_rnd.range(1, 8);
        v.lines.push_back(a);

        // Light kinds get at most one more line, an infrared one, beside consultation and
        // acupuncture.
        if (light) {
            if (m_rnd.chance(50))
                v.lines.push_back(procedureLine(procedure("40400"), date, anyDx()));
        } else {
            // Electro-stimulation reuses the acupuncture line's points.
            if (m_rnd.chance(10)) {
                Line e = procedureLine(procedure("40041"), date, anyDx());
                e.points = a.points;
                v.lines.push_back(e);
            }
            if (m_rnd.chance(8))
                v.lines.push_back(procedureLine(procedure("40101"), date, anyDx()));
            // Cupping on 45 per cent of visits, wet on 30 per cent of those; wet cupping brings
            // the first material at that year's price on the same diagnosis.
            if (m_rnd.chance(45)) {
                const bool wet = m_rnd.chance(30);
                v.lines.push_back(procedureLine(procedure(wet ? "40311" : "40310"), date, anyDx()));
                if (wet) {
                    Line k;
                    k.item = QStringLiteral("재료");
                    k.dx = v.lines.back().dx;
                    k.code = QString::fromLatin1(kMaterials[0].code);
                    k.pxName = QString::fromUtf16(kMaterials[0].name);
                    k.money = round10(kMaterials[0].base2005 * yearFactor(date.year()));
                    v.lines.push_back(k);
                }
            }
            if (m_rnd.chance(30)) {
                const char* moxa = m_rnd.chance(70) ? "40300" : "40301";
                v.lines.push_back(procedureLine(procedure(moxa), date, anyDx()));
            }
            if (m_rnd.chance(35))
                v.lines.push_back(procedureLine(procedure("40400"), date, anyDx()));
            if (m_rnd.chance(12))
                v.lines.push_back(procedureLine(procedure("45010"), date, anyDx()));
            // Serials 1 to 3 only, priced at the table's danga.
            if (m_rnd.chance(12)) {
                const int serial = m_rnd.range(1, 3);
                const AnalogousCode& j = kAnalogousCodes[static_cast<std::size_t>(serial - 1)];
                Line l;
                l.item = QStringLiteral("준용");
                l.dx = anyDx();
                l.code = QStringLiteral("J%1").arg(serial);
                l.pxName = QString::fromUtf16(j.name);
                l.money = j.danga;
                v.lines.push_back(l);
            }
            const bool drug = p.kind == Archetype::Percent || m_rnd.chance(22);
            if (drug) {
                const auto& drugs = d.drugs;
                v.lines.push_back(drugLine(m_rnd.pick(drugs), date, mainDx));
                // Percent patients take at least five days.
                if (p.kind == Archetype::Percent)
                    v.lines.back().count = std::max(v.lines.back().count, 5);
                Line& dl = v.lines.back();
                // The count may have changed: price again from the unit price.
                const double unit =
                    dl.code.startsWith(u'B')
                        ? drugPrice(
                              basePrice2005(*basePrescription(dl.code.toLatin1().constData())),
                              date.year())
                        : static_cast<double>(
                              clinicPrescriptionPrice(kClinicPrescriptions[static_cast<std::size_t>(
                                  dl.code.mid(1).toInt() - 1)]));
                dl.money = roundWon(static_cast<float>(unit) * static_cast<float>(dl.dayTu) *
                                    static_cast<float>(dl.count));
            }
        }

        // Lines insured at the inpatient rates (a patient share of 20 per cent). Mostly a whole
        // visit is of that kind, consultation included, so that each statement counts its own
        // consultations; now and then one visit carries lines of both rates, which splits it
        // between two statements (the consultation then counts in the outpatient-rate one).
        if (p.ipart && claimMonth) {
            const bool guided = p.kind == Archetype::BothParts || p.kind == Archetype::AidBothParts;
            // BothParts kinds mix rates on their first claim-month visit and go wholly inpatient
            // on their last (a single visit is mixed); any other visit goes wholly inpatient with
            // 60 per cent chance, and random patients first mix on 15 per cent of visits.
            const bool mixed = guided ? visitNo == 0 : m_rnd.chance(15);
            const bool all = !mixed && ((guided && visitNo == visitCount - 1) || m_rnd.chance(60));
            if (all) {
                // Every line is still insured here, so every non-drug line moves to 20 and only
                // drug lines are then removed.
                for (Line& l : v.lines)
                    if (l.insured && l.isDrug != 1)
                        l.bonin = 20;
                // A drug line would keep the outpatient-rate part alive: drop it.
                v.lines.erase(std::remove_if(v.lines.begin(), v.lines.end(),
                                             [](const Line& l) { return l.bonin != 20; }),
                              v.lines.end());
            } else if (mixed) {
                // The consultation, first, stays at the outpatient rate; the acupuncture line,
                // second, always moves to 20, and each later non-drug line does with even chance.
                for (std::size_t i = 1; i < v.lines.size(); ++i)
                    if (v.lines[i].isDrug != 1 && (i == 1 || m_rnd.chance(50)))
                        v.lines[i].bonin = 20;
            }
        }

        // Lines the patient pays in full.
        if (p.kind == Archetype::FullPay || m_rnd.chance(6)) {
            // The FullPay patient cycles by visitNo through insured wet cupping, an insured drug
            // line and uninsured indirect moxa; others draw the kind.
            const int kind = p.kind == Archetype::FullPay ? visitNo % 3 : m_rnd.range(0, 2);
            Line l;
            if (kind == 0) {
                l = procedureLine(procedure("40311"), date, anyDx());
            } else if (kind == 1) {
                l = drugLine(m_rnd.pick(d.drugs), date, mainDx);
                l.item = QStringLiteral("한방제제(전액본인)");
            } else {
                l = procedureLine(procedure("40300"), date, anyDx());
                l.insured = false;
            }
            l.bonin = 100;
            v.lines.push_back(l);
        }

        // Care outside insurance.
        if ((p.kind == Archetype::FullPay && visitNo == 0) || m_rnd.chance(14)) {
            const Uninsured& u = kUninsured[static_cast<std::size_t>(
                m_rnd.range(0, static_cast<int>(kUninsured.size()) - 1))];
            Line l;
            l.item = QString::fromUtf16(u.item);
            l.dx = mainDx;
            l.code = QString::fromLatin1(u.code);
            l.pxName = QString::fromUtf16(u.name);
            l.insured = false;
            l.isDrug = u.isDrug;
            l.yakChim = u.yakChim;
            l.money = round10(m_rnd.range(u.minMoney, u.maxMoney));
            // The decoction carries a recipe: a base prescription's extracts at four times the
            // grams, and a weight adding grams × chupSu per herb, cut to whole grams: 2.0 becomes
            // 8 g and 160.
            if (u.isDrug == 1) {
                l.count = 10;
                l.dayTu = 2.0;
                l.chupSu = 20;
                l.pakSu = 30;
                l.eatDirection = QStringLiteral("식후 30분, 하루 2회");
                const BasePrescription& b = kBasePrescriptions[static_cast<std::size_t>(
                    m_rnd.range(0, static_cast<int>(kBasePrescriptions.size()) - 1))];
                for (const DoseLine& h : b.lines) {
                    const double grams = h.ilTu * 4.0;
                    l.herbs.push_back({h.exCode, grams});
                    l.weight += static_cast<int>(grams * l.chupSu);
                }
            }
            v.lines.push_back(l);
        }
    }
    // Applied last to every line: a line with an N code is never insured, whatever was set above.
    for (Line& l : v.lines)
        l.insured = l.insured && !l.code.startsWith(u'N');
    if (m_rnd.chance(15))
        v.comment = QString::fromUtf16(m_rnd.pick(kChartNotes));
    // Money is worked out from the final lines, after removals and share changes.
    v.money = calculate(v, p);
    return v;
}

void Generator::makeVisits(int index) {
    Patient& p = m_patients[static_cast<std::size_t>(index)];
    // Visits of the month before, for patients whose problem began earlier.
    if (!p.newEpisode && m_rnd.chance(45)) {
        const std::vector<QDate> days = pickDays(m_prevFirst, m_prevLast, m_rnd.range(1, 3), false);
        for (std::size_t i = 0; i < days.size(); ++i)
            m_visits.push_back(makeVisit(index, days[i], false, false, static_cast<int>(i),
                                         static_cast<int>(days.size())));
        // firstVisit then lies in the month before.
        p.firstVisit = days.front();
    }
    int count = 0;
    switch (p.kind) {
    case Archetype::Random: {
        const int c = m_rnd.range(0, 99);
        // Random patients: 25 per cent one visit, 20 two, 17 three, 13 four, 10 six, 8 eight, 7
        // twelve.
        count = c < 25 ? 1 : c < 45 ? 2 : c < 62 ? 3 : c < 75 ? 4 : c < 85 ? 6 : c < 93 ? 8 : 12;
        break;
    }
    case Archetype::Night:
        count = 4;
        break;
    default:
        // Three to five visits.
        count = 3 + m_rnd.range(0, 2);
        break;
    }
    // Sundays allowed for 5 per cent of patients; the chance and these days are drawn for the
    // switcher too, before being replaced.
    std::vector<QDate> days = pickDays(m_first, m_last, count, m_rnd.chance(5));
    if (p.switchDay > 0) {
        // At least one visit on each side of the change of insurance.
        days = pickDays(m_first, m_first.addDays(p.switchDay - 2), 2, false);
        const std::vector<QDate> after = pickDays(m_first.addDays(p.switchDay), m_last, 2, false);
        days.insert(days.end(), after.begin(), after.end());
    }
    // Only the first claim-month visit of a new problem is a first consultation.
    for (std::size_t i = 0; i < days.size(); ++i)
        m_visits.push_back(makeVisit(index, days[i], p.newEpisode && i == 0, true,
                                     static_cast<int>(i), static_cast<int>(days.size())));
    if (!p.firstVisit.isValid())
        p.firstVisit = days.front();
    p.lastVisit = days.back();
    if (!p.regDate.isValid())
        p.regDate = p.firstVisit;
}

void Generator::generate() {
    // All patients are drawn before any visit, so the patients and family links of a seed do not
    // depend on visit draws.
    for (int i = 0; i < m_o.patients; ++i) {
        const Archetype kind = i < static_cast<int>(kLeadingArchetypes.size())
                                   ? kLeadingArchetypes[static_cast<std::size_t>(i)]
                                   : Archetype::Random;
        m_patients.push_back(makePatient(i + 1, kind));
        // Now and then a family: the patient joins the one before.
        if (i > 0 && m_rnd.chance(8)) {
            Patient& prev = m_patients[static_cast<std::size_t>(i - 1)];
            if (prev.regFamily == 0)
                prev.regFamily = prev.pk;
            m_patients.back().regFamily = prev.regFamily;
        }
    }
    // A patient's visits are appended together, so the indices collected for patient i are
    // consecutive.
    m_visitsOf.resize(m_patients.size());
    for (int i = 0; i < m_o.patients; ++i) {
        const std::size_t from = m_visits.size();
        makeVisits(i);
        for (std::size_t vi = from; vi < m_visits.size(); ++vi)
            m_visitsOf[static_cast<std::size_t>(i)].push_back(vi);
    }
}

// Visits of the month before are counted apart, but their lines, points and herbs count in details
// and subDetails.
SampleClinic::Counts Generator::counts() const {
    SampleClinic::Counts c;
    c.patients = static_cast<int>(m_patients.size());
    for (const Visit& v : m_visits) {
        (v.claimMonth ? c.visits : c.earlierVisits)++;
        c.details += static_cast<int>(v.lines.size());
        for (const Line& l : v.lines)
            c.subDetails += static_cast<int>(l.points.size() + l.herbs.size());
    }
    return c;
}

// Writes each table in its own transaction and stops at the first that fails, leaving earlier
// tables committed.
bool Generator::writeInsuPx(QSqlDatabase db, QString& error) const {
    {
        TableFill t(db, QStringLiteral("InsuDisease"),
                    QStringLiteral(
                        "DxCode, DxName, DxNameHanJa, IsInvalidInsu, JinRyoKwaMok, AnWa, BiGang, "
                        "BokGang, KwanJeol, ChukChu, TuJa"));
        for (const Disease& d : kDiseases)
            t.add(QString::fromLatin1(d.code), QString::fromUtf16(d.name),
                  QString::fromUtf16(d.hanja), 0, QString::fromLatin1(d.subject), d.anWa, d.biGang,
                  d.bokGang, d.kwanJeol, d.chukChu, d.tuJa);
        if (!t.finish(error))
            return false;
    }
    {
        TableFill t(db, QStringLiteral("InsuDiseaseOld"),
                    QStringLiteral("DxCode, AnWa, BiGang, BokGang, KwanJeol, ChukChu, TuJa"));
        // The old table carries 0 for TuJa on every disease.
        for (const Disease& d : kDiseases)
            t.add(QString::fromLatin1(d.code), d.anWa, d.biGang, d.bokGang, d.kwanJeol, d.chukChu,
                  0);
        if (!t.finish(error))
            return false;
    }
    {
        TableFill t(db, QStringLiteral("InsuPoint"),
                    QStringLiteral("Point_PK, PointName, PointCode"));
        for (std::size_t i = 0; i < kPoints.size(); ++i)
            t.add(static_cast<int>(i + 1), QString::fromUtf16(kPoints[i].name),
                  QString::fromLatin1(kPoints[i].code));
        if (!t.finish(error))
            return false;
    }
    {
        TableFill t(db, QStringLiteral("InsuKeongHeol2Point"),
                    QStringLiteral("PointNo, Part, 경혈, 구분"));
        for (std::size_t i = 0; i < kPoints.size(); ++i)
            t.add(static_cast<int>(i + 1), kPoints[i].part, QString::fromUtf16(kPoints[i].name),
                  QString::fromUtf16(kPartNames[kPoints[i].part]));
        if (!t.finish(error))
            return false;
    }
    // Id 1 rows list a disease's own points, Id 2 rows every point, so a disease's own points
    // appear under both Ids.
    for (const QString& table :
         {QStringLiteral("InsuDisease2Point"), QStringLiteral("InsuDisease2PointOld")}) {
        TableFill t(db, table, QStringLiteral("PointNo, Id, DxCode"));
        for (const Disease& d : kDiseases) {
            for (int pt : d.points)
                t.add(pt + 1, 1, QString::fromLatin1(d.code));
            for (std::size_t i = 0; i < kPoints.size(); ++i)
                t.add(static_cast<int>(i + 1), 2, QString::fromLatin1(d.code));
        }
        if (!t.finish(error))
            return false;
    }
    {
        // Procedures with IsDrug 0, base prescriptions with IsDrug 1.
        TableFill t(db, QStringLiteral("InsuPx"), QStringLiteral("PxCode, PxName, IsDrug"));
        for (const Procedure& p : kProcedures)
            t.add(QString::fromLatin1(p.code), QString::fromUtf16(p.name), 0);
        for (const BasePrescription& b : kBasePrescriptions)
            t.add(QString::fromLatin1(b.code), QString::fromUtf16(b.name), 1);
        if (!t.finish(error))
            return false;
    }
    {
        // Every procedure is linked to every disease.
        TableFill t(db, QStringLiteral("InsuDisease2Px"), QStringLiteral("PxCode, DxCode"));
        for (const Procedure& p : kProcedures)
            for (const Disease& d : kDiseases)
                t.add(QString::fromLatin1(p.code), QString::fromLatin1(d.code));
        if (!t.finish(error))
            return false;
    }
    auto yearRange = [](int year) {
        return std::make_pair(QStringLiteral("%1-01-01").arg(year),
                              QStringLiteral("%1-12-31").arg(year));
    };
    {
        // One row per procedure and calendar year, 2000 through 2010, at procedurePrice.
        TableFill t(db, QStringLiteral("InsuSanjung"),
                    QStringLiteral("Code, TxMoney, StartDate, EndDate"));
        for (const Procedure& p : kProcedures)
            for (int y = kFirstPriceYear; y <= kLastPriceYear; ++y) {
                const auto [from, to] = yearRange(y);
                t.add(QString::fromLatin1(p.code),
                      static_cast<double>(procedurePrice(p.base2005, y)), from, to);
            }
        if (!t.finish(error))
            return false;
    }
    {
        TableFill t(db, QStringLiteral("InsuYakSanjung"),
                    QStringLiteral("CODE, TxMoney, StartDate, EndDate"));
        for (const BasePrescription& b : kBasePrescriptions)
            for (int y = kFirstPriceYear; y <= kLastPriceYear; ++y) {
                const auto [from, to] = yearRange(y);
                t.add(QString::fromLatin1(b.code), drugPrice(basePrice2005(b), y), from, to);
            }
        if (!t.finish(error))
            return false;
    }
    {
        // Insured items that a patient may pay in full: the same prices as under insurance.
        TableFill t(db, QStringLiteral("SemiInsuSanjung"),
                    QStringLiteral("Code, TxMoney, StartDate, EndDate"));
        // Only the two procedures used on full-pay lines, and every base prescription.
        for (const char* code : {"40300", "40311"})
            for (int y = kFirstPriceYear; y <= kLastPriceYear; ++y) {
                const auto [from, to] = yearRange(y);
                t.add(QString::fromLatin1(code),
                      static_cast<double>(procedurePrice(procedure(code).base2005, y)), from, to);
            }
        for (const BasePrescription& b : kBasePrescriptions)
            for (int y = kFirstPriceYear; y <= kLastPriceYear; ++y) {
                const auto [from, to] = yearRange(y);
                t.add(QString::fromLatin1(b.code), drugPrice(basePrice2005(b), y), from, to);
            }
        if (!t.finish(error))
            return false;
    }
    {
        TableFill t(db, QStringLiteral("TreatMaterial"),
                    QStringLiteral("CODE, Name, TxMoney, STARTDATE, ENDDATE"));
        for (const Material& m : kMaterials)
            for (int y = kFirstPriceYear; y <= kLastPriceYear; ++y) {
                const auto [from, to] = yearRange(y);
                t.add(QString::fromLatin1(m.code), QString::fromUtf16(m.name),
                      static_cast<double>(round10(m.base2005 * yearFactor(y))), from, to);
            }
        if (!t.finish(error))
            return false;
    }
    {
        // One row: the claim year and "01", for example 2005.01.
        TableFill t(db, QStringLiteral("VERSION"), QStringLiteral("VERSION"));
        t.add(QStringLiteral("%1.%2").arg(m_o.year).arg(1, 2, 10, QLatin1Char('0')));
        if (!t.finish(error))
            return false;
    }
    {
        TableFill t(db, QStringLiteral("InsuYakEx"),
                    QStringLiteral("ExCode, ExName, ExDanga, ExRatio"));
        for (const Extract& e : kExtracts)
            t.add(QString::fromLatin1(e.code), QString::fromUtf16(e.name), e.danga, e.ratio);
        if (!t.finish(error))
            return false;
    }
    {
        // SortOrder is the one-based position within the prescription.
        TableFill t(db, QStringLiteral("InsuYakBaseDefi"),
                    QStringLiteral("CODE, ExCode, ExName, ILTu, SortOrder"));
        for (const BasePrescription& b : kBasePrescriptions)
            for (std::size_t i = 0; i < b.lines.size(); ++i) {
                const Extract& e =
                    kExtracts[static_cast<std::size_t>(extractIndex(b.lines[i].exCode))];
                t.add(QString::fromLatin1(b.code), QString::fromLatin1(e.code),
                      QString::fromUtf16(e.name), b.lines[i].ilTu, static_cast<int>(i + 1));
            }
        if (!t.finish(error))
            return false;
    }
    return true;
}

bool Generator::writeInsuUsPx(QSqlDatabase db, QString& error) const {
    {
        TableFill t(
            db, QStringLiteral("t_JunYong"),
            QStringLiteral("JY_Serial, JY_Name, JY_Sanchul, JY_12Gubun, JY_Hang, JY_Mok, JY_Danga, "
                           "JY_Invisible"));
        // JY_Serial is one-based; JY_Invisible is written as the text "1" or "0".
        for (std::size_t i = 0; i < kAnalogousCodes.size(); ++i) {
            const AnalogousCode& j = kAnalogousCodes[i];
            t.add(static_cast<int>(i + 1), QString::fromUtf16(j.name),
                  QString::fromUtf16(j.sanchul), QString::fromLatin1(j.gubun12),
                  QString::fromLatin1(j.hang), QString::fromLatin1(j.mok), j.danga,
                  j.invisible ? QStringLiteral("1") : QStringLiteral("0"));
        }
        if (!t.finish(error))
            return false;
    }
    {
        TableFill t(db, QStringLiteral("UsPxMaster"),
                    QStringLiteral(
                        "UsPxSerial, UsPxName, TxMoney, Gubun, UsPxNote, BasePxCode, Invisible"));
        // TxMoney is clinicPrescriptionPrice, the same unit price a C line uses.
        for (std::size_t i = 0; i < kClinicPrescriptions.size(); ++i) {
            const ClinicPrescription& c = kClinicPrescriptions[i];
            t.add(static_cast<int>(i + 1), QString::fromUtf16(c.name), clinicPrescriptionPrice(c),
                  QString::fromLatin1(c.gubun), QString::fromUtf16(c.note),
                  QString::fromLatin1(c.base), c.invisible ? 1 : 0);
        }
        if (!t.finish(error))
            return false;
    }
    {
        // Gubun "1" entries list their changes, the removal line of 0 grams included.
        TableFill t(db, QStringLiteral("UsPxDefi"),
                    QStringLiteral("UsPxSerial, ExCode, ExName, ILTu, SortOrder"));
        for (std::size_t i = 0; i < kClinicPrescriptions.size(); ++i) {
            const ClinicPrescription& c = kClinicPrescriptions[i];
            for (std::size_t k = 0; k < c.lines.size(); ++k) {
                const Extract& e =
                    kExtracts[static_cast<std::size_t>(extractIndex(c.lines[k].exCode))];
                t.add(static_cast<int>(i + 1), QString::fromLatin1(e.code),
                      QString::fromUtf16(e.name), c.lines[k].ilTu, static_cast<int>(k + 1));
            }
        }
        if (!t.finish(error))
            return false;
    }
    return true;
}

bool Generator::writeMaster(QSqlDatabase db, QString& error) const {
    {
        TableFill t(db, QStringLiteral("Customer"),
                    QStringLiteral(
                        "Customer_PK, sn, name, ssn1, ssn2, sex, birth, solar, zipcode, address, "
                        "tel, cell, reg_date, recent, insu_type, insu_boho_type, insu_symbol, "
                        "insu_no, insu_owner, insu_name, insu_relation, insu_new, const4, "
                        "bloodtype, MAINDISEASE, MainDoctor, VIP, JOB, regFamily"));
        // insu_name takes the workplace, insu_boho_type is set only under medical aid, and recent
        // is the last claim-month visit.
        for (const Patient& p : m_patients)
            t.add(p.pk, p.sn, p.name, p.ssn1, p.ssn2, p.male ? 1 : 0, isoDate(p.birth), 1, p.zip,
                  p.address, p.tel, p.cell, isoDate(p.regDate), isoDate(p.lastVisit),
                  p.aid ? QStringLiteral("보호") : QStringLiteral("보험"),
                  p.aid ? QString::number(p.bohoClass) : QString(), p.symbol, p.insuNo, p.owner,
                  p.workplace, p.relation, 0, p.constitution, p.bloodType,
                  QString::fromUtf16(kDiseases[static_cast<std::size_t>(p.diseases.front())].name),
                  QString::fromUtf16(kDoctors[static_cast<std::size_t>(p.doctor)]),
                  QStringLiteral("0"), p.job, p.regFamily);
        if (!t.finish(error))
            return false;
    }
    {
        TableFill t(db, QStringLiteral("Receipt"),
                    QStringLiteral(
                        "Receipt_PK, Customer_PK, Customer_Name, TxDate, Bonin_Money, "
                        "CheongGu_Money, Handicap_Money, General_Money, Calcu_NotAdd, Calcu_Add, "
                        "Calcu_Type, HandWrite, SN, v_Bonin, v_CheongGu, v_Handicap, v_NotAdd, "
                        "v_Add, v_CalcuType, i_Bonin, i_CheongGu, i_Handicap, i_NotAdd, i_Add, "
                        "i_CalcuType, VERSION, MisuMoney"));
        // Receipt_PK is the visit's one-based position in m_visits.
        int key = 0;
        for (const Visit& v : m_visits) {
            const Patient& p = m_patients[static_cast<std::size_t>(v.patient)];
            const ReceiptMoney& m = v.money;
            // The month's fee check and recalculation has run over every insured receipt of both
            // months (the month before was claimed already); other receipts keep version 1.
            const int version = m.type == QLatin1String("0") ? 1 : 2;
            // Totals add both parts; Calcu_NotAdd and Calcu_Add add both parts' amounts.
            t.add(++key, p.pk, p.name, isoDate(v.date), m.vBonin + m.iBonin,
                  m.vCheongGu + m.iCheongGu, m.vHandicap + m.iHandicap, m.general,
                  m.vNotAdd + m.iNotAdd, m.vAdd + m.iAdd, m.type, 0, p.sn, m.vBonin, m.vCheongGu,
                  m.vHandicap, m.vNotAdd, m.vAdd, m.vType, m.iBonin, m.iCheongGu, m.iHandicap,
                  m.iNotAdd, m.iAdd, m.iType, version, 0);
        }
        if (!t.finish(error))
            return false;
    }
    {
        TableFill d(
            db, QStringLiteral("Detail"),
            QStringLiteral("Detail_PK, Customer_PK, SN, TxDate, TxTime, TxItem, DxName, PxCode, "
                           "PxName, TxCount, InsuYes, InsuDone, TxDoctor, InsuCode, IsDrug, "
                           "TxMoney, DayTu, ChimETCTag, BoninPercent, IsYakChim, ChupSu, PakSu, "
                           "Weight, EatDirection"));
        // Detail_PK counts lines in visit-then-line order, the order the SubDetail loop repeats so
        // that its rows find their detail.
        int key = 0;
        for (const Visit& v : m_visits) {
            const Patient& p = m_patients[static_cast<std::size_t>(v.patient)];
            for (const Line& l : v.lines) {
                const bool recipe = l.chupSu > 0;
                // InsuYes and InsuDone both follow insured; InsuCode is empty for N codes.
                d.add(++key, p.pk, p.sn, isoDate(v.date), v.time, l.item, l.dx, l.code, l.pxName,
                      l.count, l.insured ? 1 : 0, l.insured ? 1 : 0,
                      QString::fromUtf16(kDoctors[static_cast<std::size_t>(p.doctor)]),
                      l.code.startsWith(u'N') ? QString() : l.code, l.isDrug, l.money, l.dayTu,
                      l.chimTag, l.bonin, l.yakChim ? 1 : 0,
                      recipe ? QVariant(l.chupSu) : nullValue(),
                      recipe ? QVariant(l.pakSu) : nullValue(),
                      recipe ? QVariant(l.weight) : nullValue(),
                      recipe ? QVariant(l.eatDirection) : nullValue());
            }
        }
        if (!d.finish(error))
            return false;
    }
    {
        TableFill s(
            db, QStringLiteral("SubDetail"),
            QStringLiteral("Detail_PK, Customer_PK, DrugName, DrugWeight, DrugUnit, DrugHand, "
                           "PointName, PointBosa"));
        int key = 0;
        for (const Visit& v : m_visits) {
            const Patient& p = m_patients[static_cast<std::size_t>(v.patient)];
            for (const Line& l : v.lines) {
                // Incremented for every line, even one without points or herbs, to stay in step
                // with Detail_PK.
                ++key;
                for (const auto& [pt, bosa] : l.points)
                    s.add(key, p.pk, QString(), 0.0, QString(), QString(),
                          QString::fromUtf16(kPoints[static_cast<std::size_t>(pt)].name), bosa);
                for (const DoseLine& h : l.herbs)
                    s.add(key, p.pk,
                          QString::fromUtf16(
                              kExtracts[static_cast<std::size_t>(extractIndex(h.exCode))].name),
                          h.ilTu, QStringLiteral("g"), QString(), QString(), QString());
            }
        }
        if (!s.finish(error))
            return false;
    }
    {
        // Disease lists of the claim month for most patients with insured visits, the main
        // disease first; the start of care and the days of care follow the visits.
        TableFill t(
            db, QStringLiteral("t_InsuDisease"),
            QStringLiteral("IDX_Customer_PK, IDX_Year, IDX_Month, IDX_DxName, IDX_DxCode, "
                           "IDX_DxKwaMok, IDX_TukJung, IDX_SangHae, IDX_StartDate, IDX_DateCount, "
                           "IDX_Main, IDX_Order"));
        for (std::size_t pi = 0; pi < m_patients.size(); ++pi) {
            const Patient& p = m_patients[pi];
            // Every fourth pk among random patients gets no list.
            if (p.pk % 4 == 0 && p.kind == Archetype::Random)
                continue; // no stored list: the claim builds it from the visits
            int order = 0;
            for (std::size_t di = 0; di < p.diseases.size(); ++di) {
                const Disease& d = kDiseases[static_cast<std::size_t>(p.diseases[di])];
                const QString name = QString::fromUtf16(d.name);
                int days = 0;
                QDate start;
                // A problem counts on a visit only when an insured line names it; start is the
                // first such visit, possibly in the month before, and days counts claim-month
                // ones.
                for (const std::size_t vi : m_visitsOf[pi]) {
                    const Visit& v = m_visits[vi];
                    bool has = false;
                    for (const Line& l : v.lines)
                        has = has || (l.insured && l.dx == name);
                    if (!has)
                        continue;
                    if (!start.isValid())
                        start = v.date;
                    if (v.claimMonth)
                        ++days;
                }
                // A problem without an insured claim-month visit gets no row and no order number,
                // so the first row written is marked M even when it is not the main disease.
                if (days == 0)
                    continue;
                t.row(
                    {p.pk, m_o.year, m_o.month, name, QString::fromLatin1(d.code),
                     QString::fromLatin1(d.subject),
                     p.kind == Archetype::GongSang && di == 0 ? QStringLiteral("V006") : QString(),
                     QString::fromUtf16(d.sangHae), isoDate(start), QString::number(days),
                     order == 0 ? QStringLiteral("M") : QString(), ++order});
            }
        }
        if (!t.finish(error))
            return false;
    }
    {
        TableFill t(db, QStringLiteral("EDINote"),
                    QStringLiteral("Customer_PK, Year, Month, EDINote"));
        for (const Patient& p : m_patients) {
            QString note;
            // Checked in order: a switcher or the GongSang patient gets only its own note, and
            // multiples of 13 that are not multiples of 9 get an empty note row.
            if (p.kind == Archetype::Switcher)
                note = QStringLiteral("%1 %2일부터 의료급여 2종")
                           .arg(QString::fromUtf16(kClaimNotes[3]))
                           .arg(p.switchDay);
            else if (p.kind == Archetype::GongSang)
                note = QString::fromUtf16(kClaimNotes[4]);
            else if (p.pk % 9 == 0)
                note = QString::fromUtf16(kClaimNotes[static_cast<std::size_t>(p.pk % 3)]);
            else if (p.pk % 13 == 0)
                note = QString(); // a note row made and left empty
            else
                continue;
            t.add(p.pk, m_o.year, m_o.month, note);
        }
        if (!t.finish(error))
            return false;
    }
    {
        TableFill t(db, QStringLiteral("DetailComment"),
                    QStringLiteral("Customer_PK, TxDate, Comment1, Comment2"));
        for (const Visit& v : m_visits)
            if (!v.comment.isEmpty())
                t.add(m_patients[static_cast<std::size_t>(v.patient)].pk, isoDate(v.date),
                      v.comment, QString());
        if (!t.finish(error))
            return false;
    }
    {
        // Three fixed setup keys.
        TableFill t(db, QStringLiteral("t_HospSetup"), QStringLiteral("HS_KEY, HS_Value"));
        t.add(QStringLiteral("사회복지법인여부"), QStringLiteral("0"));
        t.add(QStringLiteral("대행청구사용여부"), QStringLiteral("0"));
        t.add(QStringLiteral("대행청구단체코드"), QString());
        if (!t.finish(error))
            return false;
    }
    return true;
}

bool Generator::writeHistory(QSqlDatabase db, QString& error) const {
    // The month before was claimed and sent for both insurance kinds; the month before that was
    // received and, for health insurance, decided.
    TableFill t(
        db, QStringLiteral("EDIHistory"),
        QStringLiteral("YearNum, MonthNum, SerialKey, InsuType, CheongGuType, BalSong, JeobSu, "
                       "SimKyeol"));
    const QDate twoBefore = m_first.addMonths(-2);
    // Serial 1 with InsuType 0 and serial 2 with InsuType 1 for each month; JeobSu is set only two
    // months back, SimKyeol only on that month's InsuType 0 row.
    t.add(twoBefore.year(), twoBefore.month(), 1, 0, 0, 1, 1, 1);
    t.add(twoBefore.year(), twoBefore.month(), 2, 1, 0, 1, 1, 0);
    t.add(m_prevFirst.year(), m_prevFirst.month(), 1, 0, 0, 1, 0, 0);
    t.add(m_prevFirst.year(), m_prevFirst.month(), 2, 1, 0, 1, 0, 0);
    return t.finish(error);
}

QStringList Generator::mainInit() {
    // Its own stream, so that the clinic's identity does not shift the patients of a seed.
    Random rnd(m_o.seed ^ 0x5eed1dU);
    QString rrn1, rrn2;
    // One draw per statement; the birth day stays within 1 to 28, which every month has.
    const bool male = rnd.chance(60);
    const int birthYear = rnd.range(1950, 1975);
    const int birthMonth = rnd.range(1, 12);
    residentNumber(rnd, QDate(birthYear, birthMonth, rnd.range(1, 28)), male, rrn1, rrn2);
    // The elements of a braced list are evaluated in order.
    return {QString::fromUtf16(rnd.pick(kClinicNames)),
            QString::fromUtf16(rnd.pick(kDistricts))
                .append(QStringLiteral(" %1").arg(rnd.range(1, 300))),
            QStringLiteral("%1-%2-%3")
                .arg(rnd.range(101, 899))
                .arg(rnd.range(10, 99))
                .arg(rnd.digits(5)),
            QStringLiteral("1%1%2").arg(rnd.range(1, 9)).arg(QStringLiteral("9") + rnd.digits(5)),
            personName(rnd, male),
            rrn1 + QLatin1Char('-') + rrn2,
            QStringLiteral("02-%1-%2").arg(rnd.range(200, 999)).arg(rnd.digits(4))};
}

// Renames with an error code instead of exceptions; names pass through QFile::encodeName to reach
// the file system in its encoding. A rename replaces an existing file at the target.
bool moveInto(const QString& from, const QString& to, QString& error) {
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(from).toStdString(),
                            QFile::encodeName(to).toStdString(), ec);
    if (ec)
        error = QStringLiteral("Cannot move %1 to %2: %3")
                    .arg(from, to, QString::fromStdString(ec.message()));
    return !ec;
}

} // namespace

SampleClinic::SampleClinic(Options options) : m_options(std::move(options)) {}

// The same four names, in the same order, as HostRunner::databaseFiles.
QStringList SampleClinic::databaseFiles() {
    return {QStringLiteral("master.db"), QStringLiteral("insupx.db"), QStringLiteral("insuuspx.db"),
            QStringLiteral("edihistory.db")};
}

bool SampleClinic::write(QString* error) {
    QString why;
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const Options& o = m_options;
    // At least one of the clinic folder and the MAININIT folder is needed.
    if (o.outDir.isEmpty() && o.mainInitDir.isEmpty())
        return fail(QStringLiteral("No clinic folder given"));
    // Keeps the month before within the price years 2000 to 2010.
    if (o.year < 2001 || o.year > 2010 || o.month < 1 || o.month > 12)
        return fail(QStringLiteral("The claim month must lie between 2001-01 and 2010-12"));
    if (o.patients < 1 || o.patients > 100000)
        return fail(QStringLiteral("The patient count must lie between 1 and 100000"));

    const QDir out(o.outDir);
    // Without force, any one of the four files or MAININIT.INI already present refuses the whole
    // write before anything is made.
    if (!o.force) {
        for (const QString& name : databaseFiles())
            if (!o.outDir.isEmpty() && QFileInfo::exists(out.filePath(name)))
                return fail(
                    QStringLiteral("%1 already holds a clinic (%2); use --force to replace it")
                        .arg(o.outDir, name));
        if (!o.mainInitDir.isEmpty() &&
            QFileInfo::exists(QDir(o.mainInitDir).filePath(QStringLiteral("MAININIT.INI"))))
            return fail(QStringLiteral("%1 already holds MAININIT.INI; use --force to replace it")
                            .arg(o.mainInitDir));
    }
    Generator gen(o);
    // The identity alone: it depends on the seed only, so it is the identity of the clinic the
    // same seed makes.
    if (o.outDir.isEmpty())
        return writeMainInit(gen.mainInit(), error);

    if (!QDir().mkpath(o.outDir))
        return fail(QStringLiteral("Cannot create the folder %1").arg(o.outDir));

    // Patients and visits are drawn only when databases are written.
    gen.generate();

    // Build the four databases in a private folder beside the target.
    QTemporaryDir staging(out.filePath(QStringLiteral(".edi060-sample-XXXXXX")));
    // Inside the clinic folder, so the moves stay on one file system; the folder and whatever is
    // left in it are removed when write returns.
    if (!staging.isValid())
        return fail(QStringLiteral("Cannot create a work folder in %1").arg(o.outDir));
    struct Part {
        const char* script;
        QString file;
        // A const member of Generator that fills one open database.
        bool (Generator::*fill)(QSqlDatabase, QString&) const;
    };
    const Part parts[] = {
        {"schema/master.sql", QStringLiteral("master.db"), &Generator::writeMaster},
        {"schema/insupx.sql", QStringLiteral("insupx.db"), &Generator::writeInsuPx},
        {"schema/insuuspx.sql", QStringLiteral("insuuspx.db"), &Generator::writeInsuUsPx},
        {"schema/edihistory.sql", QStringLiteral("edihistory.db"), &Generator::writeHistory},
    };
    for (const Part& part : parts) {
        const QString path = staging.filePath(part.file);
        // The schema comes from the bundled script before any row goes in.
        if (!BundledDatabases::createFromScript(QString::fromLatin1(part.script), path, &why))
            return fail(why);
        QSqlDatabase db = SqlUtil::openSqlite(path, &why);
        if (!db.isValid())
            return fail(why);
        // A work copy: no need to wait for the disk at every commit.
        SqlUtil::exec(db, QStringLiteral("PRAGMA synchronous=OFF"));
        const bool ok = (gen.*part.fill)(db, why);
        // Closed before the file is moved.
        SqlUtil::closeAndRemove(db);
        if (!ok)
            return fail(QStringLiteral("%1: %2").arg(part.file, why));
    }
    // Moves start only after all four databases were filled, so a failure while filling leaves the
    // clinic folder as it was.
    for (const Part& part : parts)
        if (!moveInto(staging.filePath(part.file), out.filePath(part.file), why))
            return fail(why);

    // Drawn from its own stream, so it matches the identity a --maininit-only run with the same
    // seed writes.
    if (!o.mainInitDir.isEmpty() && !writeMainInit(gen.mainInit(), error))
        return false;
    // Counts are kept only after a full success.
    m_counts = gen.counts();
    return true;
}

// The folder is made on demand and the lines are written through Cp949::writeLines.
bool SampleClinic::writeMainInit(const QStringList& lines, QString* error) const {
    const QString& dir = m_options.mainInitDir;
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1").arg(dir);
        return false;
    }
    const QString path = QDir(dir).filePath(QStringLiteral("MAININIT.INI"));
    QString why;
    if (!Cp949::writeLines(path, lines, &why)) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(path, why);
        return false;
    }
    return true;
}

int SampleClinic::run(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes the four databases of a sample oriental-medicine clinic for one claim month."));
    parser.addHelpOption();
    const QCommandLineOption outOpt(QStringLiteral("out"), QStringLiteral("Clinic folder."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption yearOpt(QStringLiteral("year"),
                                     QStringLiteral("Claim year, 2001 to 2010 (2005)."),
                                     QStringLiteral("Y"), QStringLiteral("2005"));
    const QCommandLineOption monthOpt(QStringLiteral("month"),
                                      QStringLiteral("Claim month, 1 to 12 (3)."),
                                      QStringLiteral("M"), QStringLiteral("3"));
    const QCommandLineOption seedOpt(QStringLiteral("seed"),
                                     QStringLiteral("Seed of the data (1)."), QStringLiteral("N"),
                                     QStringLiteral("1"));
    const QCommandLineOption patientsOpt(QStringLiteral("patients"),
                                         QStringLiteral("Number of patients (200)."),
                                         QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption mainInitOpt(
        QStringLiteral("maininit"),
        QStringLiteral("Also write MAININIT.INI into this folder; without --out, write only it."),
        QStringLiteral("DIR"));
    const QCommandLineOption forceOpt(QStringLiteral("force"),
                                      QStringLiteral("Replace an existing clinic."));
    for (const QCommandLineOption* opt :
         {&outOpt, &yearOpt, &monthOpt, &seedOpt, &patientsOpt, &mainInitOpt, &forceOpt})
        parser.addOption(*opt);
    parser.process(app);

    // Parses an option as a whole number within [lo, hi]; the defaults apply when an option is
    // absent. A failure prints the option's first name and its bounds.
    auto number = [&](const QCommandLineOption& opt, qint64 lo, qint64 hi, qint64& value) {
        bool ok = false;
        value = parser.value(opt).toLongLong(&ok);
        if (!ok || value < lo || value > hi) {
            std::fprintf(stderr, "edi060-sample: --%s must be a number from %lld to %lld\n",
                         qPrintable(opt.names().constFirst()), static_cast<long long>(lo),
                         static_cast<long long>(hi));
            return false;
        }
        return true;
    };
    // Either --out or --maininit is required; otherwise the usage is printed and the exit code is
    // 2.
    if (!parser.isSet(outOpt) && !parser.isSet(mainInitOpt)) {
        std::fprintf(stderr, "usage: edi060-sample --out DIR [--year Y --month M] [--seed N] "
                             "[--patients N] [--maininit DIR] [--force]\n"
                             "       edi060-sample --maininit DIR [--seed N] [--force]\n");
        return 2;
    }
    qint64 year = 0, month = 0, seed = 0, patients = 0;
    // The seed may be any 32-bit unsigned value; short-circuiting stops at the first bad option,
    // so only its message is printed.
    if (!number(yearOpt, 2001, 2010, year) || !number(monthOpt, 1, 12, month) ||
        !number(seedOpt, 0, 0xFFFFFFFFLL, seed) || !number(patientsOpt, 1, 100000, patients))
        return 2;

    Options o;
    o.outDir = parser.value(outOpt);
    o.year = static_cast<int>(year);
    o.month = static_cast<int>(month);
    o.seed = static_cast<std::uint32_t>(seed);
    o.patients = static_cast<int>(patients);
    o.mainInitDir = parser.value(mainInitOpt);
    o.force = parser.isSet(forceOpt);
    SampleClinic clinic(o);
    QString error;
    if (!clinic.write(&error)) {
        std::fprintf(stderr, "edi060-sample: %s\n", qPrintable(error));
        return 1;
    }
    // A run with --maininit alone writes only the identity and has no counts to print.
    if (o.outDir.isEmpty()) {
        std::printf("Sample clinic identity %s written\n",
                    qPrintable(QDir(o.mainInitDir).filePath(QStringLiteral("MAININIT.INI"))));
        return 0;
    }
    const Counts& c = clinic.counts();
    std::printf("Sample clinic %s for %04d-%02d: %d patients, %d visits (%d in the month before), "
                "%d treatment lines\n",
                qPrintable(o.outDir), o.year, o.month, c.patients, c.visits, c.earlierVisits,
                c.details);
    return 0;
}
