/*
 * Swaps between a plain text editor and a rendered preview stacked in one place. The editor's
 * document is the only store of the text; textChanged() works out its direction, and refresh()
 * restyles both pages and picks the one to show. Text with LaTeX or HTML appears rendered until
 * the user clicks it or the editor has focus, while other text stays in the editor. Two flags
 * separate typing from changes the code makes itself.
 */
#include "widgets/common/multilingual_text_field.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QVBoxLayout>

#include "services/text.service.h"
#include "widgets/common/ai_markdown_text.h"
#include "widgets/common/deck_look.h"

namespace quillory {

MultilingualTextField *TextService::buildTextField(const QString &initialText, const QString &hintText,
                                                   std::function<void(const QString &)> onChanged,
                                                   std::function<void()> onEdited, QWidget *parent) {
    return new MultilingualTextField(initialText, hintText, std::move(onChanged), std::move(onEdited), parent);
}

MultilingualTextField::MultilingualTextField(const QString &text, const QString &hintText,
                                             std::function<void(const QString &)> onChanged,
                                             std::function<void()> onEdited, QWidget *parent)
    : QWidget(parent), _onChanged(std::move(onChanged)), _onEdited(std::move(onEdited)) {
    setObjectName(QStringLiteral("multilingualTextField"));
    _stack = new QStackedLayout(this);
    _stack->setContentsMargins(0, 0, 0, 0);

    _editor = new QPlainTextEdit(this);
    _editor->setObjectName(QStringLiteral("multilingualInput"));
    _editor->setFrameShape(QFrame::NoFrame);
    _editor->setPlaceholderText(hintText);
    _editor->setCursorWidth(2);
    _editor->setPlainText(text);
    _editor->installEventFilter(this);
    _stack->addWidget(_editor);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("multilingualPreviewArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Needs no parent here, as setWidget() below takes ownership.
    auto *holder = new QWidget;
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(16, 8, 16, 8);
    _preview = new AiMarkdownText(text, {}, holder);
    _preview->setObjectName(QStringLiteral("multilingualPreview"));
    _preview->setCursor(Qt::IBeamCursor);
    _preview->installEventFilter(this);
    // Equal stretches above and below centre short text vertically.
    holderLayout->addStretch(1);
    holderLayout->addWidget(_preview);
    holderLayout->addStretch(1);
    scroll->setWidget(holder);
    DeckLook::fillScrollArea(scroll, Qt::transparent);
    _stack->addWidget(scroll);

    // Has to come before refresh(), which reads `_direction`. The editor was filled before the
    // connection below, so the initial text calls no callbacks.
    _direction = AiMarkdownText::resolveDirection(text);
    connect(_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (!_settingText && !_formatting) textChanged(true);
    });
    refresh();
}

QString MultilingualTextField::text() const {
    return _editor->toPlainText();
}

void MultilingualTextField::setText(const QString &text) {
    // Setting the same text again would reset the cursor and the undo history, so it is dropped.
    if (text == this->text()) return;
    // setPlainText() emits textChanged at once; the flag keeps an outside change from being
    // reported to the callbacks as typing.
    _settingText = true;
    _editor->setPlainText(text);
    _settingText = false;
    textChanged(false);
}

bool MultilingualTextField::isPreviewShown() const {
    return _stack->currentIndex() == 1;
}

void MultilingualTextField::textChanged(bool byUser) {
    const QString current = text();
    _direction = AiMarkdownText::resolveDirection(current);
    if (byUser) {
        // The field is up to date before the callbacks run, with `_onChanged` ahead of
        // `_onEdited`. Both are optional.
        refresh();
        if (_onChanged) _onChanged(current);
        if (_onEdited) _onEdited();
        return;
    }
    // Set from outside: shown rendered unless the user is in the field.
    if (!_focused) _editing = false;
    refresh();
}

bool MultilingualTextField::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _editor) {
        if (event->type() == QEvent::FocusIn) {
            _focused = true;
            refresh();
        } else if (event->type() == QEvent::FocusOut) {
            _focused = false;
            // Clearing both flags lets marked-up text go back to its preview when the user leaves.
            _editing = false;
            refresh();
        }
    } else if (watched == _preview && event->type() == QEvent::MouseButtonRelease) {
        // The flag brings the editor page forward before focus is requested; without it, refresh()
        // would keep the preview on top. The FocusIn that follows sets `_focused`.
        _editing = true;
        refresh();
        _editor->setFocus(Qt::MouseFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MultilingualTextField::refresh() {
    const QString current = text();
    const CardInputStyle style = TextService::getCardInputStyle(current);
    // A word such as "cat" is editable at any time; a formula needs focus or a click first.
    const bool editable = _focused || _editing || (!TextService::hasLatex(current) && !TextService::hasHtml(current));

    _editor->setFont(style.font());
    _editor->setLayoutDirection(_direction);
    _editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: %1; border: none; }")
                               .arg(Theme::css(style.color)));
    QPalette palette = _editor->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(0x9E, 0x9E, 0x9E));
    _editor->setPalette(palette);
    // Centred lines at the style's height, in the text's direction.
    QTextCursor cursor(_editor->document());
    // Selecting the whole document applies the block format to every paragraph, not just the one
    // at the cursor.
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(Qt::AlignHCenter);
    format.setLayoutDirection(_direction);
    // Proportional height is a percentage, so a line height of 1.5 becomes 150.
    format.setLineHeight(style.lineHeight * 100, QTextBlockFormat::ProportionalHeight);
    // Merging the format makes the editor emit textChanged too; without the flag that would call
    // refresh() again from inside itself and report an edit nobody made.
    _formatting = true;
    cursor.mergeBlockFormat(format);
    _formatting = false;

    AiMarkdownOptions options;
    options.font = style.font();
    options.color = style.color;
    options.fullWidth = true;
    options.markup = AiMarkup::conservative;
    _preview->setOptions(options);
    _preview->setText(current);
    // The page numbers follow the order in which the constructor added them: editor 0, preview 1.
    _stack->setCurrentIndex(editable ? 0 : 1);
}

}  // namespace quillory
