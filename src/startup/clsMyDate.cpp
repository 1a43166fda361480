#include "clsMyDate.h"

#include "platform/EdiError.h"

qint16 clsMyDate::FullAge(const QDateTime& dBirth, const QDateTime& dCalcu) const {
    if (!dBirth.isValid() || !dCalcu.isValid())
        throw ArgumentError(QStringLiteral("FullAge needs two valid dates."));
    const int n = dCalcu.date().year() - dBirth.date().year();
    // QDate::addYears puts 29 February of a common year on 28 February.
    const QDate anniversary = dBirth.date().addYears(n);
    // Compared by date and wall-clock time, so no time zone rule moves a birthday.
    const bool later = anniversary > dCalcu.date() ||
                       (anniversary == dCalcu.date() && dBirth.time() > dCalcu.time());
    const int age = later ? n - 1 : n;
    if (age < -32768 || age > 32767)
        throw RangeError(QStringLiteral("Overflow"));
    return static_cast<qint16>(age);
}

qint16 clsMyDate::FullAge(const QDate& dBirth, const QDate& dCalcu) const {
    return FullAge(QDateTime(dBirth, QTime(0, 0)), QDateTime(dCalcu, QTime(0, 0)));
}
