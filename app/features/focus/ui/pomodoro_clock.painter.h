#pragma once

#include <QPixmap>
#include <QWidget>

class QPainter;

namespace quillory {

// The drawn tomato clock, designed in a 100 × 100 square and drawn centred
// and undistorted in any size.
class PomodoroClockPainter {
public:
    explicit PomodoroClockPainter(bool paper) : paper(paper) {}
    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const PomodoroClockPainter &old) const { return old.paper != paper; }
    // A cached picture of `side` logical pixels at `dpr` per look and size.
    static QPixmap cached(bool paper, int side, qreal dpr);

    bool paper;

private:
    void _draw(QPainter &painter) const;
};

// A square that shows the tomato clock; hidden from accessibility.
class PomodoroClockIcon : public QWidget {
public:
    PomodoroClockIcon(qreal size, bool paper, QWidget *parent = nullptr);
    void setPaper(bool paper);
    bool paper() const { return _paper; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _paper;
};

}  // namespace quillory
