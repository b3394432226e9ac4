#pragma once

#include <QStringList>
#include <QVariant>
#include <nlohmann/json.hpp>

#include "app/features/decks/ui/deck_ui_fixture.h"
#include "seed.h"
#include "services/database.service.h"
#include "services/sqlite/sqlite.h"
#include "support/app_test.h"

namespace quillory::test {

// One value from the app's local store.
inline QVariant scalar(const char *sql, const QVariantList &params = {}) {
    // Waits for the query to finish, so a test can use the value directly inside an expectation.
    return await(DatabaseService::instance().database())->scalar(sql, params);
}

// Keeps the order of the input, so the result can check sorting. A deck without an id gives an
// empty string instead of being skipped, and the lengths stay equal.
inline QStringList idsOf(const nlohmann::ordered_json &decks) {
    QStringList ids;
    for (const auto &d : decks) ids << QString::fromStdString(d.value("box_ugid", std::string()));
    return ids;
}

// The decks of the deck list pictures: three subjects, one deck in a folder
// of two, and an archived deck.
inline void seedLookDecks(qserver::Services &services) {
    // The creation times fall by one day from d-es to d-hi, which gives these three a definite
    // order by date. d-hi and d-old state only a card count, while the other two carry cards. The
    // Arabic title brings right-to-left text into the list.
    nlohmann::json decks = nlohmann::json::array({{{"box_ugid", "d-es"},
                                                   {"box_title", "Spanish verbs"},
                                                   {"box_image", "spanish"},
                                                   {"box_theme", "spanish"},
                                                   {"time_created", "2026-01-05T00:00:00Z"},
                                                   {"level", "Continue"},
                                                   {"folder_ugid", "f-lang"},
                                                   {"cards", cardsAt("d-es", {1, 3, 5, 6})}},
                                                  {{"box_ugid", "d-ma"},
                                                   {"box_title", "Geometry formulas"},
                                                   {"box_image", "math"},
                                                   {"box_theme", "math"},
                                                   {"time_created", "2026-01-04T00:00:00Z"},
                                                   {"level", "Study"},
                                                   {"cards", cardsAt("d-ma", {2, 2, 6})}},
                                                  {{"box_ugid", "d-hi"},
                                                   {"box_title", "تاريخ العالم"},
                                                   {"box_image", "history"},
                                                   {"box_theme", "history"},
                                                   {"time_created", "2026-01-03T00:00:00Z"},
                                                   {"level", "Start"},
                                                   {"card_count", 2}},
                                                  {{"box_ugid", "d-old"},
                                                   {"box_title", "Old chemistry"},
                                                   {"box_image", "chemistry"},
                                                   {"box_theme", "chemistry"},
                                                   {"archived", true},
                                                   {"card_count", 1}}});
    // d-es refers to f-lang by this id, so the two must match. No deck refers to f-exam, which
    // makes it the empty folder.
    nlohmann::json folders =
        nlohmann::json::array({{{"folder_ugid", "f-lang"}, {"folder_name", "Languages"}, {"folder_color", "#22c55e"}},
                               {{"folder_ugid", "f-exam"}, {"folder_name", "Exams"}, {"folder_color", "#ec4899"}}});
    // Decks and folders belong to the same account, so one session sees them all.
    qserver::applySeed(
        services, {{"accounts",
                    nlohmann::json::array({{{"email", "ada@example.com"}, {"decks", decks}, {"folders", folders}}})}});
}

}  // namespace quillory::test
