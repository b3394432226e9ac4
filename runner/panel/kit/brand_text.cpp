/*
 * Chooses a font from a widget's language and keeps a label's font, colour and shown text in step.
 * With eliding on, a change of style, language, text or width ends in refit(), which cuts the full
 * text to the current width. The full text is held apart from QLabel's own, so a label that widens
 * can show more of it again.
 */
#include "panel/kit/brand_text.h"

#include <QEvent>

namespace quillory::runner {

QString brandLang(const QWidget *widget) {
    return BrandFont::lang(widget ? widget->locale().name() : QLocale().name());
}

QFont brandFont(const QWidget *widget, qreal px, BrandFont::Weight weight) {
    return BrandFont::ui(px, weight, brandLang(widget));
}

BrandLabel::BrandLabel(qreal px, BrandFont::Weight weight, const QColor &colour, QWidget *parent)
    : QLabel(parent), _px(px), _weight(weight) {
    setTextFormat(Qt::PlainText);
    // Inside a button a label would take the button's text role.
    setForegroundRole(QPalette::WindowText);
    setColour(colour);
    restyle();
}

void BrandLabel::setStyle(qreal px, BrandFont::Weight weight) {
    _px = px;
    _weight = weight;
    restyle();
}

void BrandLabel::setColour(const QColor &colour) {
    QPalette pal = palette();
    if (pal.color(QPalette::WindowText) == colour) return;
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
}

void BrandLabel::setFullText(const QString &text) {
    if (text == _full && !_full.isEmpty()) return;
    _full = text;
    if (!_eliding) {
        setText(text);
        return;
    }
    // The size hint follows the full text, and two long texts can be cut to the same words, so the
    // layout is told here even if setText() is not reached.
    updateGeometry();
    refit();
}

void BrandLabel::setEliding(bool eliding) {
    _eliding = eliding;
    refit();
}

void BrandLabel::setLexend(bool lexend) {
    _lexend = lexend;
    restyle();
}

QSize BrandLabel::minimumSizeHint() const {
    if (!_eliding) return QLabel::minimumSizeHint();
    // A width of 0 lets a layout squeeze the label below its text, which refit() then cuts.
    return {0, QLabel::minimumSizeHint().height()};
}

QSize BrandLabel::sizeHint() const {
    if (!_eliding) return QLabel::sizeHint();
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(_full) + 2, fm.height()};
}

void BrandLabel::changeEvent(QEvent *event) {
    // The font set by restyle() sends a font change, not a locale change, so this does not call
    // itself again.
    if (event->type() == QEvent::LocaleChange) restyle();
    QLabel::changeEvent(event);
}

void BrandLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    refit();
}

void BrandLabel::restyle() {
    const QFont f = _lexend ? BrandFont::lexend(_px, _weight) : brandFont(this, _px, _weight);
    if (f != font()) setFont(f);
    refit();
}

void BrandLabel::refit() {
    if (!_eliding) return;
    const QString shown = QFontMetrics(font()).elidedText(_full, Qt::ElideRight, std::max(0, width()));
    if (shown != text()) setText(shown);
}

}  // namespace quillory::runner
