/*
 * Drives the settings sections as a user would, in a shown navigator window, and compares the rows
 * with the preferences and the channel calls. Two handlers stand in for the platform: one answers
 * for the notification permission, the other logs calls together with the language in force at
 * that moment. Sheets and dialogs are run by coroutines, so a test starts the task, waits for the
 * widget by name, clicks a button and then waits for the task to finish. Work started by a widget
 * is settled between steps, since a leftover sheet or call would be mistaken for that of the next
 * step.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

#include "app_context.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/focus/ui/focus_alarm.settings.h"
#include "features/goal/goal_sheet_switch.h"
#include "features/goal/ui/goal_island.settings.h"
#include "features/reminders/study_reminder.service.h"
#include "features/reminders/ui/app_settings.widget.h"
#include "features/settings/ai_card_settings.h"
#include "features/settings/ui/ai_card_settings_rows.h"
#include "features/settings/ui/settings.screens.h"
#include "features/settings/ui/settings_kit.h"
#include "l10n/catalogue_runtime.h"
#include "l10n/texts/shared_texts.h"
#include "providers/locale.provider.h"
#include "services/preferences.h"
#include "support/app_test.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"

namespace quillory::test {
namespace {

// The settings sections in a shown window, over a runner whose notification
// permission the test sets (granted or refused when asked) and a notification
// channel that records its calls with the language the app had at that time.
class AppSettingsWidgetTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        context().localeProvider().setLocale(QStringLiteral("en"));
        MethodChannel(channels::kFocusAlerts)
            .setMethodCallHandler(MethodChannel::SyncHandler([this](const MethodCall &c) {
                if (c.method == QLatin1String("permissionState")) return MethodResult::success(state);
                // Asking changes the state but replies without a value, so the answer becomes
                // visible through the next permissionState call.
                if (c.method == QLatin1String("requestPermission")) state = afterRequest;
                return MethodResult::success();
            }));
        MethodChannel(channels::kNotification)
            .setMethodCallHandler(MethodChannel::SyncHandler([this](const MethodCall &c) {
                // The language is read when the call arrives, so "scheduleNotification@en" proves
                // that the call was sent before a switch away from English.
                calls << c.method + "@" + context().localeProvider().languageCode();
                if (c.method == QLatin1String("scheduleNotification")) scheduled = c.argumentsMap();
                return MethodResult::success(true);
            }));
        nav = std::make_unique<Navigator>();
        nav->resize(1000, 700);
        new OverlayHost(nav.get());
        registerSettingsRoutes(*nav, context());
        // An empty page to start from; the tests put their widgets on it through currentRoute().
        nav->push(new QWidget);
        nav->show();
    }
    void TearDown() override {
        // If a test stopped early, a permission dialog may still be open with a coroutine waiting
        // on it. Refusing lets that coroutine end while its widgets still exist. Without a dialog
        // the click does nothing.
        click("permission-ask-no");
        settleStartedWork();
        nav.reset();
        // Settled a second time, because destroying the navigator can itself leave deferred work
        // behind.
        settleStartedWork();
        context().localeProvider().setLocale(QStringLiteral("en"));
        AppTest::TearDown();
    }
    // Gives back a widget whose start-up work is done. Opening with the reminder on already sends
    // a schedule call, so the log is cleared last; otherwise a test could take that call for the
    // result of its own action.
    AppSettingsWidget *open() {
        auto *w = new AppSettingsWidget(context(), nav->currentRoute()->page());
        w->resize(600, 500);
        w->show();
        settleStartedWork();
        calls.clear();
        return w;
    }
    void click(const char *name) {
        if (!nav) return;
        // A missing button is passed over silently, so a test has to check the effect of its
        // click.
        if (auto *b = nav->findChild<QAbstractButton *>(QString::fromLatin1(name))) b->click();
    }
    // Sheets appear some time after the coroutine starts, so this polls for up to two seconds. It
    // returns null when the time runs out, which callers have to check before using the result.
    QWidget *shown(const char *name) {
        QWidget *w = nullptr;
        waitUntil([&] { return (w = nav->findChild<QWidget *>(QString::fromLatin1(name))) != nullptr; },
                  std::chrono::seconds(2));
        return w;
    }
    Preferences &prefs() { return preferences(); }

    QStringList calls;
    QVariantMap scheduled;
    QString state = QStringLiteral("denied");
    QString afterRequest = QStringLiteral("granted");
    std::unique_ptr<Navigator> nav;
};

TEST_F(AppSettingsWidgetTest, AFreshInstallShowsTheDefaultsWithTheTimeDimmed) {
    AppSettingsWidget *w = open();
    EXPECT_FALSE(w->reminderRow()->look().value);
    EXPECT_FALSE(w->timeRow()->isEnabled());
    // The expected text comes from the app's own formatter, so this checks the time shown and not
    // how it is written.
    EXPECT_EQ(w->timeRow()->look().value, reminderTimeText(QTime(10, 30), "en"));
    EXPECT_TRUE(w->soundRow()->look().value);
    EXPECT_TRUE(w->gamificationRow()->look().value);
    EXPECT_TRUE(w->reengagementRow()->look().value);
    EXPECT_EQ(w->languageRow()->look().value, QStringLiteral("English"));
    EXPECT_EQ(w->reminderRow()->look().title, QStringLiteral("Daily Reminder"));
}

TEST_F(AppSettingsWidgetTest, TurningTheReminderOnAsksAndARefusalStoresNothing) {
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow ? "allowed" : "refused");
        // Removed in each round, so that below a refusal can be told from a stored false.
        prefs().remove("daily_reminder_enabled");
        state = QStringLiteral("denied");
        AppSettingsWidget *w = open();
        bool done = false;
        // The lambda is a coroutine, and its captures live in the lambda object, not in the
        // coroutine frame. It needs a name that outlives the task; called as a temporary, it would
        // leave the resumed code with dangling references.
        auto run = [&]() -> QCoro::Task<void> {
            co_await w->setReminder(true);
            done = true;
        };
        // A QCoro task starts running at once and returns here at its first suspension, which lets
        // the test answer the dialog. The task is kept in a variable until done is set.
        auto task = run();
        ASSERT_NE(shown("focusPermissionDialog"), nullptr);
        click(allow ? "permission-ask-yes" : "permission-ask-no");
        ASSERT_TRUE(waitUntil([&] { return done; }));
        EXPECT_EQ(w->reminderRow()->look().value, allow);
        // A refusal writes no key at all, not even false.
        EXPECT_EQ(prefs().contains("daily_reminder_enabled"), allow);
        EXPECT_EQ(calls.contains("scheduleNotification@en"), allow);
        if (allow) EXPECT_EQ(scheduled.value("hour").toInt(), 10);
        // The widget goes before the next round, so that the next one starts with a single
        // instance listening.
        delete w;
        settleStartedWork();
    }
}

TEST_F(AppSettingsWidgetTest, ConfirmingTheSameTimeSavesNothingAnotherTimeSchedulesIt) {
    prefs().setBool("daily_reminder_enabled", true);
    AppSettingsWidget *w = open();
    // Taken once before both rounds: the unchanged time must add nothing and the changed time one,
    // which makes before + 1 at the end.
    const int before = context().studyReminderPrefs().revision().value();
    for (const bool same : {true, false}) {
        SCOPED_TRACE(same ? "same" : "other");
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            co_await w->pickTime();
            done = true;
        };
        auto task = run();
        QWidget *picker = shown("reminderTimePicker");
        ASSERT_NE(picker, nullptr);
        if (!same) {
            // One press of the down key moves the hour on by one, from 10 to 11; the minutes stay
            // at 30.
            auto *hours = picker->findChild<QWidget *>("timePickerHours");
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(hours, &down);
        }
        const QPointer<QWidget> closing(picker);
        click("timePickerOk");
        ASSERT_TRUE(waitUntil([&] { return done; }));
        // The closed sheet is deleted later; the next round must find its own.
        settleStartedWork();
        // The pointer clears itself when the sheet is destroyed, which proves that the search by
        // name in the next round cannot return the old one.
        ASSERT_TRUE(closing.isNull());
    }
    EXPECT_EQ(context().studyReminderPrefs().revision().value(), before + 1);
    EXPECT_EQ(prefs().getInt("reminder_hour"), 11);
    EXPECT_EQ(scheduled.value("hour").toInt(), 11);
    EXPECT_EQ(w->settings().dailyReminderTime, QTime(11, 30));
}

TEST_F(AppSettingsWidgetTest, OpeningWithTheReminderOnSchedulesItAgain) {
    prefs().setBool("daily_reminder_enabled", true);
    // Built by hand instead of through open(), which would clear the very call this test waits
    // for.
    auto *w = new AppSettingsWidget(context(), nav->currentRoute()->page());
    ASSERT_TRUE(waitUntil([&] { return calls.contains("scheduleNotification@en"); }));
    EXPECT_EQ(scheduled.value("title").toString(), QStringLiteral("Time to learn!"));
    delete w;
}

TEST_F(AppSettingsWidgetTest, ALanguageChangeSchedulesTheNewTextsBeforeSwitching) {
    prefs().setBool("daily_reminder_enabled", true);
    AppSettingsWidget *w = open();
    await(w->changeLanguage(QStringLiteral("de")));
    // Sent while the app was still in English, yet the title below is German: the texts must be
    // looked up for the new language, not taken from the current one.
    ASSERT_TRUE(calls.contains("scheduleNotification@en"));
    EXPECT_EQ(scheduled.value("title").toString(), SharedTexts::lookup("de")->dailyReminderNotificationTitle());
    EXPECT_EQ(context().localeProvider().languageCode(), QStringLiteral("de"));
    EXPECT_EQ(prefs().getString("app_language"), QStringLiteral("de"));
    EXPECT_EQ(prefs().getString("ai_language", "en"), QStringLiteral("en"));  // not the AI language
    EXPECT_EQ(w->languageRow()->look().value, QStringLiteral("Deutsch"));
    EXPECT_EQ(w->reminderRow()->look().title, SharedTexts::lookup("de")->appSettingsDailyReminder());
}

TEST_F(AppSettingsWidgetTest, TwoInstancesFollowEachOther) {
    AppSettingsWidget *a = open();
    AppSettingsWidget *b = open();
    // Both widgets have loaded their record by now, so the second must hear of the change to show
    // it.
    await(a->setSound(false));
    EXPECT_FALSE(b->soundRow()->look().value);
    await(b->setGamification(false));
    EXPECT_FALSE(a->gamificationRow()->look().value);
    EXPECT_FALSE(a->soundRow()->look().value);  // b's older record did not put sound back
    EXPECT_FALSE(prefs().getBool("sound_enabled", true));
}

TEST_F(AppSettingsWidgetTest, TheAppPageHoldsItsThreeSectionsWithOnlyTheNotificationsSwitch) {
    ASSERT_NE(nav->pushNamed("/settings/app"), nullptr);
    QWidget *page = nav->currentRoute()->page();
    auto *alarms = dynamic_cast<FocusAlarmSettings *>(page->findChild<QWidget *>("focusAlarmSettings"));
    ASSERT_NE(alarms, nullptr);
    ASSERT_NE(page->findChild<QWidget *>("appSettingsWidget"), nullptr);
    ASSERT_NE(page->findChild<QWidget *>("goalIslandSettings"), nullptr);
    // A row that the page does not offer comes back as null.
    EXPECT_NE(alarms->row(FocusPermission::notifications), nullptr);
    EXPECT_EQ(alarms->row(FocusPermission::exactAlarms), nullptr);
    EXPECT_EQ(alarms->row(FocusPermission::doNotDisturb), nullptr);
}

TEST_F(AppSettingsWidgetTest, AMissingIslandSwitchShowsOnAndFlippingItRaisesTheRevision) {
    auto *goal = new GoalIslandSettings(context(), nav->currentRoute()->page());
    // The stored switch is loaded after construction, so a click before this point would act on a
    // state not yet known.
    ASSERT_TRUE(waitUntil([&] { return goal->loaded(); }));
    EXPECT_TRUE(goal->row()->look().value);
    const int before = context().goalSheetSwitch().revision().value();
    goal->row()->toggle()->click();
    // Checked straight after the click without waiting: the new value and revision must be in
    // place when the click returns.
    EXPECT_EQ(context().goalSheetSwitch().revision().value(), before + 1);
    EXPECT_FALSE(context().goalSheetSwitch().isOn());
    EXPECT_FALSE(goal->row()->look().value);
    EXPECT_FALSE(prefs().getBool(GoalSheetSwitch::kKey, true));
}

TEST_F(AppSettingsWidgetTest, TheLanguagePageMarksTheCurrentRowAndTurnsRightToLeftAtOnce) {
    int switches = 0;
    // The navigator is the context object of this connection. It is destroyed in TearDown before
    // the language is set back, so the lambda cannot run then and touch the counter, which is out
    // of scope by that time.
    QObject::connect(&context().localeProvider(), &LocaleProvider::changed, nav.get(), [&] { ++switches; });
    ASSERT_NE(nav->pushNamed("/settings/language"), nullptr);
    QWidget *page = nav->currentRoute()->page();
    auto *english = page->findChild<QAbstractButton *>("language-en");
    ASSERT_NE(english, nullptr);
    // Choosing the language already in use must not send the change signal, which would rebuild
    // texts for nothing.
    english->click();
    EXPECT_EQ(switches, 0);
    page->findChild<QAbstractButton *>("language-ar")->click();
    EXPECT_EQ(switches, 1);
    // Read directly after the click: the open page itself turns round, without being opened again.
    EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(prefs().getString("app_language"), QStringLiteral("ar"));
    page->findChild<QAbstractButton *>("language-fr")->click();
    EXPECT_EQ(page->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(prefs().getString("ai_language", "en"), QStringLiteral("en"));
}

TEST_F(AppSettingsWidgetTest, ChoosingTheCurrentStyleWritesNothingAnotherIsStored) {
    auto *rows = new AiCardSettingsRows(context(), nav->currentRoute()->page());
    rows->resize(500, 200);
    rows->show();
    settleStartedWork();
    // "default" is what an empty store reads as, so choosing it first must leave the key absent.
    // "pixel" is then a real change and is stored.
    for (const char *code : {"default", "pixel"}) {
        SCOPED_TRACE(code);
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            co_await rows->pickStyle();
            done = true;
        };
        auto task = run();
        ASSERT_NE(shown("cardImageStyleSheet"), nullptr);
        click((std::string("ai-card-option-") + code).c_str());
        ASSERT_TRUE(waitUntil([&] { return done; }));
        settleStartedWork();
        if (QLatin1String(code) == QLatin1String("default")) EXPECT_FALSE(prefs().contains("card_image_style"));
    }
    EXPECT_EQ(prefs().getString("card_image_style"), QStringLiteral("pixel"));
    EXPECT_EQ(rows->style(), QStringLiteral("pixel"));
    EXPECT_EQ(ai_card_settings::readCardImageStyle(prefs()), QStringLiteral("pixel"));
    // A stored code outside the known styles reads as the default.
    prefs().setString("card_image_style", "cubist");
    EXPECT_EQ(ai_card_settings::readCardImageStyle(prefs()), QStringLiteral("default"));
}

// The language page's mark and the style sheet's frame ease in over 180 ms;
// when motion is reduced, however that is said, they show their end at once:
// the look a freshly opened page gives the chosen one.
TEST_F(AppSettingsWidgetTest, WithReducedMotionTheLanguageMarkAndTheStyleFrameJumpToTheirEnd) {
    struct Way {
        const char *what;
        std::function<void()> set;
        bool still;
        const char *style;
    };
    // Each way picks a different style, so every round moves the frame to a new cell. Repeating a
    // style would leave nothing to animate, and the comparison would say nothing.
    const Way ways[] = {
        {"animations on", [] { MotionPrefs::setOverride(false); }, false, "pixel"},
        {"fixed answer", [] { MotionPrefs::setOverride(true); }, true, "comic"},
        {"QUILLORY_REDUCE_MOTION=1",
         [] {
             // The override is removed first, so that the answer comes from the environment
             // variable and not from the round before.
             MotionPrefs::setOverride(std::nullopt);
             qputenv("QUILLORY_REDUCE_MOTION", "1");
         },
         true, "anime"},
    };
    // Renders the widget as it stands now, so two states can be compared pixel by pixel.
    const auto look = [](QWidget *w) { return w->grab().toImage(); };
    auto *rows = new AiCardSettingsRows(context(), nav->currentRoute()->page());
    rows->resize(500, 200);
    rows->show();
    settleStartedWork();
    // Picks `code` on the style sheet; gives the cell's look right after
    // the click.
    const auto pick = [&](const QString &code) {
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            co_await rows->pickStyle();
            done = true;
        };
        auto task = run();
        QImage after;
        if (shown("cardImageStyleSheet")) {
            // Guarded, because a click that chooses a style may close the sheet and take the cell
            // with it.
            QPointer<QAbstractButton> cell =
                nav->findChild<QAbstractButton *>(QStringLiteral("ai-card-option-") + code);
            if (cell) {
                cell->click();
                after = look(cell);
            }
        }
        // The coroutine refers to done and rows, so it has to finish before this function returns.
        // If the sheet or cell was not found, the image stays null and the caller's check fails.
        waitUntil([&] { return done; });
        settleStartedWork();
        return after;
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.what);
        way.set();
        EXPECT_EQ(MotionPrefs::reduceMotion(), way.still);

        // Back to English in each round, so that the click on German really moves the mark from
        // one row to the other.
        context().localeProvider().setLocale(QStringLiteral("en"));
        ASSERT_NE(nav->pushNamed("/settings/language"), nullptr);
        QWidget *page = nav->currentRoute()->page();
        QPointer<QAbstractButton> german = page->findChild<QAbstractButton *>("language-de");
        QPointer<QAbstractButton> english = page->findChild<QAbstractButton *>("language-en");
        ASSERT_TRUE(german && english);
        german->click();
        // Both are grabbed before the event loop runs again, so an animation has had no time to
        // advance. The two rows matter alike: one gains the mark, the other loses it.
        const QImage germanNow = look(german), englishNow = look(english);
        // A second page opened now starts with German chosen and has nothing to animate, so it
        // shows the end state.
        ASSERT_NE(nav->pushNamed("/settings/language"), nullptr);
        QWidget *fresh = nav->currentRoute()->page();
        const QImage germanEnd = look(fresh->findChild<QAbstractButton *>("language-de"));
        const QImage englishEnd = look(fresh->findChild<QAbstractButton *>("language-en"));
        // Compared in both directions. With animations on the images must differ, which shows that
        // the test can see the movement at all; with reduced motion they must be equal.
        EXPECT_EQ(germanNow == germanEnd, way.still);
        EXPECT_EQ(englishNow == englishEnd, way.still);
        ASSERT_TRUE(german && english);
        EXPECT_TRUE(waitUntil([&] { return look(german) == germanEnd && look(english) == englishEnd; }))
            << "the mark ends where a fresh page starts";
        // Two language pages were pushed in this round, so two are popped to return to the page
        // that holds the style rows.
        nav->pop();
        nav->pop();
        settleStartedWork();

        const QString code = QLatin1String(way.style);
        const QImage frameNow = pick(code);
        ASSERT_FALSE(frameNow.isNull());
        ASSERT_EQ(rows->style(), code);
        // Choosing the same style again changes nothing, so the cell already has its final frame
        // when it is grabbed.
        const QImage frameEnd = pick(code);  // the chosen one again: its cell as the sheet opens
        ASSERT_FALSE(frameEnd.isNull());
        EXPECT_EQ(frameNow == frameEnd, way.still);
    }
    // Environment and override belong to the whole process, so they are put back for the tests
    // that follow.
    qunsetenv("QUILLORY_REDUCE_MOTION");
    MotionPrefs::setOverride(false);
}

}  // namespace
}  // namespace quillory::test
