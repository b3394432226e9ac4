// The permission question in a real window, in English and Arabic on the
// default (dark) look and in English on papercraft; and the focus part of the
// alarm settings in English and Arabic. Pictures are written when
// QUILLORY_SCREENSHOT_DIR is set; run the binary with QT_QPA_PLATFORM=xcb
// under a virtual display for a real window.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app_context.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "config/app_fonts.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_alarm.settings.h"
#include "features/focus/ui/focus_permission_dialog.h"
#include "features/settings/ui/settings.screens.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/preferences.h"
#include "support/animation_frames.h"
#include "support/app_test.h"
#include "support/look_check.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"

namespace quillory::test {
namespace {

// A 1100 × 780 window in the language and theme the app starts with.
struct LookWindow {
    // Not run by the test framework here: `show` and `close` call its `SetUp` and `TearDown` by
    // hand, once per window. It is declared before the navigator so that the navigator is
    // destroyed first, even when a failed ASSERT skips `close`.
    AppEnvironment env;
    std::unique_ptr<Navigator> nav;

    void show(const QString &language, const QString &theme) {
        env.SetUp();
        registerAppFonts();
        // The theme is stored before the context is asked for its providers and before any widget
        // exists, so the window is built with it from the start.
        env.preferences().setString(QStringLiteral("selected_theme"), theme);
        env.context().localeProvider().setLocale(language);
        // Answers for the platform side: the permission is reported as denied, and other calls
        // succeed without a value. It has to be in place before a page or dialog asks.
        MethodChannel(channels::kFocusAlerts).setMethodCallHandler(MethodChannel::SyncHandler([](const MethodCall &c) {
            return c.method == QLatin1String("permissionState") ? MethodResult::success(QStringLiteral("denied"))
                                                                : MethodResult::success();
        }));
        nav = std::make_unique<Navigator>();
        nav->resize(1100, 780);
        new OverlayHost(nav.get());
        registerSettingsRoutes(*nav, env.context());
        auto *home = new QWidget;
        // A plain child widget does not paint its own background, so without this the palette
        // color set below would not appear behind the dialog.
        home->setAutoFillBackground(true);
        QPalette pal = home->palette();
        pal.setColor(QPalette::Window, theme == "papercraft" ? QColor(0xF5, 0xF0, 0xE8) : QColor(0x00, 0x12, 0x3E));
        home->setPalette(pal);
        nav->push(home);
        nav->show();
        settleStartedWork();
    }
    // The widgets go first, while the context they use still exists. The locale is set back before
    // `TearDown` for the same reason.
    void close() {
        nav.reset();
        settleStartedWork();
        env.context().localeProvider().setLocale(QStringLiteral("en"));
        env.TearDown();
    }
};

}  // namespace

TEST(FocusPermissionsLook, TheQuestionInBothDirectionsAndOnPaper) {
    struct Case {
        const char *language, *theme, *picture;
    };
    const Case cases[] = {
        {"en", "default", "focus-permission-en"},
        {"ar", "default", "focus-permission-ar"},
        {"en", "papercraft", "focus-permission-papercraft-en"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picture);
        LookWindow w;
        w.show(QString::fromLatin1(c.language), QString::fromLatin1(c.theme));
        // The answer starts as true, so the false expected after the "no" button can only come
        // from the dialog.
        bool done = false, answer = true;
        // Captures by reference, so `run` and the locals it writes to must outlive the task. The
        // wait for `done` before closing the window sees to that.
        auto run = [&]() -> QCoro::Task<void> {
            answer = co_await askFocusPermission(w.nav->currentRoute()->page(), w.env.context(),
                                                 FocusPermission::notifications);
            done = true;
        };
        auto task = run();
        QWidget *dialog = nullptr;
        // The condition also stores the dialog it finds, so the pointer is set once the wait
        // succeeds.
        ASSERT_TRUE(waitUntil([&] {
            return (dialog = w.nav->findChild<QWidget *>(QStringLiteral("focusPermissionDialog"))) != nullptr;
        }));
        // Stepped to the end before the picture is taken, otherwise the dialog could be captured
        // half transparent.
        stepAnimations(std::chrono::milliseconds(600));  // the fade-in
        EXPECT_EQ(dialog->layoutDirection(),
                  QLatin1String(c.language) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_TRUE(looksDrawn(*w.nav, QString::fromLatin1(c.picture),
                               {{"focusPermissionTitle", {120, 16}},
                                {"focusPermissionBody", {200, 30}},
                                {"permission-ask-no", {50, 24}},
                                {"permission-ask-yes", {50, 24}}}));
        dialog->findChild<QPushButton *>(QStringLiteral("permission-ask-no"))->click();
        // The click only starts the closing; the coroutine resumes through the event loop, so its
        // result may not be read before this.
        ASSERT_TRUE(waitUntil([&] { return done; }));
        EXPECT_FALSE(answer);
        w.close();
    }
}

TEST(FocusTotalsLook, AlarmSwitches) {
    for (const char *language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        LookWindow w;
        w.show(QString::fromLatin1(language), QStringLiteral("default"));
        // Switched on before the page opens, so that the section finds the value when it loads.
        w.env.context().focusProvider().switches().set(FocusPermission::notifications, true);
        openFocusAlarmSettings(w.nav->currentRoute()->page(), w.env.context());
        // Looked up as a plain widget by its object name and then cast at run time, which does not
        // need the class to have its own Qt meta-object. A missing widget and one of another type
        // both give null and stop at the ASSERT below.
        auto *section = dynamic_cast<FocusAlarmSettings *>(
            w.nav->currentRoute()->page()->findChild<QWidget *>(QStringLiteral("focusAlarmSettings")));
        ASSERT_NE(section, nullptr);
        // The section fills itself asynchronously; a picture taken earlier could miss its rows.
        ASSERT_TRUE(waitUntil([&] { return section->loaded(); }));
        settleStartedWork();
        EXPECT_EQ(section->layoutDirection(),
                  QLatin1String(language) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_TRUE(looksDrawn(*w.nav, QStringLiteral("focus-alarm-switches-") + QLatin1String(language),
                               {{"focusAlarmMinimalRow", {300, 40}}, {"focus-switch-notifications", {300, 50}}}));
        // The desktop's note lies below the simple view's cards.
        QWidget *note = section->findChild<QWidget *>(QStringLiteral("focus-dnd-apple"));
        ASSERT_NE(note, nullptr);
        // Climbs from the note to the nearest scroll area and stops there, so that outer ones are
        // left alone.
        for (QWidget *up = note->parentWidget(); up; up = up->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
                // The margin of 24 pixels below and above keeps the note off the edge of the
                // visible part.
                scroll->ensureWidgetVisible(note, 0, 24);
                break;
            }
        // Lets the scrolled layout settle, since the second picture checks the note at its new
        // place.
        settleStartedWork();
        EXPECT_TRUE(looksDrawn(*w.nav, QStringLiteral("focus-alarm-switches-lower-") + QLatin1String(language),
                               {{"focus-dnd-apple", {300, 30}}}));
        w.close();
    }
}

}  // namespace quillory::test
