// The wizard's inputs over fakes: the file checks and their toasts, the
// photo list, the recording countdown on the test's clock with a recorder
// without a device, and the countdown's text and colours.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <deque>

#include "app/features/ai/fake_audio_recorder.h"
#include "features/ai/wizard/wizard_inputs.h"
#include "l10n/texts/settings_texts.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "utils/app_dirs.h"

namespace quillory::test {
namespace {

struct Toast {
    QString text;
    ToastIcon icon;
    qint64 ms;
};

class AiWizardInputsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        SharedTexts::setCurrentLocale(QStringLiteral("en"));
        AiInputHooks hooks;
        // Each opening is noted before it is answered, so the size of picks counts the dialogs
        // opened. An answer is used once; with none queued the list is empty, which is also how a
        // cancelled dialog looks.
        hooks.pickFiles = [this](AiInputHooks::Pick pick, bool several) -> QCoro::Task<QStringList> {
            picks.push_back({pick, several});
            QStringList answer = answers.empty() ? QStringList() : answers.front();
            if (!answers.empty()) answers.pop_front();
            co_return answer;
        };
        hooks.shown = [this] { return shown; };
        hooks.redraw = [this] { ++redraws; };
        hooks.toast = [this](const QString &text, ToastIcon icon, std::chrono::milliseconds d) {
            toasts.push_back({text, icon, qint64(d.count())});
        };
        // The fake belongs to the parent it is given, and the fixture keeps only a borrowed
        // pointer. Both flags are copied here, so changing the fixture's members later does not
        // reach a recorder that already exists.
        hooks.makeRecorder = [this](QObject *parent) {
            recorder = new FakeAudioRecorder(parent);
            recorder->microphone = microphone;
            recorder->startFailure = startFailure;
            return recorder;
        };
        hooks.pauseAudio = [this] { ++pauses; };
        hooks.temporaryFolder = app_dirs::temp();
        // The hooks are moved in, so they must be complete by this point. The actions work on the
        // fixture's own choices object, which is why the tests can read results from it directly.
        actions = std::make_unique<AiInputActions>(clock(), choices, std::move(hooks), nullptr);
    }
    void TearDown() override {
        // The actions go before the base fixture tears down, since they were built on its clock.
        actions.reset();
        AppTest::TearDown();
    }
    const SettingsTexts &l() { return SettingsTexts::texts(); }

    AiWizardChoices choices;
    std::unique_ptr<AiInputActions> actions;
    std::deque<QStringList> answers;
    std::vector<std::pair<AiInputHooks::Pick, bool>> picks;
    std::vector<Toast> toasts;
    bool shown = true;
    bool microphone = true;
    QString startFailure;
    int redraws = 0;
    int pauses = 0;
    // Null until the first recording asks for a recorder.
    FakeAudioRecorder *recorder = nullptr;
};

TEST_F(AiWizardInputsTest, FilesAreCheckedByTheirOwnName) {
    struct Case {
        const char *type;
        const char *picked;  // nullptr: the dialog was cancelled
        // The path is stored as picked: NOTES.PDF passes the check whatever its case, and keeps
        // its capitals.
        std::optional<QString> stored;
        QString toast;
        qint64 ms;
    } cases[] = {
        {"pdf", "/home/ada/NOTES.PDF", "/home/ada/NOTES.PDF", {}, 0},
        {"pdf", "/home/ada/notes.pdf.txt", std::nullopt, "Please select a PDF file", 3000},
        {"pdf", nullptr, std::nullopt, {}, 0},
        {"audio", "/home/ada/talk.MP3", "/home/ada/talk.MP3", {}, 0},
        {"audio", "/home/ada/a.wav", "/home/ada/a.wav", {}, 0},
        {"audio", "/home/ada/talk.m4a", std::nullopt, SettingsTexts::texts().fileUnsupportedFormat("M4A"), 4000},
        // A dot in a folder names no extension.
        {"audio", "/home/ada/my.mp3/recording", std::nullopt, SettingsTexts::texts().fileUnsupportedFormat(""), 4000},
        {"audio", nullptr, std::nullopt, {}, 0},
        {"text", "/home/ada/anything.bin", "/home/ada/anything.bin", {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + (c.picked ? c.picked : "cancelled"));
        // Clears the file stored by the case before, which would otherwise hide a rejected one.
        // The object is assigned in place because the actions keep working on it.
        choices = AiWizardChoices();
        choices.contentType = QLatin1String(c.type);
        toasts.clear();
        answers = {c.picked ? QStringList{QLatin1String(c.picked)} : QStringList()};
        await(actions->selectFile());
        EXPECT_EQ(choices.selectedFile, c.stored);
        // Stops the test on a wrong count, since the lines below index the first toast.
        ASSERT_EQ(toasts.size(), c.toast.isEmpty() ? 0u : 1u);
        if (!c.toast.isEmpty()) {
            EXPECT_EQ(toasts[0].text, c.toast);
            EXPECT_EQ(toasts[0].ms, c.ms);
        }
    }
    EXPECT_EQ(FileValidationUtils::extensionOf("my.dir/recording"), "");
    // Only the part after the last dot counts, in lower case: b.tar.GZ gives gz, not tar.gz.
    EXPECT_EQ(FileValidationUtils::extensionOf("/a/b.tar.GZ"), "gz");
}

TEST_F(AiWizardInputsTest, PhotosKeepTenAtMostInTheirOrder) {
    choices.contentType = QStringLiteral("image");
    const auto photos = [](int from, int n) {
        QStringList out;
        for (int i = from; i < from + n; ++i) out << QStringLiteral("/p/%1.jpg").arg(i);
        return out;
    };
    choices.selectedPhotos = photos(0, 8);
    // Eight held and five picked make 13, three over the limit: photos 8 and 9 are added, 10 to 12
    // are dropped, and one toast tells of it.
    answers = {photos(8, 5)};
    await(actions->selectFile());
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0], std::make_pair(AiInputHooks::Pick::Images, true));
    EXPECT_EQ(choices.selectedPhotos, photos(0, 10)) << "the first two of five";
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, l().aiPhotosLimit(10));

    choices.selectedPhotos = photos(0, 9);
    // Nine held leave room for one, so the picker is asked for a single file instead of several.
    answers = {photos(9, 1)};
    await(actions->selectFile());
    EXPECT_EQ(picks.back(), std::make_pair(AiInputHooks::Pick::Images, false)) << "one image only";

    await(actions->selectFile());
    EXPECT_EQ(picks.size(), 2u) << "with ten, nothing opens";

    choices.selectedPhotos = photos(0, 3);
    // Photos 0, 1 and 2 become 1 and 2, and the upload file follows the new first one.
    actions->removePhoto(0);
    EXPECT_EQ(choices.selectedPhotos, photos(1, 2));
    EXPECT_EQ(choices.uploadFile(), photos(1, 1).front());

    // Arriving after the wizard closed: nothing is added.
    shown = false;
    actions->addPhotos(photos(20, 1));
    EXPECT_EQ(choices.selectedPhotos.size(), 2);
}

TEST_F(AiWizardInputsTest, ARecordingCountsDownAndStopsItselfAtTheLimit) {
    choices.contentType = QStringLiteral("audio");
    await(actions->startRecording());
    ASSERT_TRUE(recorder);
    EXPECT_EQ(pauses, 1) << "the app's player paused";
    ASSERT_TRUE(choices.isRecording);
    // A copy, because the second recording below replaces the path in the choices.
    const QString path = *choices.recordingPath;
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(app_dirs::temp()).absolutePath()) << "the private folder";
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("recording_%1.aac").arg(clock().nowMs()));
    EXPECT_EQ(QFileInfo(app_dirs::temp()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions())
        << "no one else reads it";
    EXPECT_EQ(recorder->startedRate, 48000);
    EXPECT_EQ(recorder->startedBitRate, 16000);

    clock().advance(1000);
    EXPECT_EQ(choices.remainingSeconds, 899);
    EXPECT_EQ(TimerUtils::formatCountdownTime(choices.remainingSeconds), "14:59");
    // The countdown starts at 900 seconds: 1 second leaves 899, and 898 more leave 1. The next
    // advance reaches zero and triggers the stop.
    clock().advance(898'000);
    EXPECT_EQ(TimerUtils::formatCountdownTime(choices.remainingSeconds), "00:01");
    clock().advance(1000);
    // The stop started by the countdown finishes on a later turn, so the file has to be waited
    // for.
    ASSERT_TRUE(waitUntil([&] { return choices.selectedFile.has_value(); }));
    EXPECT_EQ(*choices.selectedFile, path) << "the file became the input without a tap";
    EXPECT_FALSE(choices.isRecording);
    EXPECT_EQ(TimerUtils::formatCountdownTime(choices.remainingSeconds), "15:00");
    EXPECT_EQ(clock().pendingTimers(), 0);
    // The user's stop after the countdown's finds nothing to stop.
    EXPECT_EQ(await(actions->stopRecording()), std::nullopt);
    // One stop is the countdown's own; the user's call returned nothing and never reached the
    // recorder.
    EXPECT_EQ(recorder->stops, 1);
    EXPECT_TRUE(toasts.empty());

    // A second recording starts a new file in the same recorder.
    clock().advance(5);
    FakeAudioRecorder *first = recorder;
    await(actions->startRecording());
    EXPECT_EQ(recorder, first);
    // File names carry the clock's milliseconds, so the 5 ms advance above is what keeps the two
    // recordings apart.
    EXPECT_NE(*choices.recordingPath, path);
    const std::optional<QString> second = await(actions->stopRecording());
    EXPECT_EQ(second, choices.recordingPath);
    EXPECT_EQ(choices.remainingSeconds, 900);
}

TEST_F(AiWizardInputsTest, StartsThatCannotRecordAndClosingWhileRecording) {
    // No microphone: restricted, with its toast; nothing starts.
    microphone = false;
    await(actions->startRecording());
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, l().aiMicrophoneRestricted());
    EXPECT_FALSE(choices.isRecording);
    // The recorder is made even when the microphone is refused, so the pointer is valid here
    // although nothing started.
    EXPECT_EQ(recorder->starts, 0);
    // Set on the recorder, not the fixture, because the same recorder serves the later starts.
    recorder->microphone = true;

    recorder->startFailure = QStringLiteral("no AAC encoder");
    await(actions->startRecording());
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[1].text, l().aiFailedStartRecording() + ": no AAC encoder");
    EXPECT_FALSE(choices.isRecording);
    recorder->startFailure.clear();

    await(actions->startRecording());
    ASSERT_TRUE(choices.isRecording);
    clock().advance(3000);
    actions->dispose();
    EXPECT_EQ(recorder->closes, 1);
    EXPECT_EQ(clock().pendingTimers(), 0) << "the countdown ends";
    clock().advance(5000);
    // 900 less the 3 seconds before closing; the 5 seconds after it no longer count.
    EXPECT_EQ(choices.remainingSeconds, 897);
    EXPECT_EQ(toasts.size(), 2u) << "no toast";
}

TEST(AiWizardTimer, CountdownTextAndColours) {
    struct Case {
        int seconds;
        const char *text;
    } texts[] = {{900, "15:00"}, {61, "01:01"}, {0, "00:00"}, {599, "09:59"}};
    for (const Case &c : texts) EXPECT_EQ(TimerUtils::formatCountdownTime(c.seconds), c.text) << c.seconds;
    using U = TimerUtils::Urgency;
    // Both limits belong to the more urgent side: 300 is already Soon, and 60 is already Last.
    const std::pair<int, U> colours[] = {{301, U::Plenty}, {300, U::Soon}, {61, U::Soon}, {60, U::Last}};
    for (const auto &[seconds, urgency] : colours) EXPECT_EQ(TimerUtils::urgencyOf(seconds), urgency) << seconds;
}

}  // namespace
}  // namespace quillory::test
