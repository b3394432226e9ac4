// The text-actions panel in each of its states, in English and in Arabic
// (right to left). Pictures are written when QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>

#include "features/menu_bar/menu_bar.service.h"
#include "l10n/texts/menu_bar_texts.h"
#include "panel/panel_window.h"
#include "support/app_test.h"
#include "support/look_check.h"
#include "text_actions/text_actions_model.h"
#include "text_actions/text_actions_panel_controller.h"
#include "text_actions/text_actions_settings.h"

namespace quillory::test {
namespace {

using runner::TextActionsModel;
using runner::TextActionsSettings;

// Puts the panel into nine states in each of two languages and checks the window drawn for each. A
// state is a function that feeds canned replies straight into the model, so no request leaves the
// test. For every state the loop makes new settings, a new model and a new controller, sets the
// labels, runs the function, shows the panel and hides it again. The label table comes from the
// locale's menu bar texts, and the lookup result is dereferenced at once, so the locale must be
// one that has texts.
TextActionsModel::Labels panelLabelsOf(const QString &locale) {
    TextActionsModel::Labels out;
    const auto table = MenuBarService::labels(*MenuBarTexts::lookup(locale));
    // Values that are not strings are passed over, since get<std::string> would throw on them.
    for (const auto &[key, value] : table.items())
        if (value.is_string())
            out.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
    return out;
}

// Takes the fields by value, so the caller's map stays as it was. The two inserts replace any ok
// or kind already present, which makes this fit for successful replies only.
QVariantMap replyOf(const char *kind, QVariantMap fields) {
    fields.insert(QStringLiteral("ok"), true);
    fields.insert(QStringLiteral("kind"), QString::fromLatin1(kind));
    return fields;
}

// Serves in two places: as the fields of a whole "card" reply, where replyOf adds ok and kind
// beside front and back, and as one entry in the list of a "cards" reply.
QVariantMap draftOf(const QString &front, const QString &back) {
    return {{QStringLiteral("front"), front}, {QStringLiteral("back"), back}};
}

// Only signedIn varies. The rest agrees with itself: "d-1" is the id of the one deck listed, and
// both chosen languages, "de" and "en", appear in the language list.
QVariantMap settingsReplyOf(bool signedIn) {
    return {
        {QStringLiteral("signedIn"), signedIn},
        {QStringLiteral("targetLang"), QStringLiteral("de")},
        {QStringLiteral("explainLang"), QStringLiteral("en")},
        {QStringLiteral("explainLength"), QStringLiteral("long")},
        {QStringLiteral("boxUgid"), QStringLiteral("d-1")},
        {QStringLiteral("boxes"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("d-1")},
                                                           {QStringLiteral("title"), QStringLiteral("Biology")}}}},
        {QStringLiteral("languages"), QVariantList{QVariantMap{{QStringLiteral("code"), QStringLiteral("en")},
                                                               {QStringLiteral("name"), QStringLiteral("English")}},
                                                   QVariantMap{{QStringLiteral("code"), QStringLiteral("de")},
                                                               {QStringLiteral("name"), QStringLiteral("German")}}}}};
}

class TextActionsPanelLook : public AppTest {};

TEST_F(TextActionsPanelLook, EveryStateInBothDirections) {
    const QString sentence = QStringLiteral(
        "Photosynthesis turns light into chemical energy. Chlorophyll absorbs mostly blue and red light. "
        "The Calvin cycle fixes carbon dioxide into sugars.");
    for (const char *locale : {"en", "ar"}) {
        const QString lang = QString::fromLatin1(locale);
        // Each function gets the model and the settings, though only the signed-out state touches
        // the settings. The functions refer to the sentence above by reference and are run within
        // the same round of the outer loop.
        struct State {
            const char *name;
            std::function<void(TextActionsModel &, TextActionsSettings &)> drive;
        } states[] = {
            {"loading",
             [&](TextActionsModel &m, TextActionsSettings &) { m.begin(QStringLiteral("makeCards"), sentence); }},
            {"card",
             [&](TextActionsModel &m, TextActionsSettings &) {
                 m.begin(QStringLiteral("makeCard"), sentence);
                 m.apply(replyOf("card", draftOf(QStringLiteral("What does chlorophyll absorb?"),
                                                 QStringLiteral("Mostly blue and red light."))),
                         {});
             }},
            {"cards",
             [&](TextActionsModel &m, TextActionsSettings &) {
                 m.begin(QStringLiteral("makeCards"), sentence);
                 // The middle draft has a far longer answer than its neighbours, so the list is
                 // drawn with text that has to wrap between short entries.
                 m.apply(replyOf("cards",
                                 {{QStringLiteral("cards"),
                                   QVariantList{draftOf(QStringLiteral("What does photosynthesis turn light into?"),
                                                        QStringLiteral("Chemical energy.")),
                                                draftOf(QStringLiteral("Which light does chlorophyll absorb?"),
                                                        QStringLiteral("Mostly blue and red light, reflecting "
                                                                       "green, which is why leaves look green to "
                                                                       "us on a sunny day in the park.")),
                                                draftOf(QStringLiteral("What does the Calvin cycle fix?"),
                                                        QStringLiteral("Carbon dioxide, into sugars."))}}}),
                         {});
                 // Comes after apply, because there are no drafts to toggle before the reply is
                 // in.
                 m.toggle(1);
             }},
            {"editing",
             [&](TextActionsModel &m, TextActionsSettings &) {
                 m.begin(QStringLiteral("makeCards"), sentence);
                 m.apply(replyOf("cards",
                                 {{QStringLiteral("cards"),
                                   QVariantList{draftOf(QStringLiteral("Light becomes?"), QStringLiteral("Energy.")),
                                                draftOf(QStringLiteral("Chlorophyll absorbs?"),
                                                        QStringLiteral("Blue and red."))}}}),
                         {});
                 // One picture covers two things at once: a draft open for editing and the message
                 // of a failed save. Both are set after the drafts have arrived.
                 m.setEditingId(0);
                 m.setSaveError(QStringLiteral("The deck could not be reached. Try again."));
             }},
            {"text",
             [&](TextActionsModel &m, TextActionsSettings &) {
                 m.begin(QStringLiteral("explain"), sentence);
                 m.apply(
                     replyOf("text", {{QStringLiteral("text"),
                                       QStringLiteral("Plants catch sunlight with chlorophyll and use its energy to "
                                                      "build sugar from water and carbon dioxide.")},
                                      {QStringLiteral("example"),
                                       QStringLiteral("A leaf in the sun makes sugar; at night it stops.")}}),
                     {});
             }},
            {"failed",
             [&](TextActionsModel &m, TextActionsSettings &) {
                 m.begin(QStringLiteral("explain"), sentence);
                 // Built by hand because replyOf would set ok to true.
                 m.apply(QVariantMap{{QStringLiteral("ok"), false},
                                     {QStringLiteral("code"), QStringLiteral("offline")},
                                     {QStringLiteral("title"), QStringLiteral("You're offline")},
                                     {QStringLiteral("message"), QStringLiteral("Check the connection and retry.")}},
                         {});
             }},
            {"saved",
             [&](TextActionsModel &m, TextActionsSettings &) {
                 m.begin(QStringLiteral("makeCard"), sentence);
                 m.apply(replyOf("card", draftOf(QStringLiteral("Q"), QStringLiteral("A"))), {});
                 // The outcome of a save is given to the model directly; no deck is written. The
                 // card has to be applied first so that there is something to have saved.
                 m.applySave(QVariantMap{{QStringLiteral("ok"), true},
                                         {QStringLiteral("message"), QStringLiteral("Saved to Biology")}},
                             {});
             }},
            {"settings",
             [&](TextActionsModel &m, TextActionsSettings &) {
                 m.begin(QStringLiteral("explain"), sentence);
                 // The settings open over a run that has begun and not been answered.
                 m.toggleSettings();
             }},
            {"signed-out",
             [&](TextActionsModel &m, TextActionsSettings &s) {
                 // The loop has already called load() with the signed-in answer, so this
                 // replacement affects only requests sent from here on. It has to be in place
                 // before begin and toggleSettings run.
                 s.send = [](const QString &, const QVariantMap &, TextActionsSettings::Completion done) {
                     done(settingsReplyOf(false));
                 };
                 m.begin(QStringLiteral("explain"), sentence);
                 m.toggleSettings();
             }},
        };
        for (const State &state : states) {
            SCOPED_TRACE(std::string(state.name) + "-" + locale);
            // The order of these locals matters. The panel owns the model, and the model is built
            // on the settings and this store; locals are destroyed in reverse, so the panel goes
            // first and the store last.
            QSettings store(configDir() + QStringLiteral("/look.ini"), QSettings::IniFormat);
            TextActionsSettings settings;
            // Set before load() so that a request made there finds an answer. It calls done within
            // the send itself, so there is nothing to wait for.
            settings.send = [](const QString &, const QVariantMap &, TextActionsSettings::Completion done) {
                done(settingsReplyOf(true));
            };
            settings.load();
            auto model = std::make_unique<TextActionsModel>(settings, clock(), store);
            // The second argument is true for Arabic alone and gives the reading direction. The
            // labels are in place before the state is driven.
            model->setLabels(panelLabelsOf(lang), lang == QLatin1String("ar"), lang);
            // The model moves into the controller and the local pointer is null from here on, so
            // the model is reached through panel.model().
            runner::TextActionsPanelController panel(std::move(model));
            state.drive(panel.model(), settings);
            panel.show(QPoint(300, 200));
            // One call handles the events that are pending, and handling them can post more, as
            // when a new layout asks for a repaint. Three rounds let such follow-ups run before
            // the picture is taken.
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
            // The name joins state and language, for example text-panel-cards-ar, so no two of the
            // eighteen pictures share one.
            EXPECT_TRUE(looksDrawn(*panel.window(),
                                   QStringLiteral("text-panel-%1-%2").arg(QLatin1String(state.name), lang),
                                   {{"textActionsHeader", {300, 40}}}));
            panel.hide();
        }
    }
}

}  // namespace
}  // namespace quillory::test
