/*
 * Styles the rounded chips of the deck views and turns taps, holds and secondary clicks on them
 * into the caller's callbacks. buildFolderChip picks an accent, colours the button through
 * deckChipCss and then connects it. Without a folder it returns the bare button; with one it
 * returns a holder widget around the chip and its pencil. A "longPressed" property on the chip
 * carries the outcome of a press from the hold timer to the click handler.
 */
#include "features/decks/ui/deck_chips.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "l10n/texts/decks_texts.h"
#include "ui/haptics.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/menu_icons.h"

namespace quillory {

namespace {

constexpr int kLongPressMs = 500;
const QColor kGreen(0x22, 0xC5, 0x5E);

}  // namespace

// The name is the bare file name: "edit" gives ":/images/deck/edit.svg".
QString deckIconPath(const char *name) {
    return QStringLiteral(":/images/deck/%1.svg").arg(QLatin1String(name));
}

QIcon deckIcon(const char *name, const QColor &colour, int size) {
    return QIcon(MenuIcons::tinted(deckIconPath(name), size, colour, 2.0));
}

QString deckChipCss(const DeckLook &look, const QColor &accent, bool selected) {
    QColor fill = accent;
    // Alpha runs to 255, so a selected chip is filled with about 24 % of its accent (60 / 255),
    // while an unselected one lets its background show through.
    fill.setAlpha(selected ? 60 : 0);
    QColor border = selected ? accent : look.border;
    return QStringLiteral(
               "QPushButton{background:%1;color:%2;border:%3px solid %4;border-radius:16px;"
               "padding:4px 12px;font-weight:%5;}")
        .arg(Theme::css(fill), Theme::css(look.text), selected ? QStringLiteral("1.5") : QStringLiteral("1"),
             Theme::css(border), selected ? QStringLiteral("600") : QStringLiteral("400"));
}

QWidget *buildFolderChip(const std::optional<Folder> &folder, const DeckLook &look, bool selected, QWidget *parent,
                         std::function<void()> onSelect, std::function<void()> onEdit) {
    const bool isAllButton = !folder;
    const QColor accent = isAllButton ? kGreen : folder->color();
    auto *chip = new QPushButton(parent);
    chip->setObjectName(isAllButton ? QStringLiteral("folderAllChip") : QStringLiteral("folderChip"));
    chip->setProperty("selected", selected);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFont(quillory::font(13, selected ? QFont::Bold : QFont::Normal, look.fontFamily));
    QString label = isAllButton ? deckTexts().folderShowAll() : folder->folderName;
    // A folder "Verbs" with 3 decks reads "Verbs (3)"; with a count of 0 it reads just "Verbs".
    if (!isAllButton && folder->boxesCount > 0) label += QStringLiteral(" (%1)").arg(folder->boxesCount);
    chip->setText(label);
    chip->setStyleSheet(deckChipCss(look, accent, selected));
    if (isAllButton) {
        QObject::connect(chip, &QPushButton::clicked, chip, [onSelect] {
            Haptics::lightImpact();
            if (onSelect) onSelect();
        });
        return chip;
    }
    QPixmap dot(20, 20);
    dot.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is handed to QIcon.
        QPainter p(&dot);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(QRectF(5, 5, 10, 10));
    }
    chip->setIcon(QIcon(dot));
    QObject::connect(chip, &QPushButton::clicked, chip, [onSelect, chip] {
        // Letting go after a long press still emits clicked, so without this check one press would
        // both edit and select.
        if (chip->property("longPressed").toBool()) return;
        Haptics::lightImpact();
        if (onSelect) onSelect();
    });
    // A long press edits the folder instead of picking it.
    auto *hold = new QTimer(chip);
    hold->setSingleShot(true);
    hold->setInterval(kLongPressMs);
    QObject::connect(chip, &QPushButton::pressed, hold, [hold, chip] {
        // Cleared on each press; a flag left over from a long press would swallow the next tap.
        chip->setProperty("longPressed", false);
        hold->start();
    });
    // A release before 500 ms stops the timer, so the flag stays false and the click selects.
    QObject::connect(chip, &QPushButton::released, hold, &QTimer::stop);
    QObject::connect(hold, &QTimer::timeout, chip, [onEdit, chip] {
        chip->setProperty("longPressed", true);
        Haptics::mediumImpact();
        if (onEdit) onEdit();
    });
    chip->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(chip, &QWidget::customContextMenuRequested, chip, [onEdit] {
        if (onEdit) onEdit();
    });
    // The edit pencil in its small amber circle.
    auto *holder = new QWidget(parent);
    holder->setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // The layout reparents the chip from parent to holder, so chip and pencil are moved, hidden
    // and deleted together.
    row->addWidget(chip);
    auto *edit = new QPushButton(holder);
    edit->setObjectName(QStringLiteral("folderEditButton"));
    edit->setFixedSize(24, 24);
    edit->setIcon(deckIcon("edit", Qt::white, 14));
    edit->setIconSize(QSize(14, 14));
    edit->setCursor(Qt::PointingHandCursor);
    edit->setStyleSheet(QStringLiteral("QPushButton{background:#F59E0B;border:none;border-radius:12px;}"));
    QObject::connect(edit, &QPushButton::clicked, edit, [onEdit] {
        Haptics::lightImpact();
        if (onEdit) onEdit();
    });
    row->addWidget(edit);
    return holder;
}

}  // namespace quillory
