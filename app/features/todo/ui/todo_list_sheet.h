#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "features/todo/todo.model.h"
#include "features/todo/ui/todo_palette.h"

class QAbstractButton;

namespace quillory {

class TodoListIcon;
class TodoProvider;
class TodoTextField;

// Creates a list (without `list`) or renames, re-icons or deletes one; gives
// the id of a list it created, else none.
QCoro::Task<std::optional<QString>> showTodoListSheet(QWidget *context, TodoProvider &todos, const TodoPalette &palette,
                                                      std::optional<TodoList> list = std::nullopt);

// The sheet's content: name with its icon in front, the icon families, and
// Delete list / Create or Save.
class TodoListEditor : public QWidget {
    Q_OBJECT
public:
    TodoListEditor(TodoProvider &todos, const TodoPalette &palette, std::optional<TodoList> list,
                   QWidget *parent = nullptr);
    const QString &icon() const { return _icon; }
    bool isNew() const { return !_list; }
    TodoTextField *nameField() const { return _name; }
    QAbstractButton *saveButton() const { return _save; }
    // The bar with the main button, out of the editor for a sheet to hold.
    QWidget *takeBottom();
    void chooseIcon(const QString &iconId);
    void save();
    QCoro::Task<void> remove();

private:
    void follow();

    QPointer<TodoProvider> _todos;
    TodoPalette _palette;
    std::optional<TodoList> _list;
    QString _icon;
    TodoTextField *_name = nullptr;
    TodoListIcon *_lead = nullptr;
    QAbstractButton *_save = nullptr;
    QWidget *_bottom = nullptr;
    QList<QAbstractButton *> _tiles;
};

}  // namespace quillory
