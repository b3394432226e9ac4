#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace qserver {

struct Services;

// Puts accounts with their deck folders, decks and cards in place:
//   {"accounts": [{"email", "folders": [...], "decks": [{deck keys,
//     "time_created"?, "archived"?, "level"?, "cards": [...] or "card_count": N}],
//     "todos": [todo rows], "todo_lists": [list rows]}]}
// Deck and card values are stored as given. Each account is the one a
// development sign-in with that e-mail reaches. A deck or folder that exists
// already is replaced. Throws std::runtime_error naming what is wrong.
void applySeed(Services &services, const nlohmann::json &seed);
void applySeedFile(Services &services, const std::string &path);

}  // namespace qserver
