/*
 * Turns the server's replies about a week's decision into values and tells the server to hide one.
 * Both calls go through the injected request function, whose errors pass on to the caller, while a
 * reply without a usable decision comes back as none. fromJson is the gate for replies: what
 * passes it has a valid week start and a text that is not blank.
 */
#include "features/review/review_api.h"

#include <QUrlQuery>

#include "features/common/day_keys.h"

namespace quillory {

std::optional<WeekDecision> WeekDecision::fromJson(const Json &value) {
    if (!value.is_object()) return std::nullopt;
    // A missing key and a value that is not a string both read as empty text instead of throwing.
    auto text = [&](const char *key) {
        const auto it = value.find(key);
        return it != value.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    WeekDecision d;
    d.weekStart = text("week_start");
    d.text = text("text").trimmed();
    if (!days::isValidPlannerDay(d.weekStart) || d.text.isEmpty()) return std::nullopt;
    const auto hidden = value.find("hidden");
    // Only a JSON true hides the decision; a missing key, null or the number 1 reads as false.
    d.hidden = hidden != value.end() && hidden->is_boolean() && hidden->get<bool>();
    return d;
}

WeekDecision WeekDecision::withHidden(bool flag) const {
    WeekDecision copy = *this;
    copy.hidden = flag;
    return copy;
}

ReviewApi::ReviewApi(Request request) : _request(std::move(request)) {}

QCoro::Task<std::optional<WeekDecision>> ReviewApi::decision(QString weekStart, QString today) const {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("start"), weekStart);
    query.addQueryItem(QStringLiteral("today"), today);
    // The copy lives in the coroutine frame, so the callable stays alive during the wait even if
    // this object does not.
    const Request request = _request;
    const Json reply = co_await request(QStringLiteral("/v1/review/decision?") + query.toString(QUrl::FullyEncoded),
                                        QStringLiteral("GET"), std::nullopt);
    const auto data = reply.is_object() ? reply.find("data") : reply.end();
    if (data == reply.end() || !data->is_object()) co_return std::nullopt;
    const auto decision = data->find("decision");
    if (decision == data->end()) co_return std::nullopt;
    co_return WeekDecision::fromJson(*decision);
}

QCoro::Task<void> ReviewApi::hideDecision(QString weekStart, QString today) const {
    Json body = Json::object();
    body["start"] = weekStart.toStdString();
    body["today"] = today.toStdString();
    body["hidden"] = true;
    const Request request = _request;
    co_await request(QStringLiteral("/v1/review/week/decision"), QStringLiteral("POST"), std::move(body));
}

}  // namespace quillory
