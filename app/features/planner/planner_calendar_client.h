#pragma once

#include <unicode/uversion.h>

#include <QCoro/QCoroTask>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

#include "channels/calendar_messages.h"
#include "channels/method_channel.h"

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

namespace quillory {

// The texts of one planner view in one calendar system.
struct CalendarRequest {
    QString calendar = QStringLiteral("gregory");
    std::optional<QString> second;
    QString locale = QStringLiteral("en");
    int shift = 0;  // Islamic day shift −1, 0 or +1
    QStringList days;
    std::optional<QString> monthOf;
    std::optional<QString> rangeFrom;
    std::optional<QString> rangeTo;
    std::optional<QString> longOf;
    bool longYear = false;
    QStringList shortOf;
    QStringList monthShortOf;

    // The second calendar when it differs from the first.
    std::optional<QString> shownSecond() const;
    // The shift, when either calendar is Islamic.
    int shownShift() const;
    // Chinese month names for the first day of a month.
    bool wantsMonths() const;
    QString key() const;
    // What goes to the runner.
    CalendarDescribeCall call() const;
};

struct CalendarText {
    QHash<QString, QString> labels;
    QHash<QString, QString> secondLabels;
    std::optional<QString> monthTitle;
    std::optional<QString> rangeTitle;
    std::optional<QString> longTitle;
    QHash<QString, QString> shortText;  // day and short month
    QHash<QString, QString> monthShort;

    QString label(const QString &day) const { return labels.value(day); }
    bool operator==(const CalendarText &) const = default;
};

// The UI's one client of the runner's calendar channel, with its caches and
// the Gregorian fallback for when the runner gives nothing. It lives for the
// process; the planner empties its text and month caches at logout.
class PlannerCalendar : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxTexts = 300;
    static constexpr int kMaxMonthDays = 2000;

    struct Known {
        const char *id;
        const char *englishName;
    };
    // The calendar ids the UI knows, in their fixed order.
    static const QList<Known> &known();

    explicit PlannerCalendar(BinaryMessenger &messenger = BinaryMessenger::instance(), QObject *parent = nullptr);
    ~PlannerCalendar() override;

    QCoro::Task<CalendarText> describe(CalendarRequest request);
    std::optional<CalendarText> peek(const CalendarRequest &request) const;
    QCoro::Task<CalendarMonth> monthOf(QString day, QString calendar, int shift);
    std::optional<CalendarMonth> peekMonth(const QString &day, const QString &calendar, int shift) const;
    QCoro::Task<QStringList> supported();
    QCoro::Task<QMap<QString, QString>> names(QString locale, QStringList ids);
    void clear();

    bool isAbsent() const { return _absent; }
    int textCacheSize() const { return int(_texts.size()); }
    int monthCacheSize() const { return int(_months.size()); }

private:
    // The Gregorian texts of a request, from ICU.
    CalendarText _gregorian(const CalendarRequest &request);
    static CalendarText _fromPlatform(const QVariant &reply, const CalendarRequest &request);
    static CalendarMonth _gregorianMonth(const QString &day);
    static QString _monthKey(const QString &calendar, int shift, const QString &day);
    QCoro::Task<std::optional<QVariant>> _call(QString method, QVariantMap arguments);
    QString _format(const QString &locale, const char *skeleton, const QString &day);

    MethodChannel _channel;
    bool _absent = false;
    std::optional<QStringList> _supported;
    QHash<QString, QMap<QString, QString>> _names;
    QHash<QString, CalendarMonth> _months;
    QHash<QString, CalendarText> _texts;
    // Formatters by locale and skeleton, made once.
    QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> _formats;
};

}  // namespace quillory
