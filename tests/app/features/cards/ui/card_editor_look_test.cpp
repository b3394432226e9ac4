// The card editor drawn in a window, in English and Arabic: new and edited
// cards, papercraft, the compact layout, saving with uploads, pictures, a
// drag over a half and the removal dialog. Pictures are written when
// QUILLORY_SCREENSHOT_DIR is set; run the binary with QT_QPA_PLATFORM=xcb
// under a virtual display for a real window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "app/features/cards/ui/card_editor_fixture.h"
#include "app/features/decks/ui/deck_ui_fixture.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/cards/ui/add_edit_cards.module.h"
#include "l10n/texts/cards_texts.h"
#include "providers/theme.provider.h"
#include "seed.h"
#include "support/look_check.h"
#include "support/step_proxy.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "utils/keyboard_visibility.h"

namespace quillory::test {
namespace {

// Each test runs once per language; the parameter is the locale code, which also sets the reading
// direction and ends the screenshot names.
class CardEditorLook : public CardEditorFixture, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        lang = QString::fromLatin1(GetParam());
        // The locale is set before any editor is built, so its labels are made in the language
        // under test.
        CardsTexts::setCurrentLocale(lang);
        window.setLayoutDirection(lang == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        QPalette dark = window.palette();
        dark.setColor(QPalette::Window, QColor("#0A1A33"));
        window.setPalette(dark);
        window.setAutoFillBackground(true);
        seedAndShow(nlohmann::json::array(), QSize(720, 760));
    }
    // The editor goes first, so it sees neither the keyboard nor the theme change back. Both are
    // shared beyond this test and would carry over into the next one if left as they are.
    void TearDown() override {
        delete editor;
        KeyboardVisibility::instance().setVisible(false);
        runContext().themeProvider().setTheme(QStringLiteral("default"));
        settleStartedWork();
        CardsTexts::clearCurrentLocale();
        AppServerTest::TearDown();
    }
    // Adds count pictures to one side and returns once they have all been taken in. The side must
    // have room for them: it holds at most four, so with two there already, a count of three would
    // wait for a fifth that never comes.
    void drop(bool front, int count) {
        const QColor colors[] = {QColor("#e76f51"), QColor("#2a9d8f"), QColor("#e9c46a"), QColor("#8ab17d")};
        QList<QUrl> urls;
        // Colours repeat after the fourth picture.
        for (int i = 0; i < count; ++i) urls << QUrl::fromLocalFile(picture(400, 300, colors[i % 4]));
        const qsizetype before = editor->images(front).size();
        editor->onImageDropped(front, urls);
        ASSERT_TRUE(
            waitUntil([&] { return editor->images(front).size() == before + count && !editor->processingSide(); }));
        settleStartedWork();
    }
    QString name(const char *base) const { return QString::fromLatin1(base) + "-" + lang; }

    QString lang;
};

TEST_P(CardEditorLook, NewEditedAndCompact) {
    AddEditCardsModule &fresh = open();
    EXPECT_FALSE(fresh.currentHalves().compact);
    EXPECT_TRUE(looksDrawn(window, name("editor-new"),
                           {{"cardFrontHalf", {600, 250}},
                            {"cardBackHalf", {600, 250}},
                            {"cardSaveButton", {600, 56}},
                            {"cardAiAnswerButton", {30, 30}},
                            {"cardPickBackButton", {30, 30}}}));
    {
        // The empty sides' hint stands centred, where their text will.
        QPlainTextEdit *field = fresh.textField(true);
        // A fixed 32-bit format lets the pixels be read the same way whatever the screen's own
        // format is.
        const QImage shot = field->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // A pixel near the bottom left corner, away from the hint, stands for the background.
        const QRgb ground = shot.pixel(2, shot.height() - 3);
        // Starting values that cross over: if no pixel differs from the ground, right stays at -1,
        // below left, and the assertion after the loop fails instead of a meaningless centre being
        // compared.
        int left = shot.width(), right = -1;
        // Only the top 80 rows are searched. A pixel counts as text when its grey value is more
        // than 30 away from the ground, which passes over faint shading.
        for (int y = 0; y < std::min(shot.height(), 80); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (std::abs(qGray(shot.pixel(x, y)) - qGray(ground)) > 30) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GT(right, left) << "the hint is drawn";
        // The middle of the drawn text against the middle of the field: text from 200 to 400 has
        // its middle at 300, which fits a field between 584 and 616 wide.
        EXPECT_NEAR((left + right) / 2.0, shot.width() / 2.0, 8);
    }
    // English is held to the exact wording, Arabic to whatever the current text table gives.
    EXPECT_EQ(fresh.findChild<QAbstractButton *>("cardSaveButton")->text(),
              lang == "ar" ? CardsTexts::current()->cardAddCard() : QStringLiteral("Add Card"));

    runContext().themeProvider().setTheme(QStringLiteral("papercraft"));
    // From here on fresh points at a deleted editor, as open has replaced it.
    AddEditCardsModule &edited = open(QStringLiteral(R"({"text":"Capital of Peru?"})"),
                                      QStringLiteral(R"({"text":"Lima"})"), QStringLiteral("c1"));
    EXPECT_TRUE(
        looksDrawn(window, name("editor-edit-papercraft"),
                   {{"cardFrontField", {400, 100}}, {"cardRemoveButton", {70, 56}}, {"cardSaveButton", {400, 56}}}));
    const QImage paper = edited.findChild<QWidget *>("cardFrontHalf")->grab().toImage();
    // The window behind has a red value of only 10, so a high one cannot be the background showing
    // through.
    EXPECT_GT(paper.pixelColor(paper.width() / 2, paper.height() / 2).red(), 200);  // cream paper
    runContext().themeProvider().setTheme(QStringLiteral("default"));

    // The keyboard up in a short window: the focused back in full, the front
    // a strip that keeps its field.
    window.resize(720, 440);
    // Opened after the resize, because open copies the window's size once and nothing here passes
    // on a later change.
    AddEditCardsModule &small = open();
    small.setText(true, QStringLiteral("Capital of Chile?"));
    // Kept to show further down that the compact layout reuses the same field rather than building
    // a new one.
    QPlainTextEdit *front = small.textField(true);
    // A field only really holds the focus in an active window, and the layout below depends on
    // which field has it.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    small.textField(false)->setFocus();
    // No real keyboard appears; the flag alone, with the short window, brings on the compact
    // layout.
    KeyboardVisibility::instance().setVisible(true);
    settleStartedWork();
    ASSERT_TRUE(small.currentHalves().compact);
    EXPECT_FALSE(small.activeSideIsFront());
    EXPECT_EQ(small.findChild<QWidget *>("cardFrontHalf")->height(), 46);
    EXPECT_EQ(small.textField(true), front);
    EXPECT_TRUE(small.findChild<QWidget *>("cardHideKeyboardButton")->isVisible());
    EXPECT_TRUE(looksDrawn(window, name("editor-compact"),
                           {{"cardBackHalf", {600, 200}}, {"cardHideKeyboardButton", {56, 56}}}));
    // Hiding the keyboard works by taking the focus away from the field.
    small.findChild<QAbstractButton *>("cardHideKeyboardButton")->click();
    EXPECT_FALSE(small.textField(false)->hasFocus());
}

TEST_P(CardEditorLook, PicturesDropAndSaving) {
    AddEditCardsModule &e = open();
    e.setText(true, lang == "ar" ? QStringLiteral("ما عاصمة مصر؟") : QStringLiteral("Which flag is this?"));
    drop(true, 3);
    drop(false, 1);
    EXPECT_TRUE(looksDrawn(window, name("editor-pictures"), {{"cardEditorPicture", {60, 60}}}));
    EXPECT_TRUE(e.findChild<QWidget *>("card-image-remove-front-2") != nullptr);

    // The hover state is set directly, without drag events, and cleared again after the picture is
    // taken.
    e.setDropHover(false, true);
    EXPECT_TRUE(looksDrawn(window, name("editor-drop-hover"), {{"cardDropOverlay", {600, 200}}}));
    e.setDropHover(false, false);

    // Uploads held at the proxy: the first of two is on its way.
    AddEditCardsModule &s = open();
    s.setText(true, QStringLiteral("?"));
    drop(true, 1);
    drop(false, 1);
    StepProxy proxy(server->port());
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    // Holds each picture upload once it is received until release is set, then returns false,
    // which makes the upload fail. Other requests pass straight through. The wait blocks the
    // thread that runs the gate, so that cannot be the test's own, which has to go on and open it.
    proxy.setGate([&](StepProxy::Stage stage, const std::string &, const std::string &path) {
        if (stage != StepProxy::Stage::Received || path.rfind("/v1/card/upload-image/", 0) != 0) return true;
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
        return false;
    });
    // Requests go through the proxy only while the address is swapped; the old one is put back
    // once the save has ended.
    const QByteArray base = qgetenv("QUILLORY_API_BASE_URL");
    qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(proxy.baseUrl()));
    // Started without awaiting, since the save cannot end while the gate is shut.
    auto saving = launch(s.addCard());
    ASSERT_TRUE(waitUntil([&] { return s.isSaving(); }));
    // One picture on each side makes two uploads, and the first is the one being held.
    EXPECT_EQ(s.savingText(), lang == "ar" ? CardsTexts::current()->cardImageUploading(1, 2)
                                           : QStringLiteral("Uploading picture 1 of 2…"));
    EXPECT_TRUE(looksDrawn(window, name("editor-saving"), {{"cardSaveButton", {600, 56}}}));
    {
        // Set under the mutex, so the waiting thread cannot check the flag, miss the change and
        // then sleep through the notification.
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    ASSERT_TRUE(waitUntil([&] { return *saving; }, std::chrono::seconds(20)));
    qputenv("QUILLORY_API_BASE_URL", base);
    EXPECT_FALSE(s.isSaving());
    EXPECT_EQ(s.images(true).size(), 1);  // kept for another try
    EXPECT_EQ(ToastService::currentMessage(),
              lang == "ar"
                  ? CardsTexts::current()->cardImageUploadFailed()
                  : QStringLiteral("The picture couldn't be uploaded. Please check your connection and try again."));
}

TEST_P(CardEditorLook, RemoveDialog) {
    AddEditCardsModule &e = open(QStringLiteral(R"({"text":"Capital of Kenya?"})"),
                                 QStringLiteral(R"({"text":"Nairobi, on the Athi plains, at an altitude of 1795 m"})"),
                                 QStringLiteral("c1"));
    // The removal waits for an answer to its dialog, so awaiting it here would never reach the
    // lines that close it.
    auto removal = launch(e.removeCard());
    ASSERT_TRUE(waitUntil([&] { return e.removeDialog() != nullptr; }));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(window, name("editor-remove-dialog"), {{"cardRemoveDialog", {280, 250}}}));
    // Closing the dialog without choosing a button also ends the removal.
    e.removeDialog()->close();
    ASSERT_TRUE(waitUntil([&] { return *removal; }));
}

INSTANTIATE_TEST_SUITE_P(Languages, CardEditorLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
