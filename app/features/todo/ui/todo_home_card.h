#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/todo/todo.model.h"
#include "features/todo/todo_ticks.h"
#include "features/todo/ui/todo_palette.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quillory {

class TodoModule;
class TodoProvider;

// The home dashboard's todo card: the few urgent tasks of the list picked
// on the home surface, ticked off with a short undo, a quick add, the list
// strip and the way to the full page.
class TodoHomeCard : public QWidget {
    Q_OBJECT
public:
    TodoHomeCard(TodoModule &app, std::function<void()> onOpenPage, QWidget *parent = nullptr);
    ~TodoHomeCard() override;

    std::optional<QString> list() const;
    bool narrow() const { return _narrow; }
    const QStringList &leaving() const { return _ticks.leaving(); }
    // The undo pill's message, empty when none shows.
    QString undoMessage() const { return _ticks.offerMessage(); }
    QStringList shownIds() const;

    void pick(const std::optional<QString> &listUgid);
    void tick(const QString &todoUgid);
    void undoNow();
    void openPage();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *buildHeader(QWidget *parent);
    QWidget *buildStrip(QWidget *parent);
    QWidget *buildRow(const TodoItem &item, bool ticked, QWidget *parent);
    QWidget *buildUndo(QWidget *parent);
    void revealPick();
    void flushLeaving();
    void finishTick(const QString &todoUgid);
    void offerUndo(const QString &message, QList<TodoItem> items);
    QCoro::Task<void> edit(TodoItem item);
    bool computeNarrow() const;

    TodoModule &_app;
    QPointer<TodoProvider> _todos;
    std::function<void()> _onOpenPage;
    TodoPalette _palette;
    TodoTicks _ticks;
    std::optional<std::optional<QString>> _revealed;
    bool _narrow = false;
    QWidget *_inner = nullptr;
    QVBoxLayout *_box = nullptr;
    QWidget *_glass = nullptr;
    QScrollArea *_strip = nullptr;
};

}  // namespace quillory
