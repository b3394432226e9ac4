#pragma once

#include <QStringList>
#include <nlohmann/json.hpp>

namespace quillory {

class Preferences;

// The user's own order of the decks, kept under `custom_box_order` as the
// JSON text of a list of deck ids, first deck first.
class BoxOrderService {
public:
    using Json = nlohmann::ordered_json;
    static constexpr const char *kPreferenceKey = "custom_box_order";

    explicit BoxOrderService(Preferences &preferences);

    // The saved ids; empty when none are saved or the text is not a JSON
    // list. Elements that are not texts are skipped.
    QStringList getOrder() const;
    bool saveOrder(const QStringList &ids);

    // Decks not in the order first, newest first; then the others in their
    // saved places. An empty order gives the list back as it is.
    static Json applyOrder(const Json &decks, const QStringList &order);
    // The saved order when there is one, else newest first.
    Json arrange(const Json &decks) const;

private:
    Preferences &_preferences;
};

}  // namespace quillory
