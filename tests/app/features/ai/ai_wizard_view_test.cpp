// The AI card wizard's two layouts over fakes (file dialog, recorder, run):
// the wide one's header, step list, summaries and jumps; the count step's
// cap; the switch at 600 keeping the phone's choices; what Generate hands
// the run; a recording made in the wizard.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QVBoxLayout>

#include "app/features/ai/fake_audio_recorder.h"
#include "app_context.h"
#include "features/ai/ui/ai_file_processor.module.h"
#include "features/ai/ui/tablet_ai_processor.h"
#include "features/decks/decks_module.h"
#include "features/decks/ui/dialoghandler.box.h"
#include "l10n/texts/settings_texts.h"
#include "providers/locale.provider.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "utils/app_dirs.h"
#include "widgets/common/elided_label.h"

namespace quillory::test {
namespace {

// Each test builds the wizard through `open()`, whose fakes read from and write to this fixture's
// fields. The test then drives the widgets by object name and checks what landed in `runs`,
// `recorder` or the wizard's own `choices()`. Everything runs on one thread, so the helpers let
// pending coroutines settle before they return.
class AiWizardViewTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        SharedTexts::setCurrentLocale(QStringLiteral("en"));
        // A process-wide override, like the locale above. `TearDown` clears it so that later tests
        // don't inherit it.
        MotionPrefs::setOverride(true);
        window = std::make_unique<QWidget>();
        new OverlayHost(window.get());
        column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
    }
    void TearDown() override {
        ToastService::hideCurrentToast();
        // Destroying the window also destroys the module and its recorder. The fakes' lambdas
        // capture this fixture, so the window goes first and the work it started settles while the
        // fixture is still whole.
        window.reset();
        settleStartedWork();
        MotionPrefs::setOverride(std::nullopt);
        // The Arabic test changes the locale. Putting it back here covers a test that stopped
        // early on an `ASSERT`.
        context().localeProvider().setLocale(QStringLiteral("en"));
        AppTest::TearDown();
    }
    // Builds the wizard for deck `d1` at the given size. The size decides which layout appears,
    // and the theme decides the card cap and the level hints.
    AiFileProcessorModule &open(QSize size, const char *theme = "computer") {
        AiWizardSetup setup;
        setup.boxUgid = QStringLiteral("d1");
        setup.boxTheme = QLatin1String(theme);
        setup.boxTitle = QStringLiteral("Fonts");
        setup.generate = [this](AiGenerationInput input, QWidget *) { runs.push_back(std::move(input)); };
        // `picked` is read when the wizard asks for files, not when it is built, so a test sets it
        // just before pressing the tile.
        setup.pickFiles = [this](QWidget *, AiInputHooks::Pick, bool) -> QCoro::Task<QStringList> { co_return picked; };
        // The wizard passes the parent that will own the recorder; the fixture keeps a bare
        // pointer. Closings are counted in `recorderCloses`, which can still be read after the
        // recorder is gone.
        setup.makeRecorder = [this](QObject *parent) {
            recorder = new FakeAudioRecorder(parent);
            recorder->closedCount = &recorderCloses;
            return recorder;
        };
        module = new AiFileProcessorModule(context(), std::move(setup), window.get());
        column->addWidget(module);
        window->resize(size);
        window->show();
        settleStartedWork(std::chrono::milliseconds(50));
        return *module;
    }
    // Fetch this anew after a resize across the layout limit instead of keeping the reference,
    // because the wide layout starts over each time it returns.
    TabletAiProcessor &wide() {
        EXPECT_TRUE(module->wide());
        return *module->wide();
    }
    // The one on screen: a step given up waits for its deletion hidden.
    template <typename W>
    static W *visible(QWidget &in, const QString &name) {
        // Several widgets may share a name for a moment after a step change, so a plain
        // `findChild` could return the one being discarded.
        for (W *w : in.findChildren<W *>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // The `ASSERT`s here end only this helper, not the calling test, so a missing button shows up
    // as a failure followed by whatever the test checks next.
    void press(QWidget &in, const QString &name) {
        auto *button = visible<QAbstractButton>(in, name);
        ASSERT_TRUE(button) << name.toStdString();
        // `click()` on a disabled button does nothing. Without this check a press that had no
        // effect would surface later as a confusing mismatch.
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name.toStdString();
        button->click();
        settleStartedWork(std::chrono::milliseconds(20));
    }
    QString text(QWidget &in, const char *name) {
        auto *label = visible<QLabel>(in, QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    // False for a missing button as well as a disabled one, so a negative check does not prove
    // that the button exists.
    bool enabled(QWidget &in, const char *name) {
        auto *button = visible<QAbstractButton>(in, QLatin1String(name));
        return button && button->isEnabled();
    }
    bool shown(QWidget &in, const char *name) { return visible<QWidget>(in, QLatin1String(name)) != nullptr; }
    // Reads the state of the five step rows in order; -1 stands for a row that wasn't found and
    // matches none of the states below.
    QList<int> rowStates(TabletAiProcessor &w) {
        QList<int> out;
        for (int i = 0; i < 5; ++i) {
            auto *row = w.findChild<QAbstractButton *>(QStringLiteral("aiStepItem-%1").arg(i));
            out << (row ? row->property("stepState").toInt() : -1);
        }
        return out;
    }
    const SettingsTexts &l() { return SettingsTexts::texts(); }

    std::unique_ptr<QWidget> window;
    QVBoxLayout *column = nullptr;
    // Turns null when the module is deleted, whether by a test or with the window, which is what
    // makes `if (module)` meaningful.
    QPointer<AiFileProcessorModule> module;
    // One entry per Generate, oldest first. No run is started; the input is only kept.
    std::vector<AiGenerationInput> runs;
    QStringList picked;
    FakeAudioRecorder *recorder = nullptr;
    int recorderCloses = 0;
};

// These must match the numbers the step rows publish in their `stepState` property.
constexpr int kDone = 0, kCurrent = 1, kPending = 2;

TEST_F(AiWizardViewTest, TheWideWizardOpensOnItsFirstStepAndWalksOn) {
    open({1100, 780});
    TabletAiProcessor &w = wide();
    EXPECT_EQ(text(w, "aiStepOf"), l().aiStep(1, 5));
    // Each of the five steps adds 20 percent, and the current one already counts: the first shows
    // 20%, the last 100%.
    EXPECT_EQ(text(w, "aiPercent"), "20%");
    EXPECT_EQ(rowStates(w), QList<int>({kCurrent, kPending, kPending, kPending, kPending}));
    // The later steps have defaults, so they show a summary before they are visited. The first two
    // stay empty until the user chooses something.
    const QStringList opening = {"", "", "EN English", "10 " + l().aiCardsUnit(), l().aiGeneralCoverage()};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w.summary(i), opening[i]) << i;
    EXPECT_FALSE(enabled(w, "aiNext"));
    EXPECT_FALSE(shown(w, "aiBack"));

    press(w, "aiContentType-pdf");
    EXPECT_TRUE(enabled(w, "aiNext"));
    press(w, "aiNext");
    EXPECT_EQ(text(w, "aiStepOf"), l().aiStep(2, 5));
    EXPECT_EQ(text(w, "aiPercent"), "40%");
    EXPECT_EQ(rowStates(w), QList<int>({kDone, kCurrent, kPending, kPending, kPending}));
    EXPECT_EQ(w.summary(0), l().contentTypePdf());
    EXPECT_TRUE(shown(w, "aiBack"));
    EXPECT_FALSE(enabled(w, "aiNext")) << "no file yet";

    picked = {QStringLiteral("/home/ada/notes.pdf")};
    press(w, "aiSelectTile");
    EXPECT_EQ(text(w, "aiFileName"), "notes.pdf");
    EXPECT_EQ(w.summary(1), "notes.pdf");
    // Three presses go from the second step to the fifth. The language, count and coverage steps
    // need no input because their defaults are enough.
    const QStringList percents = {"60%", "80%", "100%"};
    for (const QString &percent : percents) {
        press(w, "aiNext");
        EXPECT_EQ(text(w, "aiPercent"), percent);
    }
    // The last step reuses the `aiNext` button under a new caption, so a further press would start
    // the run.
    auto *generate = w.findChild<QAbstractButton *>(QStringLiteral("aiNext"));
    EXPECT_EQ(generate->text(), l().aiGenerateCards());
    EXPECT_TRUE(generate->isEnabled());

    // Back from the last step to the fourth, then a jump to the first.
    press(w, "aiBack");
    // `currentStep` counts from 0 while the heading counts from 1: the fifth step is 4, and Back
    // leads to 3.
    EXPECT_EQ(w.choices().currentStep, 3);
    // The fifth step was visited, yet its row is pending again after Back. State follows the
    // current position, not what was seen. `press` also requires the row to be enabled, so it is
    // the wizard that ignores the click.
    press(w, "aiStepItem-4");
    EXPECT_EQ(w.choices().currentStep, 3) << "a pending row does nothing";
    press(w, "aiStepItem-3");
    EXPECT_EQ(w.choices().currentStep, 3) << "nor the current one";
    press(w, "aiStepItem-0");
    EXPECT_EQ(w.choices().currentStep, 0);
    EXPECT_EQ(rowStates(w), QList<int>({kCurrent, kPending, kPending, kPending, kPending}));
    EXPECT_EQ(w.choices().selectedFile, QStringLiteral("/home/ada/notes.pdf")) << "every choice kept";
    EXPECT_EQ(w.summary(1), "notes.pdf");
    EXPECT_EQ(w.choices().contentType, "pdf");
}

TEST_F(AiWizardViewTest, UploadSummaries) {
    open({1100, 780});
    TabletAiProcessor &w = wide();
    // The choices are written directly, without walking the steps, because `summary(1)` is worked
    // out from them on each call. The text length counts surrounding blanks: two, five letters and
    // two more make 9. One photo is named, two are counted.
    struct Case {
        const char *type;
        QStringList photos;
        std::optional<QString> file;
        QString text;
        QString summary;
    } cases[] = {
        {"image", {"/p/one.jpg"}, std::nullopt, {}, "one.jpg"},
        {"image", {"/p/one.jpg", "/p/two.jpg"}, std::nullopt, {}, "2 files selected"},
        {"text", {}, std::nullopt, "  abcde  ", "9 chars"},
        {"pdf", {}, "/home/ada/notes.pdf", {}, "notes.pdf"},
        // A file chosen for another type stays and is still named.
        {"audio", {}, "/home/ada/notes.pdf", {}, "notes.pdf"},
        {"image", {}, std::nullopt, "typed", "5 chars"},
        {"pdf", {}, std::nullopt, {}, ""},
    };
    for (const Case &c : cases) {
        w.choices().contentType = QLatin1String(c.type);
        w.choices().selectedPhotos = c.photos;
        w.choices().selectedFile = c.file;
        w.choices().textContent = c.text;
        EXPECT_EQ(w.summary(1), c.summary) << c.type << " " << c.summary.toStdString();
    }
}

TEST_F(AiWizardViewTest, AMathDeckCapsTheCountAtFortyAndALanguageDeckHintsAtWords) {
    // The slider moves in steps of five from 5, so the divisions are (cap - 5) / 5: 35 / 5 = 7 for
    // math, 245 / 5 = 49 for german and 95 / 5 = 19 for history.
    struct Case {
        const char *theme;
        int cap;
        int divisions;
        bool wordsHint;
    } cases[] = {{"math", 40, 7, false}, {"german", 250, 49, true}, {"history", 100, 19, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.theme);
        // Null on the first pass. Later passes remove the previous wizard, otherwise two would
        // share the column and the window's size.
        if (module) delete module;
        open({1100, 780}, c.theme);
        TabletAiProcessor &w = wide();
        w.choices().contentType = QStringLiteral("text");
        // Filling in the text beforehand lets the upload step pass without typing. The three Next
        // presses then lead from step 0 to the count step, index 3.
        w.choices().textContent = QStringLiteral("Some text");
        press(w, "aiContentType-text");
        press(w, "aiNext");
        press(w, "aiNext");
        press(w, "aiNext");
        auto *slider = visible<QSlider>(w, QStringLiteral("aiCountSlider"));
        ASSERT_TRUE(slider);
        EXPECT_EQ(slider->minimum(), 5);
        EXPECT_EQ(slider->maximum(), c.cap);
        EXPECT_EQ(slider->property("divisions").toInt(), c.divisions);
        EXPECT_EQ(slider->value(), 10);
        EXPECT_EQ(text(w, "aiCardCountMax"), l().aiCardCountMax(c.cap));
        EXPECT_EQ(text(w, "aiCountCap"), QString::number(c.cap) + " " + l().aiCardsUnit());
        EXPECT_EQ(shown(w, "aiLevelHintWords"), c.wordsHint);
        // Moves the slider as a user would, and the summary must follow it up to the cap.
        slider->setValue(c.cap);
        EXPECT_EQ(w.summary(3), QString::number(c.cap) + " " + l().aiCardsUnit());
        for (int n = 1; n <= 10; ++n)
            EXPECT_TRUE(shown(w, QStringLiteral("ai-level-%1").arg(n).toLatin1().constData()));
        press(w, "ai-level-3");
        EXPECT_EQ(w.choices().level, 3);
        EXPECT_TRUE(visible<ChoiceTile>(w, QStringLiteral("ai-level-3"))->chosen());
    }
}

TEST_F(AiWizardViewTest, TheSwitchAtSixHundredKeepsThePhonesChoicesAndStartsTheWideAfresh) {
    // Both sides must reach 600 for the wide layout. 1000x599 fails on height and 599x900 on
    // width, while 600x900 just passes.
    struct Case {
        QSize size;
        bool wide;
    } sizes[] = {{{1000, 600}, true}, {{1000, 599}, false}, {{599, 900}, false}, {{600, 900}, true}};
    open({1000, 600});
    for (const Case &c : sizes) {
        window->resize(c.size);
        settleStartedWork(std::chrono::milliseconds(20));
        EXPECT_EQ(module->isWide(), c.wide) << c.size.width() << "x" << c.size.height();
    }
    // Narrow: the phone layout, walked to its third step.
    window->resize(500, 800);
    settleStartedWork(std::chrono::milliseconds(20));
    // This reference is used again after two layout changes, so the test also relies on the module
    // keeping the same phone wizard alive while the wide one is shown.
    AiPhoneWizard &phone = *module->phone();
    ASSERT_TRUE(phone.isVisible());
    press(phone, "aiContentType-text");
    press(phone, "aiNext");
    auto *field = phone.findChild<QPlainTextEdit *>(QStringLiteral("aiTextField"));
    ASSERT_TRUE(field);
    field->setPlainText(QStringLiteral("Cells divide."));
    press(phone, "aiNext");
    ASSERT_EQ(phone.choices().currentStep, 2);

    window->resize(1100, 780);
    settleStartedWork(std::chrono::milliseconds(20));
    ASSERT_TRUE(module->isWide());
    EXPECT_EQ(wide().choices().currentStep, 0) << "the wide one starts afresh";
    EXPECT_EQ(wide().choices().contentType, "");
    // Leaves a choice in the wide layout, so that the last check below can tell a fresh wizard
    // from a kept one.
    press(wide(), "aiContentType-pdf");

    window->resize(500, 800);
    settleStartedWork(std::chrono::milliseconds(20));
    EXPECT_FALSE(module->isWide());
    EXPECT_EQ(phone.choices().currentStep, 2) << "the phone's choices are kept";
    EXPECT_EQ(phone.choices().textContent, "Cells divide.");
    window->resize(1100, 780);
    settleStartedWork(std::chrono::milliseconds(20));
    EXPECT_EQ(wide().choices().contentType, "") << "again afresh";
}

TEST_F(AiWizardViewTest, ARecordingMadeInTheWizardIsWhatGenerateHandsOn) {
    open({1100, 780});
    TabletAiProcessor &w = wide();
    press(w, "aiContentType-audio");
    press(w, "aiNext");
    press(w, "aiRecordButton");
    ASSERT_TRUE(recorder && recorder->isRecording());
    EXPECT_EQ(text(w, "aiCountdown"), "15:00");
    // The clock is in milliseconds and moves only when told to, so one advance of 1000 is one tick
    // of the countdown from 900 seconds.
    clock().advance(1000);
    EXPECT_EQ(text(w, "aiCountdown"), "14:59");
    // The next tick subtracts from this field: 300 becomes 299, shown as 04:59. The countdown
    // therefore runs from `remainingSeconds`, not from the time the recording began.
    w.choices().remainingSeconds = 300;  // as after ten minutes
    clock().advance(1000);
    EXPECT_EQ(text(w, "aiCountdown"), "04:59");
    EXPECT_EQ(visible<QLabel>(w, QStringLiteral("aiCountdown"))->property("urgency").toInt(),
              int(TimerUtils::Urgency::Soon));
    press(w, "aiRecordButton");
    ASSERT_TRUE(w.choices().selectedFile);
    EXPECT_EQ(text(w, "aiFileName"), QFileInfo(*w.choices().selectedFile).fileName());
    EXPECT_TRUE(text(w, "aiFileName").startsWith("recording_"));
    // Three presses go from the upload step to the last one; the fourth is Generate.
    for (int i = 0; i < 4; ++i) press(w, "aiNext");
    ASSERT_EQ(runs.size(), 1u);
    // Refers into `runs`, which may move its entries when another run is added. It must not be
    // used after the next `generate()`; later checks take `runs.back()`.
    const AiGenerationInput &run = runs[0];
    EXPECT_EQ(run.contentType, "audio");
    EXPECT_EQ(run.uploadFile, w.choices().selectedFile);
    EXPECT_EQ(run.recordingPath, w.choices().recordingPath);
    EXPECT_TRUE(run.photos.isEmpty()) << "photos only for images";
    EXPECT_EQ(QFileInfo(*run.uploadFile).absolutePath(), QDir(app_dirs::temp()).absolutePath());
    const AiUpload upload = buildAiUpload(run);
    EXPECT_EQ(upload.file, run.uploadFile) << "sent as the part \"file\"";
    EXPECT_TRUE(upload.files.isEmpty());
    EXPECT_EQ(w.choices().currentStep, 4) << "the wizard does not wait for the run";

    // Photos go only with "image".
    w.choices().selectedPhotos = {QStringLiteral("/p/a.jpg")};
    // The type is still audio here, so the photo stays in the choices but is left out of the run.
    w.generate();
    EXPECT_TRUE(runs.back().photos.isEmpty());
    w.choices().contentType = QStringLiteral("image");
    w.generate();
    EXPECT_EQ(runs.back().photos, QStringList({"/p/a.jpg"}));
    // With the image type, a single photo also becomes the upload file, in place of the recording
    // selected earlier.
    EXPECT_EQ(runs.back().uploadFile, QStringLiteral("/p/a.jpg"));

    // Three photos picked in the wizard go as three "files" parts, in order.
    QStringList three;
    // The names are out of alphabetical order on purpose of the check: a sorted list would no
    // longer equal `three`.
    for (const char *name : {"c.png", "a.png", "b.png"}) {
        QImage photo(8, 8, QImage::Format_RGB32);
        photo.fill(Qt::gray);
        three << tempRoot() + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(photo.save(three.back()));
    }
    // Removes the photo set by hand, so the list checked below can come only from the picker.
    w.choices().selectedPhotos.clear();
    picked = three;
    press(w, "aiStepItem-0");
    press(w, "aiNext");
    press(w, "aiSelectTile");
    EXPECT_EQ(w.choices().selectedPhotos, three);
    EXPECT_EQ(w.summary(1), "3 files selected");
    w.generate();
    const AiUpload photos = buildAiUpload(runs.back());
    EXPECT_EQ(photos.files, three);
    // `file` and `files` are alternatives: a single upload fills the first, several photos the
    // second.
    EXPECT_EQ(photos.file, std::nullopt);
}

TEST_F(AiWizardViewTest, ClosingTheWizardWhileRecordingEndsTheRecordingSilently) {
    open({1100, 780});
    press(wide(), "aiContentType-audio");
    press(wide(), "aiNext");
    press(wide(), "aiRecordButton");
    ASSERT_TRUE(recorder && recorder->isRecording());
    // Deleting the module destroys the recorder and leaves the fixture's bare pointer dangling.
    // Only this guarded copy may be read afterwards.
    QPointer<FakeAudioRecorder> held = recorder;
    delete module;
    settleStartedWork(std::chrono::milliseconds(20));
    EXPECT_EQ(recorderCloses, 1) << "closed without waiting for the file";
    EXPECT_FALSE(held) << "and gone with its wizard";
    // Gives a countdown or a late stop that outlived the wizard five seconds in which to raise a
    // toast.
    clock().advance(5000);
    EXPECT_EQ(ToastService::currentToast(), nullptr);
}

TEST_F(AiWizardViewTest, InArabicTheDecksTitleStandsUnderThePagesTitle) {
    // Set before the page is built, so that it is laid out for Arabic from the start.
    context().localeProvider().setLocale(QStringLiteral("ar"));
    DialogHandlerBox::Config config;
    config.type = QStringLiteral("ai_pdf");
    config.boxUgid = QStringLiteral("d1");
    config.boxTheme = QStringLiteral("computer");
    auto *host = new DialogHandlerBox(context().decks(), config);
    column->addWidget(host);
    window->resize(1100, 780);
    window->show();
    auto *title = host->findChild<QLabel *>(QStringLiteral("hostTitle"));
    auto *subtitle = host->findChild<QLabel *>(QStringLiteral("hostSubtitle"));
    ASSERT_TRUE(title && subtitle);
    ASSERT_TRUE(waitUntil([&] { return subtitle->isVisible(); }));
    // Latin text runs left to right and would sit at the left if alignment followed the text
    // instead of the page.
    static_cast<ElidedLabel *>(subtitle)->setFullText(QStringLiteral("Fonts"));  // a Latin deck title
    settleStartedWork(std::chrono::milliseconds(20));
    // The rightmost inked column of each line, in window coordinates.
    const auto rightInk = [](QLabel *label) {
        const QImage picture = label->grab().toImage();
        const QColor empty = picture.pixelColor(0, 0);
        for (int x = picture.width() - 1; x >= 0; --x)
            for (int y = 0; y < picture.height(); ++y)
                if (picture.pixelColor(x, y) != empty) return label->mapTo(label->window(), QPoint(x, 0)).x();
        return -1;
    };
    // The two lines use different glyphs, whose edges don't meet exactly, so a gap of up to 12
    // pixels is accepted.
    EXPECT_NEAR(rightInk(subtitle), rightInk(title), 12) << "both lines start at the right";
}

}  // namespace
}  // namespace quillory::test
