/*
 * Asks whether to delete something and turns the user's choice into an awaited bool. show() passes
 * the widget from build() to showModalDialog() and suspends; each button calls closeModal() on
 * that same widget with true or false, and the coroutine unpacks the QVariant that comes back.
 * Colours, font and direction follow from the papercraft flag and language code passed in, so no
 * provider is read here.
 */
#include "features/decks/ui/delete_confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/texts/decks_texts.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

// The widget is returned without a parent and is not shown here; whoever calls this must hand it
// on.
QWidget *DeleteConfirmDialog::build(bool papercraft, const QString &languageCode, const QString &message,
                                    const QString &extraWarning) {
    const DecksTexts &l = deckTexts();
    const DeckLook look = DeckLook::make(papercraft, languageCode);
    auto *dialog = new QWidget;
    dialog->setObjectName(QStringLiteral("deleteConfirmDialog"));
    dialog->setAttribute(Qt::WA_StyledBackground);
    dialog->setMinimumWidth(380);
    dialog->setMaximumWidth(440);
    look.applyDirection(dialog);
    // The id selector keeps the fill and border on the card itself; a bare rule would also reach
    // the labels and buttons inside it.
    dialog->setStyleSheet(QStringLiteral("#deleteConfirmDialog{background:%1;border:1px solid %2;border-radius:20px;}")
                              .arg(Theme::css(look.background), Theme::css(look.border)));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(10);
    auto add = [&](const QString &text, int size, const QColor &colour, const char *name, bool italic = false) {
        auto *w = new QLabel(text, dialog);
        w->setObjectName(QLatin1String(name));
        // Plain text shows the message literally; a label left to detect the format could render a
        // title such as <b>x</b> as markup.
        w->setTextFormat(Qt::PlainText);
        w->setWordWrap(true);
        w->setAlignment(Qt::AlignCenter);
        QFont f = quillory::font(size, QFont::Normal, look.fontFamily);
        f.setItalic(italic);
        w->setFont(f);
        w->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(colour)));
        column->addWidget(w);
    };
    add(message, 16, look.text, "deleteMessage");
    if (!extraWarning.isEmpty()) add(extraWarning, 13, QColor(0xF5, 0x9E, 0x0B), "deleteExtraWarning");
    add(l.boxCannotBeUndone(), 13, look.mutedText, "deleteWarning", true);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *cancel = new QPushButton(l.commonCancel(), dialog);
    cancel->setObjectName(QStringLiteral("deleteCancel"));
    cancel->setFont(quillory::font(14, QFont::Medium, look.fontFamily));
    cancel->setMinimumHeight(44);
    cancel->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;border:1px solid %2;"
                                         "border-radius:12px;}")
                              .arg(Theme::css(look.text), Theme::css(look.border)));
    auto *remove = new QPushButton(l.commonDelete(), dialog);
    remove->setObjectName(QStringLiteral("deleteConfirm"));
    remove->setFont(quillory::font(14, QFont::Bold, look.fontFamily));
    remove->setMinimumHeight(44);
    remove->setStyleSheet(
        QStringLiteral("QPushButton{background:#E53935;color:white;border:none;border-radius:12px;}"));
    row->addWidget(cancel, 1);
    row->addWidget(remove, 1);
    column->addSpacing(6);
    column->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { closeModal(dialog, false); });
    QObject::connect(remove, &QPushButton::clicked, dialog, [dialog] { closeModal(dialog, true); });
    return dialog;
}

QCoro::Task<bool> DeleteConfirmDialog::show(QWidget *context, bool papercraft, QString languageCode, QString message,
                                            QString extraWarning) {
    const QVariant result = co_await showModalDialog(context, build(papercraft, languageCode, message, extraWarning));
    // An invalid result, one set by neither button, counts as no.
    co_return result.isValid() && result.toBool();
}

}  // namespace quillory
