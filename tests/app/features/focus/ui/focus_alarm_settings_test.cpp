/*
 * Drives the focus alarm settings section through a fake focus-alerts channel and checks what it
 * shows, what it asks and what it saves. The fixture answers the channel from two strings, the
 * permission now and the permission after a request, and records every method called. A click on
 * the switch travels through the section to the dialog and the channel, and ends in the switches
 * that the focus provider stores. Since that path runs as started tasks, the tests settle or wait
 * before they look. The channel handler must be in place before a section opens, or its first
 * calls would go unrecorded.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_alarm.settings.h"
#include "features/settings/ui/settings.screens.h"
#include "providers/locale.provider.h"
#include "support/app_test.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"

using namespace quillory;
using namespace quillory::test;

namespace {

// The focus section in a shown window, over a runner that reports the
// notification permission the test sets and grants it when asked.
class FocusAlarmSettingsTest : public AppTest {
protected:
    // The language is fixed to English because the tests compare whole sentences. The empty page
    // pushed here gives openFocusAlarmSettings() a route to start from.
    void SetUp() override {
        AppTest::SetUp();
        context().localeProvider().setLocale(QStringLiteral("en"));
        MethodChannel(channels::kFocusAlerts)
            .setMethodCallHandler(MethodChannel::SyncHandler([this](const MethodCall &c) {
                // The name is recorded before any answer is chosen, so a method the handler
                // doesn't know is also counted and the checks for an empty list hold for every
                // call.
                calls << c.method;
                if (c.method == QLatin1String("permissionState")) return MethodResult::success(state);
                // A request only changes the state and itself answers with an empty success. The
                // new permission becomes visible through the next permissionState call.
                if (c.method == QLatin1String("requestPermission")) state = afterRequest;
                return MethodResult::success();
            }));
        nav = std::make_unique<Navigator>();
        nav->resize(900, 680);
        new OverlayHost(nav.get());
        registerSettingsRoutes(*nav, context());
        nav->push(new QWidget);
        nav->show();
    }
    // Order matters. An open question is answered with no and settled while its window still
    // exists, then the navigator goes, then whatever its deletion started is settled, and only
    // after that does the base class take down the context.
    void TearDown() override {
        clickIfShown("permission-ask-no");
        settleStartedWork();
        nav.reset();
        settleStartedWork();
        AppTest::TearDown();
    }
    FocusAlarmSettings *open() {
        // currentRoute() is read twice on purpose: here it is the page the section is opened from,
        // and on the next statement it is the page just pushed.
        openFocusAlarmSettings(nav->currentRoute()->page(), context());
        auto *section = dynamic_cast<FocusAlarmSettings *>(
            nav->currentRoute()->page()->findChild<QWidget *>(QStringLiteral("focusAlarmSettings")));
        return section;
    }
    // Settles first, so a dialog that a started task is about to show is found. A null result then
    // means none came up.
    QWidget *dialog() {
        settleStartedWork();
        return nav->findChild<QWidget *>(QStringLiteral("focusPermissionDialog"));
    }
    void clickIfShown(const char *button) {
        // Does nothing when the navigator, the dialog or the button is absent, which lets
        // TearDown() call it after any test.
        if (QWidget *d = nav ? nav->findChild<QWidget *>(QStringLiteral("focusPermissionDialog")) : nullptr)
            if (auto *b = d->findChild<QPushButton *>(QString::fromLatin1(button))) b->click();
    }
    // Reads the saved value and not the row's look, so a test can catch a switch that shows one
    // thing and stores another.
    bool stored() { return context().focusProvider().switches().load().value(FocusPermission::notifications); }

    QStringList calls;
    QString state = QStringLiteral("denied");
    QString afterRequest = QStringLiteral("granted");
    std::unique_ptr<Navigator> nav;
};

}  // namespace

TEST_F(FocusAlarmSettingsTest, TheSectionHoldsTheSimpleViewOneSwitchAndTheDesktopNote) {
    FocusAlarmSettings *section = open();
    ASSERT_NE(section, nullptr);
    auto *column = qobject_cast<QVBoxLayout *>(section->findChild<QWidget *>("settingsSectionCard")->layout());
    ASSERT_NE(column, nullptr);
    QStringList names;
    // Walks the layout and not the child list, so the names come in the order shown. Spacers and
    // unnamed widgets are skipped.
    for (int i = 0; i < column->count(); ++i)
        if (QWidget *w = column->itemAt(i)->widget(); w && !w->objectName().isEmpty()) names << w->objectName();
    EXPECT_EQ(names, (QStringList{"focusAlarmMinimalRow", "focus-switch-notifications", "focus-dnd-apple"}));
    EXPECT_EQ(section->row(FocusPermission::exactAlarms), nullptr);
    EXPECT_EQ(section->row(FocusPermission::doNotDisturb), nullptr);
    const auto *note = section->findChild<QLabel *>(QStringLiteral("focusDndNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("Want silence while you focus? Turn on Do Not Disturb in your desktop's "
                                           "notification settings."));
    const FocusSwitchRowLook &look = section->row(FocusPermission::notifications)->look();
    EXPECT_EQ(look.title, QStringLiteral("Timer notifications"));
    EXPECT_EQ(look.hint, QStringLiteral("A sound and a notification when a round ends"));
    auto *title = section->row(FocusPermission::notifications)->findChild<QLabel *>(QStringLiteral("focusSwitchTitle"));
    ASSERT_NE(title, nullptr);
    // Qt polishes a widget lazily; without this call the palette could be read before the style
    // has set the colour.
    title->ensurePolished();
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(look.fontFamily, QStringLiteral("LexendDeca"));
}

TEST_F(FocusAlarmSettingsTest, SwitchesShowOnAndStillUntilLoadedThenWhatIsStored) {
    // Stores off, the opposite of what the row shows before loading, so the waiting look and the
    // loaded value can be told apart.
    context().focusProvider().switches().set(FocusPermission::notifications, false);
    FocusAlarmSettings *section = open();
    FocusSwitchRow *row = section->row(FocusPermission::notifications);
    EXPECT_FALSE(section->loaded());
    EXPECT_TRUE(row->look().value);
    EXPECT_FALSE(row->toggle()->isEnabled());
    // This click lands while the toggle is disabled. It must not be kept for later either, so the
    // calls are checked only after everything has settled.
    row->toggle()->click();
    settleStartedWork();
    EXPECT_TRUE(calls.isEmpty());
    ASSERT_TRUE(section->loaded());
    EXPECT_FALSE(row->look().value);
    EXPECT_TRUE(row->toggle()->isEnabled());
    // A change made elsewhere shows at once.
    context().focusProvider().switches().set(FocusPermission::notifications, true);
    // Read with no settling in between: the row has to follow the change within set() itself.
    EXPECT_TRUE(row->look().value);
}

TEST_F(FocusAlarmSettingsTest, TurningOnAsksAndARefusalLeavesItOffTurningOffNeverAsks) {
    struct Case {
        const char *what;
        bool storedBefore;
        QString state;
        const char *answer;  // the dialog's button; null: no dialog expected
        bool storedAfter;
    };
    const Case cases[] = {
        {"allowed", false, "denied", "permission-ask-yes", true},
        {"not now", false, "denied", "permission-ask-no", false},
        {"already granted", false, "granted", nullptr, true},
        {"turned off", true, "denied", nullptr, false},
    };
    // In "allowed" the switch starts off and the state is denied; yes leads to a request, the
    // handler turns the state to granted, and on is stored. In "not now" the answer ends it and
    // off stays stored.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        context().focusProvider().switches().set(FocusPermission::notifications, c.storedBefore);
        state = c.state;
        // Cleared before the section opens, so a call made while it loads would count against the
        // case that expects none.
        calls.clear();
        FocusAlarmSettings *section = open();
        ASSERT_TRUE(waitUntil([&] { return section->loaded(); }));
        FocusSwitchRow *row = section->row(FocusPermission::notifications);
        row->toggle()->click();
        if (c.answer) {
            ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
            // The question is open: the switch is held and has not moved.
            EXPECT_TRUE(section->busy(FocusPermission::notifications));
            EXPECT_FALSE(row->toggle()->isEnabled());
            EXPECT_EQ(row->look().value, c.storedBefore);
            // A second click during the open question must not stack another dialog over it.
            row->toggle()->click();
            EXPECT_EQ(nav->findChildren<QWidget *>(QStringLiteral("focusPermissionDialog")).size(), 1);
            clickIfShown(c.answer);
        }
        ASSERT_TRUE(waitUntil([&] { return !section->busy(FocusPermission::notifications); }));
        EXPECT_EQ(stored(), c.storedAfter);
        EXPECT_EQ(row->look().value, c.storedAfter);
        EXPECT_TRUE(row->toggle()->isEnabled());
        if (!c.storedBefore && c.state == QLatin1String("denied")) EXPECT_TRUE(calls.contains("permissionState"));
        if (c.storedBefore) EXPECT_TRUE(calls.isEmpty());
        // Returns to the empty page, so the next case opens its section from there and can't find
        // this one again.
        nav->pop();
        settleStartedWork();
    }
}
