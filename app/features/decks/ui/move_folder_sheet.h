#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "models/folder.model.h"

class QWidget;

namespace quillory {

struct DeckLook;

// The move-to-folder sheet's content: out of its folder (when it is in one),
// one entry per folder with the deck's own checked, and Cancel. Every entry
// closes the sheet; `onMove` runs with the chosen folder (none: out of its
// folder), never for the deck's own folder.
QWidget *buildMoveToFolderSheet(const nlohmann::ordered_json &deck, const QList<Folder> &folders, const DeckLook &look,
                                std::function<void(std::optional<QString>)> onMove);

}  // namespace quillory
