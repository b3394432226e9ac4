#include "features/reports/reports_rows.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

FocusTimer timer(const char *id, const char *name, std::optional<QString> color = std::nullopt) {
    FocusTimer t;
    t.timerUgid = QString::fromLatin1(id);
    t.name = QString::fromLatin1(name);
    t.color = color;
    return t;
}

FocusLabel label(const char *id, const char *name, std::optional<QString> color = std::nullopt) {
    FocusLabel l;
    l.labelUgid = QString::fromLatin1(id);
    l.name = QString::fromLatin1(name);
    l.color = color;
    return l;
}

ReportsLookup lookup() {
    ReportsLookup l;
    l.timers = {timer("timer-0001", "Study", "#112233"), timer("timer-0002", "Read")};
    l.labels = {label("label-0001", "Maths", "445566"), label("label-0002", "Art")};
    l.noLabel = "No label";
    l.deletedLabel = "Deleted label";
    l.deletedTimer = "Deleted timer";
    l.faint = QColor(Qt::gray);
    return l;
}

// Keeps the order of the rows, so the comparisons check order as well as content.
QStringList names(const QList<ReportsShare> &rows) {
    QStringList out;
    for (const ReportsShare &r : rows) out.append(r.name);
    return out;
}

// Names come from the lookup, so "old" shows as "Maths". Time without a label gets a row of its
// own, while label-0009, which the lookup lacks, and label-0002, with zero seconds, get none.
TEST(ReportsRowsTest, TheDonutSplitsByLiveLabelOrUnderALabelFilterByTimer) {
    FocusStats s;
    s.byLabel = {{QStringLiteral("label-0001"), QStringLiteral("old"), std::nullopt, std::nullopt, 3000},
                 {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 600},
                 {QStringLiteral("label-0009"), QStringLiteral("Gone"), std::nullopt, std::nullopt, 900},
                 {QStringLiteral("label-0002"), std::nullopt, QStringLiteral("#ABCDEF"), std::nullopt, 0}};
    // timer-0001 occurs twice, once flagged as removed, yet only one "Study" row may come out.
    s.byTimer = {{QStringLiteral("timer-0002"), QStringLiteral("R"), std::nullopt, std::nullopt, 1200},
                 {QStringLiteral("timer-0009"), QStringLiteral("Old"), std::nullopt, std::nullopt, 500},
                 {QStringLiteral("timer-0001"), QStringLiteral("S"), std::nullopt, std::nullopt, 800, 0, true},
                 {QStringLiteral("timer-0001"), QStringLiteral("S"), std::nullopt, std::nullopt, 700}};
    const ReportsLookup l = lookup();
    // A deleted label's time is neither a slice nor a row.
    const QList<ReportsShare> byLabel = reportsDonut(s, l, false);
    EXPECT_EQ(names(byLabel), (QStringList{"Maths", "No label"}));
    EXPECT_EQ(byLabel[0].color, QColor(0x44, 0x55, 0x66));
    EXPECT_EQ(byLabel[1].color, l.faint);
    EXPECT_EQ(names(reportsLabelRows(s, l)), (QStringList{"Maths", "No label"}));
    // By timer: current, not removed timers only; no colour of its own takes the list's.
    const QList<ReportsShare> byTimer = reportsDonut(s, l, true);
    EXPECT_EQ(names(byTimer), (QStringList{"Read", "Study"}));
    // "Read" is second in the lookup's timers but first among the rows, and it is the row's place
    // that picks the fallback colour.
    EXPECT_EQ(byTimer[0].color, reportsFallbackColor(0));
    EXPECT_EQ(byTimer[1].color, QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(names(reportsTimerRows(s, l)), (QStringList{"Read", "Study"}));
    // A deleted timer has no row, but its name can still be asked for: first the one in the
    // statistics, then the general text when they do not know the id either.
    EXPECT_EQ(reportsTimerName(l, "timer-0009", &s), "Old");
    EXPECT_EQ(reportsTimerName(l, "timer-0008", &s), "Deleted timer");
}

TEST(ReportsRowsTest, TasksTakeTheTodosTitleElseTheStatisticsOneOrAreLeftOut) {
    FocusStats s;
    s.byTodo = {{QStringLiteral("todo-0001"), QStringLiteral("stale"), std::nullopt, false, 900},
                {QStringLiteral("todo-0002"), QStringLiteral("Essay"), QStringLiteral("label-0001"), true, 600},
                {QStringLiteral("todo-0003"), std::nullopt, std::nullopt, false, 300},
                {QStringLiteral("todo-0004"), QStringLiteral(""), std::nullopt, false, 300},
                {QStringLiteral("todo-0005"), QStringLiteral("Zero"), std::nullopt, false, 0}};
    ReportsLookup l = lookup();
    l.todo = [](const QString &id) -> std::optional<ReportsTodo> {
        if (id == QLatin1String("todo-0001")) return ReportsTodo{QStringLiteral("Read ch. 3"), true, std::nullopt};
        return std::nullopt;
    };
    const QList<ReportsShare> rows = reportsTaskRows(s, l);
    EXPECT_EQ(names(rows), (QStringList{"Read ch. 3", "Essay"}));
    EXPECT_TRUE(rows[0].done);
    EXPECT_TRUE(rows[1].done);  // the statistics' flag when the todo is not here
    // The colour comes from the lookup, through the label id in the statistics row.
    EXPECT_EQ(rows[1].color, QColor(0x44, 0x55, 0x66));
}

TEST(ReportsRowsTest, LabelNamesAndColoursFallBackInOrder) {
    const ReportsLookup l = lookup();
    // Without an id the passed name is ignored, since there is no label it could belong to.
    EXPECT_EQ(reportsLabelName(l, std::nullopt, QStringLiteral("x")), "No label");
    EXPECT_EQ(reportsLabelName(l, QStringLiteral("label-0002"), QStringLiteral("x")), "Art");
    EXPECT_EQ(reportsLabelName(l, QStringLiteral("label-0009"), QStringLiteral("Was")), "Was");
    EXPECT_EQ(reportsLabelName(l, QStringLiteral("label-0009"), std::nullopt), "Deleted label");
    // label-0002 exists but has no colour, so the passed one is used. In the next check "bad"
    // cannot be read as a colour and counts as none, which leaves the fallback colours.
    EXPECT_EQ(reportsLabelColor(l, QStringLiteral("label-0002"), QStringLiteral("#010203"), 3), QColor(1, 2, 3));
    EXPECT_EQ(reportsLabelColor(l, QStringLiteral("label-0002"), QStringLiteral("bad"), 9), reportsFallbackColor(1));
    // Surrounding blanks are tolerated, but five hex digits are not filled up to six.
    EXPECT_EQ(reportsColor(QStringLiteral(" #A0B0C0 ")), QColor(0xA0, 0xB0, 0xC0));
    EXPECT_FALSE(reportsColor(QStringLiteral("#A0B0C")));
}

// The arguments after the session are the timer filter, the label filter and a flag that asks for
// sessions without a label. Every filter that is set must hold.
TEST(ReportsRowsTest, SessionsPassTheTimerAndLabelFilters) {
    FocusSession focus;
    focus.timerUgid = "timer-0001";
    focus.labelUgid = "label-0001";
    FocusSession bare = focus;
    bare.labelUgid.reset();
    // Keeps the timer and label of the focus session, so the phase alone can be what rejects it.
    FocusSession pause = focus;
    pause.phase = FocusPhase::shortBreak;
    const std::optional<QString> none;
    EXPECT_TRUE(reportsMatches(focus, none, none, false));
    EXPECT_FALSE(reportsMatches(pause, none, none, false));
    EXPECT_FALSE(reportsMatches(focus, QStringLiteral("timer-0002"), none, false));
    EXPECT_TRUE(reportsMatches(bare, QStringLiteral("timer-0001"), none, true));
    EXPECT_FALSE(reportsMatches(focus, none, none, true));
    EXPECT_TRUE(reportsMatches(focus, none, QStringLiteral("label-0001"), false));
    EXPECT_FALSE(reportsMatches(bare, none, QStringLiteral("label-0001"), false));
}

}  // namespace
}  // namespace quillory
