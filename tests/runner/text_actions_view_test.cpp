// The text-actions panel's content: what each state shows, the footer, the
// drafts and their editors, the settings page and the heights reported.
#include "text_actions/text_actions_view.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>

#include "support/app_test.h"
#include "text_actions/text_actions_model.h"
#include "text_actions/text_actions_parts.h"
#include "text_actions/text_actions_settings.h"
#include "text_actions/text_actions_settings_view.h"

namespace quillory::test {
namespace {

using runner::TextActionsModel;
using runner::TextActionsSettings;
using runner::TextActionsView;

// Builds the panel's view on a real model without a controller or window and checks widgets found
// by object name against the model's state. A test feeds the model replies such as the numbered
// cards made here, and the view follows; widget clicks go back through the model to its callbacks
// or to the settings backend. That backend is a recorder that writes down each request and, while
// answer is true, replies at once with whatever reply holds. Most tests never show the view, so
// they ask isHidden(), which reflects an explicit hide, and not isVisible(), which would be false
// throughout.
QVariantMap cardsReply(int count) {
    QVariantList cards;
    for (int i = 0; i < count; ++i)
        cards << QVariantMap{{QStringLiteral("front"), QStringLiteral("Front %1").arg(i + 1)},
                             {QStringLiteral("back"), QStringLiteral("Back %1").arg(i + 1)}};
    return {{QStringLiteral("ok"), true},
            {QStringLiteral("kind"), QStringLiteral("cards")},
            {QStringLiteral("cards"), cards}};
}

// Holds the view, its model and the recording settings backend. Tests steer the backend through
// answer and reply and read the requests from sent.
class TextActionsViewTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        store = std::make_unique<QSettings>(configDir() + QStringLiteral("/runner.ini"), QSettings::IniFormat);
        settings.send = [this](const QString &method, const QVariantMap &arguments,
                               TextActionsSettings::Completion done) {
            // One line per request: the method, the argument names joined by commas, then the
            // value of the first name only. QVariantMap sorts its keys, so the line is stable, as
            // in "setSettings explainLength=long".
            sent << method + QLatin1Char(' ') + arguments.keys().join(QLatin1Char(',')) + QLatin1Char('=') +
                        (arguments.isEmpty() ? QString() : arguments.first().toString());
            // With answer false the completion is never called, which leaves the settings in their
            // not yet loaded state.
            if (answer) done(reply);
        };
        model = std::make_unique<TextActionsModel>(settings, clock(), *store);
        view = std::make_unique<TextActionsView>(*model);
        view->resize(360, 400);
    }
    // The view refers to the model and the model to the store, so they are taken down in that
    // order, before the base class.
    void TearDown() override {
        view.reset();
        model.reset();
        store.reset();
        AppTest::TearDown();
    }
    // Loads the settings with one deck or with none. The reply stays in place afterwards, so later
    // requests get the same answer until a test replaces it. The deck title contains tags to show
    // that it is displayed literally.
    void loadDecks(bool withDeck) {
        reply = {{QStringLiteral("signedIn"), true},
                 {QStringLiteral("boxUgid"), withDeck ? QStringLiteral("d-1") : QString()},
                 {QStringLiteral("boxes"),
                  withDeck ? QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("d-1")},
                                                      {QStringLiteral("title"), QStringLiteral("<i>Biology</i>")}}}
                           : QVariantList{}}};
        settings.load();
    }
    // Finds a child by object name, at any depth. It returns null if there is no such widget of
    // that type.
    template <typename T>
    T *part(const char *name) {
        return view->findChild<T *>(QLatin1String(name));
    }
    QPushButton *save() { return part<QPushButton>("textActionsSave"); }

    TextActionsSettings settings;
    std::unique_ptr<QSettings> store;
    std::unique_ptr<TextActionsModel> model;
    std::unique_ptr<TextActionsView> view;
    QStringList sent;
    QVariantMap reply;
    bool answer = true;
};

TEST(TextActionsPreview, CutAtAGraphemeAfter140Characters) {
    const QString a140(140, QLatin1Char('a'));
    // One visible character made of three emoji and two joiners, 8 UTF-16 units long. After 138
    // letters it spans 138 to 146, across the limit of 140, so the cut falls back to 138 and the
    // ellipsis follows the letters.
    const QString family = QStringLiteral("👩‍👩‍👧");
    const struct Case {
        const char *name;
        QString source;
        QString shown;
    } cases[] = {
        {"140 shown whole", a140, a140},
        {"141 cut to 140 and an ellipsis", a140 + QLatin1Char('b'), a140 + QStringLiteral("…")},
        {"line feeds as spaces", QStringLiteral("one\ntwo"), QStringLiteral("one two")},
        {"never inside an emoji", QString(138, QLatin1Char('a')) + family + QStringLiteral("tail"),
         QString(138, QLatin1Char('a')) + QStringLiteral("…")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runner::sourcePreview(c.source), c.shown);
    }
}

TEST(TextActionsBody, HeightBetween40AndTheCap) {
    // The second argument tells whether the footer is shown. It takes 476 - 432 = 44 from the
    // largest body; a height of 200 is below either cap and passes through unchanged.
    EXPECT_EQ(TextActionsView::bodyHeight(600, true), 432);
    EXPECT_EQ(TextActionsView::bodyHeight(600, false), 476);
    EXPECT_EQ(TextActionsView::bodyHeight(10, false), 40);
    EXPECT_EQ(TextActionsView::bodyHeight(200, true), 200);
}

TEST_F(TextActionsViewTest, IdleShowsAnEmptyBodyWithoutFooterAndHeightsMoveOnlyOverHalfAPoint) {
    // Nothing has begun, yet the body keeps its minimum of 40. The panel's height adds 44 and 1 to
    // it, 85 in all.
    EXPECT_EQ(view->body()->height(), 40);
    EXPECT_FALSE(view->footerShown());
    EXPECT_DOUBLE_EQ(model->panelHeight(), 44 + 1 + 40);
    model->begin(QStringLiteral("explain"), QStringLiteral("Light"));
    const double measured = model->bodyHeight();
    EXPECT_GT(measured, 40);
    // The view answers a changed height by comparing it with its own measurement. A difference of
    // exactly 0.5 is tolerated, which keeps rounding from causing endless corrections.
    model->setBodyHeight(measured + 0.5);
    EXPECT_DOUBLE_EQ(model->bodyHeight(), measured + 0.5) << "0.5 is not worth a write";
    // Only 0.1 above the stored value, but 0.6 above the measurement, and the measurement is what
    // counts.
    model->setBodyHeight(measured + 0.6);
    EXPECT_DOUBLE_EQ(model->bodyHeight(), measured) << "0.6 is written back";
}

TEST_F(TextActionsViewTest, TheFailureTable) {
    const struct Case {
        const char *code;
        const char *symbol;
        const char *button;  // empty: none
    } cases[] = {
        {"quota", "hourglass", ""},
        {"offline", "wifi.slash", "Retry"},
        {"failed", "exclamationmark.triangle", "Retry"},
        {"signedOut", "person.crop.circle", "Open Quillory"},
        {"noBoxes", "rectangle.stack", "Open Quillory"},
        {"tooLong", "text.cursor", ""},
        {"whatever", "exclamationmark.triangle", ""},
    };
    // Each round begins a new action, so no case depends on the failure left by the one before.
    // The last code is unknown: it gets the same symbol as "failed" but no button.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        model->begin(QStringLiteral("explain"), QStringLiteral("x"));
        // Only quota passes a title with text. The others pass a title that is present but empty,
        // which must not leave a blank line.
        model->fail(QString::fromLatin1(c.code), QStringLiteral("<b>message</b>"),
                    QString::fromLatin1(c.code) == QLatin1String("quota") ? std::optional(QStringLiteral("Limit"))
                                                                          : std::optional(QString()));
        EXPECT_EQ(part<QLabel>("textActionsFailureSymbol")->property("symbol").toString(), QLatin1String(c.symbol));
        auto *title = part<QLabel>("textActionsFailureTitle");
        EXPECT_EQ(!title->isHidden(), QLatin1String(c.code) == QLatin1String("quota")) << "an empty title: no line";
        EXPECT_EQ(part<QLabel>("textActionsFailureMessage")->textFormat(), Qt::PlainText);
        auto *button = part<QPushButton>("textActionsFailureButton");
        EXPECT_EQ(button->isHidden(), *c.button == 0);
        if (*c.button) EXPECT_EQ(button->text(), QLatin1String(c.button));
    }
}

TEST_F(TextActionsViewTest, SaveCountsTheSelectedDraftsAndTheDeckLinkWaitsForTheSettings) {
    // Requests stay unanswered from here on, so the drafts arrive while the decks are still
    // unknown.
    answer = false;
    model->begin(QStringLiteral("makeCards"), QStringLiteral("x"));
    model->apply(cardsReply(3), {});
    ASSERT_TRUE(view->footerShown());
    // All drafts are selected on arrival, so three cards give "Save 3".
    EXPECT_EQ(save()->text(), QLatin1String("Save 3"));
    EXPECT_EQ(save()->toolTip(), QStringLiteral("Ctrl+↩"));
    EXPECT_TRUE(part<QPushButton>("textActionsNoBoxes")->isHidden()) << "settings not loaded: no deck control";
    EXPECT_TRUE(part<QComboBox>("textActionsBoxPicker")->isHidden());
    answer = true;
    loadDecks(false);
    EXPECT_FALSE(part<QPushButton>("textActionsNoBoxes")->isHidden()) << "loaded without decks: the link";
    loadDecks(true);
    auto *picker = part<QComboBox>("textActionsBoxPicker");
    EXPECT_FALSE(picker->isHidden());
    EXPECT_EQ(picker->currentText(), QLatin1String("<i>Biology</i>"));
    EXPECT_LE(picker->maximumWidth(), 190);
    EXPECT_EQ(picker->accessibleName(), QLatin1String("Save to"));
    EXPECT_TRUE(save()->isEnabled());
    // A deck alone is not enough to save: with no draft selected the button is disabled as well.
    model->setAllSelected(false);
    EXPECT_EQ(save()->text(), QLatin1String("Save 0"));
    EXPECT_FALSE(save()->isEnabled());
}

TEST_F(TextActionsViewTest, DraftsArrivingInAShownPanelGiveItTheirHeight) {
    // The view has to be shown here, because the rows that arrive take part in a live layout.
    view->show();
    model->begin(QStringLiteral("makeCards"), QStringLiteral("x"));
    // Lets the loading state settle first, so that its height is a fair base for the comparison
    // below.
    settleStartedWork();
    const double loading = model->panelHeight();
    model->apply(cardsReply(3), {});
    // The new rows show on the next turn; then the body holds all three.
    ASSERT_TRUE(waitUntil([&] { return model->bodyHeight() > 3 * 30; })) << model->bodyHeight();
    EXPECT_GT(model->panelHeight(), loading);
    // The widget gets the reported height after the clamp with the footer in place, not the raw
    // measurement.
    EXPECT_EQ(view->body()->height(), TextActionsView::bodyHeight(model->bodyHeight(), true));
}

TEST_F(TextActionsViewTest, SelectAllRowsAndEditorsFollowTheModel) {
    QVariantList saved;
    model->onSave = [&](const QString &, const QVariantList &cards) { saved = cards; };
    loadDecks(true);
    model->begin(QStringLiteral("makeCards"), QStringLiteral("x"));
    model->apply(cardsReply(3), {});
    // Drafts are numbered from 0, so this deselects the third one.
    model->toggle(2);
    auto *all = part<QCheckBox>("textActionsSelectAll");
    EXPECT_FALSE(all->isChecked()) << "2 of 3";
    all->click();
    EXPECT_EQ(model->selectedCount(), 3);
    EXPECT_TRUE(all->isChecked());
    // A click on the checked box clears the whole selection; it is set again below so that all
    // three drafts are saved.
    all->click();
    EXPECT_EQ(model->selectedCount(), 0);
    model->setAllSelected(true);

    // Looks the buttons up on each call, because opening an editor replaces its row and removes
    // that row's pencil. A stored list would go stale.
    const auto pencils = [&] { return view->findChildren<QAbstractButton *>(QStringLiteral("textActionsDraftEdit")); };
    ASSERT_EQ(pencils().size(), 3);
    pencils()[0]->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(view->findChildren<runner::DraftEditor *>().size(), 1);
    pencils()[0]->click();  // the second draft's: the first row is an editor now
    QCoreApplication::processEvents();
    EXPECT_EQ(model->editingId(), 1) << "draft 2's pencil closes draft 1";
    auto editors = view->findChildren<runner::DraftEditor *>();
    ASSERT_EQ(editors.size(), 1);
    QPlainTextEdit *front = editors[0]->findChild<QPlainTextEdit *>();
    front->setFocus();
    front->moveCursor(QTextCursor::End);
    front->insertPlainText(QStringLiteral(" edited"));
    // Rebuilding the editor on a model change would lose the cursor. The same object must still be
    // there, with the cursor at the end of the text.
    model->toggle(0);  // any change: the editor and its cursor stay
    EXPECT_EQ(view->findChildren<runner::DraftEditor *>().value(0), editors[0]);
    EXPECT_EQ(front->textCursor().position(), front->toPlainText().size());
    // Selects the first draft again, so the save holds three cards.
    model->toggle(0);
    view->findChild<QPushButton *>(QStringLiteral("textActionsDraftDone"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->editingId(), std::nullopt);
    save()->click();
    ASSERT_EQ(saved.size(), 3);
    // Index 1 is the second draft. Its text carries the edit, so what was typed reached the model.
    EXPECT_EQ(saved[1].toMap().value(QStringLiteral("front")).toString(), QLatin1String("Front 2 edited"));
}

TEST_F(TextActionsViewTest, TheSettingsPageHidesTheFooterAndSendsEachChoice) {
    loadDecks(true);
    model->begin(QStringLiteral("explain"), QStringLiteral("x"));
    model->apply(QVariantMap{{QStringLiteral("ok"), true},
                             {QStringLiteral("kind"), QStringLiteral("text")},
                             {QStringLiteral("text"), QStringLiteral("Result")}},
                 {});
    ASSERT_TRUE(view->footerShown());
    model->toggleSettings();
    EXPECT_FALSE(view->footerShown());
    auto *page = view->findChild<runner::TextActionsSettingsView *>();
    ASSERT_NE(page, nullptr);
    // Drops the requests made while loading, leaving only those caused by the two clicks.
    sent.clear();
    page->findChild<QPushButton *>(QStringLiteral("textActionsLong"))->click();
    page->findChild<QPushButton *>(QStringLiteral("textActionsShort"))->click();
    EXPECT_EQ(sent, (QStringList{QStringLiteral("setSettings explainLength=long"),
                                 QStringLiteral("setSettings explainLength=short")}));
    EXPECT_FALSE(page->findChild<QLabel *>(QStringLiteral("textActionsDeckHint"))->isHidden());
    // Leaving the settings page brings back the earlier result and its footer without a new
    // request for the text.
    part<QAbstractButton>("textActionsBack")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->footerShown());
    EXPECT_EQ(part<QLabel>("textActionsResult")->text(), QLatin1String("Result"));
}

TEST_F(TextActionsViewTest, RightToLeftPutsTheCloseButtonAtTheLeft) {
    // The second argument turns on right to left; the label map is empty.
    model->setLabels({}, true, QStringLiteral("ar"));
    view->show();
    // Positions are valid only after the layout has run, so the view is shown and events are
    // processed first.
    QCoreApplication::processEvents();
    auto *close = part<QAbstractButton>("textActionsClose");
    auto *mark = part<QLabel>("textActionsMark");
    // Both positions are mapped into the view, since x() alone is relative to each widget's own
    // parent.
    EXPECT_LT(close->mapTo(view.get(), QPoint()).x(), mark->mapTo(view.get(), QPoint()).x());
}

}  // namespace
}  // namespace quillory::test
