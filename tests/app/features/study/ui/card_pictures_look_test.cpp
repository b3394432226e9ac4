// Card pictures, colour tags and the review in a real window, in English and
// Arabic. Pictures are written when QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "app/features/study/test_tts_engines.h"
#include "app_context.h"
#include "config/app_fonts.h"
#include "features/study/ui/color_tag_button.h"
#include "features/study/ui/review.module.h"
#include "features/study/ui/review.option.box.h"
#include "features/study/ui/stable_image_widget.h"
#include "l10n/texts/shared_texts.h"
#include "providers/connection.provider.h"
#include "services/api.service.h"
#include "services/stores/deck.store.h"
#include "support/animation_frames.h"
#include "support/app_test.h"
#include "support/look_check.h"
#include "ui/animation_controller.h"
#include "ui/overlay_host.h"
#include "widgets/common/card_image_gallery.h"

namespace quillory::test {
namespace {

using nlohmann::ordered_json;

// A picture with a gradient and a frame, so scaling and cropping show.
QByteArray photo(int w, int h, QColor from, QColor to) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(image.rect(), g);
    // The frame is w / 60 thick but at least 2: a width of 1000 gives 16, a width of 100 gives 2.
    // The ellipse takes its radii from both sides, so a picture drawn at a wrong aspect ratio
    // changes its shape.
    p.setPen(QPen(Qt::white, std::max(2, w / 60)));
    p.drawRect(image.rect().adjusted(2, 2, -3, -3));
    p.drawEllipse(QPoint(w / 2, h / 2), w / 5, h / 5);
    // The painter lets go of the image before it is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Makes the picture from the last digit of the reference: "p1" gives 460 x 300 from colour 1 to
// colour 3, and "p3" gives 580 x 300 from colour 3 round to colour 0. A reference without a digit
// at the end counts as 0. The lambda captures nothing and takes the reference by value, so the
// coroutine needs nothing from the loader object, which slideshowInputs drops right after the
// call.
CardImageLoader photoLoader() {
    return [](QString reference) -> QCoro::Task<QByteArray> {
        const int n = reference.right(1).toInt();
        static const QColor colours[] = {QColor(0xE5, 0x73, 0x73), QColor(0x64, 0xB5, 0xF6), QColor(0x81, 0xC7, 0x84),
                                         QColor(0xFF, 0xB7, 0x4D), QColor(0xBA, 0x68, 0xC8)};
        co_return photo(400 + 60 * n, 300, colours[n % 5], colours[(n + 2) % 5]);
    };
}

class CardPicturesLook : public AppTest, public ::testing::WithParamInterface<const char *> {
protected:
    // The locale is static state of SharedTexts, so each run sets its own instead of keeping the
    // one left by the run before.
    void SetUp() override {
        AppTest::SetUp();
        registerAppFonts();
        language = QString::fromLatin1(GetParam());
        SharedTexts::setCurrentLocale(language);
    }
    // Applies the language and theme on the first call in a test; a theme passed to a later call
    // has no effect. A test that wants another theme must therefore name it in its first call, as
    // PapercraftSlideshow does.
    AppContext &ctx(const QString &theme = "default") {
        if (!_started) {
            context().setInitialSettings(language, theme);
            _started = true;
        }
        return context();
    }
    // Adds the language, so "tags-faces" becomes "tags-faces-ar" and the two runs keep separate
    // pictures.
    QString name(const char *base) const { return QString::fromLatin1(base) + "-" + language; }
    bool rtl() const { return language == "ar"; }
    // The style rule names the page itself, so its colour does not spread to the child widgets.
    // The layout direction is set by hand because these pages are plain widgets outside the app's
    // own window.
    std::unique_ptr<QWidget> page(QSize size, const char *colour = "#14213d") {
        auto w = std::make_unique<QWidget>();
        w->setObjectName("lookPage");
        w->setAttribute(Qt::WA_StyledBackground);
        w->setStyleSheet(QStringLiteral("#lookPage { background: %1; }").arg(colour));
        w->setLayoutDirection(rtl() ? Qt::RightToLeft : Qt::LeftToRight);
        w->resize(size);
        return w;
    }

    QString language;
    bool _started = false;
};

TEST_P(CardPicturesLook, TagFacesAndTheOpenPanel) {
    ctx();
    auto host = page({420, 150});
    auto *row = new QHBoxLayout(host.get());
    const QStringList palette = ColorTagButton::palette();
    for (int n = 0; n <= 4; ++n) {
        auto *button = new ColorTagButton(palette.mid(0, n), false, host.get());
        button->setObjectName(QStringLiteral("tags%1").arg(n));
        row->addWidget(button);
    }
    auto *paper = new ColorTagButton(palette.mid(1, 3), true, host.get());
    row->addWidget(paper);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(*host, name("tags-faces"), {{"tags0", {36, 36}}, {"tags3", {36, 36}}, {"tags4", {36, 36}}}));
    // Three tags: three colours of the palette on the face.
    const QImage face = host->findChild<QWidget *>("tags3")->grab().toImage();
    // Only exact matches count, so blended pixels along the edges between colours are passed over,
    // and the 4 px margin keeps the rim out. The set holds a colour once however many pixels have
    // it: size 3 means that all three were found. This relies on palette() starting with these
    // three.
    QSet<QRgb> seen;
    for (const QRgb c :
         {QColor(0xFF, 0x52, 0x52).rgb(), QColor(0x4C, 0xAF, 0x50).rgb(), QColor(0x21, 0x96, 0xF3).rgb()})
        for (int y = 4; y < face.height() - 4; ++y)
            for (int x = 4; x < face.width() - 4; ++x)
                if (face.pixel(x, y) == c) seen.insert(c);
    EXPECT_EQ(seen.size(), 3);

    auto screen = page({360, 360});
    new OverlayHost(screen.get());
    auto *bar = new QWidget(screen.get());
    bar->setGeometry(0, 0, 360, 60);
    auto *button = new ColorTagButton({palette[0], palette[2]}, false, bar);
    button->setObjectName("tagsButton");
    // Mirrors the place for Arabic: 360 - 24 - 36 = 300 leaves the same 24 px at the right edge
    // that English has at the left.
    button->move(rtl() ? 300 : 24, 12);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    button->openDropdown();
    // Either sign ends the wait: the panel's graphics effect is switched off, or the panel has
    // reached y 56, the button's top at 12 plus the 44 that the panel hangs below it. The panel is
    // tested first because it may not exist yet.
    ASSERT_TRUE(waitUntil([&] {
        return button->panel() && !button->panel()->graphicsEffect()->isEnabled() ||
               (button->panel() && button->panel()->pos().y() == 56);
    }));
    stepAnimations(std::chrono::milliseconds(300));  // the 180 ms opening
    EXPECT_TRUE(looksDrawn(*screen, name("tags-panel-open"), {{"tagsButton", {36, 36}}, {"colorTagPanel", {40, 180}}}));
}

TEST_P(CardPicturesLook, PictureSizesAndGrid) {
    ctx();
    const struct {
        const char *ref;
        QSize size;
    } pictures[] = {{"wide", {1000, 400}}, {"tall", {100, 1000}}, {"land", {800, 600}}, {"port", {600, 800}}};
    QHash<QString, QByteArray> bytes;
    for (const auto &p : pictures)
        bytes.insert(p.ref, photo(p.size.width(), p.size.height(), QColor(0x42, 0x7A, 0xB5), QColor(0xE0, 0x8E, 0x45)));
    auto host = page({660, 560});
    auto *grid = new QGridLayout(host.get());
    int i = 0;
    for (const auto &p : pictures) {
        StableImageWidget::Inputs in;
        in.reference = p.ref;
        // The lambda keeps its own copy of the table. An unknown reference would give empty bytes.
        in.readyBytes = [bytes](const QString &r) { return bytes.value(r); };
        in.maxWidth = 300;
        in.maxHeight = 250;
        auto *w = new StableImageWidget(std::move(in), host.get());
        w->setObjectName(QStringLiteral("picture_") + p.ref);
        grid->addWidget(w, i / 2, i % 2, Qt::AlignCenter);
        ++i;
    }
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    // Waits for the last picture added; naturalSize() is empty until its size is known.
    ASSERT_TRUE(
        waitUntil([&] { return host->findChild<StableImageWidget *>("picture_port")->naturalSize().has_value(); }));
    stepAnimations(std::chrono::milliseconds(250));  // the 150 ms settle
    // 600 x 800 must fit 300 x 250. The height decides: 250 / 800 = 0.3125, and 600 x 0.3125 =
    // 187.5 rounds to 188. The widget is 8 larger each way than the picture. For the wide one the
    // width decides: 1000 x 400 at 0.3 gives 300 x 120.
    EXPECT_EQ(host->findChild<StableImageWidget *>("picture_port")->size(), QSize(188 + 8, 250 + 8));
    EXPECT_TRUE(looksDrawn(*host, name("picture-sizes"), {{"picture_wide", {300, 120}}, {"picture_tall", {40, 250}}}));

    auto grids = page({340, 520});
    auto *column = new QVBoxLayout(grids.get());
    // The sizes checked below fit square tiles 6 apart: 3 x 96 + 12 = 300 in one row, 2 x 97 + 6 =
    // 200 with the third tile in a second row, and 2 x 57 + 6 = 120.
    const struct { int n, width; } layouts[] = {{3, 300}, {3, 200}, {2, 120}};
    for (const auto &l : layouts) {
        CardImageGridOptions options;
        options.loader = photoLoader();
        QList<QString> refs;
        for (int k = 0; k < l.n; ++k) refs << QStringLiteral("p%1").arg(k);
        auto *g = new CardImageGrid(refs, options, grids.get());
        g->setObjectName(QStringLiteral("grid%1in%2").arg(l.n).arg(l.width));
        g->setFixedWidth(l.width);
        // The height is fixed from the grid's own answer for this width, so the column cannot
        // stretch or squeeze it.
        g->setFixedHeight(g->heightForWidth(l.width));
        column->addWidget(g, 0, Qt::AlignHCenter);
    }
    grids->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grids.get()));
    // One tile still loading holds up the wait, since all three grids go into the same picture.
    ASSERT_TRUE(waitUntil([&] {
        for (auto *tile : grids->findChildren<CardImageTile *>())
            if (tile->isLoading()) return false;
        return true;
    }));
    EXPECT_TRUE(looksDrawn(*grids, name("picture-grid"),
                           {{"grid3in300", {300, 96}}, {"grid3in200", {200, 200}}, {"grid2in120", {120, 57}}}));
}

TEST_P(CardPicturesLook, ViewerOnTheSecondOfThree) {
    ctx();
    auto host = page({800, 560});
    new OverlayHost(host.get());
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    // Index 1 of three has a neighbour on both sides, so both the previous and the next button are
    // there to check.
    CardImageViewer *viewer = CardImageViewer::open(host.get(), {"p0", "p1", "p2"}, photoLoader(), 1);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(waitUntil([&] { return viewer->page(1) && viewer->page(1)->hasPicture(); }));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(*host, name("picture-viewer"),
                           {{"card-image-viewer-close", {44, 44}},
                            {"card-image-viewer-previous", {44, 44}},
                            {"card-image-viewer-next", {44, 44}}}));
    viewer->close();
}

// Fills the local store with one deck of twelve cards: two at position 0, three at 1, one at 2,
// two at 3, one at 4 and three at 6, which lies outside the deck's test_positions. Cards 0, 5 and
// 10 carry a failure count of 8, between the six and the ten of the failure categories. The sides
// are JSON kept as text, not nested objects.
void seedReviewDeck(AppContext &context) {
    DeckStore store(context.database());
    await(store.saveBoxes(
        ordered_json::parse(R"([{"box_ugid":"d1","box_title":"Verbs","test_positions":[1,2,3,4,5]}])")));
    ordered_json cards = ordered_json::array();
    const int positions[] = {0, 0, 1, 1, 1, 2, 3, 3, 4, 6, 6, 6};
    int i = 0;
    for (const int p : positions) {
        cards.push_back({{"card_ugid", "c" + std::to_string(i)},
                         {"card_top", R"({"text":"Front"})"},
                         {"card_bottom", R"({"text":"Back"})"},
                         {"card_position", p},
                         {"test_failed_counter", i % 5 == 0 ? 8 : 0}});
        ++i;
    }
    await(store.saveCards("d1", cards));
}

TEST_P(CardPicturesLook, ReviewOptions) {
    AppContext &context = ctx();
    seedReviewDeck(context);
    // Goes offline before the box is built, because the deck exists only in the local store.
    context.connectionProvider().setOnline(false);
    ReviewOptionBox box(context, {"d1", "english", "Verbs", [] {}, [] {}, {}});
    box.resize(420, 1040);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // The categories are toggled after loading has ended, so that the choice is made on the
    // finished list.
    ASSERT_TRUE(waitUntil([&] { return !box.isLoading() && box.isSettled(); }));
    box.handleCategoryToggle("newOrChallenging");
    box.handleCategoryToggle("failedSixTimes");
    settleStartedWork();
    EXPECT_TRUE(box.findChild<AnimatedStartButton *>()->isEnabled());
    EXPECT_TRUE(looksDrawn(box, name("review-options"),
                           {{"reviewTitle", {100, 20}},
                            {"reviewCategory_newOrChallenging", {300, 50}},
                            {"reviewCategory_failedTenTimes", {300, 50}},
                            {"reviewStart", {300, 50}}}));
}

// Builds fresh inputs for each module, since the engine is held by a unique_ptr and cannot be
// shared. The first question has two pictures and text with markup, the later ones plain text:
// "Question 2" is the card at index 1. Every answer shows "p2".
ReviewModule::Inputs slideshowInputs(int count) {
    ReviewModule::Inputs inputs;
    inputs.boxUgid = "d1";
    inputs.boxTheme = "english";
    for (int i = 0; i < count; ++i) {
        const QString top = i == 0 ? R"({"text":"The **capital** of France?","images":["p1","p3"]})"
                                   : QStringLiteral(R"({"text":"Question %1"})").arg(i + 1);
        inputs.cards << QVariantMap{{"card_top", top}, {"card_bottom", R"({"text":"Paris","images":["p2"]})"}};
    }
    inputs.secondsPerCard = 8;
    inputs.engine = std::make_unique<NoEngine>();
    // The second argument is not used; the reference alone decides the picture.
    inputs.imageLoader = [](QString ref, QString) { return photoLoader()(ref); };
    inputs.close = [] {};
    return inputs;
}

TEST_P(CardPicturesLook, Slideshows) {
    AppContext &context = ctx();
    // One picture for each count, so a difference in how 30 and 31 cards are shown can be seen
    // side by side.
    for (const int count : {30, 31}) {
        ReviewModule module(context, slideshowInputs(count));
        module.resize(420, 760);
        module.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&module));
        ASSERT_TRUE(waitUntil([&] { return module.imageBytes().size() >= 2; }));
        // Pauses before the progress is set. A running slideshow would move on from 0.4, and the
        // picture would depend on how long the test took.
        module.togglePause();
        module.progressController().setValue(0.4);
        module.toggleAnswer();
        stepAnimations(std::chrono::milliseconds(400));  // the answer opens over 250 ms
        settleStartedWork();
        const QString picture = name(count == 30 ? "review-slideshow-30" : "review-slideshow-31");
        EXPECT_TRUE(looksDrawn(
            module, picture, {{"reviewProgress", {380, 10}}, {"reviewClose", {44, 44}}, {"reviewAnswer", {300, 200}}}));
    }
}

TEST_P(CardPicturesLook, PapercraftSlideshow) {
    // The theme has to go into this first call; ctx() ignores it later.
    AppContext &context = ctx("papercraft");
    ReviewModule module(context, slideshowInputs(5));
    module.resize(420, 760);
    module.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&module));
    ASSERT_TRUE(waitUntil([&] { return module.imageBytes().size() >= 2; }));
    module.togglePause();
    module.progressController().setValue(0.6);
    settleStartedWork();
    EXPECT_TRUE(
        looksDrawn(module, name("review-papercraft"), {{"reviewProgress", {380, 10}}, {"reviewQuestion", {300, 300}}}));
    const QImage shot = module.grab().toImage();
    // Samples the bottom left corner, away from the card. For comparison, the #14213d that page()
    // uses by default has a grey value of 32.
    EXPECT_GT(qGray(shot.pixel(4, shot.height() - 4)), 200);  // beige paper, not navy
}

// Runs every test above twice; gtest ends the names with /0 for English and /1 for Arabic.
INSTANTIATE_TEST_SUITE_P(Languages, CardPicturesLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
