// The text-action sheet in each of its phases and the selection bar in its
// three layouts, in English and Arabic. Pictures are written when
// QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include "app_context.h"
#include "config/app_fonts.h"
#include "features/text_actions/ui/text_action_sheet.h"
#include "features/text_actions/ui/text_selection_actions.h"
#include "providers/locale.provider.h"
#include "support/app_test.h"
#include "support/look_check.h"
#include "ui/motion_prefs.h"
#include "ui/overlay_host.h"
#include "utils/async.h"
#include "widgets/common/modal_sheet.h"

namespace quillory::test {
namespace {

// Shows TextActionSheet over a plain host widget with canned answers in place of its seams, then
// TextSelectionBar in small frames, and checks each picture with looksDrawn. For the sheet, a test
// passes a reply to open, open wraps it in seams, and runAction hands it back, which decides the
// phase that is drawn. Without a reply runAction waits on the fixture's gate, and the gate fires
// only in TearDown. This text is the selection that every sheet is opened with.
const QString kSelection = QStringLiteral(
    "Mitochondria are the powerhouse of the cell. They turn nutrients into energy the cell can use, and they carry "
    "their own small set of genes inherited from the mother.");

class TextActionSheetLook : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        registerAppFonts();
        MotionPrefs::setOverride(true);
        host = std::make_unique<QWidget>();
        host->setObjectName(QStringLiteral("lookHost"));
        host->resize(900, 720);
        new OverlayHost(host.get());
        host->show();
    }
    // The gate fires first so that runs still waiting on it can end while the host and the gate
    // exist. The sheets hold a bare pointer to the gate, so no run may outlast the fixture. Work
    // settles again after the host is gone, and the locale is put back while the app context is
    // still up.
    void TearDown() override {
        gate.fire();
        settleStartedWork();
        host.reset();
        settleStartedWork();
        MotionPrefs::setOverride(std::nullopt);
        context().localeProvider().setLocale(QStringLiteral("en"));
        AppTest::TearDown();
    }
    // Canned answers: `reply` for the run (none: it never ends), two decks.
    TextActionSheet::Seams seams(std::optional<QVariantMap> reply) {
        TextActionSheet::Seams s;
        AsyncEvent *held = &gate;
        // The captures of a coroutine lambda live in the function object and not in the
        // coroutine's own frame. The reply and the pointer are therefore read before the wait, and
        // nothing captured is touched after it, when the sheet that stored the function may be
        // gone.
        s.runAction = [reply, held](QString, QString) -> QCoro::Task<QVariantMap> {
            if (!reply) {
                co_await waitForSignal(held, &AsyncEvent::fired, nullptr, std::chrono::milliseconds(-1));
                // Reached only once the gate has fired, so this answer never takes part in a
                // picture.
                co_return QVariantMap{{QStringLiteral("ok"), false}, {QStringLiteral("code"), QStringLiteral("stale")}};
            }
            co_return *reply;
        };
        // The current deck "d-1" is also the first entry of the list, so the chosen deck is one
        // that the sheet can show by title.
        s.settings = []() -> QCoro::Task<QVariantMap> {
            co_return QVariantMap{{QStringLiteral("boxUgid"), QStringLiteral("d-1")},
                                  {QStringLiteral("boxes"),
                                   QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("d-1")},
                                                            {QStringLiteral("title"), QStringLiteral("Cell biology")}},
                                                QVariantMap{{QStringLiteral("id"), QStringLiteral("d-2")},
                                                            {QStringLiteral("title"), QStringLiteral("Astronomy")}}}}};
        };
        // Ignores the deck and the cards it is given. The count of 3 agrees with the drafts from
        // cards(), and the message names the deck chosen in the settings answer.
        s.saveCards = [](std::optional<QString>, QVariant) -> QCoro::Task<QVariantMap> {
            co_return QVariantMap{{QStringLiteral("ok"), true},
                                  {QStringLiteral("saved"), 3},
                                  {QStringLiteral("message"), QStringLiteral("Saved to Cell biology")}};
        };
        return s;
    }
    // Returns with the sheet already up and its first answer taken in; nullopt leaves it loading.
    // The pointer is good until close() is called on it, so the tests reuse one variable and
    // assign it anew each time.
    TextActionSheet *open(const QString &action, std::optional<QVariantMap> reply) {
        auto *sheet = new TextActionSheet(context(), action, kSelection, seams(std::move(reply)));
        // The sheet is fitted to the host's 720 pixels before it is shown, and the modal options
        // below repeat the sheet's own limits on width and height.
        sheet->fitTo(host->height());
        ModalSheetOptions options;
        options.maxWidth = TextActionSheet::kMaxWidth;
        options.maxHeightFactor = TextActionSheet::kMaxHeightFactor;
        // The task is detached instead of awaited, so this method can return while the sheet is
        // still open.
        detach(showModalSheet(host.get(), sheet, options), host.get(), "look sheet");
        settleStartedWork(std::chrono::milliseconds(600));
        return sheet;
    }
    // Settles as long as open() does, so a closing sheet does not show up behind the next one.
    void close(TextActionSheet *sheet) {
        closeModal(sheet);
        settleStartedWork(std::chrono::milliseconds(600));
    }
    // A successful reply of kind "cards" with three drafts. It uses no fixture state and is built
    // afresh for each call.
    static QVariantMap cards() {
        QVariantList list;
        list << QVariantMap{{QStringLiteral("front"), QStringLiteral("What are mitochondria?")},
                            {QStringLiteral("back"), QStringLiteral("The powerhouse of the cell.")}}
             << QVariantMap{{QStringLiteral("front"), QStringLiteral("What do mitochondria make?")},
                            {QStringLiteral("back"), QStringLiteral("Energy the cell can use.")}}
             << QVariantMap{{QStringLiteral("front"), QStringLiteral("Whose genes do mitochondria carry?")},
                            {QStringLiteral("back"), QStringLiteral("The mother's.")}};
        return {{QStringLiteral("ok"), true},
                {QStringLiteral("kind"), QStringLiteral("cards")},
                {QStringLiteral("cards"), list}};
    }

    std::unique_ptr<QWidget> host;
    AsyncEvent gate;
};

TEST_F(TextActionSheetLook, EveryPhaseInEnglishAndArabic) {
    for (const char *code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        context().localeProvider().setLocale(QLatin1String(code));
        settleStartedWork();
        const QString suffix = QLatin1Char('-') + QLatin1String(code);

        // With no reply the run stays unanswered, which holds the sheet in its loading phase for
        // as long as the picture needs.
        TextActionSheet *sheet = open(QStringLiteral("explain"), std::nullopt);
        EXPECT_EQ(sheet->layoutDirection(),
                  QLatin1String(code) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_LE(sheet->width(), TextActionSheet::kMaxWidth);
        EXPECT_TRUE(looksDrawn(
            *host, "text-action-sheet-loading" + suffix,
            {{"textActionSheetTitle", {60, 16}}, {"textActionSource", {300, 30}}, {"textActionWorking", {50, 14}}}));
        // The sheet is closed while its run is still waiting on the gate, so closing must not
        // depend on an answer.
        close(sheet);

        sheet = open(
            QStringLiteral("explain"),
            QVariantMap{{QStringLiteral("ok"), true},
                        {QStringLiteral("kind"), QStringLiteral("text")},
                        {QStringLiteral("text"),
                         QStringLiteral("Mitochondria are small parts inside a cell that turn food into energy. "
                                        "They have their own genes, passed down from the mother.")},
                        {QStringLiteral("example"),
                         QStringLiteral("Muscle cells hold many mitochondria because they need a lot of energy.")}});
        EXPECT_TRUE(looksDrawn(
            *host, "text-action-sheet-text" + suffix,
            {{"textActionResult", {300, 30}}, {"textActionExample", {300, 16}}, {"textActionButton", {300, 40}}}));
        close(sheet);

        sheet = open(QStringLiteral("makeCards"), cards());
        // Saving starts from the drafts, so a wrong phase here would make the steps after it
        // meaningless and the test stops.
        ASSERT_EQ(sheet->phase(), TextActionSheet::Phase::cards);
        EXPECT_TRUE(looksDrawn(*host, "text-action-sheet-cards" + suffix,
                               {{"textActionSelectAll", {60, 16}},
                                {"textActionDraft0-front", {300, 24}},
                                {"textActionButton", {300, 40}}}));
        // Calls save directly instead of clicking the button. The seam answers at once, and the
        // same sheet moves from cards to saved without being opened again.
        detach(sheet->save(), sheet, "look save");
        settleStartedWork(std::chrono::milliseconds(400));
        ASSERT_EQ(sheet->phase(), TextActionSheet::Phase::saved);
        EXPECT_TRUE(looksDrawn(*host, "text-action-sheet-saved" + suffix,
                               {{"textActionSavedMessage", {100, 16}}, {"textActionButton", {300, 40}}}));
        close(sheet);

        // The action is the same as for the drafts above; only the reply differs, with ok false
        // and its own title and message to show.
        sheet = open(QStringLiteral("makeCards"),
                     QVariantMap{{QStringLiteral("ok"), false},
                                 {QStringLiteral("code"), QStringLiteral("quota")},
                                 {QStringLiteral("title"), QStringLiteral("Monthly Limit Reached")},
                                 {QStringLiteral("message"),
                                  QStringLiteral("You've used your monthly AI flashcard generation quota.")}});
        EXPECT_TRUE(looksDrawn(*host, "text-action-sheet-failed" + suffix,
                               {{"textActionFailureIcon", {40, 40}},
                                {"textActionFailureTitle", {100, 16}},
                                {"textActionFailureMessage", {200, 16}}}));
        close(sheet);
    }
}

TEST_F(TextActionSheetLook, TheSelectionBarInItsThreeLayouts) {
    for (const char *code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        context().localeProvider().setLocale(QLatin1String(code));
        settleStartedWork();
        const QString suffix = QLatin1Char('-') + QLatin1String(code);
        // The wide and narrow rows differ in the room offered, 860 against 260, and the narrow one
        // is expected to drop its labels. The touch row has the width of the wide one.
        const struct {
            const char *name;
            bool touch;
            int available;
            bool labels;
        } layouts[] = {{"wide", false, 860, true}, {"narrow", false, 260, false}, {"touch", true, 860, true}};
        for (const auto &l : layouts) {
            SCOPED_TRACE(l.name);
            // The frame lives for one layout and is the parent of the bar, so leaving the loop
            // body deletes both.
            QWidget frame;
            frame.setObjectName(QStringLiteral("barFrame"));
            // Set on the frame because a child widget takes the direction of its parent unless it
            // has been given its own.
            frame.setLayoutDirection(QLatin1String(code) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
            // Leaves 20 pixels on either side of the bar, which is moved to x 20: 860 gives a
            // frame of 900, and 260 gives one of 300.
            frame.resize(l.available + 40, 110);
            // The third callback is the only thing that tells the touch bar from the wide one; the
            // other layouts pass an empty function.
            auto *bar = new TextSelectionBar([](const QString &) {}, [] {},
                                             l.touch ? std::function<void()>([] {}) : nullptr, &frame);
            bar->setAvailableWidth(l.available);
            bar->move(20, 30);
            frame.show();
            settleStartedWork();
            // Labels are compared for the wide and narrow bars only.
            if (!l.touch) {
                EXPECT_EQ(bar->showsLabels(), l.labels);
            }
            // Holds for every layout: the bar may be narrower than the room it was offered but not
            // wider.
            EXPECT_LE(bar->width(), l.available);
            EXPECT_TRUE(looksDrawn(frame, QStringLiteral("text-selection-bar-") + QLatin1String(l.name) + suffix,
                                   {{"textSelectionBar", {100, 30}}, {"textSelectionBar-explain", {24, 30}}}));
        }
    }
}

}  // namespace
}  // namespace quillory::test
