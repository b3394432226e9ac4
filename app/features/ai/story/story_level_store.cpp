#include "features/ai/story/story_level_store.h"

#include "services/preferences.h"

namespace quillory {

int StoryLevelStore::read(const QString &boxUgid) const {
    const QString key = keyOf(boxUgid);
    if (!_preferences.contains(key)) return kDefaultStoryLevel;
    const qint64 level = _preferences.getInt(key, kDefaultStoryLevel);
    return level >= 0 && level < kStoryLevelCount ? int(level) : kDefaultStoryLevel;
}

void StoryLevelStore::write(const QString &boxUgid, int level) {
    // A store that cannot write keeps the choice for this visit only.
    _preferences.setInt(keyOf(boxUgid), level);
}

}  // namespace quillory
