/*
 * Drives the library's category and deck-list loading, and its reading aloud, with an in-memory
 * backend and a fake voice. Each server request is parked until the test answers or refuses it,
 * which lets a test look at the state while a load is open and answer overlapping loads out of
 * order. Results appear in a shared LibraryState, while the fake records what was stored. Tests
 * wait on the catalogue's counters of ended loads before checking either. The speech tests do the
 * same with a voice that goes on speaking until told to finish.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>
#include <QHash>
#include <deque>
#include <memory>

#include "core/media.h"
#include "features/library/library_catalogue.h"
#include "features/library/library_speech.h"
#include "services/api.service.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

// A request the test answers when it chooses.
struct Pending : QObject {
    Q_OBJECT
public:
    QString path;
    // Must be filled before answered is emitted, since the resumed request reads it without a
    // check.
    std::optional<Json> reply;
    bool fail = false;
    void answer(Json r) {
        reply = std::move(r);
        Q_EMIT answered();
    }
    void refuse() {
        // Set before the signal for the same reason: the waiting request looks at it as soon as it
        // resumes.
        fail = true;
        Q_EMIT answered();
    }
Q_SIGNALS:
    // A signal declared in a .cpp file needs its moc output included there, which is why the file
    // ends with an include of its own .moc.
    void answered();
};

// The REST service and the local copy, in memory.
struct FakeLibrary {
    // Oldest first. Ownership is shared, so a request that a test has taken off the queue stays
    // alive for the coroutine still waiting on it.
    std::deque<std::shared_ptr<Pending>> requests;
    QHash<QString, Json> trees;
    QHash<QString, Json> decks;  // code|category|subject
    QSet<QString> unreadable;    // codes, or deck keys, whose copy cannot be read
    // Logs each write in order, for example "tree es", so a test can also show that nothing was
    // stored.
    QStringList saved;

    static QString key(const QString &code, const QString &category, const QString &subject) {
        return code + QLatin1Char('|') + category + QLatin1Char('|') + subject;
    }

    // The closures hold a pointer to this object, so it has to outlive the catalogue that receives
    // them.
    LibraryBackend backend() {
        LibraryBackend b;
        // The path is taken by value because a coroutine keeps its own copy of such a parameter
        // across the suspension, whereas a reference could dangle by the time the test answers.
        b.request = [this](QString path) -> QCoro::Task<Json> {
            auto pending = std::make_shared<Pending>();
            pending->path = path;
            requests.push_back(pending);
            co_await qCoro(pending.get(), &Pending::answered);
            // Fails with the service's exception type, so the catalogue goes through its real
            // error path.
            if (pending->fail) throw ApiException(QStringLiteral("No internet connection"));
            co_return *pending->reply;
        };
        b.ensureTables = []() -> QCoro::Task<void> { co_return; };
        b.cachedTree = [this](QString code) -> QCoro::Task<Json> {
            // A throw here reaches the caller when it awaits the task. A language without a copy
            // is different: it gives an empty object.
            if (unreadable.contains(code)) throw std::runtime_error("subjects of a library category are not a list");
            co_return trees.value(code, Json::object());
        };
        b.saveTree = [this](QString code, Json tree) -> QCoro::Task<void> {
            saved << QStringLiteral("tree ") + code;
            trees.insert(code, tree);
            co_return;
        };
        b.cachedDecks = [this](QString code, QString category, QString subject) -> QCoro::Task<std::optional<Json>> {
            const QString k = key(code, category, subject);
            if (unreadable.contains(k)) throw std::runtime_error("not a list");
            // A list that was never saved gives no value, while one saved empty gives an empty
            // array, so tests can set up either case.
            if (!decks.contains(k)) co_return std::nullopt;
            co_return decks.value(k);
        };
        b.saveDecks = [this](QString code, QString category, QString subject, Json list) -> QCoro::Task<void> {
            saved << QStringLiteral("decks ") + key(code, category, subject);
            decks.insert(key(code, category, subject), list);
            co_return;
        };
        return b;
    }
    // Runs the event loop until a request arrives, and gives null if none comes in time. Taking
    // removes the request, so with two open loads the next call returns the second.
    std::shared_ptr<Pending> take() {
        waitUntil([this] { return !requests.empty(); });
        if (requests.empty()) return nullptr;
        auto p = requests.front();
        requests.pop_front();
        return p;
    }
};

// The envelope around a successful answer; the deck-list tests use it as well.
Json treeReply(Json data) {
    return {{"status", 200}, {"data", std::move(data)}};
}

class LibraryLoaders : public AppTest {
protected:
    FakeLibrary fake;
    LibraryState state;
    // Declared last, because it refers to the state and to the fake's closures and so must be
    // built after them and destroyed before them.
    LibraryCatalogue catalogue{state, fake.backend()};
};

TEST_F(LibraryLoaders, TheFreshTreeKeepsItsOrderAndLeavesOutEntriesThatAreNoLists) {
    catalogue.pickLanguage("English");
    EXPECT_TRUE(state.languageChosen);
    auto request = fake.take();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->path, "/v1/box/shared/library/category/list/en");
    EXPECT_TRUE(state.isLoadingCategories);
    // "Note" holds text and is dropped, while "Arts" stays because an empty list is still a list.
    // Both the screen and the stored copy get the filtered tree, in the reply's order.
    request->answer(treeReply(Json::parse(R"({"Sciences": ["Math", "Physics"], "Note": "text", "Arts": []})")));
    // The counter is the signal to wait for: it rises when a load ends, also after a refusal or a
    // reply that is not shown.
    ASSERT_TRUE(waitUntil([&] { return catalogue.categoryLoadsEnded() == 1; }));
    EXPECT_EQ(state.categoryNames(), QStringList({"Sciences", "Arts"}));
    EXPECT_EQ(state.subjectsOf("Sciences"), QStringList({"Math", "Physics"}));
    EXPECT_EQ(state.selectedCategory, "Sciences");
    EXPECT_FALSE(state.isLoadingCategories);
    EXPECT_EQ(fake.trees.value("en").dump(), R"({"Sciences":["Math","Physics"],"Arts":[]})");
}

TEST_F(LibraryLoaders, ACachedTreeShowsAtOnceAndKeepsItsPickWhenTheFreshOneArrives) {
    fake.trees.insert("fr", Json::parse(R"({"Langues": ["Anglais"], "Sciences": ["Maths"]})"));
    catalogue.pickLanguage("French");
    auto request = fake.take();
    ASSERT_TRUE(request);
    EXPECT_EQ(state.selectedCategory, "Langues") << "the cached tree is on screen before the answer";
    EXPECT_FALSE(state.isLoadingCategories);
    // Picked while the request is still open, so the fresh tree arrives after the user's choice
    // and must not reset it.
    catalogue.pickCategory("Sciences");
    request->answer(treeReply(Json::parse(R"({"Histoire": ["Rome"], "Langues": ["Anglais"]})")));
    ASSERT_TRUE(waitUntil([&] { return catalogue.categoryLoadsEnded() == 1; }));
    EXPECT_EQ(state.categoryNames(), QStringList({"Histoire", "Langues"}));
    EXPECT_EQ(state.selectedCategory, "Sciences") << "the pick stays, even where the fresh tree lacks it";
}

TEST_F(LibraryLoaders, AnEmptyAnswerEmptiesTheCopyAndAFailureLeavesItOnScreen) {
    catalogue.pickLanguage("Spanish");
    // An empty tree is a valid answer, so it is shown and stored, unlike the failed load and the
    // reply without data further down.
    fake.take()->answer(treeReply(Json::object()));
    ASSERT_TRUE(waitUntil([&] { return catalogue.categoryLoadsEnded() == 1; }));
    EXPECT_TRUE(state.categories.empty());
    EXPECT_FALSE(state.isLoadingCategories);
    EXPECT_EQ(fake.saved, QStringList({"tree es"}));

    fake.trees.insert("en", Json::parse(R"({"Sciences": ["Math"]})"));
    catalogue.pickLanguage("English");
    fake.take()->refuse();
    ASSERT_TRUE(waitUntil([&] { return catalogue.categoryLoadsEnded() == 2; }));
    EXPECT_EQ(state.categoryNames(), QStringList({"Sciences"}));
    // A reply without data ends the load and stores nothing.
    catalogue.pickLanguage("English");
    fake.take()->answer(Json{{"status", 200}});
    ASSERT_TRUE(waitUntil([&] { return catalogue.categoryLoadsEnded() == 3; }));
    EXPECT_EQ(state.categoryNames(), QStringList({"Sciences"}));
    EXPECT_FALSE(state.isLoadingCategories);
    // Still just the first write: neither the refusal nor the reply without data touched the
    // stored copy.
    EXPECT_EQ(fake.saved, QStringList({"tree es"}));
}

TEST_F(LibraryLoaders, AnUnreadableCopyCountsAsNoneAndTheServersTreeReplacesIt) {
    fake.unreadable.insert("en");
    catalogue.pickLanguage("English");
    auto request = fake.take();
    ASSERT_TRUE(request) << "the server is still asked";
    EXPECT_TRUE(state.isLoadingCategories);
    // Lifted before the answer, so that a read after the save would find the new copy.
    fake.unreadable.clear();
    request->answer(treeReply(Json::parse(R"({"Sciences": ["Math"]})")));
    ASSERT_TRUE(waitUntil([&] { return catalogue.categoryLoadsEnded() == 1; }));
    EXPECT_EQ(state.categoryNames(), QStringList({"Sciences"}));
    EXPECT_EQ(fake.saved, QStringList({"tree en"}));
}

// Two loads are open at once and answered in reverse order. The late English answer must leave the
// French screen alone, yet still be kept as the English copy.
TEST_F(LibraryLoaders, OnlyTheLatestPickIsShownAndEachAnswerIsStoredUnderItsOwnLanguage) {
    catalogue.pickLanguage("English");
    auto english = fake.take();
    catalogue.pickLanguage("French");
    auto french = fake.take();
    ASSERT_TRUE(english && french);
    french->answer(treeReply(Json::parse(R"({"Langues": ["Anglais"]})")));
    ASSERT_TRUE(waitUntil([&] { return catalogue.categoryLoadsEnded() == 1; }));
    english->answer(treeReply(Json::parse(R"({"Sciences": ["Math"]})")));
    ASSERT_TRUE(waitUntil([&] { return catalogue.categoryLoadsEnded() == 2; }));
    EXPECT_EQ(state.categoryNames(), QStringList({"Langues"})) << "the older answer is not shown";
    EXPECT_EQ(state.selectedCategory, "Langues");
    EXPECT_EQ(fake.trees.value("en").dump(), R"({"Sciences":["Math"]})");
    EXPECT_EQ(fake.trees.value("fr").dump(), R"({"Langues":["Anglais"]})");
}

TEST_F(LibraryLoaders, DeckListsFollowTheLatestSubjectAndAreStoredUnderTheirOwnPicks) {
    // Language and categories are set by hand instead of through pickLanguage, so no category
    // request gets into the queue ahead of the deck lists.
    state.selectedLanguage = "English";
    state.categories = Json::parse(R"({"Languages": ["Spanish 101", "French"], "Sciences": ["Math"]})");
    catalogue.pickCategory("Languages");
    catalogue.pickSubject("Spanish 101");
    auto spanish = fake.take();
    ASSERT_TRUE(spanish);
    EXPECT_EQ(spanish->path, "/v1/box/shared/list/en/Languages/Spanish%20101/200");
    EXPECT_TRUE(state.showBoxList);
    EXPECT_TRUE(state.isLoadingBoxes);
    catalogue.pickCategory("Sciences");
    catalogue.pickSubject("Math");
    auto math = fake.take();
    math->answer(treeReply(Json::parse(R"([{"box_ugid": "m"}])")));
    ASSERT_TRUE(waitUntil([&] { return catalogue.boxLoadsEnded() == 1; }));
    // Answered after the user has moved on to Math. The list belongs to the picks made when it was
    // requested, so it is stored under "Spanish 101" and not shown.
    spanish->answer(treeReply(Json::parse(R"([{"box_ugid": "s"}])")));
    ASSERT_TRUE(waitUntil([&] { return catalogue.boxLoadsEnded() == 2; }));
    EXPECT_EQ(state.sharedBoxes.dump(), R"([{"box_ugid":"m"}])");
    EXPECT_EQ(fake.decks.value(FakeLibrary::key("en", "Languages", "Spanish 101")).dump(), R"([{"box_ugid":"s"}])");
    EXPECT_EQ(fake.decks.value(FakeLibrary::key("en", "Sciences", "Math")).dump(), R"([{"box_ugid":"m"}])");

    // Closing and picking again shows the copy at once, then the server's list.
    catalogue.closeBoxList();
    EXPECT_FALSE(state.showBoxList);
    EXPECT_TRUE(state.selectedSubject.isEmpty());
    // The category need not be picked again: closing clears the subject and leaves "Sciences"
    // selected.
    catalogue.pickSubject("Math");
    auto again = fake.take();
    EXPECT_EQ(state.sharedBoxes.dump(), R"([{"box_ugid":"m"}])");
    EXPECT_FALSE(state.isLoadingBoxes);
    again->answer(treeReply(Json::array()));
    ASSERT_TRUE(waitUntil([&] { return catalogue.boxLoadsEnded() == 3; }));
    EXPECT_TRUE(state.sharedBoxes.empty()) << "an empty answer is shown and stored";
    EXPECT_EQ(fake.decks.value(FakeLibrary::key("en", "Sciences", "Math")).dump(), "[]");
}

// A cached empty list is treated as missing, so the loading flag stays up. An empty answer from
// the server counts as a result, as the test above shows.
TEST_F(LibraryLoaders, AnEmptyOrUnreadableCachedListIsNoCopy) {
    state.selectedLanguage = "English";
    state.selectedCategory = "Sciences";
    fake.decks.insert(FakeLibrary::key("en", "Sciences", "Math"), Json::array());
    fake.unreadable.insert(FakeLibrary::key("en", "Sciences", "Physics"));
    for (const char *subject : {"Math", "Physics"}) {
        // The counter runs on across both subjects, so each round waits for one more than it
        // found.
        const int ended = catalogue.boxLoadsEnded();
        catalogue.pickSubject(subject);
        auto request = fake.take();
        ASSERT_TRUE(request) << subject;
        EXPECT_TRUE(state.isLoadingBoxes) << subject << ": the flag stays up until the server answers";
        request->answer(treeReply(Json::parse(R"([{"box_ugid": "x"}])")));
        ASSERT_TRUE(waitUntil([&] { return catalogue.boxLoadsEnded() == ended + 1; }));
        EXPECT_EQ(state.sharedBoxes.size(), 1u) << subject;
    }
}

TEST_F(LibraryLoaders, GermanCannotBePicked) {
    catalogue.pickLanguage("German");
    EXPECT_FALSE(state.languageChosen);
    // The queue can be checked without waiting because languageChosen already shows that the pick
    // was turned down.
    EXPECT_TRUE(fake.requests.empty());
}

// Speaks until told it has finished.
class FakeVoice : public TtsEngine {
public:
    bool available = true;
    QStringList said, locales;
    // The starting value differs from the expected 1.0 and 0.0, so a setter that was not called
    // shows up in the checks.
    double volume = -5, rate = -5, pitch = -5;
    bool isAvailable(QString *reason) const override {
        if (!available && reason) *reason = "none";
        return available;
    }
    void setVolume(double v) override { volume = v; }
    void setRate(double v) override { rate = v; }
    void setPitch(double v) override { pitch = v; }
    QStringList languages() const override { return {}; }
    // Accepts any locale and records it, so the tests see what was asked for.
    bool setLanguage(const QString &locale, QString *) override {
        locales << locale;
        return true;
    }
    void say(const QString &text) override {
        said << text;
        set(State::Speaking);
    }
    // Reports Ready just as finish() does. When one text replaces another, the speech code
    // therefore has to tell the stopped one's end from the new one's.
    void stop() override {
        if (_state == State::Speaking) set(State::Ready);
    }
    State state() const override { return _state; }
    QString errorString() const override { return {}; }
    void finish() { set(State::Ready); }

private:
    void set(State s) {
        // Stored before the signal, so that a listener asking for the state sees the new one.
        _state = s;
        Q_EMIT stateChanged(s);
    }
    State _state = State::Ready;
};

TEST(LibrarySpeechRules, LanguageSubjectsAndTheirLocales) {
    // Either name is enough: "Math" counts under "Languages", and "Spanish 101" counts under
    // "Sciences". Part of a word will do in the category, as "Lang arts" shows.
    const std::tuple<const char *, const char *, bool> subjects[] = {
        {"Math", "Languages", true},  {"Spanish 101", "Sciences", true}, {"Math", "Sciences", false},
        {"فارسی پایه", "علوم", true}, {"Hindi basics", "Other", true},   {"Biology", "Lang arts", true},
    };
    for (const auto &[subject, category, speech] : subjects)
        EXPECT_EQ(library_speech::isLanguageSubject(QString::fromUtf8(subject), QString::fromUtf8(category)), speech)
            << subject;
    // A language is found by its English name or its own, also inside a longer text. Subjects that
    // name no language, and the empty one, get en-US.
    const std::pair<const char *, const char *> locales[] = {
        {"Español básico", "es-ES"}, {"Math", "en-US"}, {"german", "de-DE"}, {"farsi", "fa-IR"},
        {"Deutsch", "de-DE"},        {"", "en-US"},     {"русский", "ru-RU"}};
    for (const auto &[key, locale] : locales)
        EXPECT_EQ(library_speech::localeFor(QString::fromUtf8(key)), locale) << key;
    // Tags and formulas are cut out but the spaces around them stay, hence the two double spaces
    // in "hola  y  z". The doubled backslashes are JSON escapes for \[ and \].
    EXPECT_EQ(library_speech::spokenText(R"({"text":"<b>hola</b> \\[x\\] y $a$ z"})"), "hola  y  z");
    EXPECT_EQ(library_speech::spokenText("plain $x$"), "plain ");
    EXPECT_EQ(library_speech::spokenText(R"({"image":"a"})"), R"({"image":"a"})") << "no text: the side itself";
}

class LibrarySpeaking : public AppTest {
protected:
    LibraryState state;
    // The speech object owns the engine, so this pointer is good for as long as that object lives,
    // and null until the factory has run.
    FakeVoice *voice = nullptr;
    std::unique_ptr<LibrarySpeech> speech;
    void make(bool available) {
        speech = std::make_unique<LibrarySpeech>(state, [this, available] {
            auto engine = std::make_unique<FakeVoice>();
            engine->available = available;
            // Kept before ownership passes to the speech object on return.
            voice = engine.get();
            return engine;
        });
        // The tests read the voice right after make(), so the factory has to have run by the time
        // init() ends.
        await(speech->init());
    }
};

// Follows the key of the front being read: card_0_top, then card_1_top on a switch, then none when
// the same front is pressed again. The last part lets an utterance end by itself.
TEST_F(LibrarySpeaking, AFrontIsReadStoppedOrSwitchedAndItsEndClearsTheKey) {
    make(true);
    EXPECT_EQ(voice->volume, 1.0);
    EXPECT_EQ(voice->rate, 0.0) << "the engine's normal rate";
    EXPECT_EQ(voice->pitch, 0.0);
    await(speech->speak(R"({"text":"hola"})", "card_0_top", "spanish"));
    EXPECT_EQ(state.speakingText, QString("card_0_top"));
    EXPECT_EQ(voice->said, QStringList({"hola"}));
    EXPECT_EQ(voice->locales, QStringList({"es-ES"}));
    // Another front takes over; the stopped one's end does not clear it.
    await(speech->speak(R"({"text":"adiós"})", "card_1_top", "spanish"));
    EXPECT_EQ(state.speakingText, QString("card_1_top"));
    // The same front again stops it.
    await(speech->speak(R"({"text":"adiós"})", "card_1_top", "spanish"));
    EXPECT_FALSE(state.speakingText);
    await(speech->speak("plain", "card_2_top", "math"));
    voice->finish();
    EXPECT_FALSE(state.speakingText) << "the end of the utterance clears the key";
    EXPECT_EQ(voice->locales.last(), "en-US");
}

TEST_F(LibrarySpeaking, WithoutAVoiceNothingIsRead) {
    // The engine is still created, it just reports itself unavailable, so the fake can be asked
    // below whether it was told to say anything.
    make(false);
    await(speech->speak(R"({"text":"hola"})", "card_0_top", "spanish"));
    EXPECT_FALSE(state.speakingText);
    EXPECT_TRUE(voice->said.isEmpty());
}

}  // namespace
}  // namespace quillory::test

#include "library_loaders_test.moc"
