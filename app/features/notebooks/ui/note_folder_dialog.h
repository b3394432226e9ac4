#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/notebooks/note_folder.model.h"
#include "features/notebooks/ui/notebook_look.h"

class QLineEdit;
class QPushButton;

namespace quillory {

// The sheet that makes a note folder or edits one (name and colour) and,
// editing, deletes it. Every change goes through the callbacks.
struct NoteFolderCallbacks {
    std::function<QCoro::Task<std::optional<NoteFolder>>(QString name, QString color)> onCreate;
    std::function<QCoro::Task<bool>(QString folderUgid, QString name, QString color)> onUpdate;
    std::function<QCoro::Task<bool>(QString folderUgid)> onDelete;
};

class NoteFolderSheet : public QWidget {
public:
    static const QList<QColor> &palette();

    NoteFolderSheet(const NotebookLook &look, NoteFolderCallbacks callbacks, std::optional<NoteFolder> folder,
                    QWidget *parent = nullptr);

    bool isEditMode() const { return _folder.has_value(); }
    bool isNameEmpty() const;
    QColor selectedColor() const { return _selected; }
    void selectColor(const QColor &color);
    QCoro::Task<void> save();
    QCoro::Task<void> remove();

private:
    void refresh();

    NotebookLook _look;
    NoteFolderCallbacks _callbacks;
    std::optional<NoteFolder> _folder;
    QLineEdit *_name;
    QList<QPushButton *> _swatches;
    QPushButton *_main;
    QPushButton *_delete = nullptr;
    QColor _selected;
    bool _saving = false;
    bool _deleting = false;
};

// Completes with the saved folder, or nothing (cancelled, dismissed,
// deleted).
QCoro::Task<std::optional<NoteFolder>> showNoteFolderDialog(QWidget *context, const NotebookLook &look,
                                                            NoteFolderCallbacks callbacks,
                                                            std::optional<NoteFolder> folder = std::nullopt);

// A yes-or-no question in the notebooks' look: title, text, and a red
// confirming button.
QCoro::Task<bool> askNotebookQuestion(QWidget *context, const NotebookLook &look, const QString &title,
                                      const QString &text, const QString &confirm);

}  // namespace quillory
