#pragma once

#include <QAbstractButton>
#include <QColor>
#include <optional>

#include "channels/menu_bar_messages.h"

class QLineEdit;
class QMenu;

namespace quillory::runner {

class BrandEase;
class BrandLabel;
class BrandMoreMenu;
class BrandTag;
class BrandTile;
class DuePicker;
class FocusStartOverStrip;
class PanelModel;

// Where the Tasks tab's keyboard focus is: a row's title editor or the add field.
struct TaskField {
    enum class Kind { add, edit };
    Kind kind = Kind::add;
    QString id;
    static TaskField add() { return {Kind::add, {}}; }
    static TaskField edit(const QString &id) { return {Kind::edit, id}; }
    bool operator==(const TaskField &) const = default;
};

// The items of a row's More and context menus.
struct TaskMenuItems {
    static inline const char *const priorityKeys[] = {"priorityNone", "priorityLow", "priorityMedium", "priorityHigh"};
    static void fill(QMenu &menu, PanelModel &model, const MenuBarTask &task);
    // The due item marked for the task: "today", "tomorrow", "" (no date) or none.
    static std::optional<QString> dueKey(const MenuBarTask &task);
};

// The round checkbox; its done look eases in and out.
class TaskCheckbox : public QAbstractButton {
    Q_OBJECT
public:
    explicit TaskCheckbox(QWidget *parent = nullptr);
    void setDone(bool done, BrandEase *ease);
    qreal doneLook() const { return _look; }
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool _done = false;
    qreal _look = 0;
};

// One task: checkbox, title or its editor, meta line and actions, with the
// start-over strip and the due picker under it while they are open.
class TaskRow : public QWidget {
    Q_OBJECT
public:
    TaskRow(PanelModel &model, QWidget *parent = nullptr);
    // Redraws only what changed since the last call, unless `force` (new labels).
    void show(const MenuBarTask &task, bool force = false);

    static QColor dueColour(const MenuBarTask &task);
    static std::optional<QColor> priorityColour(qint64 priority);

    const MenuBarTask &task() const { return _task; }
    TaskCheckbox *checkbox() const { return _check; }
    BrandLabel *titleLabel() const { return _title; }
    QLineEdit *editor() const { return _editor; }
    BrandTag *dueTag() const { return _due; }
    QWidget *flag() const { return _flag; }
    QWidget *meta() const { return _meta; }
    BrandMoreMenu *more() const { return _more; }
    DuePicker *picker() const { return _picker; }
    FocusStartOverStrip *strip() const { return _strip; }
    // What a right-click on the line opens; none while editing.
    QMenu *makeContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Shown {
        MenuBarTask task;
        bool done = false;
        bool editing = false;
        bool strip = false;
        bool picker = false;
        bool operator==(const Shown &) const = default;
    };

    PanelModel &_model;
    MenuBarTask _task;
    std::optional<Shown> _shown;
    BrandTile *_tile;
    TaskCheckbox *_check;
    BrandEase *_ease;
    BrandLabel *_title;
    QLineEdit *_editor;
    QWidget *_meta;
    BrandTag *_due;
    QWidget *_flag;
    BrandMoreMenu *_more;
    FocusStartOverStrip *_strip = nullptr;
    DuePicker *_picker = nullptr;
};

}  // namespace quillory::runner
