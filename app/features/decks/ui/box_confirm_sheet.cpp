/*
 * Asks the user to confirm deleting or archiving a deck and turns the way the sheet was closed
 * into a three-way answer. buildBoxConfirmSheet lays out the tile, texts and buttons, and
 * showBoxConfirmSheet hands that widget to showModalSheet and waits. The buttons pass false or
 * true to closeModal, and the value comes back as the QVariant result. Both actions share one
 * layout and differ in texts, sign, colours and the extra warning for a delete.
 */
#include "features/decks/ui/box_confirm_sheet.h"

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

struct Gradient {
    QColor from, to;
};

// The paper look is tested first and gives both actions the same brown; red for delete and green
// for archive apply only to the other looks.
Gradient actionGradient(BoxConfirmAction action, const DeckLook &look) {
    if (look.paper) return {QColor(0xA1, 0x6E, 0x4A), QColor(0x6D, 0x4C, 0x41)};
    if (action == BoxConfirmAction::Delete) return {QColor(0xFF, 0x52, 0x52), QColor(0xC6, 0x28, 0x28)};
    return {QColor(0x34, 0xD3, 0x99), QColor(0x05, 0x96, 0x69)};
}

// The coordinates are fractions of the button's box, so the gradient runs from the top left to the
// bottom right corner like the one IconTile paints.
QString gradientCss(const Gradient &g) {
    return QStringLiteral("qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 %1,stop:1 %2)")
        .arg(Theme::css(g.from), Theme::css(g.to));
}

// The 56 by 56 tile with the action's white sign.
class IconTile : public QWidget {
public:
    IconTile(BoxConfirmAction action, Gradient g, QWidget *parent) : QWidget(parent), _action(action), _g(g) {
        // The signs below are drawn at fixed coordinates for this size and do not scale; a
        // different tile size needs new coordinates.
        setFixedSize(56, 56);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, width(), height());
        fill.setColorAt(0, _g.from);
        fill.setColorAt(1, _g.to);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(rect(), 16, 16);
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // Both signs are centred on x = 28, half the tile. The bin's lid runs from 19 to 37 and
        // its body from 21 to 35; the archive box has a lid from 17 to 39 over a body from 19 to
        // 37.
        if (_action == BoxConfirmAction::Delete) {
            p.drawLine(QPointF(19, 20), QPointF(37, 20));
            p.drawLine(QPointF(25, 17), QPointF(31, 17));
            p.drawRoundedRect(QRectF(21, 22, 14, 17), 2, 2);
            p.drawLine(QPointF(26, 26), QPointF(26, 35));
            p.drawLine(QPointF(30, 26), QPointF(30, 35));
        } else {
            p.drawRoundedRect(QRectF(17, 18, 22, 6), 1.5, 1.5);
            p.drawRoundedRect(QRectF(19, 24, 18, 14), 1.5, 1.5);
            p.drawLine(QPointF(25, 29), QPointF(31, 29));
        }
    }

private:
    BoxConfirmAction _action;
    Gradient _g;
};

}  // namespace

QWidget *buildBoxConfirmSheet(BoxConfirmAction action, const QString &deckTitle, const DeckLook &look) {
    const DecksTexts &l = deckTexts();
    const bool del = action == BoxConfirmAction::Delete;
    const Gradient g = actionGradient(action, look);

    // Created without a parent, so whoever calls this has to hand the widget to an owner, as
    // showBoxConfirmSheet does with showModalSheet.
    auto *sheet = new QWidget;
    sheet->setObjectName(del ? QStringLiteral("deleteBoxSheet") : QStringLiteral("archiveBoxSheet"));
    look.applyDirection(sheet);
    auto *outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(16, 0, 16, 16);
    auto *panel = new QWidget(sheet);
    panel->setObjectName(QStringLiteral("confirmPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the border and background to the panel; a bare rule would pass them
    // on to the labels and buttons inside.
    panel->setStyleSheet(QStringLiteral("#confirmPanel{background:%1;border:1px solid %2;border-radius:24px;}")
                             .arg(Theme::css(look.background), Theme::css(look.border)));
    outer->addWidget(panel);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);

    auto *tile = new IconTile(action, g, panel);
    column->addWidget(tile, 0, Qt::AlignHCenter);
    auto label = [&](const QString &text, int size, QFont::Weight weight, const QColor &colour, const char *name) {
        auto *w = new QLabel(text, panel);
        w->setObjectName(QLatin1String(name));
        // The deck title is part of the message, and plain text shows characters such as < or & in
        // it as they are instead of reading them as markup.
        w->setTextFormat(Qt::PlainText);
        w->setAlignment(Qt::AlignCenter);
        w->setWordWrap(true);
        w->setFont(quillory::font(size, weight, look.fontFamily));
        w->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(colour)));
        column->addWidget(w);
        return w;
    };
    label(del ? l.boxDeleteBox() : l.boxArchiveBox(), 20, QFont::Bold, look.text, "confirmTitle");
    label(del ? l.boxDeleteConfirm(deckTitle) : l.boxArchiveConfirm(deckTitle), 15, QFont::Normal, look.mutedText,
          "confirmMessage");
    if (del) {
        QLabel *warning = label(l.boxCannotBeUndone(), 13, QFont::Normal, look.mutedText, "confirmWarning");
        // font() gives a read-only reference, so the italic style is set on a copy that is then
        // put back.
        QFont f = warning->font();
        f.setItalic(true);
        warning->setFont(f);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *cancel = new QPushButton(l.commonCancel(), panel);
    cancel->setObjectName(QStringLiteral("confirmCancel"));
    cancel->setFont(quillory::font(15, QFont::Medium, look.fontFamily));
    cancel->setMinimumHeight(48);
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;border:1.5px solid %2;"
                                         "border-radius:14px;}")
                              .arg(Theme::css(look.text), Theme::css(look.border)));
    auto *confirm = new QPushButton(del ? l.commonDelete() : l.homeArchive(), panel);
    confirm->setObjectName(QStringLiteral("confirmAction"));
    confirm->setFont(quillory::font(15, QFont::Bold, look.fontFamily));
    confirm->setMinimumHeight(48);
    confirm->setCursor(Qt::PointingHandCursor);
    confirm->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:14px;}").arg(gradientCss(g)));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    column->addSpacing(8);
    column->addLayout(buttons);
    // The sheet is also the context object of both connections, so they end with it and the
    // lambdas cannot run on a deleted sheet.
    QObject::connect(cancel, &QPushButton::clicked, sheet, [sheet] { closeModal(sheet, false); });
    QObject::connect(confirm, &QPushButton::clicked, sheet, [sheet] { closeModal(sheet, true); });
    return sheet;
}

// The title and look are taken by value because they must live in the coroutine's own frame,
// whatever happens to the caller's objects while the sheet is open.
QCoro::Task<std::optional<bool>> showBoxConfirmSheet(QWidget *context, BoxConfirmAction action, QString deckTitle,
                                                     DeckLook look, double maxHeightFactor) {
    ModalSheetOptions options;
    options.maxHeightFactor = maxHeightFactor;
    const QVariant result = co_await showModalSheet(context, buildBoxConfirmSheet(action, deckTitle, look), options);
    // An invalid QVariant means that no button supplied a value. It stays apart from false so that
    // a caller can tell a dismissal from a press on Cancel.
    if (!result.isValid()) co_return std::nullopt;
    co_return result.toBool();
}

}  // namespace quillory
