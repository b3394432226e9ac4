/*
 * Covers a window with a dimmed child widget holding a centred card, and lets coroutines wait
 * until it is gone. The static functions turn quota details into a title, message and icon, open
 * the dialog through open() and suspend on its closed signal. dismiss() and the destructor both
 * emit that signal, and _closedSignalled keeps it to one emission per dialog. place() computes the
 * card's geometry, once at construction and again on each resize of the window, which reaches it
 * through an event filter.
 */
#include "widgets/common/quota_exhausted_dialog.h"

#include <QDateTime>
#include <QDebug>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

#include "utils/async.h"
#include "utils/fixed_text.h"

namespace quillory {

namespace {

// Shared by the badge's gradient and the card's border. The button's style sheet spells out the
// same two colours, so change them together.
const QColor kTeal(0x4E, 0xCD, 0xC4);
const QColor kTealDeep(0x44, 0xA0, 0x8D);

// Plain text, centred, with a line height of 1.5 (QLabel has no line height).
class SpacedText : public QWidget {
public:
    // The size policy must announce height-for-width as well, since a layout reads it from the
    // policy of a widget without a layout of its own. Otherwise the wrapped text would keep the
    // height of its size hint.
    SpacedText(const QString &text, QWidget *parent) : QWidget(parent), _text(text) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(layOut(width, nullptr)); }
    // Before the first layout the width means little, so anything up to 50 pixels is replaced by
    // 300 for the estimate.
    QSize sizeHint() const override {
        const int w = width() > 50 ? width() : 300;
        return {w, heightForWidth(w)};
    }
    QSize minimumSizeHint() const override { return {50, 0}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        QColor color(Qt::white);
        color.setAlphaF(0.85f);
        p.setPen(color);
        layOut(width(), &p);
    }

private:
    // Measuring and painting run through this one function, so the reserved height and the drawn
    // lines follow the same wrapping. Without a painter it only returns the total height.
    qreal layOut(int width, QPainter *painter) const {
        const QFontMetricsF fm(font());
        // pixelSize() is -1 for a font sized in points, and then the font's own height is the
        // base. The dialog's 15-pixel message gets 22.5 pixels per line.
        const qreal lineHeight = font().pixelSize() > 0 ? font().pixelSize() * 1.5 : fm.height() * 1.5;
        qreal y = 0;
        for (const QString &paragraph : _text.split(QLatin1Char('\n'))) {
            QTextLayout layout(paragraph, font());
            QTextOption option(Qt::AlignHCenter);
            // Each paragraph runs in its own script's direction.
            option.setTextDirection(Qt::LayoutDirectionAuto);
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            bool any = false;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                line.setPosition(QPointF(0, y + (lineHeight - line.height()) / 2));
                y += lineHeight;
                any = true;
            }
            layout.endLayout();
            if (!any) y += lineHeight;  // an empty line of "\n\n"
            if (painter) layout.draw(painter, QPointF(0, 0));
        }
        return y;
    }

    QString _text;
};

// Paints one of three icons with plain strokes on a fixed 64-pixel square. Coordinates derive from
// the inner square r, which runs from 16 to 48 both ways, so they don't scale with the widget.
class IconBadge : public QWidget {
public:
    IconBadge(QuotaExhaustedDialog::Icon icon, QWidget *parent) : QWidget(parent), _icon(icon) { setFixedSize(64, 64); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 64, 64);
        g.setColorAt(0, kTeal);
        g.setColorAt(1, kTealDeep);
        QPainterPath box;
        box.addRoundedRect(QRectF(0, 0, 64, 64), 16, 16);
        p.fillPath(box, g);
        // The white 32-pixel icon in the middle.
        p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const QRectF r(16, 16, 32, 32);
        if (_icon == QuotaExhaustedDialog::Icon::Clock) {
            p.drawEllipse(r.adjusted(2, 2, -2, -2));
            // Both hands start at the centre: one goes straight up, the other to the right and
            // slightly down.
            p.drawLine(r.center(), r.center() + QPointF(0, -9));
            p.drawLine(r.center(), r.center() + QPointF(6, 4));
        } else if (_icon == QuotaExhaustedDialog::Icon::Hourglass) {
            // Two bulbs between a top and a bottom bar, sand in the lower one.
            const qreal left = r.left() + 7, right = r.right() - 7, mid = r.center().x();
            p.drawLine(QPointF(left - 2, r.top() + 3), QPointF(right + 2, r.top() + 3));
            p.drawLine(QPointF(left - 2, r.bottom() - 3), QPointF(right + 2, r.bottom() - 3));
            // The outline runs down the left side, along the bottom and up the right side. At the
            // waist the two sides stay 4 pixels apart, from mid - 2 to mid + 2.
            QPainterPath glass;
            glass.moveTo(left, r.top() + 3);
            glass.cubicTo(left, r.center().y() - 4, mid - 2, r.center().y() - 1, mid - 2, r.center().y());
            glass.cubicTo(mid - 2, r.center().y() + 1, left, r.center().y() + 4, left, r.bottom() - 3);
            glass.lineTo(right, r.bottom() - 3);
            glass.cubicTo(right, r.center().y() + 4, mid + 2, r.center().y() + 1, mid + 2, r.center().y());
            glass.cubicTo(mid + 2, r.center().y() - 1, right, r.center().y() - 4, right, r.top() + 3);
            glass.closeSubpath();
            p.drawPath(glass);
            QPainterPath sand;
            sand.moveTo(mid, r.bottom() - 10);
            sand.lineTo(right - 2, r.bottom() - 4);
            sand.lineTo(left + 2, r.bottom() - 4);
            sand.closeSubpath();
            p.fillPath(sand, Qt::white);
        } else {
            const QRectF page = r.adjusted(3, 5, -3, -2);
            p.drawRoundedRect(page, 3, 3);
            p.drawLine(QPointF(page.left(), page.top() + 7), QPointF(page.right(), page.top() + 7));
            p.drawLine(QPointF(page.left() + 7, r.top() + 2), QPointF(page.left() + 7, page.top() + 3));
            p.drawLine(QPointF(page.right() - 7, r.top() + 2), QPointF(page.right() - 7, page.top() + 3));
            p.setBrush(Qt::white);
            // Six dots in two rows: the columns lie at x = 25, 32.5 and 40, the rows at y = 34 and
            // 40.5.
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 3; ++col)
                    p.drawEllipse(QPointF(page.left() + 6 + col * 7.5, page.top() + 13 + row * 6.5), 1.2, 1.2);
        }
    }

private:
    QuotaExhaustedDialog::Icon _icon;
};

// The card's background: a vertical gradient under a thin translucent border. It paints itself
// because the dialog's style sheet makes the widgets inside transparent.
class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0x1E, 0x3A, 0x5F));
        g.setColorAt(1, QColor(0x0D, 0x1B, 0x2A));
        QPainterPath path;
        // The half-pixel inset puts the middle of the one-pixel border on pixel centres, so it
        // stays sharp and isn't cut off at the widget's edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
        p.fillPath(path, g);
        QColor border = kTeal;
        border.setAlphaF(0.3f);
        p.setPen(QPen(border, 1));
        p.drawPath(path);
    }
};

// The Arabic-script family serves right-to-left layouts. The constructor lists the inherited
// family after it as a fallback.
QString fontFamilyFor(Qt::LayoutDirection direction) {
    return direction == Qt::RightToLeft ? QStringLiteral("Vazirmatn") : QStringLiteral("LexendDeca");
}

}  // namespace

// Builds the whole widget tree but doesn't show it; open() does that. The window must not be null,
// because its layout direction is read here and place() reads its size.
QuotaExhaustedDialog::QuotaExhaustedDialog(QWidget *window, const QString &title, const QString &message, Icon icon)
    : QWidget(window), _title(title), _message(message) {
    setObjectName(QStringLiteral("quotaExhaustedDialog"));
    // close() therefore also deletes the dialog, so a pointer to it must not be used after
    // dismissal unless it is guarded.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setLayoutDirection(window->layoutDirection());
    // Whatever style sheet the window carries, the dialog paints itself.
    setStyleSheet(QStringLiteral("QWidget { background: transparent; border: none; }"));
    QFont base = font();
    base.setFamilies({fontFamilyFor(layoutDirection()), base.family()});
    // Set before the labels are made, because the title, message and button fonts start as copies
    // of font() and change only size and weight.
    setFont(base);

    _card = new Card(this);
    auto *shadow = new QGraphicsDropShadowEffect(_card);
    shadow->setColor(QColor(0, 0, 0, 110));
    shadow->setOffset(0, 10);
    shadow->setBlurRadius(30);
    // The card takes ownership of the effect.
    _card->setGraphicsEffect(shadow);

    auto *scroll = new QScrollArea(_card);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);  // place() sizes the content for its width
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Whatever style sheet the window carries, the card's inside stays clear.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget,"
                       " QLabel { background: transparent; border: none; }"));
    scroll->viewport()->setAutoFillBackground(false);
    // Made without a parent, as setWidget() below hands it to the scroll area.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(28, 28, 28, 24);
    column->setSpacing(16);

    column->addWidget(new IconBadge(icon, content), 0, Qt::AlignHCenter);

    auto *titleLabel = new QLabel(content);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setText(title);
    titleLabel->setWordWrap(true);
    titleLabel->setAlignment(Qt::AlignCenter);
    QFont titleFont = font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    titleLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    column->addWidget(titleLabel);

    auto *messageText = new SpacedText(message, content);
    QFont messageFont = font();
    messageFont.setPixelSize(15);
    messageText->setFont(messageFont);
    column->addWidget(messageText);

    column->addSpacing(4);
    _button = new QPushButton(fixedText("quotaExhaustedOk"), content);
    _button->setObjectName(QStringLiteral("okButton"));
    _button->setCursor(Qt::PointingHandCursor);
    QFont buttonFont = font();
    buttonFont.setPixelSize(16);
    buttonFont.setBold(true);
    _button->setFont(buttonFont);
    _button->setStyleSheet(
        QStringLiteral("QPushButton { color: white; border: none; border-radius: 14px; padding: 12px 32px;"
                       " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #4ECDC4, stop:1 #44A08D); }"
                       "QPushButton:focus { outline: none; }"));
    connect(_button, &QPushButton::clicked, this, &QuotaExhaustedDialog::dismiss);
    column->addWidget(_button, 0, Qt::AlignHCenter);

    // The content gets its layout before it is handed over, since QScrollArea doesn't show a
    // widget whose layout is added later.
    scroll->setWidget(content);
    auto *cardLayout = new QVBoxLayout(_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->addWidget(scroll);

    // The filter only reports later resizes, so place() also runs once now. It comes last because
    // it measures the finished content.
    window->installEventFilter(this);
    place();
}

// Covers the ways out that bypass dismiss(), such as a direct close() or the destruction of the
// parent window. After a dismissal the flag is already set and nothing is sent again.
QuotaExhaustedDialog::~QuotaExhaustedDialog() {
    // A waiting caller must not wait forever when the window goes first.
    if (!_closedSignalled) {
        _closedSignalled = true;
        Q_EMIT closed();
    }
}

// Fits the overlay to the window and the card to its text. A window of 360 by 500 gives a card 328
// wide and at most 452 high, and a large one stops at 400 by 900. The height limit doesn't drop
// below 240, even in a window too low for that.
void QuotaExhaustedDialog::place() {
    QWidget *window = parentWidget();
    setGeometry(window->rect());
    const int width = qMin(400, qMax(0, window->width() - 32));
    const int maxHeight = qBound(240, window->height() - 48, 900);
    auto *scroll = _card->findChild<QScrollArea *>();
    int height = maxHeight;
    if (scroll && scroll->widget() && scroll->widget()->layout()) {
        QWidget *content = scroll->widget();
        // Polished first, so the style sheet's fonts count.
        content->ensurePolished();
        for (QWidget *child : content->findChildren<QWidget *>()) child->ensurePolished();
        // Drops the heights the layout cached before polishing, which may belong to other fonts.
        content->layout()->invalidate();
        int contentWidth = width;
        int contentHeight = content->layout()->totalHeightForWidth(contentWidth);
        if (contentHeight > maxHeight) {
            // Scrolls: leave room for the bar.
            contentWidth = width - scroll->verticalScrollBar()->sizeHint().width();
            // Measured again because the narrower column can wrap into more lines.
            contentHeight = content->layout()->totalHeightForWidth(contentWidth);
        }
        // The content keeps its full height while the card is capped at maxHeight; the difference
        // is what scrolls.
        content->resize(contentWidth, contentHeight);
        height = qMin(maxHeight, contentHeight);
    }
    _card->setGeometry((window->width() - width) / 2, (window->height() - height) / 2, width, height);
}

// The flag is set before the signal goes out, so a slot that calls dismiss() again can't emit it
// twice. Waiters hear of the closing before close() starts the deletion.
void QuotaExhaustedDialog::dismiss() {
    if (!_closedSignalled) {
        _closedSignalled = true;
        Q_EMIT closed();
    }
    close();
}

void QuotaExhaustedDialog::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 138));
}

// The card's geometry and the event position are both in the dialog's frame. Accepting the press,
// inside the card or out, keeps it from travelling on to the window underneath.
void QuotaExhaustedDialog::mousePressEvent(QMouseEvent *event) {
    if (!_card->geometry().contains(event->position().toPoint())) dismiss();
    event->accept();
}

// The button holds the focus at first and leaves Escape unhandled, so the key reaches the dialog
// as its ancestor.
void QuotaExhaustedDialog::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Returns false so that the window still handles its own resize.
bool QuotaExhaustedDialog::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return false;
}

// Null means nothing was shown and there is nothing to wait for. Otherwise the window owns the
// dialog, which deletes itself on closing.
QuotaExhaustedDialog *QuotaExhaustedDialog::open(QWidget *context, const QString &title, const QString &message,
                                                 Icon icon) {
    if (!context || !context->window() || !context->window()->isVisible()) return nullptr;
    auto *dialog = new QuotaExhaustedDialog(context->window(), title, message, icon);
    dialog->show();
    dialog->raise();
    // Moves the focus out of the covered window, so that keys act on the dialog.
    dialog->_button->setFocus();
    return dialog;
}

// A JSON string is used as it is, and other values are dumped to text, so a number or an object
// normally fails to parse and yields the hint alone. Absent and null values leave the text empty,
// with the same result.
QString QuotaExhaustedDialog::waitMessage(const std::optional<Json> &resetsAt, const QString &localeName) {
    QString text;
    if (resetsAt && !resetsAt->is_null())
        text = resetsAt->is_string() ? QString::fromStdString(resetsAt->get<std::string>())
                                     : QString::fromStdString(resetsAt->dump());
    text = text.trimmed();
    QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid()) {
        QString spaced = text;
        // Index 10 is the character right after yyyy-MM-dd. If it is a space, it becomes the T of
        // the ISO form for a second try.
        if (spaced.size() > 10 && spaced[10] == QLatin1Char(' ')) spaced[10] = QLatin1Char('T');
        when = QDateTime::fromString(spaced, Qt::ISODateWithMs);
    }
    if (!when.isValid()) return fixedText("quotaCheckUsage");
    // A time with an offset or in UTC is converted to the user's zone; one without a zone was
    // already read as local.
    when = when.toLocalTime();
    QString formatted = QLocale(localeName).toString(when, QStringLiteral("ddd d MMM, HH:mm"));
    if (formatted.isEmpty()) formatted = QLocale().toString(when, QStringLiteral("yyyy-MM-dd HH:mm"));
    return fixedText("quotaAvailableAgain", {formatted}) + QStringLiteral("\n\n") + fixedText("quotaCheckUsage");
}

// Fills all three output arguments on both paths. The period decides when it is day, week or
// month; if it is missing, not a string or anything else, the files flag chooses between the
// monthly and the daily texts.
void QuotaExhaustedDialog::textsForLimit(const std::optional<Json> &details, bool files, QString &title,
                                         QString &message, Icon &icon) {
    std::string period;
    if (details && details->is_object()) {
        const auto it = details->find("period");
        if (it != details->end() && it->is_string()) period = it->get<std::string>();
    }
    if (period != "day" && period != "week" && period != "month") {
        if (files) {
            title = fixedText("monthlyQuotaExhaustedTitle");
            message = fixedText("monthlyQuotaExhaustedMessage");
            icon = Icon::Calendar;
        } else {
            title = fixedText("dailyQuotaExhaustedTitle");
            message = fixedText("dailyQuotaExhaustedMessage");
            icon = Icon::Clock;
        }
        return;
    }
    title = fixedText(period == "month"  ? "monthlyQuotaExhaustedTitle"
                      : period == "week" ? "weeklyQuotaExhaustedTitle"
                                         : "dailyQuotaExhaustedTitle");
    std::optional<Json> resetsAt;
    // Reached only with a known period, which can come only from a details object, so
    // dereferencing details holds here. A missing resetsAt leaves the optional empty and the
    // message becomes the usage hint.
    if (const auto it = details->find("resetsAt"); it != details->end()) resetsAt = *it;
    message = waitMessage(resetsAt);
    // Week and month share the calendar; only a daily limit shows the clock.
    icon = period == "day" ? Icon::Clock : Icon::Calendar;
}

namespace {

// Common end of the three public coroutines. Without a visible window it finishes at once, so
// callers continue as if the dialog had been closed.
QCoro::Task<void> showAndWait(QWidget *context, QString title, QString message, QuotaExhaustedDialog::Icon icon) {
    QuotaExhaustedDialog *dialog = QuotaExhaustedDialog::open(context, title, message, icon);
    if (!dialog) co_return;
    // Ends with the dialog however it goes, or with the screen that asked.
    co_await waitForSignal(dialog, &QuotaExhaustedDialog::closed, context, std::chrono::milliseconds(-1));
}

}  // namespace

// The clock is only a starting value, as textsForLimit overwrites it in each case.
QCoro::Task<void> QuotaExhaustedDialog::showForLimit(QWidget *context, std::optional<Json> details, bool files) {
    QString title, message;
    Icon icon = Icon::Clock;
    textsForLimit(details, files, title, message, icon);
    co_await showAndWait(context, title, message, icon);
}

// For callers without quota details: the texts are fixed and no reset time is shown.
QCoro::Task<void> QuotaExhaustedDialog::showDailyQuotaDialog(QWidget *context) {
    co_await showAndWait(context, fixedText("dailyQuotaExhaustedTitle"), fixedText("dailyQuotaExhaustedMessage"),
                         Icon::Clock);
}

QCoro::Task<void> QuotaExhaustedDialog::showMonthlyQuotaDialog(QWidget *context) {
    co_await showAndWait(context, fixedText("monthlyQuotaExhaustedTitle"), fixedText("monthlyQuotaExhaustedMessage"),
                         Icon::Calendar);
}

}  // namespace quillory
