/*
 * Gives the card editor tests a seeded account, a visible window and an editor opened over it.
 * seedAndShow comes before open, since the editor works on deck d1 and takes its size from the
 * window. Each open replaces the editor before it, while the window, the picture folder and the
 * save count last for the whole test.
 */
#pragma once

#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <nlohmann/json.hpp>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/cards/ui/add_edit_cards.module.h"
#include "seed.h"
#include "support/run_context.h"
#include "ui/overlay_host.h"

namespace quillory::test {

// A signed-in account with the deck "d1" (and the cards a test gives), a
// window with its overlay, and the card editor opened in it.
class CardEditorFixture : public AppServerTest {
protected:
    void seedAndShow(const nlohmann::json &cards, QSize size) {
        nlohmann::json deck = {{"box_ugid", "d1"},
                               {"box_title", "Capitals"},
                               {"box_image", "geography"},
                               {"box_theme", "geography"},
                               {"cards", cards}};
        qserver::applySeed(server->services(),
                           {{"accounts", nlohmann::json::array({{{"email", "ada@example.com"}, {"decks", {deck}}}})}});
        useSessionOf("ada@example.com");
        window.resize(size);
        overlay = new OverlayHost(&window);
        window.show();
    }
    // The reference is good only until the next open, which deletes this editor. Without a ugid
    // the editor starts a new card; with one it edits that card from top and bottom.
    AddEditCardsModule &open(std::optional<QString> top = {}, std::optional<QString> bottom = {},
                             std::optional<QString> ugid = {}) {
        delete editor;
        editor =
            new AddEditCardsModule(runContext(), {"d1", "geography", top, bottom, ugid, [this] { ++saved; }}, &window);
        editor->setGeometry(window.rect());
        editor->show();
        return *editor;
    }
    // A PNG file of that size: a darker band on its left third.
    QString picture(int w, int h, QColor color = QColor("#3366cc"), QString name = {}) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(color);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w / 3; ++x) image.setPixelColor(x, y, color.darker(160));
        // Unnamed pictures become p1.png, p2.png and so on, so none overwrites another.
        if (name.isEmpty()) name = QStringLiteral("p%1.png").arg(++_pictures);
        const QString path = files.filePath(name);
        image.save(path);
        return path;
    }
    bool idle() const { return !editor->processingSide() && !editor->isSaving(); }

    QWidget window;
    OverlayHost *overlay = nullptr;
    // Turns null when the editor is destroyed, so a later delete through it does nothing.
    QPointer<AddEditCardsModule> editor;
    QTemporaryDir files;
    int saved = 0;

private:
    int _pictures = 0;
};

}  // namespace quillory::test
