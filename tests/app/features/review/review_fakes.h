/*
 * Answers review requests from memory, so a screen can be tested without a server. A request is
 * logged first, then held while a closed gate matches its path, then failed if a flag asks for it,
 * and otherwise answered by the test's own function or a default week. Requests read the struct's
 * fields as they run, so a test can change them between calls or while one is held. The struct
 * must outlive the requests it hands out.
 */
#pragma once

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>

#include "features/common/day_keys.h"
#include "features/review/review.api.h"
#include "services/api.service.h"
#include "utils/async.h"

namespace quillory::test {

// The service as the screen sees it: canned replies per path, a log, and
// gates that hold a reply until opened.
struct FakeReview {
    QStringList log;
    QList<Json> bodies;
    Json week = Json::object();
    // A null result passes the request on to the default replies, so a test can script one path
    // and leave the rest.
    std::function<Json(const QString &path, const Json &body)> reply;
    QHash<QString, std::shared_ptr<AsyncEvent>> gates;  // by path prefix
    bool failSave = false;
    bool failWeek = false;
    Json stats;  // null: a plain week of 3 h 30 min

    Json bundle(const Json &review) const {
        Json days = Json::array();
        // The days get 0, 600, up to 3600 seconds. Their sum, 600 * 21, is the 12600 given as the
        // week's total, and the last day is the best one, so these numbers have to change
        // together.
        for (int i = 0; i < 7; ++i)
            days.push_back({{"date", days::addDays("2026-05-25", i).toStdString()}, {"focus_seconds", 600 * i}});
        if (!stats.is_null())
            return Json{{"data",
                         {{"week", review},
                          {"stats", stats},
                          {"previous", {{"focus_seconds", 6300}}},
                          {"ai", {{"limit", 5}, {"remaining", 4}}}}}};
        return Json{{"data",
                     {{"week", review},
                      {"stats",
                       {{"focus_seconds", 12600},
                        {"pomodoros", 5},
                        {"days", days},
                        {"best_day", "2026-05-31"},
                        {"tasks", {{"planned", 6}, {"done", 3}, {"left", 1}, {"skipped", 1}}},
                        {"goals", Json::array()}}},
                      {"previous", {{"focus_seconds", 6300}}},
                      {"ai", {{"limit", 5}, {"remaining", 4}}}}}};
    }

    ReviewApi::Request request() {
        return [this](QString path, QString method, std::optional<Json> body) -> QCoro::Task<Json> {
            log << method + " " + path;
            // A missing body is stored as null, which keeps the indexes of bodies and log in step.
            bodies << body.value_or(Json());
            for (auto it = gates.begin(); it != gates.end(); ++it)
                if (path.startsWith(it.key()) && !it.value()->isFired()) {
                    // The copy keeps the event alive through the wait even if the test drops it
                    // from the hash. The iterator may be stale afterwards, hence the break.
                    auto gate = it.value();
                    co_await waitForSignal(gate.get(), &AsyncEvent::fired, nullptr, std::chrono::milliseconds(-1));
                    break;
                }
            if (failWeek && path.startsWith("/v1/review/week?")) throw ApiException("No internet connection");
            // The path is compared whole, so decision and feedback posts, whose paths begin the
            // same way, still succeed.
            if (method == "POST" && path == "/v1/review/week" && failSave) throw ApiException("No internet connection");
            if (reply) {
                const Json answer = reply(path, body.value_or(Json()));
                if (!answer.is_null()) co_return answer;
            }
            if (path.startsWith("/v1/review/week?")) co_return bundle(week);
            co_return Json{{"data", {{"week", week}}}};
        };
    }
};

}  // namespace quillory::test
