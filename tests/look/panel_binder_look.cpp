// The permission question the menu-bar panel raises over the main window when
// a reminder is saved, in English and Arabic. Pictures are written when
// QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "app_context.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "config/app_fonts.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_wakelock.h"
#include "features/menu_bar/ui/menu_bar_panel_binder.h"
#include "features/reminders/mac_reminder.store.h"
#include "features/todo/todo.provider.h"
#include "l10n/texts/menu_bar_texts.h"
#include "providers/locale.provider.h"
#include "services/api.service.h"
#include "services/preferences.h"
#include "support/app_test.h"
#include "support/look_check.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"

namespace quillory::test {
namespace {

// Sends a reminderSave action through a MenuBarPanelBinder and checks the permission question it
// raises, while lambdas on three method channels answer in place of the native side. The save runs
// as a coroutine whose reply is filled once onAction finishes, so the test finds the dialog under
// the Navigator, compares its texts with the language's lookup, clicks the refusing button and
// then reads the reply. Channel handlers, locale and window must be in place before the binder is
// attached. The wake lock stub completes at once with an empty error string.
class StillWakeLock : public WakeLock {
public:
    void setHeld(bool, Done done) override { done(QString()); }
};

class PanelBinderDialogsLook : public AppTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(PanelBinderDialogsLook, TheRemindersQuestionOverTheMainWindow) {
    const QString language = QString::fromLatin1(GetParam());
    registerAppFonts();
    ApiService::setToken(QStringLiteral("token-a"));
    context().localeProvider().setLocale(language);
    // Calls may arrive after the test body (the language set back at its end).
    auto raised = std::make_shared<QStringList>();
    // The handler stays registered after the test body, so it captures the shared pointer by
    // value; a reference to a local list would dangle.
    MethodChannel(channels::kMenuBar).setMethodCallHandler(MethodChannel::SyncHandler([raised](const MethodCall &c) {
        *raised << c.method;
        return MethodResult::success();
    }));
    MethodChannel(channels::kFocusAlerts).setMethodCallHandler(MethodChannel::SyncHandler([](const MethodCall &c) {
        return c.method == QLatin1String("permissionState") ? MethodResult::success(QStringLiteral("denied"))
                                                            : MethodResult::success();
    }));
    // A sync call succeeds with true and other reminder calls get "denied", so the save itself
    // works while permission is refused.
    MethodChannel(channels::kReminders).setMethodCallHandler(MethodChannel::SyncHandler([](const MethodCall &c) {
        return MethodResult::success(c.method == QLatin1String("sync") ? QVariant(true) : QVariant("denied"));
    }));
    auto nav = std::make_unique<Navigator>();
    nav->resize(1100, 780);
    new OverlayHost(nav.get());
    auto *home = new QWidget;
    // A plain child widget doesn't paint its palette's Window colour unless it fills its
    // background, so without this the dark blue set below would not show in the picture.
    home->setAutoFillBackground(true);
    QPalette pal = home->palette();
    pal.setColor(QPalette::Window, QColor(0x00, 0x12, 0x3E));
    home->setPalette(pal);
    nav->push(home);
    nav->show();
    settleStartedWork();

    TodoProvider todos(TodoProvider::Pieces{context().clock(), context().preferences(), context().sessionCleanup(),
                                            context().notices()});
    FocusProvider::Seams focusSeams;
    focusSeams.wakeLock = std::make_unique<StillWakeLock>();
    FocusProvider focus(FocusProvider::Pieces{context().clock(), context().preferences(), context().sessionCleanup(),
                                              context().notices()},
                        std::move(focusSeams));
    MenuBarPanelBinder::Seams seams;
    Navigator *window = nav.get();
    // Looks up the current route when called, not when the seam is set. The captured pointer is
    // raw, so the lambda is valid only until nav is reset.
    seams.rootContext = [window] { return window->currentRoute()->page(); };
    MenuBarPanelBinder binder(context(), std::move(seams));
    binder.attach(focus, context().localeProvider(), todos);
    settleStartedWork();

    std::optional<QVariant> reply;
    const QVariantMap args{{QStringLiteral("text"), QStringLiteral("Stretch")},
                           {QStringLiteral("freq"), QStringLiteral("daily")},
                           {QStringLiteral("hour"), 9},
                           {QStringLiteral("minute"), 0}};
    // A coroutine lambda reads its captures through the closure object, so save has to be a named
    // local that outlives the suspended task, as do reply and args.
    auto save = [&]() -> QCoro::Task<void> { reply = co_await binder.onAction(QStringLiteral("reminderSave"), args); };
    auto task = save();
    QWidget *dialog = nullptr;
    // The predicate stores its last search result in dialog, so the pointer is set once the wait
    // succeeds.
    ASSERT_TRUE(waitUntil(
        [&] { return (dialog = nav->findChild<QWidget *>(QStringLiteral("focusPermissionDialog"))) != nullptr; }));
    settleStartedWork(std::chrono::milliseconds(600));  // the fade-in
    EXPECT_TRUE(raised->contains(QStringLiteral("showMainWindow")));
    const auto l = MenuBarTexts::lookup(language);
    auto *title = dialog->findChild<QLabel *>(QStringLiteral("focusPermissionTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), l->menuBarRemindersTab());
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("focusPermissionBody"))->text(), l->macRemindersPermBody());
    EXPECT_EQ(dialog->layoutDirection(), language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    EXPECT_TRUE(looksDrawn(*nav, QStringLiteral("binder-permission-") + language,
                           {{"focusPermissionTitle", {60, 16}},
                            {"focusPermissionBody", {200, 30}},
                            {"permission-ask-no", {50, 24}},
                            {"permission-ask-yes", {50, 24}}}));
    dialog->findChild<QPushButton *>(QStringLiteral("permission-ask-no"))->click();
    ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
    // Saved, switched off.
    EXPECT_EQ(reply->toMap().value(QStringLiteral("ok")).toBool(), true);
    // A fatal check, because the next line indexes the first item and must not run on an empty
    // store.
    ASSERT_EQ(context().macReminderStore().items().size(), 1);
    EXPECT_FALSE(context().macReminderStore().items()[0].enabled);
    // The window goes before the language changes back, so its pages and dialog are not there to
    // be rebuilt in English.
    nav.reset();
    settleStartedWork();
    context().localeProvider().setLocale(QStringLiteral("en"));
    settleStartedWork();
    // The token is set through a static call and would otherwise carry over into later tests.
    ApiService::setToken(std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Languages, PanelBinderDialogsLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
