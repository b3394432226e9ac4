// A calendar for the reports' tests: months of Qt's own calendar systems,
// titles and short texts that show which request asked for them.
#pragma once

#include <QCalendar>
#include <QDate>
#include <QPointer>
#include <coroutine>

#include "features/common/day_keys.h"
#include "features/reports/reports_range.h"

namespace quillory::test {

// Holds the coroutine that awaits it until released.
struct ReportsGate {
    std::coroutine_handle<> waiting;
    bool open = false;
    // What a coroutine awaits (it may be copied on the way).
    struct Wait {
        ReportsGate *gate;
        bool await_ready() const { return gate->open; }
        void await_suspend(std::coroutine_handle<> h) const { gate->waiting = h; }
        void await_resume() const {}
    };
    Wait wait() { return {this}; }
    void release() {
        open = true;
        if (auto h = std::exchange(waiting, {})) h.resume();
    }
};

class FakeReportsCalendar : public ReportsCalendar {
public:
    ReportsCalendarSettings shown;
    QList<ReportsTextRequest> requests;
    // While set, the next settings() waits until it is released.
    ReportsGate *gate = nullptr;

    static QCalendar systemOf(const QString &id) {
        if (id == QLatin1String("persian")) return QCalendar(QCalendar::System::Jalali);
        if (id.startsWith(QLatin1String("islamic"))) return QCalendar(QCalendar::System::IslamicCivil);
        return QCalendar(QCalendar::System::Gregorian);
    }
    static QString key(const QDate &d) { return d.toString(Qt::ISODate); }

    QCoro::Task<ReportsCalendarSettings> settings(QString) override {
        if (ReportsGate *held = std::exchange(gate, nullptr)) co_await held->wait();
        // A copy: the compiler moves a member named in co_return.
        const ReportsCalendarSettings copy = shown;
        co_return copy;
    }
    QCoro::Task<ReportsMonth> monthOf(QString day, QString calendar, int) override { co_return month(day, calendar); }
    static ReportsMonth month(const QString &day, const QString &calendar) {
        const QCalendar cal = systemOf(calendar);
        const QDate d = QDate::fromString(day, Qt::ISODate);
        const QCalendar::YearMonthDay p = cal.partsFromDate(d);
        return {key(cal.dateFromParts(p.year, p.month, 1)),
                key(cal.dateFromParts(p.year, p.month, cal.daysInMonth(p.month, p.year)))};
    }
    QCoro::Task<ReportsTexts> describe(ReportsTextRequest request) override {
        requests.append(request);
        const QCalendar cal = systemOf(request.calendar);
        auto parts = [&](const QString &day) { return cal.partsFromDate(QDate::fromString(day, Qt::ISODate)); };
        ReportsTexts t;
        if (request.monthOf) {
            const auto p = parts(*request.monthOf);
            t.monthTitle = QStringLiteral("M%1/%2").arg(p.month).arg(p.year);
        }
        if (request.rangeFrom && request.rangeTo)
            t.rangeTitle = *request.rangeFrom + QStringLiteral("..") + *request.rangeTo;
        for (const QString &day : request.shortOf) t.shortText.insert(day, QString::number(parts(day).day));
        for (const QString &day : request.monthShortOf)
            t.monthShort.insert(day, QStringLiteral("m%1").arg(parts(day).month));
        co_return t;
    }
};

}  // namespace quillory::test
