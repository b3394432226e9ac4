#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>

class QWidget;

namespace quillory {

class DecksModule;
class OverlayEntry;

// One row of a deck option sheet; a tap closes the sheet, then runs `then`.
struct DeckOptionRow {
    const char *name;
    QString icon;
    QString label;
    QList<QColor> gradient;
    std::function<void()> then;
};

// A bottom sheet over a clear backdrop with a title, a subtitle and option
// rows, laid out right to left for Arabic and Persian. Null when `context`
// has no overlay.
OverlayEntry *showDeckOptionSheet(DecksModule &app, QWidget *context, const char *name, const QString &title,
                                  const QString &subtitle, QList<DeckOptionRow> rows);

// The sheet that asks how to add cards: by hand (the card editor) or
// generated from a file (the AI wizard); either opens in the module host
// with `onRefresh` as its onDone.
class AddCardsOptionsModal {
public:
    static OverlayEntry *show(DecksModule &app, const nlohmann::ordered_json &boxData,
                              const nlohmann::ordered_json &boxInfo, QWidget *context, std::function<void()> onRefresh);
};

}  // namespace quillory
