/*
 * Asks for a yes or no before a deletion. `show` builds the dialog, hands it to the modal sheet
 * and waits; the two buttons end it through `closeModal` with false or true, which comes back as
 * the coroutine's result. `build` stacks the message, a fixed warning, an optional extra warning
 * that paints its own frame and sign, and the buttons.
 */
#include "widgets/common/delete_confirm_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/texts/decks_texts.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

// What else goes with the deletion (a linked file): amber text beside a
// link sign, on an amber tint inside an amber outline.
class WarningRow : public QWidget {
public:
    WarningRow(const QString &text, const QFont &font, QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("deleteExtraWarning"));
        auto *row = new QHBoxLayout(this);
        // Room for the sign when reading left to right: 12 + 16 + 8 = 36 pixels before the text.
        // `placeSign` mirrors it for right to left.
        row->setContentsMargins(12 + kIcon + 8, 10, 12, 10);
        auto *label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("deleteExtraWarningText"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFont(font);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, kAmber);
        label->setPalette(p);
        row->addWidget(label, 1);
    }

protected:
    void changeEvent(QEvent *event) override {
        if (event->type() == QEvent::LayoutDirectionChange) placeSign();
        QWidget::changeEvent(event);
    }
    // A direction inherited from the parent while the base class is constructed never reaches this
    // class's `changeEvent`, so the margins are set again before the row is seen.
    void showEvent(QShowEvent *event) override {
        placeSign();
        QWidget::showEvent(event);
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Theme::alpha(kAmber, 0.25), 1));
        p.setBrush(Theme::alpha(kAmber, 0.10));
        // The half-pixel inset centres the 1 pixel pen inside the widget; on the bare rectangle
        // the outer half of the line would be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Must agree with the margins of `placeSign`: right to left, the sign starts 28 pixels
        // before the right edge, which leaves 8 pixels between it and the text.
        const QRectF icon(rtl ? width() - 12 - kIcon : 12, height() / 2.0 - kIcon / 2.0, kIcon, kIcon);
        // Two links of a chain, crossed at the middle.
        p.setPen(QPen(kAmber, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.save();
        p.translate(icon.center());
        p.rotate(-45);
        // Before the turn, the links run from -8 to 0.8 and from -0.8 to 8, so they overlap by 1.6
        // pixels around the centre. The radius is half their height, which rounds the ends fully.
        p.drawRoundedRect(QRectF(-kIcon * 0.5, -kIcon * 0.2, kIcon * 0.55, kIcon * 0.4), kIcon * 0.2, kIcon * 0.2);
        p.drawRoundedRect(QRectF(-kIcon * 0.05, -kIcon * 0.2, kIcon * 0.55, kIcon * 0.4), kIcon * 0.2, kIcon * 0.2);
        p.restore();
    }

private:
    // Room for the sign at the reading start.
    void placeSign() {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Both directions add up to 48 pixels, so a flip moves the text without changing its width
        // or its wrapping.
        layout()->setContentsMargins(rtl ? 12 : 12 + kIcon + 8, 10, rtl ? 12 + kIcon + 8 : 12, 10);
    }

    static constexpr int kIcon = 16;
    // The warning amber of the confirmation, in every theme.
    static inline const QColor kAmber = QColor(0xFB, 0xBF, 0x24);
};

}  // namespace

QWidget *DeleteConfirmDialog::build(bool papercraft, const QString &languageCode, const QString &message,
                                    const QString &extraWarning) {
    const DecksTexts &l = deckTexts();
    const DeckLook look = DeckLook::make(papercraft, languageCode);
    auto *dialog = new QWidget;
    dialog->setObjectName(QStringLiteral("deleteConfirmDialog"));
    // A plain QWidget needs this to paint the background and border of its style sheet.
    dialog->setAttribute(Qt::WA_StyledBackground);
    dialog->setMinimumWidth(380);
    dialog->setMaximumWidth(440);
    look.applyDirection(dialog);
    dialog->setStyleSheet(QStringLiteral("#deleteConfirmDialog{background:%1;border:1px solid %2;border-radius:20px;}")
                              .arg(Theme::css(look.background), Theme::css(look.border)));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(10);
    // Plain text keeps markup characters in a message, such as a deck name with angle brackets,
    // visible as typed.
    auto add = [&](const QString &text, int size, const QColor &colour, const char *name, bool italic = false) {
        auto *w = new QLabel(text, dialog);
        w->setObjectName(QLatin1String(name));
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
    // Reaches the message as the column's last item, so this must directly follow the `add` that
    // appended it. It swaps the normal weight for a semi-bold one.
    column->itemAt(column->count() - 1)->widget()->setFont(quillory::font(16, QFont::DemiBold, look.fontFamily));
    add(l.boxCannotBeUndone(), 13, look.mutedText, "deleteWarning", true);
    if (!extraWarning.isEmpty())
        column->addWidget(new WarningRow(extraWarning, quillory::font(13, QFont::Normal, look.fontFamily), dialog));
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
    // With the dialog as context object, the connections end when it is destroyed, so the captured
    // pointer is not used after that.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { closeModal(dialog, false); });
    QObject::connect(remove, &QPushButton::clicked, dialog, [dialog] { closeModal(dialog, true); });
    return dialog;
}

// The strings are taken by value because the coroutine can outlive the caller's arguments while it
// waits.
QCoro::Task<bool> DeleteConfirmDialog::show(QWidget *context, bool papercraft, QString languageCode, QString message,
                                            QString extraWarning) {
    const QVariant result = co_await showModalDialog(context, build(papercraft, languageCode, message, extraWarning));
    // Only a valid result that converts to true confirms; an invalid one, with no answer in it,
    // counts as a refusal.
    co_return result.isValid() && result.toBool();
}

}  // namespace quillory
