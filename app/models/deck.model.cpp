/*
 * Reads decks straight from their JSON, with no record type in between. Field access goes through
 * one tolerant text reader, apart from the progress figures, which need numbers. Input of the
 * wrong shape gives an empty or zero result instead of an exception, so callers can pass a
 * response on unchecked.
 */
#include "models/deck.model.h"

#include <algorithm>

namespace quillory::deck {

QString text(const Json &deck, const char *key) {
    if (!deck.is_object()) return {};
    const auto it = deck.find(key);
    if (it == deck.end()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    if (it->is_number() || it->is_boolean()) return QString::fromStdString(it->dump());
    return {};
}

QString boxUgid(const Json &deck) {
    return text(deck, "box_ugid");
}

// Numbers count as text here, so a numeric box_ugid of 42 passes as "42".
bool isValid(const Json &deck) {
    return !text(deck, "box_title").isEmpty() && !text(deck, "box_image").isEmpty() && !boxUgid(deck).isEmpty();
}

Json validOnly(const Json &decks) {
    Json out = Json::array();
    if (!decks.is_array()) return out;
    for (const Json &d : decks)
        if (isValid(d)) out.push_back(d);
    return out;
}

// Decks are not filtered by validity, and one without box_theme adds an empty subject.
QStringList categoriesOf(const Json &decks) {
    QStringList categories = {QStringLiteral("Archive"), QStringLiteral("All")};
    if (!decks.is_array()) return categories;
    QStringList subjects;
    for (const Json &d : decks) {
        const QString subject = text(d, "box_theme");
        if (!subjects.contains(subject)) subjects.append(subject);
    }
    return categories + subjects;
}

double listProgress(const Json &deck) {
    const auto number = [](const Json &object, const char *key) {
        if (!object.is_object()) return 0.0;
        const auto it = object.find(key);
        return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
    };
    const double total = number(deck, "total_cards_count");
    if (total == 0) return 0;
    // The contains test must come first, as operator[] on a const object requires the key to
    // exist.
    const Json &sections = deck.is_object() && deck.contains("sections") ? deck["sections"] : Json();
    const double weighted = number(sections, "section_2") + 2 * number(sections, "section_3") +
                            3 * number(sections, "section_4") + 4 * number(sections, "section_5");
    // With 10 cards split 2, 3, 1 and 4 over sections 2 to 5, weighted is 2 + 6 + 3 + 16 = 27 and
    // the result 27 / 50 * 100 = 54. All ten in section_5 give 80.
    return weighted / (5 * total) * 100;
}

// Text order matches time order only while the values share one format. Decks with equal times
// keep their relative order, and those without a time end up last.
void sortByTimeCreatedDescending(Json &decks) {
    if (!decks.is_array()) return;
    std::stable_sort(decks.begin(), decks.end(),
                     [](const Json &a, const Json &b) { return text(a, "time_created") > text(b, "time_created"); });
}

}  // namespace quillory::deck
