/*
 * Supplies the current date and time through a virtual now(), with today() taken from it;
 * SystemClock reads the system clock, while FakeClock returns a held value that tests change with
 * set or setToday.
 */
#pragma once

#include <QDate>
#include <QDateTime>

// Today's date and time as a service, so tests can set them.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime now = QDateTime(QDate(2005, 3, 15), QTime(10, 0)))
        : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& now) { m_now = now; }
    void setToday(const QDate& d) { m_now = QDateTime(d, m_now.time()); }

private:
    QDateTime m_now;
};
