#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

#include "features/ai/generation/ai_generation.h"
#include "ui/toast.service.h"
#include "utils/clock_fwd.h"

namespace quillory {

class AudioRecorder;
class Clock;
class SettingsTexts;

inline constexpr int kAiMaxPhotos = 10;
inline constexpr int kAiRecordingSeconds = 900;
inline constexpr int kAiRecordingBitRate = 16000;
inline constexpr int kAiFallbackSampleRate = 16000;

class FileValidationUtils {
public:
    // A PDF by its name: the path, lower-cased, ends with ".pdf".
    static bool isPdfFile(const QString &path);
    // The text after the last dot of the file's own name, lower-cased; a dot
    // in a folder of the path counts for nothing.
    static QString extensionOf(const QString &path);
    // "mp3" or "wav".
    static bool isAudioFile(const QString &path);
    // The path after its last "/".
    static QString fileName(const QString &path);
};

class TimerUtils {
public:
    // "mm:ss" with leading zeros: 900 gives "15:00", 61 "01:01".
    static QString formatCountdownTime(int seconds);
    // The countdown chip's colour: green above 300 s, orange from 61 to
    // 300, red at 60 or less.
    enum class Urgency { Plenty, Soon, Last };
    static Urgency urgencyOf(int remainingSeconds);
};

// One content type of the first step: its value and its two colours.
struct AiContentType {
    const char *value;
    QRgb colour;
    QRgb gradientEnd;
};
// "pdf", "audio", "image", "text", in that order.
const QList<AiContentType> &aiContentTypes();
QString contentTypeLabel(const SettingsTexts &texts, const QString &contentType);

// The choices one wizard layout holds; each layout has its own.
struct AiWizardChoices {
    int currentStep = 0;
    QString contentType;
    QString textContent;
    QString cardLanguage = QStringLiteral("english");
    int cardCount = 10;
    int level = 5;
    QString focusId;
    std::optional<QString> selectedFile;
    QStringList selectedPhotos;
    bool isRecording = false;
    std::optional<QString> recordingPath;
    int remainingSeconds = kAiRecordingSeconds;

    // The first photo for "image", else the chosen file.
    std::optional<QString> uploadFile() const;
    bool canProceed(const QString &boxTheme) const;
    // What the run is handed; photos only for "image".
    AiGenerationInput input(const QString &boxUgid, const QString &boxTitle, const QString &boxTheme) const;
};

// The one-line summaries of the wide layout's step list.
namespace AiWizardSummaries {
QString upload(const SettingsTexts &texts, const AiWizardChoices &choices);
// Code, a blank and label ("EN English"); empty for an unknown value.
QString language(const QString &cardLanguage);
QString focus(const SettingsTexts &texts, const QString &boxTheme, const AiWizardChoices &choices);
QString cardCount(const SettingsTexts &texts, int count);
// 20, 40, 60, 80, 100 for the steps 0 to 4.
int progressPercent(int step);
}  // namespace AiWizardSummaries

// How a wizard's inputs reach the desktop and the user. The view fills it;
// tests hand fakes.
struct AiInputHooks {
    enum class Pick { AnyFile, Images };
    // The desktop's file dialog: the picked paths, empty when cancelled.
    // `several` lets more than one be picked. Throws on a failure.
    std::function<QCoro::Task<QStringList>(Pick pick, bool several)> pickFiles;
    // Whether the wizard is still on screen.
    std::function<bool()> shown;
    std::function<void()> redraw;
    std::function<void(const QString &text, ToastIcon icon, std::chrono::milliseconds duration)> toast;
    // Recording: a new recorder (null when the platform offers none), the
    // app's audio player paused, the private temporary folder.
    std::function<AudioRecorder *(QObject *parent)> makeRecorder;
    std::function<void()> pauseAudio;
    QString temporaryFolder;
};

// Picking the material of the second step and recording it, over one
// layout's choices. A child of the layout's view, so it goes with it; every
// wait checks that it is still there and the wizard still shown.
class AiInputActions : public QObject {
    Q_OBJECT
public:
    AiInputActions(Clock &clock, AiWizardChoices &choices, AiInputHooks hooks, QObject *parent);
    ~AiInputActions() override;

    // The select control: photos for "image", else a file by type.
    QCoro::Task<void> selectFile();
    // A PDF, an audio file (stored by itself) or any file; none when refused.
    QCoro::Task<std::optional<QString>> selectFileOfType(QString contentType);
    QCoro::Task<std::optional<QString>> selectAudioFile();
    QCoro::Task<void> pickPhotos();
    void addPhotos(const QStringList &picked);
    void removePhoto(int index);
    // Stores a file or none; none also sets the countdown back.
    void setSelectedFile(std::optional<QString> file);

    enum class Microphone { Granted, Denied, PermanentlyDenied, Restricted, Other };
    // The desktop has no permission query: granted when a microphone exists,
    // else restricted.
    Microphone microphoneStatus() const;

    QCoro::Task<void> startRecording();
    QCoro::Task<std::optional<QString>> stopRecording();
    // The countdown ends, the recorder closes without waiting; no toast.
    void dispose();

    AudioRecorder *recorder() const { return _recorder; }

private:
    bool shown() const { return !_disposed && (!_hooks.shown || _hooks.shown()); }
    void redraw();
    void toast(const QString &text, ToastIcon icon,
               std::chrono::milliseconds duration = ToastService::kDefaultDuration) const;
    void tick();
    void cancelTimer();

    Clock &_clock;
    AiWizardChoices &_choices;
    AiInputHooks _hooks;
    QPointer<AudioRecorder> _recorder;
    std::optional<ClockTimerId> _timer;
    bool _disposed = false;
    bool _stopping = false;
};

}  // namespace quillory
