/*
 * Builds the views that show one library deck: a dialog for wide windows, a sheet for narrow ones,
 * their loading panels, and the round speaker on sample fronts. detailsDialog and detailsSheet
 * differ in their frame, but both fill a scroll area from detailsBody and put addButton in a
 * footer outside it. detailsBody makes a sampleCard for each sample it shows, and that calls
 * cardContent for both sides, which leaves the text to textContent. Clicks go back to
 * LibraryWidget, while LibraryState::changed tells the speakers what is being read. The dialogs,
 * sheets and loading panels come back without a parent, so the caller must take ownership.
 */
#include "features/library/ui/library_details_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "config/look_fwd.h"
#include "features/library/library_speech.h"
#include "features/library/library_state.h"
#include "features/library/library_texts.h"
#include "features/library/theme_translations.h"
#include "features/library/ui/library_widget.h"
#include "widgets/common/ai_markdown_text.h"
#include "widgets/common/card_image_gallery.h"
#include "widgets/common/loading_ring.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace t = library_texts;

LibrarySpeakerButton::LibrarySpeakerButton(QWidget *parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("librarySpeaker"));
    setCursor(Qt::PointingHandCursor);
    // Same size as sizeHint. sampleCard counts on this width being valid before any layout has
    // run.
    setFixedSize(30, 30);
}

// update() only queues a repaint, so repeated calls with an unchanged value, as come with each
// state change, are cheap.
void LibrarySpeakerButton::setSpeaking(bool speaking) {
    _speaking = speaking;
    update();
}

// Both pictures are drawn from the centre c, which is (15, 15) at the fixed size, so they sit in
// the same place on the disc. The inset of one pixel keeps the disc's smoothed edge inside the
// widget.
void LibrarySpeakerButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(_speaking ? withAlpha(librarySharedRoles().info, 90) : withAlpha(librarySharedRoles().wash, 40));
    p.drawEllipse(r);
    p.setPen(QPen(librarySharedRoles().onAction, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = r.center();
    if (_speaking) {
        // Equaliser bars.
        const qreal heights[] = {6, 11, 8};
        // The bars stand 5 apart and are centred vertically: with c at (15, 15) they lie at x 10,
        // 15 and 20, and the middle one, 11 high, runs from y 20.5 up to 9.5.
        for (int i = 0; i < 3; ++i) {
            const qreal x = c.x() - 5 + i * 5;
            p.drawLine(QPointF(x, c.y() + heights[i] / 2), QPointF(x, c.y() - heights[i] / 2));
        }
        return;
    }
    // The outline runs clockwise on screen: a small box from x - 7 to x - 4, then a cone that
    // opens to 7 above and below the centre.
    QPainterPath speaker;
    speaker.moveTo(c.x() - 7, c.y() - 3);
    speaker.lineTo(c.x() - 4, c.y() - 3);
    speaker.lineTo(c.x(), c.y() - 7);
    speaker.lineTo(c.x(), c.y() + 7);
    speaker.lineTo(c.x() - 4, c.y() + 3);
    speaker.lineTo(c.x() - 7, c.y() + 3);
    speaker.closeSubpath();
    p.setBrush(librarySharedRoles().onAction);
    p.drawPath(speaker);
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. A start of
    // -60 and a span of 120 degrees give a curve that bulges to the right of the cone, as far
    // above the centre as below it.
    p.drawArc(QRectF(c.x() - 3, c.y() - 5, 8, 10), -60 * 16, 120 * 16);
}

namespace library_views {

namespace {

using Json = nlohmann::ordered_json;

// Gives a label in every case, so callers can add the result to a layout without checking it.
QWidget *pictureLabel(const QByteArray &bytes, int maxHeight, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("libraryPicture"));
    label->setAlignment(Qt::AlignCenter);
    const QImage image = library_details::decodePicture(bytes);
    if (image.isNull()) {
        label->setFixedSize(maxHeight, maxHeight);  // a picture that cannot be drawn: an empty box
        return label;
    }
    // Fits the picture into a box three times as wide as it is high, keeping its shape; small
    // pictures are enlarged too. With maxHeight 60 the box is 180 by 60: a 400 by 200 picture
    // becomes 120 by 60, and an 800 by 100 one is held by the width and becomes 180 by 22.
    const QSize size = image.size().scaled(QSize(maxHeight * 3, maxHeight), Qt::KeepAspectRatio);
    QPixmap rounded(size);
    rounded.fill(Qt::transparent);
    QPainter p(&rounded);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The clip has to be set before the image is drawn, since it is what rounds the corners;
    // outside it the transparent fill remains. The painter is ended before the label takes the
    // pixmap, because a pixmap should not be copied while it is still being painted on.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(), size), 8, 8);
    p.setClipPath(clip);
    p.drawImage(QRectF(QPointF(), size), image);
    p.end();
    label->setPixmap(rounded);
    return label;
}

// Puts an icon, a bold value and a fainter caption in one row. The value is a finished text, so
// counts must be formatted by the caller, as detailsBody does for the downloads.
QWidget *statChip(const LibraryLook &look, const char *icon, const QString &value, const QString &label,
                  QWidget *parent) {
    auto *chip = new QWidget(parent);
    chip->setObjectName(QStringLiteral("libraryStatChip"));
    chip->setAttribute(Qt::WA_StyledBackground);
    chip->setStyleSheet(QStringLiteral("#libraryStatChip{background:%1;border-radius:14px;}")
                            .arg(Theme::css(withAlpha(look.roles.wash, 20))));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(6);
    auto *i = new QLabel(chip);
    i->setPixmap(library_pictures::icon(icon, 16, look.ink));
    row->addWidget(i);
    row->addWidget(look.label(value, 14, chip, QFont::Bold));
    row->addWidget(look.label(label, 13, chip, QFont::Normal, true));
    return chip;
}

// One sample card: the front above, the back below a thin line.
QWidget *sampleCard(LibraryWidget &tab, const LibrarySampleCard &card, const QString &subjectKey, bool speech,
                    bool wide, QWidget *parent) {
    const LibraryLook look = tab.look();
    auto *frame = new QWidget(parent);
    frame->setObjectName(QStringLiteral("librarySampleCard"));
    frame->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one widget because style sheets also apply to children: a bare rule
    // would put the border and background on the sides and labels inside as well.
    frame->setStyleSheet(
        QStringLiteral("#librarySampleCard{background:%1;border:1px solid %2;border-radius:%3px;}")
            .arg(Theme::css(look.roles.sample), look.border.name(QColor::HexArgb), QString::number(wide ? 16 : 24)));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *front = new QWidget(frame);
    front->setObjectName(QStringLiteral("librarySampleFront"));
    auto *frontLayout = new QVBoxLayout(front);
    frontLayout->setContentsMargins(16, 12, 16, 12);
    // The front gets the larger font and the full ink, the back a light font in the faint colour.
    // Both sides have stretch 1 in the column, so spare height goes to both alike.
    frontLayout->addWidget(cardContent(card.front, look.font(wide ? 14 : 17), look.ink, true, front), 1);
    column->addWidget(front, 1);
    column->addWidget(look.divider(frame, false));
    auto *back = new QWidget(frame);
    auto *backLayout = new QVBoxLayout(back);
    backLayout->setContentsMargins(16, 12, 16, 12);
    backLayout->addWidget(cardContent(card.back, look.font(wide ? 13 : 15, QFont::Light), look.faint, false, back), 1);
    column->addWidget(back, 1);
    if (speech) {
        // The speaker is a child of front but not part of its layout, so it can float over the
        // content. Its position must therefore be kept up by hand, through place and Placer.
        auto *speaker = new LibrarySpeakerButton(front);
        speaker->setProperty("speechKey", card.frontSpeechKey());
        // The card may be built while its front is already being read, so the state is set once
        // here; the connection below follows later changes.
        speaker->setSpeaking(tab.state().speakingText == card.frontSpeechKey());
        // Top right in either direction.
        auto place = [speaker, front] { speaker->move(front->width() - speaker->width() - 8, 8); };
        // The speaker is the context object, which ends the connection when the card is destroyed.
        // Each speaker compares its own key, so starting another front also turns this one back to
        // the plain picture.
        QObject::connect(&tab.state(), &LibraryState::changed, speaker, [speaker, &tab, key = card.frontSpeechKey()] {
            speaker->setSpeaking(tab.state().speakingText == key);
        });
        // The handler holds its own copies of the card and the subject key, because the details
        // they come from may be gone when the click arrives. The QPointer becomes null if the tab
        // is destroyed first, and the click then does nothing.
        QPointer<LibraryWidget> owner(&tab);
        QObject::connect(speaker, &QAbstractButton::clicked, speaker, [owner, card, subjectKey] {
            if (owner) owner->speakFront(card, subjectKey);
        });
        speaker->raise();
        place();
        // Places the speaker again at each resize of front, which has no final width while the
        // card is being built. A front 300 wide puts it at x = 300 - 30 - 8 = 262. Returning false
        // lets front handle the resize too.
        struct Placer : QObject {
            std::function<void()> place;
            bool eventFilter(QObject *, QEvent *e) override {
                if (e->type() == QEvent::Resize) place();
                return false;
            }
        };
        auto *placer = new Placer;
        // Owned by the speaker, so the filter goes away with the widget its lambda moves; Qt then
        // drops it from front by itself.
        placer->setParent(speaker);
        placer->place = place;
        front->installEventFilter(placer);
    }
    return frame;
}

// Passes the deck and its loaded info to LibraryWidget::startAdd at each click. The button does
// not change its own state or close the panel; what follows a click is up to startAdd.
QWidget *addButton(LibraryWidget &tab, const Json &deck, const LibraryDeckDetails &details, QWidget *parent) {
    const LibraryLook look = tab.look();
    auto *add = new QPushButton(t::libraryAddToHome(), parent);
    add->setObjectName(QStringLiteral("libraryAddToHome"));
    add->setIcon(QIcon(library_pictures::icon("add", 20, look.roles.onAction)));
    add->setFont(look.font(16, QFont::DemiBold));
    add->setMinimumHeight(48);
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:14px;}")
                           .arg(Theme::css(look.roles.action), Theme::css(look.roles.onAction)));
    QPointer<LibraryWidget> owner(&tab);
    // deck and details are references that may not outlive this call, while the button does, so
    // the handler keeps copies of the deck and the info.
    const Json info = details.info;
    QObject::connect(add, &QPushButton::clicked, add, [owner, deck, info] {
        if (owner) owner->startAdd(deck, info);
    });
    return add;
}

// Serves both frames: `wide` sets the sizes and the arrangement of the samples. The note, the
// subject tag and the samples with their heading drop out when they are empty, while the two
// counts are shown in any case.
QWidget *detailsBody(LibraryWidget &tab, const Json &deck, const LibraryDeckDetails &details, bool wide,
                     QWidget *parent) {
    const LibraryLook look = tab.look();
    auto *body = new QWidget(parent);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(wide ? 24 : 24, 16, wide ? 24 : 24, 16);
    column->setSpacing(16);
    if (!details.note.isEmpty()) {
        auto *note = new QWidget(body);
        note->setObjectName(QStringLiteral("libraryNote"));
        note->setAttribute(Qt::WA_StyledBackground);
        note->setStyleSheet(QStringLiteral("#libraryNote{background:%1;border-radius:12px;}")
                                .arg(Theme::css(withAlpha(look.roles.info, 40))));
        auto *row = new QHBoxLayout(note);
        row->setContentsMargins(12, 10, 12, 10);
        auto *icon = look.label(QStringLiteral("ⓘ"), 16, note);
        row->addWidget(icon, 0, Qt::AlignTop);
        QLabel *text = look.label(details.note, 12, note);
        text->setObjectName(QStringLiteral("libraryNoteText"));
        row->addWidget(text, 1);
        column->addWidget(note);
    }
    auto *stats = new QHBoxLayout;
    stats->setSpacing(wide ? 20 : 24);
    QWidget *cards = statChip(look, "cards", details.totalCards, t::libraryCards(), body);
    cards->setObjectName(QStringLiteral("libraryCardsStat"));
    QWidget *downloads =
        statChip(look, "cloud_download", library_details::compactCount(details.downloads), t::libraryDownloads(), body);
    downloads->setObjectName(QStringLiteral("libraryDownloadsStat"));
    stats->addWidget(cards);
    stats->addWidget(downloads);
    stats->addStretch(1);
    column->addLayout(stats);
    if (!details.subjectKey.isEmpty()) {
        QLabel *tag = look.label(ThemeTranslations::getThemeName(details.subjectKey, look.languageCode), 12, body,
                                 QFont::DemiBold);
        tag->setObjectName(QStringLiteral("librarySubjectTag"));
        // LibraryLook::label turns word wrap on. Off, the tag stays on one line and its width
        // follows the text; the stretch after it in the row keeps it from filling the whole width.
        tag->setWordWrap(false);
        tag->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:10px;padding:4px 10px;}")
                               .arg(Theme::css(withAlpha(look.roles.tag, 90))));
        auto *row = new QHBoxLayout;
        row->addWidget(tag);
        row->addStretch(1);
        column->addLayout(row);
    }
    if (!details.samples.isEmpty()) {
        column->addWidget(look.label(t::librarySampleCards(), 16, body, QFont::DemiBold));
        // Depends on the subject and category selected in the tab, not on the deck's own
        // subjectKey, so one answer holds for all the samples.
        const bool speech =
            library_speech::isLanguageSubject(tab.state().selectedSubject, tab.state().selectedCategory);
        if (wide) {
            auto *grid = new QGridLayout;
            grid->setSpacing(16);
            // The grid takes at most six samples, two to a row: index 3 lands in row 1, column 1,
            // and with five samples the second cell of row 2 stays empty.
            const int shown = std::min<int>(6, int(details.samples.size()));
            for (int i = 0; i < shown; ++i) {
                QWidget *cell = sampleCard(tab, details.samples[i], details.subjectKey, speech, true, body);
                cell->setMinimumHeight(200);
                grid->addWidget(cell, i / 2, i % 2);
            }
            column->addLayout(grid);
        } else {
            // The narrow layout shows every sample side by side and scrolls sideways inside a body
            // that scrolls up and down. With the vertical bar off, the fixed height is what bounds
            // the cards.
            auto *strip = new QScrollArea(body);
            strip->setObjectName(QStringLiteral("librarySampleStrip"));
            strip->setFrameShape(QFrame::NoFrame);
            strip->setWidgetResizable(true);
            // The three selectors reach the scroll area, its viewport and the row inside it. The
            // cards lie one level deeper and keep their own background.
            strip->setStyleSheet(
                QStringLiteral("QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget {background: "
                               "transparent; border: none;}"));
            strip->setFixedHeight(280);
            strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            auto *row = new QWidget;
            row->setAutoFillBackground(false);
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(12);
            // Three quarters of the window's width, but not under 200: a window 400 wide gives
            // cards of 300, while one of 240 would give 180 and is raised to 200.
            const int cardWidth = std::max(200, int(tab.window()->width() * 0.75));
            for (const LibrarySampleCard &sample : details.samples) {
                QWidget *cell = sampleCard(tab, sample, details.subjectKey, speech, false, row);
                cell->setFixedWidth(cardWidth);
                rowLayout->addWidget(cell);
            }
            // The row has its layout and cards by now, as QScrollArea needs the layout to be in
            // place before setWidget. From here on the strip owns the row.
            strip->setWidget(row);
            strip->viewport()->setAutoFillBackground(false);
            column->addWidget(strip);
        }
    }
    // Takes up spare height, so that short content stays at the top instead of being spread out.
    column->addStretch(1);
    Q_UNUSED(deck);
    return body;
}

// Gives a panel its top-to-bottom gradient, border and rounded corners. `name` must equal the
// panel's object name, or the rule matches nothing; naming it also keeps the border off the
// panel's children.
QString panelCss(const LibraryLook &look, const char *name, int radius) {
    return QStringLiteral("#%1{background:%2;border:1px solid %3;border-radius:%4px;}")
        .arg(QLatin1String(name),
             QStringLiteral("qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 %1,stop:1 %2)")
                 .arg(Theme::css(look.roles.panelTop), Theme::css(look.roles.panelBottom)),
             look.border.name(QColor::HexArgb), QString::number(radius));
}

}  // namespace

// Text with markup goes to AiMarkdownText, anything else to a plain centred label. The two carry
// different object names, so code that looks the view up by name has to know both.
QWidget *textContent(const QString &text, const QFont &font, const QColor &color, QWidget *parent) {
    if (library_details::needsRichText(text)) {
        AiMarkdownOptions options;
        options.font = font;
        options.color = color;
        options.accent = librarySharedRoles().sideAccent;
        options.fullWidth = true;
        options.markup = AiMarkup::conservative;
        auto *rich = new AiMarkdownText(text, options, parent);
        rich->setObjectName(QStringLiteral("librarySideRich"));
        return rich;
    }
    auto *plain = new QLabel(text, parent);
    plain->setObjectName(QStringLiteral("librarySideText"));
    plain->setFont(font);
    plain->setWordWrap(true);
    plain->setAlignment(Qt::AlignCenter);
    // The direction comes from the text itself, not from the interface language, so a
    // right-to-left sample reads properly in a left-to-right interface.
    plain->setLayoutDirection(AiMarkdownText::resolveDirection(text));
    QPalette pal = plain->palette();
    pal.setColor(QPalette::WindowText, color);
    plain->setPalette(pal);
    return plain;
}

// A side without usable pictures is just its text view. Otherwise text and pictures are stacked in
// a box between two equal stretches, which centre them vertically, and an empty text adds no
// label.
QWidget *cardContent(const LibrarySampleSide &side, const QFont &font, const QColor &color, bool front,
                     QWidget *parent) {
    const QList<library_details::InlinePicture> pictures = library_details::inlinePictures(side.images);
    if (pictures.isEmpty()) return textContent(side.text, font, color, parent);
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("librarySideWithPictures"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addStretch(1);
    if (!side.text.isEmpty()) column->addWidget(textContent(side.text, font, color, box));
    if (pictures.size() == 1) {
        // A single picture gets a label of its own, with a lower height limit on the front (60)
        // than on the back (100); two or more share a grid of smaller tiles.
        column->addWidget(pictureLabel(pictures.front().bytes, front ? 60 : 100, box), 0, Qt::AlignHCenter);
    } else {
        // The grid knows its pictures by entry name and fetches the bytes through the two
        // callbacks. Both capture the hash by value, so they keep working after `pictures` is
        // gone. Entry names should be distinct, as the hash holds one picture for each.
        QHash<QString, QByteArray> bytes;
        QStringList entries;
        for (const auto &picture : pictures) {
            bytes.insert(picture.entry, picture.bytes);
            entries << picture.entry;
        }
        CardImageGridOptions options;
        // The bytes are already in memory, so this task has nothing to wait for and finishes at
        // once.
        options.loader = [bytes](QString entry) -> QCoro::Task<QByteArray> { co_return bytes.value(entry); };
        options.readyBytes = [bytes](const QString &entry) { return bytes.value(entry); };
        options.maxTileSize = front ? 56 : 90;
        options.minTileSize = 40;
        options.spacing = 6;
        options.cornerRadius = 8;
        options.tileBackground = withAlpha(librarySharedRoles().wash, 26);
        options.placeholderColor = withAlpha(librarySharedRoles().wash, 138);
        column->addWidget(new CardImageGrid(entries, options, box));
    }
    column->addStretch(1);
    return box;
}

QWidget *loadingDialog(const LibraryLook &look) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("libraryLoadingDialog"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(panelCss(look, "libraryLoadingDialog", 24));
    box->setFixedSize(500, 300);
    new LoadingRing(box, box, look.roles.strong);
    return box;
}

QWidget *loadingSheet(const LibraryLook &look, int windowHeight) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("libraryLoadingSheet"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(panelCss(look, "libraryLoadingSheet", 30));
    // Two fifths of the window's height, but at least 120: a window 800 high gives 320, one of 250
    // would give 100 and is raised to 120.
    box->setFixedHeight(std::max(120, int(windowHeight * 0.4)));
    new LoadingRing(box, box, look.roles.strong);
    return box;
}

QWidget *detailsDialog(LibraryWidget &tab, const Json &deck, const LibraryDeckDetails &details) {
    const LibraryLook look = tab.look();
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("libraryDetailsDialog"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(panelCss(look, "libraryDetailsDialog", 24));
    panel->setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    const QWidget *window = tab.window();
    // 700 wide where there is room, otherwise 60 short of the window on each side when centred: a
    // window of 1000 gives 700, one of 760 gives 640.
    panel->setFixedWidth(std::min(700, window->width() - 120));
    panel->setMaximumHeight(int(window->height() * 0.85));
    // In a window 800 high both limits are 680, so the height is fixed. Below about 533 the second
    // term is the smaller one: at 400 the dialog may range from 320 to 340.
    panel->setMinimumHeight(std::min(int(window->height() * 0.85), window->height() - 80));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(24, 20, 16, 8);
    QLabel *title = look.label(details.title, 22, panel, QFont::Bold);
    title->setObjectName(QStringLiteral("libraryDetailsTitle"));
    // Replaces the font set by label(), in the papercraft look only; size and weight stay the
    // same.
    if (look.paper) title->setFont(quillory::font(22, QFont::Bold, QStringLiteral("Flower")));
    header->addWidget(title, 1);
    auto *close = new QPushButton(panel);
    close->setObjectName(QStringLiteral("libraryDetailsClose"));
    close->setToolTip(t::commonClose());
    close->setIcon(QIcon(library_pictures::icon("close", 20, look.ink)));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setFixedSize(36, 36);
    QObject::connect(close, &QPushButton::clicked, panel, [panel] { closeModal(panel); });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    auto *scroll = new QScrollArea(panel);
    scroll->setObjectName(QStringLiteral("libraryDetailsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Makes the area, its viewport and the body transparent, so the panel's gradient shows behind
    // the content.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget {background: transparent; "
                       "border: none;}"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Built without a parent because setWidget hands it to the scroll area, which deletes it
    // later.
    QWidget *body = detailsBody(tab, deck, details, true, nullptr);
    body->setAutoFillBackground(false);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    // The only item with stretch: it takes the height that header, divider and footer leave, and
    // long content scrolls while the title and the add button stay in view.
    column->addWidget(scroll, 1);
    column->addWidget(look.divider(panel, false));
    auto *footer = new QVBoxLayout;
    footer->setContentsMargins(24, 12, 24, 20);
    footer->addWidget(addButton(tab, deck, details, panel));
    column->addLayout(footer);
    return panel;
}

QWidget *detailsSheet(LibraryWidget &tab, const Json &deck, const LibraryDeckDetails &details) {
    const LibraryLook look = tab.look();
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("libraryDetailsSheet"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(panelCss(look, "libraryDetailsSheet", 35));
    panel->setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Holds the sheet at three fifths of the window's height or more, even for a deck with little
    // to show.
    panel->setMinimumHeight(int(tab.window()->height() * 0.6));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    auto *handle = new QWidget(panel);
    handle->setFixedSize(32, 3);
    handle->setAttribute(Qt::WA_StyledBackground);
    handle->setStyleSheet(
        QStringLiteral("background:%1;border-radius:1px;").arg(Theme::css(withAlpha(look.roles.wash, 90))));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    QLabel *title = look.label(details.title, 20, panel, QFont::Bold);
    title->setObjectName(QStringLiteral("libraryDetailsTitle"));
    title->setContentsMargins(24, 16, 24, 0);
    // Qt mirrors AlignLeft and AlignRight in a right-to-left widget. The side is already chosen
    // from look.rtl here, so AlignAbsolute is needed to stop a second flip.
    title->setAlignment(look.rtl ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft | Qt::AlignAbsolute);
    column->addWidget(title);
    auto *scroll = new QScrollArea(panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget {background: transparent; "
                       "border: none;}"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget *body = detailsBody(tab, deck, details, false, nullptr);
    body->setAutoFillBackground(false);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    auto *footer = new QVBoxLayout;
    footer->setContentsMargins(24, 8, 24, 20);
    // Added outside the scroll area, so the button stays in reach however long the body is.
    footer->addWidget(addButton(tab, deck, details, panel));
    column->addLayout(footer);
    return panel;
}

}  // namespace library_views
}  // namespace quillory
