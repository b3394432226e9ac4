/*
 * Hashes the goal values, counts the stars a session earns and picks a table line for a day. Each
 * hash folds in every field its struct's equality compares, so equal values hash alike. The line
 * is computed from seed, date and salt, with nothing stored between calls.
 */
#include "features/focus/focus_goals.h"

#include <QDate>
#include <numeric>

namespace quillory {

size_t qHash(const FocusUserGoal &g, size_t seed) noexcept {
    using focus_hash::mix, focus_hash::of;
    seed = mix(seed, of(g.targetSeconds));
    seed = mix(seed, of(g.explicit_));
    seed = mix(seed, of(g.timerUgid));
    seed = mix(seed, of(g.bonusStars));
    seed = mix(seed, of(g.localDate));
    seed = mix(seed, of(g.baseSeconds));
    return mix(seed, of(g.revision));
}

size_t qHash(const FocusGoalProgress &p, size_t seed) noexcept {
    using focus_hash::mix, focus_hash::of;
    seed = mix(seed, of(p.timerUgid));
    seed = mix(seed, of(p.localDate));
    seed = mix(seed, of(p.goalSeconds));
    seed = mix(seed, of(p.doneSeconds));
    return mix(seed, of(p.settledSeconds));
}

size_t qHash(const FocusGoalReached &e, size_t seed) noexcept {
    using focus_hash::mix, focus_hash::of;
    seed = mix(seed, of(e.localDate));
    seed = mix(seed, of(e.goalSeconds));
    seed = mix(seed, of(e.timerUgid));
    return mix(seed, of(e.bonusStars));
}

bool focusSessionEarnsStars(const FocusSession &s) {
    return s.phase == FocusPhase::focus && s.completed && s.kind != FocusKind::stopwatch && s.plannedSeconds >= 1;
}

// Whole minutes only: 1,499 elapsed seconds give 24 stars, and an earning session shorter than a
// minute gives 0.
int focusSessionStars(const FocusSession &s) {
    return focusSessionEarnsStars(s) ? int(s.elapsedSeconds / 60) : 0;
}

qint64 focusDayNumber(const QDateTime &time) {
    return QDate(1970, 1, 1).daysTo(time.date());
}

namespace {
qint64 gcd(qint64 a, qint64 b) {
    while (b != 0) {
        const qint64 r = a % b;
        a = b;
        b = r;
    }
    return a;
}
}  // namespace

int focusRoundLineIndex(const QString &seed, const QDateTime &time, qint64 salt, int count) {
    if (count <= 1) return 0;
    quint32 h = 2166136261u;
    // Wraps modulo 2^32 and depends only on the seed's UTF-16 units, so a restart picks the same
    // line.
    for (const QChar c : seed) h = (h ^ c.unicode()) * 16777619u;
    // A step sharing a factor with count would skip lines. For count 7, gcd(7, 0) is 7, so step
    // becomes 8; count 10 keeps 7.
    qint64 step = 7;
    while (gcd(count, step % count) != 1) ++step;
    const qint64 index = (qint64(h) + focusDayNumber(time) * step + salt) % count;
    // A negative salt or a date before 1970 can leave a negative remainder: with count 10, -3
    // becomes 7.
    return int(index < 0 ? index + count : index);
}

}  // namespace quillory
