/*
 * Builds the row of painted controls shown with a study card. buildToolbar lays out the progress
 * chip, the failed counter and the action buttons from left to right, and leaves out an optional
 * action whose callback is empty. The private helpers each make a PaintedButton whose paint lambda
 * holds copies of its inputs, so nothing here is kept between calls. A change of card, theme or
 * speech state is therefore shown by building a new row, which replaceToolbar swaps into the
 * slot's layout.
 */
#include "features/study/ui/toolbar_builder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

#include "config/look.h"
#include "features/study/ui/color_tag_button.h"
#include "features/study/ui/failed_counter_badge.h"
#include "features/study/ui/session_icons.h"
#include "l10n/current_text.h"
#include "l10n/texts/study_texts.h"

namespace quillory {

namespace {

const QColor kPaperBrown(0x6D, 0x4C, 0x41);
const QColor kPaperDark(0x4E, 0x34, 0x2E);

}  // namespace

// Papercraft wins over the test colour: a test in papercraft is brown, and the blue or teal choice
// applies only without it.
QColor StudyToolbar::chipColor(bool papercraft, bool isTest) {
    if (papercraft) return kPaperBrown;
    return isTest ? QColor(0x3B, 0x82, 0xF6) : QColor(0x4E, 0xCD, 0xC4);
}

QWidget *StudyToolbar::_buildProgressChip(int cardIndex, bool papercraft, bool isTest, int cardCount, QWidget *parent) {
    const QColor colour = chipColor(papercraft, isTest);
    // The index counts from zero and the text from one, so index 4 of 20 cards reads "5/20".
    const QString text = QString::number(cardIndex + 1) + QLatin1Char('/') + QString::number(cardCount);
    auto *chip = new PaintedButton(
        [colour, text, papercraft](QPainter &p, const QRectF &box, bool) {
            QColor fill = colour;
            fill.setAlphaF(papercraft ? 0.12 : 0.18);
            QColor rim = colour;
            rim.setAlphaF(0.6);
            p.setPen(QPen(rim, 1.2));
            p.setBrush(fill);
            // Half the box height as the radius makes a pill. The one pixel inset keeps the 1.2
            // wide rim from being cut off at the widget's edge.
            p.drawRoundedRect(box.adjusted(1, 1, -1, -1), box.height() / 2, box.height() / 2);
            paintSessionIcon(p, SessionIcon::layers, QRectF(10, (box.height() - 16) / 2, 16, 16), colour);
            QFont font =
                quillory::font(14, QFont::Bold, papercraft ? QStringLiteral("LucidaGrande") : QStringLiteral("Exo2"));
            p.setFont(font);
            p.setPen(papercraft ? kPaperDark : QColor(Qt::white));
            // The text starts at 30, past the icon that covers 10 to 26, and stops 10 short of the
            // right edge.
            p.drawText(box.adjusted(30, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        },
        parent);
    chip->setObjectName(QStringLiteral("progressChip"));
    // The text is painted by the lambda, so these properties make what the chip shows readable
    // from outside.
    chip->setProperty("text", text);
    chip->setProperty("color", colour);
    QFont font = quillory::font(14, QFont::Bold, QStringLiteral("Exo2"));
    // The 44 extra pixels hold the text's insets of 30 and 10, with 4 to spare.
    chip->setFixedSize(QFontMetrics(font).horizontalAdvance(text) + 44, 32);
    chip->setCursor(Qt::ArrowCursor);
    chip->setFocusPolicy(Qt::NoFocus);  // shows, does nothing
    return chip;
}

// `icon` is a SessionIcon passed as an int and cast back when painting. `isActive` is fixed for
// the button's life, so a new state needs a new button.
QWidget *StudyToolbar::_buildToolbarButton(int icon, bool papercraft, std::function<void()> onTap, QWidget *parent,
                                           bool isActive) {
    auto *button = new PaintedButton(
        [icon, papercraft, isActive](QPainter &p, const QRectF &box, bool down) {
            const QRectF area = box.adjusted(1, 1, -1, -1);
            if (isActive) {
                QLinearGradient g(area.topLeft(), area.bottomRight());
                if (papercraft) {
                    // Equal stops give a flat fill, so papercraft shares the gradient's drawing
                    // path.
                    g.setColorAt(0, kPaperDark);
                    g.setColorAt(1, kPaperDark);
                } else {
                    g.setColorAt(0, QColor(0xFF, 0x6B, 0x6B));
                    g.setColorAt(1, QColor(0xFF, 0x8E, 0x53));
                }
                p.setPen(Qt::NoPen);
                p.setBrush(g);
            } else {
                p.setPen(QPen(papercraft ? QColor(0x6D, 0x4C, 0x41, 120) : QColor(255, 255, 255, 60), 1.2));
                // Pressing raises the fill's alpha from 22 to 50. An active button has no pressed
                // look, since its branch ignores `down`.
                p.setBrush(papercraft ? QColor(0x6D, 0x4C, 0x41, down ? 50 : 22)
                                      : QColor(255, 255, 255, down ? 50 : 22));
            }
            p.drawRoundedRect(area, 10, 10);
            const QColor ink = isActive ? QColor(Qt::white) : papercraft ? kPaperDark : QColor(Qt::white);
            // Subtracting 10 from both centre coordinates centres the 20 by 20 icon in the area.
            paintSessionIcon(p, SessionIcon(icon), QRectF(area.center() - QPointF(10, 10), QSizeF(20, 20)), ink);
        },
        parent);
    button->setFixedSize(36, 36);
    button->setProperty("active", isActive);
    QObject::connect(button, &PaintedButton::clicked, button, [onTap] {
        // An empty std::function throws when called, hence the test before the call.
        if (onTap) onTap();
    });
    return button;
}

QWidget *StudyToolbar::_buildAiTutorButton(bool papercraft, bool wide, std::function<void()> onTap, QWidget *parent) {
    // An empty label is the sign for the narrow form: it leaves out the text when painting and
    // gives the 36 pixel square below.
    const QString label = wide ? currentText(&StudyTexts::noteAiTutor, "AI Tutor") : QString();
    QFont font = quillory::font(13, QFont::Bold, papercraft ? QStringLiteral("LucidaGrande") : QStringLiteral("Exo2"));
    auto *button = new PaintedButton(
        [label, font](QPainter &p, const QRectF &box, bool down) {
            p.setPen(Qt::NoPen);
            p.setBrush(down ? QColor(0x7C, 0x4D, 0xE8) : QColor(0x8B, 0x5C, 0xF6));
            p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 10, 10);
            paintSessionIcon(p, SessionIcon::sparkle, QRectF(9, (box.height() - 18) / 2, 18, 18), Qt::white);
            if (!label.isEmpty()) {
                p.setFont(font);
                p.setPen(Qt::white);
                p.drawText(box.adjusted(32, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, label);
            }
        },
        parent);
    button->setObjectName(QStringLiteral("aiTutorButton"));
    button->setProperty("label", label);
    // The 44 covers the label's insets of 32 and 10 plus 2 to spare, measured with the same font
    // that paints it.
    button->setFixedSize(label.isEmpty() ? 36 : QFontMetrics(font).horizontalAdvance(label) + 44, 36);
    QObject::connect(button, &PaintedButton::clicked, button, [onTap] {
        if (onTap) onTap();
    });
    return button;
}

// `slot` must already have a layout, as it is used without a null check.
QWidget *StudyToolbar::replaceToolbar(QWidget *old, const Args &args, QWidget *slot) {
    if (old) {
        old->hide();
        // Hiding frees the place in the layout at once, while deletion waits for the event loop. A
        // click handler of the old toolbar can thus call this and still return through its own
        // button.
        old->deleteLater();
    }
    QWidget *toolbar = buildToolbar(args, slot);
    slot->layout()->addWidget(toolbar);
    // A child made under a parent that is already visible starts hidden, so it is shown here.
    toolbar->show();
    return toolbar;
}

QWidget *StudyToolbar::buildToolbar(const Args &args, QWidget *parent) {
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("studyToolbar"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(8);
    layout->addWidget(_buildProgressChip(args.cardIndex, args.papercraft, args.isTest, args.cardCount, row));
    layout->addWidget(new FailedCounterBadge(args.failedCount, row));
    // The stretch takes the spare width and pushes the actions to the right.
    layout->addStretch(1);
    if (args.onSpeak) {
        QWidget *speak = _buildToolbarButton(int(args.speaking ? SessionIcon::stop : SessionIcon::volumeUp),
                                             args.papercraft, args.onSpeak, row, args.speaking);
        speak->setObjectName(QStringLiteral("speakButton"));
        layout->addWidget(speak);
        // Speaking the back is offered only together with onSpeak, so setting onSpeakBack alone
        // adds no button.
        if (args.onSpeakBack) {
            QWidget *back = _buildToolbarButton(int(SessionIcon::talkingHead), args.papercraft, args.onSpeakBack, row);
            back->setObjectName(QStringLiteral("speakBackButton"));
            layout->addWidget(back);
        }
    }
    layout->addWidget(_buildAiTutorButton(args.papercraft, isWide(args.windowWidth), args.onAiTutor, row));
    if (args.onColorsChanged) {
        const QStringList colours = args.currentCardColors.value_or(QStringList());
        auto *tags = new ColorTagButton(colours, args.papercraft, row);
        // The lambda copies the callback because `args` may be gone when the signal comes, and
        // `row` as context ends the connection with the toolbar.
        QObject::connect(tags, &ColorTagButton::colorsChanged, row,
                         [changed = args.onColorsChanged](const QStringList &colors) { changed(colors); });
        tags->setObjectName(QStringLiteral("tagControl"));
        layout->addWidget(tags);
    }
    if (args.onEditTap) {
        QWidget *edit = _buildToolbarButton(int(SessionIcon::edit), args.papercraft, args.onEditTap, row);
        edit->setObjectName(QStringLiteral("editButton"));
        layout->addWidget(edit);
    }
    return row;
}

}  // namespace quillory
