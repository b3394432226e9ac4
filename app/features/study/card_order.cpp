/*
 * Puts a fetched deck into the order the session shows it in: flip first, then either an optional
 * shuffle or the merge with an earlier order. Cards are matched by their card_ugid string. Input
 * that is not an array gives an empty array.
 */
#include "features/study/card_order.h"

#include <QHash>
#include <QRandomGenerator>
#include <algorithm>

#include "features/study/parsed_card.h"

namespace quillory {

using nlohmann::ordered_json;

namespace {

QString ugidOf(const ordered_json &card) {
    const auto it = card.is_object() ? card.find("card_ugid") : card.end();
    return card.is_object() && it != card.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                                   : QString();
}

}  // namespace

ordered_json prepareCards(const ordered_json &cards, bool flip, const std::optional<QStringList> &previousOrder,
                          bool shuffle, QRandomGenerator *random) {
    std::vector<ordered_json> list;
    if (cards.is_array()) list.assign(cards.begin(), cards.end());
    if (flip)
        for (ordered_json &card : list)
            if (!ParsedCard::fromCard(card).isMcq()) card = flipCardRecord(card);

    // With a previous order, even an empty one, the shuffle flag has no effect.
    if (!previousOrder) {
        if (shuffle) {
            QRandomGenerator *source = random ? random : QRandomGenerator::global();
            // Each round fills the last open place with a card drawn from those up to and
            // including it.
            for (size_t i = list.size(); i > 1; --i) std::swap(list[i - 1], list[source->bounded(quint32(i))]);
        }
        return ordered_json(list);
    }

    QHash<QString, int> position;
    for (int i = 0; i < previousOrder->size(); ++i) position.insert(previousOrder->at(i), i);
    std::vector<ordered_json> known, fresh;
    // A previous order b, a and fetched cards a, c, b give b, a, c.
    for (ordered_json &card : list) (position.contains(ugidOf(card)) ? known : fresh).push_back(std::move(card));
    std::stable_sort(known.begin(), known.end(), [&](const ordered_json &a, const ordered_json &b) {
        return position.value(ugidOf(a)) < position.value(ugidOf(b));
    });
    ordered_json out = ordered_json::array();
    for (auto &card : known) out.push_back(std::move(card));
    for (auto &card : fresh) out.push_back(std::move(card));
    return out;
}

}  // namespace quillory
