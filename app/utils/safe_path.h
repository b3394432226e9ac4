#pragma once

#include <QByteArray>
#include <QString>

// Paths made from what the service sends (names, ids) and writes that a
// reader never sees half done.
namespace quillory::safe_path {

// The text as one path segment: "/", "\", ":" and control characters become
// "_"; "", "." and ".." become "_".
QString sanitizeSegment(const QString &text);
// Whether an id may name a file of ours: [A-Za-z0-9_-]+ only.
bool isSafeId(const QString &id);
// `name` joined to `folder` when it is one plain segment (no separator, no
// NUL, not "." or ".."); empty otherwise.
QString childOf(const QString &folder, const QString &name);

// Flushes the file's data to disk.
bool syncFile(const QString &path);
// Flushes the folder's entries (after a rename in it).
bool syncFolder(const QString &folder);
// rename(2): replaces an existing target (QFile::rename refuses to).
bool renameOver(const QString &from, const QString &to);
// Writes the bytes to `temporary`, flushes it, renames it over `target` and
// flushes the folder; on failure the temporary file goes and the target is
// as it was.
bool writeReplacing(const QString &target, const QString &temporary, const QByteArray &bytes);
// Copies `source` to `temporary` the same way and renames it over `target`.
bool copyReplacing(const QString &source, const QString &target, const QString &temporary);

}  // namespace quillory::safe_path
