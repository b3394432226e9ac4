#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

namespace quillory {

// A deck ("box") travels as one JSON object in the server's own shape, from
// the server lists and from the local tables `box` and `archived_box` alike;
// these read it.
namespace deck {

using Json = nlohmann::ordered_json;

// The value's text form: a text as it is, a number or a boolean as written;
// "" when missing, null or a list or object.
QString text(const Json &deck, const char *key);
QString boxUgid(const Json &deck);

// Shown, stored and offered only with a title, a picture and an id.
bool isValid(const Json &deck);
// The valid decks of a list, in its order; anything but a list gives [].
Json validOnly(const Json &decks);

// "Archive", "All", then each distinct subject of the decks, first
// appearance first.
QStringList categoriesOf(const Json &decks);

// The list tiles' progress: positions 2 to 5 weighted 1 to 4 over five per
// card; missing or non-numeric counts count 0, a total of 0 gives 0.
double listProgress(const Json &deck);

// Newest first by `time_created` compared as text; missing counts as "".
void sortByTimeCreatedDescending(Json &decks);

}  // namespace deck
}  // namespace quillory
