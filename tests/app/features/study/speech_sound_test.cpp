/*
 * Tests speech and sound effects for the study screen. The speech tests mostly use a fake engine
 * that records what it is told and ends an utterance only when the test says so, which makes the
 * time in between observable; one test uses the platform's engine. Both utility classes keep their
 * state statically, so each test sets them up itself and has to dispose of them before the objects
 * they use go away. Coroutines that wait for speech are started detached and then given time to
 * settle.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "app/features/study/test_tts_engines.h"
#include "app_context.h"
#include "features/study/tts_utils.h"
#include "features/study/ui/audio_utils.h"
#include "services/preferences.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

class SpeechTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        owned = std::make_unique<FakeTtsEngine>();
        engine = owned.get();
    }
    void TearDown() override {
        // Must come before the engine is released, because the static speech state was set up with
        // a reference to it.
        TtsUtils::dispose();
        owned.reset();
        AppTest::TearDown();
    }
    std::unique_ptr<FakeTtsEngine> owned;
    FakeTtsEngine *engine = nullptr;
};

// A rate and pitch of 0 mean normal in Qt's speech API, where both run from -1 to 1, so 0 is
// neither silent nor stopped.
TEST_F(SpeechTest, SetUpUsesTheNormalRateAndPitchOfTheEngine) {
    int changes = 0;
    const std::function<void()> counted = [&] { ++changes; };
    await(TtsUtils::initTts(*engine, counted));
    EXPECT_EQ(engine->volume, 1.0);
    EXPECT_EQ(engine->rate, 0.0);
    EXPECT_EQ(engine->pitch, 0.0);

    bool done = false;
    auto speaking = [&]() -> QCoro::Task<void> {
        co_await TtsUtils::speakText(R"({"text":"Hallo"})", "German", [] {});
        done = true;
    };
    // Awaiting here would never return, since the speech ends only through finish() further down.
    // The coroutine is started detached and inspected while it waits.
    detach(speaking(), nullptr, "speak");
    settleStartedWork();
    EXPECT_TRUE(TtsUtils::isSpeaking());
    EXPECT_FALSE(done);
    engine->finish();
    settleStartedWork();
    EXPECT_TRUE(done);
    EXPECT_FALSE(TtsUtils::isSpeaking());
    EXPECT_EQ(changes, 1);  // the completion handler told the session
}

TEST_F(SpeechTest, SpeaksTheSideTextInTheSubjectsLocale) {
    await(TtsUtils::initTts(*engine, {}));
    const struct {
        const char *side;
        const char *subject;
        const char *said;  // nullptr: nothing
        const char *locale;
    } cases[] = {
        {R"({"text":"<b>Hund</b>"})", "german", "Hund", "de-DE"},
        {R"({"text":"mae govannen"})", "Elvish", "mae govannen", "en-US"},
        {R"({"text":"x"})", "klingon", "x", "en-US"},
        {R"({"text":"","images":["r1"]})", "english", nullptr, nullptr},
        {"", "english", nullptr, nullptr},
        {"not json", "english", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        // The fake collects entries over all cases, so its lists are cleared to compare only this
        // one.
        engine->said.clear();
        engine->locales.clear();
        int calls = 0;
        bool done = false;
        auto speaking = [&]() -> QCoro::Task<void> {
            co_await TtsUtils::speakText(QString::fromUtf8(c.side), c.subject, [&] { ++calls; });
            done = true;
        };
        detach(speaking(), nullptr, "speak");
        settleStartedWork();
        // With nothing to say, the coroutine must end by itself; waiting for an engine that was
        // never started would block it for good.
        if (!c.said) {
            EXPECT_TRUE(done) << c.side;
            EXPECT_TRUE(engine->said.isEmpty()) << c.side;
            EXPECT_FALSE(TtsUtils::isSpeaking()) << c.side;
            continue;
        }
        EXPECT_EQ(engine->said, QStringList{QString::fromUtf8(c.said)}) << c.side;
        EXPECT_EQ(engine->locales, QStringList{c.locale}) << c.side;
        engine->finish();
        settleStartedWork();
        EXPECT_TRUE(done) << c.side;
        EXPECT_EQ(calls, 2) << c.side;  // started, ended
    }
    // A side with only an image leaves the button as it was.
    int calls = 0;
    await(TtsUtils::speakText(R"({"images":["r1"]})", "english", [&] { ++calls; }));
    EXPECT_EQ(calls, 0);
}

TEST_F(SpeechTest, ASecondPressStopsTheSpeechAndStartsNothing) {
    await(TtsUtils::initTts(*engine, {}));
    bool firstDone = false;
    auto first = [&]() -> QCoro::Task<void> {
        co_await TtsUtils::speakText(R"({"text":"one"})", "english", [] {});
        firstDone = true;
    };
    detach(first(), nullptr, "speak");
    settleStartedWork();
    ASSERT_TRUE(TtsUtils::isSpeaking());
    // This call can be awaited directly: it finds speech running, stops it and returns without
    // speaking "two". The stop must also release the first caller, which is still waiting for its
    // end.
    await(TtsUtils::speakText(R"({"text":"two"})", "english", [] {}));
    settleStartedWork();
    EXPECT_FALSE(TtsUtils::isSpeaking());
    EXPECT_TRUE(firstDone);
    EXPECT_EQ(engine->said, QStringList{"one"});
    EXPECT_GE(engine->stops, 1);
}

TEST_F(SpeechTest, SubjectTableAndAMissingEngine) {
    EXPECT_EQ(TtsUtils::supportedLanguages().size(), 16);
    EXPECT_TRUE(TtsUtils::isLanguageSupported("Elvish"));
    EXPECT_FALSE(TtsUtils::isLanguageSupported("math"));
    // The lookup ignores case, as the capitals here show.
    EXPECT_EQ(TtsUtils::localeFor("NORSK"), "no-NO");
    engine->available = false;
    int changes = 0;
    const std::function<void()> counted = [&] { ++changes; };
    await(TtsUtils::initTts(*engine, counted));  // quietly, no throw
    // A completed set-up writes 1.0, as the first test shows, so this other value proves that
    // set-up gave up before it touched the engine.
    EXPECT_EQ(engine->volume, -5);
}

// Once with the platform's engine (flite needs no daemon): a short word is
// spoken to its end, or set-up fails quietly where no engine is installed.
TEST(SpeechEngine, ThePlatformEngineSpeaksToTheEnd) {
    const std::unique_ptr<TtsEngine> engine = makeSystemTtsEngine(QStringLiteral("flite"));
    QString reason;
    if (!engine->isAvailable(&reason)) {
        // Even without a usable engine, set-up has to return normally, so it is run once before
        // the test is skipped.
        await(TtsUtils::initTts(*engine, {}));
        TtsUtils::dispose();
        GTEST_SKIP() << "no text-to-speech engine: " << reason.toStdString();
    }
    await(TtsUtils::initTts(*engine, {}));
    await(TtsUtils::speakText(R"({"text":"yes"})", "english", [] {}));
    EXPECT_FALSE(TtsUtils::isSpeaking());
    // The engine is a local object, so the static state is disposed of before it is destroyed at
    // the end of the test.
    TtsUtils::dispose();
}

class SoundTest : public AppTest {
protected:
    void TearDown() override {
        AudioUtils::dispose();
        // This may be the process's last test: it must not end while Qt
        // still reads a sound.
        EXPECT_TRUE(waitUntil([] { return !AudioUtils::loading(); }, std::chrono::seconds(10)));
        AppTest::TearDown();
    }
};

TEST_F(SoundTest, WithoutSoundTheImpactsStay) {
    // Runs with sound on and off, because the vibration feedback must be identical in both; the
    // players are also created either way.
    for (const bool enabled : {true, false}) {
        preferences().setBool("sound_enabled", enabled);
        QStringList told;
        const AudioUtils::Listener listener = [&](const QString &what) { told << what; };
        await(AudioUtils::initSoundPlayer(preferences(), listener));
        EXPECT_EQ(AudioUtils::soundEnabled(), enabled);
        for (const QString &asset : AudioUtils::soundAssets())
            EXPECT_TRUE(AudioUtils::hasPlayer(asset)) << asset.toStdString();
        QWidget screen;
        await(AudioUtils::playCorrectSound(&screen, "Start", false));
        await(AudioUtils::playIncorrectSound(&screen, "Start", false));
        // Playing the completion sequence involves waits on this clock. With auto-advance they
        // pass without real time and without the test moving the clock.
        clock().setAutoAdvance(true);
        await(AudioUtils::playCompletionSound(clock()));
        // The listener hears about sounds and impacts in one stream, so the impacts are picked out
        // before their exact order is compared.
        QStringList impacts;
        for (const QString &what : told)
            if (what.startsWith("impact:")) impacts << what;
        EXPECT_EQ(impacts, QStringList({"impact:light", "impact:medium", "impact:heavy", "impact:medium",
                                        "impact:light", "impact:heavy", "impact:medium"}))
            << enabled;
        const bool anySound =
            std::any_of(told.begin(), told.end(), [](const QString &w) { return w.startsWith("sound:"); });
        if (!enabled) {
            EXPECT_FALSE(anySound);
        }
        // Disposing inside the loop lets the next pass set up from nothing, and happens while the
        // list and the widget of this pass still exist.
        AudioUtils::dispose();
        EXPECT_FALSE(AudioUtils::hasPlayer("sounds/correct.wav"));
    }
}

}  // namespace
}  // namespace quillory::test
