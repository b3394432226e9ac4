// The text-actions panel's model and the settings mirror, on their own.
#include "text_actions/text_actions_model.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QSettings>
#include <QSignalSpy>

#include "support/app_test.h"
#include "support/manual_clock.h"
#include "text_actions/text_actions_settings.h"

namespace quillory::test {
namespace {

using runner::TextActionsModel;
using runner::TextActionsSettings;
using Phase = TextActionsModel::Phase;

// Builds an answer as the App would send it; also used to compare arguments.
QVariantMap reply(std::initializer_list<std::pair<QString, QVariant>> entries) {
    QVariantMap out;
    for (const auto &[k, v] : entries) out.insert(k, v);
    return out;
}

// The settings with their requests kept for the test to answer.
class TextActionsSettingsTest : public AppTest {
protected:
    // Keeps the completion along with the request, so a test can answer late, out of order or not
    // at all.
    struct Sent {
        QString method;
        QVariantMap arguments;
        TextActionsSettings::Completion done;
    };
    void SetUp() override {
        AppTest::SetUp();
        settings.send = [this](const QString &method, const QVariantMap &arguments,
                               TextActionsSettings::Completion done) {
            sent << Sent{method, arguments, std::move(done)};
        };
    }
    TextActionsSettings settings;
    QList<Sent> sent;
};

TEST_F(TextActionsSettingsTest, OnlyTheAnswerToTheNewestRequestIsTaken) {
    // This is sent[0], and the change on the next line is sent[1]. Both are open at the same time.
    settings.load();
    settings.setExplainLength(QStringLiteral("long"));
    EXPECT_EQ(settings.explainLength(), QLatin1String("long")) << "shown at once";
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].method, QLatin1String("setSettings"));
    // Only the changed key is sent, not the whole set of settings.
    EXPECT_EQ(sent[1].arguments, reply({{"explainLength", QStringLiteral("long")}}));
    // Taking this answer would turn the user's fresh "long" back into "short". It is dropped
    // whole, so loaded() stays false as well.
    sent[0].done(reply({{"explainLength", QStringLiteral("short")}, {"signedIn", true}}));
    EXPECT_EQ(settings.explainLength(), QLatin1String("long")) << "the older getSettings answer is dropped";
    EXPECT_FALSE(settings.loaded());
    sent[1].done(reply({{"explainLength", QStringLiteral("long")}, {"signedIn", true}}));
    EXPECT_TRUE(settings.loaded());
    EXPECT_TRUE(settings.signedIn());

    // reset() must also outdate the request in flight, or the old account's data would come back
    // after it was cleared.
    settings.load();
    settings.reset();
    sent.last().done(reply({{"signedIn", true}}));
    EXPECT_FALSE(settings.loaded()) << "an answer in flight at the reset is dropped";
}

TEST_F(TextActionsSettingsTest, AnAnswerFallsBackPerKey) {
    settings.setTargetLang(QStringLiteral("de"));
    // No answer at all is different from an answer with missing keys: it changes nothing and does
    // not count as loaded.
    sent.last().done(std::nullopt);
    EXPECT_EQ(settings.targetLang(), QLatin1String("de")) << "no answer keeps the local value";
    EXPECT_FALSE(settings.loaded());
    // The cases run in order on one settings object and build on each other. The "fr" of the first
    // is still expected in the other two, because a missing or wrongly typed targetLang keeps the
    // value in place. The other keys do not keep theirs: explainLength goes back to "short",
    // boxUgid to empty and boxes to an empty list. "LONG" counts as unknown because the comparison
    // respects case. In the last case a box without a title shows its id, while one without an id
    // and an entry that is no map are left out.
    const struct Case {
        const char *name;
        QVariantMap reply;
        const char *targetLang;
        const char *explainLength;
        const char *boxUgid;
        QList<TextActionsSettings::Option> boxes;
    } cases[] = {
        {"a full answer",
         reply({{"targetLang", QStringLiteral("fr")},
                {"explainLength", QStringLiteral("long")},
                {"boxUgid", QStringLiteral("a1")},
                {"boxes", QVariantList{reply({{"id", QStringLiteral("a1")}, {"title", QStringLiteral("Bio")}})}}}),
         "fr",
         "long",
         "a1",
         {{"a1", "Bio"}}},
        {"odd values",
         reply({{"explainLength", QStringLiteral("LONG")}, {"targetLang", 4}, {"boxUgid", 7}}),
         "fr",
         "short",
         "",
         {}},
        {"boxes without a title or an id",
         reply({{"explainLength", 1},
                {"boxes", QVariantList{reply({{"id", QStringLiteral("a1")}}), reply({{"title", QStringLiteral("x")}}),
                                       QStringLiteral("x")}}}),
         "fr",
         "short",
         "",
         {{"a1", "a1"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings.load();
        sent.last().done(c.reply);
        EXPECT_TRUE(settings.loaded());
        EXPECT_EQ(settings.targetLang(), QLatin1String(c.targetLang));
        EXPECT_EQ(settings.explainLength(), QLatin1String(c.explainLength));
        EXPECT_EQ(settings.boxUgid(), QLatin1String(c.boxUgid));
        EXPECT_EQ(settings.boxes(), c.boxes);
    }
}

// The model with settings that answer at once, so a deck is known as soon as a card action begins.
class TextActionsModelTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        store = std::make_unique<QSettings>(configDir() + QStringLiteral("/runner.ini"), QSettings::IniFormat);
        model = std::make_unique<TextActionsModel>(settings, clock(), *store);
        // Each request gets the same deck, "d-1", which later turns up as the box of a save. The
        // completion is tested first because a request may come without one.
        settings.send = [this](const QString &method, const QVariantMap &, TextActionsSettings::Completion done) {
            settingsAsked << method;
            if (done) done(reply({{"boxUgid", QStringLiteral("d-1")}}));
        };
        // Only records the save. The model therefore stays in saving until the test hands it a
        // result through applySave().
        model->onSave = [this](const QString &box, const QVariantList &cards) { saved << std::pair{box, cards}; };
    }
    // The model goes before the store it was given by reference. The settings are a member
    // declared ahead of it and outlive it too.
    void TearDown() override {
        model.reset();
        store.reset();
        AppTest::TearDown();
    }
    TextActionsSettings settings;
    std::unique_ptr<QSettings> store;
    std::unique_ptr<TextActionsModel> model;
    QStringList settingsAsked;
    QList<std::pair<QString, QVariantList>> saved;
};

// Covers how an answer picks the phase: ok with a known kind shows the result, and nearly
// everything else fails. The code "stale" is the exception and leaves the phase alone.
TEST_F(TextActionsModelTest, ARunAnswerBecomesItsPhase) {
    // Shown when the answer brings no message of its own, as in the "quota" case, which keeps its
    // code but gets this text.
    const QString fallback = QStringLiteral("An error occurred");
    const struct Case {
        const char *name;
        const char *action;
        std::optional<QVariantMap> reply;
        Phase phase;
        const char *code;
        const char *message;
        bool canSave;
    } cases[] = {
        {"no answer", "explain", std::nullopt, Phase::failed, "failed", "An error occurred", false},
        {"a card", "makeCard",
         reply({{"ok", true},
                {"kind", QStringLiteral("card")},
                {"front", QStringLiteral("Q")},
                {"back", QStringLiteral("A")}}),
         Phase::card, "", "", true},
        {"a card with a blank front", "makeCard",
         reply({{"ok", true},
                {"kind", QStringLiteral("card")},
                {"front", QStringLiteral("  ")},
                {"back", QStringLiteral("A")}}),
         Phase::card, "", "", false},
        {"an empty card list", "makeCards",
         reply({{"ok", true}, {"kind", QStringLiteral("cards")}, {"cards", QVariantList{}}}), Phase::failed, "failed",
         "An error occurred", false},
        {"cards without backs", "makeCards",
         reply({{"ok", true},
                {"kind", QStringLiteral("cards")},
                {"cards", QVariantList{reply({{"front", QStringLiteral("F")}})}}}),
         Phase::cards, "", "", false},
        {"a text", "explain", reply({{"ok", true}, {"kind", QStringLiteral("text")}, {"text", QStringLiteral("T")}}),
         Phase::text, "", "", false},
        {"an unknown kind", "explain", reply({{"ok", true}, {"kind", QStringLiteral("poem")}}), Phase::failed, "failed",
         "An error occurred", false},
        {"a refusal without a message", "explain", reply({{"ok", false}, {"code", QStringLiteral("quota")}}),
         Phase::failed, "quota", "An error occurred", false},
        {"stale", "explain", reply({{"ok", false}, {"code", QStringLiteral("stale")}}), Phase::loading, "", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // begin() puts the model back to loading and wipes the last failure. That is why the stale
        // case, which follows the "quota" refusal, finds an empty code.
        model->begin(QLatin1String(c.action), QStringLiteral("source"));
        model->apply(c.reply, fallback);
        EXPECT_EQ(model->phase(), c.phase);
        EXPECT_EQ(model->failureCode(), QLatin1String(c.code));
        EXPECT_EQ(model->failureMessage(), QLatin1String(c.message));
        // Saving needs text on both sides: a front of two blanks still shows the card but cannot
        // be saved, and neither can cards without a back. An explanation has nothing to save.
        EXPECT_EQ(model->canSave(), c.canSave);
    }
}

TEST_F(TextActionsModelTest, DraftsSaveWhenSelectedAndWhole) {
    model->begin(QStringLiteral("makeCards"), QStringLiteral("source"));
    // The blanks around F1 are there on purpose, and the second card has no back.
    model->apply(
        reply({{"ok", true},
               {"kind", QStringLiteral("cards")},
               {"cards", QVariantList{reply({{"front", QStringLiteral(" F1 ")}, {"back", QStringLiteral("B1")}}),
                                      reply({{"front", QStringLiteral("F2")}})}}}),
        QString());
    ASSERT_EQ(model->drafts().size(), 2);
    // New drafts start out selected, so a single incomplete one blocks saving until it is
    // completed or deselected.
    EXPECT_TRUE(model->allSelected());
    EXPECT_FALSE(model->canSave()) << "the second has no back";
    // Deselects the incomplete draft. Only selected drafts are checked, so the first can now be
    // saved alone.
    model->toggle(1);
    EXPECT_EQ(model->selectedCount(), 1);
    EXPECT_TRUE(model->canSave());
    // With nothing selected there is nothing to save, even though the first draft is whole.
    model->setAllSelected(false);
    EXPECT_FALSE(model->canSave());
    // Selects the first draft again; the index 42 on the next line matches no draft and is
    // ignored.
    model->toggle(0);
    model->toggle(42);
    model->save();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].first, QLatin1String("d-1"));
    // Only the selected draft is handed over, with " F1 " trimmed to "F1".
    EXPECT_EQ(saved[0].second,
              (QVariantList{reply({{"front", QStringLiteral("F1")}, {"back", QStringLiteral("B1")}})}));
    // The save is still unanswered, and the panel must not vanish under it.
    EXPECT_TRUE(model->saving());
    EXPECT_TRUE(model->keepsOpen());
    model->applySave(reply({{"ok", true}}), QString());
    EXPECT_EQ(model->phase(), Phase::saved);
    // The answer had no message and the fallback is empty, so there is no text to show.
    EXPECT_TRUE(model->savedMessage().isEmpty());
    EXPECT_FALSE(model->keepsOpen()) << "after saving a click elsewhere may hide it";
}

TEST_F(TextActionsModelTest, EscapeClosesOneLevelAtATime) {
    model->begin(QStringLiteral("makeCards"), QStringLiteral("s"));
    // 0 is a real draft id. The check below therefore asks whether an id is set, not whether it
    // differs from zero.
    model->setEditingId(0);
    model->toggleSettings();
    EXPECT_TRUE(model->showSettings());
    EXPECT_EQ(model->title(), QLatin1String("Settings"));
    // The first Escape ends the editing and leaves the settings open; the second closes the
    // settings. The true result says that the key was used up.
    EXPECT_TRUE(model->handleEscape());
    EXPECT_FALSE(model->editingId());
    EXPECT_TRUE(model->showSettings());
    EXPECT_TRUE(model->handleEscape());
    EXPECT_FALSE(model->showSettings());
    EXPECT_EQ(model->title(), QLatin1String("Make Cards"));
    // Nothing is left to close inside the panel, so false leaves the key to the caller.
    EXPECT_FALSE(model->handleEscape());
}

TEST_F(TextActionsModelTest, ACopyStaysMarkedUntilAMomentAfterTheLastOne) {
    model->begin(QStringLiteral("explain"), QStringLiteral("s"));
    model->apply(reply({{"ok", true},
                        {"kind", QStringLiteral("text")},
                        {"text", QStringLiteral("Result")},
                        {"example", QStringLiteral("Example")}}),
                 QString());
    model->copyResult();
    // The example follows the result after a blank line.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Result\n\nExample"));
    EXPECT_TRUE(model->copied());
    // The clock moves only by hand. The copies happen at 0 and 1000 ms, so the mark ends at 2500
    // and not at 1500. It is checked at 2000, where a timer left over from the first copy would
    // already have removed it, and again at 2500.
    clock().advance(1000);
    model->copyResult();
    clock().advance(1000);
    EXPECT_TRUE(model->copied()) << "1.5 s count from the second copy";
    clock().advance(500);
    EXPECT_FALSE(model->copied());
}

TEST_F(TextActionsModelTest, ThePinSurvivesARestart) {
    bool told = false;
    // Starts as false above, so it can only turn true through the callback.
    model->onPinnedChanged = [&](bool pinned) { told = pinned; };
    model->setPinned(true);
    EXPECT_TRUE(told);
    EXPECT_TRUE(model->keepsOpen());
    // Ends the first model, so the pin below can only come from what was stored.
    model.reset();
    QSettings again(configDir() + QStringLiteral("/runner.ini"), QSettings::IniFormat);
    EXPECT_EQ(again.value(QStringLiteral("quillory.textpanel.pinned")).toBool(), true);
    TextActionsModel restarted(settings, clock(), again);
    // The new model reads the pin when it is built; nobody calls setPinned() on it.
    EXPECT_TRUE(restarted.pinned());
}

TEST_F(TextActionsModelTest, LabelsChangeOnlyWhatDiffers) {
    QSignalSpy changed(model.get(), &TextActionsModel::changed);
    // The same table with the starting direction and language is no change, so there must be no
    // signal and no needless redraw.
    model->setLabels(model->labels(), false, QStringLiteral("en"));
    EXPECT_EQ(changed.count(), 0);
    model->setLabels({{QStringLiteral("taExplain"), QStringLiteral("Erklären")}}, false, QStringLiteral("de"));
    // Asks only for some signal, since one call may report several changes.
    EXPECT_GT(changed.count(), 0);
    model->begin(QStringLiteral("explain"), QStringLiteral("s"));
    EXPECT_EQ(model->title(), QStringLiteral("Erklären"));
    // The new table has just one key. The others keep their English text, and a key that is known
    // nowhere comes back as itself.
    EXPECT_EQ(model->label(QStringLiteral("taMakeCard")), QLatin1String("Make a Card"));
    EXPECT_EQ(model->label(QStringLiteral("noSuchKey")), QLatin1String("noSuchKey"));
    EXPECT_TRUE(settingsAsked.isEmpty()) << "only the card actions load the settings";
    // A card needs a deck to be saved to, so this action asks for the settings, exactly once.
    model->begin(QStringLiteral("makeCard"), QStringLiteral("s"));
    EXPECT_EQ(settingsAsked, QStringList{QStringLiteral("getSettings")});
}

}  // namespace
}  // namespace quillory::test
