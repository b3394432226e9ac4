#pragma once

#include <QCoro/QCoroTask>
#include <QPushButton>
#include <QWidget>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/support/app_server_test.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "utils/async.h"

namespace quillory::test {

// Starts a task and tells when it has ended.
inline std::shared_ptr<bool> launch(QCoro::Task<void> task) {
    auto done = std::make_shared<bool>(false);
    auto run = [](QCoro::Task<void> t, std::shared_ptr<bool> d) -> QCoro::Task<void> {
        co_await std::move(t);
        *d = true;
    };
    detach(run(std::move(task), done), nullptr, "test task");
    return done;
}

// Seed cards of a deck, one at each of `positions`.
inline nlohmann::json cardsAt(const std::string &deck, std::vector<int> positions) {
    nlohmann::json cards = nlohmann::json::array();
    for (size_t i = 0; i < positions.size(); ++i)
        cards.push_back({{"card_ugid", deck + "-c" + std::to_string(i)},
                         {"card_top", R"({"text":"Q"})"},
                         {"card_bottom", R"({"text":"A"})"},
                         {"card_position", positions[i]}});
    return cards;
}

// A window with an overlay and a navigator (its first page `page`) beside
// the signed-in stand-in service, whose request log it reads.
class DeckUiTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &options) override {
        options.requestLogFile = (dir.path() / "requests.jsonl").string();
    }
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.com");
        root.resize(1100, 780);
        overlay = new OverlayHost(&root);
        nav = new Navigator(&root);
        nav->resize(root.size());
        page = new QWidget;
        nav->push(page, QStringLiteral("home"));
        root.show();
    }
    std::vector<nlohmann::json> requests() const {
        std::ifstream in(dir.path() / "requests.jsonl");
        std::vector<nlohmann::json> out;
        std::string line;
        while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    int count(const std::string &method, const std::string &path) const {
        int n = 0;
        for (const auto &r : requests()) n += r["method"] == method && r["path"] == path;
        return n;
    }
    // The last request of that method and path; with no path, the last write.
    nlohmann::json last(const std::string &method = {}, const std::string &path = {}) const {
        nlohmann::json found;
        for (const auto &r : requests())
            if (method.empty() ? r["method"] != "GET" : (r["method"] == method && r["path"] == path)) found = r;
        return found;
    }
    // The open sheet or dialog's button of that name.
    QPushButton *modalButton(const char *name) {
        QPushButton *found = nullptr;
        waitUntil([&] {
            OverlayEntry *top = overlay->topModal();
            if (!top || !top->content()) return false;
            found = top->content()->findChild<QPushButton *>(QLatin1String(name));
            return found != nullptr;
        });
        return found;
    }

    QWidget root;
    OverlayHost *overlay = nullptr;
    Navigator *nav = nullptr;
    QWidget *page = nullptr;
};

}  // namespace quillory::test
