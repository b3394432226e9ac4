#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace quillory {

// Styles every scroll bar below `root` (and in the windows opened from it)
// with the theme's sheet, as it is first shown. Bars whose screen styles its
// own (a `QScrollBar` rule on an ancestor) keep that look. A style sheet on
// the root itself would cut the theme's palette and font off from the
// screens, so each bar takes the sheet on its own.
class ScrollBarLook : public QObject {
    Q_OBJECT
public:
    explicit ScrollBarLook(QWidget *root);
    ~ScrollBarLook() override;

    // Restyles the bars already shown.
    void setStyleSheet(const QString &sheet);
    const QString &styleSheet() const { return _sheet; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _style(QWidget *bar);

    QPointer<QWidget> _root;
    QString _sheet;
};

}  // namespace quillory
