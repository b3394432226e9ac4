#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace qserver {

struct Services;
class Store;

// Decks and their cards as the app sees them. A deck's counts, sections and
// level are worked out from its cards when it is read; its `last_update`
// moves on with every change to the deck or its cards.
namespace decks {

inline constexpr const char *kStart = "Start";
inline constexpr const char *kStudy = "Study";
inline constexpr const char *kContinue = "Continue";
inline constexpr const char *kUpdate = "Update";
inline constexpr std::int64_t kDefaultBalance = 15;

// ISO 8601 in UTC with milliseconds and "Z".
std::string isoUtcMillis(std::int64_t ms);
// Seconds since the epoch of an ISO 8601 date-time (UTC unless it names an
// offset); nothing for other text.
std::optional<std::int64_t> parseIsoTime(const std::string &text);
// Hours between tests of a stored interval value; below 1 means 24.
double intervalHours(const nlohmann::json &value);

// The account's decks (archived or not), oldest first.
nlohmann::json list(Services &services, const std::string &account, bool archived);
// One of the account's decks, archived or not; nothing for any other id.
std::optional<nlohmann::json> find(Services &services, const std::string &account, const std::string &boxUgid);
bool owns(Store &store, const std::string &account, const std::string &boxUgid);

// The deck's cards in the order they were added.
nlohmann::json cards(Store &store, const std::string &boxUgid);
// The deck's live cards, by position, for a study run; opens nothing.
nlohmann::json studyCards(Store &store, const std::string &boxUgid);
// The open test's unanswered cards. With no test open, a deck that is due
// gets one with its cards at the test positions; otherwise [].
nlohmann::json testCards(Services &services, const std::string &account, const std::string &boxUgid);
// Records the first answer of a card of the open test; a repeat changes
// nothing. False when the card is not in the deck's open test.
bool recordAnswer(Services &services, const std::string &boxUgid, const std::string &cardUgid, bool know, bool night);
// Moves the answered cards (missed: back to 1, known: one up, at most 6),
// closes the test and gives the report; with no test open, the report says so.
nlohmann::json finishTest(Services &services, const std::string &boxUgid);

// Moves the deck's change stamp on: later than the last one, never earlier
// than now.
void touch(Services &services, const std::string &boxUgid);

// A card map into the deck's rows; values are taken leniently.
void insertCard(Store &store, const std::string &boxUgid, const nlohmann::json &card);

}  // namespace decks
}  // namespace qserver
