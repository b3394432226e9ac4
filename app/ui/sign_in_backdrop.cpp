/*
 * Passes the painter and rectangle straight through to splash_look's backdrop.
 */
#include "ui/sign_in_backdrop.h"

#include "splash_look.h"

namespace quillory {

void paintSignInBackdrop(QPainter &painter, const QRect &rect) {
    splash_look::paintBackdrop(painter, rect);
}

}  // namespace quillory
