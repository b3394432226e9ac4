/*
 * Sends card questions to the tutor endpoints and turns each outcome into an AiTutorResult. The
 * thread id is the state shared between calls: sendMessage creates a thread when none is known,
 * sends the id along and adopts a new one from the reply. The payload then goes through payloadOf
 * and resultOf, while exceptions from the chat request or from checking its reply end in
 * resultOfFailure.
 */
#include "features/ai/tutor/ai_tutor_service.h"

#include <QDebug>
#include <stdexcept>

#include "services/api.service.h"
#include "utils/async.h"

namespace quillory {

namespace {

// Throws on a value that is not a string, so callers check the type first.
QString text(const Json &value) {
    return QString::fromStdString(value.get<std::string>());
}

// The replace handler keeps invalid UTF-8 from throwing here, which inside the callers' try would
// fail a request over a log line.
QString dumped(const Json &reply) {
    return QString::fromStdString(reply.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

namespace ai_tutor_detail {

// Unwraps {"data": ...}; a missing or null "data" gives the reply itself. The result refers into
// the argument, which must outlive it.
const Json &payloadOf(const Json &reply) {
    if (reply.is_object())
        if (const auto it = reply.find("data"); it != reply.end() && !it->is_null()) return *it;
    return reply;
}

// A missing or null reply is an ordinary error result, but a wrong type throws, for the caller to
// pass to resultOfFailure. An empty string still counts as a reply. A tokensUsed of 12 is taken,
// 12.0 throws.
AiTutorResult resultOf(const Json &payload) {
    if (!payload.is_object()) throw std::runtime_error("the reply is not an object");
    const auto reply = payload.find("reply");
    if (reply == payload.end() || reply->is_null()) return AiTutorResult::ofError(QStringLiteral("No reply from AI"));
    if (!reply->is_string()) throw std::runtime_error("reply is not a text");
    std::optional<int> tokens;
    if (const auto it = payload.find("tokensUsed"); it != payload.end() && !it->is_null()) {
        if (!it->is_number_integer()) throw std::runtime_error("tokensUsed is not a whole number");
        tokens = it->get<int>();
    }
    return AiTutorResult::ofReply(text(*reply), tokens);
}

// Rethrows the exception to sort it by type. Only an ApiException with status 429 becomes a rate
// limit and keeps its data. A null logPrefix turns logging off.
AiTutorResult resultOfFailure(std::exception_ptr error, const char *logPrefix) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        if (logPrefix)
            qDebug().noquote() << logPrefix
                               << "ApiException: " + e.message() + ", status: " +
                                      (e.status() ? QString::number(*e.status()) : QStringLiteral("null"));
        if (e.status() == 429) return AiTutorResult::rateLimited(e.message(), e.data());
        return AiTutorResult::ofError(e.message());
    } catch (...) {
        const QString why = errorText(std::current_exception());
        if (logPrefix) qDebug().noquote() << logPrefix << "Error sending message: " + why;
        return AiTutorResult::ofError(why);
    }
}

}  // namespace ai_tutor_detail

// An id under "data" wins over one at the top level. Without either, the id held so far is
// returned; a failure returns nullopt but leaves that id in place.
QCoro::Task<std::optional<QString>> AiTutorService::createThread() {
    try {
        ApiRequestOptions options;
        options.method = QStringLiteral("POST");
        options.body = Json::object();
        const Json reply = co_await _api.get(QStringLiteral("/v1/aitutor/thread"), std::move(options));
        qDebug().noquote() << "[AiTutorService] createThread response: " + dumped(reply);
        const Json *id = nullptr;
        if (const auto data = reply.find("data"); data != reply.end() && data->is_object())
            if (const auto it = data->find("threadId"); it != data->end() && !it->is_null()) id = &*it;
        if (!id)
            if (const auto it = reply.find("threadId"); it != reply.end() && !it->is_null()) id = &*it;
        if (id) {
            if (!id->is_string()) throw std::runtime_error("threadId is not a text");
            _threadId = text(*id);
        }
    } catch (...) {
        qDebug().noquote() << "[AiTutorService] Error creating thread: " + errorText(std::current_exception());
        co_return std::nullopt;
    }
    co_return _threadId;
}

QCoro::Task<AiTutorResult> AiTutorService::sendMessage(Question q) {
    if (!_threadId) {
        co_await createThread();
        // Tests the member, not the returned value; the reason for a failure is only in the log.
        if (!_threadId) co_return AiTutorResult::ofError(QStringLiteral("Failed to create thread"));
    }
    Json body;
    body["message"] = q.message.toStdString();
    body["cardFront"] = q.cardFront.toStdString();
    body["cardBack"] = q.cardBack.toStdString();
    body["boxTheme"] = q.boxTheme.toStdString();
    body["threadId"] = _threadId->toStdString();
    body["locale"] = q.locale.toStdString();
    if (hasServerCardId(q.cardUgid)) body["cardUgid"] = q.cardUgid->toStdString();
    try {
        ApiRequestOptions options;
        options.method = QStringLiteral("POST");
        options.body = std::move(body);
        const Json reply = co_await _api.get(QStringLiteral("/v1/aitutor/chat"), std::move(options));
        qDebug().noquote() << "[AiTutorService] sendMessage response: " + dumped(reply);
        const Json &payload = ai_tutor_detail::payloadOf(reply);
        // The id is stored before the reply is judged, so it is kept even when resultOf reports an
        // error.
        if (payload.is_object())
            if (const auto it = payload.find("threadId"); it != payload.end() && !it->is_null()) {
                if (!it->is_string()) throw std::runtime_error("threadId is not a text");
                _threadId = text(*it);
            }
        co_return ai_tutor_detail::resultOf(payload);
    } catch (...) {
        co_return ai_tutor_detail::resultOfFailure(std::current_exception(), "[AiTutorService]");
    }
}

// False for no id, an empty one or one like "temp_12"; sendMessage then leaves cardUgid out of the
// body.
bool AiTutorService::hasServerCardId(const std::optional<QString> &cardUgid) {
    return cardUgid && !cardUgid->isEmpty() && !cardUgid->startsWith(QLatin1String("temp_"));
}

// Takes plain text or a JSON object: {"text":"Hund"} gives "Hund", and a side that is not JSON
// comes back unchanged. So does "42", which parses but is no object.
QString AiTutorService::extractCardText(const QString &side) {
    if (side.isEmpty()) return {};
    const Json decoded = Json::parse(side.toStdString(), nullptr, false);
    if (decoded.is_discarded() || !decoded.is_object()) return side;
    const auto it = decoded.find("text");
    if (it == decoded.end() || it->is_null()) return {};
    if (it->is_string()) return text(*it);
    // A "text" of another type is given as its JSON form, so 5 becomes "5".
    return QString::fromStdString(it->dump());
}

}  // namespace quillory
