// The deck editor and its subjects, and the folder dialog: their rules on
// their own and their requests against the stand-in service.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <fstream>

#include "app/features/decks/ui/deck_ui_fixture.h"
#include "app_context.h"
#include "features/common/subjects.data.h"
#include "features/decks/tablet_box_list_data.h"
#include "features/decks/ui/addedit.box.h"
#include "features/decks/ui/folder_dialog.h"
#include "features/decks/ui/subject_art.h"
#include "features/decks/ui/tablet_box_list_panel.h"
#include "features/decks/ui/theme_asset_image.h"
#include "l10n/texts/shared_texts.h"
#include "seed.h"
#include "services/api.service.h"
#include "services/notices.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "utils/async.h"
#include "widgets/common/deck_look.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

// The expected titles are English, so the locale is fixed before the first lookup.
TEST(DeckSubjects, TitlesCategoriesAndOrder) {
    SharedTexts::setCurrentLocale(QStringLiteral("en"));
    struct Case {
        const char *id;
        const char *title;
    };
    // The first six ids have a title of their own, while the last four expect their input back
    // unchanged. " math" keeps its leading space, so the lookup does not trim, and an empty id
    // gives an empty title.
    const Case cases[] = {{"norsk", "Norwegian"}, {"languages", "Linguistics"},
                          {"art", "Arts"},        {"engineering", "Tech"},
                          {"film", "Cinema"},     {"english", "English"},
                          {"Math", "Math"},       {"ai", "ai"},
                          {" math", " math"},     {"", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(SubjectsData::getLocalizedTitle(QString::fromUtf8(c.id)), QString::fromUtf8(c.title)) << c.id;
    // The five categories checked below add up to this total: 12 + 17 + 8 + 5 + 2 = 44. A new
    // subject therefore changes both this number and the count of its category.
    EXPECT_EQ(SubjectsData::all().size(), 44);
    // The position in the full list is what the editor reports as iconId, so reordering the
    // subjects also breaks the editor tests that expect 22 for math and 23 for physics.
    EXPECT_EQ(SubjectsData::indexOf("math"), 22);
    auto ids = [](const QString &category) {
        QStringList out;
        for (const Subject &s : SubjectsData::inCategory(category)) out << s.id;
        return out;
    };
    // Comparing string lists checks the order too, so this pins the sequence of subjects within
    // the category as well as their membership.
    EXPECT_EQ(ids("SocialScience"),
              QStringList({"law", "politics", "philosophy", "religion", "psychology", "sociology", "economics",
                           "management", "environment", "geography", "history", "literature"}));
    EXPECT_EQ(ids("Languages").size(), 17);
    EXPECT_EQ(ids("Languages").last(), "languages");
    EXPECT_EQ(ids("Science").size(), 8);
    EXPECT_EQ(ids("Arts").size(), 5);
    EXPECT_EQ(ids("Health"), QStringList({"medicine", "fitness"}));
    EXPECT_EQ(SubjectsData::deckCategoryLabel("Archive"), "Archive");
    EXPECT_EQ(SubjectsData::categoryLabel("SocialScience"), "Social Science");
    EXPECT_EQ(SubjectsData::categoryLabel("Other"), "Other");
}

TEST(DeckSubjects, EverySubjectHasAPictureAndOtherNamesHaveNone) {
    for (const Subject &s : SubjectsData::all()) {
        // A missing picture loads as a null pixmap of 0 by 0, which would pass the ratio check
        // below, so the null check has to stand beside it.
        const QPixmap art = ThemeAssetImage::load(QStringLiteral("default"), s.id + QStringLiteral(".box.png"));
        EXPECT_FALSE(art.isNull()) << s.id.toStdString();
        // Cross-multiplying tests for a 4:3 picture without the rounding of a division: 400 by 300
        // gives 1200 on both sides.
        EXPECT_EQ(art.width() * 3, art.height() * 4) << s.id.toStdString();
    }
    EXPECT_TRUE(ThemeAssetImage::load(QStringLiteral("default"), QStringLiteral("klingon.box.png")).isNull());
    // An id with path parts must draw nothing, even though a math picture exists.
    EXPECT_TRUE(SubjectArt::draw(QStringLiteral("../math")).isNull());
}

class DeckEditorTest : public DeckUiTest {
protected:
    // Work that a test started is settled first, while the page and context it uses are still
    // there; only then does the base class take them down.
    void TearDown() override {
        settleStartedWork();
        DeckUiTest::TearDown();
    }
    // Opens the editor in a detached coroutine and returns the page that is current right
    // afterwards, so the route must be pushed before the coroutine first suspends. The result is
    // shared because the coroutine writes it when the editor closes, which may come after the
    // calling test has let go of it.
    AddEditBox *openEditor(std::optional<Json> deck, std::shared_ptr<std::optional<QVariantMap>> result) {
        // The lambda captures nothing on purpose: its parameters are kept in the coroutine frame,
        // whereas captures would die with the lambda object at the first suspension. The widget
        // and the context are not copied and must outlive the editor.
        auto run = [](QWidget *from, AppContext &c, std::optional<Json> d,
                      std::shared_ptr<std::optional<QVariantMap>> out) -> QCoro::Task<void> {
            *out = co_await AddEditBox::open(from, c, d);
            // Closing without a result stores a marker map, so has_value() means that the editor
            // has closed, whatever the outcome, and an empty optional means that it is still open.
            if (!*out) *out = QVariantMap{{QStringLiteral("none"), true}};
        };
        detach(run(page, _env.context(), std::move(deck), result), nullptr, "editor");
        // The cast gives null when another page is current, which is why callers assert on it
        // before use.
        return qobject_cast<AddEditBox *>(nav->currentRoute()->page());
    }
    // onIconSelected takes a position in the filtered list, not in the full subject list, so the
    // position is looked up again for each pick. A subject that the current category hides gives
    // -1.
    int indexShown(AddEditBox *editor, const char *id) { return int(editor->filteredSubjects().indexOf(id)); }
};

TEST_F(DeckEditorTest, CreatingSendsTheTitleAsTypedAndThePanelListsTheNewDeck) {
    TabletBoxListPanel::Config config;
    auto *panel = new TabletBoxListPanel(_env.context(), config, page);
    // The panel's first load must be over before the deck is added, so that the list checked at
    // the end comes from the save and not from a late first answer.
    ASSERT_TRUE(waitUntil([&] { return !panel->data().isLoading(); }));
    auto added = launch(panel->addBox());
    auto *editor = qobject_cast<AddEditBox *>(nav->currentRoute()->page());
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isEditMode());
    EXPECT_TRUE(editor->isWide());
    editor->titleField()->setText("  Bio ");
    editor->onIconSelected(indexShown(editor, "math"));
    EXPECT_EQ(editor->titleField()->text(), "  Bio ");  // a typed title is never replaced
    QVariantMap result;
    // The result is read from the signal here because the panel, not the test, opened this editor
    // and receives its return value.
    QObject::connect(editor, &AddEditBox::finished, editor, [&](const QVariant &r) { result = r.toMap(); });
    await(editor->handleSave());
    EXPECT_EQ(last()["method"], "POST");
    // Both sides are compared as unordered JSON, so the order of keys does not matter. The spaces
    // around the title are sent as typed, and the one picked subject fills both the image and the
    // theme.
    EXPECT_EQ(last()["body"], nlohmann::json({{"boxTitle", "  Bio "}, {"boxImage", "math"}, {"boxTheme", "math"}}));
    EXPECT_EQ(result.value("iconId"), 22);
    EXPECT_EQ(result.value("title"), "  Bio ");
    EXPECT_EQ(result.value("iconTitle"), "  Bio ");
    EXPECT_EQ(result.value("success"), true);
    // Two things end separately: the panel's addBox call and the arrival of the new deck in its
    // list. Waiting for both avoids reading the list too early.
    ASSERT_TRUE(waitUntil([&] { return *added && panel->data().boxes().size() == 1; }));
    EXPECT_EQ(panel->data().boxes()[0]["box_title"], "  Bio ");
    delete panel;
}

TEST_F(DeckEditorTest, EditingPutsTitleAndPictureButNeverTheSubject) {
    // The service gets the same deck that is handed to the editor below, so the update for d1 has
    // a row to change.
    qserver::applySeed(
        server->services(),
        {{"accounts",
          nlohmann::json::array(
              {{{"email", "ada@example.com"},
                {"decks",
                 nlohmann::json::array(
                     {{{"box_ugid", "d1"}, {"box_title", "Old"}, {"box_image", "math"}, {"box_theme", "math"}}})}}})}});
    auto result = std::make_shared<std::optional<QVariantMap>>();
    AddEditBox *editor = openEditor(
        Json{{"box_ugid", "d1"}, {"box_title", "Old"}, {"box_image", "math"}, {"box_theme", "math"}}, result);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isEditMode());
    EXPECT_EQ(editor->selectedSubject(), 22);
    // With no category to choose in edit mode, the whole list of 44 is offered.
    EXPECT_EQ(editor->filteredSubjects().size(), 44);
    EXPECT_EQ(editor->findChild<QWidget *>("categoryPills"), nullptr);
    EXPECT_EQ(editor->findChild<QWidget *>("gridToggle"), nullptr);
    editor->titleField()->clear();
    editor->onIconSelected(indexShown(editor, "physics"));
    EXPECT_TRUE(editor->titleField()->text().isEmpty());  // edit mode never fills the title
    editor->titleField()->setText("New");
    await(editor->handleSave());
    ASSERT_TRUE(waitUntil([&] { return result->has_value(); }));
    EXPECT_EQ(last()["method"], "PUT");
    // There is no boxTheme in the body: the picture moves from math to physics while the deck's
    // stored subject is left alone. boxUgid names the deck to change.
    EXPECT_EQ(last()["body"], nlohmann::json({{"boxTitle", "New"}, {"boxImage", "physics"}, {"boxUgid", "d1"}}));
    EXPECT_EQ((*result)->value("iconId"), 23);
}

// The service stopped and started again on the same address.
class DeckEditorOfflineTest : public DeckEditorTest {
protected:
    // The port is still 0 at the first start, so the options stay as the base class left them.
    // After stopService it holds the old port, and the new server takes the same one.
    void adjust(qserver::ServerOptions &options) override {
        DeckEditorTest::adjust(options);
        if (_port) options.port = _port;
    }
    void stopService() {
        // The port has to be read before the server is destroyed, and the client is dropped before
        // the server it talks to.
        _port = server->port();
        client.reset();
        server.reset();
    }
    void startService() { start(); }
    int _port = 0;
};

TEST_F(DeckEditorOfflineTest, AnOfflineRenameSaysSoKeepsTheTitleAndSavesOnceTheServiceIsBack) {
    qserver::applySeed(
        server->services(),
        {{"accounts",
          nlohmann::json::array(
              {{{"email", "ada@example.com"},
                {"decks",
                 nlohmann::json::array(
                     {{{"box_ugid", "d1"}, {"box_title", "Old"}, {"box_image", "math"}, {"box_theme", "math"}}})}}})}});
    auto result = std::make_shared<std::optional<QVariantMap>>();
    AddEditBox *editor = openEditor(
        Json{{"box_ugid", "d1"}, {"box_title", "Old"}, {"box_image", "math"}, {"box_theme", "math"}}, result);
    ASSERT_NE(editor, nullptr);
    // The guarded pointer turns null if the failed save destroys the page, so the test can check
    // that before it touches the editor again.
    QPointer<AddEditBox> alive(editor);
    stopService();
    QStringList told;
    // Both kinds of notice go into one list, so a single expected entry proves that the user is
    // told once and not by an offline and an error message together.
    for (auto signal : {&Notices::offline, &Notices::error})
        QObject::connect(&_env.context().notices(), signal, editor,
                         [&told](const QString &m, auto, auto) { told << m; });
    editor->titleField()->setText("Renamed");
    await(editor->handleSave());
    EXPECT_EQ(told, QStringList{"No internet connection"});
    ASSERT_TRUE(alive);
    EXPECT_EQ(nav->currentRoute()->page(), editor);
    EXPECT_EQ(editor->titleField()->text(), "Renamed");
    EXPECT_EQ(editor->saveButtonState(true), "normal");  // not stuck saving
    // An empty result shows that the editor has not returned to its caller, so the same page can
    // be used for the second try.
    EXPECT_FALSE(result->has_value());

    startService();
    await(editor->handleSave());
    ASSERT_TRUE(waitUntil([&] { return result->has_value(); }));
    EXPECT_EQ((*result)->value("success"), true);
    // The list is read back from the service, not from the editor. One deck under the new title
    // shows that the retry renamed the seeded deck and did not add a second.
    const Json list = await(ApiService::get(QStringLiteral("/v1/box/list/all")));
    ASSERT_EQ(list["data"].size(), 1u);
    EXPECT_EQ(list["data"][0]["box_title"], "Renamed");
}

TEST_F(DeckEditorTest, SaveRulesPrefillAndCategoryFilter) {
    auto result = std::make_shared<std::optional<QVariantMap>>();
    AddEditBox *editor = openEditor(std::nullopt, result);
    ASSERT_NE(editor, nullptr);
    // The count taken here is compared later to prove that refused saves, picks and category
    // changes send nothing.
    const size_t before = requests().size();

    struct Case {
        const char *title;
        const char *subject;  // none picked when null
        const char *toast;
    };
    const Case cases[] = {
        {"", "math", "Please enter your deck name"},
        {"Bio", nullptr, "Please select a subject for your deck"},
    };
    for (const Case &c : cases) {
        // Each row gets its own editor so that no title or subject carries over from the row
        // before.
        AddEditBox fresh(_env.context(), std::nullopt, page);
        if (c.subject) fresh.onIconSelected(int(fresh.filteredSubjects().indexOf(c.subject)));
        // The title is set after the subject because picking one fills an empty title. In the
        // first row the pick fills it, and setting "" empties it again, which leaves a subject
        // without a title.
        fresh.titleField()->setText(QString::fromUtf8(c.title));
        await(fresh.handleSave());
        EXPECT_EQ(ToastService::currentMessage(), QString::fromUtf8(c.toast)) << c.title;
    }
    EXPECT_EQ(requests().size(), before);

    // Prefill: the subject's title fills an empty title only.
    editor->onIconSelected(indexShown(editor, "norsk"));
    EXPECT_EQ(editor->titleField()->text(), "Norwegian");
    editor->onIconSelected(indexShown(editor, "french"));
    // A title that came from a prefill counts as filled: picking French after Norwegian leaves it
    // alone, and only clearing the field lets Greek in.
    EXPECT_EQ(editor->titleField()->text(), "Norwegian");
    editor->titleField()->clear();
    editor->onIconSelected(indexShown(editor, "greek"));
    EXPECT_EQ(editor->titleField()->text(), "Greek");

    // The selection outlives a category that does not hold it.
    editor->selectCategory("Science");
    editor->onIconSelected(indexShown(editor, "physics"));
    editor->selectCategory("Arts");
    EXPECT_EQ(editor->filteredSubjects().indexOf("physics"), -1);
    // The selection is kept as a position in the full list, not in the filtered one, so it still
    // names physics when the shown category has no such entry.
    EXPECT_EQ(editor->selectedSubject(), SubjectsData::indexOf("physics"));

    // Guide state: a focused title with no subject, never on the compact button.
    AddEditBox guide(_env.context(), std::nullopt, page);
    QFocusEvent in(QEvent::FocusIn);
    // The event is sent straight to the field, so the guide state can be tested without a window
    // that really holds the focus.
    QCoreApplication::sendEvent(guide.titleField(), &in);
    EXPECT_EQ(guide.saveButtonState(false), "guide");
    EXPECT_EQ(guide.saveButtonState(true), "normal");
    guide.dismissKeyboardAndGuide();
    EXPECT_EQ(ToastService::currentMessage(), "Please select a subject for your deck");
    EXPECT_EQ(requests().size(), before);
}

// ---- Folder dialog ----

struct Calls {
    // Calls are noted before the answer is given, so a refused operation is still seen in the log.
    QStringList log;
    bool answer = true;
};

// Builds a dialog whose three operations write to the given log instead of calling a service. They
// hold the log by reference, so it must outlive the dialog, and the caller owns the dialog
// returned.
FolderDialog *dialogWith(std::optional<Folder> folder, Calls &calls) {
    FolderCreateOperation create = [&calls](QString name, QString colour) -> QCoro::Task<std::optional<Folder>> {
        calls.log << "create " + name + " " + colour;
        // A refused creation is reported as an empty optional, while a refused update or deletion
        // is reported as false.
        if (!calls.answer) co_return std::nullopt;
        Folder f;
        f.folderUgid = "new";
        f.folderName = name;
        f.folderColor = colour;
        co_return f;
    };
    FolderUpdateOperation update = [&calls](QString id, QString name, QString colour) -> QCoro::Task<bool> {
        calls.log << "update " + id + " " + name + " " + colour;
        co_return calls.answer;
    };
    FolderDeleteOperation remove = [&calls](QString id) -> QCoro::Task<bool> {
        calls.log << "delete " + id;
        co_return calls.answer;
    };
    return new FolderDialog(std::move(folder), create, update, remove, DeckLook::make(false, "en"));
}

class FolderDialogTest : public AppTest {};

TEST_F(FolderDialogTest, SaveRules) {
    Folder odd;
    odd.folderUgid = "f1";
    odd.folderName = "Old";
    odd.folderColor = "#123456";
    struct Case {
        std::optional<Folder> folder;
        const char *typed;
        std::optional<QRgb> dot;
        bool answer;
        const char *expected;  // the call made, or "" for none
    };
    // Blank text makes no call, and outer spaces are trimmed from a name. An untouched new folder
    // takes #6366f1, and an edited one keeps its stored colour even when the palette lacks it. A
    // picked 0xFFEC4899 is passed on as #ec4899, without alpha and in lower case. The last row
    // refuses the update.
    const Case cases[] = {
        {std::nullopt, "   ", std::nullopt, true, ""},
        {std::nullopt, " Maths ", std::nullopt, true, "create Maths #6366f1"},
        {std::nullopt, "Art", 0xFFEC4899, true, "create Art #ec4899"},
        {odd, "Old", std::nullopt, true, "update f1 Old #123456"},
        {odd, " New ", 0xFF3B82F6, false, "update f1 New #3b82f6"},
    };
    for (const Case &c : cases) {
        Calls calls;
        calls.answer = c.answer;
        // The dialog is declared after the log, so it is destroyed first and its operations never
        // refer to a log that is gone.
        std::unique_ptr<FolderDialog> dialog(dialogWith(c.folder, calls));
        dialog->nameField()->setText(QString::fromUtf8(c.typed));
        if (c.dot) dialog->selectColor(*c.dot);
        if (c.folder && !c.dot) {
            // A colour outside the palette marks no dot.
            int marked = 0;
            for (QPushButton *d : dialog->findChildren<QPushButton *>("colorDot"))
                marked += d->property("selected").toBool();
            EXPECT_EQ(marked, 0);
        }
        // The button follows the trimmed length: three spaces count as 0 and leave it disabled.
        EXPECT_EQ(dialog->saveButton()->isEnabled(), QString::fromUtf8(c.typed).trimmed().size() > 0) << c.typed;
        // Calling the handler directly goes past the button, so a blank name must be refused by
        // the handler itself. The saving state has to end after a refused answer as well.
        await(dialog->handleSave());
        EXPECT_EQ(calls.log.join("|"), QString::fromUtf8(c.expected)) << c.typed;
        EXPECT_FALSE(dialog->isSaving());
    }
}

TEST_F(DeckEditorTest, TheFolderDialogMakesFoldersAtTheServerAsTyped) {
    TabletBoxListPanel::Config config;
    auto *panel = new TabletBoxListPanel(_env.context(), config, page);
    ASSERT_TRUE(waitUntil([&] { return !panel->data().isLoading(); }));
    // The quotes and the ampersand must come through unescaped, while the spaces around the first
    // name are dropped.
    for (const char *typed : {" Maths ", "He said \"hi\" & 'bye'"}) {
        auto done = launch(panel->openFolderDialog(std::nullopt));
        FolderDialog *dialog = nullptr;
        // The dialog appears some time after the call, so the topmost overlay is polled until its
        // content is a folder dialog; anything else casts to null and the wait goes on.
        ASSERT_TRUE(waitUntil([&] {
            OverlayEntry *top = overlay->topModal();
            dialog = top ? qobject_cast<FolderDialog *>(top->content()) : nullptr;
            return dialog != nullptr;
        }));
        dialog->nameField()->setText(QString::fromUtf8(typed));
        dialog->saveButton()->click();
        ASSERT_TRUE(waitUntil([&] { return *done; }));
    }
    EXPECT_EQ(last()["body"], nlohmann::json({{"folderName", "He said \"hi\" & 'bye'"}, {"folderColor", "#6366f1"}}));
    // The panel's list is filled separately from the end of the dialog call, so both folders are
    // waited for before their names are read.
    ASSERT_TRUE(waitUntil([&] { return panel->data().folders().size() == 2; }));
    QStringList names;
    for (const Folder &f : panel->data().folders()) names << f.folderName + " " + f.folderColor;
    // Sorting takes the panel's own folder order out of the comparison.
    names.sort();
    EXPECT_EQ(names, QStringList({"He said \"hi\" & 'bye' #6366f1", "Maths #6366f1"}));
    delete panel;
}

}  // namespace
}  // namespace quillory::test
