#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <functional>
#include <optional>

#include "models/folder.model.h"

class QWidget;

namespace quillory {

struct DeckLook;

// The deck views' line icons (the deck image folder's SVGs), tinted.
QString deckIconPath(const char *name);
QIcon deckIcon(const char *name, const QColor &colour, int size = 20);

// A rounded chip of the category and folder rows, tinted when selected.
QString deckChipCss(const DeckLook &look, const QColor &accent, bool selected);

// A folder's chip: its colour dot, name and deck count, with an amber pencil
// beside it. A tap selects; the pencil, a long press or a secondary click
// edits. Without a folder it is the green "All" chip, which only selects.
QWidget *buildFolderChip(const std::optional<Folder> &folder, const DeckLook &look, bool selected, QWidget *parent,
                         std::function<void()> onSelect, std::function<void()> onEdit);

}  // namespace quillory
