/*
 * Converts labels to and from JSON and provides the list operations on them: sorting, finding,
 * matching and choosing a colour. Text and times are cleaned both on reading and on writing,
 * because the fields are public and copyWith stores what it is given. The list functions work on
 * the caller's list without changing it and return copies.
 */
#include "features/focus/focus_label.model.h"

#include <algorithm>

namespace quillory {

using namespace focus_json;

namespace {

// Blank text counts as no text, so a colour or emoji of spaces is written as null.
std::optional<QString> cleanText(const std::optional<QString> &text, int maxUnits) {
    if (!text) return std::nullopt;
    const QString cut = truncateUnits(text->trimmed(), maxUnits);
    if (cut.isEmpty()) return std::nullopt;
    return cut;
}

}  // namespace

std::optional<QString> FocusLabel::_optText(const Json *value, int maxUnits) {
    if (!value || value->is_null()) return std::nullopt;
    return cleanText(textOf(*value), maxUnits);
}

// Missing, unreadable and negative times all become 0, the value that means never used.
qint64 FocusLabel::_ms(const Json *value) {
    const std::optional<qint64> n = value ? lenientInteger(*value) : std::nullopt;
    return n ? std::max<qint64>(*n, 0) : 0;
}

// Never rejects its input: a value that is not an object has no members, so it gives a label with
// an empty id, the name "?" and zero times.
FocusLabel FocusLabel::fromJson(const Json &map) {
    FocusLabel l;
    l.labelUgid = optTextOf(map, "label_ugid").value_or(QString());
    l.name = sanitizeLabelName(optTextOf(map, "name")).value_or(QStringLiteral("?"));
    l.color = _optText(member(map, "color"), 20);
    l.emoji = _optText(member(map, "emoji"), 16);
    l.lastUsedAtMs = _ms(member(map, "last_used_at_ms"));
    l.clientUpdatedAtMs = _ms(member(map, "client_updated_at_ms"));
    return l;
}

Json FocusLabel::toJson() const {
    Json out = Json::object();
    out["label_ugid"] = utf8(labelUgid);
    out["name"] = utf8(sanitizeLabelName(name).value_or(QStringLiteral("?")));
    out["color"] = optionalText(cleanText(color, 20));
    out["emoji"] = optionalText(cleanText(emoji, 16));
    out["last_used_at_ms"] = std::max<qint64>(lastUsedAtMs, 0);
    out["client_updated_at_ms"] = std::max<qint64>(clientUpdatedAtMs, 0);
    return out;
}

// An empty optional means leave the field alone, which is why a colour can be replaced but not
// removed. Names are not sanitized here; toJson does that.
FocusLabel FocusLabel::copyWith(const FocusLabelChanges &c) const {
    FocusLabel l = *this;
    if (c.name) l.name = *c.name;
    if (c.color) l.color = c.color;
    if (c.lastUsedAtMs) l.lastUsedAtMs = *c.lastUsedAtMs;
    if (c.clientUpdatedAtMs) l.clientUpdatedAtMs = *c.clientUpdatedAtMs;
    return l;
}

QString FocusLabel::toString() const {
    // The texts go in through one arg call, which replaces all places in a single pass; with
    // chained calls a name containing "%3" would be filled in itself.
    return QStringLiteral("FocusLabel(%1, %2, %3, used=%4, updated=%5)")
        .arg(labelUgid, name, color.value_or(QStringLiteral("-")), QString::number(lastUsedAtMs),
             QString::number(clientUpdatedAtMs));
}

size_t qHash(const FocusLabel &l, size_t seed) noexcept {
    using focus_hash::mix;
    using focus_hash::of;
    size_t h = seed;
    h = mix(h, of(l.labelUgid));
    h = mix(h, of(l.name));
    h = mix(h, of(l.color));
    h = mix(h, of(l.emoji));
    h = mix(h, of(l.lastUsedAtMs));
    h = mix(h, of(l.clientUpdatedAtMs));
    return h;
}

// Entries must stay in upper case, since nextFocusLabelColor compares them with upper-cased label
// colours, and the list must not be empty. Their order decides ties.
const QStringList &focusLabelPalette() {
    static const QStringList palette{
        QStringLiteral("#F4674F"), QStringLiteral("#F59E0B"), QStringLiteral("#10B981"), QStringLiteral("#14B8A6"),
        QStringLiteral("#0EA5E9"), QStringLiteral("#6366F1"), QStringLiteral("#A855F7"), QStringLiteral("#EC4899"),
    };
    return palette;
}

std::optional<QString> sanitizeLabelName(const std::optional<QString> &name) {
    // The second trim is for the cut: a name with a space as its 120th unit would otherwise end in
    // that space.
    const QString cut = truncateUnits(name.value_or(QString()).trimmed(), 120).trimmed();
    if (cut.isEmpty()) return std::nullopt;
    return cut;
}

QList<FocusLabel> sortFocusLabels(const QList<FocusLabel> &labels) {
    QList<FocusLabel> sorted = labels;
    // Ids settle what time and name leave equal, so labels with distinct ids come out in the same
    // order whatever order they arrived in. A label never used has time 0 and follows those with a
    // positive time.
    std::stable_sort(sorted.begin(), sorted.end(), [](const FocusLabel &a, const FocusLabel &b) {
        if (a.lastUsedAtMs != b.lastUsedAtMs) return a.lastUsedAtMs > b.lastUsedAtMs;
        const int byName = a.name.toLower().compare(b.name.toLower());
        if (byName != 0) return byName < 0;
        return a.labelUgid < b.labelUgid;
    });
    return sorted;
}

std::optional<FocusLabel> findFocusLabelByName(const QList<FocusLabel> &labels, const QString &name) {
    const QString query = name.trimmed().toLower();
    // A blank query finds nothing here, whereas matchFocusLabels answers one with the whole list.
    if (query.isEmpty()) return std::nullopt;
    for (const FocusLabel &l : labels)
        if (l.name.trimmed().toLower() == query) return l;
    return std::nullopt;
}

QList<FocusLabel> matchFocusLabels(const QList<FocusLabel> &labels, const QString &query) {
    const QList<FocusLabel> sorted = sortFocusLabels(labels);
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return sorted;
    // Both lists are filled in sorted order and keep it. For "art", "Artwork" comes before "Start"
    // even when "Start" was used more recently.
    QList<FocusLabel> starts, contains;
    for (const FocusLabel &l : sorted) {
        const QString n = l.name.toLower();
        if (n.startsWith(q))
            starts << l;
        else if (n.contains(q))
            contains << l;
    }
    return starts + contains;
}

QString nextFocusLabelColor(const QList<FocusLabel> &labels) {
    const QStringList &palette = focusLabelPalette();
    QList<int> counts(palette.size(), 0);
    for (const FocusLabel &l : labels) {
        if (!l.color) continue;
        const int at = palette.indexOf(l.color->toUpper());
        // A colour outside the palette has index -1 and is not counted.
        if (at >= 0) ++counts[at];
    }
    // min_element returns the first of equal counts. With no labels that is the first palette
    // colour; once one label has it, the second is next.
    const auto fewest = std::min_element(counts.begin(), counts.end());
    return palette.at(int(fewest - counts.begin()));
}

}  // namespace quillory
