// The menu-bar channel's sender: de-duplication, forgetting after a failed
// call, the label push and the "onAction" envelope.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app_context.h"
#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/media/audio_player.provider.h"
#include "features/menu_bar/menu_bar.service.h"
#include "providers/locale.provider.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

// Plays the native side of the menu-bar channel: listen receives what the service sends, and
// onAction sends to the service.
class MenuBarServiceTest : public AppTest {
protected:
    // Records each call and answers with success. Until a test calls this nobody answers the
    // channel, which the first test uses to make a send fail.
    void listen() {
        MethodChannel(channels::kMenuBar).setMethodCallHandler(MethodChannel::SyncHandler([this](const MethodCall &c) {
            calls << std::make_pair(c.method, c.arguments);
            return MethodResult::success();
        }));
    }
    // Goes through the app-side messenger, the opposite direction to the handler in listen, and
    // waits for the service's answer.
    QVariant onAction(const QVariant &args) {
        return await(MethodChannel(channels::kMenuBar, BinaryMessenger::appSide())
                         .invokeMethod(QStringLiteral("onAction"), args));
    }
    // Method name and arguments, in order of arrival.
    QList<std::pair<QString, QVariant>> calls;
};

TEST_F(MenuBarServiceTest, AFailedSendIsForgottenSoTheSamePayloadGoesOutAgain) {
    MenuBarService bar;
    bar.setSession(false);  // the runner's empty state: nothing to send
    bar.setSession(true);   // no runner yet: fails
    // Sends finish later than the call that starts them, so the failure must have come back before
    // lastSent is checked.
    settleStartedWork();
    EXPECT_FALSE(bar.lastSent(QStringLiteral("setSession")));
    listen();
    // The first of these goes out although it equals the failed one; the second equals a delivered
    // one and is dropped, which leaves a single call.
    bar.setSession(true);
    bar.setSession(true);
    settleStartedWork();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].second.toMap().value(QStringLiteral("signedIn")), QVariant(true));

    // After "clear" the empty state is known again and a session is sent anew.
    await(bar.clear());
    // False matches the state after the clear and sends nothing, while true goes out again. That
    // is why three methods are expected and not four.
    bar.setSession(false);
    bar.setSession(true);
    settleStartedWork();
    QStringList methods;
    for (const auto &c : calls) methods << c.first;
    EXPECT_EQ(methods,
              (QStringList{QStringLiteral("setSession"), QStringLiteral("clear"), QStringLiteral("setSession")}));
}

TEST_F(MenuBarServiceTest, LabelsFollowTheLanguageAndItsDirection) {
    listen();
    MenuBarService bar;
    LocaleProvider locale(preferences(), QStringLiteral("en"));
    bar.bindLocale(locale);
    locale.setLocale(QStringLiteral("ar"));
    settleStartedWork();
    // One push comes from binding the locale and one from the change to Arabic, so index 1 holds
    // the Arabic labels.
    ASSERT_EQ(calls.size(), 2);
    const QVariantMap arabic = calls[1].second.toMap();
    // Pins the size of the whole payload, "lang" and "rtl" included, so adding or removing an
    // entry means changing this number.
    EXPECT_EQ(arabic.size(), 113);
    EXPECT_EQ(arabic.value(QStringLiteral("lang")).toString(), QStringLiteral("ar"));
    EXPECT_EQ(arabic.value(QStringLiteral("rtl")), QVariant(true));
    // The placeholders must reach the receiver unfilled, in the translated text too.
    EXPECT_TRUE(arabic.value(QStringLiteral("reminderLimit")).toString().contains(QStringLiteral("{count}")));
    EXPECT_TRUE(arabic.value(QStringLiteral("everyWeek")).toString().contains(QStringLiteral("{weekday}")));
}

TEST_F(MenuBarServiceTest, TheActionEnvelope) {
    MenuBarService bar;
    bar.ensureHandler();
    const QVariantMap next{{QStringLiteral("action"), QStringLiteral("audioNext")}};
    EXPECT_TRUE(onAction(next).isNull());  // before bindAudio: nothing
    // Arguments that aren't a map are answered with null as well, not with an error.
    EXPECT_TRUE(onAction(QVariantList{}).isNull());

    AudioPlayerProvider player;
    bar.bindAudio(player);
    listen();
    // Adds up the steps, so 1 means a single skip forward and none from the toggle.
    int skips = 0;
    QObject::connect(&player, &AudioPlayerProvider::skipWanted, [&](int step) { skips += step; });
    player.setNowPlaying(AudioPlayerProvider::NowPlaying{QStringLiteral("lecture.mp3"), true, true, false});
    EXPECT_TRUE(onAction(next).isNull());
    EXPECT_TRUE(onAction(QVariantMap{{QStringLiteral("action"), QStringLiteral("audioToggle")}}).isNull());
    EXPECT_EQ(skips, 1);
    EXPECT_FALSE(player.nowPlaying()->playing);
    settleStartedWork();
    ASSERT_FALSE(calls.isEmpty());
    // Only the last call is looked at, since it has to carry the state after the toggle.
    EXPECT_EQ(calls.last().first, QStringLiteral("setAudio"));
    EXPECT_EQ(calls.last().second.toMap().value(QStringLiteral("title")).toString(), QStringLiteral("lecture.mp3"));
    EXPECT_EQ(calls.last().second.toMap().value(QStringLiteral("playing")), QVariant(false));

    // Other actions reach the panel callback without "action"; a throw
    // answers {"ok": false}.
    QVariantMap seen;
    // The parameters are taken by value, so the coroutine holds its own copies. The throw happens
    // inside its body and so reaches the service through the task.
    bar.onPanelAction([&](QString action, QVariantMap args) -> QCoro::Task<QVariant> {
        if (action == QLatin1String("boom")) throw std::runtime_error("boom");
        seen = args;
        co_return QVariantMap{{QStringLiteral("ok"), true}};
    });
    const QVariantMap pause{{QStringLiteral("action"), QStringLiteral("timerPause")}, {QStringLiteral("id"), 5}};
    EXPECT_EQ(onAction(pause), QVariant(QVariantMap{{QStringLiteral("ok"), true}}));
    EXPECT_EQ(seen, (QVariantMap{{QStringLiteral("id"), 5}}));
    EXPECT_EQ(onAction(QVariantMap{{QStringLiteral("action"), QStringLiteral("boom")}}),
              QVariant(QVariantMap{{QStringLiteral("ok"), false}}));
}

}  // namespace
}  // namespace quillory::test
