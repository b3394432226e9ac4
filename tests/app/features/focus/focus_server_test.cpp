/*
 * Checks the label suggestions and the star total against a running test server, with a manual
 * clock in place of real time. Decks and stars are written straight into the server's store and
 * then fetched through the app's own request path. How many requests went out is read from the
 * server's request log, so a test takes logSize() first and counts from that point.
 */
#include <gtest/gtest.h>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/focus/label_suggestions.h"
#include "features/rewards/user_stars.service.h"
#include "services/api.service.h"
#include "services/session_cleanup.service.h"
#include "store.h"
#include "support/manual_clock.h"

using namespace quillory;

namespace {

class FocusServerTest : public test::AppServerTest {
protected:
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
        // Runs after useSessionOf, because the account row has to exist when the result is
        // dereferenced below.
        const auto row = server->services().store->queryOne("SELECT ugid FROM accounts WHERE email = ?",
                                                            {std::string("ada@example.org")});
        account = qserver::asText((*row)[0]);
    }
    // Inserts behind the API, so adding a deck leaves no request in the log. The counter gives
    // box-1, box-2 and so on, distinct within one test.
    void addDeck(const std::string &title) {
        server->services().store->exec("INSERT INTO decks (box_ugid, account_ugid, box_title) VALUES (?, ?, ?)",
                                       {"box-" + std::to_string(++decks), account, title});
    }
    static QStringList names(const QList<LabelSuggestion> &list) {
        QStringList out;
        for (const auto &s : list) out << s.name;
        return out;
    }

    std::string account;
    int decks = 0;
};

TEST_F(FocusServerTest, SuggestionsComeFromDeckNamesAndAreReusedFor120Seconds) {
    for (const char *t : {"Physics", "Chemistry", "Biology"}) addDeck(t);
    LabelSuggestions &suggestions = _env.context().labelSuggestions();
    test::await(suggestions.load());
    // Newest deck first, not alphabetical: the two orders agree for these three, but Latin, added
    // later, comes out ahead of Biology below.
    EXPECT_EQ(names(suggestions.suggestions()), (QStringList{"Biology", "Chemistry", "Physics"}));

    FocusLabel biology;
    biology.labelUgid = QStringLiteral("label-0001");
    biology.name = QStringLiteral("biology");
    // A suggestion whose name matches an existing label is left out, ignoring case. The query is
    // trimmed and ignores case as well.
    EXPECT_EQ(names(suggestions.offered({biology}, QString())), (QStringList{"Chemistry", "Physics"}));
    EXPECT_EQ(names(suggestions.offered({biology}, QStringLiteral(" PHY "))), (QStringList{"Physics"}));

    // Within 120 s nothing is asked: the new deck is not seen yet.
    addDeck("Latin");
    _env.clock().advance(119'000);
    test::await(suggestions.load());
    EXPECT_EQ(suggestions.suggestions().size(), 3);
    // 119,000 + 1,000 ms makes exactly 120,000, which already counts as expired. The load at
    // 119,000 must not have restarted the period.
    _env.clock().advance(1'000);
    test::await(suggestions.load());
    EXPECT_EQ(suggestions.suggestions().first().name, QStringLiteral("Latin"));

    for (int i = 0; i < 12; ++i) addDeck("Topic " + std::to_string(i));
    _env.clock().advance(120'000);
    test::await(suggestions.load());
    EXPECT_EQ(suggestions.offered({}, QStringLiteral("topic")).size(), LabelSuggestions::kMaxOffered);

    suggestions.reset();
    EXPECT_TRUE(suggestions.suggestions().isEmpty());
}

TEST_F(FocusServerTest, SuggestionLoadsShareOneRequestAndTheLogoutWipeForgetsThem) {
    addDeck("Physics");
    LabelSuggestions &suggestions = _env.context().labelSuggestions();
    const QString path = QStringLiteral("GET /v1/timer/label-suggestions");
    const size_t from = logSize();
    // Two loads at once, then one within 120 s: one request.
    auto first = suggestions.load();
    auto second = suggestions.load();
    test::await(std::move(first));
    test::await(std::move(second));
    _env.clock().advance(60'000);
    test::await(suggestions.load());
    EXPECT_EQ(requestsSince(from).count(path), 1);
    ASSERT_EQ(suggestions.suggestions().size(), 1);

    // A wipe that starts while a load is out leaves nothing behind, whichever
    // ends first; the next load asks again.
    _env.clock().advance(LabelSuggestions::kReuseMs);
    auto late = suggestions.load();
    // Started while `late` is still unawaited, so that the wipe overlaps the load. The clock step
    // before it makes that load really send a request.
    test::await(_env.context().sessionCleanup().wipe());
    test::await(std::move(late));
    EXPECT_TRUE(suggestions.suggestions().isEmpty());
    useSessionOf("ada@example.org");
    test::await(suggestions.load());
    // One for the three shared loads, one for the late load and one after the wipe. The clock did
    // not move before the last, so the wipe has to end the reuse period too.
    EXPECT_EQ(requestsSince(from).count(path), 3);

    // Signed out: nothing is asked, and nothing stays pending for the next
    // call once signed in.
    ApiService::setToken(std::nullopt);
    // Lets the reuse period run out, so that only the absent token can explain why no request is
    // sent.
    _env.clock().advance(LabelSuggestions::kReuseMs);
    const size_t signedOut = logSize();
    test::await(suggestions.load());
    EXPECT_TRUE(requestsSince(signedOut).isEmpty());
    useSessionOf("ada@example.org");
    test::await(suggestions.load());
    EXPECT_EQ(requestsSince(signedOut).count(path), 1);
}

TEST_F(FocusServerTest, TheStarTotalIsFetchedFromTheServer) {
    server->services().store->exec("UPDATE accounts SET stars = 42 WHERE ugid = ?", {account});
    FocusProvider &focus = _env.context().focusProvider();
    const size_t from = logSize();
    test::await(focus.refreshStarsTotal());
    EXPECT_EQ(UserStars::total(), 42);
    EXPECT_EQ(requestsSince(from).count(QStringLiteral("GET /v1/gamification/user/stars")), 1);
}

}  // namespace
