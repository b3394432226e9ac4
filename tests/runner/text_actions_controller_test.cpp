// The runner's end of "quillory/text_actions" against a fake App: the length
// checks, readiness, stale answers, "clear", saving and opening the app().
#include "text_actions/text_actions_controller.h"

#include <gtest/gtest.h>

#include <QSettings>

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "runner/text_actions_fakes.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "text_actions/text_actions_model.h"
#include "text_actions/text_actions_panel_controller.h"
#include "text_actions/text_actions_settings.h"

namespace quillory::test {
namespace {

using runner::TextActionsController;
using Phase = runner::TextActionsModel::Phase;

// Builds a call's argument map. A key given twice keeps its last value, since insert() replaces.
QVariantMap args(std::initializer_list<std::pair<QString, QVariant>> entries) {
    QVariantMap out;
    for (const auto &[k, v] : entries) out.insert(k, v);
    return out;
}

// Runs a real controller between two ends that the test holds. The fake answers what the
// controller sends, and fromApp() plays the UI program calling in. The controller begins not
// ready, so a test that expects a call to go out must call ready() itself.
class TextActionsControllerTest : public AppTest {
protected:
    // The order matters: the fake has to be registered before the controller can send anything,
    // and attach() comes last, once the pointer and showMainWindow hooks are set.
    void SetUp() override {
        AppTest::SetUp();
        // After the base's set-up, which clears every channel's handler.
        fake.emplace();
        // An INI file in the test's own config directory, so pins and other stored values come
        // from a known place.
        store = std::make_unique<QSettings>(configDir() + QStringLiteral("/runner.ini"), QSettings::IniFormat);
        controller = std::make_unique<TextActionsController>(clock(), *store, BinaryMessenger::instance(),
                                                             BinaryMessenger::appSide());
        // A fixed pointer position and a counter stand in for the desktop, so no test depends on
        // the real cursor or a real window.
        controller->pointer = [] { return QPoint(640, 360); };
        controller->showMainWindow = [this] { ++mainWindowShown; };
        controller->attach();
    }
    // Takes things down in the reverse order of use. The controller goes first because it was
    // handed the store by reference. Started work is settled while the fake still exists, because
    // a call arriving there runs on a plain pointer to it.
    void TearDown() override {
        controller.reset();
        MethodChannel(channels::kTextActions).clearMethodCallHandler();
        settleStartedWork();
        fake.reset();
        store.reset();
        AppTest::TearDown();
    }
    // A call of the UI program to the runner.
    static QVariant fromApp(const QString &method, const QVariant &arguments = {}) {
        // Waits for the answer and lets an error come out as an exception, which the test of an
        // unknown method relies on.
        return await(MethodChannel(channels::kTextActions).invokeMethod(method, arguments));
    }
    // Tells the controller that the App can take calls. Whatever was waiting is then started, so a
    // test with waiting calls has to settle before it looks at the fake.
    void ready() { fromApp(QStringLiteral("ready")); }
    runner::TextActionsModel &model() { return controller->panel().model(); }
    // Settling lets a run that was sent reach the fake before the test looks. It does not wait for
    // a held answer, so the phase can still be loading on return.
    void start(const QString &action, const QString &text) {
        controller->start(action, text, QPoint(640, 360));
        settleStartedWork();
    }

    // Optional so that SetUp and TearDown can choose when it is registered and removed. app() may
    // only be used between the two.
    std::optional<FakeTextApp> fake;
    FakeTextApp &app() { return *fake; }
    std::unique_ptr<QSettings> store;
    std::unique_ptr<TextActionsController> controller;
    int mainWindowShown = 0;
};

// The limit depends on the action: 30000 for makeCards, 5000 for explain and makeCard. Each limit
// is tried at its edge, where the exact length still runs and one more unit fails.
TEST_F(TextActionsControllerTest, TheLengthChecksRunOrFailBeforeAnythingIsSent) {
    ready();
    // Repeated 5000 times this gives a size() of 10000, so it fails a limit of 5000. A check that
    // counted visible characters would let it through.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
    const struct Case {
        const char *name;
        QString action;
        QString text;
        const char *code;  // empty: it runs
        const char *message;
    } cases[] = {
        {"30000 units of makeCards run", "makeCards", QString(30000, u'a'), "", ""},
        {"30001 are too long", "makeCards", QString(30001, u'a'), "tooLong",
         "Too much text. Select up to 30000 characters."},
        {"5000 units of explain run", "explain", QString(5000, u'a'), "", ""},
        {"5001 are too long for explain", "explain", QString(5001, u'a'), "tooLong",
         "Too much text. Select up to 5000 characters."},
        {"5000 two-unit characters are too long for makeCard", "makeCard", emoji.repeated(5000), "tooLong",
         "Too much text. Select up to 5000 characters."},
        {"an empty text", "translate", QString(), "empty", "Select some text first"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one controller and one fake, so the calls of the previous case must go
        // or its run would be counted again.
        app().calls.clear();
        start(c.action, c.text);
        const auto runs = app().callsOf(QStringLiteral("run"));
        if (QLatin1String(c.code).isEmpty()) {
            // An ASSERT, because the lines below index the list.
            ASSERT_EQ(runs.size(), 1);
            // Compared with the controller's own counter and not with a literal, because the
            // earlier cases have already moved it on.
            EXPECT_EQ(runs[0]->arguments.value(QStringLiteral("id")).toLongLong(), controller->generation());
            EXPECT_EQ(runs[0]->arguments.value(QStringLiteral("action")).toString(), c.action);
            EXPECT_EQ(runs[0]->arguments.value(QStringLiteral("text")).toString().size(), c.text.size());
        } else {
            EXPECT_TRUE(runs.isEmpty());
            EXPECT_EQ(model().phase(), Phase::failed);
            EXPECT_EQ(model().failureCode(), QLatin1String(c.code));
            EXPECT_EQ(model().failureMessage(), QLatin1String(c.message));
            EXPECT_FALSE(model().failureTitle());
        }
        // The panel appears for a refused text too, otherwise nobody would see the message.
        EXPECT_TRUE(controller->panel().isShown());
    }
}

TEST_F(TextActionsControllerTest, AStartFromTheAppIsTrimmedAndOnlyTheFourActionsStart) {
    ready();
    // Only white space is left here, so trimming makes it empty and it fails like an empty
    // selection instead of being sent.
    EXPECT_TRUE(fromApp(QStringLiteral("start"),
                        args({{"action", QStringLiteral("translate")}, {"text", QStringLiteral("  \n ")}}))
                    .isNull());
    EXPECT_EQ(model().failureCode(), QLatin1String("empty"));
    EXPECT_TRUE(app().callsOf(QStringLiteral("run")).isEmpty());
    // The failure above stays in the model, so the phase could not show whether another start took
    // place. The generation can, since a start raises it.
    const qint64 before = controller->generation();
    // An unknown action, no arguments at all, and an action of the wrong type. Each is answered
    // with null and not with an error.
    for (const QVariant &arguments :
         {QVariant(args({{"action", QStringLiteral("settings")}, {"text", QStringLiteral("x")}})), QVariant(),
          QVariant(args({{"action", 3}, {"text", QStringLiteral("x")}}))})
        EXPECT_TRUE(fromApp(QStringLiteral("start"), arguments).isNull());
    EXPECT_EQ(controller->generation(), before) << "nothing started";
    EXPECT_EQ(fromApp(QStringLiteral("capabilities")).toMap().value(QStringLiteral("entryPoints")), true);
    // A method the controller does not know reaches the caller as an exception, unlike bad
    // arguments to a known one.
    EXPECT_THROW(fromApp(QStringLiteral("bogus")), MissingPluginException);
}

// Before the App is ready only the latest start is kept; the second replaces the first instead of
// queueing behind it.
TEST_F(TextActionsControllerTest, TwoStartsBeforeReadySendOnlyTheSecond) {
    start(QStringLiteral("explain"), QStringLiteral("first"));
    // The panel already shows loading although nothing could be sent yet.
    EXPECT_EQ(model().phase(), Phase::loading);
    start(QStringLiteral("explain"), QStringLiteral("second"));
    // Checks every method, not just run: explain does not ask for the settings either.
    EXPECT_TRUE(app().calls.isEmpty());
    ready();
    settleStartedWork();
    const auto runs = app().callsOf(QStringLiteral("run"));
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0]->arguments.value(QStringLiteral("text")).toString(), QLatin1String("second"));
    // The replaced start used up number 1, so the only run sent carries 2.
    EXPECT_EQ(runs[0]->arguments.value(QStringLiteral("id")).toLongLong(), 2);
}

TEST_F(TextActionsControllerTest, OnlyTheAnswerToTheNewestRunLands) {
    ready();
    // Must come before the starts, because the fake decides on arrival whether to hold a call.
    app().held.insert(QStringLiteral("run"));
    // A complete, valid answer, so its id is the only reason to drop it.
    const QVariantMap text = args({{"ok", true}, {"kind", QStringLiteral("text")}, {"text", QStringLiteral("old")}});
    start(QStringLiteral("explain"), QStringLiteral("one"));
    start(QStringLiteral("explain"), QStringLiteral("two"));
    // release() takes the oldest held call, so this answers run 1 while the controller is already
    // at 2.
    ASSERT_TRUE(app().release(QStringLiteral("run"), text));
    settleStartedWork();
    EXPECT_EQ(model().phase(), Phase::loading) << "the first run's answer is dropped";
    QVariantMap newer = text;
    newer.insert(QStringLiteral("text"), QStringLiteral("new"));
    ASSERT_TRUE(app().release(QStringLiteral("run"), newer));
    settleStartedWork();
    EXPECT_EQ(model().phase(), Phase::text);
    EXPECT_EQ(model().resultText(), QLatin1String("new"));
}

TEST_F(TextActionsControllerTest, AnAnswerAfterTheCloseOrAStaleOneChangesNothing) {
    ready();
    app().held.insert(QStringLiteral("run"));
    start(QStringLiteral("translate"), QStringLiteral("Hallo"));
    // Closing puts the model back to idle at once, without waiting for the run that is still out.
    controller->panel().hide();
    EXPECT_EQ(model().phase(), Phase::idle);
    // The call is still held after the close, so its answer really does arrive and has to be
    // ignored.
    ASSERT_TRUE(
        app().release(QStringLiteral("run"),
                      args({{"ok", true}, {"kind", QStringLiteral("text")}, {"text", QStringLiteral("Hello")}})));
    settleStartedWork();
    EXPECT_EQ(model().phase(), Phase::idle);
    EXPECT_FALSE(controller->panel().isShown());

    // Now the answer belongs to the current run but says it is stale. That is not shown as a
    // failure: the panel goes on loading and no code is set.
    start(QStringLiteral("translate"), QStringLiteral("Hallo"));
    ASSERT_TRUE(app().release(QStringLiteral("run"), args({{"ok", false}, {"code", QStringLiteral("stale")}})));
    settleStartedWork();
    EXPECT_EQ(model().phase(), Phase::loading);
    EXPECT_TRUE(model().failureCode().isEmpty());
}

TEST_F(TextActionsControllerTest, ClearWithCardsShownHidesResetsAndForgetsTheDecks) {
    ready();
    // Set before the start, since makeCards also loads the settings and the fake looks up its
    // answer when the call arrives.
    app().answers.insert(
        QStringLiteral("getSettings"),
        args({{"signedIn", true},
              {"explainLength", QStringLiteral("long")},
              {"boxUgid", QStringLiteral("d-1")},
              {"boxes", QVariantList{args({{"id", QStringLiteral("d-1")}, {"title", QStringLiteral("Bio")}})}}}));
    app().answers.insert(
        QStringLiteral("run"),
        args({{"ok", true},
              {"kind", QStringLiteral("cards")},
              {"cards", QVariantList{args({{"front", QStringLiteral("F")}, {"back", QStringLiteral("B")}})}}}));
    start(QStringLiteral("makeCards"), QStringLiteral("Cells divide."));
    // These checks make sure there is something to clear; without them the expectations below
    // could pass on a fresh controller.
    ASSERT_EQ(model().phase(), Phase::cards);
    ASSERT_TRUE(controller->settings().loaded());
    ASSERT_EQ(controller->settings().boxes().size(), 1);
    // Unsaved cards keep the panel open, yet "clear" hides it all the same.
    EXPECT_TRUE(model().keepsOpen());

    EXPECT_TRUE(fromApp(QStringLiteral("clear")).isNull());
    EXPECT_FALSE(controller->panel().isShown());
    EXPECT_EQ(model().phase(), Phase::idle);
    EXPECT_TRUE(model().drafts().isEmpty());
    // Everything from the account falls back to its starting value, for example explainLength from
    // "long" to "short".
    const runner::TextActionsSettings &s = controller->settings();
    EXPECT_FALSE(s.loaded());
    EXPECT_FALSE(s.signedIn());
    EXPECT_TRUE(s.boxes().isEmpty());
    EXPECT_TRUE(s.boxUgid().isEmpty());
    EXPECT_EQ(s.explainLength(), QLatin1String("short"));
    EXPECT_TRUE(controller->appReady()) << "the App stays ready";
}

// A refusal with the code "box" concerns the chosen deck, so the deck list is asked for again.
TEST_F(TextActionsControllerTest, ASaveRefusedForItsDeckShowsWhyAndReloadsTheSettings) {
    ready();
    app().answers.insert(QStringLiteral("getSettings"), args({{"signedIn", true}, {"boxUgid", QStringLiteral("d-1")}}));
    app().answers.insert(QStringLiteral("run"), args({{"ok", true},
                                                      {"kind", QStringLiteral("card")},
                                                      {"front", QStringLiteral("Q")},
                                                      {"back", QStringLiteral("A")}}));
    app().answers.insert(
        QStringLiteral("save"),
        args({{"ok", false}, {"code", QStringLiteral("box")}, {"message", QStringLiteral("Pick another one.")}}));
    start(QStringLiteral("makeCard"), QStringLiteral("Q and A"));
    ASSERT_TRUE(model().canSave());
    // Starting makeCard has already loaded the settings, so only the increase from here on belongs
    // to the refusal.
    const int loads = int(app().callsOf(QStringLiteral("getSettings")).size());
    model().save();
    settleStartedWork();
    const auto saves = app().callsOf(QStringLiteral("save"));
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0]->arguments.value(QStringLiteral("boxUgid")).toString(), QLatin1String("d-1"));
    EXPECT_EQ(model().saveError(), QStringLiteral("Pick another one."));
    // The card stays on show and saving ends, so the user can pick another deck and try again
    // without losing it.
    EXPECT_EQ(model().phase(), Phase::card);
    EXPECT_FALSE(model().saving());
    EXPECT_EQ(app().callsOf(QStringLiteral("getSettings")).size(), loads + 1);
}

TEST_F(TextActionsControllerTest, RequestsBeforeReadyWaitOnceEach) {
    controller->openApp(QStringLiteral("settings"));
    EXPECT_EQ(mainWindowShown, 1) << "the window comes forward at once";
    // Two loads before ready leave one wish, not two calls, so a single getSettings goes out
    // later.
    controller->settings().load();
    controller->settings().load();
    settleStartedWork();
    EXPECT_TRUE(app().calls.isEmpty());
    EXPECT_TRUE(controller->settingsWanted());
    ready();
    settleStartedWork();
    // methods() lists calls in order of arrival: the settings go first although openApp was asked
    // for earlier.
    EXPECT_EQ(app().methods(), (QStringList{QStringLiteral("getSettings"), QStringLiteral("openApp")}));
    EXPECT_EQ(app().calls.last()->arguments.value(QStringLiteral("section")).toString(), QLatin1String("settings"));
}

TEST_F(TextActionsControllerTest, TheLabelsReachThePanelAndNameItsTexts) {
    controller->setLabels({{QStringLiteral("taEmpty"), QStringLiteral("Nichts ausgewählt")}}, false,
                          QStringLiteral("de"));
    // No ready() is needed, because the empty text is refused before anything would be sent.
    start(QStringLiteral("explain"), QString());
    EXPECT_EQ(model().failureMessage(), QStringLiteral("Nichts ausgewählt"));
    EXPECT_EQ(model().lang(), QLatin1String("de"));
    EXPECT_EQ(model().title(), QLatin1String("Explain")) << "a key the table lacks keeps its English text";
    // The direction is taken over even when no language comes with it.
    controller->setLabels({}, true, std::nullopt);
    EXPECT_TRUE(model().rtl());
    EXPECT_EQ(model().lang(), QLatin1String("de")) << "no language keeps the last one";
}

}  // namespace
}  // namespace quillory::test
