#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "features/ai/tutor/ai_tutor_message_model.h"

namespace quillory {

class ApiClient;

// The card tutor's client: one per chat sheet, holding the sheet's thread.
// Never throws: every outcome is a result.
class AiTutorService {
public:
    explicit AiTutorService(ApiClient &api) : _api(api) {}

    const std::optional<QString> &threadId() const { return _threadId; }

    // Opens a thread; gives its id (kept for the questions), none on failure.
    QCoro::Task<std::optional<QString>> createThread();
    struct Question {
        QString message;
        QString cardFront;
        QString cardBack;
        QString boxTheme;
        QString locale;
        std::optional<QString> cardUgid;
    };
    QCoro::Task<AiTutorResult> sendMessage(Question question);

    // A card id the service knows: not empty and not an offline card's.
    static bool hasServerCardId(const std::optional<QString> &cardUgid);
    // A stored side's text: the "text" member of a side object, else the
    // side as it is.
    static QString extractCardText(const QString &side);

private:
    ApiClient &_api;
    std::optional<QString> _threadId;
};

namespace ai_tutor_detail {
// The reply's "data" object, or the reply itself without one.
const nlohmann::ordered_json &payloadOf(const nlohmann::ordered_json &reply);
// A result of a chat reply's payload; throws std::runtime_error on a
// member of the wrong type.
AiTutorResult resultOf(const nlohmann::ordered_json &payload);
// The result of a failed chat request (an ApiException or anything else).
AiTutorResult resultOfFailure(std::exception_ptr error, const char *logPrefix);
}  // namespace ai_tutor_detail

}  // namespace quillory
