// The goal editor's timer rows, the planner header's buttons and the AI
// generation's focus option, each in a small host.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QLabel>
#include <QVBoxLayout>

#include "config/ai_options_service.h"
#include "features/focus/focus_timer.model.h"
#include "features/focus/ui/focus_style.h"
#include "features/goal/ui/goal_timer_row.h"
#include "features/planner/ui/planner_header_buttons.h"
#include "features/todo/ui/todo_palette.h"
#include "l10n/texts/focus_texts.h"
#include "support/animation_frames.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

// Builds small widgets directly, without a provider or a server, and reads them back through their
// accessors. timerOf sets just the id, name and emoji, so the other timer fields keep their
// defaults. GoalEditorHost plays the editor for the goal rows: a tap calls back into the host,
// which stores the id and hands the whole list to the rows again. The remaining tests construct a
// row, a header button or an option, give it a size where text must fit, and compare what it
// reports.
FocusTimer timerOf(const char *id, const QString &name, std::optional<QString> emoji = std::nullopt) {
    FocusTimer t;
    t.timerUgid = QString::fromLatin1(id);
    t.name = name;
    t.emoji = std::move(emoji);
    return t;
}

// The editor's part: the chosen id, the error line, a redraw per change.
struct GoalEditorHost {
    // The window owns the rows and the error label as its children, so the raw pointers stay valid
    // as long as the host does. redraw comes last because it goes through rows, and its callback
    // needs error.
    explicit GoalEditorHost(QList<FocusTimer> list) : timers(std::move(list)) {
        auto *column = new QVBoxLayout(&window);
        rows = new GoalTimerRows(FocusPalette::make(false, false, QStringLiteral("en")), &window);
        column->addWidget(rows);
        error = new QLabel(QStringLiteral("Pick a timer"), &window);
        column->addWidget(error);
        redraw();
    }
    // Hands the host's full state to the rows each time. The callback keeps a pointer to this host
    // and calls redraw again after storing the id, so the host must stay where it is while the
    // rows can still be tapped.
    void redraw() {
        rows->setTimers(timers, chosen, [this](const QString &id) {
            chosen = id;
            error->hide();
            redraw();
        });
    }
    // Reads the selection from the rows rather than from chosen, so a row that ignores the host's
    // state shows up. Names are "goal-timer-" plus the timer id: timer-b-0002 becomes
    // goal-timer-timer-b-0002.
    QStringList selectedIds() const {
        QStringList out;
        for (GoalTimerRow *row : rows->rows())
            if (row->selected()) out << row->objectName();
        return out;
    }
    QWidget window;
    GoalTimerRows *rows;
    QLabel *error;
    QList<FocusTimer> timers;
    std::optional<QString> chosen;
};

TEST(GoalTimerRows, ExactlyTheChosenTimerIsSelectedAndATapChoosesAndClearsTheError) {
    GoalEditorHost host({timerOf("timer-a-0001", "Reading"), timerOf("timer-b-0002", "Writing")});
    host.window.resize(360, 200);
    host.window.show();
    struct Case {
        const char *what;
        std::optional<QString> chosen;
        QStringList selected;
    };
    // An id that matches no timer must select nothing, just like no id at all. The last case stays
    // in effect after the loop, and the taps below build on timer-b-0002 being chosen.
    for (const Case &c : QList<Case>{{"none chosen", std::nullopt, {}},
                                     {"a gone timer", QStringLiteral("timer-gone-09"), {}},
                                     {"one chosen", QStringLiteral("timer-b-0002"), {"goal-timer-timer-b-0002"}}}) {
        // Sets the choice from outside, past the tap callback, so the error line is left alone
        // here.
        host.chosen = c.chosen;
        host.redraw();
        EXPECT_EQ(host.selectedIds(), c.selected) << c.what;
    }
    // Tapping the selected row keeps it and still clears the error line.
    host.error->show();
    // last() is timer-b-0002, already chosen by the final case. The rows are fetched anew for each
    // tap, so the test does not depend on whether setTimers keeps or replaces them.
    host.rows->rows().last()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(host.selectedIds(), QStringList{"goal-timer-timer-b-0002"});
    EXPECT_TRUE(host.error->isHidden());
    // first() is timer-a-0001, so this tap moves the selection, and the single entry expected
    // below shows that the old row let go of it.
    host.rows->rows().first()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(host.chosen, "timer-a-0001");
    EXPECT_EQ(host.selectedIds(), QStringList{"goal-timer-timer-a-0001"});
}

TEST(GoalTimerRows, NoTimersShowsTheHintAndNoRows) {
    // With an empty list the hint label takes the place of the rows; it is found by its object
    // name.
    GoalEditorHost host({});
    EXPECT_TRUE(host.rows->rows().isEmpty());
    auto *hint = host.rows->findChild<QLabel *>(QStringLiteral("goalNoTimers"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), focusTexts().goalNoTimers());
}

TEST(GoalTimerRow, EmojiNameDirectionAndEllipsis) {
    const FocusPalette palette = FocusPalette::make(false, false, QStringLiteral("en"));
    struct Case {
        const char *what;
        std::optional<QString> emoji;
        QString name;
        QString shownEmoji;
        Qt::LayoutDirection direction;
    };
    // An emoji of blanks counts as none, and surrounding white space is cut: " 📚\n" is shown as
    // "📚". The direction follows the name's script, not the layout.
    const QList<Case> cases = {
        {"no emoji", std::nullopt, "Reading", {}, Qt::LeftToRight},
        {"blank emoji", QStringLiteral("  "), "Reading", {}, Qt::LeftToRight},
        {"trimmed emoji", QStringLiteral(" 📚\n"), "Reading", "📚", Qt::LeftToRight},
        {"a right-to-left name", QStringLiteral("📖"), QStringLiteral("مطالعه"), "📖", Qt::RightToLeft},
    };
    for (const Case &c : cases) {
        GoalTimerRow row(palette, timerOf("timer-a-0001", c.name, c.emoji), false, [] {});
        row.resize(300, 44);
        EXPECT_EQ(row.emoji(), c.shownEmoji) << c.what;
        // Exactly one of the two is present: the clock icon when no emoji is left after trimming,
        // otherwise the emoji.
        EXPECT_EQ(row.clockIcon() != nullptr, c.shownEmoji.isEmpty()) << c.what;
        EXPECT_EQ(row.nameDirection(), c.direction) << c.what;
        // The name stays at the row's start side whatever its own direction.
        EXPECT_GT(row.nameBox().left(), 40) << c.what;
        // The emoji leads the spoken name after one space, as in "📚 Reading"; without one the name
        // stands alone, with no leading space.
        EXPECT_EQ(row.accessibleName(), c.shownEmoji.isEmpty() ? c.name : c.shownEmoji + " " + c.name) << c.what;
    }
    // Sixty wide letters cannot fit in 220 pixels, so the shown name must end in the ellipsis
    // character U+2026.
    GoalTimerRow longRow(palette, timerOf("timer-a-0001", QString(60, QLatin1Char('m'))), true, [] {});
    longRow.resize(220, 44);
    EXPECT_TRUE(longRow.shownName().endsWith(QChar(0x2026)));
    EXPECT_TRUE(longRow.isChecked());
    GoalTimerRow rtlRow(palette, timerOf("timer-a-0001", "Reading"), false, [] {});
    rtlRow.setLayoutDirection(Qt::RightToLeft);
    rtlRow.resize(300, 44);
    // In a right-to-left row the emoji side is on the right, so the name box reaches to 10 pixels
    // from the left edge instead of starting beyond 40.
    EXPECT_EQ(rtlRow.nameBox().left(), 10);
}

// A row as wide as it asks shows its whole name, also where the name's
// width is a fraction over a whole pixel and a rounded measure falls short.
TEST(GoalTimerRow, ARowAtItsSizeHintShowsItsWholeName) {
    const FocusPalette palette = FocusPalette::make(false, false, QStringLiteral("en"));
    // Counts names whose fractional width exceeds the whole-pixel measure, for example 50.4
    // measured as 50. Without such a name the loop would pass and prove nothing, hence the check
    // at the end.
    int roundedDown = 0;
    for (const char *name : {"Reading", "Deep work", "Reach today's goal to start a streak", "Spanish verbs",
                             "Evening review", "Lab report write-up", "Chapter four notes"}) {
        for (const bool selected : {false, true}) {
            GoalTimerRow row(palette, timerOf("timer-a-0001", QString::fromUtf8(name)), selected, [] {});
            // The count only means something if this font equals the one the row draws with, so a
            // change to the row's family, size or weight belongs here too.
            QFont font;
            font.setFamilies({palette.font});
            font.setPixelSize(14);
            font.setWeight(selected ? QFont::Bold : QFont::Medium);
            if (QFontMetricsF(font).horizontalAdvance(QString::fromUtf8(name)) >
                QFontMetrics(font).horizontalAdvance(QString::fromUtf8(name)))
                ++roundedDown;
            row.resize(row.sizeHint());
            EXPECT_EQ(row.shownName(), QString::fromUtf8(name)) << name << (selected ? " (selected)" : "");
        }
    }
    // The table holds the case that was cut.
    EXPECT_GT(roundedDown, 0);
}

TEST(PlannerHeaderButtons, LabelButtonsReadTheirLabelAndSquareButtonsShowTheirState) {
    const TodoPalette palette = TodoPalette::make(false, false, QStringLiteral("en"));
    const FocusTexts &l = focusTexts();
    // Shared by the three buttons that count: two taps after the label buttons, three after the
    // square one.
    int taps = 0;
    PlannerLabelButton settings(
        palette, PlannerIcon::tune, l.plannerSettingsShort(), [&] { ++taps; }, l.plannerSettings());
    PlannerLabelButton simple(palette, PlannerIcon::checklist, l.plannerSimpleList(), [&] { ++taps; });
    EXPECT_EQ(settings.accessibleName(), "Calendar settings");
    EXPECT_EQ(simple.accessibleName(), "Simple list");
    settings.click();
    simple.click();
    EXPECT_EQ(taps, 2);
    // Within a narrow width the text shortens, never wraps.
    simple.resize(70, 40);
    EXPECT_TRUE(simple.shownText().endsWith(QChar(0x2026))) << simple.shownText().toStdString();
    EXPECT_GE(simple.sizeHint().height(), 40);

    PlannerSquareButton panel(palette, PlannerIcon::sidebar, l.plannerLists(), [&] { ++taps; });
    EXPECT_EQ(panel.size(), QSize(40, 40));
    EXPECT_EQ(panel.toolTip(), "Lists");
    EXPECT_EQ(panel.fillColor(), palette.field());
    EXPECT_EQ(panel.iconColor(), palette.dim());
    panel.setActive(true);
    // The icon takes its new colour at once, while the fill is animated and needs the animation
    // steps that follow.
    EXPECT_EQ(panel.iconColor(), palette.text());
    // The fill fades over 200 ms to the brand at 22 % (16 % on paper).
    EXPECT_TRUE(test::stepAnimationsUntil([&] { return panel.fillColor() == focusAlpha(palette.brand(), 0.22); }));
    EXPECT_EQ(panel.outlineColor(), focusAlpha(palette.brand(), 0.6));
    panel.click();
    EXPECT_EQ(taps, 3);

    const TodoPalette paper = TodoPalette::make(true, false, QStringLiteral("en"));
    // Built active from the start through the last argument, so the fill already has its final
    // value and no animation is stepped.
    PlannerSquareButton paperPanel(
        paper, PlannerIcon::sidebar, l.plannerLists(), [] {}, true);
    EXPECT_EQ(paperPanel.fillColor(), focusAlpha(paper.brand(), 0.16));
}

TEST(FocusOption, JsonHasExactlyIdAndLabel) {
    const FocusOption option(QStringLiteral("examples"), QStringLiteral("Beispiele"));
    // Comparing the whole compact text also catches an extra key. A QJsonObject writes its keys
    // sorted, so id comes before label whatever the order of insertion.
    EXPECT_EQ(QJsonDocument(option.toJson()).toJson(QJsonDocument::Compact),
              R"({"id":"examples","label":"Beispiele"})");
}

}  // namespace
}  // namespace quillory::test
