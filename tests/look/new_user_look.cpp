// What a new user meets in decks, study and focus, in English and Arabic at
// the window's smallest size (900 × 680) and its first size (1100 × 780):
// long texts that must scroll or wrap, rows that follow the language's
// direction, dialogs in the app's own face and emoji drawn in colour.
// Pictures are written when QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>
#include <QWheelEvent>
#include <algorithm>

#include "app/features/decks/ui/decks_access.h"
#include "app/features/study/test_tts_engines.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "config/app_fonts.h"
#include "config/app_themes.h"
#include "features/cards/ui/add_edit_cards.module.h"
#include "features/decks/ui/field.box.h"
#include "features/decks/ui/main_button.h"
#include "features/decks/ui/online_main_button.h"
#include "features/decks/ui/pie_chart_painter.h"
#include "features/decks/ui/time_till_test.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_editor_sheet.h"
#include "features/focus/ui/focus_label_picker.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_timer_face.h"
#include "features/reminders/reengagement_notification.service.h"
#include "features/study/ui/main.module.h"
#include "features/study/ui/report_dialog.h"
#include "features/study/ui/review.module.h"
#include "l10n/texts/shared_texts.h"
#include "providers/locale.provider.h"
#include "quillory_app.h"
#include "seed.h"
#include "services/preferences.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

using nlohmann::ordered_json;

// Tests that loop over both sizes compare with kFirst to choose the picture's name: the first size
// gets the plain one, the smallest one with 900 in it, such as "label-picker-900-en".
const QSize kSmallest(900, 680);
const QSize kFirst(1100, 780);

// Gives "900x680" for kSmallest; the trace then tells which size a failure belongs to.
std::string sizeName(QSize s) {
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

// Repeats one paragraph 16 times so that the text overflows its card even at the larger size, and
// ends with words that occur nowhere else in it. The tests that use it assert the overflow through
// the scroll bar's maximum.
QString longText(bool ar) {
    const QString en = QStringLiteral(
        "The cell is the basic unit of life. Every cell holds a nucleus, the cytoplasm and a membrane around it; "
        "the mitochondria make the energy the cell needs to do its work, the ribosomes build its proteins, and the "
        "endoplasmic reticulum carries them to where they are used. ");
    const QString arabic = QStringLiteral(
        "الخلية هي الوحدة الأساسية للحياة. تحتوي كل خلية على نواة وسيتوبلازم وغشاء يحيط بها ويحميها، "
        "وتقوم الميتوكوندريا بإنتاج الطاقة اللازمة لعمل الخلية، ويصنع الريبوسوم البروتينات التي تحتاجها. ");
    QString out;
    for (int i = 0; i < 16; ++i) out += ar ? arabic : en;
    return out + (ar ? QStringLiteral("النهاية") : QStringLiteral("The end."));
}

// A card side travels as JSON packed into a string, so this returns the dumped text and not an
// object. The seed and the review inputs share it, which keeps both in one shape.
std::string side(const QString &text) {
    return nlohmann::json{{"text", text.toStdString()}, {"image", nullptr}, {"images", nlohmann::json::array()}}.dump();
}

// Pixels that carry colour: saturated and not black. A glyph drawn in one
// grey or white ink on a grey ground has none.
int colourfulPixels(const QImage &picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // fromRgba keeps the alpha, which the plain QColor constructor would drop. White,
            // black and the grey ground have saturation 0 and never count. A green such as #10B981
            // has a saturation of 169/185, about 0.91, and a value of 185/255, about 0.73, so it
            // counts when it is nearly opaque.
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (c.alpha() > 200 && c.hsvSaturationF() > 0.3 && c.valueF() > 0.15) ++n;
        }
    return n;
}

// The text of `widget` alone, drawn on a grey ground: a monochrome glyph in
// the widget's white or grey ink shows no colour there.
QImage glyphOf(QWidget *widget) {
    // Twice the size with a pixel ratio of 2: a 30 by 30 widget fills 60 by 60 pixels, which gives
    // four times as many to count. The ratio is set before rendering, so the widget still draws in
    // its own coordinates.
    QImage image(widget->size() * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(QColor(0x44, 0x44, 0x44));
    // The flags leave out DrawWindowBackground, which is on by default; with it the window
    // background could cover the grey ground and change the count.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A turn of the mouse wheel over `at` of `top`, handed from the widget under
// the pointer up to its parents until one takes it, as the toolkit does with
// the wheel's own events (sent ones stop at the first widget).
void wheelAt(QWidget &top, QPoint at) {
    // childAt returns null where no child lies under the point; the wheel then goes to top itself.
    QWidget *w = top.childAt(at);
    if (!w) w = &top;
    for (; w; w = w->parentWidget()) {
        // A wheel event carries its position in the receiver's coordinates, so it is mapped again
        // for each parent. A new event is built each time too, so that one widget's refusal is not
        // carried over to the next.
        const QPoint local = w->mapFrom(&top, at);
        QWheelEvent wheel(local, top.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // A plain QWidget ignores the wheel, which sends the loop on to its parent. It stops at
        // the first widget that takes the event, and at top in any case, since mapFrom needs top
        // to be an ancestor of the widget.
        const bool handled = QApplication::sendEvent(w, &wheel);
        if ((handled && wheel.isAccepted()) || w == &top) break;
    }
}

// Each test runs as a user whose account holds one deck, "d1", with one very long card and three
// short ones. Screens are shown in one of three ways: window() gives a bare navigator, session() a
// study module, and some tests build a whole QuilloryApp. The first two are kept in nav and
// module, so TearDown can take them down even after a failed assertion.
class NewUserLook : public AppServerTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        // The fonts are registered before a widget exists, as the tests measure text and compare
        // font families.
        registerAppFonts();
        lang = QString::fromLatin1(GetParam());
        // This locale is static, like the motion override below, and TearDown clears both.
        SharedTexts::setCurrentLocale(lang);
        nlohmann::json cards = nlohmann::json::array();
        // The long card comes first in the list, and TestLongSideScrolls expects the first side it
        // sees to overflow. All four cards share position 1.
        cards.push_back({{"card_ugid", "c-long"},
                         {"card_top", side(longText(ar()))},
                         {"card_bottom", side(ar() ? QStringLiteral("الخلية") : QStringLiteral("The cell"))},
                         {"card_position", 1}});
        for (int i = 0; i < 3; ++i)
            cards.push_back({{"card_ugid", "c-" + std::to_string(i)},
                             {"card_top", side(ar() ? QStringLiteral("ما عاصمة فرنسا؟") : QStringLiteral("Capital?"))},
                             {"card_bottom", side(ar() ? QStringLiteral("باريس") : QStringLiteral("Paris"))},
                             {"card_position", 1}});
        // Finished an hour ago: its next test is 23 hours away.
        const std::string finished = QDateTime::fromMSecsSinceEpoch(_env.clock().nowMs() - 3'600'000, Qt::UTC)
                                         .toString(Qt::ISODate)
                                         .toStdString();
        // With an interval of 24 the countdown still has time left to show, and
        // DeckScreenDigitsOneWay reads its digits.
        nlohmann::json decks = nlohmann::json::array({{{"box_ugid", "d1"},
                                                       {"box_title", "Cells"},
                                                       {"box_theme", "english"},
                                                       {"cards", cards},
                                                       {"time_last_finish", finished},
                                                       {"test_time_interval", 24}}});
        qserver::applySeed(server->services(),
                           {{"accounts", nlohmann::json::array({{{"email", "ada@example.com"}, {"decks", decks}}})}});
        useSessionOf("ada@example.com");
        // Marked as shown already, so that the re-engagement dialog does not open over the screens
        // under test. ReengagementDialogInTheAppFace sets it back to false.
        _env.preferences().setBool(QLatin1String(reengagement_prefs::kDialogShown), true);
        _env.context().setSpeechEngine(std::make_unique<NoEngine>());
        MotionPrefs::setOverride(true);
    }
    // The order matters: sheets are closed while their host exists, then the module and the
    // navigator go, then the work they started is settled, and only then does the base class tear
    // down the context and the server they used.
    void TearDown() override {
        closeModals();
        // The QPointer turns null when the widget is deleted elsewhere, and deleting null does
        // nothing.
        delete module.data();
        nav.reset();
        settleStartedWork();
        MotionPrefs::setOverride(std::nullopt);
        SharedTexts::clearCurrentLocale();
        AppServerTest::TearDown();
    }
    bool ar() const { return lang == QLatin1String("ar"); }
    QString name(const char *base) const { return QString::fromLatin1(base) + "-" + lang; }
    // Hands the language to the context on the first call only. Tests that build their widgets
    // without a QuilloryApp must come through here first, which is why some of them call it and
    // drop the result; a QuilloryApp is given the language in its constructor.
    AppContext &context() {
        if (!_started) {
            _env.context().setInitialSettings(lang, QStringLiteral("default"));
            _started = true;
        }
        return _env.context();
    }
    // Loads the provider on first use; later calls find it loaded and leave the clock alone.
    FocusProvider &focus() {
        FocusProvider &f = context().focusProvider();
        if (!f.loaded()) {
            // Moves the clock to the next whole second. If the time ends in 250 ms it jumps 750,
            // and if it is whole already it jumps a full 1000. The steps of 1000 ms made after
            // each timer and label keep it on whole seconds.
            _env.clock().jump(1000 - _env.clock().nowMs() % 1000);
            await(f.initialize());
        }
        return f;
    }
    // A navigator of that size with the overlay host sheets open in.
    Navigator &window(QSize size) {
        // Sheets of the old window are closed first, because the next line deletes that window
        // with all its children. Pointers found in it must not be used after this call.
        closeModals();
        nav = std::make_unique<Navigator>();
        nav->resize(size);
        // The navigator is the host's parent and deletes it. closeModals() finds the host again
        // through OverlayHost::of.
        new OverlayHost(nav.get());
        nav->show();
        return *nav;
    }
    void closeModals() {
        // Settled first so that a sheet that is still opening is on the host by the time the loop
        // looks.
        settleStartedWork();
        // Closes from the top down until no modal is left. Without a navigator the host is null
        // and the loop does not run. Work is settled after each close, so that the next round sees
        // the entry below and not the one that is just closing.
        while (OverlayHost *host = nav ? OverlayHost::of(nav.get()) : nullptr) {
            OverlayEntry *top = host->topModal();
            if (!top) break;
            top->close();
            settleStartedWork();
        }
    }
    // Shows the seeded deck in the given mode and returns once it has loaded. The reference is
    // good until the next call, which deletes this module, so a test that loops over sizes must
    // look its widgets up again in each round.
    MainModule &session(const QString &mode, QSize size) {
        delete module.data();
        MainModule::Inputs inputs;
        inputs.boxUgid = QStringLiteral("d1");
        inputs.boxTheme = QStringLiteral("english");
        inputs.mode = mode;
        // Closing is left without effect, so the module's life stays in the fixture's hands.
        inputs.close = [](bool) {};
        module = new MainModule(context(), inputs);
        module->resize(size);
        module->show();
        EXPECT_TRUE(waitUntil([&] { return !module->isLoading(); }, std::chrono::seconds(20)));
        settleStartedWork();
        return *module;
    }
    // Creates a focus timer and returns it. The result is dereferenced at once, so creation has to
    // succeed. The parameter hides the method name() in here.
    FocusTimer timer(const QString &name, const QString &emoji, const char *color) {
        FocusNewTimer options;
        options.settings.emoji = emoji;
        options.settings.color = QString::fromLatin1(color);
        const FocusTimer t = *await(focus().createTimer(name, options));
        // Time moves on by a second, so that two timers made one after the other do not share a
        // moment of creation.
        _env.clock().advance(1000);
        return t;
    }

    QString lang;
    bool _started = false;
    std::unique_ptr<Navigator> nav;
    QPointer<MainModule> module;
};

// The search field, the chips, the create chip and its colours all show at
// both window sizes, the chips scrolling in their own area when many.
TEST_P(NewUserLook, LabelPickerFits) {
    FocusProvider &f = focus();
    // Thirty labels in two scripts, short and long, are more than the chip area can show at once.
    const char *names[] = {"Work",         "Reading",     "عمل",        "Sport",      "Math",   "Biology homework",
                           "Chemistry",    "Art history", "مراجعة",     "Piano",      "Essay",  "Thesis chapter two",
                           "Language lab", "Statistics",  "Physics",    "قراءة حرة",  "Coding", "Exam preparation",
                           "Drawing",      "Philosophy",  "Geography",  "Lab report", "Drafts", "Applications",
                           "Algebra",      "Calculus",    "Literature", "Arabic",     "Latin",  "Astronomy"};
    for (const char *n : names) {
        // The colour is worked out from the labels that exist so far, so each one is awaited
        // before the next is made.
        await(f.createLabel(QString::fromUtf8(n), nextFocusLabelColor(f.sortedLabels())));
        _env.clock().advance(1000);
    }
    for (const QSize size : {kFirst, kSmallest}) {
        SCOPED_TRACE(sizeName(size));
        window(size);
        // Detached and not awaited, because the test has to work on the picker while it is open.
        detach(showFocusLabelPicker(nav.get(), context(), f.sortedLabels().first().labelUgid), nav.get(), "picker");
        settleStartedWork();
        auto *picker = nav->findChild<FocusLabelPicker *>(QStringLiteral("focusLabelPicker"));
        ASSERT_NE(picker, nullptr);
        // One letter matches several labels but is the full name of none: "a" finds Reading and
        // Math, and the Arabic letter finds two of the Arabic names. So the matches and the create
        // chip with its colours are on screen together.
        picker->search()->setText(ar() ? QStringLiteral("ر") : QStringLiteral("a"));
        settleStartedWork(std::chrono::milliseconds(500));
        auto *search = picker->search();
        // A layout that runs out of height can press a field below its minimum hint, which would
        // cut its text.
        EXPECT_GE(search->height(), search->minimumSizeHint().height()) << "the search field is squashed";
        // One under the other, none over another, all inside the sheet.
        const auto place = [&](const char *name) {
            auto *w = nav->findChild<QWidget *>(QString::fromLatin1(name));
            return w ? QRect(w->mapTo(nav.get(), QPoint()), w->size()) : QRect();
        };
        // place() gives an empty rectangle for a part that is not found, and the ASSERT in the
        // loop turns that into a failure. All rectangles are in the navigator's coordinates, so
        // parts with different parents can be compared.
        const QRect frame = place("focusSheetFrame");
        // Listed from top to bottom; the loop compares each part with the one before it, so the
        // order has to match the sheet.
        const QRect column[] = {place("focusLabelSearch"), place("focusLabelMatches"), place("focus-pick-create"),
                                place("focusLabelSwatches"), place("focus-pick-manage")};
        for (size_t i = 0; i < std::size(column); ++i) {
            ASSERT_FALSE(column[i].isEmpty()) << i;
            EXPECT_TRUE(frame.contains(column[i])) << i << " lies outside the sheet";
            // QRect's bottom is its top plus its height minus 1. A part at 100 that is 40 high
            // ends at 139, so the next one may start at 139 or lower.
            if (i > 0) EXPECT_GE(column[i].top(), column[i - 1].bottom()) << i << " overlaps the part above";
        }
        EXPECT_TRUE(looksDrawn(*nav, size == kFirst ? name("label-picker") : name("label-picker-900"),
                               {{"focusSheetTitle", {300, 30}},
                                {"focusLabelSearch", {300, 36}},
                                {"focusLabelMatches", {300, 34}},
                                {"focus-pick-create", {80, 34}},
                                {"focusLabelSwatches", {200, 28}}}));
        closeModals();
    }
}

// A long question in the slideshow scrolls: the wheel brings its last line
// into view, at both window sizes.
TEST_P(NewUserLook, ReviewLongQuestionScrolls) {
    context();
    for (const QSize size : {kFirst, kSmallest}) {
        SCOPED_TRACE(sizeName(size));
        ReviewModule::Inputs inputs;
        inputs.boxUgid = QStringLiteral("d1");
        inputs.boxTheme = QStringLiteral("english");
        // The second card gives the slideshow somewhere to go; without it the check on
        // currentIndex() at the end would prove nothing.
        inputs.cards = {QVariantMap{{"card_ugid", "c-long"},
                                    {"card_top", QString::fromStdString(side(longText(ar())))},
                                    {"card_bottom", QString::fromStdString(side(QStringLiteral("The cell")))}},
                        QVariantMap{{"card_ugid", "c-0"},
                                    {"card_top", QString::fromStdString(side(QStringLiteral("Capital?")))},
                                    {"card_bottom", QString::fromStdString(side(QStringLiteral("Paris")))}}};
        inputs.engine = std::make_unique<NoEngine>();
        inputs.close = [] {};
        // Inputs owns the speech engine through a unique_ptr, so it can only be moved in.
        ReviewModule review(context(), std::move(inputs));
        review.resize(size);
        review.show();
        settleStartedWork();
        // The question has to stay on screen while it is measured and scrolled.
        review.togglePause();
        settleStartedWork();
        auto *question = review.findChild<QScrollArea *>(QStringLiteral("reviewQuestion"));
        ASSERT_NE(question, nullptr);
        QScrollBar *bar = question->verticalScrollBar();
        // A maximum of 0 would mean that all of it fits, and the wheel loop below would then pass
        // without a single turn.
        ASSERT_GT(bar->maximum(), 0) << "the question is longer than the card";
        auto *text = review.findChild<QWidget *>(QStringLiteral("reviewQuestionText"));
        ASSERT_NE(text, nullptr);
        // Only the height may overflow; a text wider than the viewport would run off the side.
        EXPECT_LE(text->width(), question->viewport()->width()) << "the text wraps inside the card";
        EXPECT_TRUE(looksDrawn(review, size == kFirst ? name("review-long-question") : name("review-long-question-900"),
                               {{"reviewQuestionText", {300, 200}}}));
        // The wheel over the card scrolls the question, not the slideshow.
        const QPoint at = question->mapTo(&review, question->rect().center());
        // The limit of 40 turns ends the loop if nothing takes the wheel, and the next check then
        // fails instead of the test hanging.
        for (int i = 0; i < 40 && bar->value() < bar->maximum(); ++i) wheelAt(review, at);
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_EQ(review.currentIndex(), 0) << "the wheel left the card where it was";
    }
}

// A long card side in the test view scrolls inside its face and offers the
// expanded text, at both window sizes.
TEST_P(NewUserLook, TestLongSideScrolls) {
    for (const QSize size : {kFirst, kSmallest}) {
        SCOPED_TRACE(sizeName(size));
        // A new module for each size, so that the second size does not start from the first one's
        // scroll position.
        MainModule &m = session(QStringLiteral("Start"), size);
        auto *face = m.findChild<QScrollArea *>(QStringLiteral("faceScroll"));
        ASSERT_NE(face, nullptr);
        EXPECT_GT(face->verticalScrollBar()->maximum(), 0) << "the side is longer than its face";
        EXPECT_TRUE(looksDrawn(m, size == kFirst ? name("test-long-side") : name("test-long-side-900"),
                               {{"faceScroll", {250, 200}}, {"expandText", {30, 30}}, {"knowButton", {64, 64}}}));
        // Goes to the very end of the text, since the button that expands it must still be offered
        // there.
        face->verticalScrollBar()->setValue(face->verticalScrollBar()->maximum());
        settleStartedWork();
        const QWidget *expand = m.findChild<QWidget *>(QStringLiteral("expandText"));
        ASSERT_NE(expand, nullptr);
        EXPECT_TRUE(expand->isVisible());
    }
}

// The study view's previous and next follow the language's direction.
TEST_P(NewUserLook, StudyNavigationFollowsTheDirection) {
    MainModule &m = session(QStringLiteral("Study"), kSmallest);
    auto *previous = m.findChild<QWidget *>(QStringLiteral("studyPrevious"));
    auto *next = m.findChild<QWidget *>(QStringLiteral("studyNext"));
    ASSERT_NE(previous, nullptr);
    ASSERT_NE(next, nullptr);
    // Both places are mapped to the module, so the comparison holds whatever parents the two
    // buttons have.
    const int previousX = previous->mapTo(&m, QPoint()).x();
    const int nextX = next->mapTo(&m, QPoint()).x();
    if (ar())
        EXPECT_GT(previousX, nextX) << "previous sits on the right";
    else
        EXPECT_LT(previousX, nextX);
    EXPECT_TRUE(looksDrawn(m, name("study-nav"), {{"studyPrevious", {80, 70}}, {"studyNext", {80, 70}}}));
    // Stepping still goes the same way: next is the following card.
    QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
    // Waited for, because the step need not be over when the click returns. The session starts at
    // card 0.
    EXPECT_TRUE(waitUntil([&] { return m.currentIndex() == 1; }));
}

// The card editor's tools stay in the top right corner in every language,
// with the side's label beside them, unclipped.
TEST_P(NewUserLook, EditorTools) {
    context();
    QWidget host;
    host.resize(kSmallest);
    new OverlayHost(&host);
    // There is no app here to set the direction, so the host is given it by hand. Child widgets
    // inherit it, the editor among them.
    host.setLayoutDirection(ar() ? Qt::RightToLeft : Qt::LeftToRight);
    host.show();
    auto *editor =
        new AddEditCardsModule(context(), {"d1", "english", std::nullopt, std::nullopt, std::nullopt, [] {}}, &host);
    // The host has no layout, so the editor is sized by hand.
    editor->setGeometry(host.rect());
    editor->show();
    settleStartedWork();
    auto *half = editor->findChild<QWidget *>(QStringLiteral("cardFrontHalf"));
    // Searched for inside the front half only, so that a label of the same name elsewhere in the
    // editor is not taken.
    auto *label = half ? half->findChild<QLabel *>(QStringLiteral("cardSideLabel")) : nullptr;
    auto *ai = editor->findChild<QWidget *>(QStringLiteral("cardAiAnswerButton"));
    auto *pick = editor->findChild<QWidget *>(QStringLiteral("cardPickFrontButton"));
    ASSERT_TRUE(half && label && ai && pick);
    EXPECT_GT(pick->x(), ai->x()) << "the pick button ends the row on the right";
    // The button's right edge lies within 40 pixels of the half's own: in a half 450 wide it must
    // be past 410.
    EXPECT_GT(pick->geometry().right(), half->width() - 40);
    EXPECT_FALSE(label->geometry().intersects(ai->geometry())) << "the label keeps clear of the tools";
    // A label narrower than the advance of its text would show only a part of it.
    EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text())) << "the label is not cut";
    // The label starts its row: on the left, or on the right (by the tools) in Arabic.
    if (ar())
        EXPECT_GT(label->geometry().left(), half->width() / 2);
    else
        EXPECT_LT(label->geometry().left(), 40);
    EXPECT_TRUE(looksDrawn(host, name("editor-tools"),
                           {{"cardSideLabel", {60, 12}},
                            {"cardAiAnswerButton", {30, 30}},
                            {"cardAiImageButton", {30, 30}},
                            {"cardPickFrontButton", {30, 30}}}));
    // Deleted by hand while the host and its overlay host still exist. Left to the host, the
    // overlay host would go first, as it was added first.
    delete editor;
}

// The home screen's top bar keeps its left-to-right row in every language:
// the timer and star chips at its right end, in view.
TEST_P(NewUserLook, TopBar) {
    QuilloryApp app(lang, QStringLiteral("default"));
    app.resize(kFirst);
    app.show();
    app.navigator().pushReplacementNamed(QStringLiteral("/home"), 2);
    // Looked up once, right after the push, so the push has to have built the bar by then. The
    // wait that follows only covers its becoming visible.
    auto *bar = app.findChild<QWidget *>(QStringLiteral("topBar"));
    ASSERT_TRUE(waitUntil([&] { return bar && bar->isVisible(); }));
    settleStartedWork(std::chrono::milliseconds(500));
    // This holds in Arabic too, where the screens around it run from right to left.
    EXPECT_EQ(bar->layoutDirection(), Qt::LeftToRight);
    auto *stars = app.findChild<QWidget *>(QStringLiteral("starChip"));
    ASSERT_NE(stars, nullptr);
    // The chip's left edge is mapped to the bar: in a bar 1000 wide it must lie beyond 500.
    EXPECT_GT(stars->mapTo(bar, QPoint()).x(), bar->width() / 2) << "the chips end the row";
    EXPECT_TRUE(looksDrawn(app, name("top-bar"), {{"topBar", {700, 40}}, {"starChip", {92, 32}}}));
}

// The focus screen's "New timer" button sits at the end corner: bottom left
// in Arabic.
TEST_P(NewUserLook, FocusNewTimerAtTheEnd) {
    timer(ar() ? QStringLiteral("قراءة") : QStringLiteral("Reading"), QStringLiteral("📚"), "#60A5FA");
    timer(ar() ? QStringLiteral("كتابة") : QStringLiteral("Writing"), QStringLiteral("✍️"), "#10B981");
    for (const QSize size : {kFirst, kSmallest}) {
        SCOPED_TRACE(sizeName(size));
        window(size);
        // No timer is chosen here, unlike in the tests that pass a timer's id to open its face.
        auto *screen = new FocusScreen(context(), std::nullopt);
        nav->push(screen);
        settleStartedWork(std::chrono::milliseconds(500));
        EXPECT_EQ(screen->layoutDirection(), ar() ? Qt::RightToLeft : Qt::LeftToRight);
        auto *fab = screen->findChild<QPushButton *>(QStringLiteral("focusNewTimer"));
        ASSERT_NE(fab, nullptr);
        ASSERT_TRUE(fab->isVisible());
        // QRect's right edge is left plus width minus 1, so the gap to the screen's edge takes one
        // more off. In a screen 900 wide, a button 140 wide at 736 ends at 875, and 900 - 1 - 875
        // is 24. The gap at the bottom is worked out the same way.
        const QRect place(fab->mapTo(screen, QPoint()), fab->size());
        if (ar())
            EXPECT_EQ(place.left(), 24);
        else
            EXPECT_EQ(screen->width() - 1 - place.right(), 24);
        EXPECT_EQ(screen->height() - 1 - place.bottom(), 24);
        EXPECT_TRUE(looksDrawn(*nav, size == kFirst ? name("focus-new-timer") : name("focus-new-timer-900"),
                               {{"focusNewTimer", {100, 40}}}));
        // A change of direction while the screen is open moves it across.
        screen->setLayoutDirection(ar() ? Qt::LeftToRight : Qt::RightToLeft);
        // Read straight after the change with no settling between, so the button has to move
        // during the call itself. The gap of 24 is now expected on the other side.
        const QRect moved(fab->mapTo(screen, QPoint()), fab->size());
        EXPECT_EQ(ar() ? screen->width() - 1 - moved.right() : moved.left(), 24);
        nav->pop();
        settleStartedWork();
    }
}

// The timer face is taller than its pane in the smallest window: it scrolls,
// and the wheel brings its buttons into view.
TEST_P(NewUserLook, TimerFaceScrollsInTheSmallestWindow) {
    const FocusTimer t =
        timer(ar() ? QStringLiteral("قراءة") : QStringLiteral("Reading"), QStringLiteral("📚"), "#60A5FA");
    window(kSmallest);
    // Opened with the timer's id, so that its face is there from the start.
    auto *screen = new FocusScreen(context(), t.timerUgid);
    nav->push(screen);
    settleStartedWork(std::chrono::milliseconds(500));
    FocusTimerFace *face = screen->face();
    ASSERT_NE(face, nullptr);
    auto *toggle = face->findChild<QWidget *>(QStringLiteral("focus-toggle-") + t.timerUgid);
    ASSERT_NE(toggle, nullptr);
    // True only when the whole button lies inside the face. It is worked out afresh on each call,
    // since scrolling moves the button.
    const auto shown = [&] { return face->rect().contains(QRect(toggle->mapTo(face, QPoint()), toggle->size())); };
    QScrollBar *bar = nullptr;
    // The bar is shown by a queued event once the face is laid out.
    waitUntil([&] {
        // The result of this wait is not checked: it ends when the button fits or the bar shows,
        // and the lines below tell the two apart and report it if neither came.
        bar = face->findChild<QScrollBar *>(QStringLiteral("focusFaceScroll"));
        return shown() || (bar && bar->isVisible());
    });
    // How tall the face is depends on its contents and fonts. Where the button fits already there
    // is nothing to scroll, and the test goes on to the final check.
    if (!shown()) {
        ASSERT_TRUE(bar && bar->isVisible()) << "the buttons are out of view and nothing scrolls";
        // wheelAt works in the coordinates of its top widget, which is the navigator here and not
        // the face.
        const QPoint at = face->mapTo(nav.get(), face->rect().center());
        for (int i = 0; i < 30 && bar->value() < bar->maximum(); ++i) wheelAt(*nav, at);
        EXPECT_EQ(bar->value(), bar->maximum());
    }
    EXPECT_TRUE(shown()) << "the main button comes into view";
    EXPECT_TRUE(looksDrawn(*nav, name("focus-face-900"), {{"focusFaceHeader", {200, 60}}}));
}

// The numbers the deck screen builds itself (the countdown, the progress,
// the chart's shares) are written one way: Persian digits in Arabic, Latin
// ones in English.
TEST_P(NewUserLook, DeckScreenDigitsOneWay) {
    context();
    window(kFirst);
    FieldBox::Config config;
    // Four cards, two in each of two sections, so that the progress and the chart have numbers to
    // write.
    config.boxData = FieldBox::Json{{"box_ugid", "d1"},
                                    {"box_title", "Cells"},
                                    {"box_theme", "english"},
                                    {"total_cards_count", 4},
                                    {"sections", {{"section_one", 2}, {"section_2", 2}}}};
    config.onBoxUpdated = [] {};
    auto *screen = new FieldBox(context(), std::move(config));
    nav->push(screen);
    TimeTillTest *countdown = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            // The countdown may be built late and start out empty, so it is looked up in each
            // round and must have a text before its digits are read.
            countdown = screen->findChild<TimeTillTest *>();
            return screen->isEntryLoaded() && countdown && !countdown->labelText().isEmpty();
        },
        std::chrono::seconds(20)));
    settleStartedWork(std::chrono::milliseconds(900));
    // Every text must hold at least one digit of the expected kind and none of the other, so a
    // text without digits fails in both languages. In Arabic "۲۳" passes, while "23" and "2۳"
    // fail.
    const auto oneWay = [&](const QString &text, const char *what) {
        bool latin = false, persian = false, other = false;
        for (const QChar c : text) {
            latin |= c >= u'0' && c <= u'9';
            persian |= c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9;
            // Catches digits outside both ranges, such as the Arabic-Indic ones from U+0660 to
            // U+0669, which look much like the Persian ones but are separate characters.
            other |= c.isDigit() && !(c >= u'0' && c <= u'9') && !(c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9);
        }
        EXPECT_FALSE(other) << what << ": " << text.toStdString();
        if (ar())
            EXPECT_TRUE(persian && !latin) << what << ": " << text.toStdString();
        else
            EXPECT_TRUE(latin && !persian) << what << ": " << text.toStdString();
    };
    oneWay(countdown->labelText(), "countdown");
    auto *percent = screen->findChild<QLabel *>(QStringLiteral("deckPercent"));
    ASSERT_NE(percent, nullptr);
    oneWay(percent->text(), "progress");
    auto *chart = screen->findChild<PieChartPainter *>();
    ASSERT_NE(chart, nullptr);
    // Sections without a title write no share on the chart, so there are no digits to check.
    for (const RingChart::Section &section : PieChartPainterTestAccess::generateSections(*chart))
        if (!section.title.isEmpty()) oneWay(section.title, "chart share");
    OnlineMainButton *start = screen->mainButton() ? screen->mainButton()->button() : nullptr;
    ASSERT_NE(start, nullptr);
    oneWay(start->countText(), "cards of the test");
    EXPECT_TRUE(looksDrawn(*nav, name("deck-digits"), {{"deckPercent", {20, 10}}}));
}

// The test report takes the app's face, as the rest of the app does.
TEST_P(NewUserLook, ReportDialogInTheAppFace) {
    QuilloryApp app(lang, QStringLiteral("default"));
    app.resize(kSmallest);
    app.show();
    settleStartedWork();
    QWidget *dialog = ReportDialog::showReport(
        app.context(), &app,
        ordered_json::parse(R"([{"countCarryTempOne":10,"countPositionOne":3},{"updateCount":0}])"), nullptr, [] {});
    ASSERT_NE(dialog, nullptr);
    // The dialog sets this property itself, so the fonts are read once it has taken its final
    // form.
    ASSERT_TRUE(waitUntil([&] { return dialog->property("settled").toBool(); }, std::chrono::seconds(20)));
    // QFontInfo names the family that is really used for drawing, while QFont would only repeat
    // the one that was asked for. Both sides of the comparison go through it.
    const QString appFace = QFontInfo(AppThemes::getTheme(QStringLiteral("default"), lang).baseFont()).family();
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        // Empty and hidden labels draw no text, so their font does not matter.
        if (label->text().isEmpty() || !label->isVisible()) continue;
        EXPECT_EQ(QFontInfo(label->font()).family(), appFace) << label->text().toStdString();
    }
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        if (!button->text().isEmpty())
            EXPECT_EQ(QFontInfo(button->font()).family(), appFace) << button->text().toStdString();
    EXPECT_TRUE(looksDrawn(app, name("report-dialog"), {{"reportDialog", {280, 300}}}));
}

// The re-engagement question takes the app's face too.
TEST_P(NewUserLook, ReengagementDialogInTheAppFace) {
    // Undoes what SetUp stored, and has to come before the app is built and shown, or the question
    // would not be asked.
    _env.preferences().setBool(QLatin1String(reengagement_prefs::kDialogShown), false);
    QuilloryApp app(lang, QStringLiteral("default"));
    app.resize(kFirst);
    app.show();
    app.navigator().pushReplacementNamed(QStringLiteral("/home"), 2);
    QWidget *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Looked up in each round, because the dialog opens some time after the home screen.
        dialog = app.findChild<QWidget *>(QStringLiteral("reengagementDialog"));
        return dialog && dialog->isVisible();
    }));
    settleStartedWork();
    const QString appFace = QFontInfo(AppThemes::getTheme(QStringLiteral("default"), lang).baseFont()).family();
    // Texts of one or two units are skipped. The size counts UTF-16 units, so a single emoji made
    // of a surrogate pair has size 2 and is left out; it may well need another face.
    for (QLabel *label : dialog->findChildren<QLabel *>())
        if (label->text().size() > 2)
            EXPECT_EQ(QFontInfo(label->font()).family(), appFace) << label->text().toStdString();
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        EXPECT_EQ(QFontInfo(button->font()).family(), appFace) << button->text().toStdString();
    EXPECT_TRUE(looksDrawn(app, name("reengagement-dialog"),
                           {{"reengagementDialog", {280, 200}}, {"reengagementAllow", {200, 30}}}));
    // Top-level windows take it as well.
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), appFace);
}

// ✍ and ☕ have a text glyph in the system faces: the tile, the face and the
// editor's picker draw them with the colour emoji face all the same.
TEST_P(NewUserLook, TimerEmojiInColour) {
    // SetUp and TearDown still run for the Arabic instance; only the body is skipped.
    if (ar()) GTEST_SKIP() << "one language is enough for the glyphs";
    // Written without the variation selector U+FE0F, so the text itself does not ask for the
    // colour form.
    const FocusTimer writing = timer(QStringLiteral("Writing"), QStringLiteral("✍"), "#10B981");
    timer(QStringLiteral("Break"), QStringLiteral("☕"), "#60A5FA");
    window(kFirst);
    auto *screen = new FocusScreen(context(), writing.timerUgid);
    nav->push(screen);
    settleStartedWork(std::chrono::milliseconds(500));
    // The settling may end on its limit first on a loaded machine: the tiles
    // are shown from the event loop.
    QList<QLabel *> tiles;
    ASSERT_TRUE(waitUntil([&] {
        tiles = screen->findChildren<QLabel *>(QStringLiteral("focusTileEmoji"));
        return tiles.size() == 2 && std::all_of(tiles.begin(), tiles.end(), [](QLabel *t) { return t->isVisible(); });
    })) << tiles.size()
        << " tiles";
    // More than 20 pixels are asked for, so that a few stray coloured ones at a glyph's edges are
    // not enough.
    for (QLabel *tile : tiles) {
        EXPECT_GT(colourfulPixels(glyphOf(tile)), 20) << tile->text().toStdString() << " in the tile";
    }
    auto *face = screen->findChild<QLabel *>(QStringLiteral("focusFaceEmoji"));
    ASSERT_NE(face, nullptr);
    // The text must stay as it was given, so the colour cannot come from a selector added to it.
    EXPECT_EQ(face->text(), QStringLiteral("✍"));
    EXPECT_GT(colourfulPixels(glyphOf(face)), 20) << "in the face";
    EXPECT_TRUE(looksDrawn(*nav, name("timer-emoji"), {{"focusTileEmoji", {20, 20}}, {"focusFaceEmoji", {30, 30}}}));

    detach(showFocusEditor(nav.get(), context(), writing), nav.get(), "editor");
    settleStartedWork();
    // The tiles are named by their place in this list: the emoji at index 3 is "focus-emoji-3".
    // indexOf compares whole strings, so the writing hand is searched for with its selector here,
    // the form the list holds.
    const QStringList &offered = FocusEditor::emojis();
    for (const QString &emoji : {QStringLiteral("✍️"), QStringLiteral("☕")}) {
        const int i = int(offered.indexOf(emoji));
        // indexOf gives -1 for an emoji that is not offered, and no tile has that number.
        ASSERT_GE(i, 0);
        auto *tile = nav->findChild<QAbstractButton *>(QStringLiteral("focus-emoji-%1").arg(i));
        ASSERT_NE(tile, nullptr);
        // Unchecked first, so that a highlight on the chosen tile cannot add coloured pixels to
        // the count.
        tile->setChecked(false);
        EXPECT_GT(colourfulPixels(glyphOf(tile)), 20) << emoji.toStdString() << " in the picker";
    }
    EXPECT_TRUE(looksDrawn(*nav, name("timer-emoji-picker"), {{"focusEditor", {300, 300}}}));
}

// Each test runs once per language, with a fresh fixture every time.
INSTANTIATE_TEST_SUITE_P(Languages, NewUserLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
