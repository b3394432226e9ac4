#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/todo/todo.model.h"
#include "features/todo/todo_repeat.h"
#include "features/todo/todo_ticks.h"
#include "features/todo/ui/todo_palette.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quillory {

class TodoModule;
class ReorderableList;
class TodoAddField;
class TodoProvider;
class TodoTile;

// The page of todo lists: list tabs, the active and archive views of the
// chosen list, the add field, and rows that tick, swipe, reorder and undo.
class TodoScreen : public QWidget {
    Q_OBJECT
public:
    // With `onOpenCalendar` the header offers the way back to the calendar.
    explicit TodoScreen(TodoModule &app, std::function<void()> onOpenCalendar = {}, QWidget *parent = nullptr);
    ~TodoScreen() override;

    bool showsArchive() const { return _archive; }
    std::optional<QString> list() const;
    const QStringList &leaving() const { return _ticks.leaving(); }
    TodoAddField *addField() const { return _add; }
    ReorderableList *activeList() const { return _rows; }
    TodoTile *tileOf(const QString &todoUgid) const;
    // The undo bar's message, empty when none shows.
    QString undoMessage() const;
    void undoNow();

    // What the tabs, switch and rows do.
    void chooseList(const std::optional<QString> &listUgid);
    void setArchive(bool archive);
    void tickOff(const QString &todoUgid);
    QCoro::Task<void> deleteAll();
    QCoro::Task<void> clearArchive();
    QCoro::Task<void> newList();
    QCoro::Task<void> editList(TodoList list);
    QCoro::Task<void> edit(TodoItem item);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *buildHeader();
    QWidget *buildTabs();
    QWidget *buildSegments();
    QWidget *buildActive();
    QWidget *buildArchive();
    QWidget *emptyState(int icon, const QString &message, const QString &button);
    TodoTile *tileFor(const TodoItem &item, bool ticked, bool archive);
    void revealTab();
    void flushLeaving();
    void complete(const QString &todoUgid);
    void reopen(const QString &todoUgid);
    void skip(const QString &todoUgid);
    void deleteOne(const QString &todoUgid);
    // Offers the undo of a one-item change that `before` is the prior state of.
    void offerRestore(const QString &message, const std::optional<TodoItem> &before);
    void deleteFollowing(const QString &todoUgid);
    QCoro::Task<bool> confirmDelete(TodoItem item);
    void removeConfirmed(const QString &todoUgid);
    void showUndo(const QString &message, std::function<void()> restore);
    // Shows the bar of the offer there is now, or none.
    void syncUndoBar();
    void hideUndo();
    void placeUndo();
    bool room() const;

    TodoModule &_app;
    QPointer<TodoProvider> _todos;
    std::function<void()> _onOpenCalendar;
    TodoPalette _palette;
    bool _archive = false;
    TodoTicks _ticks;
    QHash<QString, TodoSeriesScope> _scopes;
    // Confirmed deletes whose rows are still sliding out.
    QStringList _dismissing;
    std::optional<std::optional<QString>> _revealed;
    std::optional<bool> _shownBefore;

    QWidget *_column = nullptr;
    QVBoxLayout *_columnBox = nullptr;
    QWidget *_header = nullptr;
    QWidget *_tabs = nullptr;
    QScrollArea *_tabStrip = nullptr;
    QWidget *_segments = nullptr;
    TodoAddField *_add = nullptr;
    std::optional<QString> _addList;
    QWidget *_body = nullptr;
    ReorderableList *_rows = nullptr;
    QWidget *_undo = nullptr;
    QLabel *_undoText = nullptr;
    int _archiveSize = 0;
};

}  // namespace quillory
