// Whole AI card runs against the stand-in service: what the screen is asked
// to show, the cards stored here, each code's message, the long-file dialog,
// and a run whose screen goes while it polls.
#include <gtest/gtest.h>

#include "app/support/app_server_test.h"
#include "features/ai/generation/ai_generation.h"
#include "l10n/app_localizations.h"
#include "seed.h"
#include "services/database.service.h"
#include "services/stores/deck.store.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

// Writes what it is asked to show into a log that outlives it.
class FakeScreen : public AiGenerationScreen {
public:
    // Keeps a reference, not a copy, so the list must live longer than the screen's last entry.
    explicit FakeScreen(QStringList &log) : _log(log) {}
    void openGenerating(AiJobProgressNotifier *progress) override {
        _log << QStringLiteral("generating");
        // Deletion waits for the event loop, so this call still finishes normally and the screen
        // goes while the run is waiting for the server.
        if (goOnOpen) deleteLater();
        // Passing `this` as the context ends the connection when the screen is deleted. Without it
        // a later progress change would call into a dead object.
        connect(progress, &AiJobProgressNotifier::changed, this, [this, progress] {
            _log << QStringLiteral("part %1/%2").arg(progress->value()->partsDone).arg(progress->value()->partsTotal);
        });
    }
    void pop() override { _log << QStringLiteral("pop"); }
    // The callback is kept, not run, so a test can look at the log before it plays the success
    // dialog's part and calls it.
    void openSuccess(std::function<void()> completion) override {
        _log << QStringLiteral("success");
        this->completion = std::move(completion);
    }
    void toast(const QString &text, bool success) override {
        _log << (success ? QStringLiteral("toast: ") : QStringLiteral("error: ")) + text;
    }
    void showLongFile(int needed, int remaining) override {
        _log << QStringLiteral("long file %1, %2 left").arg(needed).arg(remaining);
    }
    void showLimit(std::optional<Json> details) override {
        // The period from the server's details, as in "limit week". Without details only the word
        // and a space are logged.
        _log << QStringLiteral("limit ") + QString::fromStdString(details ? details->value("period", "") : "");
    }
    std::function<void()> completion;
    bool goOnOpen = false;

private:
    QStringList &_log;
};

// Two sentences, and the service makes one card of each with a word blanked out, so a run with
// this text gives two cards.
const char *kText =
    "Photosynthesis turns light into chemical energy inside green leaves. "
    "Chlorophyll absorbs mostly blue and red light from the sun!";

class AiGenerationRunTest : public AppServerTest {
protected:
    // The weekly allowance is read from weeklyFiles when the options are filled in. A test that
    // changes it has to restart the server for it to count.
    void adjust(qserver::ServerOptions &o) override {
        o.requestLogFile = requestLogPath();
        o.aiFiles.partMs = 0;
        o.aiFiles.files = {0, weeklyFiles, 0};
    }
    // The deck has to exist twice, in the service's seed and in the local store, because the run
    // uploads for d1 and then saves the cards under the same id here. The account is seeded before
    // its session is used.
    void SetUp() override {
        AppServerTest::SetUp();
        qserver::applySeed(
            server->services(),
            {{"accounts",
              nlohmann::json::array(
                  {{{"email", "ada@example.com"},
                    {"decks",
                     nlohmann::json::array({{{"box_ugid", "d1"}, {"box_title", "Cells"}, {"box_image", "b"}}})}}})}});
        useSessionOf("ada@example.com");
        await(decks.saveBoxes(Json::array({{{"box_ugid", "d1"}, {"box_title", "Cells"}}})));
        SharedTexts::setCurrentLocale(QStringLiteral("en"));
        clock.setAutoAdvance(true);
    }
    AiGenerationInput textInput(const std::string &text = kText) {
        AiGenerationInput in;
        in.boxUgid = QStringLiteral("d1");
        in.boxTitle = QStringLiteral("Cells");
        in.boxTheme = QStringLiteral("biology");
        in.contentType = QStringLiteral("text");
        in.textContent = QString::fromStdString(text);
        // Counts how often the run reports success to its caller.
        in.onDone = [this] { ++done; };
        return in;
    }
    // Runs to the end; the screen stays until the test goes unless it
    // deletes itself.
    FakeScreen *run(AiGenerationInput in, bool goOnOpen = false) {
        // The screen belongs to `owner`, so it lives as long as the fixture. After a run with
        // goOnOpen it has deleted itself, and the returned pointer must not be used.
        auto *screen = new FakeScreen(log);
        screen->setParent(&owner);
        screen->goOnOpen = goOnOpen;
        await(FlashcardGenerationUtils::generateFlashcards(clock, decks, std::move(in), screen));
        return screen;
    }
    QStringList localFronts() {
        QStringList out;
        for (const auto &card : await(decks.getCardsForBox(QStringLiteral("d1"))))
            out << QString::fromStdString(card["card_top"].get<std::string>());
        // Sorted, so the expectations do not depend on the order in which the store returns cards.
        out.sort();
        return out;
    }

    std::int64_t weeklyFiles = 10;
    ManualClock clock;
    DeckStore decks{DatabaseService::instance()};
    QObject owner;
    QStringList log;
    int done = 0;
};

TEST_F(AiGenerationRunTest, ATextRunStoresTheServersCardsAndKeepsTheUnsentOnes) {
    // Two local cards the server does not have. The one with a "temp_" id has not been sent yet
    // and must survive the refresh, while "gone" counts as deleted on another device and must be
    // removed.
    await(decks.saveCards(
        QStringLiteral("d1"),
        Json::array({{{"card_ugid", "temp_1"}, {"card_top", "Made offline"}, {"card_bottom", "b"}},
                     {{"card_ugid", "gone"}, {"card_top", "Deleted elsewhere"}, {"card_bottom", "b"}}})));
    const size_t from = logSize();
    FakeScreen *screen = run(textInput());
    EXPECT_EQ(log, QStringList({"generating", "part 1/1", "pop", "success"}));
    const QStringList requests = requestsSince(from);
    // The number of polls is not fixed, so only the upload, the first poll and the closing fetch
    // of the deck are checked by position.
    ASSERT_GE(requests.size(), 3);
    EXPECT_EQ(requests[0], "POST /v1/card/ai/file");
    EXPECT_TRUE(requests[1].startsWith("GET /v1/card/ai/file/jobs/"));
    EXPECT_EQ(requests.last(), "GET /v1/card/list/d1");
    // "Made offline" comes first because a capital M sorts before an underscore.
    EXPECT_EQ(localFronts(), QStringList({"Made offline", "_____ absorbs mostly blue and red light from the sun!",
                                          "_____ turns light into chemical energy inside green leaves."}))
        << "the server's cards and the one it does not know yet";

    // The success dialog's callback: the dialog, the toast, the page.
    log.clear();
    ASSERT_TRUE(screen->completion);
    // Closes the dialog, shows the toast, then closes the page, and reports success to the caller
    // once. None of this happens before the dialog asks for it.
    screen->completion();
    EXPECT_EQ(log, QStringList({"pop", "toast: Flashcards added!", "pop"}));
    EXPECT_EQ(done, 1);
}

// The same failures as in the job tests, now through the whole run: the service is told to fail
// the upload's job in a given way, and the screen must show the matching text.
TEST_F(AiGenerationRunTest, EachCodeEndsInItsMessage) {
    const AppLocalizations &l = *AppLocalizations::current();
    struct Case {
        const char *rule;
        QString text;
    } cases[] = {
        {"job:NO_CARDS", l.aiErrNoCards()},
        {"job:NO_CARDS_AT_LEVEL", l.aiErrNoCardsAtLevel()},
        {"job:ALL_IN_DECK", l.aiErrAllInDeck()},
        {"job:AI_BUSY", l.aiErrBusy()},
        {"job:AI_FILE_BUSY", l.aiErrBusy()},
        {"job:FILE_UNREADABLE", l.aiErrUnreadable()},
        {"job:TOO_SLOW", l.aiErrTooSlow()},
        {"job:AI_FAILED", l.aiErrFailed()},
        {"job:JOB_INTERRUPTED", l.aiErrInterrupted()},
        {"job:NO_CONTENT", l.aiErrNoContent()},
        {"job:MEDIA_UNREADABLE", l.aiErrMedia()},
        {"job:TOO_MANY_PARTS", l.aiErrTooManyParts()},
        {"job:PDF_TOO_MANY_PAGES", l.aiErrPdfPages(120, 100)},
        {"job:DOCUMENT_TOO_LONG", l.aiErrDocLong(30000)},
        {"job:lost", l.aiErrJobLost()},
    };
    for (const Case &c : cases) {
        server->services().faults.set({*qserver::parseFaultRule(std::string("POST /v1/card/ai/file ") + c.rule)});
        // Emptied for each row, otherwise the count of "pop" below would add up over the runs.
        log.clear();
        run(textInput());
        EXPECT_EQ(log.last(), "error: " + c.text) << c.rule;
        // One pop only: unlike after a success, the page itself stays open behind the error.
        EXPECT_EQ(log.count("pop"), 1) << c.rule << ": the generating dialog closes";
    }
    // After all the failed runs the deck is still empty and nobody was told of a success.
    EXPECT_TRUE(localFronts().isEmpty());
    EXPECT_EQ(done, 0);
}

// Walks an allowance of three units down to nothing. The first long text takes two and leaves one,
// so the second, which needs two, gets the long-file dialog. A short text then uses the last unit,
// and the one after it meets the quota dialog.
TEST_F(AiGenerationRunTest, ALongFileWithTooFewUnitsLeftGetsTheLongFileDialog) {
    weeklyFiles = 3;
    // Makes the new allowance take effect. The server may come back on another port, so the
    // address is set again and the session taken anew.
    restart();
    qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString("http://127.0.0.1:" + std::to_string(server->port())));
    useSessionOf("ada@example.com");
    std::string words;
    // 2,500 sentences of eight words, 20,000 in all.
    for (int i = 0; i < 2500; ++i) words += "Cells copy their genetic material before dividing again. ";
    run(textInput(words));  // two units of three
    log.clear();
    run(textInput(words + " And one more sentence to make it new for this deck here."));
    EXPECT_EQ(log, QStringList({"generating", "pop", "long file 2, 1 left"}));
    log.clear();
    run(textInput(kText));
    run(textInput(kText));
    EXPECT_EQ(log.last(), "limit week") << "with none left, the quota dialog";
}

// Storing the cards belongs to the run and not to the screen, so both cards arrive. Everything
// that needs the screen is left out, and the caller's onDone is not called either.
TEST_F(AiGenerationRunTest, ARunWhoseScreenWentStillStoresItsCards) {
    run(textInput(), true);
    EXPECT_EQ(log, QStringList({"generating"})) << "nothing shown once the screen went";
    EXPECT_EQ(localFronts().size(), 2);
    EXPECT_EQ(done, 0);
}

}  // namespace
}  // namespace quillory::test
