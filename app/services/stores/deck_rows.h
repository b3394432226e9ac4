#pragma once

#include <nlohmann/json_fwd.hpp>

namespace quillory::deck_rows {

// True when the two decks would be stored as the same row: writing one over
// the other changes nothing.
bool sameRow(const nlohmann::ordered_json &a, const nlohmann::ordered_json &b);

}  // namespace quillory::deck_rows
