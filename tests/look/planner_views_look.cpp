// The planner's day view, week board and cards, month grid on desktop and
// phone, the side panel and the drag ghost, in English and Arabic. Pictures
// are written when QUILLORY_SCREENSHOT_DIR is set.

#include <QTimeZone>
#include <QVBoxLayout>

#include "app/features/todo/todo_test_support.h"
#include "app_context.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "config/look.h"
#include "features/common/day_keys.h"
#include "features/planner/planner_frame.h"
#include "features/planner/ui/planner_views.h"
#include "features/planner/ui/planner_views_day.h"
#include "features/planner/ui/planner_views_month.h"
#include "features/planner/ui/planner_views_panel.h"
#include "features/planner/ui/planner_views_week.h"
#include "providers/locale.provider.h"
#include "support/look_check.h"
#include "ui/motion_prefs.h"

namespace quillory::test {
namespace {

// A Wednesday. The views take today as a value, so a fixed date keeps the pictures the same on
// whatever day they are drawn; the other dates are offsets from it.
const QString kToday = QStringLiteral("2026-05-13");

class PlannerViewsLook : public AppTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        AppTest::SetUp();
        MotionPrefs::setOverride(true);
        lang = QString::fromLatin1(GetParam());
        context().localeProvider().setLocale(lang);
    }
    void TearDown() override {
        // The window goes before the provider because it owns the side panel, which was built on a
        // reference to that provider.
        window.reset();
        provider.reset();
        context().localeProvider().setLocale(QStringLiteral("en"));
        MotionPrefs::setOverride(std::nullopt);
        settleStartedWork();
        AppTest::TearDown();
    }
    bool ar() const { return lang == QLatin1String("ar"); }
    QString tr(const char *en, const char *arabic) const {
        return ar() ? QString::fromUtf8(arabic) : QString::fromUtf8(en);
    }
    TodoItem item(const char *id, const QString &title, std::optional<QString> due, bool done = false,
                  bool skipped = false) {
        TodoItem t = todo(QString::fromLatin1(id), title, done);
        t.dueDate = std::move(due);
        t.isSkipped = skipped;
        return t;
    }
    // Fills a context without asking a calendar runner: the layout function gives the days, and
    // the labels are written in by hand. When month is empty, the layout is left to choose the
    // range.
    PlannerCtx ctx(PlannerLayout layout, PlannerView view, std::optional<CalendarMonth> month = {}) {
        PlannerCtx c;
        c.palette = TodoPalette::make(false, ar(), lang);
        c.language = lang;
        c.layout = layout;
        // Weeks start on Saturday (6) in Arabic and on Sunday (0) in English, so the two languages
        // also show different column orders.
        c.settings.weekStart = ar() ? 6 : 0;
        c.today = kToday;
        c.frame = _layout(view, kToday, kToday, c.settings, lang, month).frame;
        // The label is the day of the month without its leading zero, in the language's digits:
        // "2026-05-09" gives "09", then 9, and in Arabic ٩.
        for (const QString &day : c.frame.days())
            c.frame.text.labels.insert(day, days::localDigits(QString::number(day.right(2).toInt()), lang));
        c.goalDays = {days::addDays(kToday, -1), days::addDays(kToday, -2)};
        // Four days before 13 May is 9 May, the due date of the library fine in tasks. The written
        // text must be changed along with that offset.
        c.shortDays.insert(days::addDays(kToday, -4), tr("9 May", "٩ مايو"));
        FocusLabel label;
        label.labelUgid = "study";
        label.name = tr("Study", "دراسة");
        label.color = "#6366F1";
        c.focusLabels.insert("study", label);
        OutsideCalendar work;
        work.subUgid = "work";
        work.name = tr("Work", "العمل");
        work.color = "#14B8A6";
        // Keyed by subUgid, which is how an event finds its calendar's name and colour. Only
        // "work" is registered.
        c.calendars.insert("work", work);
        return c;
    }
    // Sample days covering the four groups a day can hold here: open, done, skipped and leftovers.
    // Indexing the map creates a day on first use, so days not named stay absent.
    QMap<QString, PlannerDay> tasks() {
        QMap<QString, PlannerDay> out;
        TodoItem read = item("read", tr("Read chapter four", "قراءة الفصل الرابع"), kToday);
        read.labelUgid = "study";
        TodoItem run = item("run", tr("Morning run", "الجري الصباحي"), kToday);
        run.seriesUgid = "daily";
        out[kToday].open = {read, run};
        out[kToday].done = {item("report", tr("Send the lab report", "إرسال تقرير المختبر"), kToday, true)};
        out[kToday].leftovers = {
            item("fine", tr("Pay the library fine", "دفع غرامة المكتبة"), days::addDays(kToday, -4))};
        const QString friday = days::addDays(kToday, 2);
        for (int i = 0; i < 8; ++i)
            out[friday].open << item("f", tr("Flashcards set %1", "بطاقات المجموعة %1").arg(i + 1), friday);
        out[days::addDays(kToday, 1)].skipped = {
            item("skip", tr("Gym", "النادي"), days::addDays(kToday, 1), true, true)};
        out[days::addDays(kToday, -1)].done = {
            item("yday", tr("Essay outline", "مخطط المقال"), days::addDays(kToday, -1), true)};
        return out;
    }
    QMap<QString, QList<CalendarEvent>> events() {
        CalendarEvent standup;
        standup.subUgid = "work";
        standup.title = tr("Team standup", "اجتماع الفريق");
        // The time is 9:30 expressed in UTC, and the event is marked floating, so the result does
        // not depend on the machine's time zone at this point.
        standup.startMs =
            QDateTime(QDate::fromString(kToday, Qt::ISODate), QTime(9, 30), QTimeZone::utc()).toMSecsSinceEpoch();
        standup.floating = true;
        CalendarEvent trip;
        // No calendar is registered under "gone" in ctx, so this event covers the case where the
        // lookup by subUgid finds nothing.
        trip.subUgid = "gone";
        trip.title = tr("Field trip", "رحلة ميدانية");
        trip.allDay = true;
        return {{kToday, {standup}}, {days::addDays(kToday, 2), {trip}}};
    }
    // Takes ownership of content by parenting it to a new window, which stays open after the call.
    // The widget remains usable until the next shot or TearDown replaces or resets the window.
    void shot(QWidget *content, QSize size, const QString &name, const std::vector<ShownPart> &parts) {
        const TodoPalette palette = TodoPalette::make(false, ar(), lang);
        // Assigning here destroys the window of an earlier shot together with its content, as
        // happens between the two month pictures.
        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("plannerLookPage"));
        window->setAutoFillBackground(true);
        QPalette pal = window->palette();
        pal.setColor(QPalette::Window, palette.roles().surface);
        window->setPalette(pal);
        palette.wrap(window.get());
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(20, 20, 20, 20);
        content->setParent(window.get());
        column->addWidget(content);
        // The stretch takes spare height, so the content sits at the top rather than being spread
        // over the window.
        column->addStretch(1);
        window->resize(size);
        window->show();
        settleStartedWork(std::chrono::milliseconds(200));
        EXPECT_TRUE(looksDrawn(*window, name + QLatin1Char('-') + lang, parts)) << name.toStdString();
    }

    QString lang;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<TodoProvider> provider;
};

TEST_P(PlannerViewsLook, DayView) {
    const PlannerCtx c = ctx(PlannerLayout::desktop, PlannerView::day);
    // Kept in a variable because today's leftovers are handed over a second time as their own
    // argument, next to the whole map.
    const auto t = tasks();
    shot(new PlannerDayView(c, kToday, t, events(), t.value(kToday).leftovers, 3900), {800, 760},
         QStringLiteral("planner-day-view"),
         {{"plannerWeekStrip", {500, 50}}, {"plannerLeftovers", {500, 60}}, {"plannerDayPanel", {500, 100}}});
}

TEST_P(PlannerViewsLook, WeekBoard) {
    const PlannerCtx c = ctx(PlannerLayout::desktop, PlannerView::week);
    shot(new PlannerWeekBoard(c, tasks(), events()), {1240, 760}, QStringLiteral("planner-week-board"),
         {{"plannerView-week", {900, 300}}});
}

TEST_P(PlannerViewsLook, WeekCards) {
    const PlannerCtx c = ctx(PlannerLayout::phone, PlannerView::week);
    PlannerRangeSummary summary{2, 1, 14, 1};
    // One default entry, filled in below. Its ugid matches the label in ctx, and 3900 seconds is 1
    // hour 5 minutes.
    QList<FocusStatsLabel> focus(1);
    focus[0].labelUgid = QStringLiteral("study");
    focus[0].focusSeconds = 3900;
    shot(new PlannerWeekCards(c, tasks(), events(), summary, focus), {400, 1000}, QStringLiteral("planner-week-cards"),
         {{"plannerWeekSummary", {300, 80}}});
}

TEST_P(PlannerViewsLook, MonthDesktopAndPhone) {
    // Both bounds belong to the month. Passing them spares the month view a calendar runner, and
    // the same range serves both layouts.
    const CalendarMonth may{QStringLiteral("2026-05-01"), QStringLiteral("2026-05-31")};
    shot(new PlannerMonthView(ctx(PlannerLayout::desktop, PlannerView::month, may), tasks(), events(), kToday, {}),
         {1240, 900}, QStringLiteral("planner-month-desktop"), {{"plannerView-month", {1000, 500}}});
    shot(new PlannerMonthView(ctx(PlannerLayout::phone, PlannerView::month, may), tasks(), events(), kToday, {}),
         {400, 900}, QStringLiteral("planner-month-phone"), {{"plannerView-month", {300, 300}}});
}

// Ordibehesht 1405 (21 April to 21 May 2026) as a runner would describe it
// in Arabic, with the Gregorian days beside.
TEST_P(PlannerViewsLook, MonthInThePersianCalendar) {
    if (!ar()) GTEST_SKIP() << "one picture, in Arabic";
    const QString first = QStringLiteral("2026-04-21"), last = QStringLiteral("2026-05-21");
    // The strings are captured by value, since the handler is stored by the channel and may be
    // called after these locals are gone.
    MethodChannel(channels::kCalendar).setMethodCallHandler([first, last](const MethodCall &call) {
        if (call.method == QLatin1String("monthRange")) {
            const QString iso = call.stringArg("iso");
            // ISO dates of equal length sort as text in date order, so plain string comparison is
            // enough. Dates outside the month get no range at all.
            if (iso >= first && iso <= last)
                return MethodResult::success(QVariantMap{{"first", first}, {"last", last}});
            return MethodResult::notImplemented();
        }
        if (call.method != QLatin1String("describe")) return MethodResult::notImplemented();
        const QVariantMap args = call.argumentsMap();
        QVariantList labels, second;
        for (const QVariant &d : args.value("days").toList()) {
            const QString day = d.toString();
            // Farvardin has 31 days, Ordibehesht 31.
            const int n = day < first  ? 32 + days::diffDays(first, day)
                          : day > last ? days::diffDays(last, day)
                                       : days::diffDays(first, day) + 1;
            labels << days::localDigits(QString::number(n), QStringLiteral("ar"));
            // The second label is the Gregorian day taken from the ISO date, so 21 April gives 21
            // beside the Persian 1.
            second << days::localDigits(QString::number(day.right(2).toInt()), QStringLiteral("ar"));
        }
        return MethodResult::success(
            QVariantMap{{"labels", labels}, {"second", second}, {"monthTitle", QString::fromUtf8("أرديبهشت ١٤٠٥")}});
    });
    // The frame made by ctx is thrown away below. What is kept from it is the palette, the labels,
    // the sample calendars and the week start.
    PlannerCtx c = ctx(PlannerLayout::desktop, PlannerView::month);
    c.settings.calendar = QStringLiteral("persian");
    c.settings.second = QStringLiteral("gregory");
    PlannerCalendar calendar;
    // Built after the handler is installed and the calendar settings are changed, as the frame's
    // month, title and labels come from the runner's answers.
    c.frame = await(buildPlannerFrame(calendar, kToday, lang, c.settings, kToday, PlannerView::month));
    // Matching bounds show that the Persian month was used and not the Gregorian May. The case
    // stops here otherwise, since the checks and picture below would mean little.
    ASSERT_EQ(c.frame.month, (CalendarMonth{first, last}));
    ASSERT_EQ(c.frame.title, QString::fromUtf8("أرديبهشت ١٤٠٥"));
    EXPECT_FALSE(c.frame.inMonth(days::addDays(first, -1)));
    EXPECT_EQ(c.dayLabel(first), QString::fromUtf8("١"));
    EXPECT_EQ(c.secondLabel(first), QString::fromUtf8("٢١"));
    auto *view = new PlannerMonthView(c, tasks(), events(), kToday, {});
    shot(view, {1240, 900}, QStringLiteral("planner-month-persian"), {{"plannerView-month", {1000, 500}}});
}

TEST_P(PlannerViewsLook, SidePanel) {
    TodoProvider::Seams seams;
    seams.transport = [](QString, QString, std::optional<Json>) -> QCoro::Task<Json> {
        co_return Json::parse(R"({"data": {"todos": [], "lists": [], "server_now_ms": 0}})");
    };
    seams.token = [] { return QStringLiteral("token"); };
    seams.isLocalDataOwner = []() -> QCoro::Task<bool> { co_return true; };
    provider = std::make_unique<TodoProvider>(TodoProvider::Pieces{context().clock(), context().preferences(),
                                                                   context().sessionCleanup(), context().notices()},
                                              std::move(seams));
    await(provider->ensureLoaded());
    waitUntil([&] { return !provider->isSyncing(); });
    provider->createList(tr("Homework", "الواجبات"), std::nullopt);
    provider->add(tr("Pick a thesis topic", "اختيار موضوع الأطروحة"), false);
    provider->add(tr("Buy index cards", "شراء بطاقات"), false);
    PlannerRangeSummary summary{3, 1, 9, 0};
    auto *panel = new PlannerSidePanel(ctx(PlannerLayout::desktop, PlannerView::week), *provider, summary, {},
                                       std::nullopt, {}, {}, {}, {}, {});
    // The window is 820 high with margins of 20 above and below, which leaves 780, so a panel of
    // 760 fits at full height.
    panel->setMinimumHeight(760);
    shot(panel, {320, 820}, QStringLiteral("planner-side-panel"),
         {{"plannerWeekSummary", {240, 60}}, {"plannerReviewBox", {240, 60}}, {"plannerUndated", {240, 150}}});
    // Nothing of it reaches past its width, whatever the length of the texts,
    // also when short and scrolling.
    const auto fits = [&] {
        for (const char *part : {"plannerWeekSummary", "plannerReviewBox", "plannerUndated"}) {
            const QWidget *w = nullptr;
            // More than one widget can carry the same name, as the panel may hold a hidden copy;
            // the last one visible within the panel is measured.
            for (QWidget *c : panel->findChildren<QWidget *>(QString::fromLatin1(part)))
                if (c->isVisibleTo(panel)) w = c;
            ASSERT_NE(w, nullptr) << part;
            const QRect in(w->mapTo(panel, QPoint(0, 0)), w->size());
            EXPECT_GE(in.left(), 0) << part;
            // QRect::right is left + width - 1, hence the same -1 on the panel's side. The window
            // of 320 less two margins of 20 leaves a panel of 280, whose last column is 279.
            EXPECT_LE(in.right(), panel->width() - 1) << part;
        }
    };
    fits();
    // The minimum has to be dropped first. With 760 still in force the panel could not shrink
    // along with the window.
    panel->setMinimumHeight(0);
    // A height of 560 less the two margins leaves 520 for the panel.
    window->resize(320, 560);
    settleStartedWork(std::chrono::milliseconds(100));
    // Proves that the panel has really crossed into its short form; otherwise the second call of
    // fits would repeat the first check.
    ASSERT_LT(panel->height(), PlannerSidePanel::kShortBelow);
    fits();
}

TEST_P(PlannerViewsLook, DragGhost) {
    if (ar()) GTEST_SKIP() << "one picture, in English";
    const TodoPalette palette = TodoPalette::make(false, false, lang);
    // The colour is #6366F1, the one ctx gives to the Study label.
    auto *ghost =
        new PlannerDragGhost(item("g", QStringLiteral("Read chapter four"), kToday), QColor(0x63, 0x66, 0xF1), palette);
    // Holds the ghost at its preferred size or more, so the layout cannot squeeze it below the
    // size it asks for.
    ghost->setMinimumSize(ghost->sizeHint());
    shot(ghost, {320, 120}, QStringLiteral("planner-drag-ghost"), {{"plannerDragGhost", {120, 30}}});
}

// No name generator is given, so the test names end in an index: /0 is English and /1 is Arabic.
INSTANTIATE_TEST_SUITE_P(Languages, PlannerViewsLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
