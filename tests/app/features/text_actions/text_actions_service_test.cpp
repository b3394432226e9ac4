// The text actions as the runner's text panel drives them over
// "quillory/text_actions", against the stand-in service, and the failures a
// service can answer with, against a scripted one.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/text_actions/text_actions.service.h"
#include "providers/locale.provider.h"
#include "quota.h"
#include "services/database.service.h"
#include "services/preferences.h"
#include "services/stores/deck.store.h"
#include "support/http_fixture.h"
#include "support/manual_clock.h"
#include "support/text_action_fakes.h"
#include "utils/value_notifier.h"
#include "widgets/common/quota_exhausted_dialog.h"

namespace quillory::test {
namespace {

// Exercises the text actions from both ends: calls go in through the fake runner's channel or
// straight to the service, and the tests check the reply maps, the requests that left the app and
// the stored settings. TextActionsServiceTest works on a full app context with a running server
// and reads its request log; TextActionsFailureTest builds the service by hand on fake decks,
// hooks and scripted HTTP replies. The token is static state in ApiService that both fixtures set.
// Time is a manual clock, so a test of the sign-in wait starts a run, advances the clock and then
// awaits the result.
QVariantMap cardMap(const QString &front, const QString &back) {
    return {{QStringLiteral("front"), front}, {QStringLiteral("back"), back}};
}

class TextActionsServiceTest : public AppServerTest {
protected:
    // The log file set here is what bodiesOf() reads back; without it the checks on request bodies
    // would have nothing to look at.
    void adjust(qserver::ServerOptions &o) override {
        o.requestLogFile = requestLogPath();
        o.ai = {0, weekly, 0};
    }
    void SetUp() override {
        AppServerTest::SetUp();
        // The fake runner is in place before textActions() makes the service, so messages sent to
        // the runner from the start have a receiver.
        runner.emplace();
        ada = signInWithGoogle("ada@example.com");
        ApiService::setToken(QString::fromStdString(ada.token));
        ApiService::setDeviceId(QString::fromStdString(ada.deviceId));
        // The server creates the deck and gives it its id; storeDecks then writes the same id to
        // the local store. Both are needed: the server must accept saves to the deck, and the app
        // must find its title and subject locally.
        deck = call(ada, "POST", "/v1/box",
                    {{"boxTitle", "Cells"}, {"boxImage", "biology"}, {"boxTheme", "biology"}})["data"]["box_ugid"];
        storeDecks({{deck, "Cells", "biology"}});
        // Made now: the sign-in wait starts here.
        service = &_env.context().textActions();
        _env.context().localeProvider();
    }
    void TearDown() override {
        // Work still in flight may call the runner, so it is finished before the runner is
        // destroyed.
        settleStartedWork();
        runner.reset();
        AppServerTest::TearDown();
    }
    // Rows hold id, title and subject in that order. The save is awaited, so the decks are in the
    // database before the next run looks one up.
    void storeDecks(const std::vector<std::array<std::string, 3>> &rows) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto &[id, title, theme] : rows)
            list.push_back({{"box_ugid", id}, {"box_title", title}, {"box_theme", theme}});
        await(DeckStore(_env.context().database()).saveBoxes(list));
    }
    // Takes the runner's route through the channel instead of calling the service, so the decoding
    // of the arguments is tested as well.
    static QVariantMap run(const QString &action, const QString &text) {
        return await(FakeTextRunner::call(QStringLiteral("run"), QVariantMap{{QStringLiteral("id"), 1},
                                                                             {QStringLiteral("action"), action},
                                                                             {QStringLiteral("text"), text}}))
            .toMap();
    }
    // The box is a QVariant so that a test can pass an empty one for "no deck chosen".
    static QVariantMap save(const QVariant &box, const QVariantList &cards) {
        return await(FakeTextRunner::call(QStringLiteral("save"), QVariantMap{{QStringLiteral("boxUgid"), box},
                                                                              {QStringLiteral("cards"), cards}}))
            .toMap();
    }
    // The bodies the service received on `path`, oldest first.
    std::vector<nlohmann::json> bodiesOf(const std::string &path) const {
        // The file is opened afresh on each call, so requests logged since the last call are
        // included. It holds one JSON object per line, and parse throws on a line that is not
        // valid JSON.
        std::ifstream in(requestLogPath());
        std::vector<nlohmann::json> out;
        for (std::string line; std::getline(in, line);) {
            const auto j = nlohmann::json::parse(line);
            if (j["path"] == path) out.push_back(j["body"]);
        }
        return out;
    }
    // A missing or unreadable preference gives an empty object, not an error. A test comparing two
    // snapshots should first assert that the earlier one has the expected content.
    QJsonObject stored() {
        return QJsonDocument::fromJson(
                   _env.preferences().getString(QLatin1String(TextActionsService::kPreferenceKey)).toUtf8())
            .object();
    }

    // High enough for the tests outside the quota fixture: the busiest of them makes five runs.
    // The value is read in adjust(), so changing it in a test body has no effect on the server.
    std::int64_t weekly = 20;
    // Optional so that it can be created after the base SetUp and destroyed before the base
    // TearDown.
    std::optional<FakeTextRunner> runner;
    qserver::test::SignedIn ada;
    std::string deck;
    // Borrowed from the app context, which owns the service.
    TextActionsService *service = nullptr;
};

TEST_F(TextActionsServiceTest, CardActionsSendTheDeckSubjectAndTheSettings) {
    const QVariantMap one = run(QStringLiteral("makeCard"), QStringLiteral("  Cells divide. They grow.  "));
    EXPECT_EQ(one.value(QStringLiteral("ok")), true) << one.value(QStringLiteral("message")).toString().toStdString();
    EXPECT_EQ(one.value(QStringLiteral("kind")), QStringLiteral("card"));
    EXPECT_EQ(one.value(QStringLiteral("front")), QStringLiteral("Cells divide."));
    // The whole body is compared, so a surplus field fails just like a missing one; the second
    // card request below relies on this to prove that no theme is sent. The text arrives without
    // its outer spaces, and both languages are "en" before a setting is changed.
    EXPECT_EQ(bodiesOf("/v1/text-actions/card").back(), (nlohmann::json{{"text", "Cells divide. They grow."},
                                                                        {"targetLanguage", "en"},
                                                                        {"locale", "en"},
                                                                        {"theme", "biology"},
                                                                        {"mode", "normal"}}));

    // Stored languages, the minimal mode, and a deck whose subject is none
    // of the 44 sends no theme.
    const std::string other = call(
        ada, "POST", "/v1/box", {{"boxTitle", "Mine"}, {"boxImage", "x"}, {"boxTheme", "custom"}})["data"]["box_ugid"];
    storeDecks({{deck, "Cells", "biology"}, {other, "Mine", "custom"}});
    await(service->updateSettings({{QStringLiteral("targetLang"), QStringLiteral("de")},
                                   {QStringLiteral("explainLang"), QStringLiteral("fr")},
                                   {QStringLiteral("boxUgid"), QString::fromStdString(other)}}));
    // The mode is not part of the text-action settings. It sits in a preference of its own, and
    // writing that directly is enough for the next run to send "minimal".
    _env.preferences().setString(QStringLiteral("ai_mode"), QStringLiteral("minimal"));
    run(QStringLiteral("makeCard"), QStringLiteral("Cells divide."));
    EXPECT_EQ(
        bodiesOf("/v1/text-actions/card").back(),
        (nlohmann::json{{"text", "Cells divide."}, {"targetLanguage", "de"}, {"locale", "fr"}, {"mode", "minimal"}}));
    // The body for several cards has no mode although "minimal" is still stored. Its missing theme
    // proves nothing about this action, because the "custom" deck is still the chosen one.
    const QVariantMap many = run(QStringLiteral("makeCards"), QStringLiteral("One. Two. Three."));
    EXPECT_EQ(many.value(QStringLiteral("kind")), QStringLiteral("cards"));
    EXPECT_EQ(many.value(QStringLiteral("cards")).toList().size(), 3);
    EXPECT_EQ(bodiesOf("/v1/text-actions/cards").back(),
              (nlohmann::json{{"text", "One. Two. Three."}, {"targetLanguage", "de"}, {"locale", "fr"}}));
    const QVariantMap translated = run(QStringLiteral("translate"), QStringLiteral("Hallo"));
    EXPECT_EQ(translated.value(QStringLiteral("text")), QStringLiteral("[stand-in translation into de] Hallo"));
    EXPECT_EQ(translated.value(QStringLiteral("example")), QString());
    // Explaining uses explainLang as its locale and sends no target language. The length was not
    // set above, so "short" is the default.
    const QVariantMap explained = run(QStringLiteral("explain"), QStringLiteral("One. Two."));
    EXPECT_EQ(explained.value(QStringLiteral("example")), QStringLiteral("[stand-in example] For instance: Two."));
    EXPECT_EQ(bodiesOf("/v1/text-actions/explain").back(),
              (nlohmann::json{{"text", "One. Two."}, {"locale", "fr"}, {"length", "short"}}));
}

TEST_F(TextActionsServiceTest, TextsAreCheckedBeforeAnythingIsSent) {
    // Explain and translate stop at 5000 characters and makeCards at 30000; each long text is one
    // character over. A text of nothing but white space counts as empty. The last case has a
    // usable text, so its refusal can come only from the unknown action.
    const struct {
        const char *action;
        QString text;
        const char *code;
        const char *message;
    } cases[] = {
        {"explain", QString(5001, u'a'), "tooLong", "Too much text. Select up to 5000 characters."},
        {"translate", QString(5001, u'a'), "tooLong", "Too much text. Select up to 5000 characters."},
        {"makeCards", QString(30001, u'a'), "tooLong", "Too much text. Select up to 30000 characters."},
        {"explain", QStringLiteral(" \n\t "), "empty", "Select some text first"},
        {"summarize", QStringLiteral("text"), "invalid", "An error occurred"},
    };
    // Taken once before the loop, so the comparison after it covers the five refusals together.
    const size_t before = logSize();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        const QVariantMap reply = run(QLatin1String(c.action), c.text);
        EXPECT_EQ(reply.value(QStringLiteral("ok")), false);
        EXPECT_EQ(reply.value(QStringLiteral("code")), QLatin1String(c.code));
        EXPECT_EQ(reply.value(QStringLiteral("message")), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(logSize(), before) << "nothing was sent";
    // At the limits they go.
    EXPECT_EQ(run(QStringLiteral("explain"), QString(5000, u'a')).value(QStringLiteral("ok")), true);
    EXPECT_EQ(run(QStringLiteral("makeCards"), QString(30000, u'a')).value(QStringLiteral("ok")), true);
}

// One AI request a week.
class TextActionsQuotaTest : public TextActionsServiceTest {
protected:
    void adjust(qserver::ServerOptions &o) override {
        // Must come before the base call, which copies the value into the server options.
        weekly = 1;
        TextActionsServiceTest::adjust(o);
    }
};

TEST_F(TextActionsQuotaTest, AUsedUpQuotaNamesItsPeriodAndReset) {
    // Uses up the single request of the week. The second run is a different action and is still
    // refused, so the actions share one allowance.
    EXPECT_EQ(run(QStringLiteral("translate"), QStringLiteral("Hallo")).value(QStringLiteral("ok")), true);
    const QVariantMap refused = run(QStringLiteral("explain"), QStringLiteral("Hallo"));
    EXPECT_EQ(refused.value(QStringLiteral("code")), QStringLiteral("quota"));
    EXPECT_EQ(refused.value(QStringLiteral("title")), QStringLiteral("Weekly Limit Reached"));
    // The expected reset time is worked out from the test's own time, as the end of the current
    // week, and put through the dialog's waitMessage. The panel must therefore show the same text
    // as the quota dialog.
    const Json resetsAt = qserver::isoUtc(qserver::periodBounds("week", now.load()).end);
    EXPECT_EQ(refused.value(QStringLiteral("message")),
              QuotaExhaustedDialog::waitMessage(resetsAt, QStringLiteral("en")));
    EXPECT_TRUE(refused.value(QStringLiteral("message")).toString().contains(QStringLiteral("\n\n")));
}

TEST_F(TextActionsServiceTest, ANewerRunMakesTheEarlierOneStale) {
    // Right after start, before the sign-in: both wait for the token.
    ApiService::setToken(std::nullopt);
    auto first =
        FakeTextRunner::call(QStringLiteral("run"), QVariantMap{{QStringLiteral("action"), QStringLiteral("makeCard")},
                                                                {QStringLiteral("text"), QStringLiteral("One.")}});
    auto second =
        FakeTextRunner::call(QStringLiteral("run"), QVariantMap{{QStringLiteral("action"), QStringLiteral("translate")},
                                                                {QStringLiteral("text"), QStringLiteral("Two.")}});
    // Lets both runs start and reach their wait before the token appears. The second then replaces
    // the first while neither has sent a request.
    settleStartedWork();
    ApiService::setToken(QString::fromStdString(ada.token));
    // The waiting runs look for the token at intervals of the clock, so setting it is not enough;
    // one interval must pass before they see it.
    _env.clock().advance(TextActionsService::kTokenPollMs);
    // The map is compared whole: a stale reply carries just ok and code, with no title or message
    // to show.
    EXPECT_EQ(await(std::move(first)).toMap(),
              (QVariantMap{{QStringLiteral("ok"), false}, {QStringLiteral("code"), QStringLiteral("stale")}}));
    EXPECT_EQ(await(std::move(second)).toMap().value(QStringLiteral("ok")), true);
    EXPECT_TRUE(bodiesOf("/v1/text-actions/card").empty()) << "the stale run sent nothing";

    // The logout does the same to a run still waiting, and tells the runner.
    ApiService::setToken(std::nullopt);
    auto waiting = service->run(QStringLiteral("makeCards"), QStringLiteral("One."));
    // The token comes back before the run looks again, so the code is "stale" because of the
    // logout and not "signedOut" for want of a token.
    await(service->onLogout());
    ApiService::setToken(QString::fromStdString(ada.token));
    _env.clock().advance(TextActionsService::kTokenPollMs);
    EXPECT_EQ(await(std::move(waiting)).value(QStringLiteral("code")), QStringLiteral("stale"));
    EXPECT_TRUE(runner->heard.contains(QStringLiteral("clear")));
}

TEST_F(TextActionsServiceTest, SavingKeepsTheCompleteCardsAndTheDeckListsThem) {
    // The tick is a running counter, so the test compares it with its starting value and expects a
    // single step for the save.
    const int tick = homeMainRefreshTick().value();
    // The second card has a blank back and is left out, which gives a count of 1 for two cards
    // passed. The first is kept with its spaces trimmed, as the server's list confirms below.
    const QVariantMap saved =
        save(QString::fromStdString(deck), {cardMap(QStringLiteral(" Cell "), QStringLiteral("Unit")),
                                            cardMap(QStringLiteral("DNA"), QStringLiteral("  "))});
    EXPECT_EQ(saved.value(QStringLiteral("ok")), true);
    EXPECT_EQ(saved.value(QStringLiteral("saved")), 1);
    EXPECT_EQ(saved.value(QStringLiteral("message")), QStringLiteral("Saved to Cells"));
    EXPECT_EQ(homeMainRefreshTick().value(), tick + 1) << "the deck list reloads";
    const auto cards = call(ada, "GET", "/v1/card/list/" + deck)["data"]["cardsList"];
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]["card_top"], "Cell");

    QVariantList thirtyOne;
    for (int i = 0; i < 31; ++i) thirtyOne << cardMap(QStringLiteral("f"), QStringLiteral("b"));
    // The sent flag tells who refuses. Card count, completeness, side length and a missing deck
    // are caught in the app, while an unknown deck id goes out and is refused by the server. Too
    // many cards are rejected as a whole, not cut down to a number that fits.
    const struct {
        const char *what;
        QVariant box;
        QVariantList cards;
        const char *code;
        bool sent;
    } refusals[] = {
        {"31 cards", QString::fromStdString(deck), thirtyOne, "invalid", false},
        {"no complete card", QString::fromStdString(deck), {cardMap(QStringLiteral("f"), QString())}, "invalid", false},
        {"a side over 5000",
         QString::fromStdString(deck),
         {cardMap(QString(5001, u'f'), QStringLiteral("b"))},
         "tooLong",
         false},
        {"no deck", QVariant(), {cardMap(QStringLiteral("f"), QStringLiteral("b"))}, "box", false},
        {"an unknown deck", QStringLiteral("gone"), {cardMap(QStringLiteral("f"), QStringLiteral("b"))}, "box", true},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.what);
        const size_t before = logSize();
        const QVariantMap reply = save(r.box, r.cards);
        EXPECT_EQ(reply.value(QStringLiteral("code")), QLatin1String(r.code));
        // The log grows just when a request reached the server, so one comparison checks both
        // values of sent.
        EXPECT_EQ(logSize() > before, r.sent);
    }
    EXPECT_EQ(save(QStringLiteral("gone"), {cardMap(QStringLiteral("f"), QStringLiteral("b"))})
                  .value(QStringLiteral("message")),
              QStringLiteral("This deck isn't available. Pick another one."));
}

TEST_F(TextActionsServiceTest, TheSettingsTakeOnlyValidValues) {
    // No deck has been chosen yet, and the answer still names the stored one, so the service falls
    // back to a deck it finds.
    const QVariantMap settings = await(FakeTextRunner::call(QStringLiteral("getSettings"))).toMap();
    EXPECT_EQ(settings.value(QStringLiteral("signedIn")), true);
    EXPECT_EQ(settings.value(QStringLiteral("boxUgid")), QString::fromStdString(deck));
    EXPECT_EQ(settings.value(QStringLiteral("languages")).toList().size(), 16);
    await(FakeTextRunner::call(QStringLiteral("setSettings"),
                               QVariantMap{{QStringLiteral("targetLang"), QStringLiteral("ja")}}));
    const QJsonObject was = stored();
    // Gives the refusals below a known starting point; without it, two empty snapshots would
    // compare as equal.
    ASSERT_EQ(was.value(QStringLiteral("targetLang")), QStringLiteral("ja"));
    // Each map holds one bad value: a language that is not offered, an unknown length, and a deck
    // id of 101 characters. None changes what is stored, and the reply is the settings in force,
    // not an error.
    for (const QVariantMap &change : {QVariantMap{{QStringLiteral("targetLang"), QStringLiteral("pt")}},
                                      QVariantMap{{QStringLiteral("explainLength"), QStringLiteral("medium")}},
                                      QVariantMap{{QStringLiteral("boxUgid"), QString(101, u'b')}}}) {
        const QVariantMap answer = await(FakeTextRunner::call(QStringLiteral("setSettings"), change)).toMap();
        EXPECT_EQ(stored(), was) << change.firstKey().toStdString();
        EXPECT_EQ(answer.value(QStringLiteral("targetLang")), QStringLiteral("ja"));
    }
    // An unknown method raises an exception in the caller, unlike an unknown action under "run",
    // which gets a normal reply with the code "invalid".
    EXPECT_THROW(await(FakeTextRunner::call(QStringLiteral("summarize"))), MissingPluginException);
}

TEST_F(TextActionsServiceTest, ARunRightAfterStartWaitsForTheSignIn) {
    ApiService::setToken(std::nullopt);
    // Started, then the token arrives 3 s into the wait.
    auto waiting = service->run(QStringLiteral("translate"), QStringLiteral("Hallo"));
    // 3000 ms is within the wait, so the run is still pending when the token comes; the further
    // interval lets it notice.
    _env.clock().advance(3000);
    ApiService::setToken(QString::fromStdString(ada.token));
    _env.clock().advance(TextActionsService::kTokenPollMs);
    EXPECT_EQ(await(std::move(waiting)).value(QStringLiteral("ok")), true);

    // Without one the wait ends 8 s after start; later runs do not wait.
    ApiService::setToken(std::nullopt);
    auto refused = service->run(QStringLiteral("translate"), QStringLiteral("Hallo"));
    // The limit counts from the start of the service, not from this run. About 3 s have already
    // passed, so a further full wait is certain to go beyond it.
    _env.clock().advance(TextActionsService::kTokenWaitMs);
    EXPECT_EQ(await(std::move(refused)).value(QStringLiteral("code")), QStringLiteral("signedOut"));
    // Awaited without moving the clock: if this run or the save below still waited for a token,
    // the test could not get its answer.
    EXPECT_EQ(await(service->run(QStringLiteral("explain"), QStringLiteral("Hallo"))).value(QStringLiteral("code")),
              QStringLiteral("signedOut"));
    EXPECT_EQ(await(service->save(QString::fromStdString(deck),
                                  QVariantList{cardMap(QStringLiteral("a"), QStringLiteral("b"))}))
                  .value(QStringLiteral("code")),
              QStringLiteral("signedOut"));
}

// The service's answers to what a service can fail with.
class TextActionsFailureTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The environment belongs to the whole process, so the address is kept here and put back
        // in TearDown for the tests that follow.
        _savedBase = qgetenv("QUILLORY_API_BASE_URL");
        qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(http.baseUrl()));
        ApiService::setToken(QStringLiteral("tok"));
        context().localeProvider();
        decks.decks = {{QStringLiteral("d-1"), QStringLiteral("Cells"), QStringLiteral("biology")}};
        TextActionsService::Hooks hooks;
        hooks.token = [] { return ApiService::token().value_or(QString()); };
        // A fixed word in place of the real waiting text; a message of "wait" in the table below
        // shows that the service asked this hook.
        hooks.quotaWaitText = [](const std::optional<Json> &, const QString &) { return QStringLiteral("wait"); };
        // The hooks read the fixture's fields when they are called, so a test can change homeReady
        // and top after the service exists. They capture this, so the service must not outlive
        // those fields.
        hooks.homeReady = [this] { return homeReady; };
        hooks.topRoute = [this] { return top; };
        hooks.pushSettings = [this] { ++pushed; };
        service = std::make_unique<TextActionsService>(clock(), context().api(), preferences(), decks,
                                                       BinaryMessenger::instance(), BinaryMessenger::appSide(),
                                                       std::move(hooks));
    }
    void TearDown() override {
        // Destroyed first, while the decks, clock and API object it was built on still exist.
        service.reset();
        ApiService::setToken(std::nullopt);
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        AppTest::TearDown();
    }
    HttpFixture http;
    FakeTextActionDecks decks;
    std::unique_ptr<TextActionsService> service;
    bool homeReady = false;
    // The route now on top; nullopt means that there is no navigator.
    std::optional<QString> top = QStringLiteral("/");
    int pushed = 0;
    QByteArray _savedBase;
};

TEST_F(TextActionsFailureTest, ServiceAnswersBecomeFailureCodes) {
    // A null title means the reply must have none, while a null message means it is not checked.
    // For status 400 the server's message decides between "signedOut" and "invalid". A 429 without
    // data takes its period from the action, monthly for makeCards and daily for makeCard; with
    // data, the period given there is used.
    const struct {
        const char *action;
        int status;
        const char *body;
        const char *code;
        const char *title;
        const char *message;
    } cases[] = {
        {"explain", 400, R"({"message":"No token provided!"})", "signedOut", nullptr, "Sign in to Quillory"},
        {"translate", 400, R"({"message":"Device is not active!"})", "signedOut", nullptr, "Sign in to Quillory"},
        {"explain", 400, R"({"message":"Bad field"})", "invalid", nullptr, "An error occurred"},
        {"makeCards", 429, R"({"message":"RATE_LIMIT_EXCEEDED"})", "quota", "Monthly Limit Reached", nullptr},
        {"makeCard", 429, R"({"message":"RATE_LIMIT_EXCEEDED"})", "quota", "Daily Limit Reached", nullptr},
        {"explain", 429, R"({"message":"x","data":{"period":"day","resetsAt":"2026-01-01T00:00:00Z"}})", "quota",
         "Daily Limit Reached", "wait"},
        {"makeCard", 422, R"({"message":"no"})", "failed", nullptr, "Failed to generate content"},
        {"translate", 500, R"({"message":"boom"})", "failed", nullptr, "An error occurred"},
        {"translate", 200, R"({"data":{"translation":"  "}})", "failed", nullptr, "Failed to generate content"},
        {"makeCards", 200, R"({"data":{"cards":[{"front":" ","back":""},7]}})", "failed", nullptr,
         "Failed to generate content"},
        {"makeCard", 200, R"({"data":{}})", "failed", nullptr, "Failed to generate content"},
    };
    const std::map<std::string, std::string> paths{{"explain", "/v1/text-actions/explain"},
                                                   {"translate", "/v1/text-actions/translate"},
                                                   {"makeCards", "/v1/text-actions/cards"},
                                                   {"makeCard", "/v1/text-actions/card"}};
    // Status 200 is not enough for success. A blank translation, a missing card, or a list holding
    // just a blank card and the number 7 leaves nothing to show, so the run counts as failed.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.status) + " " + c.body);
        http.clear();
        http.reply("POST", paths.at(c.action), c.status, c.body);
        const QVariantMap reply = await(service->run(QLatin1String(c.action), QStringLiteral("Some text")));
        EXPECT_EQ(reply.value(QStringLiteral("code")).toString(), QLatin1String(c.code));
        EXPECT_EQ(reply.value(QStringLiteral("title")).toString(), QLatin1String(c.title ? c.title : ""));
        if (c.message) {
            EXPECT_EQ(reply.value(QStringLiteral("message")).toString(), QLatin1String(c.message));
        }
        // The fixture was cleared for this case, so a count of one also shows that a failed
        // request is not repeated.
        ASSERT_EQ(http.requestCount(), 1u);
        EXPECT_EQ(http.requests()[0].header("Authorization"), "Bearer tok");
    }
    // A save refused for its deck, and one answered without a count.
    for (int status : {403, 404}) {
        http.clear();
        http.reply("POST", "/v1/text-actions/save", status, R"({"message":"no"})");
        EXPECT_EQ(
            await(service->save(QStringLiteral("d-1"), QVariantList{cardMap(QStringLiteral("a"), QStringLiteral("b"))}))
                .value(QStringLiteral("code")),
            QStringLiteral("box"));
    }
    http.reply("POST", "/v1/text-actions/save", 200, R"({"data":{}})");
    const QVariantMap saved =
        await(service->save(QStringLiteral("d-1"), QVariantList{cardMap(QStringLiteral("a"), QStringLiteral("b")),
                                                                cardMap(QStringLiteral("c"), QStringLiteral("d"))}));
    // The reply gave no count, so the number of cards sent is reported instead.
    EXPECT_EQ(saved.value(QStringLiteral("saved")), 2);
    // One addition for three saves: the two refused ones add nothing, and the two cards of the
    // last save count as one change.
    EXPECT_EQ(decks.added, 1);
}

TEST_F(TextActionsFailureTest, NoDecksAnswersNoBoxesForCardActionsOnly) {
    http.reply("POST", "/v1/text-actions/translate", 200, R"({"data":{"translation":"Hi"}})");
    // An empty deck list and one that fails to load get the same answer. Translating needs no
    // deck, so it works in both rounds.
    for (bool broken : {false, true}) {
        decks.decks.clear();
        decks.fail = broken;
        EXPECT_EQ(await(service->run(QStringLiteral("makeCard"), QStringLiteral("x"))).value(QStringLiteral("code")),
                  QStringLiteral("noBoxes"));
        EXPECT_EQ(await(service->run(QStringLiteral("translate"), QStringLiteral("x"))).value(QStringLiteral("text")),
                  QStringLiteral("Hi"));
    }
}

TEST_F(TextActionsFailureTest, AnUnreachableServiceIsOffline) {
    // Changed after the service was built and still effective, so the address is looked up when a
    // request is made and not kept from the start.
    qputenv("QUILLORY_API_BASE_URL", "http://127.0.0.1:1");
    const QVariantMap reply = await(service->run(QStringLiteral("translate"), QStringLiteral("x")));
    EXPECT_EQ(reply.value(QStringLiteral("code")), QStringLiteral("offline"));
    EXPECT_EQ(reply.value(QStringLiteral("message")), QStringLiteral("No internet connection"));
}

TEST_F(TextActionsFailureTest, OpenAppWaitsForTheHomeScreenForThirtySeconds) {
    // The first two cases sit on either side of the limit: one millisecond before it the request
    // is still carried out, and exactly at it the request has expired. If the settings page is
    // already on top it is revealed instead of pushed a second time, and without a navigator
    // neither happens.
    const struct {
        const char *what;
        qint64 after;
        std::optional<QString> top;
        int pushed;
        int revealed;
    } cases[] = {
        {"within 30 s", TextActionsService::kPendingTtlMs - 1, QStringLiteral("/"), 1, 0},
        {"after 30 s", TextActionsService::kPendingTtlMs, QStringLiteral("/"), 0, 0},
        {"on the settings page", 0, QStringLiteral("/extension-settings"), 0, 1},
        {"without a navigator", 0, std::nullopt, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        pushed = 0;
        // This counter keeps its value from case to case, so the check uses the difference; pushed
        // is simply set back to zero.
        const int revealed = service->revealSettings().value();
        // Signed out and with no home screen, openApp has to keep the request. The order matters:
        // the time passes first, and the token and the home screen come after it.
        ApiService::setToken(std::nullopt);
        homeReady = false;
        top = c.top;
        service->openApp(QStringLiteral("settings"));
        service->openApp(QStringLiteral("decks"));  // ignored
        EXPECT_EQ(pushed, 0) << "kept while signed out";
        clock().advance(c.after);
        ApiService::setToken(QStringLiteral("tok"));
        homeReady = true;
        service->openPending();
        service->openPending();  // carried out once
        EXPECT_EQ(pushed, c.pushed);
        EXPECT_EQ(service->revealSettings().value() - revealed, c.revealed);
    }
}

TEST_F(TextActionsFailureTest, TheRunnerReportsWhetherItHasEntryPoints) {
    EXPECT_FALSE(service->settingsVisible());
    for (bool entryPoints : {true, false}) {
        FakeTextRunner runner(false, entryPoints);
        int changes = 0;
        // Counts the changes within one round. The flag starts false, turns true in the first
        // round and false again in the second, so one signal is due in each.
        QObject::connect(service.get(), &TextActionsService::settingsVisibleChanged, service.get(), [&] { ++changes; });
        service->bind(context().localeProvider());
        ASSERT_TRUE(waitUntil([&] { return runner.heard.contains(QStringLiteral("capabilities")); }));
        // The question about capabilities has been heard at this point, but its answer may still
        // be on the way; this lets the service take it in.
        settleStartedWork();
        EXPECT_EQ(service->settingsVisible(), entryPoints);
        EXPECT_EQ(runner.heard.first(), QStringLiteral("ready"));
        // The lambda holds a reference to changes, which ends with this round while the service
        // lives on, so the connection must go first.
        QObject::disconnect(service.get(), &TextActionsService::settingsVisibleChanged, service.get(), nullptr);
        EXPECT_EQ(changes, 1);
    }
    // A runner without a text-actions handler: none, and "start" is refused.
    service->bind(context().localeProvider());
    settleStartedWork();
    EXPECT_FALSE(service->settingsVisible());
    EXPECT_FALSE(await(service->showPanel(QStringLiteral("explain"), QStringLiteral("x"))));
    // This runner appears after the last bind and is still reached, so showPanel finds its
    // receiver at the time of the call.
    FakeTextRunner accepting(true);
    EXPECT_TRUE(await(service->showPanel(QStringLiteral("explain"), QStringLiteral("x"))));
    EXPECT_FALSE(await(service->showPanel(QStringLiteral("other"), QStringLiteral("x"))));
    // Two panels were asked for and one arrived: the unknown action is turned down before it
    // reaches the runner, which would have accepted it.
    EXPECT_EQ(accepting.started.size(), 1);
}

}  // namespace
}  // namespace quillory::test
