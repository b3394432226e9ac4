#pragma once

#include <QtGlobal>

class QEvent;
class QLabel;
class QScrollArea;
class QWidget;

namespace quillory {

// Pulling a list past its top asks for a refresh: a touch drag that
// overshoots the top by kTouchDistance (once a drag), or wheel and trackpad
// scrolls up at the top that add up to kWheelDistance.
class ListPull {
public:
    static constexpr qreal kTouchDistance = 70;
    static constexpr int kWheelDistance = 360;

    // Whether `event`, sent to `list`'s viewport, completes a pull.
    bool pulled(QEvent *event, const QScrollArea &list);

    // The "⟳" line shown above the list while it refreshes (hidden at first).
    static QLabel *indicator(int height, QWidget *parent);

private:
    int _overscroll = 0;
    bool _touchPulled = false;
};

}  // namespace quillory
