#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <optional>

#include "panel/tasks/task_row.h"

class QLineEdit;
class QMenu;

namespace quillory::runner {

class BrandEmptyState;
class BrandLabel;
class BrandTile;
class KeyedColumn;
class PanelModel;

// The Tasks tab: the list picker, the add field, the error line, the added
// notice, the rows (or the empty state) and the bottom line. Pushes update
// the rows in place. The tab owns where its keyboard focus is: moving it
// out of a title editor saves that edit.
class TasksTabView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kAddFieldId = QStringLiteral("tasks.addField");

    explicit TasksTabView(PanelModel &model, QWidget *parent = nullptr);
    void refresh();

    const std::optional<TaskField> &focus() const { return _focus; }
    void setFocusField(const std::optional<TaskField> &field);
    const std::optional<QString> &focusedEditId() const { return _focusedEditId; }

    KeyedColumn *column() const { return _column; }
    TaskRow *row(const QString &id) const;
    QAbstractButton *listPicker() const { return _listPicker; }
    QMenu *makeListMenu();
    QLineEdit *addField() const { return _addField; }
    BrandTile *addTile() const { return _addTile; }
    BrandLabel *errorLine() const { return _error; }
    BrandLabel *noticeText() const { return _noticeText; }
    BrandEmptyState *emptyState() const { return _empty; }
    QWidget *bottomLine() const { return _bottom; }
    BrandLabel *doneLabel() const { return _doneText; }
    QAbstractButton *moreButton() const { return _more; }

Q_SIGNALS:
    void contentChanged();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusSoon();
    void focusBecame(const std::optional<TaskField> &field);
    std::optional<TaskField> fieldOf(const QWidget *widget) const;
    void later(std::function<void()> fn);

    PanelModel &_model;
    QAbstractButton *_listPicker;
    BrandTile *_addTile;
    QLineEdit *_addField;
    BrandLabel *_error;
    QWidget *_notice;
    BrandLabel *_noticeText;
    KeyedColumn *_column;
    BrandEmptyState *_empty;
    QWidget *_bottom;
    QWidget *_donePart;
    BrandLabel *_doneText;
    QAbstractButton *_more;
    std::optional<TaskField> _focus;
    std::optional<QString> _focusedEditId;
    bool _shownOnce = false;
    // What the change handlers compare with.
    std::optional<QString> _seenEditing;
    std::optional<QString> _seenAdded;
    std::optional<QString> _seenPicker;
    bool _seenDraft = false;
    bool _labelsStale = false;
};

}  // namespace quillory::runner
