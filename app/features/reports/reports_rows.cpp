#include "features/reports/reports_rows.h"

#include <QRegularExpression>

namespace quillory {

// A linear search; the pointer points into the lookup's own list, so it is good only while that
// list lives and is not changed.
const FocusTimer *ReportsLookup::timer(const QString &id) const {
    for (const FocusTimer &t : timers)
        if (t.timerUgid == id) return &t;
    return nullptr;
}

// Null covers two cases, no id and an id whose label is gone; callers that must tell them apart
// look at the id as well.
const FocusLabel *ReportsLookup::label(const std::optional<QString> &id) const {
    if (!id) return nullptr;
    for (const FocusLabel &l : labels)
        if (l.labelUgid == *id) return &l;
    return nullptr;
}

std::optional<QColor> reportsColor(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    static const QRegularExpression hex(QStringLiteral("^#?([0-9A-Fa-f]{6})$"));
    const auto m = hex.match(text->trimmed());
    if (!m.hasMatch()) return std::nullopt;
    // Six digits fill 24 bits at most, so the alpha byte stays 0xFF: "22C55E" gives 0xFF22C55E.
    return QColor(QRgb(0xFF000000u | m.captured(1).toUInt(nullptr, 16)));
}

QColor reportsFallbackColor(int position) {
    static const QRgb colors[] = {0xFF60A5FA, 0xFF34D399, 0xFFF472B6, 0xFFFBBF24,
                                  0xFFA78BFA, 0xFF2DD4BF, 0xFFF87171, 0xFF93C5FD};
    // The second modulo keeps negative positions in range: -1 % 8 is -1, plus 8 is 7, the last
    // colour; 9 gives 1.
    return QColor(colors[((position % 8) + 8) % 8]);
}

QColor reportsLabelColor(const ReportsLookup &lookup, const std::optional<QString> &labelUgid,
                         const std::optional<QString> &rowColor, int position) {
    // A label colour that does not parse counts as missing and falls through to the row's colour.
    // Only after both does a missing id give the faint colour, while a deleted label takes a
    // palette colour.
    if (const FocusLabel *label = lookup.label(labelUgid))
        if (auto c = reportsColor(label->color)) return *c;
    if (auto c = reportsColor(rowColor)) return *c;
    if (!labelUgid) return lookup.faint;
    return reportsFallbackColor(position);
}

QString reportsLabelName(const ReportsLookup &lookup, const std::optional<QString> &labelUgid,
                         const std::optional<QString> &rowName) {
    if (!labelUgid) return lookup.noLabel;
    if (const FocusLabel *label = lookup.label(labelUgid)) return label->name;
    if (rowName && !rowName->isEmpty()) return *rowName;
    return lookup.deletedLabel;
}

QString reportsTimerName(const ReportsLookup &lookup, const QString &timerUgid, const FocusStats *stats) {
    if (const FocusTimer *t = lookup.timer(timerUgid)) return t->name;
    if (stats)
        for (const FocusStatsTimer &row : stats->byTimer)
            if (row.timerUgid == timerUgid && row.name && !row.name->isEmpty()) return *row.name;
    return lookup.deletedTimer;
}

QList<ReportsShare> reportsTimerRows(const FocusStats &stats, const ReportsLookup &lookup) {
    QList<ReportsShare> out;
    for (const FocusStatsTimer &row : stats.byTimer) {
        const FocusTimer *timer = lookup.timer(row.timerUgid);
        // Skipped rows do not advance out.size(), so the palette positions run without gaps over
        // the rows kept.
        if (row.focusSeconds <= 0 || row.isRemoved || !timer) continue;
        ReportsShare s;
        s.id = row.timerUgid;
        s.name = timer->name;
        s.seconds = row.focusSeconds;
        s.emoji = timer->emoji.value_or(row.emoji.value_or(QString()));
        // The row's colour is consulted only when the timer has none; a timer colour that does not
        // parse goes straight to the palette.
        s.color = reportsColor(timer->color ? timer->color : row.color).value_or(reportsFallbackColor(int(out.size())));
        s.exists = true;
        out.append(s);
    }
    return out;
}

QList<ReportsShare> reportsLabelRows(const FocusStats &stats, const ReportsLookup &lookup) {
    QList<ReportsShare> named, unlabelled;
    for (const FocusStatsLabel &row : stats.byLabel) {
        if (row.labelUgid && row.focusSeconds >= 1 && lookup.label(row.labelUgid)) {
            named.append({*row.labelUgid, {}, {}, row.focusSeconds, {}, false, true});
        } else if (!row.labelUgid && row.focusSeconds > 0) {
            unlabelled.append({QString(), {}, {}, row.focusSeconds, {}, false, false});
        }
    }
    // Names and colours wait for this second pass because the palette position is the index in the
    // joined list.
    QList<ReportsShare> out = named + unlabelled;
    for (int i = 0; i < out.size(); ++i) {
        const std::optional<QString> id = out[i].id.isEmpty() ? std::nullopt : std::optional<QString>(out[i].id);
        std::optional<QString> rowColor, rowName;
        for (const FocusStatsLabel &row : stats.byLabel)
            if (row.labelUgid == id) rowColor = row.color, rowName = row.name;
        out[i].name = reportsLabelName(lookup, id, rowName);
        out[i].color = reportsLabelColor(lookup, id, rowColor, i);
    }
    return out;
}

QList<ReportsShare> reportsDonut(const FocusStats &stats, const ReportsLookup &lookup, bool labelFiltered) {
    QList<ReportsShare> out;
    if (labelFiltered) {
        for (const FocusStatsTimer &row : stats.byTimer) {
            const FocusTimer *timer = lookup.timer(row.timerUgid);
            if (row.focusSeconds <= 0 || row.isRemoved || !timer) continue;
            const QColor color = reportsColor(timer->color).value_or(reportsFallbackColor(int(out.size())));
            out.append({row.timerUgid, timer->name, color, row.focusSeconds, {}, false, true});
        }
        return out;
    }
    for (const FocusStatsLabel &row : stats.byLabel) {
        if (row.focusSeconds < 1) continue;
        if (row.labelUgid && !lookup.label(row.labelUgid)) continue;  // a deleted label
        const int position = int(out.size());
        out.append({row.labelUgid.value_or(QString()),
                    reportsLabelName(lookup, row.labelUgid, row.name),
                    reportsLabelColor(lookup, row.labelUgid, row.color, position),
                    row.focusSeconds,
                    {},
                    false,
                    row.labelUgid.has_value()});
    }
    return out;
}

QList<ReportsShare> reportsTaskRows(const FocusStats &stats, const ReportsLookup &lookup) {
    QList<ReportsShare> out;
    for (const FocusStatsTodo &row : stats.byTodo) {
        if (row.focusSeconds < 1) continue;
        const std::optional<ReportsTodo> item = lookup.todo ? lookup.todo(row.todoUgid) : std::nullopt;
        ReportsShare s;
        s.id = row.todoUgid;
        s.seconds = row.focusSeconds;
        std::optional<QString> label;
        if (item) {
            s.name = item->title;
            s.done = item->done;
            label = item->labelUgid;
        } else {
            if (!row.title || row.title->isEmpty()) continue;
            s.name = *row.title;
            s.done = row.isCompleted;
            label = row.labelUgid;
        }
        s.color = reportsLabelColor(lookup, label, std::nullopt, int(out.size()));
        s.exists = item.has_value();
        out.append(s);
    }
    return out;
}

bool reportsMatches(const FocusSession &session, const std::optional<QString> &timerFilter,
                    const std::optional<QString> &labelFilter, bool unlabelled) {
    if (session.phase != FocusPhase::focus) return false;
    if (timerFilter && session.timerUgid != *timerFilter) return false;
    // The unlabelled scope wins over a label filter, which is then ignored.
    if (unlabelled) return !session.labelUgid;
    if (labelFilter) return session.labelUgid == labelFilter;
    return true;
}

}  // namespace quillory
