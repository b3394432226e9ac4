/*
 * Seeds the account and deck "d1" on the server, in the local table or in both, opens the card
 * list over them and tells when its loading has come to rest. A test fills the sides it needs
 * first, then calls open() and waits on the list's reload count. The base URL variable is shared
 * state: goOffline() and the tests overwrite it, and the fixture puts back the value it found.
 */
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/features/decks/ui/deck_ui_fixture.h"
#include "app_context.h"
#include "core/imageloader.service.h"
#include "features/cards/ui/manage.module.h"
#include "seed.h"
#include "services/database.service.h"
#include "services/stores/deck.store.h"

namespace quillory::test {

// A signed-in account whose deck "d1" holds the seeded cards, the local table
// and the card list pushed as a page of the window's navigator.
class CardListFixture : public DeckUiTest {
protected:
    using Json = nlohmann::ordered_json;

    void SetUp() override {
        DeckUiTest::SetUp();
        _base = qgetenv("QUILLORY_API_BASE_URL");
    }
    // The list is deleted before the wait, so work it leaves running ends while the test's own
    // base URL still holds; the base class takes down its part last.
    void TearDown() override {
        // The pointer reads null when a test has deleted the page itself, so the page isn't
        // deleted twice.
        if (list) delete list.data();
        settleStartedWork();
        qputenv("QUILLORY_API_BASE_URL", _base);
        DeckUiTest::TearDown();
    }
    // One card per text (front, back), positions from `positions`.
    static nlohmann::json cards(const std::vector<std::pair<std::string, std::string>> &sides,
                                const std::vector<int> &positions, const std::string &prefix = "c") {
        // Ids count from 1, and a card without a given position gets 1: two sides with positions
        // {5} and prefix "s" give s1 at 5 and s2 at 1.
        nlohmann::json out = nlohmann::json::array();
        for (size_t i = 0; i < sides.size(); ++i)
            out.push_back({{"card_ugid", prefix + std::to_string(i + 1)},
                           {"card_top", nlohmann::json({{"text", sides[i].first}}).dump()},
                           {"card_bottom", nlohmann::json({{"text", sides[i].second}}).dump()},
                           {"card_position", i < positions.size() ? positions[i] : 1}});
        return out;
    }
    void seedServer(const nlohmann::json &serverCards) {
        qserver::applySeed(server->services(), {{"accounts", nlohmann::json::array({{{"email", "ada@example.com"},
                                                                                     {"decks",
                                                                                      {{{"box_ugid", "d1"},
                                                                                        {"box_title", "Fruit"},
                                                                                        {"box_image", "english"},
                                                                                        {"box_theme", "english"},
                                                                                        {"cards", serverCards}}}}}})}});
    }
    // Dumping and parsing again turns the plain json into the ordered_json that is handed to the
    // store.
    void seedLocal(const nlohmann::json &rows) {
        await(DeckStore(DatabaseService::instance()).replaceCardsForBox("d1", Json::parse(rows.dump())));
    }
    Json localRows() { return await(DeckStore(DatabaseService::instance()).getCardsForBox("d1")); }
    std::vector<std::string> localIds() {
        std::vector<std::string> ids;
        for (const auto &row : localRows()) ids.push_back(row["card_ugid"].get<std::string>());
        return ids;
    }
    // Holds one list at a time: a second call overwrites the pointer, so tests that open again
    // delete the earlier list first.
    ManageModule &open() {
        list = new ManageModule(_env.context(), {"d1", "english"});
        nav->push(list, QStringLiteral("manage"));
        return *list;
    }
    // Waits for the local load and the refresh's reload.
    bool loadedAndRefreshed() {
        // A refresh that fails brings no second reload, so this would time out; such tests wait
        // for refreshEnded instead.
        return waitUntil([&] { return list && list->reloadCount() >= 2; });
    }
    // A picture of `deck` in the loader's disk cache, so that it loads
    // without the service: a fruit on a sky, in `colour`.
    void plantPicture(const QString &reference, const QColor &colour, const QString &deck = QStringLiteral("d1")) {
        QImage image(320, 240, QImage::Format_RGB32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, 240);
        sky.setColorAt(0, QColor(0x87, 0xCE, 0xEB));
        sky.setColorAt(1, QColor(0xF0, 0xE6, 0x8C));
        p.fillRect(image.rect(), sky);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x55, 0x8B, 0x2F));
        p.drawRect(0, 190, 320, 50);
        p.setBrush(colour);
        p.drawEllipse(QPointF(160, 130), 70, 64);
        // The painter must let go of the image before it is saved.
        p.end();
        // The loader itself names the file for this reference and deck, so a picture planted for
        // "d2" isn't found by a card of "d1".
        const QString path = _env.context().imageLoader().localImagePath(reference, deck);
        QDir().mkpath(QFileInfo(path).absolutePath());
        image.save(path, "PNG");
    }
    void goOffline() { qputenv("QUILLORY_API_BASE_URL", "http://127.0.0.1:9"); }
    static std::vector<std::string> ids(const QList<card_list::CardRecord> &cards) {
        std::vector<std::string> out;
        for (const auto &c : cards) out.push_back(c.cardUgid.toStdString());
        return out;
    }

    QPointer<ManageModule> list;
    QByteArray _base;
};

}  // namespace quillory::test
