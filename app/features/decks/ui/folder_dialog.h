#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "models/folder.model.h"

class QLineEdit;
class QPushButton;

namespace quillory {

struct DeckLook;

using FolderCreateOperation = std::function<QCoro::Task<std::optional<Folder>>(QString name, QString color)>;
using FolderUpdateOperation = std::function<QCoro::Task<bool>(QString folderUgid, QString name, QString color)>;
using FolderDeleteOperation = std::function<QCoro::Task<bool>(QString folderUgid)>;

// The sheet that creates a folder or edits one (name, colour, delete). It
// talks to no service: the opener's operations do the work and answer
// nothing or false when they failed, which leaves the sheet open.
class FolderDialog : public QWidget {
    Q_OBJECT
public:
    static const QList<QRgb> &palette();

    FolderDialog(std::optional<Folder> folder, FolderCreateOperation create, FolderUpdateOperation update,
                 FolderDeleteOperation remove, const DeckLook &look, QWidget *parent = nullptr);

    bool isEditMode() const { return _folder.has_value(); }
    bool isNameEmpty() const;
    QColor selectedColor() const { return _selectedColor; }
    bool isSaving() const { return _saving; }
    bool isDeleting() const { return _deleting; }
    QLineEdit *nameField() const { return _name; }
    QPushButton *saveButton() const { return _save; }
    QPushButton *deleteButton() const { return _delete; }

    void selectColor(QRgb color);
    QCoro::Task<void> handleSave();
    QCoro::Task<void> handleDelete();

    // The delete confirmation: true, false or none when dismissed.
    static QCoro::Task<std::optional<bool>> confirmDelete(QWidget *context, const DeckLook &look);

private:
    void refresh();

    std::optional<Folder> _folder;
    FolderCreateOperation _create;
    FolderUpdateOperation _update;
    FolderDeleteOperation _remove;
    QColor _selectedColor;
    bool _saving = false;
    bool _deleting = false;
    bool _paper = false;
    QString _language;
    QLineEdit *_name = nullptr;
    QPushButton *_save = nullptr;
    QPushButton *_delete = nullptr;
    QList<QPushButton *> _dots;
};

// Opens the sheet; answers the created or updated folder, or none
// (cancelled, dismissed, or after a delete). `look` is the opener's.
QCoro::Task<std::optional<Folder>> showFolderDialog(QWidget *context, DeckLook look, FolderCreateOperation create,
                                                    FolderDeleteOperation remove, FolderUpdateOperation update,
                                                    std::optional<Folder> folder = std::nullopt);

}  // namespace quillory
