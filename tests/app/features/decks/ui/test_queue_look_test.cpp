// The deck list around a drain of the test-answer queue, against the stand-in:
// a deck whose test is fully answered shows "Update"; once the queued finish
// has reached the service, the refreshed list shows it at "Study". Pictures are
// written when QUILLORY_SCREENSHOT_DIR is set; run the binary with
// QT_QPA_PLATFORM=xcb under a virtual display for a real window.
#include <gtest/gtest.h>

#include "app/features/decks/ui/deck_ui_fixture.h"
#include "app_context.h"
#include "features/decks/tablet_box_list_data.h"
#include "features/decks/test_sync.service.h"
#include "features/decks/ui/tablet_box_list_panel.h"
#include "features/home/ui/home.screen.h"
#include "quillory_app.h"
#include "seed.h"
#include "support/look_check.h"
#include "ui/navigator.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

class TestQueueLook : public AppServerTest, public ::testing::WithParamInterface<const char *> {
protected:
    static QString levelOf(TabletBoxListPanel &panel, const std::string &deck) {
        for (const Json &d : panel.data().boxes())
            if (d.value("box_ugid", "") == deck)
                return QString::fromStdString(d.value("boxStatus", Json::object()).value("mainButtonLevel", ""));
        return {};
    }
    // Refreshes the list until the deck shows `level`.
    static bool showsLevel(TabletBoxListPanel &panel, const std::string &deck, const QString &level) {
        panel.refresh();
        return waitUntil([&] { return !panel.isRefreshing() && levelOf(panel, deck) == level; },
                         std::chrono::seconds(20));
    }
};

TEST_P(TestQueueLook, DeckListBeforeAndAfterADrain) {
    const QString lang = QString::fromLatin1(GetParam());
    const nlohmann::json deck = {{"box_ugid", "d1"},
                                 {"box_title", "Verbs"},
                                 {"box_image", "spanish"},
                                 {"box_theme", "spanish"},
                                 {"card_count", 5}};
    const nlohmann::json other = {{"box_ugid", "d2"},
                                  {"box_title", "Geometry formulas"},
                                  {"box_image", "math"},
                                  {"box_theme", "math"},
                                  {"card_count", 3}};
    qserver::applySeed(
        server->services(),
        {{"accounts",
          nlohmann::json::array({{{"email", "ada@example.com"}, {"decks", nlohmann::json::array({deck, other})}}})}});
    const auto who = signInWithGoogle("ada@example.com");
    ApiService::setToken(QString::fromStdString(who.token));
    ApiService::setDeviceId(QString::fromStdString(who.deviceId));
    const nlohmann::json cards = call(who, "GET", "/v1/test/start/d1")["data"];
    ASSERT_EQ(cards.size(), 5u);

    QuilloryApp app(lang, QStringLiteral("default"));
    app.resize(1100, 780);
    app.show();
    app.navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Decks));
    TabletBoxListPanel *panel = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            panel = app.findChild<TabletBoxListPanel *>();
            return panel && !panel->data().isLoading() && panel->data().boxes().size() == 2;
        },
        std::chrono::seconds(20)));

    // Every card answered through the queue; the finish is not sent yet.
    TestSyncService &queue = app.context().testSync();
    for (size_t i = 0; i < cards.size(); ++i)
        queue.recordAnswer("d1", QString::fromStdString(cards[i]["card_ugid"].get<std::string>()), false, i != 1, "s1");
    await(queue.drain());
    ASSERT_TRUE(queue.queued().isEmpty());
    ASSERT_TRUE(showsLevel(*panel, "d1", QStringLiteral("Update")));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(app, "queue-decks-before-" + lang, {{"deckCard", {300, 150}}}));

    auto waiter = queue.enqueueFinish("d1", QStringLiteral("s1"), 4, 1);
    for (int i = 0; i < 5 && !waiter->isDone(); ++i) {
        await(queue.drain());
        settleStartedWork();
    }
    ASSERT_TRUE(waiter->isDone());
    EXPECT_TRUE(queue.queued().isEmpty());
    ASSERT_TRUE(showsLevel(*panel, "d1", QStringLiteral("Study")));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(app, "queue-decks-after-" + lang, {{"deckCard", {300, 150}}}));
}

INSTANTIATE_TEST_SUITE_P(Languages, TestQueueLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
