// The deck list merge, the full sync's deck step and the single-deck refresh
// against the seeded stand-in service, read through its request log.
#include <gtest/gtest.h>

#include <fstream>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "decks.h"
#include "faults.h"
#include "features/decks/box_sync.service.h"
#include "features/decks/data_handlers.h"
#include "features/decks/refresh_box.service.h"
#include "features/decks/sync_banner.h"
#include "providers/connection.provider.h"
#include "seed.h"
#include "services/database.service.h"
#include "services/preferences.h"
#include "services/sqlite/sqlite.h"
#include "services/stores/deck.store.h"
#include "store.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

// Every call builds a new store over the shared database instance, so these helpers read what is
// stored and not what a handler holds in memory.
DeckStore decks() {
    return DeckStore(DatabaseService::instance());
}

// Stands in for the banner widget and writes down what it is told, so a test can compare the whole
// sequence of texts as one list.
class RecordingBanner : public SyncBanner {
public:
    void show(const QString &text) override {
        shown = true;
        events << QStringLiteral("show:") + text;
    }
    // Mirrors a banner that is closed: an update without a show before it, or after a hide, leaves
    // no trace in the events. An update with the check mark icon is logged as "done:", one with
    // another icon or none as "update:", which is how a test tells the closing text from a
    // progress text.
    void update(const QString &text, std::optional<Icon> icon) override {
        if (!shown) return;
        events << (icon == Icon::CheckCircle ? QStringLiteral("done:") : QStringLiteral("update:")) + text;
    }
    // Clears the flag that update() checks, so a text arriving after the hide is dropped.
    void hide() override {
        shown = false;
        events << QStringLiteral("hide");
    }
    bool shown = false;
    QStringList events;
};

// Builds one deck in the seed's format. An empty image makes a deck the app counts as invalid. The
// creation day comes from the last character of the id: "a1" ends in '1', code 49, 49 % 9 = 4,
// plus 1 gives 2026-01-05. The result stays within 1 to 9, so the fixed "0" before it keeps the
// date well formed. The id must not be empty, since back() needs a character.
nlohmann::json seedDeck(const std::string &id, int cards, const std::string &image = "math") {
    return {{"box_ugid", id},
            {"box_title", "Deck " + id},
            {"box_image", image},
            {"box_theme", "math"},
            {"time_created", "2026-01-0" + std::to_string(1 + int(id.back()) % 9) + "T00:00:00Z"},
            {"card_count", cards}};
}

class DeckSyncTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        _context = std::make_unique<AppContext>();
        useSessionOf("ada@example.com");
    }
    void TearDown() override {
        // The hook goes first, while the context that owns the database access is still there; a
        // hook left in place would also act on statements run during the teardown.
        _context->database().setFaultHook({});
        _context.reset();
        AppServerTest::TearDown();
    }

    // Puts the decks under the one account the fixture signs in as. It can be called again in the
    // middle of a test to add decks, as the overlap test does.
    void seed(const std::vector<nlohmann::json> &decks) {
        nlohmann::json account = {{"email", "ada@example.com"}, {"decks", decks}};
        qserver::applySeed(server->services(), {{"accounts", nlohmann::json::array({account})}});
    }
    // Counts by substring, so lines for list or single-deck requests are left out whatever their
    // order.
    static int cardRequests(const QStringList &lines) {
        return int(lines.filter(QStringLiteral("GET /v1/card/list/")).size());
    }

    // The handlers get a pointer to the caller's state and a callback that holds this fixture, so
    // the state has to outlive them. The tests declare the state first, which destroys it last.
    // The banner and clock are the fixture's own, so advancing the clock here moves the handlers'
    // timers.
    std::shared_ptr<DataHandlers> handlersFor(DeckListState &state) {
        return std::make_shared<DataHandlers>(
            &state, DataHandlers::Seams{DeckStore(DatabaseService::instance()), _env.preferences(), _context->api(),
                                        _context->connectionProvider(), banner, clock,
                                        [this](const QString &text) { notices << text; }});
    }
    static Json localDecks() { return await(decks().getBoxes()); }
    // Sorted, so a comparison does not depend on the order in which the store returns rows.
    static QStringList localIds() {
        QStringList ids;
        for (const Json &d : localDecks()) ids << QString::fromStdString(d["box_ugid"].get<std::string>());
        ids.sort();
        return ids;
    }
    // A missing row comes back as JSON null. Reading a field of that temporary gives null again,
    // which is unequal to any stamp, so the expectation fails instead of the test crashing.
    static Json localDeck(const char *id) {
        for (const Json &d : localDecks())
            if (d["box_ugid"] == id) return d;
        return nullptr;
    }
    static size_t localCards(const char *id) { return await(decks().getCardsForBox(QString::fromLatin1(id))).size(); }
    // Has to run before the sync under test, otherwise that sync counts as the first one, with the
    // banner and the archived decks' cards.
    void markSyncedBefore() { _env.preferences().setBool(DataHandlers::kHasSyncedBefore, true); }
    // Storing the cards of this deck fails (the first statement of the replace).
    void failCardWrites() {
        // The prefix picks the statement: a delete from the card table gets an error code, and 0
        // lets other statements through, so deck rows can still be saved. The hook stays until it
        // is replaced by an empty one, and each test takes it away before the retry it wants to
        // succeed.
        _context->database().setFaultHook([needle = std::string("DELETE FROM card")](std::string_view sql) {
            return sql.substr(0, needle.size()) == needle ? int(sqlite::kError) : 0;
        });
    }
    // Reads the stamp from the service's own data, bypassing HTTP, so the request log stays
    // untouched. An id that is not listed gives an empty string, the same value a new deck without
    // stored cards has locally, so ask only for seeded decks.
    std::string serverStamp(const std::string &id) {
        for (const auto &d : qserver::decks::list(server->services(), accountUgid(), false))
            if (d["box_ugid"] == id) return d["last_update"];
        return {};
    }
    std::string accountUgid() {
        return qserver::asText(
            server->services().store->queryOne("SELECT ugid FROM accounts WHERE email = 'ada@example.com'")->at(0));
    }
    // Changes the deck's stamp on the service, which is what makes the next sync ask for its
    // cards.
    void touchOnServer(const std::string &id) { qserver::decks::touch(server->services(), id); }

    std::unique_ptr<AppContext> _context;
    RecordingBanner banner;
    ManualClock clock;
    QStringList notices;
};

// Three merges in a row: one that fetches everything, one where a single stamp moved, and one
// whose list is refused. The deck "bad" has no image; its cards are requested but it gets no local
// row, so no stamp is remembered for it.
TEST_F(DeckSyncTest, MergeFetchesOnlyChangedCardsAndRemovesDecksOnlyAfterAGoodList) {
    seed({seedDeck("a1", 3), seedDeck("b2", 2), seedDeck("bad", 4, "")});
    // A deck deleted elsewhere, still on this machine with its cards.
    Json gone = {{"id", 999}, {"box_ugid", "gone"}, {"box_title", "Gone"}, {"box_image", "x"}};
    await(decks().saveBoxes(Json::array({gone})));
    await(decks().replaceCardsForBox("gone", Json::array({{{"card_ugid", "g1"}}})));
    markSyncedBefore();

    DeckListState state;
    auto handlers = handlersFor(state);
    await(handlers->checkIfFirstSync());
    // Remembers the log position, so that requestsSince() leaves out what the setup sent.
    size_t from = logSize();
    await(handlers->fetchBoxes());
    QStringList lines = requestsSince(from);
    // The list has to come first, since its stamps decide which cards are requested.
    EXPECT_EQ(lines.first(), "GET /v1/box/list/all");
    EXPECT_EQ(cardRequests(lines), 3);  // the invalid deck's too
    EXPECT_EQ(localIds(), (QStringList{"a1", "b2"}));
    EXPECT_EQ(localCards("gone"), 0u);
    EXPECT_EQ(localCards("a1"), 3u);
    EXPECT_EQ(state.boxes.size(), 2u);
    // Counts a1, b2 and the invalid deck, although just two of them end up in the state.
    EXPECT_EQ(state.boxesToSyncCount, 3);
    EXPECT_EQ(state.categories, (QStringList{"Archive", "All", "math"}));
    EXPECT_FALSE(state.isLoading);
    EXPECT_TRUE(banner.events.isEmpty());

    // Unchanged stamps: no card request; the invalid deck is fetched again.
    touchOnServer("b2");
    from = logSize();
    await(handlers->fetchBoxes());
    lines = requestsSince(from).filter("/v1/card/list/");
    // Card requests may be logged in any order, so they are sorted: '2' comes before 'a', which
    // puts b2 ahead of bad.
    lines.sort();
    EXPECT_EQ(lines.join(","), "GET /v1/card/list/b2,GET /v1/card/list/bad");
    EXPECT_EQ(localDeck("b2")["last_update"], serverStamp("b2"));

    // A refused list removes nothing.
    await(decks().saveBoxes(Json::array({gone})));
    // With this token the service refuses the list. Taking that for an empty list would delete a1,
    // b2 and gone, so a failed fetch has to be told apart from one that returned no decks.
    ApiService::setToken(QStringLiteral("not-a-token"));
    await(handlers->fetchBoxes());
    EXPECT_EQ(localIds(), (QStringList{"a1", "b2", "gone"}));
    EXPECT_FALSE(state.isLoading);
}

// If the row with its new stamp were saved first and the app stopped before the cards were, the
// next merge would see an unchanged stamp and never ask for them.
TEST_F(DeckSyncTest, CardsOfANewDeckAreWrittenBeforeItsRow) {
    seed({seedDeck("n1", 2)});
    markSyncedBefore();
    QStringList writes;
    // Returns 0 for every statement, so it watches the writes without disturbing them.
    _context->database().setFaultHook([&writes](std::string_view sql) {
        const QString text = QString::fromUtf8(sql.data(), qsizetype(sql.size()));
        if (text.startsWith("INSERT OR REPLACE INTO card")) writes << "card";
        if (text.startsWith("INSERT OR REPLACE INTO box")) writes << "box";
        return 0;
    });
    DeckListState state;
    auto handlers = handlersFor(state);
    await(handlers->fetchBoxes());
    // The hook holds a reference to the local list, so it is removed before that list goes out of
    // scope.
    _context->database().setFaultHook({});
    // Keeps the first entry of each kind: card, card, box becomes card, box, while a row written
    // ahead of the cards would read box, card and fail.
    writes.removeDuplicates();
    EXPECT_EQ(writes, (QStringList{"card", "box"}));
}

// Seeds three active decks with 2, 1 and 0 cards and one archived deck with 2, then runs a refused
// sync and a good one. The "has synced" preference must survive the failure unset, or the next
// attempt would skip the first-time path.
TEST_F(DeckSyncTest, FirstSyncShowsItsBannerInTurnAndMarksTheSyncOnlyWhenItSucceeds) {
    seed({seedDeck("c1", 2),
          seedDeck("c2", 1),
          seedDeck("c3", 0),
          {{"box_ugid", "old"}, {"box_title", "Old"}, {"box_image", "x"}, {"archived", true}, {"card_count", 2}}});
    DeckListState state;
    auto handlers = handlersFor(state);

    // A refused first sync: the error text, hidden 3 s later, and still a first sync.
    ApiService::setToken(QStringLiteral("not-a-token"));
    // Sets isFirstSync from the stored preference; it is called once here, and the flag stays true
    // through the failure below without being read again.
    await(handlers->checkIfFirstSync());
    ASSERT_TRUE(state.isFirstSync);
    await(handlers->fetchBoxes(true));
    EXPECT_EQ(banner.events, (QStringList{"show:Syncing your data for the first time...",
                                          "update:Error syncing data. Please try again."}));
    clock.advance(3000);
    EXPECT_FALSE(banner.shown);
    EXPECT_FALSE(_env.preferences().getBool(DataHandlers::kHasSyncedBefore));
    EXPECT_TRUE(state.isFirstSync);
    EXPECT_FALSE(state.isSyncing);

    useSessionOf("ada@example.com");
    // Drops the events of the failed attempt, including its hide, so the next comparison starts at
    // the new show.
    banner.events.clear();
    await(handlers->fetchBoxes(true));
    QStringList events = banner.events;
    // The card texts come in the order the downloads end.
    QStringList cards = events.filter("Syncing cards for");
    cards.sort();
    // The deck c3 has no cards and gets no text of its own, though it is counted in the "3 boxes"
    // below.
    EXPECT_EQ(cards, (QStringList{"update:Syncing cards for Deck c1 (0/2)", "update:Syncing cards for Deck c2 (0/1)"}));
    // Takes the texts whose order may vary out of the list; what remains has a fixed order and can
    // be compared exactly.
    for (const QString &c : cards) events.removeOne(c);
    EXPECT_EQ(events,
              (QStringList{"show:Syncing your data for the first time...", "update:Preparing to sync 3 boxes...",
                           "update:Syncing 3 boxes...", "update:Syncing archived decks...",
                           "update:Syncing 1 archived boxes...", "done:Sync completed successfully!"}));
    EXPECT_TRUE(banner.shown);
    // Success leaves the banner for 2000 ms: still shown at 1999, gone one millisecond later. The
    // failed sync above left its text for 3000.
    clock.advance(1999);
    EXPECT_TRUE(banner.shown);
    clock.advance(1);
    EXPECT_FALSE(banner.shown);
    EXPECT_TRUE(_env.preferences().getBool(DataHandlers::kHasSyncedBefore));
    EXPECT_FALSE(state.isFirstSync);
    EXPECT_EQ(localCards("old"), 2u);  // archived decks' cards on a first sync
    EXPECT_EQ(state.archivedBoxes.size(), 1u);
    EXPECT_EQ(await(decks().getArchivedBoxes()).size(), 1u);
    EXPECT_TRUE(notices.isEmpty());
}

// After the first sync the result is told as a notice and the banner stays unused. The four
// fetches update two decks silently, then none, one and two with messages, which gives one
// singular and one plural notice.
TEST_F(DeckSyncTest, ARefreshWithMessagesTellsHowManyDecksWereUpdated) {
    seed({seedDeck("u1", 1), seedDeck("u2", 1)});
    markSyncedBefore();
    DeckListState state;
    auto handlers = handlersFor(state);
    await(handlers->checkIfFirstSync());
    // Brings the local stamps up to date; without it the first fetch with messages would count
    // both decks as updated.
    await(handlers->fetchBoxes());
    EXPECT_TRUE(notices.isEmpty());  // without messages

    await(handlers->fetchBoxes(true));
    EXPECT_TRUE(notices.isEmpty());  // nothing changed
    touchOnServer("u1");
    await(handlers->fetchBoxes(true));
    touchOnServer("u1");
    touchOnServer("u2");
    await(handlers->fetchBoxes(true));
    EXPECT_EQ(notices, (QStringList{"Updated 1 deck", "Updated 2 decks"}));
    EXPECT_TRUE(banner.events.isEmpty());
}

// The stored stamp says which version of the cards is held locally, so it may move only once the
// cards are written. Otherwise a failed write would look up to date from then on.
TEST_F(DeckSyncTest, ADeckWhoseCardsFailedIsFetchedAgainNextTime) {
    seed({seedDeck("f1", 2)});
    markSyncedBefore();
    DeckListState state;
    auto handlers = handlersFor(state);
    failCardWrites();
    await(handlers->fetchBoxes());
    _context->database().setFaultHook({});
    EXPECT_EQ(localDeck("f1")["last_update"], "");  // new: no stamp yet
    // The deck itself is still shown while its cards are missing.
    EXPECT_EQ(state.boxes.size(), 1u);

    size_t from = logSize();
    await(handlers->fetchBoxes());
    EXPECT_EQ(cardRequests(requestsSince(from)), 1);
    EXPECT_EQ(localCards("f1"), 2u);
    EXPECT_EQ(localDeck("f1")["last_update"], serverStamp("f1"));

    // A known deck keeps the stamp it had.
    const Json before = localDeck("f1");
    touchOnServer("f1");
    failCardWrites();
    await(handlers->fetchBoxes());
    _context->database().setFaultHook({});
    EXPECT_EQ(localDeck("f1")["last_update"], before["last_update"]);
    from = logSize();
    await(handlers->fetchBoxes());
    EXPECT_EQ(cardRequests(requestsSince(from)), 1);
}

// Here the download fails rather than the local write. One deck's failure must neither stop the
// others nor mark that deck as synced.
TEST_F(DeckSyncTest, ACardListTheServerFailsIsAskedForAgain) {
    seed({seedDeck("p1", 2), seedDeck("p2", 1)});
    markSyncedBefore();
    // Replaces the whole rule set, and an empty string therefore clears it. A rule that is given
    // must parse, as the result is dereferenced unchecked.
    const auto failCards = [this](const char *rule) {
        std::vector<qserver::FaultRule> rules;
        if (*rule) rules.push_back(*qserver::parseFaultRule(rule));
        server->services().faults.set(rules);
    };
    DeckListState state;
    auto handlers = handlersFor(state);
    failCards("GET /v1/card/list/p1 500");
    await(handlers->fetchBoxes());
    EXPECT_EQ(localCards("p1"), 0u);
    EXPECT_EQ(localCards("p2"), 1u);
    failCards("");
    size_t from = logSize();
    await(handlers->fetchBoxes());
    // The deck p2 kept its stamp from the partly failed run and is not asked for again.
    EXPECT_EQ(requestsSince(from).filter("/v1/card/list/"), (QStringList{"GET /v1/card/list/p1"}));
    EXPECT_EQ(localCards("p1"), 2u);

    // The full sync's deck step the same way.
    touchOnServer("p2");
    // A second service over the same tables, so the stamps the merge stored decide what this one
    // downloads. It is called with an empty progress callback.
    BoxSyncService sync{DeckStore(DatabaseService::instance()), _context->api()};
    failCards("GET /v1/card/list/p2 503");
    await(sync.syncAll({}));
    failCards("");
    from = logSize();
    await(sync.syncAll({}));
    EXPECT_EQ(requestsSince(from).filter("/v1/card/list/"), (QStringList{"GET /v1/card/list/p2"}));
    EXPECT_EQ(localDeck("p2")["last_update"], serverStamp("p2"));
}

// A fetch that arrives during a merge joins one follow-up instead of starting a merge of its own,
// which could delete or overwrite rows the other is writing. Three calls therefore make two list
// requests.
TEST_F(DeckSyncTest, OverlappingMergesBecomeOneFollowUpAndLoseNoRows) {
    seed({seedDeck("o1", 1)});
    markSyncedBefore();
    DeckListState state;
    auto handlers = handlersFor(state);
    await(handlers->fetchBoxes());

    touchOnServer("o1");
    size_t from = logSize();
    // The work starts at the call and not at the await, which is why isMerging() is already true
    // on the next line.
    auto first = handlers->fetchBoxes();
    EXPECT_TRUE(handlers->isMerging());
    seed({seedDeck("o1", 1), seedDeck("o2", 3)});  // while the first merge runs
    auto second = handlers->fetchBoxes(true);
    // Asks without messages after a call that wanted them; the follow-up must not lose the earlier
    // wish. Of the two merges only the one with messages requests the archived list, hence the
    // single request checked at the end.
    auto third = handlers->fetchBoxes();
    await(std::move(first));
    await(std::move(second));
    await(std::move(third));
    EXPECT_FALSE(handlers->isMerging());
    EXPECT_EQ(requestsSince(from).filter("/v1/box/list/all").size(), 2);
    EXPECT_EQ(localIds(), (QStringList{"o1", "o2"}));
    EXPECT_EQ(localCards("o2"), 3u);
    EXPECT_EQ(state.boxes.size(), 2u);
    // The follow-up kept the second request's messages.
    EXPECT_EQ(requestsSince(from).filter("/v1/box/list/archived").size(), 1);
}

// The saved order names x and z. The deck y is not in it and goes in front, giving y, x, z, and w
// is left out because its image is empty.
TEST_F(DeckSyncTest, ALocalLoadShowsValidRowsInTheSavedOrder) {
    Json rows = Json::array();
    for (const char *id : {"x", "y", "z"})
        rows.push_back({{"box_ugid", id}, {"box_title", id}, {"box_image", "i"}, {"time_created", id}});
    rows.push_back({{"box_ugid", "w"}, {"box_title", "W"}, {"box_image", ""}});
    await(decks().saveBoxes(rows));
    _env.preferences().setString(BoxOrderService::kPreferenceKey, "[\"x\",\"z\"]");
    DeckListState state;
    auto handlers = handlersFor(state);
    await(handlers->loadLocalBoxes());
    QStringList ids;
    for (const Json &d : state.boxes) ids << QString::fromStdString(d["box_ugid"].get<std::string>());
    EXPECT_EQ(ids, (QStringList{"y", "x", "z"}));
    EXPECT_FALSE(state.isLoading);
}

// The full sync shares the stamp rule with the merge but treats invalid decks differently: sx is
// not in the "1/2" and "2/2" count, and a second run requests no cards for it.
TEST_F(DeckSyncTest, FullSyncWritesDecksThenCardsAndRemovesDroppedDecks) {
    seed({seedDeck("s1", 2), seedDeck("s2", 3), seedDeck("sx", 1, "")});
    await(decks().saveBoxes(Json::array({{{"box_ugid", "gone"}, {"box_title", "G"}, {"box_image", "i"}}})));
    BoxSyncService sync{DeckStore(DatabaseService::instance()), _context->api()};
    QStringList progress;
    const auto record = [&progress](const QString &text) { progress << text; };
    await(sync.syncAll(record));
    EXPECT_EQ(progress, (QStringList{"Syncing box 1/2", "Syncing box 2/2", "Boxes synced"}));
    EXPECT_EQ(localIds(), (QStringList{"s1", "s2"}));
    EXPECT_EQ(localCards("s2"), 3u);
    EXPECT_EQ(localDeck("s1")["last_update"], serverStamp("s1"));

    progress.clear();
    // Taken before the second run, so the zero below covers that run alone.
    size_t from = logSize();
    await(sync.syncAll(record));
    EXPECT_TRUE(progress.isEmpty());  // nothing changed: never called
    EXPECT_EQ(cardRequests(requestsSince(from)), 0);

    // Cards that cannot be stored leave the old stamp, so the next run retries.
    const Json before = localDeck("s1");
    touchOnServer("s1");
    failCardWrites();
    await(sync.syncAll(record));
    _context->database().setFaultHook({});
    EXPECT_EQ(localDeck("s1")["last_update"], before["last_update"]);
    from = logSize();
    await(sync.syncAll(record));
    EXPECT_EQ(cardRequests(requestsSince(from)), 1);
    EXPECT_EQ(localDeck("s1")["last_update"], serverStamp("s1"));

    // A refused list removes nothing and changes nothing.
    ApiService::setToken(QStringLiteral("not-a-token"));
    // A refusal shows as an empty result, not as an exception, so a caller cannot take an empty
    // result as proof that the account has no decks.
    EXPECT_TRUE(await(sync.syncFromServer()).empty());
    EXPECT_EQ(localIds(), (QStringList{"s1", "s2"}));
}

// The refresh looks in the list of decks first and asks for the single deck when it is not there.
// The archived deck is missing from that list, so it takes two requests where r1 takes one.
TEST_F(DeckSyncTest, RefreshBoxTakesTheListedDeckElseTheSingleDeck) {
    seed({seedDeck("r1", 2),
          {{"box_ugid", "arch"},
           {"box_title", "Kept"},
           {"box_image", "i"},
           {"archived", true},
           {"test_time_interval", "12"}}});
    await(decks().saveBoxes(Json::array(
        {{{"box_ugid", "r1"}, {"box_title", "Old"}, {"box_image", "i"}, {"ugid", "u"}, {"folder_ugid", "f"}},
         {{"box_ugid", "arch"}, {"box_title", "Old"}, {"box_image", "i"}}})));
    // Built from local time and compared as local time, so the expected text holds in any time
    // zone.
    ManualClock at(QDateTime(QDate(2026, 5, 1), QTime(10, 0)).toMSecsSinceEpoch());
    RefreshBoxService refresh{DeckStore(DatabaseService::instance()), _context->api(), at};

    size_t from = logSize();
    const auto listed = await(refresh.refreshBox(localDeck("r1")));
    ASSERT_TRUE(listed);
    EXPECT_EQ(requestsSince(from), (QStringList{"GET /v1/box/list/all"}));
    EXPECT_EQ((*listed)["box_title"], "Deck r1");
    EXPECT_EQ((*listed)["total_cards_count"], 2);
    // The stamp is the local clock's time at the refresh, not the service's value.
    EXPECT_EQ((*listed)["last_update"], "2026-05-01T10:00:00.000");
    const Json row = localDeck("r1");
    EXPECT_EQ(row["box_title"], "Deck r1");
    EXPECT_EQ(row["ugid"], "u");  // kept
    EXPECT_EQ(row["folder_ugid"], "f");
    EXPECT_EQ(row["last_update"], "2026-05-01T10:00:00.000");

    from = logSize();
    const auto single = await(refresh.refreshBox(localDeck("arch")));
    ASSERT_TRUE(single);
    EXPECT_EQ(requestsSince(from), (QStringList{"GET /v1/box/list/all", "GET /v1/box/arch"}));
    EXPECT_EQ((*single)["box_title"], "Kept");
    // Seeded as the text "12" and expected back as a number.
    EXPECT_EQ((*single)["test_time_interval"], 12);
    EXPECT_EQ((*single)["boxStatus"]["mainButtonLevel"], "Study");

    // A deck found in neither place ends in an exception; failureOf() gives "(succeeded)" when
    // nothing was thrown.
    EXPECT_NE(failureOf(refresh.refreshBox(Json{{"box_ugid", "nope"}})), "(succeeded)");
}

}  // namespace
}  // namespace quillory::test
