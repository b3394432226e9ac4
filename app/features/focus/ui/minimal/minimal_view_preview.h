#pragma once

#include <QSizeF>
#include <QWidget>

#include "features/focus/focus_minimal_view.h"

class QPainter;

namespace quillory {

// The still picture of a minimal view on a picker card: a stylised hourglass,
// or a ring with "25:00", on a backdrop of the theme. Fills the box it is
// given; hidden from accessibility.
class FocusMinimalViewPreview : public QWidget {
public:
    FocusMinimalViewPreview(FocusMinimalView view, bool papercraft, QWidget *parent = nullptr);

    FocusMinimalView view() const { return _view; }
    bool papercraft() const { return _papercraft; }
    void setView(FocusMinimalView view);
    // Repaints only when the theme changes.
    void setPapercraft(bool papercraft);
    // Rounds the picture's corners (0: square).
    void setCornerRadius(qreal radius);

    // The drawings themselves, for any canvas; nothing for an empty size.
    static void paintGround(QPainter &painter, const QSizeF &size, bool papercraft);
    static void paintHourglass(QPainter &painter, const QSizeF &size, bool papercraft);
    static void paintTimer(QPainter &painter, const QSizeF &size, bool papercraft);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FocusMinimalView _view;
    bool _papercraft;
    qreal _radius = 0;
};

}  // namespace quillory
