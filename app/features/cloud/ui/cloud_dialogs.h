#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "models/file_folder.model.h"

class QWidget;

namespace quillory {

class CloudFilesProvider;

// The cloud's small dialogs. Each is shown over `context` (its overlay),
// laid out in the language's direction, in the paper or the dark variant,
// and ends when closed; while its action runs the confirm button shows a
// ring and takes no taps, and a failed action leaves it open.
namespace CloudDialogs {

using FolderSave = std::function<QCoro::Task<void>(QString name, QString color)>;
using MoveTo = std::function<QCoro::Task<void>(std::optional<QString> folderUgid)>;

// Creates (no folder) or edits a folder's name and colour.
QCoro::Task<void> showFolderDialog(QWidget *context, bool papercraft, QString languageCode,
                                   std::optional<FileFolder> folder, FolderSave save);
// Picks the target of a move: the root first, then `folders` as given.
QCoro::Task<void> showMoveFileDialog(QWidget *context, bool papercraft, QString languageCode, QList<FileFolder> folders,
                                     std::optional<QString> currentFolderUgid, MoveTo move);
// A plain-text file from typed text, into the folder shown.
QCoro::Task<void> showCreateTextFileDialog(QWidget *context, bool papercraft, QString languageCode,
                                           CloudFilesProvider &provider);

// The widgets themselves, for the look tests; `done` closes them.
QWidget *buildFolderDialog(bool papercraft, const QString &languageCode, std::optional<FileFolder> folder,
                           FolderSave save, std::function<void()> done);
QWidget *buildMoveFileDialog(bool papercraft, const QString &languageCode, QList<FileFolder> folders,
                             std::optional<QString> currentFolderUgid, MoveTo move, std::function<void()> done);
QWidget *buildCreateTextFileDialog(bool papercraft, const QString &languageCode,
                                   std::function<QCoro::Task<void>(QString name, QString content)> create,
                                   std::function<void()> done);

// The typed name trimmed, without "/", "\" and control characters, with
// ".txt" unless it ends so in any case.
QString sanitizedFilename(const QString &typed);

}  // namespace CloudDialogs

}  // namespace quillory
