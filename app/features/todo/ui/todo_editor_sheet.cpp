#include "features/todo/ui/todo_editor_sheet.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>

#include "config/look.h"
#include "features/todo/todo_module.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/catalogue_runtime.h"
#include "l10n/current_text.h"
#include "l10n/texts/todo_texts.h"
#include "services/text.service.h"
#include "ui/field_side.h"
#include "ui/focus_ring.h"
#include "ui/haptics.h"
#include "utils/device_helper.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

// Can be null, so each use in this file tests it and falls back to an English literal.
const TodoTexts *texts() {
    return TodoTexts::current();
}

QLabel *plainLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent) {
    auto *label = new QLabel(parent);
    // Titles and names come from users and other devices.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    // Starts from the label's own palette and replaces the three text roles, so the colour holds
    // whichever of them is used to draw.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::ButtonText, color);
    pal.setColor(QPalette::Text, color);
    label->setPalette(pal);
    // Inside a button a label would take the button's text role.
    label->setForegroundRole(QPalette::WindowText);
    label->setBackgroundRole(QPalette::Window);
    return label;
}

}  // namespace

// ---- Buttons and shared pieces --------------------------------------------

const TodoTexts &todoTexts() {
    return TodoTexts::texts();
}

QLabel *todoPlainLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent) {
    return plainLabel(text, font, color, parent);
}

// With an empty `action` the bar is a plain message: no button is made and `onAction` is dropped.
// Otherwise the callback moves into the button's connection and lives as long as that does.
TodoUndoBar::TodoUndoBar(const TodoPalette &palette, const QString &message, const QString &action,
                         std::function<void()> onAction, QWidget *parent, bool boldMessage)
    : QWidget(parent), _palette(palette) {
    setObjectName(QStringLiteral("todoUndoBar"));
    _palette.wrap(this);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(16, 6, 8, 6);
    _message =
        todoPlainLabel(message, _palette.font(14, boldMessage ? QFont::Bold : QFont::Medium), _palette.text(), this);
    _message->setObjectName(QStringLiteral("todoUndoMessage"));
    line->addWidget(_message, 1);
    if (!action.isEmpty()) {
        auto *button =
            new TodoTextButton(TodoIcon::undo, action, _palette.brand(), _palette.font(14, QFont::Bold), this);
        button->setObjectName(QStringLiteral("todoUndoAction"));
        connect(button, &QAbstractButton::clicked, this, [onAction = std::move(onAction)] {
            if (onAction) onAction();
        });
        line->addWidget(button);
        _action = button;
    }
}

// The start margin becomes 16 + 20 + 10 = 46 px: the edge gap, the glyph and the space before the
// message. paintEvent draws the glyph with the same 16 and 20, so these numbers change together.
void TodoUndoBar::setLeadingIcon(TodoIcon icon, QColor color) {
    _icon = icon;
    _iconColor = std::move(color);
    // Room for the glyph at the start; the layout mirrors it in right-to-left.
    layout()->setContentsMargins(16 + 20 + 10, 6, 8, 6);
    update();
}

void TodoUndoBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(_palette.sheetBorder(), 1));
    p.setBrush(_palette.sheet());
    // The half pixel inset centres the 1 px border on whole pixels and keeps it inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    if (_icon) {
        // The glyph is painted by hand, so unlike the layout it has to be mirrored here: in a bar
        // 300 px wide it starts at 264 instead of 16.
        const qreal x = layoutDirection() == Qt::RightToLeft ? width() - 16 - 20 : 16;
        paintTodoIcon(p, *_icon, QRectF(x, (height() - 20) / 2.0, 20, 20), _iconColor);
    }
}

TodoTextButton::TodoTextButton(std::optional<TodoIcon> icon, QString label, QColor color, QFont font, QWidget *parent)
    : QAbstractButton(parent), _icon(icon), _color(color), _font(std::move(font)) {
    // The label is kept as the button's text, which the size hints and paintEvent read back
    // through text().
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize TodoTextButton::sizeHint() const {
    // 22 is the 16 px glyph with a 6 px gap, 20 the two side paddings of 10. A 50 px label with an
    // icon asks for 22 + 50 + 20 = 92.
    return {(_icon ? 22 : 0) + QFontMetrics(_font).horizontalAdvance(text()) + 20, 34};
}

void TodoTextButton::setOutlined(bool outlined) {
    _outlined = outlined;
    update();
}

void TodoTextButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool lit = isDown() || underMouse() || FocusRing::keyboardFocused(this);
    if (lit || _outlined) {
        // An outline alone leaves the inside clear, and the fill comes with pressing, hovering or
        // keyboard focus. Both can show at once.
        p.setPen(_outlined ? QPen(Theme::alpha(_color, 0.7), 1.2) : Qt::NoPen);
        p.setBrush(lit ? Theme::alpha(_color, 0.10) : QColor(Qt::transparent));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), _outlined ? 12 : 8, _outlined ? 12 : 8);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // `x` is the space used up on the leading side, the padding plus any icon, and is taken off
    // the text width in either direction.
    int x = 10;
    if (_icon) {
        paintTodoIcon(p, *_icon, QRectF(rtl ? width() - 10 - 16 : 10, (height() - 16) / 2.0, 16, 16), _color);
        x += 22;
    }
    p.setFont(_font);
    p.setPen(_color);
    // At the hinted width the box is exactly the label: 92 wide with an icon gives 92 - 32 - 10 =
    // 50. In right-to-left the icon's share lies on the right, so the box starts at the bare
    // padding.
    const QRect box = rtl ? QRect(10, 0, width() - x - 10, height()) : QRect(x, 0, width() - x - 10, height());
    int flags = int(Qt::AlignVCenter | (_icon ? Qt::AlignLeading : Qt::AlignHCenter));
    QString shown = text();
    // Narrower than its label: two lines where the height has room, else cut.
    const QFontMetrics fm(_font);
    // Two lines need twice the line spacing plus 8 px. At the hinted height of 34 a spacing of 13
    // just fits (2 * 13 + 8 = 34), while 17 would need 42, so the label is elided.
    if (fm.horizontalAdvance(shown) > box.width()) {
        if (height() >= 2 * fm.lineSpacing() + 8)
            flags |= Qt::TextWordWrap;
        else
            shown = fm.elidedText(shown, Qt::ElideRight, box.width());
    }
    p.drawText(box, flags, shown);
}

// A layout may squeeze the label down to 80 px, and paintEvent then wraps or elides it. A 200 px
// label with an icon hints 242 but accepts 122; labels under 80 px keep their full width.
QSize TodoTextButton::minimumSizeHint() const {
    return {(_icon ? 22 : 0) + 20 + std::min(QFontMetrics(_font).horizontalAdvance(text()), 80), 34};
}

TodoFilledButton::TodoFilledButton(const TodoPalette &palette, QString label, QWidget *parent)
    : QAbstractButton(parent), _palette(palette), _font(palette.font(14, QFont::DemiBold)) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

// Short labels still get a button 96 px wide: a 40 px label would make 80 and is raised, a 70 px
// one gives 110.
QSize TodoFilledButton::sizeHint() const {
    return {std::max(96, QFontMetrics(_font).horizontalAdvance(text()) + 40), 40};
}

void TodoFilledButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Disabled it sinks into the field colour with faint text.
    QColor fill = isEnabled() ? _palette.brand() : _palette.field();
    // Only an enabled button darkens while pressed, so a disabled one keeps its flat field colour.
    if (isEnabled() && isDown()) fill = fill.darker(115);
    p.setPen(hasFocus() ? QPen(_palette.text(), 1.5) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    p.setFont(_font);
    p.setPen(isEnabled() ? QColor(Qt::white) : _palette.faint());
    p.drawText(rect(), int(Qt::AlignCenter), text());
}

TodoIconButton::TodoIconButton(TodoIcon icon, QColor color, QString tooltip, QWidget *parent)
    : QAbstractButton(parent), _icon(icon), _color(color) {
    setToolTip(tooltip);
    // The button has no text, so the tooltip doubles as the name a screen reader speaks.
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(36, 36);
}

void TodoIconButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse() || FocusRing::keyboardFocused(this)) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(_color, 0.12));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    // A quarter of the width on each side: in the fixed 36 px button the inset is 9 and the glyph
    // 18 px square.
    const qreal inset = width() / 4.0;
    paintTodoIcon(p, _icon, QRectF(rect()).adjusted(inset, inset, -inset, -inset), _color);
}

// `sheet` is both the parent of the row and the widget handed to closeModal, so it must be the one
// shown as the modal, not a widget inside it.
QWidget *todoSheetHeader(const TodoPalette &palette, const QString &title, QWidget *sheet) {
    auto *row = new QWidget(sheet);
    row->setObjectName(QStringLiteral("todoSheetHeader"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    QLabel *head = plainLabel(title, palette.font(19, QFont::Bold), palette.text(), row);
    head->setObjectName(QStringLiteral("todoSheetTitle"));
    line->addWidget(head, 1);
    const TodoTexts *l = texts();
    auto *close =
        new TodoIconButton(TodoIcon::close, palette.dim(), l ? l->commonClose() : QStringLiteral("Close"), row);
    close->setObjectName(QStringLiteral("todoSheetClose"));
    // An empty QVariant is closed with, so the awaiting caller can tell this from a real answer by
    // isValid().
    QObject::connect(close, &QAbstractButton::clicked, sheet, [sheet] { closeModal(sheet, QVariant()); });
    line->addWidget(close);
    return row;
}

// Binds saving and closing to the sheet. `save` is copied into each of the four shortcuts and may
// be empty, in which case those keys do nothing; Escape closes without calling it.
void installTodoSheetKeys(QWidget *sheet, std::function<void()> save) {
    // Return and the keypad's Enter are different keys to Qt, so both are bound. On macOS Qt::CTRL
    // is the Command key and Qt::META the Control key, so either modifier works there.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter),
                                     QKeySequence(Qt::META | Qt::Key_Return), QKeySequence(Qt::META | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(keys, sheet);
        // Active while the focus is on the sheet or inside it, so the same keys elsewhere in the
        // window are left alone. This is why the sheet has to hold the focus, as arranged below.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, sheet, [save] {
            if (save) save();
        });
    }
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), sheet);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, sheet, [sheet] { closeModal(sheet, QVariant()); });
    // The sheet takes the keyboard once shown, so the keys work at once.
    sheet->setFocusPolicy(Qt::StrongFocus);
    // Queued, so it runs after the current code has finished building and showing. The sheet may
    // be gone by then, hence the QPointer, and a child that already has the focus, such as a field
    // with autofocus, keeps it.
    QMetaObject::invokeMethod(
        sheet,
        [s = QPointer<QWidget>(sheet)] {
            if (s && !s->isAncestorOf(QApplication::focusWidget())) s->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

// ---- Showing a sheet ------------------------------------------------------

QCoro::Task<QVariant> showTodoModal(QWidget *context, const TodoPalette &palette, QWidget *child) {
    // The palette is a reference and is read before the first co_await, so the caller need not
    // keep it alive while the sheet is open. Reading it after an await would break that.
    palette.wrap(child);
    if (DeviceHelper::isTablet(context)) {
        child->setMaximumWidth(480);
        co_return co_await showModalDialog(context, child);
    }
    ModalSheetOptions options;
    options.maxHeightFactor = 1.0;
    options.maxWidth = 100000;
    co_return co_await showModalSheet(context, child, options);
}

// Nests the child in a scroll area, in a rounded card, in this frame. The child is owned by the
// scroll area from setWidget on. A footer added later goes below the scroll area, inside the same
// card.
TodoSheetFrame::TodoSheetFrame(const TodoPalette &palette, QWidget *child, bool wide, QWidget *parent)
    : QWidget(parent), _child(child), _wide(wide) {
    setObjectName(QStringLiteral("todoSheetFrame"));
    auto *outer = new QVBoxLayout(this);
    // On phones the card keeps clear of the window's sides and bottom.
    outer->setContentsMargins(wide ? 0 : 10, 0, wide ? 0 : 10, wide ? 0 : 10);
    _card = new TodoCard(palette.sheet(), palette.sheetBorder(), 24, this);
    _card->setObjectName(QStringLiteral("todoSheetCard"));
    outer->addWidget(_card);
    auto *column = new QVBoxLayout(_card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The space above the content is 14 px when wide, or 8 + 4 + 6 = 18 with the handle.
    // heightForWidth repeats these numbers and has to follow any change.
    if (wide) {
        column->addSpacing(14);
    } else {
        column->addSpacing(8);
        _handle = new TodoCard(palette.faint(), Qt::transparent, 2, _card);
        _handle->setObjectName(QStringLiteral("todoSheetHandle"));
        _handle->setFixedSize(40, 4);
        column->addWidget(_handle, 0, Qt::AlignHCenter);
        column->addSpacing(6);
    }
    auto *scroll = new QScrollArea(_card);
    scroll->setObjectName(QStringLiteral("todoSheetScroll"));
    // The child takes the viewport's width, so its text wraps to the card. With the horizontal bar
    // off, anything wider would be cut.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    // The bars take the theme's sheet on their own: a sheet on the scroll
    // area would cut the fields and labels inside off from their palettes.
    scroll->verticalScrollBar()->setStyleSheet(Theme::scrollBarStyleSheet(palette.roles()));
    scroll->setWidget(child);
    // setWidget fills the child with the window colour; the card shows through.
    child->setAutoFillBackground(false);
    // As tall as the child, scrolling only when the window is shorter.
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    column->addWidget(scroll, 1);
    _scroll = scroll;
    // Lets eventFilter below see the child's layout requests.
    child->installEventFilter(this);
    palette.wrap(this);
}

// Looks on without consuming: the event still goes to the child, whose own layout needs it.
bool TodoSheetFrame::eventFilter(QObject *watched, QEvent *event) {
    // The child sits in the scroll area's viewport, outside any layout: when
    // it grows (names or rows that arrive later) the frame asks again, so
    // the dialog around it grows too instead of scrolling.
    if (watched == _child && event->type() == QEvent::LayoutRequest) _scroll->updateGeometry();
    return QWidget::eventFilter(watched, event);
}

// The footer stays in view while the child scrolls, as it is placed after the scroll area. The
// cast holds because the constructor gives the card a QVBoxLayout.
void TodoSheetFrame::setFooter(QWidget *footer) {
    _footer = footer;
    footer->setParent(_card);
    static_cast<QVBoxLayout *>(_card->layout())->addWidget(footer);
    // setParent hides a widget, so it has to be shown again.
    footer->show();
}

// Adds up the height by hand from the child itself rather than the scroll area. A phone frame 400
// wide leaves 380 inside; a 300 px child without a footer gives 10 + 18 + 300 + 2 = 330. A wide
// one with a 50 px footer gives 14 + 300 + 50 + 2 = 366.
int TodoSheetFrame::heightForWidth(int width) const {
    const QMargins outer = layout()->contentsMargins();
    const int inner = width - outer.left() - outer.right();
    const int top = _wide ? 14 : 8 + 4 + 6;
    // Wrapping content gets taller as it narrows, so it is asked for its height at the inner
    // width; the rest give their size hint.
    const auto tall = [inner](const QWidget *w) {
        return w->hasHeightForWidth() ? w->heightForWidth(inner) : w->sizeHint().height();
    };
    const int footer = _footer ? tall(_footer) : 0;
    return outer.top() + outer.bottom() + top + tall(_child) + footer + 2;
}

QSize TodoSheetFrame::sizeHint() const {
    const QSize natural = QWidget::sizeHint();
    if (!_wide) return natural;
    return {480, heightForWidth(480)};
}

// ---- Text field -----------------------------------------------------------

TodoTextField::TodoTextField(const TodoPalette &palette, Settings settings, QWidget *parent)
    : QWidget(parent), _palette(palette), _settings(std::move(settings)) {
    setObjectName(QStringLiteral("todoTextField"));
    // No limit or a limit above 1 means a QPlainTextEdit, a limit of 1 a QLineEdit. The casts of
    // `_editor` in this class rely on it being one of these two.
    _multi = !_settings.maxLines || *_settings.maxLines > 1;
    const QFont font = palette.font(_settings.fontSize);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    if (_settings.leading) row->addWidget(_settings.leading, 0, _multi ? Qt::AlignTop : Qt::AlignVCenter);
    QPalette pal;
    pal.setColor(QPalette::Text, palette.text());
    pal.setColor(QPalette::PlaceholderText, palette.faint());
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Window, Qt::transparent);
    // The cursor is drawn in the text colour by Qt; selection in the brand.
    pal.setColor(QPalette::Highlight, Theme::alpha(palette.brand(), 0.35));
    pal.setColor(QPalette::HighlightedText, palette.text());
    // Hints from the settings replace the default entirely, so a multi-line field with its own
    // hints has to include Qt::ImhMultiLine if it wants it.
    Qt::InputMethodHints hints = _settings.keyboard ? *_settings.keyboard : (_multi ? Qt::ImhMultiLine : Qt::ImhNone);
    if (!_multi) {
        auto *edit = new QLineEdit(this);
        edit->setFrame(false);
        // QLineEdit enforces the limit itself. QPlainTextEdit has no such setting, so the other
        // branch cuts the text in its handler.
        edit->setMaxLength(_settings.maxLength);
        edit->setPlaceholderText(_settings.hint);
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &t) {
            follow();
            Q_EMIT textChanged(t);
        });
        connect(edit, &QLineEdit::returnPressed, this, [this] {
            if (_settings.onSubmit) _settings.onSubmit();
        });
        // Enter in a QLineEdit emits returnPressed and then editingFinished, so `onSubmit` runs
        // before `onEditingComplete`. Losing the focus runs just the second.
        connect(edit, &QLineEdit::editingFinished, this, [this] {
            if (_settings.onEditingComplete) _settings.onEditingComplete();
        });
        _editor = edit;
    } else {
        auto *edit = new QPlainTextEdit(this);
        edit->setFrameShape(QFrame::NoFrame);
        edit->setPlaceholderText(_settings.hint);
        // Tab moves on to the next field instead of typing a tab character.
        edit->setTabChangesFocus(true);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->document()->setDocumentMargin(0);
        // As tall as its lines, from the least to the most it may show.
        edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] {
            // setPlainText below emits textChanged again. The flag swallows that inner call, so
            // listeners hear of one change, with the text already cut.
            if (_clamping) return;
            QString t = edit->toPlainText();
            if (t.size() > _settings.maxLength) {
                // Refused past the limit, the cursor kept at the end.
                _clamping = true;
                // The cut is made at the end of the whole text, wherever the typing was: with a
                // limit of 10, a paste that makes 14 characters keeps the first 10. The count is
                // in UTF-16 units, so an emoji can take two.
                t.truncate(_settings.maxLength);
                edit->setPlainText(t);
                edit->moveCursor(QTextCursor::End);
                _clamping = false;
            }
            // Direction and height are settled before the signal goes out, so a listener that
            // measures the field finds it up to date.
            follow();
            fitLines();
            Q_EMIT textChanged(t);
        });
        _editor = edit;
    }
    _editor->setObjectName(QStringLiteral("todoTextEditor"));
    _editor->setFont(font);
    _editor->setPalette(pal);
    _editor->setAttribute(Qt::WA_InputMethodEnabled);
    // Sentence capitals: no ImhNoAutoUppercase, so an input method may capitalise.
    _editor->setInputMethodHints(hints);
    // The editor holds the focus and gets the keys, so the field watches it for the focus border
    // and for Enter.
    _editor->installEventFilter(this);
    row->addWidget(_editor, 1);
    if (_settings.trailing) row->addWidget(_settings.trailing, 0, _multi ? Qt::AlignTop : Qt::AlignVCenter);
    if (_multi) {
        fitLines();
        // Wrapped lines are known once the width is.
        connect(static_cast<QPlainTextEdit *>(_editor)->document()->documentLayout(),
                &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { fitLines(); });
    }
    // Another widget can stand in for the field: giving it the focus puts the cursor in the
    // editor. The field forwards its own focus in the same way.
    if (_settings.focusProxy) _settings.focusProxy->setFocusProxy(_editor);
    setFocusProxy(_editor);
    setAttribute(Qt::WA_Hover);
    follow();
    // Queued so the field can be placed in its window first; the QPointer covers an editor
    // destroyed before the call runs.
    if (_settings.autofocus)
        QMetaObject::invokeMethod(
            _editor,
            [e = QPointer<QWidget>(_editor)] {
                if (e) e->setFocus(Qt::OtherFocusReason);
            },
            Qt::QueuedConnection);
}

// Sets the height from the wrapped line count, kept between `minLines` and `maxLines`. With 20 px
// lines and limits of 2 and 5, one line gives 2 * 20 + 6 = 46 and seven give 5 * 20 + 6 = 106, the
// rest being scrolled. The upper limit is applied last and wins if the two conflict.
void TodoTextField::fitLines() {
    auto *edit = qobject_cast<QPlainTextEdit *>(_editor);
    if (!edit) return;
    const int line = QFontMetrics(edit->font()).lineSpacing();
    // The layout of a QPlainTextEdit reports the document's height in lines, not pixels, which is
    // why it is multiplied by the line spacing below.
    int lines = std::max(1, int(std::ceil(edit->document()->size().height())));
    lines = std::max(lines, std::max(1, _settings.minLines));
    if (_settings.maxLines) lines = std::min(lines, *_settings.maxLines);
    const int h = lines * line + 6;
    // Resizing can make the document report a new size and call this again. Setting the height
    // just when it differs ends that loop.
    if (edit->height() != h || edit->minimumHeight() != h) edit->setFixedHeight(h);
}

QString TodoTextField::text() const {
    if (auto *e = qobject_cast<QLineEdit *>(_editor)) return e->text();
    return static_cast<QPlainTextEdit *>(_editor)->toPlainText();
}

// Goes through the editor, so a changed text meets the same length limit as typing and is
// announced by textChanged too.
void TodoTextField::setText(const QString &text) {
    if (auto *e = qobject_cast<QLineEdit *>(_editor))
        e->setText(text);
    else
        static_cast<QPlainTextEdit *>(_editor)->setPlainText(text);
}

// The direction of the text being edited, which can differ from that of the field around it.
Qt::LayoutDirection TodoTextField::textDirection() const {
    return _editor->layoutDirection();
}

QColor TodoTextField::borderColor() const {
    return _focused ? _palette.brand() : QColor(Qt::transparent);
}

// Turns the editor to the direction of its text, or to the field's own when the text is empty or
// just spaces. So clearing a right-to-left title in a left-to-right window turns the cursor back
// to the left.
void TodoTextField::follow() {
    const QString t = text().trimmed();
    const Qt::LayoutDirection ambient = layoutDirection();
    const Qt::LayoutDirection d = t.isEmpty() ? ambient : TextService::getTextDirection(t);
    if (_editor->layoutDirection() != d) _editor->setLayoutDirection(d);
    if (auto *e = qobject_cast<QLineEdit *>(_editor)) {
        // Leading follows the editor's layout direction, so the text moves to the right side once
        // that is right-to-left.
        e->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        FieldSide::apply(e);
    } else {
        FieldSide::apply(static_cast<QPlainTextEdit *>(_editor));
    }
}

// An editor whose direction was set explicitly no longer inherits the field's, so a switch of the
// interface language direction has to be passed on here.
void TodoTextField::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) follow();
}

bool TodoTextField::eventFilter(QObject *watched, QEvent *event) {
    // A field of a few lines that submits (a title) takes Enter as its done
    // key; Shift+Enter still breaks the line.
    if (watched == _editor && _multi && _settings.onSubmit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keypad Enter carries KeypadModifier, which is masked out so it submits too. Enter with
        // another modifier falls through to the editor.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            _settings.onSubmit();
            // Consumes the key; otherwise the editor would also break the line.
            return true;
        }
    }
    if (watched == _editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        _focused = event->type() == QEvent::FocusIn;
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void TodoTextField::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset below is half the 1.5 px pen, so the whole stroke stays inside the widget.
    p.setPen(_focused ? QPen(_palette.brand(), 1.5) : Qt::NoPen);
    p.setBrush(_palette.field());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
}

// ---- Question -------------------------------------------------------------

QCoro::Task<bool> showTodoConfirm(QWidget *context, const TodoPalette &palette, const QString &title,
                                  const QString &message) {
    // The asking widget can be destroyed while the question is open, so it is held weakly and
    // checked after the await. The reference parameters are all used before it.
    QPointer<QWidget> caller(context);
    const TodoTexts *l = texts();
    auto *card = new TodoCard(palette.sheet(), palette.sheetBorder(), 20);
    card->setObjectName(QStringLiteral("todoConfirm"));
    card->setFixedWidth(360);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(22, 20, 22, 14);
    column->setSpacing(10);
    QLabel *head = plainLabel(title, palette.font(18, QFont::Bold), palette.text(), card);
    head->setObjectName(QStringLiteral("todoConfirmTitle"));
    head->setWordWrap(true);
    column->addWidget(head);
    QLabel *body = plainLabel(message, palette.font(14), palette.dim(), card);
    body->setObjectName(QStringLiteral("todoConfirmMessage"));
    body->setWordWrap(true);
    column->addWidget(body);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new TodoTextButton(std::nullopt, l ? l->commonCancel() : QStringLiteral("Cancel"), palette.dim(),
                                      palette.font(14, QFont::Medium), card);
    cancel->setObjectName(QStringLiteral("todoConfirmCancel"));
    auto *remove = new TodoTextButton(std::nullopt, l ? l->commonDelete() : QStringLiteral("Delete"),
                                      TodoPalette::deleteRed(), palette.font(14, QFont::DemiBold), card);
    remove->setObjectName(QStringLiteral("todoConfirmDelete"));
    actions->addWidget(cancel);
    actions->addWidget(remove);
    column->addSpacing(4);
    column->addLayout(actions);
    // Each button closes with a bool, while any other way of closing leaves the answer invalid.
    QObject::connect(cancel, &QAbstractButton::clicked, card, [card] { closeModal(card, false); });
    QObject::connect(remove, &QAbstractButton::clicked, card, [card] { closeModal(card, true); });
    palette.wrap(card);
    const QVariant answer = co_await showModalDialog(context, card);
    // True needs a living caller and a click on Delete. Cancelling, dismissing the card or losing
    // the caller all give false, so on true the caller may go on using `context`.
    co_return caller &&answer.isValid() && answer.toBool();
}

// ---- Pill -----------------------------------------------------------------

TodoPill::TodoPill(const TodoPalette &palette, QString label, bool selected, std::function<void()> onTap,
                   QWidget *parent)
    : TodoPill(palette, std::move(label), selected, std::move(onTap), Options{}, parent) {}

TodoPill::TodoPill(const TodoPalette &palette, QString label, bool selected, std::function<void()> onTap,
                   Options options, QWidget *parent)
    : QAbstractButton(parent),
      _palette(palette),
      _options(std::move(options)),
      _font(palette.font(13)),
      _boldFont(palette.font(13, QFont::DemiBold)) {
    // The object name comes from `key` when one is given, so a single pill can be found among
    // others.
    setObjectName(_options.key.isEmpty() ? QStringLiteral("todoPill") : _options.key);
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setChecked(selected);
    // `_shown` is the selection as a number from 0 to 1 that paintEvent mixes colours by. It
    // starts at its end value, so a new pill appears without a fade.
    _shown = selected ? 1 : 0;
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The height depends on how the label wraps, so layouts have to ask heightForWidth. The
    // Maximum policy lets a pill shrink below its hint but not stretch past it.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (_options.leading) {
        _options.leading->setParent(this);
        // Clicks on the leading widget pass through to the pill instead of stopping there.
        _options.leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
}

void TodoPill::setSelected(bool selected) {
    if (selected == isChecked()) return;
    setChecked(selected);
    todoFadeSelection(this, _animation, _shown, selected);
}

// The space before the label: a leading widget wins over an icon, and either adds a 6 px gap.
// paintEvent moves its `x` by the same amounts, so the two change together.
int TodoPill::_lead() const {
    if (_options.leading) return _options.leading->sizeHint().width() + 6;
    return _options.icon ? 16 + 6 : 0;
}

// 24 is the padding of 12 on both sides. A pill 100 wide with an icon leaves 100 - 24 - 22 = 54,
// and the floor of 10 keeps the wrapping width positive in a very narrow pill.
int TodoPill::_labelSpace(int width) const {
    return std::max(10, width - 24 - _lead());
}

// Both heightForWidth and paintEvent get their lines from here, so the height asked for fits the
// lines drawn. The font follows the check state, as the bolder one can wrap earlier.
QStringList TodoPill::_lines(int width) const {
    const QFont &f = isChecked() ? _boldFont : _font;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return todoWrappedLines(text(), f, _labelSpace(width), 2, option, true);
}

QStringList TodoPill::shownLines() const {
    return _lines(width());
}

// Measured in the bold font even when unselected, so selecting a pill does not change its width. A
// 60 px label without an icon gives 60 + 24 + 2 = 86, which leaves 62 for the label.
QSize TodoPill::sizeHint() const {
    // Its natural width in an unbounded row: the label on one line.
    const int natural = QFontMetrics(_boldFont).horizontalAdvance(text()) + 24 + _lead() + 2;
    return {natural, heightForWidth(natural)};
}

QSize TodoPill::minimumSizeHint() const {
    // Squeezed, a label breaks between words, never inside its longest one.
    const QFontMetrics fm(_boldFont);
    int word = 0;
    for (const QString &w : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        word = std::max(word, fm.horizontalAdvance(w));
    // The longest word sets the floor: 35 px gives 35 + 24 + 2 = 61, a 15 px one would give 41 and
    // is raised to 48. The outer min keeps the result from passing the size hint, so a pill whose
    // hint is 41 stays at 41.
    return {std::min(sizeHint().width(), std::max(48, word + 24 + _lead() + 2)), 34};
}

int TodoPill::heightForWidth(int width) const {
    const int lines = int(_lines(width).size());
    // With 17 px lines, one line makes 33 and is raised to 34, two make 50.
    return std::max(34, lines * QFontMetrics(_font).lineSpacing() + 16);
}

void TodoPill::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = _shown;
    // Blends each channel, alpha included, in a straight line: 0 gives `a`, 1 gives `b`, 0.5 the
    // midpoint.
    auto mix = [t](const QColor &a, const QColor &b) {
        return QColor::fromRgbF(
            float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
    };
    const QColor fill = mix(_palette.field(), Theme::alpha(_palette.brand(), 0.16));
    const QColor border = mix(_palette.tileBorder(), Theme::alpha(_palette.brand(), 0.7));
    QColor fillNow = fill;
    if (isDown()) fillNow = mix(fill, Theme::alpha(_palette.brand(), 0.28));
    p.setPen(QPen(border, 1));
    p.setBrush(fillNow);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The radius is half the height up to 17, so a one-line pill has fully round ends (33 / 2 =
    // 16.5) and a taller one keeps corners of 17.
    p.drawRoundedRect(box, std::min(17.0, box.height() / 2), std::min(17.0, box.height() / 2));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int x = 12;
    if (_options.leading) {
        const QSize s = _options.leading->sizeHint();
        // The leading widget is in no layout, so it is placed here, at its size hint, whenever the
        // pill paints.
        _options.leading->setGeometry(rtl ? width() - x - s.width() : x, (height() - s.height()) / 2, s.width(),
                                      s.height());
        x += s.width() + 6;
    } else if (_options.icon) {
        // A colour given in the options stays the same in both states; without one the icon
        // follows the selection.
        const QColor ic =
            _options.iconColor.isValid() ? _options.iconColor : (isChecked() ? _palette.brand() : _palette.dim());
        paintTodoIcon(p, *_options.icon, QRectF(rtl ? width() - x - 16 : x, (height() - 16) / 2.0, 16, 16), ic);
        x += 22;
    }
    const QFont &f = isChecked() ? _boldFont : _font;
    p.setFont(f);
    p.setPen(isChecked() ? _palette.text() : _palette.dim());
    const QStringList lines = shownLines();
    const int lh = QFontMetrics(f).lineSpacing();
    // Centres the block of lines: one 17 px line in a 34 px pill starts at 8.
    const int top = (height() - lh * int(lines.size())) / 2;
    const int space = _labelSpace(width());
    for (int i = 0; i < lines.size(); ++i) {
        const QRect r = rtl ? QRect(width() - x - space, top + i * lh, space, lh) : QRect(x, top + i * lh, space, lh);
        p.drawText(r, int(Qt::AlignVCenter | Qt::AlignLeading), lines[i]);
    }
}

// ---- Leftover row ---------------------------------------------------------

TodoLeftoverRow::TodoLeftoverRow(const TodoPalette &palette, std::function<void()> onDone,
                                 std::function<void()> onAnotherDay, std::function<void()> onWontDo, QWidget *parent)
    : QWidget(parent), _amber(palette.dueToday()) {
    setObjectName(QStringLiteral("todoLeftoverRow"));
    const TodoTexts *l = texts();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 8);
    column->setSpacing(6);
    QLabel *head = plainLabel(l ? l->plannerLeftOverOne() : QStringLiteral("This day has passed."),
                              palette.font(13, QFont::DemiBold), _amber, this);
    head->setObjectName(QStringLiteral("todoLeftoverText"));
    column->addWidget(head);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    const QFont f = palette.font(13, QFont::Medium);
    // Gathers what differs between the three buttons, so one loop builds them alike and in this
    // order.
    struct Spec {
        TodoIcon icon;
        QString label;
        QColor color;
        std::function<void()> call;
        const char *name;
    };
    const QList<Spec> specs = {
        {TodoIcon::check, l ? l->plannerMarkDone() : QStringLiteral("Done"), TodoPalette::done(), std::move(onDone),
         "todoLeftoverDone"},
        {TodoIcon::event, l ? l->plannerAnotherDay() : QStringLiteral("Another day"), palette.text(),
         std::move(onAnotherDay), "todoLeftoverAnotherDay"},
        {TodoIcon::close, l ? l->plannerWontDo() : QStringLiteral("Won't do"), palette.dim(), std::move(onWontDo),
         "todoLeftoverWontDo"},
    };
    for (const Spec &s : specs) {
        auto *b = new TodoTextButton(s.icon, s.label, s.color, f, this);
        b->setObjectName(QLatin1String(s.name));
        // Copies the callback out of `specs`, which is gone once the constructor returns. An empty
        // callback still gives the haptic tick.
        connect(b, &QAbstractButton::clicked, this, [call = s.call] {
            Haptics::selectionClick();
            if (call) call();
        });
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
}

void TodoLeftoverRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::alpha(_amber, 0.45), 1));
    // Fill and border are the heading's own colour at low opacity, so what lies behind the row
    // shines through.
    p.setBrush(Theme::alpha(_amber, 0.10));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

}  // namespace quillory
