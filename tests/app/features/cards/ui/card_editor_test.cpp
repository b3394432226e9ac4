// The card editor against the stand-in service: saving new and edited cards,
// pictures by drop and paste, removal, and the AI answer and picture.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <fstream>

#include "app/features/cards/ui/card_editor_fixture.h"
#include "app/features/decks/ui/deck_ui_fixture.h"
#include "app/support/app_server_test.h"
#include "features/cards/ui/add_edit_cards.module.h"
#include "file_store.h"
#include "seed.h"
#include "services/database.service.h"
#include "services/notices.h"
#include "services/preferences.h"
#include "services/stores/deck.store.h"
#include "store.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

// The last two keys are ones the editor has no field for. The key order matters as well, since a
// saved edit is compared with this as text.
const char *kMultipleChoiceBack =
    R"({"text":"Paris","image":null,"images":[],"options":["Paris","Rome","Oslo"],"correct_option":0})";

// One multiple-choice card, its row also in the local table.
class CardEditorTest : public CardEditorFixture {
protected:
    // The log is how the tests see what was sent: requests() reads this same file.
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    // The card is put both on the server and in the local table, so a test can follow either copy
    // without a sync having run.
    void SetUp() override {
        AppServerTest::SetUp();
        nlohmann::json card = {{"card_ugid", "c-mc"},
                               {"card_top", R"({"text":"Capital of France?","image":null,"images":[]})"},
                               {"card_bottom", kMultipleChoiceBack},
                               {"card_position", 3}};
        seedAndShow(nlohmann::json::array({card}), QSize(700, 760));
        // Going through text turns the key-sorted object into the ordered type the store takes.
        Json row = Json::parse(card.dump());
        await(DeckStore(DatabaseService::instance()).saveCards("d1", Json::array({row})));
    }
    // The editor is deleted and its started work settled while the server is still there, as that
    // work may be waiting for an answer.
    void TearDown() override {
        delete editor;
        settleStartedWork();
        AppServerTest::TearDown();
    }
    // Reads the whole log again on each call, one JSON object per line in the order logged, so the
    // result is a snapshot and indexes from two calls agree as long as the log only grows.
    std::vector<nlohmann::json> requests() const {
        std::ifstream in(requestLogPath());
        std::vector<nlohmann::json> out;
        std::string line;
        while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    // The index of the first request of that method and path.
    int indexOf(const std::string &method, const std::string &path) const {
        const auto all = requests();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i]["method"] == method && all[i]["path"] == path) return int(i);
        return -1;
    }
    // The body of the latest match, or null when there is none. The plain json type sorts its
    // keys, so the dumps compared below are in alphabetical order, whatever order the editor wrote
    // them in.
    nlohmann::json lastBody(const std::string &method, const std::string &path) const {
        nlohmann::json found;
        for (const auto &r : requests())
            if (r["method"] == method && r["path"] == path) found = r["body"];
        return found;
    }
    // Null when the deck has no such card in the local table.
    Json localCard(const std::string &ugid) {
        for (const Json &c : await(DeckStore(DatabaseService::instance()).getCardsForBox("d1")))
            if (c["card_ugid"] == ugid) return c;
        return nullptr;
    }
};

TEST_F(CardEditorTest, NewCardIsPostedStoredAndCleared) {
    AddEditCardsModule &e = open();
    // Validation: the front first, nothing sent.
    await(e.addCard());
    // With both sides empty only the front is asked for; the back gets its turn once the front has
    // text.
    EXPECT_EQ(ToastService::currentMessage(), "Please enter the front side of the card");
    e.setText(true, QStringLiteral("   "));  // spaces count as text
    await(e.addCard());
    EXPECT_EQ(ToastService::currentMessage(), "Please enter the back side of the card");
    // Neither refused save reached the server.
    EXPECT_EQ(indexOf("POST", "/v1/card"), -1);

    // The spaces at both ends are there to show that the text is sent and stored untrimmed.
    e.setText(true, QStringLiteral(" Capital of Spain "));
    e.setText(false, QStringLiteral("Madrid"));
    await(e.addCard());
    // Each side travels as JSON inside a string, and a new card is sent with an empty cardUgid.
    EXPECT_EQ(lastBody("POST", "/v1/card").dump(),
              R"({"boxUgid":"d1","cardBottom":"{\"text\":\"Madrid\",\"image\":null,\"images\":[]}",)"
              R"("cardTop":"{\"text\":\" Capital of Spain \",\"image\":null,\"images\":[]}","cardUgid":""})");
    // The server gives the new card its id, so the row is found as the one in the deck that is not
    // the seeded card.
    const auto made = server->services().store->queryOne(
        "SELECT card_ugid FROM deck_cards WHERE box_ugid = 'd1' AND card_ugid != 'c-mc'");
    ASSERT_TRUE(made);
    // The local row is filed under the server's id, not under a temporary one.
    const Json row = localCard(qserver::asText((*made)[0]));
    ASSERT_TRUE(row.is_object());
    EXPECT_EQ(row["card_position"], 1);
    EXPECT_EQ(row["card_top"], R"({"text":" Capital of Spain ","image":null,"images":[]})");
    EXPECT_EQ(row["test_failed_counter"], 0);
    EXPECT_EQ(ToastService::currentMessage(), "Card added successfully");
    // Ready for the next card: empty, open, the host not told.
    EXPECT_TRUE(e.text(true).isEmpty());
    EXPECT_TRUE(e.text(false).isEmpty());
    EXPECT_FALSE(e.isSaving());
    // Only a saved edit or a removal tells the host; a new card leaves the editor open for the
    // next.
    EXPECT_EQ(saved, 0);
}

TEST_F(CardEditorTest, DroppedPictureIsUploadedAsJpegBeforeTheCard) {
    AddEditCardsModule &e = open();
    // The second file has a name that is no picture's and is skipped, so the wait below is for one
    // picture, not two.
    e.onImageDropped(true, {QUrl::fromLocalFile(picture(400, 300)), QUrl::fromLocalFile(files.filePath("a.pdf"))});
    ASSERT_TRUE(waitUntil([&] { return e.images(true).size() == 1 && idle(); }));
    e.setText(false, QStringLiteral("Blue"));
    await(e.addCard());
    const int upload = indexOf("POST", "/v1/card/upload-image/d1");
    const int post = indexOf("POST", "/v1/card");
    // Without this check a missing upload, at -1, would pass as coming before the card.
    ASSERT_GE(upload, 0);
    EXPECT_LT(upload, post);
    // The id of the stored picture is the reference the card has to carry.
    const auto stored = server->services().store->queryOne("SELECT id, account_ugid FROM card_images");
    ASSERT_TRUE(stored);
    const std::string reference = qserver::asText((*stored)[0]);
    const auto bytes = server->services().files->read(qserver::asText((*stored)[1]), reference);
    ASSERT_TRUE(bytes);
    const QByteArray uploaded = QByteArray::fromStdString(*bytes);
    // These three bytes begin a JPEG, while the dropped file was a PNG, so the picture was
    // converted on the way.
    EXPECT_TRUE(uploaded.startsWith("\xFF\xD8\xFF"));
    // The picture is scaled to a width of 800 with its proportions kept, so 400 by 300 doubles to
    // 800 by 600.
    EXPECT_EQ(QImage::fromData(uploaded).size(), QSize(800, 600));
    // The side is a string within the body and has to be parsed a second time.
    const Json top = Json::parse(lastBody("POST", "/v1/card")["cardTop"].get<std::string>());
    EXPECT_EQ(top["text"], "");
    EXPECT_EQ(top["images"], Json::array({reference}));
    // The pictures leave the editor with the texts once the card is saved.
    EXPECT_TRUE(e.images(true).isEmpty());
}

TEST_F(CardEditorTest, SixDroppedGiveFourAndTheLimit) {
    AddEditCardsModule &e = open();
    QList<QUrl> urls;
    // Widths run from 50 to 55, so each picture can be told from the others after scaling. The
    // capital suffix checks that file names are matched without regard to case.
    for (int i = 0; i < 6; ++i)
        urls << QUrl::fromLocalFile(picture(50 + i, 40, QColor("#3366cc"), QStringLiteral("p%1.PNG").arg(i)));
    e.onImageDropped(false, urls);
    ASSERT_TRUE(waitUntil([&] { return e.images(false).size() == 4 && idle(); }));
    EXPECT_EQ(ToastService::currentMessage(), "Up to 4 images per side");
    // In drop order: the first four.
    EXPECT_EQ(QImage::fromData(e.images(false)[0]->previewBytes).size(), ImageService::fitSize(50, 40));
    // Width 53 belongs to the fourth file dropped, so the two left out are the last ones.
    EXPECT_EQ(QImage::fromData(e.images(false)[3]->previewBytes).size(), ImageService::fitSize(53, 40));
    // A full side: the limit again, nothing more.
    e.onImageDropped(false, {urls[5]});
    // Lets any picture still on its way arrive, so the count below would show a fifth.
    settleStartedWork();
    EXPECT_EQ(e.images(false).size(), 4);
}

// A picture is held back while the card it was meant for is saved and the editor cleared. When its
// bytes come at last, they must be thrown away, or they would turn up on the next card.
TEST_F(CardEditorTest, PicturesStillCompressingWhenACardIsSavedStayOffTheNextCard) {
    AddEditCardsModule &e = open();
    e.setText(true, QStringLiteral("Q"));
    e.setText(false, QStringLiteral("A"));
    // The byte source captures this and bytes by reference, so both have to live until the intake
    // has ended.
    AsyncEvent release;
    QFile file(picture(40, 30));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QList<AddEditCardsModule::ByteSource> late;
    late << [&]() -> QCoro::Task<QByteArray> {
        // The time limit keeps a failing test from hanging here.
        co_await waitForSignal(&release, &AsyncEvent::fired, nullptr, std::chrono::seconds(10));
        co_return bytes;
    };
    // Started before the save and left running, since it cannot end until release fires.
    auto intake = launch(e.attachImageBytes(true, late));
    // The save does not wait for the picture and goes through with the texts alone.
    await(e.addCard());
    EXPECT_EQ(ToastService::currentMessage(), "Card added successfully");
    // Fired only after the save, so the bytes reach an editor that has moved on.
    release.fire();
    ASSERT_TRUE(waitUntil([&] { return *intake; }));
    EXPECT_TRUE(e.images(true).isEmpty());
    // The discarded picture must also clear the busy state, or the side would seem to be working
    // for good.
    EXPECT_FALSE(e.processingSide());
}

// Only the text of the back changes. The options and the index of the right one are written back
// as they were, so option 0 still reads "Paris" although the text is now "Paris!".
TEST_F(CardEditorTest, EditKeepsMultipleChoiceKeysAndCloses) {
    AddEditCardsModule &e = open(QStringLiteral(R"({"text":"Capital of France?","image":null,"images":[]})"),
                                 QString::fromLatin1(kMultipleChoiceBack), QStringLiteral("c-mc"));
    EXPECT_EQ(e.text(true), "Capital of France?");
    EXPECT_EQ(e.text(false), "Paris");
    e.setText(false, QStringLiteral("Paris!"));
    await(e.addCard());
    // An edit goes out as PUT with the card's own id, where a new card is a POST.
    const nlohmann::json body = lastBody("PUT", "/v1/card");
    EXPECT_EQ(body["cardUgid"], "c-mc");
    const std::string back =
        R"({"text":"Paris!","image":null,"images":[],"options":["Paris","Rome","Oslo"],"correct_option":0})";
    // Compared as text, so a changed key order would fail too.
    EXPECT_EQ(body["cardBottom"], back);
    EXPECT_EQ(localCard("c-mc")["card_bottom"], back);
    EXPECT_EQ(ToastService::currentMessage(), "Card updated successfully");
    // Waited for, since the host may be told a little after the save itself has ended.
    ASSERT_TRUE(waitUntil([&] { return saved == 1; }));
}

TEST_F(CardEditorTest, EditOfUnreadableSidesOpensEmpty) {
    // The back alone could be read, but one broken side is enough to leave both empty.
    AddEditCardsModule &e =
        open(QStringLiteral("not json"), QString::fromLatin1(kMultipleChoiceBack), QStringLiteral("c-mc"));
    EXPECT_TRUE(e.text(true).isEmpty());
    EXPECT_TRUE(e.text(false).isEmpty());
    EXPECT_TRUE(e.images(false).isEmpty());
}

// The card is only in the local table, so the server has nothing to delete. The removal still has
// to count as done, or the card could never be got rid of.
TEST_F(CardEditorTest, RemovalOfACardTheServerNoLongerHasStillDeletesIt) {
    const Json gone = {{"card_ugid", "c-gone"}, {"card_top", R"({"text":"Old"})"}, {"card_bottom", R"({"text":"x"})"}};
    await(DeckStore(DatabaseService::instance()).saveCards("d1", Json::array({gone})));
    AddEditCardsModule &e =
        open(QStringLiteral(R"({"text":"Old"})"), QStringLiteral(R"({"text":"x"})"), QStringLiteral("c-gone"));
    // One character more than the preview shows: 51 letters are cut to 50 and "..." is added,
    // while the editor's own text stays whole.
    e.setText(true, QString(51, QLatin1Char('w')));

    // Cancel first: nothing is sent.
    auto first = launch(e.removeCard());
    ASSERT_TRUE(waitUntil([&] { return e.removeDialog() != nullptr; }));
    // The preview shows the text as typed in the editor, not the "Old" it was opened with.
    auto *preview = e.removeDialog()->content()->findChild<QLabel *>("cardRemoveFrontPreview");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->text(), QString(50, QLatin1Char('w')) + "...");
    e.removeDialog()->content()->findChild<QPushButton *>("cancelButton")->click();
    ASSERT_TRUE(waitUntil([&] { return *first; }));
    EXPECT_EQ(indexOf("DELETE", "/v1/card"), -1);

    auto second = launch(e.removeCard());
    // Waits for a dialog that is open, not merely one that exists, so the one just cancelled
    // cannot be taken for the new one.
    ASSERT_TRUE(waitUntil([&] { return e.removeDialog() && e.removeDialog()->isOpen(); }));
    e.removeDialog()->content()->findChild<QPushButton *>("removeButton")->click();
    ASSERT_TRUE(waitUntil([&] { return *second; }));
    // The request is still sent with the card's id, even though the server does not know it.
    EXPECT_EQ(lastBody("DELETE", "/v1/card"), nlohmann::json({{"cardUgid", "c-gone"}}));
    EXPECT_TRUE(localCard("c-gone").is_null());
    EXPECT_EQ(ToastService::currentMessage(), "Card removed successfully");
    // The cancelled attempt told the host nothing, so the count comes from the second one alone.
    EXPECT_EQ(saved, 1);
}

// With the service stopped, every card action that needs it says "No
// internet connection" (the client's notice, which the app shows as its
// toast), then its own failure text where it has one; the editor stays open
// with what was typed and nothing reaches the local table (no card action
// is queued offline).
TEST_F(CardEditorTest, OfflineEveryCardActionSaysSoAndKeepsWhatWasTyped) {
    const std::string before = localCard("c-mc").dump();
    // From here on server is null and helpers that go through it cannot be used; the local table
    // does not depend on it and can still be read.
    client.reset();
    server.reset();
    const QString mc = QString::fromLatin1(kMultipleChoiceBack);
    const QString front = QStringLiteral(R"({"text":"Capital of France?","image":null,"images":[]})");
    struct Case {
        // Names the case in failures, and its text also picks out the silent one below, so "AI
        // picture" has to be changed in both places.
        const char *action;
        bool edit;  // opened on the saved card, else a new one
        // Null for the removal, which cannot simply be awaited because its dialog needs an answer
        // while it runs.
        std::function<QCoro::Task<void>(AddEditCardsModule &)> run;
        // Empty when the action adds no toast of its own, in which case none may be showing at the
        // end.
        const char *ownText;  // the editor's toast after the client's notice
    };
    const Case cases[] = {
        {"add a card", false, [](AddEditCardsModule &e) { return e.addCard(); }, ""},
        {"save an edit", true, [](AddEditCardsModule &e) { return e.addCard(); }, ""},
        {"remove the card", true, nullptr, "Failed to remove card"},  // through its question, below
        {"AI answer", false, [](AddEditCardsModule &e) { return e.generateWithAI(); }, "Failed to generate content"},
        {"AI picture", false, [](AddEditCardsModule &e) { return e.generateImageWithAI(); }, "No internet connection"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        // Clears what the case before left, as the toast text is compared even when it should be
        // empty.
        ToastService::hideCurrentToast();
        AddEditCardsModule &e = c.edit ? open(front, mc, QStringLiteral("c-mc")) : open();
        // Shows whether the editor still exists before e is used for the checks.
        QPointer<AddEditCardsModule> alive(&e);
        e.setText(true, QStringLiteral("Typed question"));
        e.setText(false, QStringLiteral("Typed answer"));
        // The count runs on through all the cases, so each one compares with its own start.
        const int savedBefore = saved;
        QStringList told;
        // Both kinds of notice go into one list, so an unexpected error shows up there as well.
        // With e as the context, the connections end when that editor is deleted.
        for (auto signal : {&Notices::offline, &Notices::error})
            QObject::connect(&runContext().notices(), signal, &e, [&told](const QString &m, auto, auto) { told << m; });
        if (!c.run) {
            auto removing = launch(e.removeCard());
            ASSERT_TRUE(waitUntil([&] { return e.removeDialog() && e.removeDialog()->isOpen(); }));
            e.removeDialog()->content()->findChild<QPushButton *>("removeButton")->click();
            ASSERT_TRUE(waitUntil([&] { return *removing; }));
        } else {
            await(c.run(e));
        }
        // Late notices and toasts must be in before they are counted.
        settleStartedWork();
        // The picture request is silent: its own toast says it.
        const bool silent = QLatin1String(c.action) == QLatin1String("AI picture");
        EXPECT_EQ(told, silent ? QStringList() : QStringList{"No internet connection"});
        EXPECT_EQ(ToastService::currentMessage(), c.ownText);
        ASSERT_TRUE(alive);
        EXPECT_TRUE(e.isVisible()) << "the editor stays open";
        EXPECT_EQ(e.text(true), "Typed question");
        EXPECT_EQ(e.text(false), "Typed answer");
        EXPECT_FALSE(e.isSaving());
        EXPECT_FALSE(e.isGeneratingAnswer());
        EXPECT_EQ(saved, savedBefore) << "the host is told of nothing";
        EXPECT_EQ(localCard("c-mc").dump(), before) << "the local card as it was";
        // Still the one seeded card: the failed new cards left no row behind.
        EXPECT_EQ(await(DeckStore(DatabaseService::instance()).getCardsForBox("d1")).size(), 1u);
    }
}

TEST_F(CardEditorTest, AiBodiesAndAnswers) {
    // The editor reads the store of the context it is handed; the run's
    // context outlives this test, so the values go again at its end.
    Preferences &prefs = runContext().preferences();
    // The guard also runs when an assertion ends the test early, so the values never reach another
    // test.
    const auto forget = qScopeGuard([&prefs] {
        for (const char *key : {"ai_language", "ai_mode", "card_image_style"}) prefs.remove(QLatin1String(key));
    });
    prefs.setString("ai_language", "de");
    prefs.setString("ai_mode", "minimal");
    prefs.setString("card_image_style", "anime");
    AddEditCardsModule &e = open();
    await(e.generateWithAI());
    EXPECT_EQ(ToastService::currentMessage(), "Please enter text in the front side first");
    // An empty front is caught before any request is made.
    EXPECT_EQ(indexOf("POST", "/v1/card/ai"), -1);

    // The spaces show that the question is sent as typed.
    e.setText(true, QStringLiteral(" Hauptstadt? "));
    await(e.generateWithAI());
    // Language and mode come from the preferences and the theme from the deck the editor was
    // opened with. No image keys are sent when the card has no pictures.
    EXPECT_EQ(lastBody("POST", "/v1/card/ai").dump(),
              R"({"locale":"de","mode":"minimal","question":" Hauptstadt? ","theme":"geography"})");
    // The first of the two spaces is the answer's own, the second belongs to the question it
    // repeats.
    EXPECT_EQ(e.text(false), "[stand-in answer]  Hauptstadt? ");
    EXPECT_EQ(e.text(true), " Hauptstadt? ");
    EXPECT_EQ(ToastService::currentMessage(), "Content generated successfully");
    EXPECT_FALSE(e.isGeneratingAnswer());

    await(e.generateImageWithAI());
    // The picture goes to the same path as the answer, told apart by type and carrying the style
    // as well, so this is the later of the two bodies.
    EXPECT_EQ(lastBody("POST", "/v1/card/ai").dump(),
              R"({"locale":"de","mode":"minimal","question":" Hauptstadt? ","style":"anime","theme":"geography",)"
              R"("type":"image"})");
    // One request puts a picture on each side.
    ASSERT_EQ(e.images(true).size(), 1);
    ASSERT_EQ(e.images(false).size(), 1);
    // A generated picture keeps its size, unlike a dropped one, which is scaled to a width of 800.
    EXPECT_EQ(QImage::fromData(e.images(true)[0]->previewBytes).size(), QSize(32, 32));
    EXPECT_EQ(ToastService::currentMessage(), "Image generated successfully");
}

TEST_F(CardEditorTest, AiAnswerFromPicturesUploadsThemFirst) {
    // A card saved without a server id: no cardUgid goes with the pictures.
    AddEditCardsModule &e =
        open(QStringLiteral(R"({"text":""})"), QStringLiteral(R"({"text":""})"), QStringLiteral("temp_1700000000000"));
    e.onImageDropped(false, {QUrl::fromLocalFile(picture(20, 20))});
    ASSERT_TRUE(waitUntil([&] { return e.images(false).size() == 1 && idle(); }));
    await(e.generateWithAI());
    const int upload = indexOf("POST", "/v1/card/upload-image/d1");
    ASSERT_GE(upload, 0);
    EXPECT_LT(upload, indexOf("POST", "/v1/card/ai"));
    // Set by the upload and kept with the picture in the editor; this is what spares it a second
    // upload on saving.
    const auto reference = e.images(false)[0]->savedReference;
    ASSERT_TRUE(reference);
    // Both image lists are sent even when one is empty, and with no preferences stored the locale
    // is "en" and the mode "normal".
    EXPECT_EQ(lastBody("POST", "/v1/card/ai").dump(),
              R"({"backImages":[")" + reference->toStdString() +
                  R"("],"boxUgid":"d1","frontImages":[],"locale":"en","mode":"normal","question":"",)"
                  R"("theme":"geography"})");
    // With no question typed, both sides are filled in from the answer.
    EXPECT_EQ(e.text(true), "[stand-in question] about 1 picture");
    EXPECT_EQ(e.text(false), "[stand-in answer] a card (1 picture)");
    // A save afterwards does not upload the picture again.
    await(e.addCard());
    const auto all = requests();
    // Counts paths that begin with the upload prefix; one in the whole log means that neither the
    // AI request nor the save sent the picture twice.
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const nlohmann::json &r) {
                                return r["path"].get<std::string>().rfind("/v1/card/upload-image/", 0) == 0;
                            }),
              1);
}

TEST_F(CardEditorTest, PictureFailuresAndClosingMidRequest) {
    // Changed on the running server, so it holds for the next request without a restart.
    server->services().options.aiImageSlow = true;
    AddEditCardsModule &e = open();
    e.setText(true, QStringLiteral("cat"));
    await(e.generateImageWithAI());
    EXPECT_EQ(ToastService::currentMessage(), "The picture took too long. Please try again.");
    EXPECT_FALSE(e.isGeneratingImage());
    EXPECT_TRUE(e.images(true).isEmpty());

    // Back to normal speed, so the second request gets its picture, but after the editor has gone.
    server->services().options.aiImageSlow = false;
    // Lets the wait below tell the new request from those already logged.
    const size_t before = requests().size();
    auto running = launch(e.generateImageWithAI());
    EXPECT_EQ(ToastService::currentMessage(), "Generating image with AI...");
    // The task is still running and e is no longer valid. What is left of the task may not touch
    // the editor or show its result.
    delete editor;
    // Both are needed: the task has to end, and the request has to have gone out, or nothing would
    // have been interrupted.
    ASSERT_TRUE(waitUntil([&] { return *running && requests().size() > before; }));
    settleStartedWork();
    // The starting toast is still the last one, so neither success nor failure was announced for a
    // closed editor.
    EXPECT_EQ(ToastService::currentMessage(), "Generating image with AI...");
}

// The clipboard as the system holds it (the real X clipboard under a virtual
// display).
TEST_F(CardEditorTest, PasteTakesFilesThenTextThenPictureData) {
    AddEditCardsModule &e = open();
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard takes ownership of the data it is given, so the test deletes none of these
    // objects.
    auto *fileData = new QMimeData;
    fileData->setUrls({QUrl::fromLocalFile(picture(40, 20))});
    clipboard->setMimeData(fileData);
    // True means a picture was taken from the clipboard; false leaves the paste to be handled as
    // text.
    EXPECT_TRUE(await(e.pasteClipboardImage(true)));
    EXPECT_EQ(e.images(true).size(), 1);
    // 40 by 20 scaled to a width of 800 is twenty times as large, 800 by 400.
    EXPECT_EQ(QImage::fromData(e.images(true)[0]->previewBytes).size(), QSize(800, 400));

    // A copied file that is no picture, and plain text, paste as text.
    auto *pdf = new QMimeData;
    pdf->setUrls({QUrl::fromLocalFile(files.filePath("doc.pdf"))});
    clipboard->setMimeData(pdf);
    EXPECT_FALSE(await(e.pasteClipboardImage(true)));
    clipboard->setText(QStringLiteral("plain words"));
    EXPECT_FALSE(await(e.pasteClipboardImage(true)));
    e.textField(false)->setFocus();
    // Pastes through the field itself, the way a user does, so the choice between picture and text
    // is tested along with the result, which may arrive later.
    e.textField(false)->paste();
    ASSERT_TRUE(waitUntil([&] { return e.text(false) == "plain words"; }));

    QImage shot(30, 60, QImage::Format_RGB32);
    shot.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    shot.save(&buffer, "PNG");
    auto *imageData = new QMimeData;
    // Only PNG bytes, with neither file links nor text, so the first two choices find nothing and
    // the picture data is used.
    imageData->setData(QStringLiteral("image/png"), png);
    clipboard->setMimeData(imageData);
    e.textField(false)->paste();
    ASSERT_TRUE(waitUntil([&] { return e.images(false).size() == 1 && idle(); }));
    EXPECT_EQ(e.text(false), "plain words");  // nothing pasted as text
    // Height is not limited to 800: 30 by 60 becomes 800 wide and twice as high.
    EXPECT_EQ(QImage::fromData(e.images(false)[0]->previewBytes).size(), QSize(800, 1600));
}

}  // namespace
}  // namespace quillory::test
