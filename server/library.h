#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace qserver {

struct Services;
class Store;

// The ready-made decks users copy into their own: languages, categories and
// subjects in the order they were given, each subject with its decks.
namespace library {

// The stand-in's own catalogue (server/library/catalogue.json).
const std::string &builtInCatalogue();
// Replaces the whole catalogue with `catalogue`, in one transaction; throws
// std::runtime_error naming what is wrong with its shape.
void replace(Store &store, const nlohmann::json &catalogue);
// Loads the built-in catalogue when the store holds none.
void loadBuiltInIfEmpty(Store &store);

}  // namespace library
}  // namespace qserver
