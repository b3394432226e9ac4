#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "features/ai/story/story_models.h"

namespace quillory {

class ApiClient;

// The four story requests, all silent: failures reach the caller as the
// client's ApiException.
class StoryApi {
public:
    explicit StoryApi(ApiClient &api) : _api(api) {}

    QCoro::Task<Story> generate(QString boxUgid, nlohmann::ordered_json cards, int difficulty, QString locale);
    // Gives the new bookmark's id.
    QCoro::Task<QString> save(QString boxUgid, int difficulty, Story story);
    QCoro::Task<QList<SavedStory>> listSaved(QString boxUgid);
    QCoro::Task<void> remove(QString bookmarkUgid);

    // The pieces the requests are made of.
    static QString saveTitle(const Story &story);
    static std::optional<Story> storyOfReply(const nlohmann::ordered_json &reply);
    static QList<SavedStory> savedOfReply(const nlohmann::ordered_json &reply);

private:
    ApiClient &_api;
};

}  // namespace quillory
