#pragma once

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace quillory {

// A ring turning while a page loads (white, for the dark pages), centred
// over `over` (a sibling it follows as that moves and resizes) and kept above
// it. It turns only while shown and never takes the pointer.
class LoadingRing : public QWidget {
public:
    LoadingRing(QWidget *over, QWidget *parent, QColor color = Qt::white);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void centre();

    QPointer<QWidget> _over;
    QColor _color;
    QTimer _timer;
    int _angle = 0;
};

}  // namespace quillory
