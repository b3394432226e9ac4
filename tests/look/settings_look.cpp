// The settings sheet, tab and pages in a real-sized window, in English and
// Arabic, and the app page on paper. Pictures are written when
// QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QScrollArea>

#include "app_context.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "config/app_fonts.h"
#include "features/settings/ui/settings.screens.h"
#include "features/settings/ui/settings.widget.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/preferences.h"
#include "support/app_test.h"
#include "support/look_check.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "widgets/common/modal_sheet.h"

namespace quillory::test {
namespace {

// Opens one settings surface after another in a window of 1100 by 780, lets started work settle,
// and hands the window to looksDrawn with widget names and a width and height for each. Control
// runs show, then the steps of a test, then close: page and waitFor go through the nav that show
// creates, and close drops that nav before the environment under it is torn down. Each language
// and the papercraft test get their own instance, so no route or sheet carries over.
struct SettingsWindow {
    AppEnvironment env;
    std::unique_ptr<Navigator> nav;

    // The environment comes up first because the preferences and the context used below belong to
    // it. Language, theme and reminder are all in place before the nav exists, so each page is
    // built with them rather than switched later.
    void show(const QString &language, const QString &theme) {
        env.SetUp();
        registerAppFonts();
        // The override is static and outlives this struct, which is why close() clears it with
        // nullopt.
        MotionPrefs::setOverride(true);
        // The theme goes both into the stored preference and into the live provider, so the two
        // name the same one.
        env.preferences().setString(QStringLiteral("selected_theme"), theme);
        env.context().themeProvider().setTheme(theme);
        env.context().localeProvider().setLocale(language);
        env.preferences().setBool(QStringLiteral("daily_reminder_enabled"), true);
        // Answers the focus alerts channel inside the test: permissionState gets "granted", and
        // every other method gets a success with no value.
        MethodChannel(channels::kFocusAlerts).setMethodCallHandler(MethodChannel::SyncHandler([](const MethodCall &c) {
            return c.method == QLatin1String("permissionState") ? MethodResult::success(QStringLiteral("granted"))
                                                                : MethodResult::success();
        }));
        nav = std::make_unique<Navigator>();
        nav->resize(1100, 780);
        new OverlayHost(nav.get());
        registerSettingsRoutes(*nav, env.context());
        // A blank page forms the foot of the stack. It gives page() a route to read before any
        // settings page is pushed, and the pops in the tests come back to it.
        nav->push(new QWidget);
        nav->show();
        settleStartedWork();
    }
    QWidget *page() { return nav->currentRoute()->page(); }
    // Polls until a descendant of the nav carries this object name, then settles once more so the
    // widget is not caught halfway. The search starts at the nav and not at page(), so sheets and
    // pickers laid over the page are found too. The result is null when the name does not turn up
    // in time, so callers assert on it.
    QWidget *waitFor(const char *name) {
        QWidget *w = nullptr;
        waitUntil([&] { return (w = nav->findChild<QWidget *>(QString::fromLatin1(name))) != nullptr; });
        settleStartedWork(std::chrono::milliseconds(500));
        return w;
    }
    // The nav goes first, while the context its pages were built on still exists. The locale has
    // to be put back before TearDown for the same reason.
    void close() {
        nav.reset();
        settleStartedWork();
        MotionPrefs::setOverride(std::nullopt);
        env.context().localeProvider().setLocale(QStringLiteral("en"));
        env.TearDown();
    }
};

Qt::LayoutDirection directionOf(const char *language) {
    return QLatin1String(language) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
}

}  // namespace

TEST(SettingsLook, TheSheetTheTabAndThePages) {
    for (const char *language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        const QString suffix = QLatin1Char('-') + QLatin1String(language);
        SettingsWindow w;
        w.show(QString::fromLatin1(language), QStringLiteral("default"));

        // The sheet opens over the blank page, so nothing else from the settings is in this
        // picture.
        showSettingsBottomSheet(w.page(), w.env.context());
        QWidget *sheet = w.waitFor("settingsSheet");
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->layoutDirection(), directionOf(language));
        EXPECT_TRUE(looksDrawn(*w.nav, "settings-sheet" + suffix,
                               {{"settings-sheet-ai", {300, 50}}, {"settings-sheet-account", {300, 50}}}));
        // The sheet has to be gone before the tab is pushed, or it could still lie over the next
        // picture.
        closeModal(sheet);
        settleStartedWork();

        // The tab is pushed as a widget, whereas the pages after it are reached through their
        // route names.
        auto *tab = new SettingsWidget(w.env.context());
        w.nav->push(tab);
        settleStartedWork();
        // The account sections come first; the AI and study rows lie further down.
        EXPECT_TRUE(looksDrawn(
            *w.nav, "settings-tab" + suffix,
            {{"personalInfoName", {300, 20}}, {"accountDelete", {300, 48}}, {"settings-daily-reminder", {300, 48}}}));
        w.nav->pop();

        ASSERT_NE(w.nav->pushNamed("/settings/app"), nullptr);
        settleStartedWork();
        EXPECT_EQ(w.page()->layoutDirection(), directionOf(language));
        EXPECT_TRUE(looksDrawn(*w.nav, "settings-app" + suffix,
                               {{"settings-reminder-time", {300, 48}},
                                {"settings-app-language", {300, 48}},
                                {"focus-switch-notifications", {300, 48}}}));
        // The row opens the picker, which is then looked up by name through the nav because it
        // need not lie inside the page.
        w.page()->findChild<QAbstractButton *>("settings-reminder-time")->click();
        ASSERT_NE(w.waitFor("reminderTimePicker"), nullptr);
        EXPECT_TRUE(looksDrawn(*w.nav, "settings-time-picker" + suffix,
                               {{"timePickerHours", {60, 150}}, {"timePickerOk", {30, 20}}}));
        w.nav->findChild<QAbstractButton *>("timePickerNotNow")->click();
        settleStartedWork();
        w.nav->pop();

        ASSERT_NE(w.nav->pushNamed("/settings/language"), nullptr);
        settleStartedWork();
        // Sixteen rows run past the window's foot; the first ones stand in full width.
        EXPECT_TRUE(
            looksDrawn(*w.nav, "settings-language" + suffix, {{"language-en", {300, 48}}, {"language-de", {300, 48}}}));
        w.nav->pop();

        ASSERT_NE(w.nav->pushNamed("/settings/flashcards"), nullptr);
        settleStartedWork(std::chrono::milliseconds(500));
        EXPECT_TRUE(looksDrawn(*w.nav, "settings-flashcards" + suffix,
                               {{"settings-card-image-style", {300, 48}}, {"settings-back-card-tts", {300, 48}}}));
        w.page()->findChild<QAbstractButton *>("settings-card-image-style")->click();
        QWidget *styles = w.waitFor("cardImageStyleSheet");
        ASSERT_NE(styles, nullptr);
        EXPECT_TRUE(looksDrawn(*w.nav, "settings-style-sheet" + suffix,
                               {{"ai-card-option-default", {120, 100}}, {"ai-card-option-minimal", {120, 100}}}));
        closeModal(styles);
        settleStartedWork();
        w.close();
    }
}

TEST(SettingsLook, TheAppPageOnPaper) {
    SettingsWindow w;
    w.show(QStringLiteral("en"), QStringLiteral("papercraft"));
    ASSERT_NE(w.nav->pushNamed("/settings/app"), nullptr);
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(*w.nav, "settings-app-papercraft-en", {{"settings-daily-reminder", {300, 48}}}));
    // The goal switch lies further down, past the timers' simple view.
    QWidget *goal = w.nav->findChild<QWidget *>(QStringLiteral("goal-sheet-switch"));
    ASSERT_NE(goal, nullptr);
    // Climbs from the switch to the nearest enclosing scroll area and stops there, so an outer one
    // is left alone. The 0 and 24 are the horizontal and vertical margins in pixels kept around
    // the switch. Without a scroll area among the parents nothing moves.
    for (QWidget *up = goal->parentWidget(); up; up = up->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
            scroll->ensureWidgetVisible(goal, 0, 24);
            break;
        }
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(*w.nav, "settings-app-papercraft-lower-en", {{"goal-sheet-switch", {300, 48}}}));
    w.close();
}

}  // namespace quillory::test
