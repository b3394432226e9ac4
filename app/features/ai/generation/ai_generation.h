#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

#include "services/api.service.h"

namespace quillory {

class Clock;
class DeckStore;
class SettingsTexts;

// The progress of a running job: parts the server finished, parts in all.
struct AiJobProgress {
    int partsDone = 0;
    int partsTotal = 0;
    bool operator==(const AiJobProgress &) const = default;
};

// The newest progress of one run; none until the first arrives. Written by
// the polling loop, read by the generating dialog.
class AiJobProgressNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const std::optional<AiJobProgress> &value() const { return _value; }
    void set(AiJobProgress progress);

Q_SIGNALS:
    void changed();

private:
    std::optional<AiJobProgress> _value;
};

// What a wizard hands over for one run.
struct AiGenerationInput {
    QString boxUgid;
    QString boxTitle;
    QString boxTheme;
    QString contentType;  // "pdf", "audio", "image" or "text"
    int cardCount = 10;
    int level = 5;
    QString cardLanguage = QStringLiteral("english");
    QString focus;  // empty: general coverage
    QString textContent;
    std::optional<QString> uploadFile;
    std::optional<QString> recordingPath;
    QStringList photos;
    std::function<void()> onDone;
};

// A failure the run finds in its own input before sending anything; never a
// limit.
class AiInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString text() const { return QString::fromUtf8(what()); }
};

// One request's fields (in the order sent) and file parts.
struct AiUpload {
    QList<QPair<QString, QString>> fields;
    std::optional<QString> file;  // the part "file"
    QStringList files;            // the parts "files"
};

inline constexpr qint64 kAiAudioSizeLimit = 10'485'760;

// The request for an input; throws AiInputError for missing material, a
// file that does not exist, an empty or too large audio file.
AiUpload buildAiUpload(const AiGenerationInput &input);

// Where a run shows itself: the wizard's page. A run holds it weakly and
// asks before each visible step; with the page gone it shows nothing.
class AiGenerationScreen : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AiGenerationScreen() override = default;

    // The generating dialog over the page, not dismissible.
    virtual void openGenerating(AiJobProgressNotifier *progress) = 0;
    // Closes what is on top: the generating dialog when open, else the page.
    virtual void pop() = 0;
    // The success dialog; `completion` runs 3.5 s after it showed, if it
    // still shows then.
    virtual void openSuccess(std::function<void()> completion) = 0;
    virtual void toast(const QString &text, bool success) = 0;
    virtual void showLongFile(int needed, int remaining) = 0;
    // The quota dialog for a refusal's details.
    virtual void showLimit(std::optional<Json> details) = 0;
};

// AI card generation: one upload, the server job followed to its end, the
// deck's cards downloaded again. Static, no state between runs.
class FlashcardGenerationUtils {
public:
    static constexpr int kFirstPauseMs = 1000;
    static constexpr int kPollEveryMs = 2000;
    static constexpr qint64 kPollGiveUpAfterMs = 1800LL * 1000;
    static constexpr int kToleratedPollFailures = 7;

    // Never throws. The run goes on when `screen` goes; only its dialogs,
    // toasts and `onDone` are left out then.
    static QCoro::Task<void> generateFlashcards(Clock &clock, DeckStore &deckStore, AiGenerationInput input,
                                                QPointer<AiGenerationScreen> screen);

    // The outcome of an upload reply: polled while it names a job, else the
    // reply itself. Throws ApiException when the job fails, is lost or runs
    // past its time.
    static QCoro::Task<Json> resolveJob(Clock &clock, Json uploadReply, std::function<void(AiJobProgress)> onProgress);

    static QString describeFailure(const SettingsTexts &texts, const std::exception &failure);
    static std::optional<QString> localizedServerError(const SettingsTexts &texts, const std::exception &failure);
    static bool isLimitError(const std::exception &failure);

    // Replaces the deck's local cards by the server's, keeping the ones the
    // server does not know yet.
    static QCoro::Task<void> _syncCardsToLocalDatabase(DeckStore &deckStore, QString boxUgid);
};

// Diagnostic hooks on the debug log; they change and show nothing.
class DebugLoggingUtils {
public:
    static void logContentTypeDetails(const QString &contentType, const std::optional<QString> &recordingPath,
                                      const std::optional<QString> &uploadFile, const QString &text);
    static void logApiError(const QString &contentType, const std::optional<QString> &recordingPath,
                            const std::optional<QString> &uploadFilePath);
};

}  // namespace quillory
