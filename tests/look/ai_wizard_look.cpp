// The AI card wizard in English and Arabic: each step of the wide layout in
// a 1,100 × 780 window (a math deck, so the count step's cap is 40; a
// recording at 04:59 on a recorder without a device) and the phone layout
// in a narrow one. Pictures are written when QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>

#include "app/features/ai/fake_audio_recorder.h"
#include "app_context.h"
#include "config/app_fonts.h"
#include "features/ai/ui/ai_file_processor.module.h"
#include "features/ai/ui/tablet_ai_processor.h"
#include "providers/locale.provider.h"
#include "support/app_test.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "widgets/common/deck_look.h"

namespace quillory::test {
namespace {

// The deck page's background behind the wizard, as its host draws it.
class PageBackdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Paints the whole widget rather than the exposed part, so the background keeps its place
    // whatever region Qt asks for.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        DeckLook::paintPageBackground(p, rect(), false);
    }
};

class AiWizardLook : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        registerAppFonts();
        // A static setting that outlives the fixture, so TearDown has to take it back.
        MotionPrefs::setOverride(true);
        // Three small photos of the test's own.
        const QColor colours[] = {QColor(200, 90, 80), QColor(70, 150, 200), QColor(230, 190, 60)};
        // Writes page1.png to page3.png, each in one flat colour so they can be told apart in the
        // picture. They must be real files because the picker hook passes paths, not images.
        for (int i = 0; i < 3; ++i) {
            QImage photo(320, 240, QImage::Format_RGB32);
            photo.fill(colours[i]);
            const QString path = tempRoot() + QStringLiteral("/page%1.png").arg(i + 1);
            ASSERT_TRUE(photo.save(path));
            photos << path;
        }
    }
    // The window goes before the work is settled and before the base class tears down, because the
    // wizard in it was built on the context. The language returns to English for whatever test
    // runs next.
    void TearDown() override {
        ToastService::hideCurrentToast();
        window.reset();
        settleStartedWork();
        MotionPrefs::setOverride(std::nullopt);
        context().localeProvider().setLocale(QStringLiteral("en"));
        AppTest::TearDown();
    }
    AiFileProcessorModule &open(QSize size) {
        // Drops the old window before the new one is built. Assigning alone would keep both
        // wizards alive for a moment, as the new object is made before the old is released.
        window.reset();
        window = std::make_unique<PageBackdrop>();
        window->setObjectName(QStringLiteral("lookWindow"));
        new OverlayHost(window.get());
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 16, 0, 0);
        AiWizardSetup setup;
        setup.boxUgid = QStringLiteral("d1");
        setup.boxTheme = QStringLiteral("math");
        setup.boxTitle = QStringLiteral("Linear algebra");
        // Generation is a no-op, so nothing is produced even if the wizard asks for it.
        setup.generate = [](AiGenerationInput, QWidget *) {};
        // Reads picked when the picker is opened, not when the wizard is built. The test can thus
        // fill it in later, with the window already on screen.
        setup.pickFiles = [this](QWidget *, AiInputHooks::Pick, bool) -> QCoro::Task<QStringList> { co_return picked; };
        setup.makeRecorder = [](QObject *parent) { return new FakeAudioRecorder(parent); };
        // The window is the module's parent and deletes it, so the returned reference holds only
        // until the next open() or TearDown.
        auto *module = new AiFileProcessorModule(context(), std::move(setup), window.get());
        column->addWidget(module);
        window->resize(size);
        window->show();
        settle();
        return *module;
    }
    void settle() { settleStartedWork(std::chrono::milliseconds(60)); }
    // Hidden widgets may carry the same name, so only a visible button counts, and the last one
    // found wins. A missing or disabled button fails here, but the assertion ends only this helper
    // and the test itself goes on.
    void press(QWidget &in, const char *name) {
        QAbstractButton *button = nullptr;
        for (QAbstractButton *b : in.findChildren<QAbstractButton *>(QLatin1String(name)))
            if (b->isVisible()) button = b;
        ASSERT_TRUE(button && button->isEnabled()) << name;
        button->click();
        settle();
    }

    std::unique_ptr<QWidget> window;
    QStringList photos;
    QStringList picked;
};

TEST_F(AiWizardLook, EveryStepWideAndThePhoneLayout) {
    for (const char *code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        context().localeProvider().setLocale(QLatin1String(code));
        settle();
        const QString suffix = QLatin1Char('-') + QLatin1String(code);
        const std::vector<ShownPart> chrome = {
            {"aiStepPanel", {200, 400}}, {"aiStepItem-0", {150, 60}}, {"aiNext", {150, 40}}};
        // Takes the parts by value because it appends the frame that the wide steps share: the
        // step panel, its first item and the Next button.
        const auto shot = [&](const char *name, std::vector<ShownPart> parts) {
            parts.insert(parts.end(), chrome.begin(), chrome.end());
            EXPECT_TRUE(looksDrawn(*window, QLatin1String(name) + suffix, parts)) << name;
        };

        // This pointer lives as long as the wide window, which the later open() for the phone
        // layout destroys.
        TabletAiProcessor *w = open({1100, 780}).wide();
        ASSERT_TRUE(w);
        press(*w, "aiContentType-pdf");
        shot("ai-wizard-content-type", {{"aiContentType-audio", {150, 100}}});
        press(*w, "aiNext");
        shot("ai-wizard-upload-pdf", {{"aiSelectTile", {200, 200}}});

        // Goes back to the first step to choose another content type in the same wizard, so the
        // photo and audio steps are reached by switching, not from a new start.
        press(*w, "aiStepItem-0");
        press(*w, "aiContentType-image");
        press(*w, "aiNext");
        // Has to be set before the tile is pressed, as that press runs the picker hook.
        picked = photos;
        press(*w, "aiSelectTile");
        shot("ai-wizard-photos",
             {{"ai-photo-0", {84, 84}}, {"ai-photo-2", {84, 84}}, {"ai-add-another-photo", {100, 30}}});

        press(*w, "aiStepItem-0");
        press(*w, "aiContentType-audio");
        press(*w, "aiNext");
        press(*w, "aiRecordButton");
        // One second of the test clock on top of this gives 300 - 1 = 299 seconds, shown as 04:59.
        w->choices().remainingSeconds = 300;  // as after ten minutes
        clock().advance(1000);
        settle();
        shot("ai-wizard-recording", {{"aiRecordButton", {120, 120}}, {"aiCountdown", {40, 16}}});
        // The same button is pressed again before moving on, since press() accepts Next only when
        // it is enabled.
        press(*w, "aiRecordButton");
        press(*w, "aiNext");
        shot("ai-wizard-language", {{"aiLanguage-english", {100, 80}}, {"aiLanguage-norsk", {100, 80}}});
        press(*w, "aiNext");
        shot("ai-wizard-count",
             {{"aiCountSlider", {200, 10}}, {"aiCardCountMax", {100, 12}}, {"ai-level-10", {44, 44}}});
        press(*w, "aiNext");
        press(*w, "aiFocus-formulas");
        shot("ai-wizard-focus", {{"aiFocus-general", {150, 100}}, {"aiFocus-applications", {150, 100}}});

        // Replaces the wide window, so w must not be used from here on. At 420 pixels the module
        // has to pick the phone layout.
        AiFileProcessorModule &narrow = open({420, 780});
        ASSERT_FALSE(narrow.isWide());
        press(*narrow.phone(), "aiContentType-text");
        // Calls looksDrawn directly, because shot would also demand the wide layout's step panel
        // and items.
        EXPECT_TRUE(
            looksDrawn(*window, "ai-wizard-phone" + suffix,
                       {{"aiStepIndicator", {60, 8}}, {"aiContentType-pdf", {150, 100}}, {"aiNext", {150, 40}}}));
    }
}

}  // namespace
}  // namespace quillory::test
