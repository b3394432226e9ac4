/*
 * Declares the Timers tab's row and the two helpers it uses: the label chip and the filler shared
 * by its menus. A row is made empty, then fed whole records through `showTimer`; the accessors
 * hand out its own child widgets, which Qt deletes with the row.
 */
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <optional>

#include "panel/timers/timer_entry.h"

class QMenu;

namespace quillory::runner {

class BrandClock;
class BrandLabel;
class BrandMoreMenu;
class BrandRoundButton;
class BrandTile;
class PomodoroClockMark;
class TimerRing;

// A row's label chip: the label's dot and name.
class TimerTag : public QAbstractButton {
    Q_OBJECT
public:
    explicit TimerTag(QWidget *parent = nullptr);
    void set(const QString &name, const std::optional<QString> &color);
    QColor dotColor() const { return _dot; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    // Invalid, like any default QColor, until the first `set`.
    QColor _dot;
};

// The items of a row's More and context menus.
struct TimerMenuItems {
    // Only adds items: the caller owns the menu, opens it and reports its tracking to the model.
    static void fill(QMenu &menu, PanelModel &model, const MenuBarTimer &timer);
};

// One timer: its ring, name, label, status, live clock and actions.
class TimerRow : public TimerEntry {
    Q_OBJECT
public:
    TimerRow(PanelModel &model, QWidget *parent = nullptr);
    void showTimer(const MenuBarTimer &timer) override;
    void tick() override;

    static QColor accentOf(const MenuBarTimer &timer);
    const MenuBarTimer &timer() const { return _timer; }
    BrandRoundButton *primary() const { return _primary; }
    BrandMoreMenu *more() const { return _more; }
    BrandClock *clock() const { return _clock; }
    BrandLabel *nameLabel() const { return _name; }
    BrandLabel *statusLabel() const { return _status; }
    TimerTag *tag() const { return _tag; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A reference, so the model has to outlive the row.
    PanelModel &_model;
    MenuBarTimer _timer;
    BrandTile *_tile;
    TimerRing *_ring;
    // One of these two is visible in the ring at a time, by whether the timer has an emoji.
    BrandLabel *_emoji;
    PomodoroClockMark *_mark;
    QWidget *_info;
    BrandLabel *_name;
    TimerTag *_tag;
    BrandLabel *_status;
    QWidget *_shown;
    QWidget *_taskLine;
    BrandLabel *_task;
    BrandClock *_clock;
    BrandRoundButton *_primary;
    BrandMoreMenu *_more;
};

}  // namespace quillory::runner
