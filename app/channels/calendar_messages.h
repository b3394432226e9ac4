#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace quillory {

// The records of the "quillory/calendar" channel, one per message, shared by
// the App (the planner's client) and the runner (which answers on ICU). Days
// cross as Gregorian day texts. `toMap` gives the channel map; `fromMap` reads
// the way the receiving side always has: a field that is missing or of
// another kind takes its default, and a number sent as text counts as missing.

// "supported": no arguments; the reply is the calendar ids the runner has.
struct CalendarSupported {
    QStringList ids;

    static QString method();
    QVariant toVariant() const;
    // What is not a text is left out; anything but a list is none.
    static CalendarSupported fromVariant(const QVariant &value);
    bool operator==(const CalendarSupported &) const = default;
};

// "names": the shown names of calendar ids in one language.
struct CalendarNamesCall {
    QString locale = QStringLiteral("en");
    QStringList ids;

    static QString method();
    QVariantMap toMap() const;
    // A list of ids holding anything but texts counts as none.
    static CalendarNamesCall fromMap(const QVariant &value);
    bool operator==(const CalendarNamesCall &) const = default;
};

// The reply to "names": id → name, only for the ids the runner can name.
struct CalendarNames {
    QMap<QString, QString> names;

    QVariantMap toMap() const;
    // A name that is not a text, or is empty, is left out.
    static CalendarNames fromMap(const QVariant &value);
    bool operator==(const CalendarNames &) const = default;
};

// "monthRange": the month of a calendar system that holds a day.
struct CalendarMonthCall {
    QString calendar = QStringLiteral("gregory");
    QString iso;
    qint64 shift = 0;  // Islamic day shift −1, 0 or +1

    static QString method();
    QVariantMap toMap() const;
    // Nothing without a text "iso"; the runner checks that it is a day.
    static std::optional<CalendarMonthCall> fromMap(const QVariant &value);
    bool operator==(const CalendarMonthCall &) const = default;
};

// The reply to "monthRange", and the client's month: one month of a calendar
// system as Gregorian day keys, both included.
struct CalendarMonth {
    QString first;
    QString last;

    QVariantMap toMap() const;
    // Nothing unless both are texts; the client checks that they are days.
    static std::optional<CalendarMonth> fromMap(const QVariant &value);
    bool operator==(const CalendarMonth &) const = default;
};

// "describe": the texts of one planner view. The client sends the second
// calendar only when it differs and the shift only when a calendar is Islamic.
struct CalendarDescribeCall {
    QString calendar = QStringLiteral("gregory");
    std::optional<QString> second;
    QString locale = QStringLiteral("en");
    qint64 shift = 0;
    QStringList days;  // labelled in both calendars
    std::optional<QString> monthOf;
    std::optional<QString> rangeFrom;
    std::optional<QString> rangeTo;
    std::optional<QString> longOf;
    bool longYear = false;
    QStringList shortOf;       // day and short month
    QStringList monthShortOf;  // short month alone
    bool wantMonths = false;   // month names too, for Chinese first days

    static QString method();
    // Every key, a missing text as null.
    QVariantMap toMap() const;
    // A list holding anything but texts counts as empty.
    static CalendarDescribeCall fromMap(const QVariant &value);
    bool operator==(const CalendarDescribeCall &) const = default;
};

// The labels of the asked days in one calendar, in the order of the days.
struct CalendarDayTexts {
    QStringList labels;
    QList<qint64> numbers;              // day of the month, 0 when unknown
    std::optional<QStringList> months;  // only when month names were asked

    bool operator==(const CalendarDayTexts &) const = default;
};

// The reply to "describe"; a title is there only when it was asked for, and
// the second calendar's labels only when the runner knows that calendar.
struct CalendarDescription {
    CalendarDayTexts main;
    std::optional<CalendarDayTexts> second;
    std::optional<QString> monthTitle;
    std::optional<QString> rangeTitle;
    std::optional<QString> longTitle;
    QStringList shortTexts;  // for shortOf, sent when not empty
    QStringList monthShort;  // for monthShortOf, sent when not empty

    QVariantMap toMap() const;
    // Lists keep their places: an entry of another kind is an empty text or
    // 0, so each label stays with its day. The second calendar is read when
    // its labels are a list.
    static CalendarDescription fromMap(const QVariant &value);
    bool operator==(const CalendarDescription &) const = default;
};

}  // namespace quillory
