/*
 * Builds the library for wide windows, with language and category picks, subjects and decks side
 * by side. Like the phone page it is made anew from LibraryState: changed calls rebuild, which
 * creates a fresh _content and asks the panel methods to fill it. Landscape has three panels,
 * while portrait folds the subjects into a strip of chips above the decks. Picks go to the tab's
 * catalogue and come back as a state change; a deck click goes to openDetails. Tiles, cards and
 * the subject header paint themselves from copies of the look and data they were built with.
 */
#include "features/library/ui/library_wide.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "features/library/library_art.h"
#include "features/library/library_catalogue.h"
#include "features/library/library_texts.h"
#include "features/library/ui/library_look.h"
#include "features/library/ui/library_widget.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/loading_ring.h"

namespace quillory {

namespace t = library_texts;

// One deck ready for display: the three texts have their fallbacks filled in, so DeckCard paints
// without reading JSON. The whole deck travels along because openDetails takes it. It stands
// outside the unnamed namespace since the member deckCard has it as a parameter.
struct LibraryDeckRow {
    nlohmann::ordered_json deck;
    QString title;
    QString cards;
    QString downloads;
};

namespace {

using Json = nlohmann::ordered_json;

// A message in the middle of a panel, held there by a stretch above and below. A null icon gives
// text alone. The name goes on the box and, with "Text" added, on the label: "libraryNoDecks"
// gives "libraryNoDecksText".
QWidget *centredMessage(const LibraryLook &look, const char *icon, const QString &text, QWidget *parent,
                        const char *name) {
    auto *box = new QWidget(parent);
    box->setObjectName(QLatin1String(name));
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    if (icon) {
        auto *i = new QLabel(box);
        i->setPixmap(library_pictures::icon(icon, 56, look.faint));
        i->setAlignment(Qt::AlignCenter);
        column->addWidget(i);
    }
    QLabel *label = look.label(text, 15, box, QFont::Normal, true);
    label->setObjectName(QStringLiteral("%1Text").arg(QLatin1String(name)));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    column->addStretch(1);
    return box;
}

// A subject tile: its picture on an accent-tinted square over its name.
class SubjectTile : public QAbstractButton {
public:
    // Accent colour and picture are looked up once here, so a repaint doesn't fetch them again.
    // The selection is fixed for the tile's life; a new pick arrives as a new tile through
    // rebuild.
    SubjectTile(const QString &subject, bool selected, const LibraryLook &look, QWidget *parent)
        : QAbstractButton(parent), _selected(selected), _look(look) {
        setText(subject);
        setObjectName(QStringLiteral("librarySubjectTile"));
        setCursor(Qt::PointingHandCursor);
        setFont(look.font(13, selected ? QFont::Bold : QFont::Medium));
        _accent = library_art::accentColor(subject);
        _picture = library_pictures::subject(library_art::subjectImage(subject), 40);
    }
    // A layout asks for heightForWidth only when this returns true; the two overrides work as a
    // pair. The height follows the width at 1 to 1.1, cut to a whole number: a tile 150 wide asks
    // for 136.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return int(w / 1.1); }
    QSize sizeHint() const override { return {132, 120}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset of 1 leaves room for the outer half of the 2 pixel pen used when selected,
        // which would otherwise be cut off at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (_selected) {
            QLinearGradient g(r.topLeft(), r.bottomRight());
            QColor a = _accent, b = _accent;
            a.setAlpha(110);
            b.setAlpha(50);
            g.setColorAt(0, a);
            g.setColorAt(1, b);
            p.setBrush(g);
            p.setPen(QPen(_accent, 2));
        } else {
            p.setBrush(_look.layer);
            p.setPen(QPen(_look.border, 1));
        }
        p.drawRoundedRect(r, 16, 16);
        // The square starts 18 percent down the tile, so it moves with the height while its size
        // stays 48. In a tile 124 high it covers about y 23 to 71.
        const QRectF box(r.center().x() - 24, r.top() + r.height() * 0.18, 48, 48);
        QColor tint = _accent;
        tint.setAlpha(60);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(box, 12, 12);
        if (!_picture.isNull()) {
            // The inset of 4 on each side leaves 40 by 40, the size the picture was asked for in
            // the constructor.
            p.drawPixmap(box.adjusted(4, 4, -4, -4).toRect(), _picture);
        } else {
            const QPixmap book = library_pictures::icon("open_book", 26, _accent);
            p.drawPixmap(QPointF(box.center().x() - 13, box.center().y() - 13), book);
        }
        p.setPen(_look.ink);
        p.setFont(font());
        // The name starts 10 pixels under the square and stops 4 above the frame. At a height of
        // 124 that leaves about 38 pixels, and longer names wrap within the tile's width less 8 on
        // each side.
        const QRectF textRect(r.left() + 8, box.bottom() + 10, r.width() - 16, r.bottom() - box.bottom() - 14);
        p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
    }

private:
    bool _selected;
    LibraryLook _look;
    QColor _accent;
    QPixmap _picture;
};

// A deck card: cards badge, title, downloads, an arrow along the reading direction.
class DeckCard : public QAbstractButton {
public:
    // The title is set as the button's text, and paintEvent draws it from text(). The card keeps
    // its own copy of the row, so the caller's may end right after this.
    DeckCard(const LibraryDeckRow &row, const LibraryLook &look, QWidget *parent)
        : QAbstractButton(parent), _row(row), _look(look) {
        setObjectName(QStringLiteral("libraryDeckCard"));
        setText(row.title);
        setCursor(Qt::PointingHandCursor);
        setFont(look.font(15, QFont::Medium));
        setMinimumHeight(72);
    }
    QSize sizeHint() const override { return {300, 76}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Half a pixel of inset puts the 1 pixel border on whole pixels and inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(_look.border, 1));
        p.setBrush(underMouse() ? _look.layer.lighter(140) : _look.layer);
        p.drawRoundedRect(r, 16, 16);
        // In reading order: badge, title, downloads, arrow.
        auto at = [&](qreal fromStart, qreal width) {
            return rtl ? QRectF(r.right() - fromStart - width, r.top(), width, r.height())
                       : QRectF(r.left() + fromStart, r.top(), width, r.height());
        };
        const QFont small = _look.font(12, QFont::Bold);
        const QRectF badge = at(14, 58).adjusted(0, 20, 0, -20);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(_look.roles.tag, 90));
        p.drawRoundedRect(badge, 10, 10);
        p.drawPixmap(QPointF(badge.left() + 6, badge.center().y() - 7), library_pictures::icon("cards", 14, _look.ink));
        p.setPen(_look.ink);
        p.setFont(small);
        p.drawText(badge.adjusted(22, 0, -4, 0), Qt::AlignCenter, _row.cards);
        const QFontMetrics fm(small);
        // The 26 pixels beyond the text hold the 16 pixel icon, a gap of 4 and 6 to spare. The
        // width is measured because the title gets what the downloads leave over.
        const qreal downloadsWidth = fm.horizontalAdvance(_row.downloads) + 26;
        const qreal titleStart = 14 + 58 + 12;
        // Worked through for a card 600 wide and downloads of 46: the title starts at 84 and gets
        // 422, the downloads cover 518 to 564, and the arrow 568 to 588. The 36 is the arrow's
        // share: a gap of 4, its 20 and a margin of 12.
        const qreal titleWidth = r.width() - titleStart - downloadsWidth - 12 - 36;
        p.setFont(font());
        QRectF titleRect = at(titleStart, titleWidth);
        // The title may wrap onto two lines, so it is shortened to about twice the width, not to
        // one line. The 20 held back allow for a first line that breaks early at a word: a width
        // of 422 gives a limit of 824.
        const QString title = QFontMetrics(font()).elidedText(text(), Qt::ElideRight, int(titleWidth * 2 - 20));
        p.drawText(titleRect,
                   Qt::AlignVCenter | Qt::TextWordWrap | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
                   title);
        const QRectF downloads = at(titleStart + titleWidth + 12, downloadsWidth);
        p.drawPixmap(QPointF(rtl ? downloads.right() - 16 : downloads.left(), downloads.center().y() - 8),
                     library_pictures::icon("cloud_download", 16, _look.faint));
        p.setPen(_look.faint);
        p.setFont(small);
        // Text makes way for the icon on the side where the icon was drawn: 20 pixels at the left,
        // or at the right when mirrored.
        p.drawText(downloads.adjusted(rtl ? 0 : 20, 0, rtl ? -20 : 0, 0),
                   Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute, _row.downloads);
        const QRectF arrow = at(r.width() - 32, 20);
        // The sign flips the x offsets around the centre, so the same path points along the
        // reading direction. With the centre at x 100 the tip lies at 106, or at 94 from right to
        // left.
        const qreal dir = rtl ? -1 : 1;
        const QPointF c = arrow.center();
        QPainterPath path;
        path.moveTo(c.x() - 6 * dir, c.y());
        path.lineTo(c.x() + 5 * dir, c.y());
        path.moveTo(c.x() + 1 * dir, c.y() - 5);
        path.lineTo(c.x() + 6 * dir, c.y());
        path.lineTo(c.x() + 1 * dir, c.y() + 5);
        // Without this the path would be filled as well as stroked, using the badge's brush, and
        // the open arrow head would become a solid triangle.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(_look.ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }

private:
    LibraryDeckRow _row;
    LibraryLook _look;
};

// The subject's header card: banner background, picture tile, name, count.
class SubjectHeader : public QWidget {
public:
    // The deck count is a number taken at build time; a later change of the list reaches the
    // header through a rebuild, which makes a new one.
    SubjectHeader(const QString &subject, const QString &category, int decks, const LibraryLook &look, QWidget *parent)
        : QWidget(parent), _subject(subject), _category(category), _decks(decks), _look(look) {
        setObjectName(QStringLiteral("librarySubjectHeader"));
        setFixedHeight(140);
    }
    QString countText() const { return QString::number(_decks) + QLatin1Char(' ') + t::libraryDecksAvailable(); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        QPainterPath clip;
        clip.addRoundedRect(r, 20, 20);
        p.setClipPath(clip);
        if (_look.paper) {
            QLinearGradient g(0, 0, 0, height());
            g.setColorAt(0, _look.roles.bannerTop);
            g.setColorAt(1, _look.roles.bannerBottom);
            p.fillRect(r, g);
        } else {
            p.drawPixmap(r.toRect(),
                         library_pictures::banner(library_art::mobileBannerImage(_subject, _category), size()));
            // The shade runs from clear at the top to half strength at the bottom, where the name
            // and count stand, and so sets them off from the picture. The paper look has a plain
            // gradient behind them and goes without it.
            QLinearGradient shade(0, 0, 0, height());
            shade.setColorAt(0, withAlpha(_look.roles.shade, 0));
            shade.setColorAt(1, withAlpha(_look.roles.shade, 128));
            p.fillRect(r, shade);
        }
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF tile = rtl ? QRectF(r.right() - 20 - 80, r.bottom() - 20 - 80, 80, 80)
                                : QRectF(r.left() + 20, r.bottom() - 20 - 80, 80, 80);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(_look.roles.wash, 210));
        p.drawRoundedRect(tile, 16, 16);
        p.drawPixmap(tile.adjusted(10, 10, -10, -10).toRect(),
                     library_pictures::subject(library_art::bannerImage(_subject), 60));
        const QColor ink = _look.roles.strong;
        // Text fills what the picture tile leaves, with a gap of 16 beside the tile and 20 at the
        // far edge. In a header 500 wide it covers x 116 to 480, or 20 to 384 from right to left.
        const QRectF text = rtl ? QRectF(r.left() + 20, tile.top(), tile.left() - r.left() - 36, 80)
                                : QRectF(tile.right() + 16, tile.top(), r.right() - tile.right() - 36, 80);
        const Qt::Alignment side = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
        p.setPen(ink);
        p.setFont(_look.font(26, QFont::Bold));
        // Name and count share the tile's 80 pixels: the name has 6 to 44, the count 46 to 80. The
        // name's font must be set on the painter first, because the shortening measures with
        // p.font().
        p.drawText(text.adjusted(0, 6, 0, -36), side | Qt::AlignVCenter,
                   QFontMetrics(p.font()).elidedText(_subject, Qt::ElideRight, int(text.width())));
        p.setFont(_look.font(14));
        QColor soft = ink;
        soft.setAlphaF(0.8);
        p.setPen(soft);
        p.drawText(text.adjusted(0, 46, 0, 0), side | Qt::AlignVCenter, countText());
    }

private:
    QString _subject, _category;
    int _decks;
    LibraryLook _look;
};

}  // namespace

// The orientation is fixed for the life of the widget, so a switch between landscape and portrait
// needs a new one. The layout comes before rebuild, which adds the content to it.
LibraryWide::LibraryWide(LibraryWidget &tab, bool landscape, QWidget *parent)
    : QWidget(parent), _tab(tab), _landscape(landscape) {
    setObjectName(landscape ? QStringLiteral("libraryLandscape") : QStringLiteral("libraryPortrait"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&tab.state(), &LibraryState::changed, this, &LibraryWide::rebuild);
    rebuild();
}

void LibraryWide::rebuild() {
    // The tapped chip may be the one asking: the old panels go on the next turn.
    if (_content) {
        _content->hide();
        _content->deleteLater();
    }
    const LibraryLook look = _tab.look();
    setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // The panel methods use _content as their parent, so the new one has to be in place before the
    // first of them is called.
    _content = new QWidget(this);
    _content->setObjectName(QStringLiteral("libraryWideContent"));
    auto *row = new QHBoxLayout(_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (_landscape) {
        QWidget *side = sidePanel(false);
        side->setFixedWidth(260);
        row->addWidget(side);
        row->addWidget(look.divider(_content, true));
        QWidget *subjects = subjectPanel();
        subjects->setFixedWidth(320);
        row->addWidget(subjects);
        row->addWidget(look.divider(_content, true));
        // The stretch of 1 gives the decks the remaining width; the other two panels stay at 260
        // and 320 whatever the window does.
        row->addWidget(deckPanel(), 1);
    } else {
        QWidget *side = sidePanel(true);
        side->setFixedWidth(220);
        row->addWidget(side);
        row->addWidget(look.divider(_content, true));
        auto *column = new QVBoxLayout;
        column->setSpacing(0);
        column->addWidget(subjectChips());
        // Without a category the area above holds just a hint, and no line is drawn between it and
        // the decks.
        if (!_tab.state().selectedCategory.isEmpty()) column->addWidget(look.divider(_content, false));
        column->addWidget(deckPanel(), 1);
        row->addLayout(column, 1);
    }
    layout()->addWidget(_content);
    _content->show();
}

// Shared by both orientations; compact, used for portrait, means tighter margins, gaps and smaller
// type. The language chips wrap in a flow layout, since the panel's width is fixed by rebuild and
// a single row might not fit.
QWidget *LibraryWide::sidePanel(bool compact) {
    const LibraryLook look = _tab.look();
    const LibraryState &s = _tab.state();
    auto *panel = new QWidget(_content);
    panel->setObjectName(QStringLiteral("librarySidePanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(compact ? 12 : 16, 16, compact ? 12 : 16, 12);
    column->setSpacing(compact ? 8 : 12);
    auto *heading = new QHBoxLayout;
    auto *badge = new QLabel(panel);
    badge->setFixedSize(32, 32);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(
        QStringLiteral("background:%1;border-radius:8px;").arg(Theme::css(withAlpha(look.roles.tag, 120))));
    badge->setPixmap(library_pictures::icon("open_book", 18, look.roles.onAction));
    heading->addWidget(badge);
    heading->addWidget(look.label(t::navLibrary(), compact ? 17 : 20, panel, QFont::Bold), 1);
    column->addLayout(heading);
    column->addWidget(look.label(t::libraryPrimaryLanguage(), compact ? 12 : 13, panel, QFont::Medium, true));
    auto *chips = new QWidget(panel);
    chips->setObjectName(QStringLiteral("libraryLanguageChips"));
    auto *flow = new FlowLayout(chips, compact ? 6 : 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const LibraryLanguage &language : LibraryCatalogue::languages(look.languageCode)) {
        auto *chip = new LibraryChip(LibraryCatalogue::localizedLanguageName(language.nameKey), LibraryChip::Kind::Chip,
                                     look, chips);
        chip->setObjectName(QStringLiteral("libraryLanguage_") + language.code);
        chip->setSelectedPick(language.nameKey == s.selectedLanguage);
        chip->setEnabled(language.enabled);
        connect(chip, &QAbstractButton::clicked, this,
                [this, key = language.nameKey] { _tab.catalogue().pickLanguage(key); });
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    column->addWidget(look.divider(panel, false));
    column->addWidget(look.label(t::libraryWhatToLearn(), compact ? 12 : 13, panel, QFont::Medium, true));
    // Loading is tested before emptiness, so a list still on its way is not reported as having no
    // categories.
    if (s.isLoadingCategories) {
        auto *area = new QWidget(panel);
        area->setObjectName(QStringLiteral("libraryCategoriesLoading"));
        area->setMinimumHeight(60);
        new LoadingRing(area, area, look.roles.strong);
        column->addWidget(area, 1);
    } else if (s.categories.empty()) {
        column->addWidget(
            centredMessage(look, nullptr, s.languageChosen ? t::libraryNoCategories() : t::librarySelectLanguageFirst(),
                           panel, "libraryCategoriesEmpty"),
            1);
    } else {
        auto *list = new QWidget;
        list->setObjectName(QStringLiteral("libraryCategoryList"));
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(6);
        for (const QString &category : s.categoryNames()) {
            auto *rowChip = new LibraryChip(category, LibraryChip::Kind::Row, look, list);
            rowChip->setObjectName(QStringLiteral("libraryCategoryRow"));
            rowChip->setSelectedPick(category == s.selectedCategory);
            connect(rowChip, &QAbstractButton::clicked, this,
                    [this, category] { _tab.catalogue().pickCategory(category); });
            rows->addWidget(rowChip);
        }
        // Takes up the spare height, so a few rows stay together at the top instead of spreading
        // over the panel.
        rows->addStretch(1);
        column->addWidget(libraryScroller(list, panel), 1);
    }
    return panel;
}

// Used in landscape, where subjects have a panel of their own; subjectChips does the same work for
// portrait. The heading shows the selected category, or asks for one.
QWidget *LibraryWide::subjectPanel() {
    const LibraryLook look = _tab.look();
    const LibraryState &s = _tab.state();
    auto *panel = new QWidget(_content);
    panel->setObjectName(QStringLiteral("librarySubjectPanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 12);
    column->setSpacing(12);
    QLabel *heading = look.label(s.selectedCategory.isEmpty() ? t::librarySelectCategory() : s.selectedCategory, 18,
                                 panel, QFont::Bold);
    heading->setObjectName(QStringLiteral("librarySubjectHeading"));
    heading->setWordWrap(false);
    column->addWidget(heading);
    column->addWidget(look.divider(panel, false));
    const QStringList subjects = s.subjectsOf(s.selectedCategory);
    // No category also means no subjects to show, so this case comes first and asks for a pick
    // instead of saying that there are no subjects.
    if (s.selectedCategory.isEmpty()) {
        column->addWidget(centredMessage(look, "touch", t::librarySelectCategoryFirst(), panel, "libraryPickCategory"),
                          1);
    } else if (subjects.isEmpty()) {
        column->addWidget(centredMessage(look, nullptr, t::libraryNoSubjects(), panel, "libraryNoSubjects"), 1);
    } else {
        auto *grid = new QWidget;
        grid->setObjectName(QStringLiteral("librarySubjectGrid"));
        auto *cells = new QGridLayout(grid);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(12);
        for (int i = 0; i < subjects.size(); ++i) {
            auto *tile = new SubjectTile(subjects[i], subjects[i] == s.selectedSubject, look, grid);
            tile->setMinimumHeight(124);
            connect(tile, &QAbstractButton::clicked, this,
                    [this, subject = subjects[i]] { _tab.catalogue().pickSubject(subject); });
            cells->addWidget(tile, i / 2, i % 2);
        }
        // The stretch goes to the row just past the last tile, which keeps the tiles at the top.
        // Five subjects fill rows 0 to 2 and the stretch goes to row 3; four fill rows 0 and 1 and
        // it goes to row 2.
        cells->setRowStretch(int(subjects.size() + 1) / 2, 1);
        column->addWidget(libraryScroller(grid, panel), 1);
    }
    return panel;
}

// Portrait's counterpart to subjectPanel: one row of chips that scrolls sideways. It returns a
// widget in each case, because rebuild adds the result to its column without a check.
QWidget *LibraryWide::subjectChips() {
    const LibraryLook look = _tab.look();
    const LibraryState &s = _tab.state();
    auto *area = new QWidget(_content);
    area->setObjectName(QStringLiteral("librarySubjectArea"));
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    const QStringList subjects = s.subjectsOf(s.selectedCategory);
    if (s.selectedCategory.isEmpty()) {
        auto *hint = new QHBoxLayout;
        auto *icon = new QLabel(area);
        icon->setPixmap(library_pictures::icon("touch", 18, look.faint));
        hint->addWidget(icon);
        QLabel *text = look.label(t::librarySelectCategoryFirst(), 14, area, QFont::Normal, true);
        // The same name that centredMessage gives the hint's label in subjectPanel, so the hint
        // can be found by one name in both orientations.
        text->setObjectName(QStringLiteral("libraryPickCategoryText"));
        hint->addWidget(text, 1);
        column->addLayout(hint);
        return area;
    }
    if (subjects.isEmpty()) {
        // The area must still be returned, so a height of 0 makes it take no room, margins
        // included.
        area->setFixedHeight(0);
        return area;
    }
    column->addWidget(look.label(s.selectedCategory, 16, area, QFont::Bold));
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("librarySubjectChips"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const QString &subject : subjects) {
        auto *chip = new LibraryChip(subject, LibraryChip::Kind::Chip, look, strip);
        chip->setObjectName(QStringLiteral("librarySubjectChip"));
        chip->setFixedHeight(36);
        chip->setSelectedPick(subject == s.selectedSubject);
        connect(chip, &QAbstractButton::clicked, this, [this, subject] { _tab.catalogue().pickSubject(subject); });
        row->addWidget(chip);
    }
    row->addStretch(1);
    auto *scroll = new QScrollArea(area);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The three selectors reach the scroller, its viewport and the strip inside, so the page's
    // background shows through all of them.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget {background: transparent; "
                       "border: none;}"));
    // The height holds the 36 pixel chips with 8 to spare. With the vertical bar switched off, the
    // strip can be moved sideways but shows no bar at its side.
    scroll->setFixedHeight(44);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setAutoFillBackground(false);
    scroll->setWidget(strip);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll);
    return area;
}

// Goes from the least known to the most: no subject, decks loading, none found, then the list.
// From the second case on the subject's header stays on top, so the panel keeps its heading while
// the decks change.
QWidget *LibraryWide::deckPanel() {
    const LibraryLook look = _tab.look();
    const LibraryState &s = _tab.state();
    auto *panel = new QWidget(_content);
    panel->setObjectName(QStringLiteral("libraryDeckPanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 16, 20, 12);
    column->setSpacing(12);
    if (s.selectedSubject.isEmpty()) {
        QLabel *heading = look.label(t::libraryDecks(), 18, panel, QFont::Bold);
        heading->setObjectName(QStringLiteral("libraryDecksHeading"));
        column->addWidget(heading);
        column->addWidget(
            centredMessage(look, "open_book", t::librarySelectSubjectToViewDecks(), panel, "libraryPickSubject"), 1);
        return panel;
    }
    column->addWidget(new SubjectHeader(s.selectedSubject, s.selectedCategory, int(s.sharedBoxes.size()), look, panel));
    // Asked before the empty case, so a subject whose decks are still loading shows the ring and
    // not the message that none were found.
    if (s.isLoadingBoxes) {
        auto *area = new QWidget(panel);
        area->setObjectName(QStringLiteral("libraryDecksLoading"));
        new LoadingRing(area, area, look.roles.strong);
        column->addWidget(area, 1);
    } else if (s.sharedBoxes.empty()) {
        column->addWidget(centredMessage(look, "folder_off", t::libraryNoDecksFound(), panel, "libraryNoDecks"), 1);
    } else {
        auto *list = new QWidget;
        list->setObjectName(QStringLiteral("libraryDeckList"));
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(12);
        for (const auto &deck : s.sharedBoxes) {
            // The values follow the order of LibraryDeckRow's fields, which the braces fill by
            // position. A missing number shows as 0 and a missing title as "Untitled".
            LibraryDeckRow row{deck, libraryDeckText(deck, "box_title", QStringLiteral("Untitled")),
                               libraryDeckText(deck, "cards_number", QStringLiteral("0")),
                               libraryDeckText(deck, "download_number", QStringLiteral("0"))};
            rows->addWidget(deckCard(row));
        }
        rows->addStretch(1);
        column->addWidget(libraryScroller(list, panel), 1);
    }
    return panel;
}

// The card starts without a parent and gets one as soon as deckPanel adds it to the list's layout.
// The click captures its own copy of the deck, since the row passed in is a local of deckPanel's
// loop.
QWidget *LibraryWide::deckCard(const LibraryDeckRow &row) {
    auto *card = new DeckCard(row, _tab.look(), nullptr);
    connect(card, &QAbstractButton::clicked, this, [this, deck = row.deck] { _tab.openDetails(deck); });
    return card;
}

}  // namespace quillory
