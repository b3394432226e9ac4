/*
 * Checks the text, parsing and colour helpers behind the focus screens, then draws the pomodoro
 * icon into images and measures the pixels. The helper tests build timers in memory with timerOf
 * and pass the current time as an argument, so they need no provider, store or running clock. Most
 * of them walk a table of inputs and expected results. The icon tests go through inkOf, or sample
 * one pixel, because the painter's only output is what it draws.
 */
#include "features/focus/ui/focus_style.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSet>

#include "features/focus/focus_engine.h"
#include "features/focus/ui/pomodoro_clock.painter.h"
#include "l10n/texts/focus_texts.h"
#include "support/app_test.h"

namespace quillory {
namespace {

// A fixed instant in milliseconds. Tests pass it plus an offset as the current time, so results do
// not depend on when they run.
constexpr qint64 kStart = 1'700'000'000'000;

// Only the kind and the focus length vary. The other settings keep their defaults, and the rounds
// test below relies on that for its cycle of four rounds.
FocusTimer timerOf(FocusKind kind, qint64 focusSeconds = 1500) {
    FocusTimerSettings settings;
    settings.focusSeconds = focusSeconds;
    return FocusTimer::create(QStringLiteral("timer-0001"), QStringLiteral("Study"), kind, 1024, kStart, settings);
}

// The static keeps the looked-up texts alive for the whole run, so the returned reference stays
// valid after the call.
const FocusTexts &english() {
    static const auto l = FocusTexts::lookup(QStringLiteral("en"));
    return *l;
}

// Minutes are cut, not rounded: 7199 s is 1 h with 3599 s left, and 3599 / 60 gives 59. From one
// hour on, the minutes are written even when they are 0.
TEST(FocusStyle, DurationsDropSecondsAndNeverGoNegative) {
    const struct {
        qint64 seconds;
        const char *text;
    } cases[] = {{-5, "0 min"},       {59, "0 min"},       {3599, "59 min"},
                 {3600, "1 h 0 min"}, {3660, "1 h 1 min"}, {7199, "1 h 59 min"}};
    for (const auto &c : cases) EXPECT_EQ(formatFocusDuration(english(), c.seconds), c.text) << c.seconds;
}

// The second argument chooses rounding up. 59,001 ms rounded up is 60 s, hence "01:00", while 1 ms
// still shows a full second. Hours appear once there is at least one.
TEST(FocusStyle, ClocksRoundUpForCountdownsAndDownForStopwatches) {
    EXPECT_EQ(formatFocusClock(3'600'000, false), "1:00:00");
    EXPECT_EQ(formatFocusClock(0, true), "00:00");
    EXPECT_EQ(formatFocusClock(-5, false), "00:00");
    EXPECT_EQ(formatFocusClock(1, true), "00:01");
    EXPECT_EQ(formatFocusClock(59'001, true), "01:00");
    // 43,389 s is 12 h (43,200 s) with 189 s left, which is 3 min 9 s.
    EXPECT_EQ(formatFocusClock(43'389'000, false), "12:03:09");

    // A stopwatch 1,999 ms in shows one second; a countdown 1,001 ms before
    // its end shows two.
    const FocusTimer watch = FocusEngine::start(timerOf(FocusKind::stopwatch), kStart).timer;
    EXPECT_EQ(focusClockOf(watch, kStart + 1999), "00:01");
    // The engine starts the timer, so focusClockOf works on a really running phase and picks the
    // rounding from the timer's kind.
    const FocusTimer countdown = FocusEngine::start(timerOf(FocusKind::countdown, 60), kStart).timer;
    EXPECT_EQ(focusClockOf(countdown, kStart + 60'000 - 1001), "00:02");
    EXPECT_EQ(focusClockOf(countdown, kStart), "01:00");
}

TEST(FocusStyle, ColoursParseOnlyAsSixHexDigits) {
    // Outer spaces, the leading # and the letter case do not matter.
    EXPECT_EQ(parseFocusColor(QStringLiteral("  #3B82F6 ")), QColor(0x3B, 0x82, 0xF6));
    EXPECT_EQ(parseFocusColor(QStringLiteral("3b82f6")), QColor(0x3B, 0x82, 0xF6));
    // Short and eight-digit forms, colour names, a non-hex letter and an inner space are all
    // refused, although some of them are valid colours elsewhere.
    for (const char *bad : {"#fff", "#3B82F6FF", "red", "", "#3B82G6", "# 3B82F6"})
        EXPECT_FALSE(parseFocusColor(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(parseFocusColor(std::nullopt));
}

// The bounds 180 and 1 are inclusive. The first two cases are Persian and Arabic-Indic digits, so
// a leading native zero is accepted; signs, fractions and inner spaces are not.
TEST(FocusStyle, MinutesAcceptNativeDigitsWithinTheBounds) {
    const struct {
        const char *text;
        std::optional<int> minutes;
    } cases[] = {{"\u06F2\u06F5", 25},
                 {"\u0660\u0665", 5},
                 {" 25 ", 25},
                 {"181", std::nullopt},
                 {"1234567", std::nullopt},
                 {"+5", std::nullopt},
                 {"2.5", std::nullopt},
                 {"2 5", std::nullopt},
                 {"0", std::nullopt},
                 {"1", 1},
                 {"180", 180}};
    for (const auto &c : cases) EXPECT_EQ(parseFocusMinutes(QString::fromUtf8(c.text), 180, 1), c.minutes) << c.text;
    EXPECT_EQ(normalizeDigits(QString::fromUtf8("a\u06F1b\u0669")), "a1b9");
}

TEST(FocusStyle, FunNamesPairWithTheirEmojiByPosition) {
    QStringList twelve;
    for (int i = 0; i < 12; ++i) twelve << QStringLiteral("N%1").arg(i);
    EXPECT_EQ(focusFunNameList(twelve.join('|')).size(), 10);

    // This splits into five pieces, three of them blank. The blanks are dropped and the names
    // trimmed.
    const auto two = focusFunNameList(QStringLiteral(" Bee || Sloth | |"));
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0], (FocusFunName{QString::fromUtf8("\U0001F41D"), QStringLiteral("Bee")}));
    EXPECT_EQ(two[1], (FocusFunName{QString::fromUtf8("\U0001F9A5"), QStringLiteral("Sloth")}));

    const auto list = focusFunNameList(english());
    ASSERT_EQ(list.size(), 10);
    // Names in use (any case, padded) are not picked while others are free.
    QStringList used;
    for (int i = 0; i < 9; ++i) used << QStringLiteral("  %1 ").arg(list[i].name.toUpper());
    // Nine of the ten names are in use, so each of the twenty picks must land on the last one.
    // Repeating it would expose a pick that only sometimes respects the used names.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(pickFocusFunName(list, used, "Pomodoro"), list[9]);
    // Every name taken: any of them again.
    used << list[9].name;
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) seen.insert(pickFocusFunName(list, used, "Pomodoro").name);
    // With all names taken the pick must still vary; more than one name in 200 picks shows it is
    // not stuck on a fixed entry.
    EXPECT_GT(seen.size(), 1);
    // An empty list yields the fallback name without an emoji.
    EXPECT_EQ(pickFocusFunName({}, used, "Pomodoro"), (FocusFunName{std::nullopt, QStringLiteral("Pomodoro")}));
}

// A round counts as done once its focus phase is over: round 3 gives 2 during focus and 3 in the
// break. Round 4's long break still shows 4; the count returns to 0 only with the focus of round
// 5.
TEST(FocusStyle, RoundsDoneCountTheCurrentCycle) {
    FocusTimer t = timerOf(FocusKind::pomodoro);
    const struct {
        qint64 round;
        FocusPhase phase;
        int done;
    } cases[] = {{1, FocusPhase::focus, 0},     {3, FocusPhase::focus, 2}, {3, FocusPhase::shortBreak, 3},
                 {4, FocusPhase::longBreak, 4}, {5, FocusPhase::focus, 0}, {5, FocusPhase::shortBreak, 1}};
    for (const auto &c : cases) {
        t.round = c.round;
        t.phase = c.phase;
        EXPECT_EQ(focusRoundsDone(t), c.done) << c.round;
    }
    EXPECT_EQ(focusRoundsDone(timerOf(FocusKind::countdown)), 0);
}

TEST(FocusStyle, PhaseColoursShowBreaksWhateverTheTimersOwnColour) {
    const FocusPalette dark = FocusPalette::make(false, false, "en");
    const FocusPalette paper = FocusPalette::make(true, false, "en");
    const std::optional<QString> own = QStringLiteral("#3B82F6");
    // In a pomodoro's breaks the palette's break colour wins, even though the timer has a valid
    // colour of its own.
    EXPECT_EQ(focusPhaseColors(dark, FocusKind::pomodoro, FocusPhase::longBreak, own).first, QColor(0x60, 0xA5, 0xFA));
    EXPECT_EQ(focusPhaseColors(paper, FocusKind::pomodoro, FocusPhase::shortBreak, own).first,
              QColor(0x0E, 0x9F, 0x6E));
    const auto focus = focusPhaseColors(dark, FocusKind::pomodoro, FocusPhase::focus, own);
    EXPECT_EQ(focus.first, QColor(0x3B, 0x82, 0xF6));
    // 0x3B / 255 is 0.231. The second colour is the first moved 35 % towards white: 0.231 + 0.769
    // * 0.35 is about 0.5.
    EXPECT_NEAR(focus.second.redF(), 0.231 + (1 - 0.231) * 0.35, 0.01);
    // A break of a countdown is no break colour; a colour that does not parse is red.
    EXPECT_EQ(focusPhaseColors(dark, FocusKind::countdown, FocusPhase::shortBreak, QStringLiteral("blue")).first,
              QColor(0xFF, 0x6B, 0x57));
    EXPECT_EQ(focusPhaseColors(paper, FocusKind::stopwatch, FocusPhase::focus, std::nullopt).second,
              QColor(0xF0, 0x8A, 0x24));
    EXPECT_EQ(FocusPalette::make(false, true, "ar").font, "Vazirmatn");
    EXPECT_EQ(paper.font, "LucidaGrande");
    EXPECT_EQ(dark.font, "LexendDeca");
}

TEST(FocusStyle, TextsOfATimer) {
    FocusTimer t = timerOf(FocusKind::pomodoro);
    EXPECT_EQ(focusStateLabel(english(), t), "Focus");
    t.state = FocusState::paused;
    EXPECT_EQ(focusStateLabel(english(), t), "Paused");
    // 600 s is 10 min. The stopwatch line leaves out a length, although its settings hold 1500 s.
    EXPECT_EQ(focusKindSummary(english(), timerOf(FocusKind::countdown, 600)), "Countdown · 10 min");
    EXPECT_EQ(focusKindSummary(english(), timerOf(FocusKind::stopwatch)), "Stopwatch");
}

// Keys compare by content, so equal copies match, while one changed extra or a new timer name
// makes them differ.
TEST(FocusStyle, ListKeysCompareTimersAndExtras) {
    const FocusTimer t = timerOf(FocusKind::pomodoro);
    EXPECT_EQ((FocusListKey{{t}, QVariantList{1, 2}}), (FocusListKey{{t}, QVariantList{1, 2}}));
    EXPECT_NE((FocusListKey{{t}, QVariantList{1, 2}}), (FocusListKey{{t}, QVariantList{1, 3}}));
    FocusTimer other = t;
    other.name = QStringLiteral("Other");
    EXPECT_NE((FocusListKey{{t}, {}}), (FocusListKey{{other}, {}}));
}

// The drawn pixels of the icon in an image of `size`.
QRect inkOf(const QSize &size, bool paper) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&image);
        PomodoroClockPainter(paper).paint(p, QSizeF(size));
    }
    // Starts empty and grows by each pixel whose alpha is above 40 of 255, so faint edges do not
    // widen the result. It stays empty if nothing is drawn.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 40) ink |= QRect(x, y, 1, 1);
    return ink;
}

TEST(PomodoroClockPainter, DrawsCentredAndUndistortedInAnySize) {
    const QRect square = inkOf({100, 100}, false);
    // The body spans x 8..92; the stem reaches up to y 12.5, the shadow down to 98.5.
    EXPECT_NEAR(square.left(), 8, 2);
    EXPECT_NEAR(square.right(), 92, 2);
    EXPECT_NEAR(square.top(), 10, 3);
    EXPECT_GT(square.bottom(), 94);

    const QRect wide = inkOf({300, 100}, false);
    // The icon scales to the shorter side, 100, and the spare 200 px of width are split evenly,
    // which shifts it by exactly 100.
    EXPECT_EQ(wide.translated(-100, 0), square);
    const QRect tall = inkOf({200, 400}, true);
    EXPECT_NEAR(tall.left(), 16, 3);
    EXPECT_NEAR(tall.right(), 184, 3);
    // Scale 2 turns 8..92 into 16..184. Of the 400 px height 200 are spare, so the icon starts 100
    // px down and its centre lies at twice the square's.
    EXPECT_NEAR(tall.center().y(), 100 + square.center().y() * 2, 4);

    EXPECT_TRUE(PomodoroClockPainter(true).shouldRepaint(PomodoroClockPainter(false)));
    EXPECT_FALSE(PomodoroClockPainter(true).shouldRepaint(PomodoroClockPainter(true)));
}

TEST(PomodoroClockPainter, LooksDifferInTheirTomatoRed) {
    const auto pixelAt = [](bool paper) {
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        PomodoroClockPainter(paper).paint(p, QSizeF(100, 100));
        // The painter is still in scope when the pixel is read, so it has to be ended by hand.
        p.end();
        return image.pixelColor(80, 80);  // the body, below and right of the face
    };
    const QColor paper = pixelAt(true), dark = pixelAt(false);
    // A transparent pixel would read 0 here, so this also shows that the sample hit the body.
    EXPECT_GT(paper.red(), 150);
    EXPECT_LT(paper.green(), dark.green());
}

}  // namespace
}  // namespace quillory
