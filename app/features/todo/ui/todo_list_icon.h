#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class QSvgRenderer;

namespace quillory {

class TodoTexts;
struct TodoList;

// The icons a list can carry: a family and a name joined by a colon.
namespace TodoListIcons {

inline constexpr const char *kDefault = "general:tasks";
// The families in the order the list sheet offers them.
const QStringList &families();
// The names of a family, in order; empty for an unknown family.
const QStringList &namesOf(const QString &family);
// The picture of an icon; the default picture for anything unknown.
QString assetFor(const QString &iconId);

}  // namespace TodoListIcons

// The label of an icon in the current language; an unknown name as it is.
QString todoListIconLabel(const TodoTexts &l, const QString &iconId);
// "Tasks" in the language for the default list, else the list's own name.
QString todoListName(const TodoTexts &l, const TodoList &list);

// A list's icon drawn from its picture in a square; silent for assistive
// technology.
class TodoListIcon : public QWidget {
    Q_OBJECT
public:
    TodoListIcon(const QString &iconId, int size, QWidget *parent = nullptr);
    ~TodoListIcon() override;
    void setIcon(const QString &iconId);
    const QString &asset() const { return _asset; }
    QSize sizeHint() const override { return {_size, _size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _size;
    QString _asset;
    std::unique_ptr<QSvgRenderer> _renderer;
};

}  // namespace quillory
