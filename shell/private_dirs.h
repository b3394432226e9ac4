#pragma once

#include <QString>

namespace quillory::app_dirs {

// Creates `path` (and missing parents) and leaves it readable by the user
// alone (0700). False when it cannot be made a folder.
bool ensurePrivateDir(const QString &path);
// Takes the group's and others' access away from a file or folder; links
// are left as they are.
void makePrivate(const QString &path);

}  // namespace quillory::app_dirs
