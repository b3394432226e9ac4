/*
 * Builds chat messages stamped by the given clock and writes them out as JSON.
 */
#include "features/ai/tutor/ai_tutor_message_model.h"

#include "utils/clock.h"

namespace quillory {

namespace {

// Reads the clock once so that id and timestamp name the same instant: at 1500 ms the id is "1500"
// and the time is 1.5 s after the epoch.
AiTutorMessage made(Clock &clock, QString role, QString content, std::optional<int> tokens) {
    const qint64 ms = clock.nowMs();
    return {QString::number(ms), std::move(role), std::move(content), QDateTime::fromMSecsSinceEpoch(ms).toLocalTime(),
            tokens};
}

}  // namespace

AiTutorMessage AiTutorMessage::user(Clock &clock, QString content) {
    return made(clock, QStringLiteral("user"), std::move(content), std::nullopt);
}

AiTutorMessage AiTutorMessage::assistant(Clock &clock, QString content, std::optional<int> tokensUsed) {
    return made(clock, QStringLiteral("assistant"), std::move(content), tokensUsed);
}

nlohmann::ordered_json AiTutorMessage::toJson() const {
    nlohmann::ordered_json out;
    out["id"] = id.toStdString();
    out["role"] = role.toStdString();
    out["content"] = content.toStdString();
    // The text carries no UTC offset, so a reader must take it as local time.
    out["timestamp"] = timestamp.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
    out["tokensUsed"] = tokensUsed ? nlohmann::ordered_json(*tokensUsed) : nlohmann::ordered_json(nullptr);
    return out;
}

}  // namespace quillory
