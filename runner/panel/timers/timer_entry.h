#pragma once

#include <QString>
#include <QWidget>

#include "channels/menu_bar_actions.h"
#include "menu_bar_records.h"

namespace quillory::runner {

class PanelModel;

// A timer's display name: its name, else the label of its kind (the emoji
// is the ring's, not the name's).
QString timerName(const PanelModel &model, const MenuBarTimer &timer);
QString kindKey(const MenuBarTimer &timer);
QString stateName(const MenuBarTimer &timer);

// The main action of a row, by the timer's state.
struct TimerPrimary {
    QString title;
    QString symbol;
    MenuBarActionKind action;

    static TimerPrimary of(const PanelModel &model, const MenuBarTimer &timer);
};

// One entry of the Timers tab's column: a row or the card in its place,
// updated in place with each push.
class TimerEntry : public QWidget {
public:
    using QWidget::QWidget;
    virtual void showTimer(const MenuBarTimer &timer) = 0;
    // The model's clock moved: only a row's clock repaints.
    virtual void tick() {}
};

}  // namespace quillory::runner
