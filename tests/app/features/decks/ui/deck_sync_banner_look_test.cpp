// The full sync after sign-in against a seeded stand-in: its banner over the
// home screen while the decks come in, in English and in Arabic (right to
// left), and afterwards the local store holding the valid decks and their
// cards. Pictures are written when QUILLORY_SCREENSHOT_DIR is set; run the
// binary with QT_QPA_PLATFORM=xcb under a virtual display for a real window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/decks/box_sync.service.h"
#include "features/decks/full_sync.service.h"
#include "features/decks/ui/deck_sync_banner.h"
#include "features/home/ui/home.screen.h"
#include "l10n/texts/shared_texts.h"
#include "quillory_app.h"
#include "seed.h"
#include "services/database.service.h"
#include "services/stores/deck.store.h"
#include "services/text.service.h"
#include "ui/navigator.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

class DeckSyncBannerLook : public AppServerTest, public ::testing::WithParamInterface<const char *> {};

QImage windowPicture(QWidget &window) {
    // A real window is taken from the screen, as the user would see it.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && window.windowHandle())
        if (QScreen *screen = window.windowHandle()->screen()) return screen->grabWindow(window.winId()).toImage();
    return window.grab().toImage();
}

TEST_P(DeckSyncBannerLook, FullSyncShowsItsBannerThenTheStoreHoldsTheDecks) {
    const QString language = QString::fromLatin1(GetParam());
    nlohmann::json decks = nlohmann::json::array(
        {{{"box_ugid", "d-ar"},
          {"box_title", "مفردات عربية"},
          {"box_image", "arabic"},
          {"box_theme", "arabic"},
          {"card_count", 3}},
         {{"box_ugid", "d-es"},
          {"box_title", "Spanish verbs"},
          {"box_image", "spanish"},
          {"box_theme", "spanish"},
          {"card_count", 2}},
         {{"box_ugid", "d-bad"}, {"box_title", "No picture"}, {"box_image", ""}, {"card_count", 4}}});
    qserver::applySeed(server->services(),
                       {{"accounts", nlohmann::json::array({{{"email", "ada@example.com"}, {"decks", decks}}})}});
    useSessionOf("ada@example.com");

    QImage picture;
    QString bannerText;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QRect bannerRect;
    QuilloryApp app(language, QStringLiteral("default"));
    FullSyncService &sync = app.context().fullSync();
    sync.clearSteps();
    // The decks step, looked at as each of its texts reaches the banner.
    sync.registerStep(QStringLiteral("decks"), [&](FullSyncService::Progress progress) -> QCoro::Task<void> {
        const FullSyncService::Progress look = [&, progress](const QString &text) {
            progress(text);
            DeckSyncBanner *banner = DeckSyncBanner::of(&app);
            if (!picture.isNull() || !banner || !banner->isShown() || !text.startsWith(QLatin1String("Syncing box")))
                return;
            bannerText = banner->text();
            direction = TextService::getTextDirection(bannerText);
            bannerRect = banner->bannerWidget()->geometry();
            // On a real display the new text must reach the screen first.
            app.repaint();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            picture = windowPicture(app);
        };
        BoxSyncService decks{DeckStore(DatabaseService::instance()), app.context().api()};
        co_await decks.syncAll(look);
    });
    app.resize(1100, 780);
    app.show();
    app.navigator().pushReplacementNamed(QStringLiteral("/home"), 2);
    ASSERT_TRUE(waitUntil([&] { return sync.lastFullSyncToken().has_value(); }, std::chrono::seconds(20)));

    ASSERT_FALSE(picture.isNull());
    const SharedTexts &l = *SharedTexts::current();
    EXPECT_EQ(bannerText, l.cloudSyncingCount(QStringLiteral("1/2")));
    EXPECT_EQ(direction, language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    // In the upper part of the window, across it, drawn over the home screen.
    const qreal scale = qreal(picture.width()) / app.width();
    EXPECT_LT(bannerRect.bottom(), app.height() / 4);
    EXPECT_GT(bannerRect.width(), app.width() - 50);
    const QPoint inside(int((bannerRect.left() + 40) * scale), int((bannerRect.center().y() - 5) * scale));
    const QColor c = picture.pixelColor(inside);
    EXPECT_GT(c.blue(), c.green() + 40) << c.name().toStdString();  // the violet end of the pill
    if (const QByteArray dir = qgetenv("QUILLORY_SCREENSHOT_DIR"); !dir.isEmpty())
        picture.save(QString::fromLatin1(dir) + QStringLiteral("/deck-sync-banner-%1.png").arg(language));

    EXPECT_TRUE(waitUntil([&] { return !DeckSyncBanner::of(&app)->isShown(); }));
    DeckStore store(DatabaseService::instance());
    QStringList ids;
    for (const Json &d : await(store.getBoxes())) ids << QString::fromStdString(d["box_ugid"].get<std::string>());
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"d-ar", "d-es"}));  // the deck without a picture is never stored
    EXPECT_EQ(await(store.getCardsForBox(QStringLiteral("d-ar"))).size(), 3u);
    EXPECT_EQ(await(store.getCardsForBox(QStringLiteral("d-es"))).size(), 2u);
    EXPECT_TRUE(await(store.getCardsForBox(QStringLiteral("d-bad"))).empty());
}

INSTANTIATE_TEST_SUITE_P(Languages, DeckSyncBannerLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
