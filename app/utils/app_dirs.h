#pragma once

#include <QString>

#include "private_dirs.h"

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
// The app's own cache folder (CacheLocation).
QString cache();

// ensurePrivateDir and makePrivate: private_dirs.h.
// Start-up: the app-data, config and cache folders become 0700, and what lies
// directly in them loses the group's and others' access. What lies deeper is
// reachable only through those folders.
void securePrivateFolders();

// Deletes a file, link or folder tree without following symbolic links (a
// link is removed, never its target). True when nothing is left at `path`.
bool removeTree(const QString &path);

// Deletes what lies directly in the folder `path`: folders with everything
// below them, files, and links (the link, never its target); sockets and
// other special entries stay. When `path` is itself a link, only the link
// goes. True when nothing that should go is left.
bool emptyFolder(const QString &path);

}  // namespace app_dirs
}  // namespace quillory
