#pragma once

#include <QDate>
#include <QDateTime>

// Ages in completed years.
class clsMyDate {
public:
    // Calendar years from dBirth to dCalcu, less one when the anniversary (dBirth moved that many
    // years, with its time of day; a 29 February falls on 28 February in a common year) is later
    // than dCalcu. A calculation date before the birth gives a negative number.
    qint16 FullAge(const QDateTime& dBirth, const QDateTime& dCalcu) const;
    qint16 FullAge(const QDate& dBirth, const QDate& dCalcu) const;
};
