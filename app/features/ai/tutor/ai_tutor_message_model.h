#pragma once

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillory {

class Clock;

// One message of a tutor chat: a question or a reply (or a failure notice),
// its text as sent or received, suggestion block included.
struct AiTutorMessage {
    QString id;  // creation time, epoch milliseconds in decimal
    QString role;
    QString content;
    QDateTime timestamp;  // local time
    std::optional<int> tokensUsed;

    static AiTutorMessage user(Clock &clock, QString content);
    static AiTutorMessage assistant(Clock &clock, QString content, std::optional<int> tokensUsed = std::nullopt);

    bool isUser() const { return role == QLatin1String("user"); }
    // {"id", "role", "content", "timestamp", "tokensUsed"} in that order.
    nlohmann::ordered_json toJson() const;
};

// What one tutor request came to: a reply, or why there is none.
struct AiTutorResult {
    std::optional<QString> reply;
    std::optional<int> tokensUsed;
    std::optional<QString> error;
    bool isRateLimited = false;
    // A 429's data object, for the quota dialog.
    std::optional<nlohmann::ordered_json> limitData;

    static AiTutorResult ofReply(QString reply, std::optional<int> tokensUsed) {
        return {std::move(reply), tokensUsed, std::nullopt, false, std::nullopt};
    }
    static AiTutorResult ofError(QString error) { return {std::nullopt, std::nullopt, std::move(error), false, {}}; }
    static AiTutorResult rateLimited(QString error, std::optional<nlohmann::ordered_json> data) {
        return {std::nullopt, std::nullopt, std::move(error), true, std::move(data)};
    }
};

// One stored message of a PDF's tutor conversation.
struct PdfTutorHistoryRow {
    QString role = QStringLiteral("user");
    QString content;
    std::optional<int> pageNumber;
};

}  // namespace quillory
