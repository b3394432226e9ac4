/*
 * Reads and changes the daily goal through an API client and turns loose JSON replies into typed
 * results. Each request suspends on the client, and contentOf() then unwraps a successful reply
 * before its fields are read. A refused change surfaces as DailyGoalRejected, while other failures
 * of the client reach the caller unchanged.
 */
#include "features/goal/daily_goal.api.h"

#include <cmath>

namespace quillory {

// The base is built before the members, so code_ is still whole when its text is copied for
// what(), and is moved only afterwards.
DailyGoalRejected::DailyGoalRejected(QString code_, std::optional<int> limit_, std::optional<DailyGoalKind> goal_)
    : std::runtime_error(code_.toStdString()), code(std::move(code_)), limit(limit_), goal(goal_) {}

QString DailyGoalRejected::toString() const {
    QString out = QStringLiteral("DailyGoalRejected(") + code;
    if (limit) out += QStringLiteral(", ") + QString::number(*limit);
    if (goal) out += QStringLiteral(", ") + dailyGoalKindName(*goal);
    return out + QLatin1Char(')');
}

Json DailyGoalApi::contentOf(const Json &reply) {
    // An array or null under "data" does not count as a wrapper: {"data": []} comes back as it is.
    if (reply.is_object()) {
        const auto it = reply.find("data");
        if (it != reply.end() && it->is_object()) return *it;
    }
    return reply;
}

QCoro::Task<DailyGoalFetch> DailyGoalApi::fetchGoal() const {
    ApiRequestOptions options;
    options.silent = true;
    const Json content = contentOf(co_await _api.get(QStringLiteral("/v1/goal"), options));
    DailyGoalFetch out;
    out.goals = DailyGoals::fromJson(goal_json::entry(content, "goals"), goal_json::entry(content, "goal"));
    const Json *source = goal_json::entry(content, "source");
    const std::string name = source && source->is_string() ? source->get<std::string>() : std::string();
    // An absent, non-text or unknown source counts as defaults.
    out.source = name == "user"      ? DailyGoalSource::user
                 : name == "derived" ? DailyGoalSource::derived
                                     : DailyGoalSource::defaults;
    co_return out;
}

QCoro::Task<Json> DailyGoalApi::today(QString day, int offsetMinutes) const {
    ApiRequestOptions options;
    options.silent = true;
    const QString path =
        QStringLiteral("/v1/goal/today?date=") + day + QStringLiteral("&tz=") + QString::number(offsetMinutes);
    const Json content = contentOf(co_await _api.get(path, options));
    const auto present = [&](const char *key) {
        const Json *e = goal_json::entry(content, key);
        return e && !e->is_null();
    };
    // Null counts as absent and one of the two keys is enough: {"date": null, "parts": []} passes,
    // {"date": null} throws.
    if (!content.is_object() || (!present("date") && !present("parts"))) throw ApiException(QStringLiteral("no data"));
    co_return content;
}

QCoro::Task<DailyGoals> DailyGoalApi::putGoals(DailyGoals goals) const {
    ApiRequestOptions options;
    options.method = QStringLiteral("PUT");
    options.body = goals.toRequest();
    options.silent = true;
    std::optional<ApiException> failure;
    Json reply;
    try {
        reply = co_await _api.get(QStringLiteral("/v1/goal"), options);
    } catch (const ApiException &e) {
        // Only a 400 is kept for translation after the handler; its details may be missing, in
        // which case the exception's message becomes the code.
        if (e.status() != 400) throw;
        failure = e;
    }
    if (failure) {
        const Json data = failure->data().value_or(Json::object());
        const QString error = goal_json::toText(goal_json::entry(data, "error"));
        const QString code = error.isEmpty() ? failure->message() : error;
        const Json *min = goal_json::entry(data, "min");
        // A non-null "min" wins over "max", so {"min": null, "max": 200} gives 200. A value that
        // is not a number leaves the limit empty.
        const Json *limitValue = min && !min->is_null() ? min : goal_json::entry(data, "max");
        std::optional<int> limit;
        if (limitValue && limitValue->is_number()) limit = goal_json::toInt(limitValue);
        const Json *goal = goal_json::entry(data, "goal");
        const std::string kind = goal && goal->is_string() ? goal->get<std::string>() : std::string();
        std::optional<DailyGoalKind> which;
        if (kind == "cards") which = DailyGoalKind::cards;
        if (kind == "minutes") which = DailyGoalKind::minutes;
        throw DailyGoalRejected(code, limit, which);
    }
    const Json content = contentOf(reply);
    const Json *stored = goal_json::entry(content, "goals");
    // A reply without a "goals" object still counts as success, and the caller's goals are
    // returned instead. They were taken by value, so they outlive the wait.
    if (stored && stored->is_object()) co_return DailyGoals::fromJson(stored, goal_json::entry(content, "goal"));
    co_return goals;
}

}  // namespace quillory
