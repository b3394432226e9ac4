#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "features/focus/focus_timer.model.h"

namespace quillory {

// The fields `FocusLabel::copyWith` changes; nothing can be cleared through it.
struct FocusLabelChanges {
    std::optional<QString> name{};
    std::optional<QString> color{};
    std::optional<qint64> lastUsedAtMs{};
    std::optional<qint64> clientUpdatedAtMs{};
};

// A user-defined label that timers and sessions point to.
struct FocusLabel {
    QString labelUgid;
    QString name = QStringLiteral("?");
    std::optional<QString> color;
    std::optional<QString> emoji;
    qint64 lastUsedAtMs = 0;  // 0 when never used
    qint64 clientUpdatedAtMs = 0;

    static FocusLabel fromJson(const Json &map);
    Json toJson() const;
    FocusLabel copyWith(const FocusLabelChanges &changes) const;

    QString toString() const;
    bool operator==(const FocusLabel &) const = default;

private:
    static std::optional<QString> _optText(const Json *value, int maxUnits);
    static qint64 _ms(const Json *value);
};

size_t qHash(const FocusLabel &label, size_t seed = 0) noexcept;

// The label colours, in the order new labels take them.
const QStringList &focusLabelPalette();

// Trimmed, at most 120 units; nullopt when nothing usable is left.
std::optional<QString> sanitizeLabelName(const std::optional<QString> &name);
// Most recently used first, then by lower-cased name, then by id.
QList<FocusLabel> sortFocusLabels(const QList<FocusLabel> &labels);
// The first label whose trimmed name equals the query, ignoring case.
std::optional<FocusLabel> findFocusLabelByName(const QList<FocusLabel> &labels, const QString &name);
// Sorted labels whose name starts with the query, then those that only contain it.
QList<FocusLabel> matchFocusLabels(const QList<FocusLabel> &labels, const QString &query);
// The palette colour fewest labels use, the earliest on ties.
QString nextFocusLabelColor(const QList<FocusLabel> &labels);

}  // namespace quillory
