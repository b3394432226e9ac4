#include "features/settings/test.settings.h"

#include "services/preferences.h"

namespace quillory {

namespace {

bool listed(const char *key, const QString &boxUgid) {
    return Preferences::instance().getStringList(QLatin1String(key)).contains(boxUgid);
}

}  // namespace

bool getAllowAddCardsDuringTest() {
    return Preferences::instance().getBool(QLatin1String(TestSettingsKeys::kAllowAddCardsDuringTest), false);
}

bool setAllowAddCardsDuringTest(bool on) {
    return Preferences::instance().setBool(QLatin1String(TestSettingsKeys::kAllowAddCardsDuringTest), on);
}

bool getShowBackCardTts() {
    return Preferences::instance().getBool(QLatin1String(TestSettingsKeys::kShowBackCardTts), false);
}

bool setShowBackCardTts(bool on) {
    return Preferences::instance().setBool(QLatin1String(TestSettingsKeys::kShowBackCardTts), on);
}

bool getShuffleStudyEnabled(const QString &boxUgid) {
    return listed(TestSettingsKeys::kShuffleStudy, boxUgid);
}

bool getShuffleTestEnabled(const QString &boxUgid) {
    return listed(TestSettingsKeys::kShuffleTest, boxUgid);
}

bool getFlipStudyEnabled(const QString &boxUgid) {
    return listed(TestSettingsKeys::kFlipStudy, boxUgid);
}

bool getFlipTestEnabled(const QString &boxUgid) {
    return listed(TestSettingsKeys::kFlipTest, boxUgid);
}

QStringList withDeckSwitched(QStringList list, const QString &boxUgid, bool on) {
    if (on) {
        if (!list.contains(boxUgid)) list.append(boxUgid);
    } else {
        list.removeOne(boxUgid);
    }
    return list;
}

}  // namespace quillory
