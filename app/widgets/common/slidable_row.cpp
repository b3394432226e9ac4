/*
 * Slides a content widget sideways to uncover a drawer of actions on one side or the other. The
 * signed _offset is the shared state: above 0 uncovers the trailing drawer, below 0 the start
 * drawer. Pointer moves caught in eventFilter and animation ticks on the "offset" property both go
 * through setOffset, which clamps the value and has place turn it into geometry. A release then
 * picks one of three ends: the dismissal callback, a snap to the drawer's width or a close.
 */
#include "widgets/common/slidable_row.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/motion_prefs.h"

namespace quillory {

SlidableRow::SlidableRow(QWidget *content, double extent, QWidget *parent)
    : QWidget(parent), _content(content), _drawer(new QWidget(this)), _extent(extent) {
    setObjectName(QStringLiteral("slidableRow"));
    _drawer->setObjectName(QStringLiteral("slideDrawer"));
    _actions = new QVBoxLayout(_drawer);
    _actions->setContentsMargins(4, 6, 4, 6);
    _actions->setSpacing(6);
    _content->setParent(this);
    // The filter sees the content's mouse events before the content does, which lets a slide or a
    // closing tap withhold them.
    _content->installEventFilter(this);
    // Below the content in the stacking order, so that sliding the content uncovers it.
    _drawer->lower();
    _drawer->hide();
}

QWidget *SlidableRow::addAction(const QString &objectName, const QIcon &icon, const QColor &fill,
                                std::function<void()> action) {
    auto *button = new QPushButton(_drawer);
    button->setObjectName(objectName);
    button->setIcon(icon);
    button->setIconSize(QSize(22, 22));
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // HexArgb keeps the fill's alpha: half-transparent red becomes "#80ff0000".
    button->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;border:none;border-radius:12px;}").arg(fill.name(QColor::HexArgb)));
    QPointer<SlidableRow> self = this;
    connect(button, &QPushButton::clicked, this, [self, action] {
        if (!self) return;
        // Closed without animation, so the offset is already 0 when the action runs.
        self->close(false);
        if (action) action();
    });
    _actions->addWidget(button, 1);
    return button;
}

void SlidableRow::addDrawerWidget(QWidget *widget, Side side) {
    if (side == Side::end) {
        widget->setParent(_drawer);
        _actions->addWidget(widget, 1);
        return;
    }
    // Made on first use, because setOffset takes the existence of this drawer as leave to go below
    // 0.
    if (!_startDrawer) {
        _startDrawer = new QWidget(this);
        _startDrawer->setObjectName(QStringLiteral("slideStartDrawer"));
        _startActions = new QVBoxLayout(_startDrawer);
        _startActions->setContentsMargins(4, 6, 4, 6);
        _startActions->setSpacing(6);
        _startDrawer->lower();
        _startDrawer->hide();
    }
    widget->setParent(_startDrawer);
    _startActions->addWidget(widget, 1);
}

// A set `onPast` also widens the range of setOffset from the drawer's width to the whole row.
void SlidableRow::setDismissible(double fraction, std::function<void(Side)> onPast) {
    _dismissAt = fraction;
    _onPast = std::move(onPast);
}

// The animated path runs through setOffset and its clamp, so the content leaves the row fully only
// if setDismissible has given a callback; the reduced-motion path writes the target directly.
void SlidableRow::dismiss(Side side, std::function<void()> done) {
    if (_animation) _animation->stop();
    const double target = side == Side::end ? width() : -width();
    if (MotionPrefs::reduceMotion()) {
        _offset = target;
        place();
        if (done) done();
        return;
    }
    _animation = new QPropertyAnimation(this, "offset", this);
    _animation->setDuration(300);
    _animation->setEasingCurve(QEasingCurve::OutCubic);
    _animation->setStartValue(_offset);
    _animation->setEndValue(target);
    QPointer<SlidableRow> self = this;
    // `finished` comes only when the animation reaches its end, so a slide stopped half way by a
    // later one never calls `done`.
    connect(_animation, &QPropertyAnimation::finished, this, [self, done] {
        if (self && done) done();
    });
    _animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SlidableRow::setSlideEnabled(bool enabled) {
    _enabled = enabled;
    // close does not look at _enabled, so it still works once the flag is cleared.
    if (!enabled) close(false);
}

// The fraction is cut off: 375 wide at an extent of 0.25 gives 93.
int SlidableRow::drawerWidth() const {
    return int(width() * _extent);
}

void SlidableRow::setOffset(double offset) {
    // Past the drawer only when a swipe may dismiss the row.
    const double reach = _onPast ? double(width()) : double(drawerWidth());
    // At 400 wide with an extent of 0.25 and no dismissal, the range is 0 to 100; with a start
    // drawer it is -100 to 100, or -100 to 0 while the trailing drawer has no actions.
    const double low = _startDrawer ? -reach : 0.0;
    const double high = _actions->count() > 0 || !_startDrawer ? reach : 0.0;
    _offset = std::clamp(offset, low, high);
    place();
}

void SlidableRow::open(bool animated) {
    if (_enabled) animateTo(drawerWidth(), animated);
}

void SlidableRow::close(bool animated) {
    animateTo(0, animated);
}

void SlidableRow::animateTo(double target, bool animated) {
    // Two running animations would both write the offset. The new one starts from the current
    // offset, so a released drag carries on from where the pointer left it.
    if (_animation) _animation->stop();
    if (!animated) {
        setOffset(target);
        return;
    }
    _animation = new QPropertyAnimation(this, "offset", this);
    _animation->setDuration(200);
    _animation->setEasingCurve(QEasingCurve::OutCubic);
    _animation->setStartValue(_offset);
    _animation->setEndValue(target);
    _animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SlidableRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The drawer's width follows the row's: growing from 400 to 600 at an extent of 0.25 moves an
    // open offset from 100 to 150. A partly slid row snaps fully open.
    if (isOpen()) _offset = _offset < 0 ? -drawerWidth() : drawerWidth();
    place();
}

// Left to right, a row 400 wide with a shift of 100 puts the content at x = -100 and a drawer of
// 100 at x = 300; right to left mirrors both.
void SlidableRow::place() {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int shift = int(_offset);
    // The drawer lies on the trailing edge; the content moves off it.
    _content->setGeometry(rtl ? shift : -shift, 0, width(), height());
    const int w = drawerWidth();
    _drawer->setGeometry(rtl ? 0 : width() - w, 0, w, height());
    _drawer->setVisible(shift > 0);
    if (_startDrawer) {
        _startDrawer->setGeometry(rtl ? width() - w : 0, 0, w, height());
        _startDrawer->setVisible(shift < 0);
    }
}

bool SlidableRow::eventFilter(QObject *watched, QEvent *event) {
    if (watched != _content) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() != Qt::LeftButton) break;
            if (isOpen()) {
                // A tap on the slid content closes the drawer and does nothing else.
                _swallow = true;
                // With _swallow set, the moves and the release that follow are withheld too, so
                // the content gets no release without its press.
                close();
                return true;
            }
            _pressed = true;
            _sliding = false;
            // Global coordinates, since the content moves under the pointer and local ones would
            // shift with it.
            _down = e->globalPosition().toPoint();
            _startOffset = _offset;
            break;
        }
        case QEvent::MouseMove: {
            if (_swallow) return true;
            if (!_pressed || !_enabled) break;
            auto *e = static_cast<QMouseEvent *>(event);
            const QPoint delta = e->globalPosition().toPoint() - _down;
            // Positive uncovers the trailing drawer: left to right, a drag 30 to the left gives
            // +30.
            const int toward = layoutDirection() == Qt::RightToLeft ? delta.x() : -delta.x();
            // Mostly vertical moves are left to the content: (-12, 5) starts a slide, (-12, 20)
            // does not.
            if (!_sliding && std::abs(delta.x()) > kSlop && std::abs(delta.x()) > std::abs(delta.y())) {
                // The content sees this first move, so it takes the press as
                // no tap and no long press.
                _sliding = true;
                setOffset(_startOffset + toward);
                break;
            }
            if (_sliding) {
                setOffset(_startOffset + toward);
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            if (_swallow) {
                _swallow = false;
                return true;
            }
            if (_sliding) {
                _sliding = false;
                _pressed = false;
                // At 400 wide, extent 0.25 and _dismissAt 0.5, a release at 250 calls _onPast, one
                // at 60 opens to 100 and one at 40 closes. The row must outlive the callback, as
                // the filter still uses it afterwards.
                if (_onPast && std::abs(_offset) > width() * _dismissAt) {
                    _onPast(_offset > 0 ? Side::end : Side::start);
                } else if (std::abs(_offset) > drawerWidth() / 2.0) {
                    animateTo(_offset < 0 ? -drawerWidth() : drawerWidth(), true);
                } else {
                    close();
                }
                // The content saw the first moves, so it takes no tap from this release.
                break;
            }
            _pressed = false;
            break;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillory
