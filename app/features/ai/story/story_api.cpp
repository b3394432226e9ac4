/*
 * Builds the story requests and turns their replies into models. Each coroutine fills a JSON body
 * or a path, awaits the shared client and passes the reply to a static parser, which checks the
 * shape step by step and does not rely on it. Replies without a usable story or id become an
 * ApiException in generate() and save(), while a list that cannot be read is simply empty.
 */
#include "features/ai/story/story_api.h"

#include <QRegularExpression>
#include <QUrl>
#include <cmath>

#include "services/api.service.h"

namespace quillory {

namespace {

ApiRequestOptions silently(const char *method, std::optional<Json> body = std::nullopt) {
    ApiRequestOptions options;
    options.method = QString::fromLatin1(method);
    options.body = std::move(body);
    options.silent = true;
    return options;
}

// Ids go into the path as one segment: "a/b" becomes "a%2Fb" and adds no level.
QString encoded(const QString &id) {
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// The pointer leads into the given map, so that map must outlive it. A missing key and a value of
// another type both give null.
const Json *objectAt(const Json &map, const char *key) {
    if (!map.is_object()) return nullptr;
    const auto it = map.find(key);
    return it != map.end() && it->is_object() ? &*it : nullptr;
}

QString textOf(const Json &map, const char *key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return {};
    // Ids may come as numbers: 42 is read as "42".
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

}  // namespace

std::optional<Story> StoryApi::storyOfReply(const Json &reply) {
    const Json *data = objectAt(reply, "data");
    const Json *result = data ? objectAt(*data, "result") : nullptr;
    if (!result) return std::nullopt;
    Story story = Story::fromJson(*result);
    // A story of nothing but tags and blanks counts as no story.
    if (story.plainText().isEmpty()) return std::nullopt;
    return story;
}

// A story without a title is saved under the first eight words of its plain text, or fewer if it
// is shorter.
QString StoryApi::saveTitle(const Story &story) {
    if (story.title) return *story.title;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return story.plainText().split(blanks, Qt::SkipEmptyParts).mid(0, 8).join(QLatin1Char(' '));
}

QList<SavedStory> StoryApi::savedOfReply(const Json &reply) {
    QList<SavedStory> out;
    const Json *data = objectAt(reply, "data");
    if (!data) return out;
    const auto list = data->find("bookmarks");
    if (list == data->end() || !list->is_array()) return out;
    for (const Json &entry : *list) {
        if (!entry.is_object()) continue;
        // Only entries marked as a quiz are skipped here; one with no type at all is still read as
        // a story.
        if (const auto type = entry.find("resultType");
            type != entry.end() && type->is_string() && type->get<std::string>() == "quiz")
            continue;
        const Json *data = objectAt(entry, "storyData");
        if (!data) continue;
        SavedStory saved;
        saved.storyData = Story::fromJson(*data);
        if (saved.storyData.plainText().isEmpty()) continue;
        saved.bookmarkUgid = textOf(entry, "bookmarkUgid");
        // remove() addresses a saved story by this id, so an entry without one is left out.
        if (saved.bookmarkUgid.isEmpty()) continue;
        if (const auto d = entry.find("difficulty"); d != entry.end() && d->is_number()) {
            const double value = d->get<double>();
            // Fractions are cut, so 7.9 becomes 7. With no number in the reply the field keeps the
            // default of its type.
            saved.difficulty = std::isfinite(value) ? int(std::trunc(value)) : 5;
        }
        out << saved;
    }
    return out;
}

// The arguments are taken by value because the coroutine outlives the caller's expression;
// references could dangle once it suspends.
QCoro::Task<Story> StoryApi::generate(QString boxUgid, Json cards, int difficulty, QString locale) {
    Json body;
    body["boxUgid"] = boxUgid.toStdString();
    body["locale"] = locale.toStdString();
    body["cards"] = std::move(cards);
    body["difficulty"] = difficulty;
    // The client's get() serves all the requests here; the method in the options decides what is
    // sent.
    const Json reply = co_await _api.get(QStringLiteral("/v1/talkme/generate"), silently("POST", std::move(body)));
    std::optional<Story> story = storyOfReply(reply);
    if (!story) throw ApiException(QStringLiteral("Invalid AI response format"));
    co_return *story;
}

QCoro::Task<QString> StoryApi::save(QString boxUgid, int difficulty, Story story) {
    Json body;
    body["boxUgid"] = boxUgid.toStdString();
    body["storyTitle"] = saveTitle(story).toStdString();
    body["resultType"] = "story";
    body["storyData"] = story.toJson();
    body["difficulty"] = difficulty;
    const Json reply = co_await _api.get(QStringLiteral("/v1/talkme/bookmark"), silently("POST", std::move(body)));
    const Json *data = objectAt(reply, "data");
    const QString id = data ? textOf(*data, "bookmarkUgid") : QString();
    // A reply without an id is a failure even if the request itself went through, since the caller
    // is promised the new bookmark's id.
    if (id.isEmpty()) throw ApiException(QStringLiteral("Could not save"));
    co_return id;
}

QCoro::Task<QList<SavedStory>> StoryApi::listSaved(QString boxUgid) {
    co_return savedOfReply(
        co_await _api.get(QStringLiteral("/v1/talkme/bookmarks/") + encoded(boxUgid), silently("GET")));
}

QCoro::Task<void> StoryApi::remove(QString bookmarkUgid) {
    // The reply's body is not looked at; a failure shows only as the exception the client throws.
    co_await _api.get(QStringLiteral("/v1/talkme/bookmark/") + encoded(bookmarkUgid), silently("DELETE"));
}

}  // namespace quillory
