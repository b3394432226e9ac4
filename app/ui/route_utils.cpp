/*
 * Lets a widget act on the page around it without holding a reference to that page: one helper
 * closes its route, the other gives an anchor rectangle on the screen.
 */
#include "ui/route_utils.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "ui/navigator.h"

namespace quillory {

void closeOwnRoute(const QWidget *context) {
    Route *route = Navigator::routeOf(context);
    if (!route || !route->isActive()) return;
    Navigator *navigator = route->navigator();
    if (!navigator) return;
    if (route->isCurrent())
        navigator->pop();
    else
        navigator->removeRoute(route);
}

QRect shareOrigin(const QWidget *context) {
    if (context && context->testAttribute(Qt::WA_WState_Created) && context->isVisible() && !context->size().isEmpty())
        return QRect(context->mapToGlobal(QPoint(0, 0)), context->size());
    QScreen *screen = context && context->screen() ? context->screen() : QGuiApplication::primaryScreen();
    // With no screen at all the anchor sits at the global origin, still 1 × 1 and so never empty.
    const QPoint centre = screen ? screen->geometry().center() : QPoint(0, 0);
    return QRect(centre, QSize(1, 1));
}

}  // namespace quillory
