#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace qserver {

struct Services;

// Puts accounts with their deck folders, decks and cards in place:
//   {"accounts": [{"email", "username"?, "ai_usage": [{"at", "units"}], "folders": [...], "decks": [{deck keys,
//     "time_created"?, "archived"?, "level"?, "cards": [...] or "card_count": N}],
//     "todos": [todo rows], "todo_lists": [list rows],
//     "calendar_subscriptions": [{"url", "color"}], "week_decisions": [{"week_start", "text"}],
//     "week_reviews": [{"week_start", "positives", "negatives", "feedback"?, "feedback_lang"?, "decision"?}],
//     "review_usage": [{"kind": "coach" or "plan", "at"}], "home_layout": {"v", "items"}}],
//   "calendar_feeds": [{"url", "file"}]}
// The held calendar feeds are files relative to `baseDir` (the seed file's
// folder), read anew at each add and refresh; a subscription or decision
// that exists already is kept as it is, and review uses are
// added only to an account that has none.
// Deck and card values are stored as given. Each account is the one a
// development sign-in with that e-mail reaches. A deck or folder that exists
// already is replaced. Throws std::runtime_error naming what is wrong.
void applySeed(Services &services, const nlohmann::json &seed, const std::string &baseDir = ".");
void applySeedFile(Services &services, const std::string &path);

}  // namespace qserver
