/*
 * Stores a list of deck ids as JSON text and merges it with the decks at hand. `arrange` reads the
 * saved list and leaves the merging to `applyOrder`, which works on its arguments alone and does
 * not touch the preferences.
 */
#include "features/decks/box_order.service.h"

#include <QHash>
#include <algorithm>

#include "models/deck.model.h"
#include "services/preferences.h"

namespace quillory {

BoxOrderService::BoxOrderService(Preferences &preferences) : _preferences(preferences) {}

QStringList BoxOrderService::getOrder() const {
    const QString text = _preferences.getString(QString::fromLatin1(kPreferenceKey));
    if (text.isEmpty()) return {};
    // Parsing without exceptions turns damaged text into an empty list, which `arrange` treats as
    // no saved order.
    const Json parsed = Json::parse(text.toStdString(), nullptr, false);
    QStringList ids;
    if (parsed.is_discarded() || !parsed.is_array()) return ids;
    for (const Json &id : parsed)
        if (id.is_string()) ids.append(QString::fromStdString(id.get<std::string>()));
    return ids;
}

bool BoxOrderService::saveOrder(const QStringList &ids) {
    Json list = Json::array();
    for (const QString &id : ids) list.push_back(id.toStdString());
    return _preferences.setString(QString::fromLatin1(kPreferenceKey), QString::fromStdString(list.dump()));
}

BoxOrderService::Json BoxOrderService::applyOrder(const Json &decks, const QStringList &order) {
    if (order.isEmpty() || !decks.is_array()) return decks;
    QHash<QString, int> position;
    for (int i = 0; i < order.size(); ++i) position.insert(order[i], i);  // a repeated id keeps its last place
    Json fresh = Json::array();
    std::vector<std::pair<int, Json>> placed;
    for (const Json &d : decks) {
        // With order b, a and decks a, b, c, deck c is fresh and the result is c, b, a. Saved ids
        // without a deck leave no gap.
        const auto it = position.constFind(deck::boxUgid(d));
        if (it == position.constEnd())
            fresh.push_back(d);
        else
            placed.emplace_back(*it, d);
    }
    deck::sortByTimeCreatedDescending(fresh);
    // Stable, so decks sharing an id keep their incoming order.
    std::stable_sort(placed.begin(), placed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &[_, d] : placed) fresh.push_back(std::move(d));
    return fresh;
}

BoxOrderService::Json BoxOrderService::arrange(const Json &decks) const {
    const QStringList order = getOrder();
    // Checked here because `applyOrder` returns the decks unsorted for an empty order.
    if (!order.isEmpty()) return applyOrder(decks, order);
    Json sorted = decks;
    deck::sortByTimeCreatedDescending(sorted);
    return sorted;
}

}  // namespace quillory
