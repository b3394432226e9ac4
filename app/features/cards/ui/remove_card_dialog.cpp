/*
 * Builds the dialog that confirms a card's removal and turns the user's choice into an awaited
 * bool. The widget is assembled first, with both buttons wired to closeModal; confirmCardRemoval
 * then shows it, passes its overlay entry to `opened` and waits. The value given to closeModal
 * comes back as a QVariant, so a close without a value reads as false. No card is touched here:
 * acting on a true answer is the caller's part.
 */
#include "features/cards/ui/remove_card_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "features/cards/ui/icon_disc.h"
#include "l10n/current_text.h"
#include "l10n/texts/cards_texts.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/menu_icons.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace remove_card {

QString css(const QColor &c) {
    return Theme::css(c);
}

// The colour is taken by value, so the caller's stays as it was. Alpha runs from 0 to 255: 18 is a
// tint of about 7 %, 110 about 43 %.
QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// By default a QLabel guesses whether its text is rich text, and a card holding `<b>` would then
// be rendered as markup instead of shown as typed.
QLabel *plainLabel(const QString &text) {
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);  // card text is the user's
    return label;
}

QWidget *buildDialog(QWidget *context, const DeckLook &look, const RemoveCardPrompt &prompt) {
    const QColor panel = look.paper ? QColor("#FFF8E1") : QColor("#1E3A5F");
    const QColor ink = look.paper ? look.text : QColor(Qt::white);
    auto *box = new QWidget;
    box->setObjectName(prompt.names + QStringLiteral("Dialog"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setLayoutDirection(prompt.direction);
    // Leaves 24 px on either side of the window, then clamps to 280–420: a 360 px window gives
    // 312, a 300 px one gives 252 and so 280. Without a context the width is 420.
    const int room = context && context->window() ? context->window()->width() - 48 : 420;
    box->setFixedWidth(std::min(420, std::max(280, room)));
    // The `#` rules match object names, so the box and the preview must be named exactly `names`
    // plus "Dialog" and "Preview"; under another name they lose their background. The QLabel rule
    // reaches every label inside the box, which is why the side headings set their own colour.
    box->setStyleSheet(QStringLiteral("#%1Dialog{background:%2;border-radius:20px;}"
                                      "QLabel{color:%3;background:transparent;}"
                                      "#%1Preview{background:%4;border-radius:12px;}")
                           .arg(prompt.names, css(panel), css(ink), css(withAlpha(ink, 18))));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    column->addWidget(iconDisc(56, QColor(229, 62, 62, 50), [](QPainter &p) {
        MenuIcons::draw(p, QStringLiteral(":/images/card_list/error.svg"), QPointF(28, 28), 28, QColor("#FF6B6B"));
    }));
    auto *title = plainLabel(currentText(&CardsTexts::cardRemoveTitle, "Remove Card?"));
    title->setObjectName(prompt.names + QStringLiteral("Title"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(quillory::font(20, QFont::Bold, look.fontFamily));
    column->addWidget(title);
    auto *desc =
        plainLabel(currentText(&CardsTexts::cardRemoveDesc,
                               "This action cannot be undone. The card will be permanently removed from your deck."));
    desc->setWordWrap(true);
    desc->setAlignment(Qt::AlignCenter);
    desc->setFont(quillory::font(14, QFont::Normal, look.fontFamily));
    column->addWidget(desc);
    // With both sides empty the preview is left out altogether, so no blank panel appears; with
    // one side filled it holds just that heading and text.
    if (!prompt.front.isEmpty() || !prompt.back.isEmpty()) {
        auto *preview = new QWidget;
        preview->setObjectName(prompt.names + QStringLiteral("Preview"));
        preview->setAttribute(Qt::WA_StyledBackground);
        auto *rows = new QVBoxLayout(preview);
        rows->setContentsMargins(14, 12, 14, 12);
        rows->setSpacing(4);
        const auto addSide = [&](const QString &label, const QString &text, const QString &name) {
            auto *heading = plainLabel(label);
            heading->setFont(quillory::font(11, QFont::Bold, look.fontFamily));
            heading->setStyleSheet(QStringLiteral("color:%1;").arg(look.paper ? "#8B4513" : "#9F7DFF"));
            auto *value = plainLabel(text);
            value->setObjectName(name);
            value->setWordWrap(true);
            value->setFont(quillory::font(14, QFont::Normal, look.fontFamily));
            rows->addWidget(heading);
            rows->addWidget(value);
        };
        if (!prompt.front.isEmpty()) addSide(prompt.frontLabel, prompt.front, prompt.frontName);
        if (!prompt.back.isEmpty()) addSide(prompt.backLabel, prompt.back, prompt.backName);
        column->addWidget(preview);
    }
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *cancel = new QPushButton(currentText(&CardsTexts::commonCancel, "Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setFont(quillory::font(15, QFont::Normal, look.fontFamily));
    cancel->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;border:1.5px solid %2;"
                                         "border-radius:12px;padding:12px;}")
                              .arg(css(ink), css(withAlpha(ink, 110))));
    auto *remove = new QPushButton(currentText(&CardsTexts::stepRemove, "Remove"));
    remove->setObjectName(QStringLiteral("removeButton"));
    remove->setCursor(Qt::PointingHandCursor);
    remove->setFont(quillory::font(15, QFont::DemiBold, look.fontFamily));
    remove->setStyleSheet(
        QStringLiteral("QPushButton{background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 #FF6B6B,stop:1 #E53E3E);"
                       "color:white;border:none;border-radius:12px;padding:12px;}"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(remove, 1);
    column->addLayout(buttons);
    // With `box` as the context object the connections end when it is destroyed, so neither lambda
    // can run with a dangling pointer.
    QObject::connect(cancel, &QPushButton::clicked, box, [box] { closeModal(box, false); });
    QObject::connect(remove, &QPushButton::clicked, box, [box] { closeModal(box, true); });
    return box;
}

}  // namespace remove_card

// `prompt` is a copy held in the coroutine's frame, while `look` is a reference and is read only
// before the first suspension. Using `look` after the co_await would require it to outlive the
// dialog.
QCoro::Task<bool> confirmCardRemoval(QWidget *context, const DeckLook &look, RemoveCardPrompt prompt,
                                     std::function<void(OverlayEntry *)> opened) {
    QWidget *box = remove_card::buildDialog(context, look, prompt);
    // showModalDialog can delete the box at once when there is no window, so the pointer has to be
    // tested before the entry is looked up.
    QPointer<QWidget> shown = box;
    // The dialog is up once the task has started; the wait follows.
    QCoro::Task<QVariant> answer = showModalDialog(context, box);
    if (opened && shown) opened(modalEntryOf(shown));
    // A task can only be moved, not copied. An invalid QVariant converts to false, so a dismissal
    // counts as a refusal.
    const QVariant result = co_await std::move(answer);
    co_return result.toBool();
}

}  // namespace quillory
