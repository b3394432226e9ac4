#pragma once

#include <QString>
#include <memory>

#include "services/preferences.h"

namespace quillory::test {

// The preference file at `path`, read afresh as a start on it reads it: the
// static calls and the contexts made meanwhile use it while it lives (the
// newest owner alive wins).
class PreferenceFile : public PreferencesHold {
public:
    explicit PreferenceFile(const QString &path) : PreferencesHold(std::make_shared<Preferences>(path)) {}
};

}  // namespace quillory::test
