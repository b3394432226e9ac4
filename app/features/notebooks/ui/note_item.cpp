/*
 * Lays out one list row with an icon, title, wrapping badges and a more button, over a card
 * painted by hand. The constructor builds everything once and keeps no copy of the note, so a
 * changed note needs a new row. A default icon is drawn at once, and bytes from the image loader
 * later replace it through the same showIcon call. Taps on the row fire from the mouse release,
 * while the more button has its own callback. The progress ring turns by having each clock tick
 * schedule the next.
 */
#include "features/notebooks/ui/note_item.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "config/look.h"
#include "core/imageloader.service.h"
#include "features/notebooks/ui/note_widgets.h"
#include "ui/animation_clock.h"
#include "ui/motion_prefs.h"
#include "utils/async.h"
#include "widgets/common/flow_layout.h"

namespace quillory {

NoteProgressRing::NoteProgressRing(const AnimationClock &clock, QWidget *parent) : QWidget(parent), _clock(clock) {
    setObjectName(QStringLiteral("noteProcessing"));
    setFixedSize(12, 12);
    step();
}

// Twelve ticks of 30 degrees make a full turn. The motion preference is read again on each tick,
// so turning motion off stops the ring at its current angle, and nothing here starts it again. The
// clock is held by reference and has to outlive the ring.
void NoteProgressRing::step() {
    if (MotionPrefs::reduceMotion()) return;
    _clock.after(50, this, [this] {
        _angle = (_angle + 30) % 360;
        update();
        step();
    });
}

void NoteProgressRing::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(NotebookLook::violet(), 1.5);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Qt measures arcs in sixteenths of a degree, counter-clockwise, so the negated angle makes
    // the ring turn clockwise: at 30 the arc starts at -480. The 270 degree span leaves a quarter
    // open, without which the turning would not show.
    p.drawArc(QRectF(1, 1, 10, 10), -_angle * 16, 270 * 16);
}

// The host test matters for text such as "http:pic.png", which parses and has an accepted scheme
// but names no server.
bool NoteItem::isLoadableIcon(const QString &url) {
    const QUrl u(url);
    return u.isValid() && (u.scheme() == QLatin1String("http") || u.scheme() == QLatin1String("https")) &&
           !u.host().isEmpty();
}

NoteItem::NoteItem(const Note &note, std::optional<NoteFolder> folder, const NotebookLook &look,
                   ImageLoaderService *images, const AnimationClock &clock, std::function<void()> onTap,
                   std::function<void()> onMore, QWidget *parent)
    : QFrame(parent), _look(look), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("noteItem"));
    setCursor(Qt::PointingHandCursor);
    look.wrap(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(0);

    _icon = new QLabel(this);
    _icon->setObjectName(QStringLiteral("noteIcon"));
    _icon->setFixedSize(44, 44);
    _icon->setAlignment(Qt::AlignCenter);
    // Drawn before any loading, so the label has a picture while the load runs, and keeps it when
    // the load is skipped or brings no bytes.
    showIcon({});
    const QString iconUrl = note.iconUrl.value_or(QString());
    if (images && !iconUrl.isEmpty() && isLoadableIcon(iconUrl)) {
        // The row may be deleted while the load is suspended, so the guarded pointer is tested
        // after the await. The values are passed as parameters because they are then kept in the
        // coroutine's frame; captures would die with the temporary lambda.
        QPointer<NoteItem> self(this);
        detach(
            [](QPointer<NoteItem> self, ImageLoaderService *images, QString url) -> QCoro::Task<void> {
                const QByteArray bytes = co_await images->loadImage(url, QStringLiteral("notes"));
                if (self && !bytes.isEmpty()) self->showIcon(bytes);
            }(self, images, iconUrl),
            this, "note icon");
    }
    row->addWidget(_icon);
    row->addSpacing(12);

    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    auto *title = notebookLabel(note.title, look.font(14, QFont::Medium), look.text(), this);
    title->setObjectName(QStringLiteral("noteTitle"));
    title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    title->setMinimumWidth(40);
    // Ignored lets the layout squeeze the title to its 40 pixel minimum instead of a long title
    // widening the row. The eliding below is measured once, against 600 pixels and not the row's
    // width.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->setText(title->fontMetrics().elidedText(note.title, Qt::ElideRight, 600));
    column->addWidget(title);
    auto *badges = new QWidget(this);
    badges->setObjectName(QStringLiteral("noteBadges"));
    auto *flow = new FlowLayout(badges, 6, 4);
    if (folder) flow->addWidget(badge(folder->folderName, folder->color()));
    // The empty test also covers a missing theme, so the dereference is reached only when there is
    // a value.
    if (!note.noteTheme.value_or(QString()).isEmpty()) flow->addWidget(badge(*note.noteTheme, std::nullopt));
    const QString type = NotebookLook::typeLabel(note.guideLength);
    if (!type.isEmpty()) flow->addWidget(typeBadge(type, NotebookLook::typeColor(note.guideLength)));
    // Processing is tested first, so a note shows the ring or the error badge, not both.
    if (note.isProcessing()) {
        flow->addWidget(new NoteProgressRing(clock, badges));
    } else if (note.isError()) {
        auto *error = new QWidget(badges);
        error->setObjectName(QStringLiteral("noteErrorBadge"));
        auto *line = new QHBoxLayout(error);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(3);
        auto *dot = new NotePanel(NotebookLook::red(), Qt::transparent, 0, 3, error);
        dot->setFixedSize(6, 6);
        line->addWidget(dot);
        QColor red = NotebookLook::red();
        red.setAlphaF(0.8);
        // Fixed English, as the other platforms show it.
        line->addWidget(notebookLabel(QStringLiteral("Error"), look.font(10), red, error));
        flow->addWidget(error);
    }
    column->addWidget(badges);
    row->addLayout(column, 1);
    row->addSpacing(8);

    auto *more = new QToolButton(this);
    more->setObjectName(QStringLiteral("noteMore"));
    more->setText(QStringLiteral("\u22EE"));
    more->setFont(look.font(20));
    more->setAutoRaise(true);
    more->setFixedSize(28, 28);
    more->setStyleSheet(QStringLiteral("QToolButton{color:%1;border:none;background:transparent;}")
                            .arg(cssColor(look.dim(look.paper ? 50 : 40))));
    // The button takes its own clicks, so pressing it does not also count as a tap on the row.
    connect(more, &QToolButton::clicked, this, [onMore = std::move(onMore)] {
        if (onMore) onMore();
    });
    row->addWidget(more);
}

// The box is returned without a parent, so the caller must put it in a layout.
QWidget *NoteItem::badge(const QString &text, std::optional<QColor> dot) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("noteBadge"));
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(3);
    if (dot) {
        auto *d = new NotePanel(*dot, Qt::transparent, 0, 3, box);
        d->setFixedSize(6, 6);
        line->addWidget(d);
    }
    // Created empty so that the label's own font metrics can measure the text. Anything wider than
    // 60 pixels is cut with an ellipsis, and the tooltip keeps the full text.
    auto *label = notebookLabel({}, _look.font(10), _look.dim(_look.paper ? 50 : 40), box);
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, 60));
    label->setToolTip(text);
    label->setMaximumWidth(60);
    line->addWidget(label);
    return box;
}

QWidget *NoteItem::typeBadge(const QString &text, const QColor &color) {
    auto *label = notebookLabel(text, _look.font(10, QFont::Medium), color, nullptr);
    label->setObjectName(QStringLiteral("noteTypeBadge"));
    QColor fill = color;
    fill.setAlphaF(0.12);
    // A new style sheet replaces the label's former one whole, so the text colour is given again
    // beside the fill.
    label->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:8px;padding:1px 6px;")
                             .arg(cssColor(color), cssColor(fill)));
    return label;
}

// Empty bytes and bytes that do not decode both leave the picture null and end in the drawn book,
// so a broken download looks like a note without an icon.
void NoteItem::showIcon(const QByteArray &bytes) {
    const QColor fill = _look.paper ? _look.roles().noteField : _look.dim(8);
    QImage picture;
    if (!bytes.isEmpty()) picture.loadFromData(bytes);
    // The pixmap is sized in device pixels but painted in logical ones: at a ratio of 2 it holds
    // 88 by 88 pixels, while the code below still draws in a 44 by 44 square.
    QPixmap square(44 * devicePixelRatio(), 44 * devicePixelRatio());
    square.setDevicePixelRatio(devicePixelRatio());
    square.fill(Qt::transparent);
    QPainter p(&square);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, 44, 44), 12, 12);
    p.fillPath(clip, fill);
    if (!picture.isNull()) {
        p.setClipPath(clip);
        const QImage scaled = picture.scaled(44 * devicePixelRatio(), 44 * devicePixelRatio(),
                                             Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage(QRectF(0, 0, 44, 44), scaled);
    } else {
        // The default: an open book.
        QColor ink = _look.paper ? _look.roles().noteShade : NotebookLook::violet();
        ink.setAlphaF(_look.paper ? 0.4 : 0.7);
        QPen pen(ink, 1.8);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        QPainterPath book;
        book.moveTo(22, 15);
        book.cubicTo(18, 13, 14, 13, 12, 14);
        book.lineTo(12, 29);
        book.cubicTo(15, 28, 19, 28, 22, 30);
        book.cubicTo(25, 28, 29, 28, 32, 29);
        book.lineTo(32, 14);
        book.cubicTo(30, 13, 26, 13, 22, 15);
        book.lineTo(22, 30);
        p.drawPath(book);
    }
    // Painting has to end before the pixmap is handed to the label.
    p.end();
    _icon->setPixmap(square);
}

// Only a left release inside the row counts, so dragging off it cancels the tap. The base handler
// runs on this row afterwards, so the callback must not delete the row directly.
void NoteItem::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
    QFrame::mouseReleaseEvent(event);
}

void NoteItem::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = _look.paper ? Theme::alpha(_look.roles().dialog, 0.6) : _look.dim(5);
    const QColor line = _look.paper ? Theme::alpha(_look.sand(), 0.4) : _look.dim(8);
    p.setPen(QPen(line, 1));
    p.setBrush(fill);
    // Half a pixel of inset keeps the one pixel outline inside the widget instead of clipping its
    // outer half.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

}  // namespace quillory
