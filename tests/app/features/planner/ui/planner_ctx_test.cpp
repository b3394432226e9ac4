/*
 * Checks the lookups that the planner's widgets share, and two drawing helpers, without opening a
 * window. Each context test fills a PlannerCtx by hand, then changes one field at a time and reads
 * the answer back, so later checks depend on what earlier lines left in it. The last test compares
 * tints by number and paints the dashed outline into an image to look at its pixels.
 */
#include "features/planner/ui/planner_ctx.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace quillory::test::planner_ctx_test {
namespace {

constexpr const char *kToday = "2024-05-08";

TodoItem todo(const char *id, const QString &due) {
    TodoItem t;
    t.todoUgid = QString::fromLatin1(id);
    t.title = t.todoUgid;
    t.dueDate = due;
    return t;
}

TEST(PlannerModelTest, ContextReadsLabelsCalendarsNumbersAndDays) {
    PlannerCtx ctx;
    ctx.today = kToday;
    FocusLabel maths;
    maths.labelUgid = "maths";
    // Colours are read with or without the leading #: this one has none, the calendar's below has
    // one.
    maths.color = "10B981";
    FocusLabel plain;
    plain.labelUgid = "plain";
    plain.color = "nonsense";
    ctx.focusLabels = {{"maths", maths}, {"plain", plain}};
    OutsideCalendar good;
    good.color = "#F4674F";
    OutsideCalendar bad;
    bad.color = "purple-ish";
    ctx.calendars = {{"good", good}, {"bad", bad}};

    TodoItem task = todo("t", kToday);
    // Label and colour can be missing separately. No id or an unknown id gives neither, while a
    // known label with an unreadable colour is still a label.
    EXPECT_FALSE(ctx.labelOf(task));
    task.labelUgid = "maths";
    EXPECT_EQ(ctx.labelColor(task), QColor(0x10, 0xB9, 0x81));
    task.labelUgid = "gone";
    EXPECT_FALSE(ctx.labelOf(task));
    EXPECT_FALSE(ctx.labelColor(task));
    task.labelUgid = "plain";
    EXPECT_TRUE(ctx.labelOf(task));
    EXPECT_FALSE(ctx.labelColor(task));

    EXPECT_EQ(ctx.calendarColor("good"), QColor(0xF4, 0x67, 0x4F));
    // Unlike labelColor, calendarColor always has an answer here: an unreadable colour and an
    // unknown calendar share one fallback.
    EXPECT_EQ(ctx.calendarColor("bad").rgba(), 0xFF8EA2CCu);
    EXPECT_EQ(ctx.calendarColor("unknown").rgba(), 0xFF8EA2CCu);

    struct NumberCase {
        const char *language;
        qint64 value;
        const char *text;
    } numbers[] = {{"en", 12345, "12,345"}, {"no", 12345, "12\u00a0345"}, {"de", 12345, "12.345"}};
    for (const NumberCase &c : numbers) {
        ctx.language = QString::fromLatin1(c.language);
        // The Norwegian no-break space takes two bytes in UTF-8, so fromLatin1 would turn it into
        // two characters.
        EXPECT_EQ(ctx.number(c.value), QString::fromUtf8(c.text)) << c.language;
    }

    // 2024-05-10 is a Friday.
    struct RedCase {
        const char *language;
        const char *day;
        bool red;
    } reds[] = {{"fa", "2024-05-10", true},
                {"fa", "2024-05-09", false},
                {"ar", "2024-05-10", false},
                {"en", "2024-05-10", false}};
    for (const RedCase &c : reds) {
        ctx.language = QString::fromLatin1(c.language);
        EXPECT_EQ(ctx.redDay(c.day), c.red) << c.language << " " << c.day;
    }

    // Today itself is not past; the comparison is strict.
    EXPECT_TRUE(ctx.isPast("2024-05-07"));
    EXPECT_FALSE(ctx.isPast(kToday));
    ctx.goalDays = {"2024-05-06"};
    EXPECT_TRUE(ctx.goalHit("2024-05-06"));
    EXPECT_FALSE(ctx.goalHit(kToday));
    EXPECT_FALSE(ctx.isPhone());
    ctx.layout = PlannerLayout::phone;
    EXPECT_TRUE(ctx.isPhone());
}

// A second label needs three things: a second calendar in the settings, one that differs from the
// first, and a text for that day. A missing first label reads as an empty string, a missing second
// one as no value.
TEST(PlannerModelTest, SecondLabelsOnlyForAShownSecondCalendar) {
    PlannerCtx ctx;
    ctx.frame.text.labels = {{"2024-05-08", "8"}};
    ctx.frame.text.secondLabels = {{"2024-05-08", "19"}};
    EXPECT_EQ(ctx.dayLabel("2024-05-08"), "8");
    EXPECT_EQ(ctx.dayLabel("2024-05-09"), "");
    EXPECT_FALSE(ctx.secondLabel("2024-05-08"));
    ctx.settings.second = "gregory";  // the same as the first
    EXPECT_FALSE(ctx.secondLabel("2024-05-08"));
    ctx.settings.second = "persian";
    EXPECT_EQ(ctx.secondLabel("2024-05-08"), "19");
    EXPECT_FALSE(ctx.secondLabel("2024-05-09"));
}

TEST(PlannerModelTest, DropTintAndDashedOutline) {
    const TodoPalette paper = TodoPalette::make(true, false, "en");
    const TodoPalette dark = TodoPalette::make(false, false, "en");
    // The tolerance allows for rounding to a colour channel: 0.12 of 255 is 30.6, and 31 steps
    // read back as about 0.1216.
    EXPECT_NEAR(plannerDropTint(paper).alphaF(), 0.12, 0.01);
    EXPECT_NEAR(plannerDropTint(dark).alphaF(), 0.16, 0.01);
    EXPECT_EQ(plannerDropTint(dark).rgb(), dark.brand().rgb());

    const DashedPainter dashed{Qt::black, 16};
    // A change in the second value alone asks for no repaint; a change of colour does.
    EXPECT_FALSE(dashed.shouldRepaint(DashedPainter{Qt::black, 4}));
    EXPECT_TRUE(dashed.shouldRepaint(DashedPainter{Qt::red, 16}));
    QImage canvas(120, 60, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    dashed.paint(p, canvas.size());
    p.end();
    // Along the top edge some pixels are inked and some are gaps.
    int inked = 0;
    // Samples the 80 pixels from 20 to 99, away from the corners. A solid line would ink all 80
    // and fail the upper bound, a missing one would fail the lower.
    for (int x = 20; x < 100; ++x) inked += qGray(canvas.pixel(x, 0)) < 200 ? 1 : 0;
    EXPECT_GT(inked, 20);
    EXPECT_LT(inked, 70);
    EXPECT_EQ(canvas.pixel(60, 30), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace quillory::test::planner_ctx_test
