/*
 * Reads and writes the study and test switches in the preferences. Two are plain booleans; the
 * four per-deck ones are read by looking the deck id up in a string list. A per-deck change is
 * worked out by withDeckSwitched() on a copy of such a list, which the caller then has to store.
 */
#include "features/settings/test.settings.h"

#include "services/preferences.h"

namespace quillory {

namespace {

bool listed(const Preferences &prefs, const char *key, const QString &boxUgid) {
    return prefs.getStringList(QLatin1String(key)).contains(boxUgid);
}

}  // namespace

bool getAllowAddCardsDuringTest(const Preferences &prefs) {
    return prefs.getBool(QLatin1String(TestSettingsKeys::kAllowAddCardsDuringTest), false);
}

bool setAllowAddCardsDuringTest(Preferences &prefs, bool on) {
    return prefs.setBool(QLatin1String(TestSettingsKeys::kAllowAddCardsDuringTest), on);
}

bool getShowBackCardTts(const Preferences &prefs) {
    return prefs.getBool(QLatin1String(TestSettingsKeys::kShowBackCardTts), false);
}

bool setShowBackCardTts(Preferences &prefs, bool on) {
    return prefs.setBool(QLatin1String(TestSettingsKeys::kShowBackCardTts), on);
}

bool getShuffleStudyEnabled(const Preferences &prefs, const QString &boxUgid) {
    return listed(prefs, TestSettingsKeys::kShuffleStudy, boxUgid);
}

bool getShuffleTestEnabled(const Preferences &prefs, const QString &boxUgid) {
    return listed(prefs, TestSettingsKeys::kShuffleTest, boxUgid);
}

bool getFlipStudyEnabled(const Preferences &prefs, const QString &boxUgid) {
    return listed(prefs, TestSettingsKeys::kFlipStudy, boxUgid);
}

bool getFlipTestEnabled(const Preferences &prefs, const QString &boxUgid) {
    return listed(prefs, TestSettingsKeys::kFlipTest, boxUgid);
}

// The list comes by value, so the caller's own is untouched. From [a, b], switching c on gives [a,
// b, c], switching a on changes nothing, and switching a off gives [b].
QStringList withDeckSwitched(QStringList list, const QString &boxUgid, bool on) {
    if (on) {
        // Keeps an id from entering twice, since switching off takes out one occurrence only.
        if (!list.contains(boxUgid)) list.append(boxUgid);
    } else {
        list.removeOne(boxUgid);
    }
    return list;
}

}  // namespace quillory
