/*
 * Computes sort orders, picks the rows a list shows and builds the changed copies for completing,
 * skipping and reopening. Ordering rests on orderAt(), which finds a free number between two
 * neighbours or returns none; the caller then spaces the rows with renumber() and asks again. For
 * display, active() sorts the open rows and oneOpenPerSeries() thins them out with the help of
 * superseded() and showsBefore(). Days are compared as text, so they must be zero-padded
 * year-month-day strings.
 */
#include "features/todo/todo_rules.h"

#include <QHash>
#include <algorithm>

#include "features/common/day_keys.h"
#include "features/common/sync_clock.h"

namespace quillory {

// Spreads n orders evenly around the middle of the range, leaving room at both ends. Up to 487
// rows the gap is kGap; beyond that it shrinks, so 1000 rows get a gap of 499 starting at 250749.
QList<qint64> TodoRules::renumber(int n) {
    QList<qint64> out;
    if (n < 1) return out;
    const qint64 gap = std::clamp<qint64>(kMax / (2 * (qint64(n) + 1)), 1, kGap);
    const qint64 first = (kMax - gap * (n - 1)) / 2;
    out.reserve(n);
    for (int i = 0; i < n; ++i) out << first + gap * i;
    return out;
}

// A place before the first order: 5000 gives 3976, 1024 is halved to 512, and 1 gives 0. At 0
// nothing is left below, so there is no result.
std::optional<qint64> TodoRules::orderTop(const QList<qint64> &orders) {
    if (orders.isEmpty()) return 500'000;
    const qint64 first = orders.first();
    if (first > kGap) return first - kGap;
    if (first >= 2) return first / 2;
    if (first == 1) return 0;
    return std::nullopt;
}

// The orders must be ascending, and index is the position the new row will take, clamped to the
// ends. Between 1000 and 1010 it gives 1005; between 1000 and 1001 there is no whole number left
// and the result is empty.
std::optional<qint64> TodoRules::orderAt(const QList<qint64> &orders, int index) {
    const int count = int(orders.size());
    index = std::clamp(index, 0, count);
    const std::optional<qint64> prev = index >= 1 ? std::optional<qint64>(orders[index - 1]) : std::nullopt;
    const std::optional<qint64> next = index < count ? std::optional<qint64>(orders[index]) : std::nullopt;
    if (!prev && !next) return kGap;
    if (!prev) {
        if (*next >= 2) return *next / 2;
        if (*next == 1) return 0;
        return std::nullopt;
    }
    if (!next) {
        // Appending keeps the full gap while it fits. After 999500 it no longer does, so the rest
        // of the range is halved, giving 999750.
        if (*prev + kGap <= kMax) return *prev + kGap;
        if (kMax - *prev >= 2) return *prev + (kMax - *prev) / 2;
        return std::nullopt;
    }
    if (*next - *prev >= 2) return *prev + (*next - *prev) / 2;
    return std::nullopt;
}

namespace {
QList<qint64> ordersOf(const QList<TodoItem> &items) {
    QList<qint64> out;
    out.reserve(items.size());
    for (const TodoItem &t : items) out << t.sortOrder;
    return out;
}
QString dueOf(const TodoItem &t) {
    return t.dueDate.value_or(QString());
}
}  // namespace

// The items must already be sorted by sortOrder, as active() returns them, because only the two
// neighbours of the index are looked at.
std::optional<qint64> TodoRules::orderBetween(const QList<TodoItem> &items, int index) {
    return orderAt(ordersOf(items), index);
}

std::optional<qint64> TodoRules::appendOrder(const QList<TodoItem> &items) {
    return orderBetween(items, int(items.size()));
}

std::optional<qint64> TodoRules::prependOrder(const QList<TodoItem> &items) {
    return orderTop(ordersOf(items));
}

QList<TodoItem> TodoRules::active(const QList<TodoItem> &items) {
    QList<TodoItem> out;
    for (const TodoItem &t : items)
        if (!t.isCompleted) out << t;
    // Equal orders do occur, for instance after a series has moved to another list, so the ugid
    // keeps their sequence fixed.
    std::sort(out.begin(), out.end(), [](const TodoItem &a, const TodoItem &b) {
        return a.sortOrder != b.sortOrder ? a.sortOrder < b.sortOrder : a.todoUgid < b.todoUgid;
    });
    return out;
}

QList<TodoItem> TodoRules::archive(const QList<TodoItem> &items) {
    QList<TodoItem> out;
    for (const TodoItem &t : items)
        if (t.isCompleted) out << t;
    std::sort(out.begin(), out.end(), [](const TodoItem &a, const TodoItem &b) {
        // Newest completion first. A row without a completion time counts as 0 and ends up last.
        const qint64 ca = a.completedAtMs.value_or(0), cb = b.completedAtMs.value_or(0);
        return ca != cb ? ca > cb : a.todoUgid < b.todoUgid;
    });
    return out;
}

// Finds the open occurrences that a later one of the same series, due by today, has replaced. With
// today 2024-05-10 and days 05-06, 05-08 and 05-12, the latest is 05-08 and only 05-06 is
// replaced. Completed rows count for the latest day too, so finishing 05-08 does not bring 05-06
// back.
QSet<QString> TodoRules::superseded(const QList<TodoItem> &all, const QString &today) {
    QHash<QString, QString> latest;
    for (const TodoItem &t : all) {
        if (!t.seriesUgid || !t.dueDate || *t.dueDate > today) continue;
        // A new entry starts as the empty string, which any day exceeds, so the first occurrence
        // needs no special case.
        QString &day = latest[*t.seriesUgid];
        if (*t.dueDate > day) day = *t.dueDate;
    }
    QSet<QString> out;
    if (latest.isEmpty()) return out;
    for (const TodoItem &t : all) {
        if (t.isCompleted || !t.seriesUgid) continue;
        const auto it = latest.constFind(*t.seriesUgid);
        if (it == latest.constEnd()) continue;
        const QString due = dueOf(t);
        if (due < today && due < *it) out.insert(t.todoUgid);
    }
    return out;
}

// Rows due by today come before future ones. Among the due ones the latest day wins, among the
// future ones the nearest. An undated row counts as due, behind those with a day.
bool TodoRules::showsBefore(const TodoItem &a, const TodoItem &b, const QString &today) {
    const QString da = dueOf(a), db = dueOf(b);
    const bool aDue = da <= today, bDue = db <= today;
    if (aDue != bDue) return aDue;
    if (da != db) return aDue ? da > db : da < db;
    return a.todoUgid < b.todoUgid;
}

QList<TodoItem> TodoRules::oneOpenPerSeries(const QList<TodoItem> &active, const QString &today,
                                            const QList<TodoItem> &all) {
    if (std::none_of(active.begin(), active.end(), [](const TodoItem &t) { return t.seriesUgid.has_value(); }))
        return active;
    const QSet<QString> gone = superseded(all, today);
    // Holds pointers into active, which stays unmodified here. The last loop relies on that when
    // it recognises the chosen row by its address and keeps the order of the input.
    QHash<QString, const TodoItem *> candidate;
    for (const TodoItem &t : active) {
        if (!t.seriesUgid || gone.contains(t.todoUgid)) continue;
        const TodoItem *&c = candidate[*t.seriesUgid];
        if (!c || showsBefore(t, *c, today)) c = &t;
    }
    QList<TodoItem> out;
    for (const TodoItem &t : active) {
        if (!t.seriesUgid) {
            out << t;
            continue;
        }
        const TodoItem *c = candidate.value(*t.seriesUgid);
        if (c == &t) out << t;
    }
    return out;
}

bool TodoRules::rolledOver(const TodoItem &item, const std::optional<QString> &shownOn) {
    // Both days must parse before they are compared as text, so a malformed date never counts as
    // rolled over.
    return !item.isCompleted && item.dueDate && shownOn && days::parseLocalDate(*item.dueDate) &&
           days::parseLocalDate(*shownOn) && *item.dueDate < *shownOn;
}

TodoItem TodoRules::complete(const TodoItem &item, qint64 nowMs, const std::optional<QString> &shownOn, qint64 stamp) {
    TodoItemChanges c{
        .isCompleted = true, .completedAtMs = nowMs, .clientUpdatedAtMs = stamp, .isSkipped = false, .dirty = true};
    // An overdue item is filed under the day it was shown on: due 2024-05-06 and ticked on the
    // list of 05-10, it is saved with 05-10.
    if (rolledOver(item, shownOn)) c.dueDate = shownOn;
    return item.copyWith(c);
}

TodoItem TodoRules::skip(const TodoItem &item, qint64 nowMs, qint64 stamp) {
    return item.copyWith(
        {.isCompleted = true, .completedAtMs = nowMs, .clientUpdatedAtMs = stamp, .isSkipped = true, .dirty = true});
}

TodoItem TodoRules::reopen(const TodoItem &item, qint64 sortOrder, qint64 stamp) {
    return item.copyWith({.isCompleted = false,
                          .sortOrder = sortOrder,
                          .clientUpdatedAtMs = stamp,
                          .isSkipped = false,
                          .dirty = true,
                          .clearCompletedAt = true});
}

int TodoRules::doneOn(const QList<TodoItem> &items, const QDateTime &local) {
    const QDate day = local.toLocalTime().date();
    const qint64 start = QDateTime(day, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    // Takes the next local midnight instead of adding 24 hours, since a day with a clock change is
    // shorter or longer. The end itself belongs to the next day.
    const qint64 end = QDateTime(day.addDays(1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    int n = 0;
    for (const TodoItem &t : items)
        if (t.isCompleted && !t.isSkipped && t.completedAtMs && *t.completedAtMs >= start && *t.completedAtMs < end)
            ++n;
    return n;
}

// 0 is overdue, 1 is due today and 2 is top priority without such a day; lower is more urgent. A
// future or unreadable due day falls through to the priority.
std::optional<int> TodoRules::urgency(const TodoItem &item, const QDateTime &now) {
    if (item.dueDate) {
        if (const auto due = days::parseLocalDate(*item.dueDate)) {
            const QDate today = now.toLocalTime().date();
            if (due->date() < today) return 0;
            if (due->date() == today) return 1;
        }
    }
    if (item.priority >= 3) return 2;
    return std::nullopt;
}

QList<TodoItem> TodoRules::urgent(const QList<TodoItem> &items, const QDateTime &now, int n) {
    QList<std::pair<int, int>> pairs;  // urgency, position
    for (int i = 0; i < items.size(); ++i)
        if (const auto u = urgency(items[i], now)) pairs.append({*u, i});
    // Pairs compare by urgency first and then by position, so equally urgent items keep the order
    // of the input.
    std::sort(pairs.begin(), pairs.end());
    QList<TodoItem> out;
    for (int i = 0; i < pairs.size() && i < n; ++i) out << items[pairs[i].second];
    return out;
}

}  // namespace quillory
