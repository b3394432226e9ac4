#pragma once

#include <QString>
#include <QStringList>

namespace quillory {

class Preferences;

class Preferences;

// The per-deck session switches kept on this device: each is a list of deck
// ids under its preference key, in the order the ids were added.
namespace TestSettingsKeys {
inline constexpr const char *kShuffleStudy = "shuffleStudyBoxes";
inline constexpr const char *kShuffleTest = "shuffleTestBoxes";
inline constexpr const char *kFlipStudy = "flipStudyBoxes";
inline constexpr const char *kFlipTest = "flipTestBoxes";
inline constexpr const char *kAllowAddCardsDuringTest = "allow_add_cards_during_test";
inline constexpr const char *kShowBackCardTts = "show_back_card_tts";
}  // namespace TestSettingsKeys

// Whether cards may be added while a test runs (false when unset).
bool getAllowAddCardsDuringTest(const Preferences &prefs);
// False when the write failed (the switch keeps its former position).
bool setAllowAddCardsDuringTest(Preferences &prefs, bool on);
// Whether the back of a card gets a pronunciation button (false when unset).
bool getShowBackCardTts(const Preferences &prefs);
bool setShowBackCardTts(Preferences &prefs, bool on);
// Whether the deck is in the list of its key (false when the key is absent).
bool getShuffleStudyEnabled(const Preferences &prefs, const QString &boxUgid);
bool getShuffleTestEnabled(const Preferences &prefs, const QString &boxUgid);
bool getFlipStudyEnabled(const Preferences &prefs, const QString &boxUgid);
bool getFlipTestEnabled(const Preferences &prefs, const QString &boxUgid);

// `list` with the deck switched on (appended unless already there) or off
// (its first occurrence removed); the other ids keep their order.
QStringList withDeckSwitched(QStringList list, const QString &boxUgid, bool on);

}  // namespace quillory
