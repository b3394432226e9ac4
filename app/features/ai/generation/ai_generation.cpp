/*
 * Runs one AI card generation, from a wizard's input to the refreshed deck. generateFlashcards
 * drives it: buildAiUpload checks the material and lays out the request, resolveJob polls the
 * server job to its end, accepted judges the outcome, and _syncCardsToLocalDatabase merges the
 * server's cards into the local store. Progress flows from the polling loop through a shared
 * notifier to the dialog. Failures before the download travel as exceptions to one handler at the
 * end, where isLimitError chooses between a limit dialog and a toast worded by describeFailure.
 * Both work on error codes and message texts, so the wording of thrown messages is part of the
 * logic.
 */
#include "features/ai/generation/ai_generation.h"

#include <QDebug>
#include <QFileInfo>
#include <QSet>
#include <cmath>
#include <limits>

#include "l10n/app_localizations.h"
#include "services/api_paths.h"
#include "services/outbox.service.h"
#include "services/server_error_localizer.h"
#include "services/stores/deck.store.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

// The value is stored before the signal goes out, so a slot that runs at once and calls value()
// reads the new progress. The signal is sent even when the progress is unchanged.
void AiJobProgressNotifier::set(AiJobProgress progress) {
    _value = progress;
    Q_EMIT changed();
}

// Material is chosen in three steps, and the first that fits ends the method: text goes as a
// field, two or more photos go as "files", and anything else must come down to one path for
// "file".
AiUpload buildAiUpload(const AiGenerationInput &in) {
    AiUpload upload;
    auto add = [&](const char *name, const QString &value) { upload.fields.append({QLatin1String(name), value}); };
    add("boxUgid", in.boxUgid);
    add("boxTitle", in.boxTitle);
    add("boxTheme", in.boxTheme);
    // The content type goes out twice, here as "fileType" and below as "type".
    add("fileType", in.contentType);
    add("cardCount", QString::number(in.cardCount));
    add("level", QString::number(in.level));
    add("async", QStringLiteral("1"));
    add("type", in.contentType);
    // An empty language or focus leaves its field out of the request instead of sending it empty.
    if (!in.cardLanguage.isEmpty()) add("cardLanguage", in.cardLanguage);
    if (!in.focus.isEmpty()) add("focus", in.focus);
    // Returns before the path checks, so an upload file or recording also set in the input is
    // ignored for text.
    if (in.contentType == QLatin1String("text")) {
        add("textContent", in.textContent);
        return upload;
    }
    // At most the first 10 photos are sent: with 12 chosen, the last two are left out. A single
    // photo does not come here; it goes through the one-path branch below.
    if (in.contentType == QLatin1String("image") && in.photos.size() >= 2) {
        upload.files = in.photos.mid(0, 10);
        return upload;
    }
    // The order of preference is the upload file, then a lone photo, then the recording. A
    // recording is therefore used only when neither of the others gave a path.
    std::optional<QString> path = in.uploadFile;
    if (!path && in.contentType == QLatin1String("image") && in.photos.size() == 1) path = in.photos.front();
    if (!path) path = in.recordingPath;
    if (!path) throw AiInputError("No content provided");
    const QFileInfo file(*path);
    if (!file.exists()) throw AiInputError(("Selected file does not exist: " + *path).toStdString());
    // Only audio has its readability and size checked here. The comparison is strict, so a file of
    // exactly 10,485,760 bytes still passes. describeFailure recognises the two size messages by
    // their wording, so change them together.
    if (in.contentType == QLatin1String("audio")) {
        if (!file.isReadable()) throw AiInputError(("Permission denied: " + *path).toStdString());
        if (file.size() > kAiAudioSizeLimit) throw AiInputError("Audio file size exceeds 10MB limit");
        if (file.size() == 0) throw AiInputError("Audio file is empty");
    }
    upload.file = *path;
    return upload;
}

namespace {

// A whole number a JSON value holds (fractions cut off); none for anything
// else, or for a number no int holds.
std::optional<int> wholeNumber(const Json &data, const char *key) {
    const auto it = data.find(key);
    if (it == data.end() || !it->is_number()) return std::nullopt;
    if (it->is_number_integer()) {
        // Going through double lets signed and unsigned values share one range check. A double
        // holds each int exactly, and 3000000000 is turned away here instead of being narrowed to
        // a wrong int.
        const auto v = it->is_number_unsigned() ? double(it->get<std::uint64_t>()) : double(it->get<std::int64_t>());
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
        return int(v);
    }
    const double v = it->get<double>();
    // The bounds lie one beyond int's own because the fraction is cut off afterwards: 2147483647.9
    // passes and becomes 2147483647, while 2147483648.0 is refused. The check has to come before
    // the cast, since converting an out-of-range double to int is undefined.
    if (!std::isfinite(v) || v <= double(std::numeric_limits<int>::min()) - 1 ||
        v >= double(std::numeric_limits<int>::max()) + 1)
        return std::nullopt;
    return int(std::trunc(v));
}

// The two known exception types supply their own text; what() is read as UTF-8 for the rest.
QString failureText(const std::exception &failure) {
    if (const auto *api = dynamic_cast<const ApiException *>(&failure)) return api->message();
    if (const auto *input = dynamic_cast<const AiInputError *>(&failure)) return input->text();
    return QString::fromUtf8(failure.what());
}

// The outcome counts when it says so, or says how many cards it made.
bool accepted(const Json &outcome) {
    if (!outcome.is_object()) return false;
    if (const auto m = outcome.find("message");
        m != outcome.end() && m->is_string() &&
        QString::fromStdString(m->get<std::string>()).toLower().contains(QLatin1String("success")))
        return true;
    // An outcome built by resolveJob from a finished job holds just "message" and "data", so this
    // test and the next matter for upload replies that were passed through without a job.
    if (const auto s = outcome.find("success"); s != outcome.end() && s->is_boolean() && s->get<bool>()) return true;
    return outcome.contains("cards_created") || outcome.contains("cardsCreated");
}

// A non-object, a missing key and a non-string value all read as an empty string, so callers can
// compare codes without checking the shape first.
QString textMember(const Json &object, const char *key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

// The reply and the callback are taken by value because the coroutine keeps using them after it
// suspends. The clock is a reference and must outlive the polling.
QCoro::Task<Json> FlashcardGenerationUtils::resolveJob(Clock &clock, Json uploadReply,
                                                       std::function<void(AiJobProgress)> onProgress) {
    // A reply without a data object or a string job_id names no job and goes back unchanged; the
    // caller then judges it as the outcome.
    const auto dataIt = uploadReply.is_object() ? uploadReply.find("data") : uploadReply.end();
    if (dataIt == uploadReply.end() || !dataIt->is_object()) co_return uploadReply;
    const auto idIt = dataIt->find("job_id");
    if (idIt == dataIt->end() || !idIt->is_string()) co_return uploadReply;
    const QString jobId = QString::fromStdString(idIt->get<std::string>());
    const QString path = api_paths::withId("/v1/card/ai/file/jobs/", jobId);

    // Set once, before the first pause, giving 1,800,000 ms or 30 minutes. It is tested only after
    // a failed poll or a "running" answer, so a finished job is still accepted if its answer
    // arrives late.
    const qint64 deadline = clock.nowMs() + kPollGiveUpAfterMs;
    // Counts failures in a row, not in total: a "running" answer sets it back to zero.
    int failures = 0;
    bool first = true;
    Json data;
    for (;;) {
        // Requests start after a pause of 1 s and then 2 s after each answer or tolerated failure,
        // so request time adds to the interval.
        const std::chrono::milliseconds pause(first ? kFirstPauseMs : kPollEveryMs);
        first = false;
        // Each task is made before it is awaited: g++ 12 destroys the
        // temporaries of a co_await expression twice.
        QCoro::Task<bool> wait = sleepWhileAlive(nullptr, pause, clock);
        co_await std::move(wait);
        ApiRequestOptions options;
        options.silent = true;
        std::optional<Json> reply;
        try {
            QCoro::Task<Json> poll = ApiService::get(path, options);
            reply = co_await std::move(poll);
        } catch (const ApiException &e) {
            // A 404 ends the polling at once, without using up the tolerated failures. The new
            // exception keeps the message but carries the code JOB_NOT_FOUND, which
            // localizedServerError turns into the lost-job text and isLimitError rules out as a
            // limit.
            if (e.status() == 404) {
                Json lost = Json::object();
                lost["code"] = "JOB_NOT_FOUND";
                throw ApiException(e.message(), 404, lost);
            }
            ++failures;
            // With seven failures tolerated, the eighth in a row is passed on with its status and
            // details intact. Once the deadline has passed, a single failure is enough.
            if (failures > kToleratedPollFailures || clock.nowMs() > deadline) throw;
        }
        // The reply is empty only after a tolerated failure; going round again brings the usual
        // pause before the next request.
        if (!reply) continue;
        const auto d = reply->is_object() ? reply->find("data") : reply->end();
        // Copied out because the reply ends with this pass of the loop, while the result is read
        // after it. An answer without a data object becomes an empty one, which does not count as
        // running, leaves the loop and fails below as an invalid response.
        data = d != reply->end() && d->is_object() ? *d : Json::object();
        const auto done = data.find("parts_done");
        const auto total = data.find("parts_total");
        // Reported before the status is examined, so the counts in the final answer reach the
        // dialog too. Both counts must be integers, or this update is skipped.
        if (done != data.end() && total != data.end() && done->is_number_integer() && total->is_number_integer() &&
            onProgress) {
            AiJobProgress progress;
            progress.partsDone = int(done->get<std::int64_t>());
            progress.partsTotal = int(total->get<std::int64_t>());
            onProgress(progress);
        }
        // Only "running" keeps the loop going; another status, or none, means the result is read
        // now.
        if (textMember(data, "status") == QLatin1String("running")) {
            if (clock.nowMs() > deadline) throw ApiException(QLatin1String(api_messages::kTimedOut));
            failures = 0;
            continue;
        }
        break;
    }
    const auto resultIt = data.find("result");
    if (resultIt == data.end() || !resultIt->is_object())
        throw ApiException(QLatin1String(api_messages::kInvalidResponse));
    const Json &result = *resultIt;
    // The job's own status sits inside the result, so a failed job arrives in a poll that itself
    // succeeded. A missing or non-integer status counts as failure and is passed on as no status.
    const auto statusIt = result.find("status");
    const std::optional<int> status = statusIt != result.end() && statusIt->is_number_integer()
                                          ? std::optional<int>(statusIt->get<int>())
                                          : std::nullopt;
    const auto resultData = result.find("data");
    if (status && *status >= 200 && *status <= 299) {
        Json outcome = Json::object();
        // The key is tested first because the JSON library does not allow operator[] on a const
        // object with a missing key. An absent message becomes null.
        outcome["message"] = result.contains("message") ? result["message"] : Json();
        outcome["data"] = resultData != result.end() ? *resultData : Json();
        co_return outcome;
    }
    const auto message = result.find("message");
    // A message that is not a string is kept as its JSON text, so an object or a list still shows
    // up in the error.
    const QString text = message == result.end() ? QString()
                         : message->is_string()  ? QString::fromStdString(message->get<std::string>())
                                                 : QString::fromStdString(message->dump());
    std::optional<Json> details;
    // These details carry the "code" and the numbers that localizedServerError reads; data that is
    // not an object is left out.
    if (resultData != result.end() && resultData->is_object()) details = *resultData;
    throw ApiException(text, status, details);
}

// Gives none for a failure that is no ApiException, has no details or has an unknown code;
// describeFailure then falls back to the message text. A code added here also belongs in the list
// in isLimitError.
std::optional<QString> FlashcardGenerationUtils::localizedServerError(const SettingsTexts &l,
                                                                      const std::exception &failure) {
    const auto *api = dynamic_cast<const ApiException *>(&failure);
    if (!api || !api->data()) return std::nullopt;
    const Json &data = *api->data();
    const QString code = textMember(data, "code");
    if (code == QLatin1String("NO_CARDS")) return l.aiErrNoCards();
    if (code == QLatin1String("NO_CARDS_AT_LEVEL")) return l.aiErrNoCardsAtLevel();
    if (code == QLatin1String("ALL_IN_DECK")) return l.aiErrAllInDeck();
    if (code == QLatin1String("AI_BUSY") || code == QLatin1String("AI_FILE_BUSY")) return l.aiErrBusy();
    if (code == QLatin1String("FILE_UNREADABLE")) return l.aiErrUnreadable();
    if (code == QLatin1String("TOO_SLOW")) return l.aiErrTooSlow();
    if (code == QLatin1String("AI_FAILED")) return l.aiErrFailed();
    if (code == QLatin1String("JOB_INTERRUPTED")) return l.aiErrInterrupted();
    if (code == QLatin1String("JOB_NOT_FOUND")) return l.aiErrJobLost();
    if (code == QLatin1String("NO_CONTENT")) return l.aiErrNoContent();
    if (code == QLatin1String("MEDIA_UNREADABLE")) return l.aiErrMedia();
    if (code == QLatin1String("TOO_MANY_PARTS")) return l.aiErrTooManyParts();
    // This text needs both page counts, and the next one needs its word limit. If a number is
    // missing or unusable, the code drops through to none.
    if (code == QLatin1String("PDF_TOO_MANY_PAGES")) {
        const auto pages = wholeNumber(data, "pages");
        const auto maxPages = wholeNumber(data, "maxPages");
        if (pages && maxPages) return l.aiErrPdfPages(*pages, *maxPages);
    }
    if (code == QLatin1String("DOCUMENT_TOO_LONG")) {
        if (const auto maxWords = wholeNumber(data, "maxWords")) return l.aiErrDocLong(*maxWords);
    }
    return std::nullopt;
}

// A coded message is returned as it stands, while one found through the text is wrapped by
// fileError.
QString FlashcardGenerationUtils::describeFailure(const SettingsTexts &l, const std::exception &failure) {
    if (const auto coded = localizedServerError(l, failure)) return *coded;
    QString text = failureText(failure);
    text.remove(QStringLiteral("Exception: "));
    QString chosen = text;
    // The first match wins and matching is case-sensitive. Text that matches nothing stays as it
    // is and is shown inside the wrapper.
    if (text.contains(QLatin1String("Audio file size exceeds")))
        chosen = l.aiAudioTooLarge();
    else if (text.contains(QLatin1String("Audio file is empty")))
        chosen = l.aiAudioEmpty();
    else if (text.contains(QLatin1String("does not exist")))
        chosen = l.aiAudioNotFound();
    else if (text.contains(QLatin1String("network")) || text.contains(QLatin1String("connection")))
        chosen = l.aiNetworkError();
    else if (text.contains(QLatin1String("timeout")) || text == QLatin1String("File upload timed out") ||
             text == QLatin1String(api_messages::kTimedOut))
        chosen = l.aiUploadTimeout();
    else if (text == QLatin1String(api_messages::kInvalidResponse))
        chosen = l.apiInvalidResponse();
    else if (text == QLatin1String("File upload failed unexpectedly"))
        chosen = l.errorFileUploadUnexpected();
    return l.fileError(chosen);
}

bool FlashcardGenerationUtils::isLimitError(const std::exception &failure) {
    // Has to come first: "Audio file size exceeds 10MB limit" contains "limit" and would otherwise
    // be taken for a quota refusal by the text search below.
    if (dynamic_cast<const AiInputError *>(&failure)) return false;
    const auto *api = dynamic_cast<const ApiException *>(&failure);
    // Tested before the codes, so a 429 is a limit even when it carries a known code such as
    // AI_BUSY.
    if (api && api->status() == 429) return true;
    // A code the run has a message for is that message, whatever its text
    // says about limits.
    if (api && api->data() && !textMember(*api->data(), "code").isEmpty()) {
        static const QSet<QString> known = {QStringLiteral("NO_CARDS"),         QStringLiteral("NO_CARDS_AT_LEVEL"),
                                            QStringLiteral("ALL_IN_DECK"),      QStringLiteral("AI_BUSY"),
                                            QStringLiteral("AI_FILE_BUSY"),     QStringLiteral("FILE_UNREADABLE"),
                                            QStringLiteral("TOO_SLOW"),         QStringLiteral("AI_FAILED"),
                                            QStringLiteral("JOB_INTERRUPTED"),  QStringLiteral("JOB_NOT_FOUND"),
                                            QStringLiteral("NO_CONTENT"),       QStringLiteral("MEDIA_UNREADABLE"),
                                            QStringLiteral("TOO_MANY_PARTS"),   QStringLiteral("PDF_TOO_MANY_PAGES"),
                                            QStringLiteral("DOCUMENT_TOO_LONG")};
        if (known.contains(textMember(*api->data(), "code"))) return false;
    }
    // Reached by failures without a known code. The words are searched in lower case, so "Quota
    // exceeded" counts as a limit.
    const QString text = failureText(failure);
    const QString lower = text.toLower();
    return lower.contains(QLatin1String("quota")) || lower.contains(QLatin1String("limit")) ||
           lower.contains(QLatin1String("capacity")) || lower.contains(QLatin1String("too many requests")) ||
           text.contains(QLatin1String("403"));
}

// Errors end here in the debug log, because the cards already exist on the server and a failed
// download must not turn the run into a failure.
QCoro::Task<void> FlashcardGenerationUtils::_syncCardsToLocalDatabase(DeckStore &deckStore, QString boxUgid) {
    try {
        QCoro::Task<Json> listed = ApiService::get(api_paths::withId("/v1/card/list/", boxUgid));
        const Json reply = co_await std::move(listed);
        const auto data = reply.is_object() ? reply.find("data") : reply.end();
        // An answer without a card list leaves the local cards untouched. An empty list is a valid
        // answer and does replace them, apart from the unsent ones.
        if (data == reply.end() || !data->is_object()) co_return;
        const auto list = data->find("cardsList");
        if (list == data->end() || !list->is_array()) co_return;
        // Cards the server does not know yet stay as they are here: made
        // offline (a temp_ id) or with an edit still waiting to go out.
        QSet<QString> unsent;
        try {
            QCoro::Task<QSet<QString>> pending = OutboxService::pendingEditUgids();
            unsent = co_await std::move(pending);
        } catch (const std::exception &) {
        }
        // Read after the download has returned, so a card made offline while the request was
        // running is still found and kept.
        QCoro::Task<Json> read = deckStore.getCardsForBox(boxUgid);
        const Json local = co_await std::move(read);
        Json merged = Json::array();
        QSet<QString> kept;
        for (const Json &card : local) {
            const QString id = textMember(card, "card_ugid");
            if (id.startsWith(QLatin1String("temp_")) || unsent.contains(id)) {
                merged.push_back(card);
                kept.insert(id);
            }
        }
        // The local copy wins where both sides have a card. With temp_1, an edited B and an
        // unedited C here, and B, C and D from the server, the deck becomes temp_1, local B,
        // server C and server D. An unedited local card missing from the server's list is dropped.
        for (const Json &card : *list)
            if (!kept.contains(textMember(card, "card_ugid"))) merged.push_back(card);
        QCoro::Task<void> write = deckStore.replaceCardsForBox(boxUgid, merged);
        co_await std::move(write);
    } catch (const std::exception &e) {
        qDebug().noquote() << "[FlashcardGenerationUtils] card download failed:" << e.what();
    }
}

// The page can vanish during each co_await, which sets the QPointer to null, so it is tested again
// before use. The clock and the store are references and must outlive the whole run.
QCoro::Task<void> FlashcardGenerationUtils::generateFlashcards(Clock &clock, DeckStore &deckStore,
                                                               AiGenerationInput input,
                                                               QPointer<AiGenerationScreen> screen) {
    DebugLoggingUtils::logContentTypeDetails(input.contentType, input.recordingPath, input.uploadFile,
                                             input.textContent);
    // Lives as long as the run; the dialog only reads it.
    auto progress = std::make_shared<AiJobProgressNotifier>();
    if (screen) screen->openGenerating(progress.get());
    std::exception_ptr failure;
    try {
        // Built inside the try so that an AiInputError takes the same path to the user as a server
        // failure, before anything is sent.
        const AiUpload upload = buildAiUpload(input);
        // Each task is made before it is awaited: g++ 12 destroys the
        // temporaries of a co_await expression twice.
        QCoro::Task<Json> sending = ApiService::uploadFileWithFields(upload.file, upload.fields, upload.files);
        const Json reply = co_await std::move(sending);
        // Captures the shared pointer by value, so the notifier exists as long as the callback
        // that writes to it.
        const std::function<void(AiJobProgress)> onProgress = [progress](AiJobProgress p) { progress->set(p); };
        QCoro::Task<Json> following = resolveJob(clock, reply, onProgress);
        const Json outcome = co_await std::move(following);
        if (screen) screen->pop();
        if (!accepted(outcome)) {
            // The text comes from "message", then "error", then the localised default, then the
            // English one. Thrown as a plain runtime_error it has no details, so if its words
            // point to a limit, showLimit gets none.
            QString text = textMember(outcome, "message");
            if (text.isEmpty()) text = textMember(outcome, "error");
            if (text.isEmpty() && AppLocalizations::current()) text = AppLocalizations::current()->aiFailedToGenerate();
            throw std::runtime_error(text.isEmpty() ? "Failed to generate flashcards" : text.toStdString());
        }
        // Awaited before success is shown, so the attempt to refresh the local deck is over by the
        // time onDone runs.
        QCoro::Task<void> download = _syncCardsToLocalDatabase(deckStore, input.boxUgid);
        co_await std::move(download);
        if (screen) {
            // Copied because the completion runs later, when this coroutine and its input may
            // already be gone.
            auto onDone = input.onDone;
            screen->openSuccess([screen, onDone] {
                if (!screen) return;
                screen->pop();
                if (const SettingsTexts *l = AppLocalizations::current()) screen->toast(l->aiFlashcardsAdded(), true);
                screen->pop();
                if (onDone) onDone();
            });
        }
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Logged before the page is tested, so a failure leaves a trace even when nobody is there to
    // see it.
    DebugLoggingUtils::logApiError(input.contentType, input.recordingPath, input.uploadFile);
    if (screen) screen->pop();
    // Tested again after pop(), since the calls below use the page without a check of their own.
    if (!screen) co_return;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        if (isLimitError(e)) {
            // The pair runs opposite to showLongFile's parameters: second is passed as needed and
            // first as remaining.
            if (const auto shortfall = longFileShortfall(e))
                screen->showLongFile(shortfall->second, shortfall->first);
            else if (const auto *api = dynamic_cast<const ApiException *>(&e))
                screen->showLimit(api->data());
            else
                screen->showLimit(std::nullopt);
        } else if (const SettingsTexts *l = AppLocalizations::current()) {
            screen->toast(describeFailure(*l, e), false);
        }
    }
}

// Logs the length of the text, not its content; a missing path is written as "none".
void DebugLoggingUtils::logContentTypeDetails(const QString &contentType, const std::optional<QString> &recordingPath,
                                              const std::optional<QString> &uploadFile, const QString &text) {
    qDebug().noquote() << "[DebugLoggingUtils] content type:" << contentType
                       << "recording:" << recordingPath.value_or(QStringLiteral("none"))
                       << "file:" << uploadFile.value_or(QStringLiteral("none")) << "text length:" << text.size();
}

void DebugLoggingUtils::logApiError(const QString &contentType, const std::optional<QString> &recordingPath,
                                    const std::optional<QString> &uploadFilePath) {
    qDebug().noquote() << "[DebugLoggingUtils] generation failed for" << contentType
                       << "recording:" << recordingPath.value_or(QStringLiteral("none"))
                       << "file:" << uploadFilePath.value_or(QStringLiteral("none"));
}

}  // namespace quillory
