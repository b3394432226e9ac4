#include "widgets/common/ai_markdown_text.h"

#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <QVBoxLayout>
#include <optional>

namespace quillory {

AiMarkdownText::AiMarkdownText(QString text, Options options, QWidget *parent)
    : QWidget(parent), _text(std::move(text)), _options(std::move(options)), _label(new QLabel(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_label);
    _label->setWordWrap(true);
    _label->setTextFormat(Qt::PlainText);
    _label->setTextInteractionFlags(Qt::NoTextInteraction);
    refresh();
}

void AiMarkdownText::setText(const QString &text) {
    if (text == _text) return;
    _text = text;
    refresh();
}

void AiMarkdownText::setOptions(const Options &options) {
    _options = options;
    refresh();
}

Qt::LayoutDirection AiMarkdownText::resolvedDirection() const {
    return _options.direction.value_or(resolveDirection(_text));
}

QString AiMarkdownText::shownText() const {
    return _label->text();
}

void AiMarkdownText::refresh() {
    const Qt::LayoutDirection direction = resolvedDirection();
    setLayoutDirection(direction);
    _label->setLayoutDirection(direction);
    _label->setFont(_options.font);
    QPalette palette = _label->palette();
    palette.setColor(QPalette::WindowText, _options.color);
    _label->setPalette(palette);
    // Leading/trailing follow the direction; AlignLeading flips with it.
    _label->setAlignment((_options.fullWidth ? Qt::AlignHCenter : Qt::AlignLeading) | Qt::AlignVCenter);
    _label->setText(toPlainText(_text, _options.markup));
}

}  // namespace quillory
