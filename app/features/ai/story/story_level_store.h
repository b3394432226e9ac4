#pragma once

#include <QString>

#include "features/ai/story/story_models.h"

namespace quillory {

class Preferences;

// The stored level choice of each deck ("story_level_" + the deck's id).
class StoryLevelStore {
public:
    explicit StoryLevelStore(Preferences &preferences) : _preferences(preferences) {}
    // 0 to 4; kDefaultStoryLevel when unset, out of range or unreadable.
    int read(const QString &boxUgid) const;
    void write(const QString &boxUgid, int level);

    static QString keyOf(const QString &boxUgid) { return QStringLiteral("story_level_") + boxUgid; }

private:
    Preferences &_preferences;
};

}  // namespace quillory
