#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "models/cloud_file.model.h"

class QWidget;

namespace quillory {

// The cloud picker of the add-note wizard. This least form lists the
// account's top-level cloud files flat, marked by id, with confirm and
// dismiss; the cloud tab's browser replaces its body, not its callers.
class CloudFilesSheet {
public:
    // Confirm hands the marked files, in the sheet's order, to `onSelected`
    // and closes the sheet; dismissing it calls nothing. `fileTypeFilter`
    // ("pdf", "image", "audio") keeps only files of that kind.
    static void show(QWidget *context, bool papercraft, std::function<void(const QList<CloudFile> &)> onSelected,
                     const QString &fileTypeFilter = {});
};

}  // namespace quillory
