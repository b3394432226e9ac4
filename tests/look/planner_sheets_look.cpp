// The planner's add sheet with a guessed label, the date picker (Gregorian,
// and Persian from a fake runner), the settings sheet, its subscriptions and
// its feed link, in English and Arabic. Pictures are written when
// QUILLORY_SCREENSHOT_DIR is set.

#include <QAbstractButton>
#include <QScrollArea>
#include <QTest>

#include "app_context.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "features/planner/planner.provider.h"
#include "features/planner/ui/planner_parts.h"
#include "features/planner/ui/planner_settings_sheet.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "providers/locale.provider.h"
#include "support/focus_ui_test.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "ui/navigator.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// Sheets are opened over one empty page, either on the context's own planner or on a fake one with
// fixed replies. The parameter is the language code, which also ends each picture's name.
class PlannerSheetsLook : public FocusUiTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        FocusUiTest::SetUp();
        lang = QString::fromLatin1(GetParam());
        context().localeProvider().setLocale(lang);
        window(QSize(1100, 780));
        // The sheets need a widget to open from. The fixture keeps only a plain pointer to it and
        // never deletes it itself; the page is handed to nav.
        host = new QWidget;
        nav->push(host);
        settleStartedWork();
    }
    void TearDown() override {
        closeModals();
        nav.reset();
        settleStartedWork();
        // The planner goes last because an open sheet holds a reference to it, and work started by
        // the sheet may still use it. Closing the modals, dropping nav and settling come first for
        // that reason.
        planner.reset();
        context().localeProvider().setLocale(QStringLiteral("en"));
        FocusUiTest::TearDown();
    }
    bool ar() const { return lang == QLatin1String("ar"); }
    QString tr(const char *en, const char *arabic) const {
        return ar() ? QString::fromUtf8(arabic) : QString::fromUtf8(en);
    }
    // Builds the full picture name from the short one: "feed" in Arabic becomes planner-feed-ar.
    // The wait beforehand gives a sheet time to finish opening or scrolling.
    void shot(const QString &name, const std::vector<ShownPart> &parts) {
        settleStartedWork(std::chrono::milliseconds(400));
        EXPECT_TRUE(looksDrawn(*nav, QStringLiteral("planner-") + name + QLatin1Char('-') + lang, parts))
            << name.toStdString();
    }
    // A planner whose calendar calls answer from fixed replies.
    PlannerProvider &fakePlanner() {
        PlannerProvider::Seams seams;
        seams.token = [] { return QStringLiteral("token"); };
        // The lambda is a coroutine, so it captures nothing and takes its arguments by value: they
        // are kept in the coroutine's own frame and stay valid however late it runs.
        seams.transport = [](QString path, QString, std::optional<Json>) -> QCoro::Task<Json> {
            // The feed path is the one path told apart. Every other request gets the subscription
            // list below, so a new endpoint used by these sheets needs its own branch here.
            if (path == QLatin1String("/v1/calendar/feed"))
                co_return Json{
                    {"data",
                     {{"enabled", true},
                      {"url", "https://api.example.org/feeds/6f1c0d2e9a7b44c1a3d5e8f0b2c4d6e8.ics"},
                      {"webcal_url", "webcal://api.example.org/feeds/6f1c0d2e9a7b44c1a3d5e8f0b2c4d6e8.ics"}}}};
            // The three entries differ on purpose of display: s1 is enabled and ok, s2 is switched
            // off, and s3 has markup in its name and a timeout as its last status.
            co_return Json{{"data",
                            {{"max", 10},
                             {"calendars", Json::array({{{"sub_ugid", "s1"},
                                                         {"name", "Class timetable"},
                                                         {"color", "#0EA5E9"},
                                                         {"url_host", "school.example.org"},
                                                         {"is_enabled", true},
                                                         {"last_status", "ok"}},
                                                        {{"sub_ugid", "s2"},
                                                         {"name", "Public holidays"},
                                                         {"color", "#F59E0B"},
                                                         {"url_host", "holidays.example.net"},
                                                         {"is_enabled", false},
                                                         {"last_status", "ok"}},
                                                        {{"sub_ugid", "s3"},
                                                         {"name", "Club <b>events</b>"},
                                                         {"color", "#A855F7"},
                                                         {"url_host", "club.example.com"},
                                                         {"is_enabled", true},
                                                         {"last_status", "timeout"}}})}}}};
        };
        // Clock, preferences and session cleanup are the context's own, so just the token and the
        // transport are replaced.
        planner = std::make_unique<PlannerProvider>(context().clock(), context().preferences(),
                                                    context().sessionCleanup(), std::move(seams));
        await(planner->ensureLoaded());
        return *planner;
    }
    // Creates the fake planner, opens the settings sheet on it and returns the sheet's body. The
    // result is null when no body is found under nav, so callers assert on it before going on.
    QWidget *openSettings() {
        // The members are filled by position, so their order must match the struct. The planner is
        // passed as a reference into the fixture, and the QUrl callback merely reports success
        // without opening anything.
        PlannerSettingsSeams seams{fakePlanner(),
                                   clock(),
                                   TodoPalette::of(context().themeProvider(), context().localeProvider()),
                                   lang,
                                   QStringLiteral("2024-03-20"),
                                   [](const QUrl &) { return true; },
                                   {}};
        // The sheet's task is detached rather than awaited, because the case has to carry on while
        // the sheet is still open.
        detach(showPlannerSettings(host, std::move(seams)), host, "settings");
        settleStartedWork(std::chrono::milliseconds(400));
        return nav->findChild<PlannerSettingsBody *>();
    }
    // The assertion needs a function returning void, and a failure leaves this helper alone: the
    // calling case continues. The first scroll area found under nav is the one used.
    void scrollTo(QWidget *w) {
        auto *scroll = nav->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        // Zero margins scroll no further than needed to bring the widget into view.
        scroll->ensureWidgetVisible(w, 0, 0);
        settleStartedWork();
    }

    QString lang;
    QWidget *host = nullptr;
    // Null until fakePlanner runs; cases on the context's planner leave it so.
    std::unique_ptr<PlannerProvider> planner;
};

TEST_P(PlannerSheetsLook, AddSheet) {
    // The label has to exist before the text is typed, since the guess is made from the labels
    // known: "go to the gym after class" contains the name "Gym". The Arabic pair works the same
    // way.
    await(focus->createLabel(tr("Gym", "النادي"), QStringLiteral("#10B981")));
    PlannerProvider &p = context().plannerProvider();
    await(p.ensureLoaded());
    PlannerQuickAddSeams quick;
    quick.palette = TodoPalette::of(context().themeProvider(), context().localeProvider());
    quick.focus = focus;
    quick.onAdd = [](const QString &, const QString &, const std::optional<QString> &) {};
    PlannerAddSheetSeams seams{quick, p.calendar(), p.settingsFor(lang, 6), lang, QStringLiteral("2024-03-20")};
    // The sheet is given 2024-03-21, one day after the 2024-03-20 passed in the seams.
    detach(showPlannerAddSheet(host, seams, QStringLiteral("2024-03-21")), host, "add sheet");
    settleStartedWork();
    auto *field = nav->findChild<PlannerQuickAdd *>();
    ASSERT_NE(field, nullptr);
    field->field()->setText(tr("go to the gym after class", "الذهاب إلى النادي بعد الدرس"));
    // The long form of the date arrives after the sheet opens, so the case waits for the text to
    // be filled. A picture taken at once could show an empty line.
    ASSERT_TRUE(waitUntil([&] { return !nav->findChild<PlannerLongDayText *>()->text().isEmpty(); }));
    EXPECT_TRUE(field->hintLine()->isVisible()) << "the guessed label under the field";
    shot(QStringLiteral("add-sheet"), {{"plannerQuickAdd", {200, 30}},
                                       {"plannerLongDayText", {60, 12}},
                                       {"plannerQuickAddRing", {16, 16}},
                                       {"plannerQuickAddHint", {40, 8}}});
}

TEST_P(PlannerSheetsLook, DatePicker) {
    PlannerProvider &p = context().plannerProvider();
    await(p.ensureLoaded());
    detach(showPlannerDatePicker(host, p, TodoPalette::of(context().themeProvider(), context().localeProvider()), lang,
                                 QStringLiteral("2024-03-20"), QStringLiteral("2024-03-26")),
           host, "picker");
    settleStartedWork();
    // The frame is an optional that is filled some time after the picker appears. The pointer is
    // tested first, as the picker itself may not be there on an early pass.
    ASSERT_TRUE(waitUntil([&] {
        auto *picker = nav->findChild<PlannerDatePicker *>();
        return picker && picker->frame().has_value();
    }));
    // The grid must have its constant height once the frame is in, not a height that follows the
    // month's rows.
    EXPECT_EQ(nav->findChild<PlannerDatePicker *>()->grid()->height(), PlannerDatePicker::kGridHeight);
    shot(QStringLiteral("date-picker"),
         {{"plannerPickerGrid", {250, 240}}, {"plannerPickerTitle", {60, 12}}, {"plannerPickerToday", {40, 20}}});
}

TEST_P(PlannerSheetsLook, PersianDatePicker) {
    if (!ar()) GTEST_SKIP() << "drawn once, in Arabic";
    // 1403 Farvardin: 2024-03-20 … 2024-04-19, with Persian day numbers.
    MethodChannel(channels::kCalendar).setMethodCallHandler([](const MethodCall &call) {
        if (call.method == QLatin1String("supported")) return MethodResult::success(QVariantList{"persian"});
        // The range is the same whatever date is asked about, so this fake knows a single month.
        // Both ends belong to it.
        if (call.method == QLatin1String("monthRange"))
            return MethodResult::success(QVariantMap{{"first", "2024-03-20"}, {"last", "2024-04-19"}});
        // A call that reaches this point is taken as a request to describe days: it gets one label
        // per requested day, in the order received, plus the month title.
        const QVariantMap args = call.argumentsMap();
        QVariantList labels;
        for (const QVariant &day : args.value("days").toList()) {
            // Counts days from the first of the month, so 2024-03-20 gives 0 and 2024-04-19 gives
            // 30.
            const int n = int(QDate::fromString(QStringLiteral("2024-03-20"), Qt::ISODate)
                                  .daysTo(QDate::fromString(day.toString(), Qt::ISODate)));
            // Inside the month the label is n + 1: 2024-03-20 shows 1 and 2024-04-19, with n = 30,
            // shows 31. The next day has n = 31 and starts again at 1.
            const int shown = n < 0 ? 30 + n + 1 : (n >= 31 ? n - 30 : n + 1);
            labels << days::localDigits(QString::number(shown), QStringLiteral("fa"));
        }
        return MethodResult::success(QVariantMap{{"labels", labels}, {"monthTitle", QStringLiteral("فروردین ۱۴۰۳")}});
    });
    // The channel handler is installed before this planner is made and loaded, so its calendar
    // calls find the fake runner from the start.
    PlannerProvider &p = fakePlanner();
    PlannerSettings persian;
    persian.calendar = QStringLiteral("persian");
    persian.weekStart = 6;
    // Saved before the picker opens, so its first frame is already laid out in the Persian
    // calendar with weeks from Saturday. Settings are kept per language, hence the lang argument.
    p.saveSettings(lang, persian);
    detach(showPlannerDatePicker(host, p, TodoPalette::of(context().themeProvider(), context().localeProvider()), lang,
                                 QStringLiteral("2024-03-27"), QStringLiteral("2024-04-02")),
           host, "picker");
    settleStartedWork();
    ASSERT_TRUE(waitUntil([&] {
        auto *picker = nav->findChild<PlannerDatePicker *>();
        return picker && picker->frame().has_value();
    }));
    auto *picker = nav->findChild<PlannerDatePicker *>();
    // This title exists in the fake runner's reply alone, so a match shows that the frame came
    // through the channel.
    EXPECT_EQ(picker->title()->text(), QStringLiteral("فروردین ۱۴۰۳"));
    // 2024-03-20 is a Wednesday. With weeks from Saturday the first row therefore begins four days
    // earlier, on 2024-03-16, in the month before.
    EXPECT_EQ(picker->frame()->rows.first().first(), QStringLiteral("2024-03-16")) << "weeks from Saturday";
    shot(QStringLiteral("date-picker-persian"), {{"plannerPickerGrid", {250, 240}}, {"plannerPickerTitle", {60, 12}}});
}

TEST_P(PlannerSheetsLook, Settings) {
    PlannerSettings s;
    s.calendar = QStringLiteral("gregory");
    // An Islamic calendar is chosen as the second one, and the picture below asks for the Islamic
    // shift row and its hint.
    s.second = QStringLiteral("islamic-umalqura");
    MethodChannel(channels::kCalendar).setMethodCallHandler([](const MethodCall &call) {
        if (call.method == QLatin1String("supported"))
            return MethodResult::success(QVariantList{"persian", "islamic-umalqura", "hebrew"});
        // Other calls succeed with an empty value, so this case gets the list of calendars but no
        // month data from the runner.
        return MethodResult::success(QVariant());
    });
    QWidget *body = openSettings();
    ASSERT_NE(body, nullptr);
    // This must follow openSettings, which creates the planner; before it the pointer is null. It
    // also means the sheet is already open and has to take up the new settings by itself.
    planner->saveSettings(lang, s);
    settleStartedWork();
    shot(QStringLiteral("settings"), {{"plannerMainCalendar", {200, 24}},
                                      {"plannerSecondCalendar", {200, 24}},
                                      {"plannerWeekStart", {200, 24}},
                                      {"plannerIslamicShift", {200, 24}},
                                      {"plannerIslamicShiftHint", {100, 10}}});
}

TEST_P(PlannerSheetsLook, Subscriptions) {
    // The cast gives null both for a missing body and for one of another type, so the single
    // assertion below covers both.
    auto *body = dynamic_cast<PlannerSettingsBody *>(openSettings());
    ASSERT_NE(body, nullptr);
    // The list is fetched after the sheet opens. Scrolling sooner would aim at a section whose
    // height may still change.
    ASSERT_TRUE(waitUntil([&] { return body->subscriptionsSection()->calendars().has_value(); }));
    scrollTo(body->subscriptionsSection());
    // Row names end in the sub_ugid of the reply, so plannerSub:s1 is the enabled calendar and
    // plannerSub:s3 the one that timed out.
    shot(QStringLiteral("subscriptions"),
         {{"plannerSubsAddress", {150, 24}}, {"plannerSub:s1", {200, 28}}, {"plannerSub:s3", {200, 28}}});
}

TEST_P(PlannerSheetsLook, Feed) {
    auto *body = dynamic_cast<PlannerSettingsBody *>(openSettings());
    ASSERT_NE(body, nullptr);
    // Waits for the feed reply, which says the feed is enabled and carries its addresses. The box
    // and the buttons checked below are drawn for that state.
    ASSERT_TRUE(waitUntil([&] { return body->feedSection()->feed().has_value(); }));
    scrollTo(body->feedSection());
    shot(QStringLiteral("feed"), {{"plannerFeedBox", {200, 24}},
                                  {"plannerFeedGoogle", {60, 20}},
                                  {"plannerFeedOutlook", {40, 20}},
                                  {"plannerFeedOff", {40, 20}}});
}

// The generator puts the language into the test names, which then end in /en and /ar instead of an
// index. Such names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Languages, PlannerSheetsLook, ::testing::Values("en", "ar"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

}  // namespace
}  // namespace quillory::test
