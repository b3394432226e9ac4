/*
 * Turns timer data into what the focus views show, and typed or stored text back into values. The
 * accent colour comes from focusRingColors(), which in turn asks focusPhaseColors(), so a colour
 * rule is changed in one place. Clock and duration texts start from plain numbers and clamp
 * negative ones to zero. startFunPomodoro() is the one function here that acts: it picks a free
 * name and has the provider create a running timer.
 */
#include "features/focus/ui/focus_style.h"

#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>
#include <memory>

#include "config/app_themes.h"
#include "config/look.h"
#include "core/core.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_engine.h"
#include "l10n/current_text.h"
#include "l10n/texts/focus_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "ui/haptics.h"

namespace quillory {

namespace {

// The value is 0xAARRGGBB. fromRgba() keeps the alpha byte, which fromRgb() would ignore.
QColor argb(quint32 v) {
    return QColor::fromRgba(v);
}

}  // namespace

// Pomodoro breaks come first and ignore the timer's own colour, so a break looks the same for
// every timer. After them a readable custom colour wins, paired with a lighter mix of itself, and
// a missing or malformed one falls to the default pair. The phase has no effect on the other
// kinds.
std::pair<QColor, QColor> focusPhaseColors(const FocusPalette &palette, FocusKind kind, FocusPhase phase,
                                           const std::optional<QString> &color) {
    const bool paper = palette.paper;
    if (kind == FocusKind::pomodoro && phase == FocusPhase::shortBreak)
        return paper ? std::pair{argb(0xFF0E9F6E), argb(0xFF34D399)} : std::pair{argb(0xFF34D399), argb(0xFF6EE7B7)};
    if (kind == FocusKind::pomodoro && phase == FocusPhase::longBreak)
        return paper ? std::pair{argb(0xFF2563EB), argb(0xFF60A5FA)} : std::pair{argb(0xFF60A5FA), argb(0xFF93C5FD)};
    if (const auto c = parseFocusColor(color)) return {*c, focusMixWhite(*c, 0.35)};
    return paper ? std::pair{argb(0xFFE4572E), argb(0xFFF08A24)} : std::pair{argb(0xFFFF6B57), argb(0xFFFFA24C)};
}

std::pair<QColor, QColor> focusRingColors(const FocusPalette &palette, const FocusTimer &timer) {
    return focusPhaseColors(palette, timer.kind, timer.phase, timer.color);
}

QColor focusAccentOf(const FocusPalette &palette, const FocusTimer &timer) {
    return focusRingColors(palette, timer).first;
}

// Seconds are dropped, not rounded: 3725 gives 1 hour 2 minutes, and 59 gives 0 minutes. Full
// hours still name their minutes, so 3600 gives 1 hour 0 minutes.
QString formatFocusDuration(const SharedTexts &l, qint64 seconds) {
    seconds = std::max<qint64>(0, seconds);
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds / 60) % 60;
    if (hours == 0) return l.focusMinutes(int(minutes));
    return l.focusHoursMinutes(int(hours), int(minutes));
}

QString formatFocusClock(qint64 ms, bool roundUp) {
    ms = std::max<qint64>(0, ms);
    // Adding 999 before the division lifts a started second to a whole one: 59001 ms shows 01:00,
    // while 59000 ms stays 00:59. It comes before the hour is split off, so 3599001 ms shows
    // 1:00:00. Zero stays 00:00.
    if (roundUp) ms += 999;
    const qint64 s = ms / 1000;
    const qint64 h = s / 3600, m = (s % 3600) / 60, sec = s % 60;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (h == 0) return two(m) + QLatin1Char(':') + two(sec);
    return QString::number(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(sec);
}

// A stopwatch counts only full seconds. The other kinds round up, so they show 00:00 only once
// nothing is left.
QString focusClockOf(const FocusTimer &timer, qint64 nowMs) {
    return formatFocusClock(FocusEngine::displayMs(timer, nowMs), timer.kind != FocusKind::stopwatch);
}

std::optional<QColor> parseFocusColor(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("^#?([0-9a-fA-F]{6})$"));
    const auto match = pattern.match(text->trimmed());
    // Only six hex digits with an optional # pass, so short forms, colour names and values with
    // alpha give no colour. The conversion below cannot fail after this check.
    if (!match.hasMatch()) return std::nullopt;
    const QRgb rgb = match.captured(1).toUInt(nullptr, 16);
    return QColor::fromRgb(0xFF000000u | rgb);
}

QString normalizeDigits(const QString &text) {
    QString out;
    out.reserve(text.size());
    // Walking code points instead of UTF-16 units keeps characters outside the basic plane, such
    // as emoji, whole. The two digit blocks, U+06F0 to U+06F9 and U+0660 to U+0669, map by offset:
    // U+0665 becomes 5.
    for (const char32_t cp : text.toUcs4()) {
        if (cp >= 0x06F0 && cp <= 0x06F9)
            out += QChar(u'0' + char16_t(cp - 0x06F0));
        else if (cp >= 0x0660 && cp <= 0x0669)
            out += QChar(u'0' + char16_t(cp - 0x0660));
        else
            out += QString::fromUcs4(&cp, 1);
    }
    return out;
}

// Mind the order of the limits: max comes before min. A number outside them is refused, not
// clamped. Signs, decimals and empty text are refused too, and the six-digit limit keeps toInt()
// from overflowing.
std::optional<int> parseFocusMinutes(const QString &text, int max, int min) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,6}$"));
    const QString t = normalizeDigits(text.trimmed());
    if (!digits.match(t).hasMatch()) return std::nullopt;
    const int n = t.toInt();
    if (n < min || n > max) return std::nullopt;
    return n;
}

QList<FocusFunName> focusFunNameList(const QString &joined) {
    static const char *const emoji[] = {"\U0001F41D", "\U0001F9A5", "\U0001F422", "\U0001F955", "\U0001F989",
                                        "\U0001F35C", "\U0001F994", "\U0001F430", "\U0001F431", "\U0001F96D"};
    QList<FocusFunName> out;
    for (const QString &piece : joined.split(QLatin1Char('|'))) {
        const QString name = piece.trimmed();
        // The emoji is chosen by the count of names kept so far, so an empty piece uses none up:
        // in "A||B", B gets the second emoji. Stopping at 10 keeps the index inside the table.
        if (name.isEmpty()) continue;
        if (out.size() == 10) break;
        out.append({QString::fromUtf8(emoji[out.size()]), name});
    }
    return out;
}

QList<FocusFunName> focusFunNameList(const SharedTexts &l) {
    return focusFunNameList(l.focusFunNames());
}

// Names compare trimmed and without regard to case. When every name is taken the whole list is
// open again, so a name can then repeat. An empty list gives the fallback without an emoji, which
// also keeps bounded() from being asked for a range of zero.
FocusFunName pickFocusFunName(const QList<FocusFunName> &list, const QStringList &inUse, const QString &fallback) {
    if (list.isEmpty()) return {std::nullopt, fallback};
    QSet<QString> used;
    for (const QString &n : inUse) used.insert(n.trimmed().toLower());
    QList<FocusFunName> candidates;
    for (const FocusFunName &f : list)
        if (!used.contains(f.name.toLower())) candidates << f;
    if (candidates.isEmpty()) candidates = list;
    QRandomGenerator generator(QRandomGenerator::system()->generate());
    return candidates[int(generator.bounded(quint32(candidates.size())))];
}

FocusFunName pickFocusFunName(const SharedTexts &l, const QStringList &inUse) {
    return pickFocusFunName(focusFunNameList(l), inUse, l.focusKindPomodoro());
}

QCoro::Task<std::optional<FocusTimer>> startFunPomodoro(FocusProvider &focus) {
    QStringList names;
    for (const FocusTimer &t : focus.timers()) names << t.name;
    const FocusFunName fun = pickFocusFunName(focusTexts(), names);
    // The haptic answers the tap before the timer exists, so it is felt even if the provider then
    // creates none.
    Haptics::mediumImpact();
    FocusNewTimer options;
    options.kind = FocusKind::pomodoro;
    options.settings.emoji = fun.emoji;
    options.start = true;
    co_return co_await focus.createTimer(fun.name, options);
}

QString focusKindName(const FocusTexts &l, FocusKind kind) {
    switch (kind) {
        case FocusKind::pomodoro:
            return l.focusKindPomodoro();
        case FocusKind::stopwatch:
            return l.focusKindStopwatch();
        case FocusKind::countdown:
            return l.focusKindCountdown();
    }
    // The switch has no default, so a compiler that warns about unhandled enumerators can point to
    // a kind added later. This return covers a value outside the enum.
    return l.focusKindPomodoro();
}

QString focusPhaseName(const FocusTexts &l, FocusPhase phase) {
    switch (phase) {
        case FocusPhase::focus:
            return l.focusPhaseFocus();
        case FocusPhase::shortBreak:
            return l.focusPhaseShortBreak();
        case FocusPhase::longBreak:
            return l.focusPhaseLongBreak();
    }
    return l.focusPhaseFocus();
}

// Paused goes before everything else, so a paused break reads as paused and not as a break. The
// phase is named only for a pomodoro.
QString focusStateLabel(const FocusTexts &l, const FocusTimer &timer) {
    if (timer.state == FocusState::paused) return l.focusPausedLabel();
    if (timer.kind == FocusKind::pomodoro) return focusPhaseName(l, timer.phase);
    return focusKindName(l, timer.kind);
}

QString focusKindSummary(const FocusTexts &l, const FocusTimer &timer) {
    const QString kind = focusKindName(l, timer.kind);
    // A stopwatch has no planned length to show. For the others 1500 seconds adds 25 minutes after
    // the dot.
    if (timer.kind == FocusKind::stopwatch) return kind;
    return kind + QStringLiteral(" · ") + formatFocusDuration(l, timer.focusSeconds);
}

int focusCycleRound(const FocusTimer &timer) {
    // Treating a cycle length below 1 as 1 avoids a division by zero. With 4 rounds to a cycle,
    // round 5 gives 4 % 4 = 0 and so round 1. A round of 0 leaves -1, which is lifted to 3 and
    // gives 4, so the result stays between 1 and the cycle length.
    const qint64 n = std::max<qint64>(1, timer.roundsBeforeLongBreak);
    qint64 r = (timer.round - 1) % n;
    if (r < 0) r += n;
    return int(r) + 1;
}

int focusRoundsDone(const FocusTimer &timer) {
    if (timer.kind != FocusKind::pomodoro) return 0;
    // The current round counts as done once its break has begun: round 3 gives 2 during focus and
    // 3 during the break. In the long break of round 4 of 4 the result is 4, a full cycle.
    return focusCycleRound(timer) - 1 + (timer.phase != FocusPhase::focus ? 1 : 0);
}

const FocusTexts &focusTexts() {
    return FocusTexts::texts();
}

QString focusLocalNumber(qint64 value, const QString &languageCode) {
    // The app's code "no" is passed to ICU as "nb", Norwegian Bokmål.
    const QString code = languageCode == QLatin1String("no") ? QStringLiteral("nb") : languageCode;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createInstance(icu::Locale(code.toLatin1().constData()), status));
    if (U_FAILURE(status) || !format) return QString::number(value);
    icu::UnicodeString out;
    format->format(int64_t(value), out);
    if (out.isEmpty()) return QString::number(value);
    // The ICU buffer need not end in a null, so the length is passed along. fromUtf16() copies the
    // text, which therefore outlives `out`.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(out.getBuffer()), out.length());
}

}  // namespace quillory
