/*
 * Keeps the rules of the writer-and-receiver dialog as static functions with no state. Check runs
 * its tests in a fixed order and stops at the first failure. It tests figures with IsNumericText
 * and LeadingNumber and the receiver through ReceiverCodes; the default receiver is read from and
 * written to the user settings.
 */
#include "clsManInfoEntry.h"

#include "platform/EdiError.h"
#include "startup/clsUserSetting.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

// Counts are 16-bit whole numbers in the claim sheet; a larger or negative count would not fit.
constexpr double kMaxCount = 32767.0;

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Rounds the leading number the same way RoundCount does and accepts 0 to 32767. For example
// "40000" and "-1" fail, while "2.5" rounds to 2 and passes.
bool countInRange(const QString& text) {
    const double v = clsManInfoEntry::LeadingNumber(text);
    const qint64 r = static_cast<qint64>(std::nearbyint(v));
    return r >= 0 && static_cast<double>(r) <= kMaxCount;
}

} // namespace

QString clsManInfoEntry::Title() {
    return u("작성자 정보 설정");
}

QStringList clsManInfoEntry::Receivers() {
    return {u("서울지원(단독)"), u("서울지원(병행)"),     u("본원(종병단독)"),
            u("본원(종병병행)"), u("수원지원(단독)"),     u("수원지원(병행)"),
            u("대구지원(단독)"), u("대구지원(병행)"),     u("광주지원(단독)"),
            u("광주지원(병행)"), u("대전지원(단독)"),     u("대전지원(병행)"),
            u("부산지원(단독)"), u("부산지원(병행)"),     u("창원지원(단독)"),
            u("창원지원(병행)"), u("근로복지공단(단독)"), u("근로복지공단(병행)")};
}

// Builds each code from an office digit 0 to 7 and a kind digit 1 or 2, matching Receivers by
// index: index 0 gives "10100001" and index 15 gives "10100072". The two receivers after index 15
// get no code.
QStringList clsManInfoEntry::ReceiverCodes() {
    QStringList codes;
    for (int office = 0; office < 8; ++office)
        for (int kind = 1; kind <= 2; ++kind)
            codes << QStringLiteral("101000%1%2").arg(office).arg(kind);
    return codes;
}

QString clsManInfoEntry::ReceiverCode(int intIndex) {
    // QStringList::value gives an empty string for an index past the 16 codes or below zero, and
    // Check's last test relies on that.
    return ReceiverCodes().value(intIndex);
}

int clsManInfoEntry::StoredReceiverIndex() {
    int index = 0;
    try {
        // An EdiError from reading the setting, or a stored index outside the 18 receivers, falls
        // back to the first receiver.
        index = clsUserSetting().DefaultEDISusin();
    } catch (const EdiError&) {
        return 0;
    }
    return index >= 0 && index < Receivers().size() ? index : 0;
}

void clsManInfoEntry::StoreReceiverIndex(int intIndex) {
    clsUserSetting().setDefaultEDISusin(static_cast<qint16>(intIndex));
}

bool clsManInfoEntry::IsNumericText(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    return number.match(text).hasMatch();
}

double clsManInfoEntry::LeadingNumber(const QString& text) {
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch m = leading.match(text);
    if (!m.hasMatch())
        return 0;
    // Reads with the C locale so the decimal point is always '.', whatever the system locale:
    // "12abc" gives 12 and "abc" gives 0.
    return QLocale::c().toDouble(m.captured(1));
}

qint32 clsManInfoEntry::RoundCount(double value) {
    return static_cast<qint32>(std::nearbyint(value));
}

QString clsManInfoEntry::WholeText(qint64 value) {
    return QString::number(value);
}

QString clsManInfoEntry::IndexText(double value) {
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString clsManInfoEntry::SsnForBox(const QString& strSSN) {
    static const QRegularExpression ssn(QStringLiteral("^\\d{6}-\\d{7}$"));
    return ssn.match(strSSN).hasMatch() ? strSSN : QString();
}

QString clsManInfoEntry::ToggleApproval(const QString& text) {
    return text.trimmed().isEmpty() ? QString(30, QLatin1Char('9')) : QString();
}

int clsManInfoEntry::Check(const Entries& e, QString& strMessage) {
    strMessage.clear();
    const auto failed = [&strMessage](int number, const char* message) {
        strMessage = u(message);
        return number;
    };
    // Doctor and day counts are checked only for options 1 and 2, and the index only for option 2.
    const bool counts = e.intChadungOption == 1 || e.intChadungOption == 2;
    if (!IsNumericText(e.strCheongGuNum))
        return failed(1, "청구일련번호가 바르지 않습니다.");
    if (e.strYoyanNo.trimmed().isEmpty() || !IsNumericText(e.strYoyanNo))
        return failed(2, "요양기관번호가 바르지 않습니다.");
    if (e.strCheongGuName.trimmed().isEmpty())
        return failed(3, "청구인 이름이 입력되지 않았습니다.");
    // Takes the six characters before position 6 and the seven after it, so the separator between
    // them is not itself tested.
    if (!IsNumericText(e.strWriteSSN.mid(0, 6)) || !IsNumericText(e.strWriteSSN.mid(7, 7)))
        return failed(4, "작성자 주민등록번호 형식이 바르지 않습니다.");
    if (e.strWriteName.trimmed().isEmpty())
        return failed(5, "작성자 이름이 입력되지 않았습니다.");
    if (counts && (!IsNumericText(e.strDoctorCount) || !countInRange(e.strDoctorCount)))
        return failed(6, "진료의사수는 숫자값으로 입력해야 합니다.");
    if (counts && (!IsNumericText(e.strDayCount) || !countInRange(e.strDayCount)))
        return failed(7, "진료일수는 숫자값으로 입력해야 합니다.");
    if (e.intChadungOption == 2 && !IsNumericText(e.strChadungJisu))
        return failed(8, "차등지수는 숫자값으로 입력해야 합니다.");
    if (e.bDaeHaengTicked && e.strDaeHaeng.trimmed().isEmpty())
        return failed(9, "대행청구 단체 기호가 바르지 않습니다.");
    // Any index without a code ends here, including one outside the list. The message names the
    // receiver from the drop-down text, which is empty for an unknown index.
    if (ReceiverCode(e.intSusinIndex).isEmpty()) {
        strMessage = u("[") + Receivers().value(e.intSusinIndex) +
                     u("] 수신처는 EDI 수신처 코드가 없어 청구 파일을 보낼 수 없습니다.\n") +
                     u("건강보험심사평가원 본원이나 지원 가운데 하나를 수신처로 선택하십시오.");
        return 10;
    }
    return 0;
}
