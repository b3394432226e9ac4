/*
 * Sends the weekly review's calls to the service and turns the replies into model types. A method
 * builds a query or a JSON body, awaits the request function, unwraps the reply's data object and
 * hands it to the model's readers. The plain calls let errors reach the awaiting caller, while the
 * coach and plan suggestion calls fold service errors and bad replies into a result variant. The
 * methods are coroutines that work on their own copy of the request function, so they change no
 * shared state and need no order among themselves.
 */
#include "features/review/review.api.h"

#include <QDebug>
#include <QUrlQuery>

#include "features/common/sync_errors.h"
#include "services/api.service.h"
#include "utils/async.h"

namespace quillory {

namespace review_api {

using namespace review_read;

// Items keep their order and are encoded by QUrlQuery; a last item of weeks and 26 ends the path
// in "&weeks=26". The question mark is added even for an empty list, so `path` must not carry a
// query already.
QString withQuery(const QString &path, const QList<QPair<QString, QString>> &items) {
    QUrlQuery query;
    for (const auto &[key, value] : items) query.addQueryItem(key, value);
    return path + QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
}

// Starts from an explicit array because a default Json is null: an empty list goes out as [], not
// null. Order, duplicates and blank lines are kept.
Json stringList(const QStringList &lines) {
    Json out = Json::array();
    for (const QString &line : lines) out.push_back(line.toStdString());
    return out;
}

// The reply's data object, else a format error.
Json dataOf(const Json &reply) {
    // A reference into `reply`; returning by value copies it, so the result outlives the reply.
    const Json &data = member(reply, "data");
    if (!data.is_object()) throw ReviewFormatError("no data");
    return data;
}

// The review under `week`: a map, or absent for an empty review.
WeekReview reviewOf(const Json &data) {
    const Json &week = member(data, "week");
    // Null passes because member() also yields it for an absent key, and map() then makes it an
    // empty object. A string or a list throws instead of being taken for an empty review.
    if (!week.is_null() && !week.is_object()) throw ReviewFormatError("not an object: week");
    return WeekReview::read(map(week));
}

// Falls back to one shared empty object, so the catch handlers can look up members without
// checking first that the error carried an object.
const Json &errorData(const ApiException &error) {
    static const Json empty = Json::object();
    return error.data() && error.data()->is_object() ? *error.data() : empty;
}

// Must not throw: it is called inside catch handlers, where a new exception would bypass the
// sibling catch (...) and escape the call. A failure to classify counts as not offline.
bool isOffline(std::exception_ptr error) {
    try {
        return classifySyncError(error) == SyncErrorKind::offline;
    } catch (...) {
        return false;
    }
}

// Keeps "no usage sent" apart from a usage full of defaults, which PlanUsage::read would give for
// an empty object.
std::optional<PlanUsage> usageOf(const Json &value) {
    if (!value.is_object()) return std::nullopt;
    return PlanUsage::read(value);
}

}  // namespace review_api

using namespace review_api;

ReviewApi::ReviewApi(Request request) : _request(std::move(request)) {}

QCoro::Task<WeekBundle> ReviewApi::week(QString start, QString today) const {
    // The call may stay suspended longer than this object lives. The copy is made before the first
    // co_await and lives in the coroutine's frame, like the by-value parameters, so nothing
    // touches `this` after resuming. The other methods keep the same rule.
    const Request request = _request;
    QList<QPair<QString, QString>> keys;
    keys.append(qMakePair(QStringLiteral("start"), start));
    keys.append(qMakePair(QStringLiteral("today"), today));
    const QString path = withQuery(QStringLiteral("/v1/review/week"), keys);
    const Json reply = co_await request(path, QStringLiteral("GET"), std::nullopt);
    co_return WeekBundle::read(dataOf(reply));
}

// Both lists have the same type and the negatives come first, so swapped arguments would compile
// unnoticed.
QCoro::Task<WeekReview> ReviewApi::save(QString start, QStringList negatives, QStringList positives,
                                        QString today) const {
    Json body = Json::object();
    body["start"] = start.toStdString();
    body["today"] = today.toStdString();
    body["positives"] = stringList(positives);
    body["negatives"] = stringList(negatives);
    const Request request = _request;
    Json reply;
    std::optional<WeekReview> locked;
    try {
        reply = co_await request(QStringLiteral("/v1/review/week"), QStringLiteral("POST"), std::move(body));
    } catch (const ApiException &error) {
        const Json &data = errorData(error);
        const Json &week = member(data, "week");
        // Only a 409 that has the code "locked" and a week object counts as an answer; any other
        // error is rethrown unchanged. A missing code reads as null, which does not equal the
        // string.
        if (error.status() != 409 || member(data, "code") != "locked" || !week.is_object()) throw;
        locked = WeekReview::read(week);
    }
    if (locked) co_return *locked;
    // Unlike the locked case, an accepted save may come back without a week and then gives an
    // empty review.
    co_return reviewOf(dataOf(reply));
}

QCoro::Task<WeekReview> ReviewApi::saveDecision(QString start, QString decision, QString today) const {
    Json body = Json::object();
    body["start"] = start.toStdString();
    body["today"] = today.toStdString();
    const QString text = decision.trimmed();
    // A text of blanks trims to nothing and is sent as null, while "  rest " is sent as "rest".
    body["decision"] = text.isEmpty() ? Json(nullptr) : Json(text.toStdString());
    const Request request = _request;
    const Json reply =
        co_await request(QStringLiteral("/v1/review/week/decision"), QStringLiteral("POST"), std::move(body));
    co_return reviewOf(dataOf(reply));
}

QCoro::Task<std::optional<WeekDecision>> ReviewApi::decision(QString start, QString today) const {
    const Request request = _request;
    QList<QPair<QString, QString>> keys;
    keys.append(qMakePair(QStringLiteral("start"), start));
    keys.append(qMakePair(QStringLiteral("today"), today));
    const QString path = withQuery(QStringLiteral("/v1/review/decision"), keys);
    const Json reply = co_await request(path, QStringLiteral("GET"), std::nullopt);
    // The temporary from dataOf lives until this statement ends, so the member reference is still
    // valid while fromJson reads it. An unusable decision gives none; a reply without data throws.
    co_return WeekDecision::fromJson(member(dataOf(reply), "decision"));
}

QCoro::Task<void> ReviewApi::hideDecision(QString start, QString today) const {
    Json body = Json::object();
    body["start"] = start.toStdString();
    body["today"] = today.toStdString();
    // Goes to the same path as saveDecision but sends no `decision` key, only the flag.
    body["hidden"] = true;
    const Request request = _request;
    co_await request(QStringLiteral("/v1/review/week/decision"), QStringLiteral("POST"), std::move(body));
}

QCoro::Task<QList<ReviewHistoryWeek>> ReviewApi::history(QString start, QString today, int weeks) const {
    const Request request = _request;
    QList<QPair<QString, QString>> keys;
    keys.append(qMakePair(QStringLiteral("start"), start));
    keys.append(qMakePair(QStringLiteral("today"), today));
    keys.append(qMakePair(QStringLiteral("weeks"), QString::number(weeks)));
    const QString path = withQuery(QStringLiteral("/v1/review/history"), keys);
    const Json reply = co_await request(path, QStringLiteral("GET"), std::nullopt);
    // Needs a name: `rows` refers into it and is used until the loop ends.
    const Json data = dataOf(reply);
    const Json &rows = member(data, "weeks");
    // An absent list gives an empty history, any other type throws, and single rows that are not
    // objects are skipped below.
    if (!rows.is_null() && !rows.is_array()) throw ReviewFormatError("not a list: weeks");
    QList<ReviewHistoryWeek> out;
    if (rows.is_array())
        for (const Json &row : rows)
            if (row.is_object()) out << ReviewHistoryWeek::read(row);
    co_return out;
}

QCoro::Task<CoachResult> ReviewApi::feedback(QString start, QString lang, QStringList negatives, QStringList positives,
                                             QString today) const {
    Json body = Json::object();
    body["start"] = start.toStdString();
    body["today"] = today.toStdString();
    body["lang"] = lang.toStdString();
    body["positives"] = stringList(positives);
    body["negatives"] = stringList(negatives);
    const Request request = _request;
    // Carries a failure out of the catch (...) block, so that logging and the final result come
    // after the handler has ended.
    std::exception_ptr failure;
    try {
        const Json reply =
            co_await request(QStringLiteral("/v1/review/week/feedback"), QStringLiteral("POST"), std::move(body));
        const Json data = dataOf(reply);
        const Json &week = member(data, "week");
        // Stricter than reviewOf: an answer without a week is a format error, which the catch
        // (...) below turns into CoachFailed.
        if (!week.is_object()) throw ReviewFormatError("not an object: week");
        const Json &ai = member(data, "ai");
        if (!ai.is_null() && !ai.is_object()) throw ReviewFormatError("not an object: ai");
        CoachResult answered = CoachAnswered{WeekReview::read(week), CoachUsage::read(map(ai))};
        co_return answered;
    } catch (const ApiException &error) {
        const Json &data = errorData(error);
        const Json &ai = member(data, "ai");
        const std::optional<CoachUsage> usage =
            ai.is_object() ? std::optional<CoachUsage>(CoachUsage::read(ai)) : std::nullopt;
        const std::optional<int> status = error.status();
        if (status == 429) {
            CoachUsage limited = usage.value_or(CoachUsage{5, 0, timestamp(member(data, "resets_at"))});
            co_return CoachResult(CoachLimited{limited});
        }
        if (status == 409) {
            const Json &week = member(data, "week");
            // A 409 has two meanings: with the code "answered" and a week, the stored review is
            // returned; without either of them, the coach is reported busy.
            if (member(data, "code") == "answered" && week.is_object())
                co_return CoachResult(CoachAnsweredBefore{WeekReview::read(week)});
            co_return CoachResult(CoachBusy{});
        }
        if (status == 422) co_return CoachResult(CoachUnusable{usage});
        // Any other status means the service did reply, so this is not offline. Only an error
        // without a status is classified.
        if (status) co_return CoachResult(CoachFailed{false});
        co_return CoachResult(CoachFailed{isOffline(std::current_exception())});
    } catch (...) {
        failure = std::current_exception();
    }
    qDebug().noquote() << QStringLiteral("[Review] coach failed: ") + errorText(failure);
    co_return CoachResult(CoachFailed{isOffline(failure)});
}

QCoro::Task<PlanSuggestResult> ReviewApi::suggestPlan(QString start, QString lang, QString reviewStart,
                                                      QString today) const {
    Json body = Json::object();
    body["start"] = start.toStdString();
    body["review_start"] = reviewStart.toStdString();
    body["today"] = today.toStdString();
    body["lang"] = lang.toStdString();
    const Request request = _request;
    std::exception_ptr failure;
    try {
        const Json reply =
            co_await request(QStringLiteral("/v1/review/plan/suggest"), QStringLiteral("POST"), std::move(body));
        const Json data = dataOf(reply);
        const Json &plan = member(data, "plan");
        const std::optional<PlanUsage> usage = usageOf(member(data, "usage"));
        // A reply without a plan object is an unusable suggestion, not a failure, and still passes
        // on the usage it brought.
        if (!plan.is_object()) co_return PlanSuggestResult(PlanUnusable{usage});
        co_return PlanSuggestResult(PlanSuggested{WeekPlanAi::read(plan), usage});
    } catch (const ApiException &error) {
        const Json &data = errorData(error);
        const std::optional<PlanUsage> usage = usageOf(member(data, "usage"));
        const std::optional<int> status = error.status();
        if (status == 429) {
            const std::optional<QDateTime> resets = timestamp(member(data, "resets_at"));
            // Positional, in the order used, limit, left, reset time: 5 used of 5 with 0 left, for
            // an error without a usage.
            PlanUsage limited = usage.value_or(PlanUsage{5, 5, 0, resets});
            // The 429 outweighs the figures sent: a usage of limit 5 and used 3 would read as 2
            // left, yet is reported as 0.
            limited.left = 0;
            // A reset time inside the usage wins over the one at the top level.
            if (!limited.resetsAt) limited.resetsAt = resets;
            co_return PlanSuggestResult(PlanLimited{limited});
        }
        if (status == 409) co_return PlanSuggestResult(PlanBusy{});
        if (status == 422) co_return PlanSuggestResult(PlanUnusable{usage});
        if (status) co_return PlanSuggestResult(PlanFailed{false});
        co_return PlanSuggestResult(PlanFailed{isOffline(std::current_exception())});
    } catch (...) {
        // Reached by what is not an ApiException, such as a ReviewFormatError from dataOf.
        failure = std::current_exception();
    }
    qDebug().noquote() << QStringLiteral("[Review] plan suggestion failed: ") + errorText(failure);
    co_return PlanSuggestResult(PlanFailed{isOffline(failure)});
}

QCoro::Task<PlanUsage> ReviewApi::planUsage() const {
    const Request request = _request;
    const Json reply = co_await request(QStringLiteral("/v1/review/plan/usage"), QStringLiteral("GET"), std::nullopt);
    const Json data = dataOf(reply);
    const Json &usage = member(data, "usage");
    // Here the usage is the whole answer, so its absence throws, where suggestPlan merely leaves
    // it out.
    if (!usage.is_object()) throw ReviewFormatError("no usage");
    co_return PlanUsage::read(usage);
}

}  // namespace quillory
