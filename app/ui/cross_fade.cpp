/*
 * Covers a widget with a snapshot of its visible part and fades the snapshot out, then deletes it.
 * The label's object name marks a fade in progress, which makes a second call return early.
 */
#include "ui/cross_fade.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QWidget>

namespace quillory {

void crossFade(QWidget *widget, int ms) {
    if (!widget || !widget->isVisible() || widget->width() <= 0 || widget->height() <= 0) return;
    for (QObject *child : widget->children())
        if (child->objectName() == QLatin1String("crossFade")) return;
    // Only the part on screen: a long list is mostly scrolled away.
    const QRect shown = widget->visibleRegion().boundingRect();
    if (shown.isEmpty()) return;
    auto *picture = new QLabel(widget);
    picture->setObjectName(QStringLiteral("crossFade"));
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Taken while the label is still hidden, so it is not in its own picture.
    picture->setPixmap(widget->grab(shown));
    picture->setGeometry(shown);
    auto *opacity = new QGraphicsOpacityEffect(picture);
    picture->setGraphicsEffect(opacity);
    picture->show();
    picture->raise();
    auto *fade = new QPropertyAnimation(opacity, "opacity", picture);
    fade->setDuration(ms);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::InOutCubic);
    // The effect and the animation are children of the label and go with it; deleteLater waits
    // until the finished signal has returned.
    QObject::connect(fade, &QPropertyAnimation::finished, picture, &QObject::deleteLater);
    fade->start();
}

}  // namespace quillory
