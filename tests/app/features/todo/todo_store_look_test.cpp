// The todo limit notices in a real window, signed in against the stand-in:
// the service refuses a todo for its item limit (shown once) and a list for
// its list limit (the list's own name, shown as it is written). Pictures are
// written when QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QLabel>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/home/ui/home.screen.h"
#include "features/todo/todo.provider.h"
#include "l10n/catalogue_runtime.h"
#include "l10n/texts/shared_texts.h"
#include "quillory_app.h"
#include "seed.h"
#include "support/look_check.h"
#include "ui/navigator.h"
#include "ui/toast.service.h"

namespace quillory::test {
namespace {

class TodoStoreLook : public AppServerTest, public ::testing::WithParamInterface<const char *> {
protected:
    QString lang() const { return QString::fromLatin1(GetParam()); }
    void seedAccount(nlohmann::json account) {
        account["email"] = "ada@example.com";
        qserver::applySeed(server->services(), {{"accounts", nlohmann::json::array({account})}});
        useSessionOf("ada@example.com");
    }
    static void show(QuilloryApp &app) {
        app.resize(1100, 780);
        app.show();
        app.navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Decks));
    }
    static void idle(TodoProvider &p) {
        waitUntil([&] { return !p.isSyncing(); });
        settleStartedWork();
        waitUntil([&] { return !p.isSyncing(); });
    }
    static bool shownAsPlainText(const QString &text) {
        QWidget *toast = ToastService::currentToast();
        if (!toast) return false;
        for (QLabel *label : toast->findChildren<QLabel *>())
            if (label->text() == text) return label->textFormat() == Qt::PlainText;
        return false;
    }
};

TEST_P(TodoStoreLook, ATodoRefusedForTheItemLimitShowsTheNoticeOnce) {
    nlohmann::json todos = nlohmann::json::array();
    for (int i = 0; i < TodoProvider::kMaxItems; ++i)
        todos.push_back({{"todo_ugid", "todo-" + std::to_string(100000 + i)},
                         {"title", "Task " + std::to_string(i)},
                         {"sort_order", 1024},
                         {"client_updated_at_ms", 1}});
    seedAccount({{"todos", todos}});
    // On the test clock: a toast on the real one may time out under load before it is looked at.
    QuilloryApp app(lang(), QStringLiteral("default"), _env.clock());
    show(app);
    TodoProvider &p = app.context().todoProvider();
    await(p.ensureLoaded());
    idle(p);
    ASSERT_EQ(p.items().size(), TodoProvider::kMaxItems);
    ASSERT_EQ(ToastService::currentToast(), nullptr);

    const TodoItem extra =
        *p.add(lang() == QLatin1String("ar") ? QStringLiteral("مهمة أخرى") : QStringLiteral("One more"));
    await(p.syncNow(true));
    idle(p);
    ASSERT_TRUE(waitUntil([&] { return ToastService::currentToast() != nullptr; }));
    const QString text = SharedTexts::lookup(lang())->todoLimitReached();
    EXPECT_EQ(ToastService::currentMessage(), text);
    EXPECT_TRUE(p.byId(extra.todoUgid)->dirty) << "kept to be offered again";
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(app, "todo-limit-toast-" + lang()));

    // Until it is re-armed, a second refusal shows nothing new.
    ToastService::hideCurrentToast();
    p.updateItem(extra.todoUgid, std::nullopt, QStringLiteral("again"), 0, extra.title);
    await(p.syncNow(true));
    idle(p);
    EXPECT_EQ(ToastService::currentToast(), nullptr);
}

TEST_P(TodoStoreLook, AListRefusedForTheListLimitIsNamedAsWritten) {
    nlohmann::json lists = nlohmann::json::array();
    for (int i = 0; i < 100; ++i)
        lists.push_back({{"list_ugid", "list-" + std::to_string(100000 + i)},
                         {"name", "List " + std::to_string(i)},
                         {"sort_order", i},
                         {"client_updated_at_ms", 1}});
    seedAccount({{"todo_lists", lists}});
    // A list made on this device, not yet sent, with a todo in it.
    const QString name = lang() == QLatin1String("ar") ? QStringLiteral("<b>العمل</b>") : QStringLiteral("<b>Work</b>");
    TodoSnapshot local;
    TodoList list;
    list.listUgid = QStringLiteral("list-local-0001");
    list.name = name;
    list.dirty = true;
    local.lists << list;
    TodoItem inside;
    inside.todoUgid = QStringLiteral("todo-local-0001");
    inside.title = QStringLiteral("Report");
    inside.listUgid = list.listUgid;
    inside.dirty = true;
    local.items << inside;
    TodoRepository(_env.preferences()).save(local, {});

    // On the test clock: a toast on the real one may time out under load before it is looked at.
    QuilloryApp app(lang(), QStringLiteral("default"), _env.clock());
    show(app);
    TodoProvider &p = app.context().todoProvider();
    await(p.ensureLoaded());
    idle(p);
    ASSERT_TRUE(waitUntil([&] { return ToastService::currentToast() != nullptr; }));
    const QString text = SharedTexts::lookup(lang())->todoListLimitReached(name);
    EXPECT_EQ(ToastService::currentMessage(), text);
    EXPECT_TRUE(shownAsPlainText(text));
    EXPECT_EQ(p.byId(inside.todoUgid)->listUgid, std::nullopt) << "moved to the default list";
    EXPECT_EQ(p.userLists().size(), 100);
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(app, "todo-list-limit-toast-" + lang()));
}

INSTANTIATE_TEST_SUITE_P(Languages, TodoStoreLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
