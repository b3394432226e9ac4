/*
 * Keeps the whole string in `_full` and gives QLabel only what fits the current width. Setters,
 * resizes and font changes lead to elide(), which starts again from `_full` rather than from the
 * text drawn, so words cut in a narrow label come back when it widens.
 */
#include "widgets/common/elided_label.h"

#include <QEvent>
#include <QTextLayout>

namespace quillory {

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // An ignored width lets a layout squeeze the label below its text; otherwise the text set here
    // would in turn ask for its own width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString &text) {
    _full = text;
    elide();
}

void ElidedLabel::setMaxLines(int lines) {
    lines = qMax(1, lines);
    if (lines == _maxLines) return;
    _maxLines = lines;
    setWordWrap(lines > 1);
    elide();
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) elide();
}

void ElidedLabel::elide() {
    const int width = qMax(1, contentsRect().width());
    const QFontMetrics fm = fontMetrics();
    if (_maxLines == 1) {
        const QString shown = fm.elidedText(_full, Qt::ElideRight, width);
        // setText() asks the layout for another pass, so an unchanged result is not set again from
        // resizeEvent().
        if (shown != text()) setText(shown);
        return;
    }
    // Wrap as the label would, keep the first lines whole and cut the rest
    // into the last one.
    QTextLayout layout(_full, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    layout.setTextOption(option);
    QStringList lines;
    bool cut = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With `_maxLines` 3, two stored lines mean this is the third: it takes all the remaining
        // text, line breaks flattened to spaces, and elides that.
        if (lines.size() == _maxLines - 1) {
            const QString rest = _full.mid(line.textStart()).simplified();
            const QString last = fm.elidedText(rest, Qt::ElideRight, width);
            cut = last != rest;
            lines << last;
            break;
        }
        lines << _full.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // What fits is left whole for the label to wrap.
    const QString shown = cut ? lines.join(QChar::LineSeparator) : _full;
    if (shown != text()) setText(shown);
}

}  // namespace quillory
