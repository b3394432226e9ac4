// The focus controller in a real window, signed in against the stand-in: the
// 101st timer is refused with the limit notice, shown once as a toast in the
// window's language. Pictures are written when QUILLORY_SCREENSHOT_DIR is set;
// run the binary with QT_QPA_PLATFORM=xcb under a virtual display for a real
// window.
#include <gtest/gtest.h>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/home/ui/home.screen.h"
#include "l10n/catalogue_runtime.h"
#include "l10n/texts/shared_texts.h"
#include "quillory_app.h"
#include "seed.h"
#include "support/look_check.h"
#include "ui/navigator.h"
#include "ui/toast.service.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

class FocusControllerLook : public AppServerTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(FocusControllerLook, TheHundredAndFirstTimerShowsTheLimitToastOnce) {
    const QString lang = QString::fromLatin1(GetParam());
    qserver::applySeed(server->services(), {{"accounts", nlohmann::json::array({{{"email", "ada@example.com"}}})}});
    useSessionOf("ada@example.com");
    QuilloryApp app(lang, QStringLiteral("default"));
    app.resize(1100, 780);
    app.show();
    app.navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Decks));
    FocusProvider &focus = app.context().focusProvider();
    await(focus.initialize());
    for (int i = focus.timers().size(); i < FocusProvider::kMaxTimers; ++i)
        ASSERT_TRUE(await(focus.createTimer(QStringLiteral("Timer %1").arg(i + 1)))) << i;
    EXPECT_FALSE(focus.canCreateTimer());
    ASSERT_EQ(ToastService::currentToast(), nullptr);

    EXPECT_FALSE(await(focus.createTimer(QStringLiteral("One too many"))));
    ASSERT_TRUE(waitUntil([&] { return ToastService::currentToast() != nullptr; }));
    const QString text = SharedTexts::lookup(lang)->focusLimitReached();
    EXPECT_EQ(ToastService::currentMessage(), text);
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(app, "focus-limit-toast-" + lang));

    // Once per login: a second refusal shows nothing new.
    ToastService::hideCurrentToast();
    EXPECT_FALSE(await(focus.createTimer(QStringLiteral("Still too many"))));
    settleStartedWork();
    // Another toast may come and go meanwhile (a slow sync's notice); the limit's must not.
    EXPECT_NE(ToastService::currentToast() ? ToastService::currentMessage() : QString(), text);
    EXPECT_EQ(focus.timers().size(), FocusProvider::kMaxTimers);
}

INSTANTIATE_TEST_SUITE_P(Languages, FocusControllerLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
