// The in-app text-action sheet over answers the test hands it, the
// selection bar's layouts and the routine that runs an action on a selection.
#include "features/text_actions/ui/text_action_sheet.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>

#include "app_context.h"
#include "features/text_actions/ui/text_selection_actions.h"
#include "providers/locale.provider.h"
#include "support/app_test.h"
#include "support/text_action_fakes.h"
#include "ui/overlay_host.h"
#include "utils/async.h"
#include "widgets/common/modal_sheet.h"

namespace quillory::test {
namespace {

// Takes the fields by value, so the caller's map stays as it was. A field already named ok or kind
// is overwritten.
QVariantMap ok(const QString &kind, QVariantMap fields) {
    fields.insert(QStringLiteral("ok"), true);
    fields.insert(QStringLiteral("kind"), kind);
    return fields;
}

// All three backs are the same non-blank "b", so each draft can be saved as it comes and a test
// has to spoil one itself.
QVariantMap threeCards() {
    QVariantList list;
    for (const char *front : {"A", "B", "C"})
        list << QVariantMap{{QStringLiteral("front"), QLatin1String(front)},
                            {QStringLiteral("back"), QStringLiteral("b")}};
    return ok(QStringLiteral("cards"), {{QStringLiteral("cards"), list}});
}

// The sheet reaches the outside through four seams. Each records what it was asked in a member and
// answers from another, so a test sets runReply before open(), because opening already starts the
// run. The seams capture this, so no work may outlive the fixture.
class TextActionSheetTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(900, 700);
        // Owned by host through Qt's parent link, so resetting host deletes it too.
        new OverlayHost(host.get());
        host->show();
        // The chosen boxUgid names a deck that is in the list, so cards can be saved without
        // picking a deck first.
        deckSettings = {
            {QStringLiteral("boxUgid"), QStringLiteral("d-1")},
            {QStringLiteral("boxes"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("d-1")},
                                                               {QStringLiteral("title"), QStringLiteral("Cells")}}}}};
    }
    // The gate fires first because a held run waits without a timeout and would otherwise stay
    // suspended. Work is settled before host goes, and again afterwards for whatever deleting the
    // widgets set off. The base class, which provides the context, is torn down last.
    void TearDown() override {
        gate.fire();
        settleStartedWork();
        host.reset();
        settleStartedWork();
        AppTest::TearDown();
    }
    TextActionSheet::Seams seams() {
        TextActionSheet::Seams s;
        // Logs the call before any waiting, so ran counts a held run as well. The reply is read
        // after the gate opens, so a held run answers with the runReply of that moment.
        s.runAction = [this](QString action, QString text) -> QCoro::Task<QVariantMap> {
            ran << action + QLatin1Char(':') + text;
            if (holdRuns) co_await waitForSignal(&gate, &AsyncEvent::fired, nullptr, std::chrono::milliseconds(-1));
            const QVariantMap reply = runReply;  // co_return of a member moves it out
            co_return reply;
        };
        s.saveCards = [this](std::optional<QString> box, QVariant cards) -> QCoro::Task<QVariantMap> {
            // No deck and an empty deck id both end up as an empty savedBox.
            savedBox = box.value_or(QString());
            savedCards = cards.toList();
            const QVariantMap reply = saveReply;
            co_return reply;
        };
        s.settings = [this]() -> QCoro::Task<QVariantMap> {
            ++settingsLoads;
            const QVariantMap reply = deckSettings;
            co_return reply;
        };
        // Answers with the new deck but leaves deckSettings alone, so a later settings() call
        // still reports the old one. changed is the record of what would have been stored.
        s.updateSettings = [this](QVariantMap changes) -> QCoro::Task<QVariantMap> {
            changed << changes;
            QVariantMap out = deckSettings;
            out.insert(QStringLiteral("boxUgid"), changes.value(QStringLiteral("boxUgid")));
            co_return out;
        };
        return s;
    }
    // The show task is detached rather than awaited, which gives control back while the sheet is
    // open. Settling then lets the run finish, so the sheet is past loading unless holdRuns is
    // set. The QPointer turns null once the sheet is deleted, which is how tests see that it
    // closed.
    QPointer<TextActionSheet> open(const QString &action, const QString &text = QStringLiteral("Cells divide.")) {
        QPointer<TextActionSheet> sheet = new TextActionSheet(context(), action, text, seams());
        detach(showModalSheet(host.get(), sheet), host.get(), "sheet");
        settleStartedWork();
        return sheet;
    }
    // Looked up afresh on every call, since the button's presence depends on the phase. The result
    // is null when the sheet has none, as after a failure that offers no retry.
    QAbstractButton *button(TextActionSheet *sheet) {
        return sheet->findChild<QAbstractButton *>(QStringLiteral("textActionButton"));
    }

    std::unique_ptr<QWidget> host;
    AsyncEvent gate;
    bool holdRuns = false;
    QVariantMap runReply;
    QVariantMap saveReply{{QStringLiteral("ok"), true}, {QStringLiteral("message"), QStringLiteral("Saved to Cells")}};
    QVariantMap deckSettings;
    // One "action:text" entry per run, for example "explain:Cells divide.".
    QStringList ran;
    QString savedBox;
    QVariantList savedCards;
    QList<QVariantMap> changed;
    // Counts loads of the deck list. Tests compare it with an earlier reading rather than with a
    // fixed number.
    int settingsLoads = 0;
};

TEST_F(TextActionSheetTest, CardDraftsFollowTheirTicksAndFields) {
    runReply = threeCards();
    QPointer<TextActionSheet> sheet = open(QStringLiteral("makeCards"));
    ASSERT_EQ(sheet->phase(), TextActionSheet::Phase::cards);
    EXPECT_EQ(sheet->draftCount(), 3);
    EXPECT_EQ(button(sheet)->text(), QStringLiteral("Save 3"));
    EXPECT_TRUE(button(sheet)->isEnabled());
    // Goes through the real checkbox, while later steps call setIncluded(). Drafts are numbered
    // from 0, so this takes out "B" and the label drops from 3 to 2.
    sheet->findChild<QCheckBox *>(QStringLiteral("textActionInclude1"))->click();
    settleStartedWork();
    EXPECT_EQ(button(sheet)->text(), QStringLiteral("Save 2"));
    // An included draft with an empty back stops the save; an excluded one does not.
    sheet->findChild<QPlainTextEdit *>(QStringLiteral("textActionDraft0-back"))->setPlainText(QStringLiteral("  "));
    // Drafts 0 and 2 are ticked and draft 2 is fine, yet the blank back of draft 0 blocks the
    // whole save. Two spaces count as empty.
    EXPECT_FALSE(button(sheet)->isEnabled());
    // With draft 0 out as well, draft 2 alone remains, hence "Save 1".
    sheet->setIncluded(0, false);
    EXPECT_TRUE(button(sheet)->isEnabled());
    EXPECT_EQ(button(sheet)->text(), QStringLiteral("Save 1"));
    // Select all: all in when some are out, else all out.
    sheet->toggleAll();
    // The count follows the ticks, not the contents: draft 0 still has its blank back and is
    // counted.
    EXPECT_EQ(sheet->toSaveCount(), 3);
    sheet->toggleAll();
    EXPECT_EQ(sheet->toSaveCount(), 0);
    EXPECT_FALSE(sheet->canSave());
    // Draft 2 is now the single ticked one. The spaces around its front and back must be gone in
    // what reaches saveCards.
    sheet->setIncluded(2, true);
    sheet->setDraft(2, QStringLiteral(" C "), QStringLiteral(" c "));
    await(sheet->save());
    EXPECT_EQ(savedBox, QStringLiteral("d-1"));
    EXPECT_EQ(savedCards, (QVariantList{QVariantMap{{QStringLiteral("front"), QStringLiteral("C")},
                                                    {QStringLiteral("back"), QStringLiteral("c")}}}));
    EXPECT_EQ(sheet->phase(), TextActionSheet::Phase::saved);
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("textActionSavedMessage"))->text(),
              QStringLiteral("Saved to Cells"));
    // In the saved phase the same button closes the sheet. The longer settling time leaves room
    // for the closing to finish and the sheet to be deleted.
    button(sheet)->click();
    settleStartedWork(std::chrono::milliseconds(800));
    EXPECT_TRUE(sheet.isNull()) << "Done closes the sheet";
}

// The code in the reply decides what a failed save does. "box" keeps the card on screen with the
// message beside it and loads the decks again, while "signedOut" replaces the card with the
// failure view.
TEST_F(TextActionSheetTest, AFailedSaveStaysOrSwitchesByItsCode) {
    runReply = ok(QStringLiteral("card"),
                  {{QStringLiteral("front"), QStringLiteral("F")}, {QStringLiteral("back"), QStringLiteral("B")}});
    QPointer<TextActionSheet> sheet = open(QStringLiteral("makeCard"));
    ASSERT_EQ(sheet->phase(), TextActionSheet::Phase::card);
    EXPECT_EQ(button(sheet)->text(), QStringLiteral("Save"));
    // Read after opening, so that loads made by the opening itself do not count towards the one
    // expected below.
    const int loads = settingsLoads;
    saveReply = {{QStringLiteral("ok"), false},
                 {QStringLiteral("code"), QStringLiteral("box")},
                 {QStringLiteral("message"), QStringLiteral("This deck isn't available. Pick another one.")}};
    await(sheet->save());
    EXPECT_EQ(sheet->phase(), TextActionSheet::Phase::card);
    auto *error = sheet->findChild<QLabel *>(QStringLiteral("textActionSaveError"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisibleTo(sheet));
    EXPECT_EQ(error->text(), QStringLiteral("This deck isn't available. Pick another one."));
    EXPECT_EQ(settingsLoads, loads + 1) << "the deck list reloads";

    saveReply = {{QStringLiteral("ok"), false},
                 {QStringLiteral("code"), QStringLiteral("signedOut")},
                 {QStringLiteral("message"), QStringLiteral("Sign in to Quillory")}};
    await(sheet->save());
    EXPECT_EQ(sheet->phase(), TextActionSheet::Phase::failed);
    EXPECT_EQ(sheet->failureCode(), QStringLiteral("signedOut"));
    EXPECT_EQ(button(sheet), nullptr) << "signing in is not retried here";
}

TEST_F(TextActionSheetTest, PickingADeckStoresIt) {
    deckSettings.insert(QStringLiteral("boxes"),
                        QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("d-1")},
                                                 {QStringLiteral("title"), QStringLiteral("Cells")}},
                                     QVariantMap{{QStringLiteral("id"), QStringLiteral("d-2")},
                                                 {QStringLiteral("title"), QStringLiteral("Stars")}}});
    runReply = threeCards();
    QPointer<TextActionSheet> sheet = open(QStringLiteral("makeCards"));
    await(sheet->pickDeck(QStringLiteral("d-2")));
    EXPECT_EQ(sheet->deckId(), QStringLiteral("d-2"));
    ASSERT_EQ(changed.size(), 1);
    // The stored change holds the deck id and nothing else, so no other setting is written along
    // with it.
    EXPECT_EQ(changed[0], (QVariantMap{{QStringLiteral("boxUgid"), QStringLiteral("d-2")}}));
    // d-2 is already the sheet's deck, so this call must end before updateSettings is reached.
    await(sheet->pickDeck(QStringLiteral("d-2")));
    EXPECT_EQ(changed.size(), 1) << "the same deck again stores nothing";

    // Without decks the row says so and nothing can be saved.
    deckSettings = {{QStringLiteral("boxUgid"), QString()}, {QStringLiteral("boxes"), QVariantList{}}};
    // A second sheet is needed to load the changed settings. Its drafts are the same valid three,
    // so the missing deck is what blocks the save.
    QPointer<TextActionSheet> none = open(QStringLiteral("makeCards"));
    EXPECT_NE(none->findChild<QLabel *>(QStringLiteral("textActionNoDecks")), nullptr);
    EXPECT_FALSE(none->canSave());
    EXPECT_FALSE(button(none)->isEnabled());
}

TEST_F(TextActionSheetTest, ATranslationIsCopiedWithoutAnExample) {
    // The result looks like markup on purpose: it has to be shown and copied letter for letter.
    // The empty example must not leave an empty label behind.
    runReply = ok(QStringLiteral("text"),
                  {{QStringLiteral("text"), QStringLiteral("<b>Hallo</b>")}, {QStringLiteral("example"), QString()}});
    QPointer<TextActionSheet> sheet = open(QStringLiteral("translate"), QStringLiteral("  line one\nline two "));
    ASSERT_EQ(sheet->phase(), TextActionSheet::Phase::text);
    auto *result = sheet->findChild<QLabel *>(QStringLiteral("textActionResult"));
    ASSERT_NE(result, nullptr);
    // A QLabel guesses the format by default and would render the tags as bold text.
    EXPECT_EQ(result->textFormat(), Qt::PlainText);
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("textActionExample")), nullptr);
    button(sheet)->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("<b>Hallo</b>"));
    EXPECT_TRUE(sheet->copied());
    EXPECT_EQ(button(sheet)->text(), QStringLiteral("Copied"));
    // The copied state ends by itself after a while, so the test waits for it with a generous
    // limit.
    ASSERT_TRUE(waitUntil([&] { return !sheet->copied(); }, std::chrono::seconds(10)));
    // Waited for separately because the label may change later than the flag. The null check
    // covers a moment without a button.
    ASSERT_TRUE(waitUntil([&] { return button(sheet) && button(sheet)->text() == QLatin1String("Copy"); }));

    runReply = ok(QStringLiteral("text"), {{QStringLiteral("text"), QStringLiteral("Meaning")},
                                           {QStringLiteral("example"), QStringLiteral("An example.")}});
    QPointer<TextActionSheet> explained = open(QStringLiteral("explain"));
    EXPECT_NE(explained->findChild<QLabel *>(QStringLiteral("textActionExample")), nullptr);
    explained->copy();
    // An example is appended after a blank line, whereas the translation above was copied bare.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Meaning\n\nAn example."));
}

TEST_F(TextActionSheetTest, FailuresShowTheirSignAndARetryWhereOneHelps) {
    // A null title means the reply carries none, and then no title label may appear. Retry is
    // expected for "failed" and "offline", where running the same text again can turn out
    // differently.
    const struct {
        const char *code;
        const char *title;
        bool retry;
    } cases[] = {{"quota", "Weekly Limit Reached", false},
                 {"failed", nullptr, true},
                 {"offline", nullptr, true},
                 {"signedOut", nullptr, false},
                 {"noBoxes", nullptr, false},
                 {"tooLong", nullptr, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        runReply = {{QStringLiteral("ok"), false},
                    {QStringLiteral("code"), QLatin1String(c.code)},
                    {QStringLiteral("message"), QStringLiteral("Why")}};
        if (c.title) runReply.insert(QStringLiteral("title"), QLatin1String(c.title));
        // Emptied for each case, so that the count after a retry is the opening run plus one more,
        // which makes 2.
        ran.clear();
        QPointer<TextActionSheet> sheet = open(QStringLiteral("explain"));
        ASSERT_EQ(sheet->phase(), TextActionSheet::Phase::failed);
        auto *title = sheet->findChild<QLabel *>(QStringLiteral("textActionFailureTitle"));
        EXPECT_EQ(title != nullptr, c.title != nullptr);
        EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("textActionFailureMessage"))->text(),
                  QStringLiteral("Why"));
        ASSERT_EQ(button(sheet) != nullptr, c.retry);
        if (c.retry) {
            button(sheet)->click();
            settleStartedWork();
            EXPECT_EQ(ran.size(), 2) << "retried";
        }
        // Each case closes its sheet before the next one opens, so sheets do not pile up on the
        // host.
        closeModal(sheet);
        settleStartedWork(std::chrono::milliseconds(800));
    }
}

TEST_F(TextActionSheetTest, AStaleRunClosesTheSheetAndALateOneIsDropped) {
    // A stale reply brings no message, and the sheet goes away by itself instead of showing a
    // failure.
    runReply = {{QStringLiteral("ok"), false}, {QStringLiteral("code"), QStringLiteral("stale")}};
    QPointer<TextActionSheet> sheet = open(QStringLiteral("explain"));
    settleStartedWork(std::chrono::milliseconds(800));
    EXPECT_TRUE(sheet.isNull());

    // Keeps the run suspended at the gate, so the sheet can be closed while it is still loading.
    holdRuns = true;
    runReply = threeCards();
    QPointer<TextActionSheet> waiting = open(QStringLiteral("makeCards"));
    ASSERT_EQ(waiting->phase(), TextActionSheet::Phase::loading);
    closeModal(waiting);
    settleStartedWork(std::chrono::milliseconds(800));
    ASSERT_TRUE(waiting.isNull());
    // The reply now arrives for a sheet that is already deleted. There is no state left to check:
    // the test holds if resuming the run touches nothing that is gone.
    gate.fire();
    settleStartedWork();
}

TEST_F(TextActionSheetTest, TheDesktopBarTradesLabelsForIconsWhenNarrow) {
    QStringList heard;
    QWidget frame;
    frame.resize(900, 100);
    auto *bar = new TextSelectionBar([&](const QString &action) { heard << action; },
                                     [&] { heard << QStringLiteral("settings"); }, {}, &frame);
    // The limit is inclusive: at exactly fullWidth() the labels fit, and one pixel less turns them
    // into icons.
    bar->setAvailableWidth(bar->fullWidth());
    EXPECT_TRUE(bar->showsLabels());
    bar->setAvailableWidth(bar->fullWidth() - 1);
    EXPECT_FALSE(bar->showsLabels());
    auto *explain = bar->findChild<QAbstractButton *>(QStringLiteral("textSelectionBar-explain"));
    ASSERT_NE(explain, nullptr);
    EXPECT_EQ(explain->toolTip(), QStringLiteral("Explain"));
    // A click must not take the keyboard focus away from the widget that holds the selection.
    EXPECT_EQ(explain->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(explain->accessibleName(), QStringLiteral("Explain"));
    bar->setAvailableWidth(2000);
    EXPECT_TRUE(bar->showsLabels());
    // The tooltip stands in for a hidden label, so it is cleared once the label is back.
    EXPECT_TRUE(explain->toolTip().isEmpty());
    EXPECT_EQ(bar->height(), 36);
    // The buttons in order, then the settings.
    QStringList order;
    // Clicks every button and notes the part of its object name after the first dash, so
    // "textSelectionBar-explain" gives "explain". If heard equals order, each button reported its
    // own action, with settings arriving through the second callback.
    for (QAbstractButton *b : bar->findChildren<QAbstractButton *>()) {
        b->click();
        order << b->objectName().section(QLatin1Char('-'), 1);
    }
    EXPECT_EQ(order, (QStringList{"explain", "translate", "makeCards", "makeCard", "settings"}));
    EXPECT_EQ(heard, order);

    // The touch bar starts with copy; labelled buttons are 64 to 88 wide.
    bool copied = false;
    TextSelectionBar touch([](const QString &) {}, [] {}, [&] { copied = true; });
    EXPECT_TRUE(touch.isTouch());
    // Without a label the button is 44 wide. A single letter is raised to the minimum of 64 and a
    // very long word is held at 88.
    EXPECT_EQ(touch.touchButtonWidth(QString()), 44);
    EXPECT_EQ(touch.touchButtonWidth(QStringLiteral("a")), 64);
    EXPECT_EQ(touch.touchButtonWidth(QStringLiteral("Incomprehensibilities")), 88);
    touch.findChildren<QAbstractButton *>().first()->click();
    EXPECT_TRUE(copied);
    EXPECT_GE(touch.height(), 48);
}

TEST_F(TextActionSheetTest, ASelectionGoesToTheRunnerOrToTheSheet) {
    // Searches afresh on each call, because the sheet appears some time after the action was
    // started. Returns null while there is none.
    const auto sheetShown = [&]() -> TextActionSheet * {
        for (QWidget *w : host->findChildren<QWidget *>(QStringLiteral("textActionSheet")))
            if (auto *sheet = dynamic_cast<TextActionSheet *>(w)) return sheet;
        return nullptr;
    };
    {
        // This runner takes the work, so no sheet may open. The block ends its life before the
        // refusing runner is created.
        FakeTextRunner accepting(true);
        await(
            TextSelectionActions::run(host.get(), context(), QStringLiteral("explain"), QStringLiteral("  Cells \n")));
        ASSERT_EQ(accepting.started.size(), 1);
        // The selection is trimmed before it is handed over: "  Cells \n" arrives as "Cells".
        EXPECT_EQ(accepting.started[0], (QVariantMap{{QStringLiteral("action"), QStringLiteral("explain")},
                                                     {QStringLiteral("text"), QStringLiteral("Cells")}}));
        settleStartedWork();
        EXPECT_EQ(sheetShown(), nullptr) << "the runner's panel shows the work";
    }
    // A runner that declines makes the action fall back to the in-app sheet.
    FakeTextRunner refusing(false);
    QMenu menu;
    int closed = 0;
    // The text comes from a callback, here three spaces, and the other callback counts how often
    // the menu's owner is told to close.
    const QList<QAction *> items = TextSelectionActions::menuItems(
        &menu, host.get(), context(), [&] { ++closed; }, [] { return QStringLiteral("   "); });
    QStringList names;
    for (QAction *item : items) names << item->objectName();
    EXPECT_EQ(names, (QStringList{"textAction-explain", "textAction-translate", "textAction-makeCards",
                                  "textAction-makeCard", "textAction-settings"}));
    EXPECT_EQ(items[2]->text(), QStringLiteral("Make Cards"));
    // Blanks only still run: the sheet reports the empty text.
    items[1]->trigger();
    ASSERT_TRUE(waitUntil([&] { return sheetShown() && sheetShown()->phase() == TextActionSheet::Phase::failed; }));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(sheetShown()->action(), QStringLiteral("translate"));
    // The three spaces were trimmed away. A null and an empty QString compare equal, so either
    // would pass.
    EXPECT_EQ(sheetShown()->text(), QString());
    EXPECT_EQ(sheetShown()->failureCode(), QStringLiteral("empty"));
    EXPECT_EQ(refusing.started.size(), 1) << "the runner was asked first";
}

}  // namespace
}  // namespace quillory::test
