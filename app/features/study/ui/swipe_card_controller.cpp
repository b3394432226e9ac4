/*
 * Forwards swipes and turns to the attached card, or without one reports the commit and its end
 * directly.
 */
#include "features/study/ui/swipe_card_controller.h"

namespace quillory {

void SwipeCardController::swipe(bool know) {
    if (_card) {
        _card->swipe(know);
        return;
    }
    if (_busy) return;
    committed(know, {});
    flewOut();
}

void SwipeCardController::flip() {
    if (_card) {
        _card->flip();
        return;
    }
    if (onFlip) onFlip();
}

void SwipeCardController::committed(bool know, QPointF starAt) {
    // Set before the callback, so a cardless swipe made from inside onCommit is dropped.
    _busy = true;
    if (onCommit) onCommit(know, starAt);
}

void SwipeCardController::flewOut() {
    _busy = false;
    if (onFlyOutEnded) onFlyOutEnded();
}

}  // namespace quillory
