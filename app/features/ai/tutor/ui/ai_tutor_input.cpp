/*
 * Holds the question being typed and decides when it may be sent; the host receives the send
 * signal, then reads and clears the text itself. Keys pass through onKey before the editor handles
 * them, so Enter sends and Shift or Alt with Enter breaks the line. Typing, input method commits,
 * pastes, line breaks and setText each check kMaxLength on their own, in UTF-16 units. A change of
 * the text or of the busy state runs refresh, which brings direction, counter and button in line.
 */
#include "features/ai/tutor/ui/ai_tutor_input.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include "config/look.h"
#include "features/ai/story/story_models.h"
#include "features/ai/tutor/ai_tutor_constants.h"
#include "l10n/current_text.h"
#include "l10n/texts/settings_texts.h"
#include "services/text.service.h"
#include "ui/animation_controller.h"
#include "ui/motion_prefs.h"
#include "ui/overlay_host.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

// The tutor's sheet is dark in every theme.
const QColor &tutorInk() {
    return Theme::paperOrDark(false).ink;
}

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The round send button: an arrow, or a turning ring while the host is busy.
class SendButton : public QAbstractButton {
public:
    SendButton(const AnimationClock &pace, QWidget *parent) : QAbstractButton(parent), _turn(1200, pace, this) {
        setFixedSize(44, 44);
        // A click leaves the focus in the field, so typing can go on.
        setFocusPolicy(Qt::NoFocus);
        connect(&_turn, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    }
    // Runs on each text change too, so a ring that is already turning is not started again; with
    // reduced motion it stands still. _enabled affects the look alone: the button still emits
    // clicks, and the click handler asks canSend.
    void setState(bool enabled, bool busy) {
        _enabled = enabled;
        _busy = busy;
        setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setAccessibleName(currentText(&SettingsTexts::aiTutorSend, "Send"));
        setToolTip(accessibleName());
        if (busy && !MotionPrefs::reduceMotion() && !_turn.isAnimating()) _turn.repeat();
        if (!busy) _turn.stop();
        update();
    }
    bool isBusy() const { return _busy; }

protected:
    void paintEvent(QPaintEvent *) override {
        const ThemeRoles &r = Theme::paperOrDark(false);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, Theme::alpha(r.tutorUser, _enabled ? 1.0 : 0.25));
        fill.setColorAt(1, Theme::alpha(r.tutorUserEnd, _enabled ? 1.0 : 0.25));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, 14, 14);
        const QColor ink = Theme::alpha(tutorInk(), _enabled ? 1.0 : 0.4);
        if (_busy) {
            p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
            const QRectF ring(width() / 2.0 - 9, height() / 2.0 - 9, 18, 18);
            // Angles are in sixteenths of a degree, and negative ones go clockwise: at 0.25 the
            // arc starts at -1440, a quarter turn. Its span of 270 degrees leaves a gap of 90.
            p.drawArc(ring, int(-_turn.value() * 360 * 16), 270 * 16);
            return;
        }
        // A paper plane pointing along the reading direction.
        QPainterPath plane;
        const QPointF c = QRectF(rect()).center();
        // The sign mirrors the plane: its tip at +10 moves to -10.
        const double s = layoutDirection() == Qt::RightToLeft ? -1 : 1;
        plane.moveTo(c + QPointF(-9 * s, -8));
        plane.lineTo(c + QPointF(10 * s, 0));
        plane.lineTo(c + QPointF(-9 * s, 8));
        plane.lineTo(c + QPointF(-5 * s, 0));
        plane.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(plane);
    }

private:
    AnimationController _turn;
    bool _enabled = false;
    bool _busy = false;
};

}  // namespace

AiTutorTextEdit::AiTutorTextEdit(QWidget *parent) : QPlainTextEdit(parent) {
    setAttribute(Qt::WA_InputMethodEnabled);
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Selected text counts as free, because an insertion replaces it: with the field full and 3 units
// selected, the room is 3.
qsizetype AiTutorTextEdit::room() const {
    const QTextCursor c = textCursor();
    return AiTutorInput::kMaxLength - (toPlainText().size() - (c.selectionEnd() - c.selectionStart()));
}

void AiTutorTextEdit::keyPressEvent(QKeyEvent *event) {
    if (keyFilter && keyFilter(event)) return;
    // Backspace and the arrow keys carry no printable text, so they work in a full field too.
    const QString text = event->text();
    // Typed characters past the cap are refused, not cut in.
    if (!text.isEmpty() && text.at(0).isPrint() && text.size() > room()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void AiTutorTextEdit::keyReleaseEvent(QKeyEvent *event) {
    if (keyFilter && keyFilter(event)) return;
    QPlainTextEdit::keyReleaseEvent(event);
}

void AiTutorTextEdit::inputMethodEvent(QInputMethodEvent *event) {
    _preedit = event->preeditString();
    const qsizetype room = this->room();
    // Just the committed text is cut to the room; the preedit, its attributes and the replacement
    // range are passed on as they came.
    if (event->commitString().size() > room) {
        QInputMethodEvent cut(event->preeditString(), event->attributes());
        cut.setCommitString(cutUtf16(event->commitString(), std::max<qsizetype>(room, 0)), event->replacementStart(),
                            event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&cut);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

// Takes the plain text alone and cuts it to the room. Inserting through the cursor replaces the
// selection, as room() assumes.
void AiTutorTextEdit::insertFromMimeData(const QMimeData *source) {
    if (!source || !source->hasText()) return;
    const QString text = cutUtf16(source->text(), std::max<qsizetype>(room(), 0));
    if (!text.isEmpty()) textCursor().insertText(text);
}

AiTutorInput::AiTutorInput(const AnimationClock &pace, QString languageCode, bool autofocus, QWidget *parent)
    : QWidget(parent), _languageCode(std::move(languageCode)), _autofocus(autofocus) {
    setObjectName(QStringLiteral("aiTutorInput"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 6, 6);
    row->setSpacing(8);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    _field = new AiTutorTextEdit(this);
    _field->setObjectName(QStringLiteral("aiTutorField"));
    QFont face = font();
    face.setFamilies({QStringLiteral("Exo2"), QStringLiteral("NotoSansArabic")});
    face.setPixelSize(16);
    _field->setFont(face);
    QPalette palette = _field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, tutorInk());
    palette.setColor(QPalette::PlaceholderText, Theme::alpha(tutorInk(), 0.45));
    _field->setPalette(palette);
    _field->viewport()->setAutoFillBackground(false);
    _field->setPlaceholderText(AiTutorConstants::getPlaceholder(_languageCode));
    // Gets presses and releases first; true keeps the event from the editor.
    _field->keyFilter = [this](QKeyEvent *event) { return onKey(event); };
    column->addWidget(_field);
    _counter = new QLabel(this);
    _counter->setObjectName(QStringLiteral("aiTutorCounter"));
    _counter->setTextFormat(Qt::PlainText);
    _counter->setFont(quillory::font(11));
    QPalette faint = _counter->palette();
    faint.setColor(QPalette::WindowText, Theme::alpha(tutorInk(), 0.5));
    _counter->setPalette(faint);
    column->addWidget(_counter, 0, Qt::AlignTrailing);
    row->addLayout(column, 1);
    auto *send = new SendButton(pace, this);
    send->setObjectName(QStringLiteral("aiTutorSend"));
    _send = send;
    row->addWidget(_send, 0, Qt::AlignBottom);
    connect(send, &QAbstractButton::clicked, this, [this] {
        if (canSend()) handleSubmit();
    });
    connect(_field, &QPlainTextEdit::textChanged, this, &AiTutorInput::refresh);
    connect(_field->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &AiTutorInput::fitHeight);
    // Neither signal reports the state at the start, so both handlers run once here.
    refresh();
    fitHeight();
}

void AiTutorInput::setText(const QString &text) {
    _field->setPlainText(cutUtf16(text, kMaxLength));
    // setPlainText leaves the cursor at the start.
    _field->moveCursor(QTextCursor::End);
}

bool AiTutorInput::canSend() const {
    return !text().trimmed().isEmpty() && !_loading;
}

QString AiTutorInput::counterText() const {
    // isHidden tells the label's own state; isVisible would also be false while a parent is not
    // shown.
    return _counter->isHidden() ? QString() : _counter->text();
}

void AiTutorInput::setLoading(bool loading) {
    const bool wasLoading = _loading;
    _loading = loading;
    refresh();
    // The focus returns on the change from busy to idle alone, so a repeated false does not take
    // it from another widget.
    if (_autofocus && wasLoading && !loading && hostOnTop()) _field->setFocus(Qt::OtherFocusReason);
}

// True without an overlay host or an open modal, and when the top modal is the one that holds this
// field.
bool AiTutorInput::hostOnTop() const {
    // Not while a dialog covers the host (the quota dialog, say).
    OverlayHost *host = OverlayHost::of(this);
    OverlayEntry *top = host ? host->topModal() : nullptr;
    return !top || top == modalEntryOf(const_cast<AiTutorInput *>(this));
}

void AiTutorInput::refresh() {
    const QString value = text();
    const QString trimmed = value.trimmed();
    // Typed text sets its own direction; an empty or blank field follows the language code, as its
    // placeholder does.
    const Qt::LayoutDirection direction = !trimmed.isEmpty() ? TextService::getTextDirection(value)
                                          : AiTutorConstants::isRtl(_languageCode) ? Qt::RightToLeft
                                                                                   : Qt::LeftToRight;
    // A new text option lays the document out again, so it is set just when the direction changes.
    if (_field->layoutDirection() != direction) {
        _field->setLayoutDirection(direction);
        QTextOption option = _field->document()->defaultTextOption();
        option.setTextDirection(direction);
        option.setAlignment(Qt::AlignLeading);
        _field->document()->setDefaultTextOption(option);
    }
    const int length = int(value.size());
    _counter->setVisible(length >= kCounterFrom);
    _counter->setText(QStringLiteral("%1/%2").arg(length).arg(kMaxLength));
    static_cast<SendButton *>(_send)->setState(canSend(), _loading);
    update();
}

void AiTutorInput::fitHeight() {
    // One line when empty, growing to six, then scrolling.
    const QFontMetrics metrics(_field->font());
    // The document of a QPlainTextEdit gives its height in lines, not pixels. With a line spacing
    // of 20, one line asks for 32 and gets the minimum of 36, two get 52, and six or more get 132.
    const int lines = std::clamp(int(std::ceil(_field->document()->size().height())), 1, 6);
    const int height = std::max(48 - 12, lines * metrics.lineSpacing() + 12);
    _field->setFixedHeight(height);
    _field->setVerticalScrollBarPolicy(_field->document()->size().height() > 6 ? Qt::ScrollBarAsNeeded
                                                                               : Qt::ScrollBarAlwaysOff);
}

void AiTutorInput::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Once: showing the widget again does not pull the focus back.
    if (_autofocus && !_focusedOnce) {
        _focusedOnce = true;
        _field->setFocus(Qt::OtherFocusReason);
    }
}

void AiTutorInput::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeRoles &r = Theme::paperOrDark(false);
    // Border and fill are fainter while busy. The inset of half a pixel below keeps the 1-pixel
    // line inside the widget.
    p.setPen(QPen(Theme::alpha(r.tutorAccent, _loading ? 0.18 : 0.45), 1));
    p.setBrush(Theme::alpha(tutorInk(), _loading ? 0.04 : 0.07));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
}

// A release is not swallowed; it just completes an Enter that was pressed during a composition.
// Presses of Enter all end here, so the editor adds no line break of its own.
bool AiTutorInput::onKey(QKeyEvent *event) {
    if (!isEnter(event->key())) return false;
    if (event->type() == QEvent::KeyRelease) {
        if (_imeEnterPending) {
            _imeEnterPending = false;
            sendAfterImeNewline();
        }
        return false;
    }
    _imeEnterPending = false;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & Qt::AltModifier;
    // A plain Enter is remembered here, and its release looks for a line break left by the input
    // method.
    if (_field->isComposing()) {
        // The input method owns Enter while it composes (it commits with it).
        if (!shift && !alt) _imeEnterPending = true;
        return true;
    }
    // A held Enter sends once: its repeats are swallowed without a submit.
    if (shift || alt)
        insertNewline();
    else if (!event->isAutoRepeat())
        handleSubmit();
    return true;
}

// Goes round keyPressEvent, so it checks the length itself. In a full field with one unit selected
// the sum is exactly the cap, and the break goes in.
void AiTutorInput::insertNewline() {
    QTextCursor cursor = _field->textCursor();
    const qsizetype selected = cursor.selectionEnd() - cursor.selectionStart();
    if (text().size() - selected + 1 > kMaxLength) return;
    cursor.insertText(QStringLiteral("\n"));
    _field->setTextCursor(cursor);
}

// Sends when the composition is over and a line break stands right before the cursor. For "hola"
// with a break after it and the cursor at 5, index 4 is the break: it is deleted and "hola" is
// submitted. In other cases the text stays as it is.
void AiTutorInput::sendAfterImeNewline() {
    if (_field->isComposing()) return;
    QTextCursor cursor = _field->textCursor();
    if (cursor.hasSelection() || cursor.position() <= 0) return;
    const QString value = text();
    const int at = cursor.position();
    if (at > value.size() || value.at(at - 1) != QLatin1Char('\n')) return;
    cursor.deletePreviousChar();
    _field->setTextCursor(cursor);
    handleSubmit();
}

// The text is not cleared here, so it is still whole when the host reads it during the signal.
void AiTutorInput::handleSubmit() {
    if (canSend()) Q_EMIT send();
}

}  // namespace quillory
