#pragma once

#include <QString>

namespace quillory {

// The app's own folders. Nothing of the app lives in the user's Documents
// folder or in the shared /tmp.
namespace app_dirs {

// The application-support (app-data) directory.
QString appData();
// The app's "documents" folder: <app-data>/documents.
QString documents();
// A per-user private temporary folder (mode 0700): $XDG_RUNTIME_DIR/quillory,
// else <cache>/tmp. Created when missing.
QString temp();
// Staged outbox files: <app-data>/outbox_files.
QString outboxFiles();

// Deletes a file, link or folder tree without following symbolic links (a
// link is removed, never its target). True when nothing is left at `path`.
bool removeTree(const QString &path);

}  // namespace app_dirs
}  // namespace quillory
