/*
 * Holds the wizard's input side: helpers that check and format files, times and choices, the rules
 * that turn AiWizardChoices into a generation input, and the actions that fill those choices.
 * AiInputActions reaches the picker, toasts and recorder through its hooks, writes what it gets
 * into _choices and then calls redraw(). Its picking and stopping methods are coroutines that keep
 * a QPointer to the object and check it before touching members after a wait. A recording goes
 * from startRecording() through one tick() a second to stopRecording(), which hands back the file
 * for the caller to set.
 */
#include "features/ai/wizard/wizard_inputs.h"

#include <QDebug>
#include <QFileInfo>

#include "core/media.h"
#include "features/ai/wizard_rules/wizard_rules.h"
#include "l10n/texts/settings_texts.h"
#include "l10n/texts/todo_texts.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

namespace {

const SettingsTexts &aiTexts() {
    return SettingsTexts::texts();
}

}  // namespace

// Judges by the name alone, in any letter case; the content is not read.
bool FileValidationUtils::isPdfFile(const QString &path) {
    return path.toLower().endsWith(QLatin1String(".pdf"));
}

QString FileValidationUtils::fileName(const QString &path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The folder part is cut off first, so a dot in a folder name does not count: a.b/Talk gives an
// empty string, a.b/Talk.MP3 gives mp3.
QString FileValidationUtils::extensionOf(const QString &path) {
    const QString name = fileName(path).toLower();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

bool FileValidationUtils::isAudioFile(const QString &path) {
    const QString extension = extensionOf(path);
    return extension == QLatin1String("mp3") || extension == QLatin1String("wav");
}

// Minutes are not folded into hours: 125 gives 02:05, 3600 gives 60:00, and a negative count gives
// 00:00.
QString TimerUtils::formatCountdownTime(int seconds) {
    const int s = std::max(0, seconds);
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

TimerUtils::Urgency TimerUtils::urgencyOf(int remainingSeconds) {
    // Both limits belong to the more urgent side: 300 is already Soon and 60 is already Last.
    if (remainingSeconds > 300) return Urgency::Plenty;
    if (remainingSeconds > 60) return Urgency::Soon;
    return Urgency::Last;
}

const QList<AiContentType> &aiContentTypes() {
    static const QList<AiContentType> types = {{"pdf", 0xFFFF6B6B, 0xFFFF8E8E},
                                               {"audio", 0xFF4ECDC4, 0xFF44A08D},
                                               {"image", 0xFF9F7DFF, 0xFFBB86FC},
                                               {"text", 0xFFFFD93D, 0xFFFFE066}};
    return types;
}

QString contentTypeLabel(const SettingsTexts &l, const QString &type) {
    if (type == QLatin1String("pdf")) return l.contentTypePdf();
    if (type == QLatin1String("audio")) return l.contentTypeAudio();
    if (type == QLatin1String("image")) return l.contentTypeImage();
    if (type == QLatin1String("text")) return l.contentTypeText();
    return type;
}

// Photos stand in for the file when the type is image: the first one counts, and a selectedFile
// left from another type is ignored. canProceed(), input() and the upload summary all read the
// file through here.
std::optional<QString> AiWizardChoices::uploadFile() const {
    if (contentType == QLatin1String("image"))
        return selectedPhotos.isEmpty() ? std::nullopt : std::optional<QString>(selectedPhotos.front());
    return selectedFile;
}

bool AiWizardChoices::canProceed(const QString &boxTheme) const {
    return StepValidationUtils::canProceedToNext(currentStep, contentType, textContent, uploadFile(), cardLanguage,
                                                 cardCount, AiCardLimits::capFor(boxTheme));
}

AiGenerationInput AiWizardChoices::input(const QString &boxUgid, const QString &boxTitle,
                                         const QString &boxTheme) const {
    AiGenerationInput in;
    in.boxUgid = boxUgid;
    in.boxTitle = boxTitle;
    in.boxTheme = boxTheme;
    in.contentType = contentType;
    in.cardCount = cardCount;
    in.level = level;
    in.cardLanguage = cardLanguage;
    in.focus = focusId;
    in.textContent = textContent;
    in.uploadFile = uploadFile();
    in.recordingPath = recordingPath;
    // Photos picked before a change of type may still be in the choices, so they are left out of
    // the input for other types.
    if (contentType == QLatin1String("image")) in.photos = selectedPhotos;
    return in;
}

namespace AiWizardSummaries {

// Two or more photos give a count, a single one falls through to its file name, and typed text
// counts only when there is no file.
QString upload(const SettingsTexts &l, const AiWizardChoices &c) {
    if (c.contentType == QLatin1String("image") && c.selectedPhotos.size() >= 2)
        return TodoTexts::texts().noteFilesSelected(int(c.selectedPhotos.size()));
    if (const std::optional<QString> file = c.uploadFile()) return FileValidationUtils::fileName(*file);
    // Counted as typed, blanks and all, in UTF-16 units.
    if (!c.textContent.isEmpty()) return QString::number(c.textContent.size()) + QStringLiteral(" chars");
    return {};
}

QString language(const QString &cardLanguage) {
    for (const QVariantMap &entry : AiProcessorConstants::languages())
        if (entry.value(QStringLiteral("value")).toString() == cardLanguage)
            return entry.value(QStringLiteral("code")).toString() + QLatin1Char(' ') +
                   entry.value(QStringLiteral("label")).toString();
    return {};
}

// The options are looked up by theme and card language, so an id with no match under the present
// pair gives an empty summary.
QString focus(const SettingsTexts &l, const QString &boxTheme, const AiWizardChoices &c) {
    if (c.focusId.isEmpty()) return l.aiGeneralCoverage();
    for (const QVariantMap &option : NavigationUtils::getTopicSpecificOptions(boxTheme, c.cardLanguage))
        if (option.value(QStringLiteral("id")).toString() == c.focusId)
            return option.value(QStringLiteral("label")).toString();
    return {};
}

QString cardCount(const SettingsTexts &l, int count) {
    return QString::number(count) + QLatin1Char(' ') + l.aiCardsUnit();
}

int progressPercent(int step) {
    // Dividing by 5.0 keeps the fraction: step 2 gives 60, where integer division would give 0.
    return int((step + 1) / 5.0 * 100);
}

}  // namespace AiWizardSummaries

AiInputActions::AiInputActions(Clock &clock, AiWizardChoices &choices, AiInputHooks hooks, QObject *parent)
    : QObject(parent), _clock(clock), _choices(choices), _hooks(std::move(hooks)) {}

AiInputActions::~AiInputActions() {
    dispose();
}

// Quiet while shown() is false or no hook is set, so callers need not check either.
void AiInputActions::redraw() {
    if (shown() && _hooks.redraw) _hooks.redraw();
}

void AiInputActions::toast(const QString &text, ToastIcon icon, std::chrono::milliseconds duration) const {
    if (shown() && _hooks.toast) _hooks.toast(text, icon, duration);
}

void AiInputActions::setSelectedFile(std::optional<QString> file) {
    // Clearing the file also sets the countdown back to its full length for the next recording.
    if (!file) _choices.remainingSeconds = kAiRecordingSeconds;
    _choices.selectedFile = std::move(file);
    redraw();
}

QCoro::Task<void> AiInputActions::selectFile() {
    QPointer<AiInputActions> self = this;
    if (_choices.contentType == QLatin1String("image")) {
        co_await pickPhotos();
        co_return;
    }
    const std::optional<QString> file = co_await selectFileOfType(_choices.contentType);
    if (self && file) setSelectedFile(file);
}

QCoro::Task<std::optional<QString>> AiInputActions::selectFileOfType(QString contentType) {
    QPointer<AiInputActions> self = this;
    const AiInputHooks::Pick any = AiInputHooks::Pick::AnyFile;
    try {
        if (contentType == QLatin1String("audio")) {
            // Audio is stored here, and none is returned, so selectFile() does not set the same
            // file twice.
            const std::optional<QString> audio = co_await selectAudioFile();
            if (self && audio) setSelectedFile(audio);
            co_return std::nullopt;
        }
        const QStringList picked = co_await _hooks.pickFiles(any, false);
        if (!self || picked.isEmpty()) co_return std::nullopt;
        const QString path = picked.front();
        // An empty path is let through to the next check, so that it gets the access error and not
        // the message about file types.
        if (contentType == QLatin1String("pdf") && !path.isEmpty() && !FileValidationUtils::isPdfFile(path)) {
            toast(QStringLiteral("Please select a PDF file"), ToastIcon::Info);
            co_return std::nullopt;
        }
        if (path.isEmpty()) {
            toast(aiTexts().fileUnableToAccess(), ToastIcon::Error);
            co_return std::nullopt;
        }
        co_return path;
    } catch (const std::exception &e) {
        if (self) toast(aiTexts().fileError(QString::fromUtf8(e.what())), ToastIcon::Error);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AiInputActions::selectAudioFile() {
    QPointer<AiInputActions> self = this;
    try {
        const QStringList picked = co_await _hooks.pickFiles(AiInputHooks::Pick::AnyFile, false);
        if (!self || picked.isEmpty() || picked.front().isEmpty()) co_return std::nullopt;
        const QString path = picked.front();
        if (FileValidationUtils::isAudioFile(path)) co_return path;
        toast(aiTexts().fileUnsupportedFormat(FileValidationUtils::extensionOf(path).toUpper()), ToastIcon::Error,
              std::chrono::milliseconds(4000));
    } catch (const std::exception &) {
        if (self) toast(aiTexts().fileFailedSelectAudio(), ToastIcon::Error);
    }
    co_return std::nullopt;
}

QCoro::Task<void> AiInputActions::pickPhotos() {
    QPointer<AiInputActions> self = this;
    // Worked out again in addPhotos(), as the list may change while the picker is open.
    const int room = kAiMaxPhotos - int(_choices.selectedPhotos.size());
    if (room <= 0) co_return;
    try {
        QStringList picked = co_await _hooks.pickFiles(AiInputHooks::Pick::Images, room > 1);
        if (!self) co_return;
        picked.removeAll(QString());
        if (!picked.isEmpty()) addPhotos(picked);
    } catch (const std::exception &e) {
        if (self) toast(aiTexts().fileError(QString::fromUtf8(e.what())), ToastIcon::Error);
    }
}

void AiInputActions::addPhotos(const QStringList &picked) {
    if (!shown()) return;
    const int room = kAiMaxPhotos - int(_choices.selectedPhotos.size());
    // The toast comes before the return, so a full list is explained too. With room for two and
    // five picked, the first two are added. Without the return, a room of -1 would make mid() take
    // the whole list.
    if (picked.size() > room) toast(aiTexts().aiPhotosLimit(kAiMaxPhotos), ToastIcon::Info);
    if (room <= 0) return;
    _choices.selectedPhotos.append(picked.mid(0, room));
    redraw();
}

void AiInputActions::removePhoto(int index) {
    if (index < 0 || index >= _choices.selectedPhotos.size()) return;
    _choices.selectedPhotos.removeAt(index);
    redraw();
}

AiInputActions::Microphone AiInputActions::microphoneStatus() const {
    // No recorder counts as Restricted, so startRecording() has to make the recorder before it
    // asks. Granted and Restricted are the two results given here.
    return _recorder && _recorder->hasMicrophone() ? Microphone::Granted : Microphone::Restricted;
}

QCoro::Task<void> AiInputActions::startRecording() {
    QPointer<AiInputActions> self = this;
    try {
        if (_hooks.pauseAudio) _hooks.pauseAudio();
    } catch (...) {
        // A player that cannot pause does not stop a recording.
    }
    try {
        if (!_recorder) _recorder = _hooks.makeRecorder ? _hooks.makeRecorder(this) : nullptr;
        if (!_recorder) throw std::runtime_error("no audio recorder on this system");
        switch (microphoneStatus()) {
            case Microphone::Granted:
                break;
            case Microphone::Restricted:
                toast(aiTexts().aiMicrophoneRestricted(), ToastIcon::Info);
                co_return;
            case Microphone::Denied:
            case Microphone::PermanentlyDenied:
            case Microphone::Other:
                co_return;
        }
        // The clock's milliseconds in the name keep successive recordings from sharing a file.
        const QString path = _hooks.temporaryFolder + QStringLiteral("/recording_") + QString::number(_clock.nowMs()) +
                             QStringLiteral(".aac");
        const int rate = _recorder->deviceSampleRate();
        _recorder->start(path, rate > 0 ? rate : kAiFallbackSampleRate, kAiRecordingBitRate);
        // Set after start() so that a throw there leaves the choices untouched and goes to the
        // toast below.
        _choices.isRecording = true;
        _choices.recordingPath = path;
        _choices.remainingSeconds = kAiRecordingSeconds;
        redraw();
        // Each timer stands for one second and tick() sets the next; one left from before is
        // cancelled so that two do not count down together.
        cancelTimer();
        _timer = _clock.callLater(1000, [self] {
            if (self) self->tick();
        });
    } catch (const std::exception &e) {
        if (self)
            toast(aiTexts().aiFailedStartRecording() + QStringLiteral(": ") + QString::fromUtf8(e.what()),
                  ToastIcon::Error);
    }
    co_return;
}

void AiInputActions::cancelTimer() {
    if (_timer) _clock.cancel(*_timer);
    _timer.reset();
}

void AiInputActions::tick() {
    // This timer has fired, so its id is dropped before anything could cancel it.
    _timer.reset();
    if (!shown() || !_choices.isRecording) return;
    --_choices.remainingSeconds;
    redraw();
    if (_choices.remainingSeconds > 0) {
        QPointer<AiInputActions> self = this;
        _timer = _clock.callLater(1000, [self] {
            if (self) self->tick();
        });
        return;
    }
    // The limit reached: the recording becomes the input as if stopped.
    auto stopAndKeep = [](QPointer<AiInputActions> self) -> QCoro::Task<void> {
        // The lambda captures nothing and gets the pointer as a parameter, which the coroutine
        // frame keeps; captures would be lost when tick() returns.
        const std::optional<QString> file = co_await self->stopRecording();
        if (self && file && self->shown()) self->setSelectedFile(file);
    };
    detach(stopAndKeep(this), this, "recording auto-stop");
}

QCoro::Task<std::optional<QString>> AiInputActions::stopRecording() {
    QPointer<AiInputActions> self = this;
    QPointer<AudioRecorder> recorder = _recorder;
    // A second stop while the first waits for the file finds nothing to stop.
    if (!recorder || !recorder->isRecording() || _stopping) co_return std::nullopt;
    _stopping = true;
    try {
        const QString path = co_await recorder->stop();
        // The object may have been destroyed during the wait; no member is touched before this
        // check.
        if (!self) co_return std::nullopt;
        _stopping = false;
        cancelTimer();
        _choices.isRecording = false;
        _choices.remainingSeconds = kAiRecordingSeconds;
        redraw();
        // A recording that left no file ends without a toast; the caller gets none.
        if (!path.isEmpty() && QFileInfo::exists(path)) co_return path;
    } catch (const std::exception &e) {
        // Released on failure too, or every later stop would be turned away by the check above.
        if (self) _stopping = false;
        if (self)
            toast(aiTexts().aiFailedStopRecording() + QStringLiteral(": ") + QString::fromUtf8(e.what()),
                  ToastIcon::Error);
    }
    co_return std::nullopt;
}

void AiInputActions::dispose() {
    // Makes a repeated call harmless, since the destructor calls this again after an earlier
    // dispose().
    if (_disposed) return;
    _disposed = true;
    cancelTimer();
    if (_recorder) _recorder->close();
}

}  // namespace quillory
