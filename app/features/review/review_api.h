#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillory {

using Json = nlohmann::ordered_json;

// The decision written for a week.
struct WeekDecision {
    QString weekStart;
    QString text;
    bool hidden = false;

    // None unless the week start is a real day and the text is not empty.
    static std::optional<WeekDecision> fromJson(const Json &value);
    WeekDecision withHidden(bool flag) const;
    bool operator==(const WeekDecision &) const = default;
};

// The weekly review's REST calls, through the request function it is given.
class ReviewApi {
public:
    // path, method, body → the decoded reply; throws the client's error.
    using Request = std::function<QCoro::Task<Json>(QString, QString, std::optional<Json>)>;

    explicit ReviewApi(Request request);

    QCoro::Task<std::optional<WeekDecision>> decision(QString weekStart, QString today) const;
    QCoro::Task<void> hideDecision(QString weekStart, QString today) const;

private:
    Request _request;
};

}  // namespace quillory
