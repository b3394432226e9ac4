/*
 * Builds the narrow library page and replaces it whole when the tab's LibraryState reports a
 * change. The constructor and the changed signal both lead to rebuild, which picks one page: the
 * large language prompt until a language is chosen, the deck list while showBoxList is set, or the
 * category page. Clicks don't alter the widgets here: they call the tab's catalogue, or
 * openDetails for a deck, and the page follows from the state. What must outlast a rebuild
 * therefore belongs in LibraryState, not in a widget.
 */
#include "features/library/ui/library_phone.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "features/library/library_art.h"
#include "features/library/library_catalogue.h"
#include "features/library/library_texts.h"
#include "features/library/theme_translations.h"
#include "features/library/ui/library_look.h"
#include "features/library/ui/library_widget.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/loading_ring.h"

namespace quillory {

namespace t = library_texts;

namespace {

using Json = nlohmann::ordered_json;

// The banner over a subject's decks: back button, name and picture.
class Banner : public QWidget {
public:
    // Subject, category and look are copied, so the banner paints the state it was built for and
    // needs no link to LibraryState. The height of 220 is also written into the back button's
    // position in deckList, so the two must change together.
    Banner(const QString &subject, const QString &category, const LibraryLook &look, QWidget *parent)
        : QWidget(parent), _subject(subject), _category(category), _look(look) {
        setObjectName(QStringLiteral("libraryBanner"));
        setFixedHeight(220);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        const QRectF r = rect();
        // The shape starts 40 pixels above the widget, so its upper corners, with a radius of 30,
        // fall outside it and just the lower two show as round. The clip has to be set before the
        // background is painted, as it holds for later drawing alone.
        shape.addRoundedRect(r.adjusted(0, -40, 0, 0), 30, 30);
        p.setClipPath(shape);
        if (_look.paper) {
            QLinearGradient g(0, 0, 0, height());
            g.setColorAt(0, _look.roles.bannerTop);
            g.setColorAt(1, _look.roles.bannerBottom);
            p.fillRect(r, g);
        } else {
            p.drawPixmap(rect(), library_pictures::banner(library_art::mobileBannerImage(_subject, _category), size()));
        }
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The picture box keeps 20 pixels from the bottom and from the end side of the reading
        // direction. In a banner 400 wide it spans x 290 to 380, or 20 to 110 from right to left,
        // and y 110 to 200 in both.
        const QRectF box =
            rtl ? QRectF(r.left() + 20, r.bottom() - 110, 90, 90) : QRectF(r.right() - 110, r.bottom() - 110, 90, 90);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(_look.roles.wash, 220));
        p.drawRoundedRect(box, 18, 18);
        p.drawPixmap(box.adjusted(18, 18, -18, -18).toRect(),
                     library_pictures::subject(library_art::bannerImage(_subject), 54));
        p.setPen(_look.roles.strong);
        p.setFont(_look.font(28, QFont::Bold));
        // The name gets the room between box and back button: 16 pixels clear of the box and 80
        // from the far edge. At a width of 400 that is x 80 to 274, or 126 to 320 when mirrored.
        const QRectF text = rtl ? QRectF(box.right() + 16, box.top(), r.right() - box.right() - 96, 90)
                                : QRectF(r.left() + 80, box.top(), box.left() - r.left() - 96, 90);
        // The side is already chosen from rtl, so AlignAbsolute keeps Qt from swapping left and
        // right a second time for right-to-left text.
        p.drawText(text,
                   Qt::AlignVCenter | Qt::TextWordWrap | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
                   _subject);
    }

private:
    QString _subject, _category;
    LibraryLook _look;
};

}  // namespace

// The layout must exist before the first rebuild, which adds its page to layout(). The tab is held
// by reference and has to outlive this widget.
LibraryPhone::LibraryPhone(LibraryWidget &tab, QWidget *parent) : QWidget(parent), _tab(tab) {
    setObjectName(QStringLiteral("libraryPhone"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&tab.state(), &LibraryState::changed, this, &LibraryPhone::rebuild);
    rebuild();
}

void LibraryPhone::rebuild() {
    // A rebuild can start inside the click of a chip that lives in the old page, so deleting at
    // once would destroy a button still sending its signal. deleteLater waits for the event loop,
    // and hide takes the old page out of view and out of the layout's reckoning until then.
    if (_content) {
        _content->hide();
        _content->deleteLater();
    }
    const LibraryLook look = _tab.look();
    // Set before the page is built: children inherit the direction, the layouts mirror by it, and
    // Banner reads it when painting.
    setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    const LibraryState &s = _tab.state();
    // The order decides: without a chosen language the prompt wins even if showBoxList is set. The
    // two stretches around the prompt hold it in the middle of the height.
    if (!s.languageChosen) {
        _content = new QWidget(this);
        auto *column = new QVBoxLayout(_content);
        column->setContentsMargins(24, 24, 24, 24);
        column->addStretch(1);
        column->addWidget(languagePrompt(true, _content));
        column->addStretch(1);
    } else if (s.showBoxList) {
        _content = deckList();
    } else {
        _content = categoryView();
    }
    layout()->addWidget(_content);
    _content->show();
}

// Makes the language chips for both pages: large for the page that shows nothing else, compact for
// the top of categoryView. The size also sets the object name, so the two forms can be told apart
// by name.
QWidget *LibraryPhone::languagePrompt(bool large, QWidget *parent) {
    const LibraryLook look = _tab.look();
    auto *box = new QWidget(parent);
    box->setObjectName(large ? QStringLiteral("libraryLanguagePrompt") : QStringLiteral("libraryLanguageCompact"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(large ? 40 : 20);
    QLabel *title = look.label(t::libraryPrimaryLanguage(), large ? 28 : 24, box, QFont::DemiBold);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addStretch(1);
    for (const LibraryLanguage &language : LibraryCatalogue::languages(look.languageCode)) {
        auto *chip = new LibraryChip(LibraryCatalogue::localizedLanguageName(language.nameKey), LibraryChip::Kind::Chip,
                                     look, box);
        chip->setObjectName(QStringLiteral("libraryLanguage_") + language.code);
        chip->setFixedHeight(45);
        // Languages are matched and picked by nameKey, while the localized name is just what the
        // chip shows. A disabled language stays visible but sends no clicks.
        chip->setSelectedPick(language.nameKey == _tab.state().selectedLanguage);
        chip->setEnabled(language.enabled);
        connect(chip, &QAbstractButton::clicked, this,
                [this, key = language.nameKey] { _tab.catalogue().pickLanguage(key); });
        row->addWidget(chip);
    }
    row->addStretch(1);
    column->addLayout(row);
    return box;
}

// Stacks the compact prompt, the category chips and the subject tiles in one scrolling column.
// While categories load, a ring takes the place of chips and tiles; with none loaded and none on
// the way, the prompt stands alone.
QWidget *LibraryPhone::categoryView() {
    const LibraryLook look = _tab.look();
    const LibraryState &s = _tab.state();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 40, 24, 100);
    column->setSpacing(0);
    column->addWidget(languagePrompt(false, content));
    if (s.isLoadingCategories) {
        column->addSpacing(80);
        auto *spinner = new QWidget(content);
        spinner->setFixedHeight(48);
        new LoadingRing(spinner, spinner, look.roles.strong);
        column->addWidget(spinner);
        column->addSpacing(20);
        QLabel *loading = look.label(t::libraryLoadingCategories(), 14, content);
        loading->setAlignment(Qt::AlignCenter);
        column->addWidget(loading);
    } else if (!s.categories.empty()) {
        column->addSpacing(50);
        QLabel *what = look.label(t::libraryWhatToLearn(), 24, content, QFont::DemiBold);
        what->setAlignment(Qt::AlignCenter);
        column->addWidget(what);
        column->addSpacing(30);
        auto *chips = new QWidget(content);
        chips->setObjectName(QStringLiteral("libraryCategoryChips"));
        auto *flow = new FlowLayout(chips, 12);
        for (const QString &category : s.categoryNames()) {
            auto *chip = new LibraryChip(category, LibraryChip::Kind::Chip, look, chips);
            chip->setObjectName(QStringLiteral("libraryCategoryChip"));
            chip->setFont(look.font(16));
            chip->setSelectedPick(category == s.selectedCategory);
            connect(chip, &QAbstractButton::clicked, this,
                    [this, category] { _tab.catalogue().pickCategory(category); });
            flow->addWidget(chip);
        }
        column->addWidget(chips);
        column->addSpacing(40);
        const QStringList subjects = s.subjectsOf(s.selectedCategory);
        // The selected category must also be among the loaded ones. If the selection names a
        // category that the present list lacks, neither tiles nor the message about missing
        // subjects appear. The category map has std::string keys, hence the conversion.
        if (!s.selectedCategory.isEmpty() && s.categories.contains(s.selectedCategory.toStdString())) {
            if (subjects.isEmpty()) {
                QLabel *none = look.label(t::libraryNoSubjects(), 14, content);
                none->setAlignment(Qt::AlignCenter);
                column->addWidget(none);
            } else {
                auto *grid = new QGridLayout;
                grid->setSpacing(16);
                for (int i = 0; i < subjects.size(); ++i) {
                    auto *tile = new QPushButton(content);
                    tile->setObjectName(QStringLiteral("libraryPhoneSubject"));
                    tile->setCursor(Qt::PointingHandCursor);
                    // A push button takes its size hint from its own text and icon, not from the
                    // layout placed inside it, so this minimum makes the room for picture and
                    // name.
                    tile->setMinimumHeight(140);
                    const QColor accent = library_art::accentColor(subjects[i]);
                    const bool picked = subjects[i] == s.selectedSubject;
                    // A picked tile differs in three ways: the pick colour at alpha 60 instead of
                    // the wash at 18, a border of 2 pixels instead of 1, and the pick colour on
                    // that border. HexArgb keeps the alpha of the normal border, which a plain
                    // name() would drop.
                    tile->setStyleSheet(
                        QStringLiteral("QPushButton{background:%1;border:%2px solid %3;border-radius:20px;color:%4;}")
                            .arg(Theme::css(withAlpha(picked ? look.roles.pick : look.roles.wash, picked ? 60 : 18)),
                                 picked ? QStringLiteral("2") : QStringLiteral("1"),
                                 picked ? look.roles.pick.name() : look.border.name(QColor::HexArgb), look.ink.name()));
                    auto *inner = new QVBoxLayout(tile);
                    auto *picture = new QLabel(tile);
                    picture->setFixedSize(72, 72);
                    picture->setAlignment(Qt::AlignCenter);
                    QColor tint = accent;
                    tint.setAlpha(60);
                    picture->setStyleSheet(QStringLiteral("background:%1;border-radius:18px;border:none;")
                                               .arg(tint.name(QColor::HexArgb)));
                    const QPixmap art = library_pictures::subject(library_art::subjectImage(subjects[i]), 52);
                    // A subject without art gets an open book in its accent colour, so the tinted
                    // square is not left blank.
                    picture->setPixmap(art.isNull() ? library_pictures::icon("open_book", 36, accent) : art);
                    inner->addWidget(picture, 0, Qt::AlignHCenter);
                    QLabel *name = look.label(subjects[i], 16, tile);
                    name->setAlignment(Qt::AlignCenter);
                    name->setStyleSheet(
                        QStringLiteral("background:transparent;border:none;color:%1;").arg(look.ink.name()));
                    inner->addWidget(name);
                    connect(tile, &QPushButton::clicked, this,
                            [this, subject = subjects[i]] { _tab.catalogue().pickSubject(subject); });
                    // Two columns filled row by row: subject 0 goes to row 0, column 0, subject 1
                    // to row 0, column 1, and subject 4 to row 2, column 0.
                    grid->addWidget(tile, i / 2, i % 2);
                }
                column->addLayout(grid);
            }
        }
    }
    column->addStretch(1);
    return libraryScroller(content, this);
}

// Puts the banner over the chosen subject's decks. The page copies what it needs into its widgets,
// and the locals used for grouping end with this call.
QWidget *LibraryPhone::deckList() {
    const LibraryLook look = _tab.look();
    const LibraryState &s = _tab.state();
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("libraryPhoneDecks"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *banner = new Banner(s.selectedSubject, s.selectedCategory, look, page);
    auto *back = new QPushButton(banner);
    back->setObjectName(QStringLiteral("libraryBack"));
    back->setIcon(QIcon(library_pictures::icon("back", 24, look.roles.onAction)));
    back->setFixedSize(44, 44);
    back->setCursor(Qt::PointingHandCursor);
    back->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:none;border-radius:12px;}")
                            .arg(Theme::css(withAlpha(look.roles.wash, 60))));
    // The height works out at 133, so the 44 pixel button spans 133 to 177 and shares its middle,
    // 155, with the banner's picture box. From right to left the x depends on the banner's width,
    // which is not settled yet, so 0 holds until the first resize.
    back->move(look.rtl ? 0 : 20, 220 - 20 - 44 - 23);
    connect(back, &QPushButton::clicked, this, [this] { _tab.catalogue().closeBoxList(); });
    if (look.rtl) {
        struct Mover : QObject {
            QWidget *button;
            bool eventFilter(QObject *o, QEvent *e) override {
                // 64 is the button's 44 plus a margin of 20: in a banner 400 wide it sits at x 336
                // to 380. Returning false lets the banner handle the resize as usual.
                if (e->type() == QEvent::Resize) button->move(static_cast<QWidget *>(o)->width() - 64, button->y());
                return false;
            }
        };
        auto *mover = new Mover;
        mover->button = back;
        // The banner owns the filter, and the button is the banner's child too, so all three go
        // together on a rebuild.
        mover->setParent(banner);
        banner->installEventFilter(mover);
    }
    column->addWidget(banner);
    // The early return leaves the banner and its back button in place, so the user can go back
    // while the decks are still loading.
    if (s.isLoadingBoxes) {
        auto *spinner = new QWidget(page);
        new LoadingRing(spinner, spinner, look.roles.strong);
        column->addWidget(spinner, 1);
        return page;
    }
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("libraryPhoneDeckList"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(20, 20, 20, 100);
    rows->setSpacing(16);
    // Grouped by subject key in order of first appearance.
    QStringList groups;
    // The hash has no order of its own, so groups records the keys as they first turn up. Decks
    // with themes a, b, a give the groups a, b, with the first and third deck under a. A deck
    // without a theme goes under "other".
    QHash<QString, QList<Json>> byGroup;
    for (const auto &deck : s.sharedBoxes) {
        const QString key = libraryDeckText(deck, "box_theme", QString()).isEmpty()
                                ? QStringLiteral("other")
                                : libraryDeckText(deck, "box_theme", {});
        if (!byGroup.contains(key)) groups << key;
        byGroup[key].append(deck);
    }
    // With one group a heading would say nothing new, so headings are left out and each deck that
    // has a theme shows it as a tag instead. With two or more groups it is the other way round.
    const bool grouped = groups.size() > 1;
    auto addRow = [&](const Json &deck, bool tag) {
        auto *row = new QPushButton(list);
        row->setObjectName(QStringLiteral("libraryPhoneDeckRow"));
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(76);
        // The QLabel rule clears background and border for the labels inside the row. The count
        // and tag labels set a sheet of their own, which wins over the one inherited from the row.
        row->setStyleSheet(QStringLiteral("QPushButton{background:%3;border:1px solid %1;"
                                          "border-radius:18px;} QLabel{color:%2;background:transparent;border:none;}")
                               .arg(look.border.name(QColor::HexArgb), look.ink.name(QColor::HexArgb),
                                    Theme::css(withAlpha(look.roles.wash, 18))));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(20, 12, 20, 12);
        line->setSpacing(16);
        QLabel *count = look.label(libraryDeckText(deck, "cards_number", QStringLiteral("100")), 12, row, QFont::Bold);
        count->setWordWrap(false);
        count->setStyleSheet(QStringLiteral("background:%2;border-radius:8px;padding:4px 8px;color:%1;")
                                 .arg(look.ink.name(), Theme::css(withAlpha(look.roles.tag, 90))));
        line->addWidget(count);
        auto *texts = new QVBoxLayout;
        QLabel *title = look.label(libraryDeckText(deck, "box_title", t::boxUntitledBox()), 16, row);
        texts->addWidget(title);
        const QString theme = libraryDeckText(deck, "box_theme", QString());
        if (tag && !theme.isEmpty()) {
            QLabel *tagLabel = look.label(ThemeTranslations::getThemeName(theme, look.languageCode), 10, row);
            tagLabel->setObjectName(QStringLiteral("libraryPhoneTag"));
            tagLabel->setWordWrap(false);
            tagLabel->setStyleSheet(QStringLiteral("background:%1;border-radius:6px;padding:2px 6px;")
                                        .arg(Theme::css(withAlpha(look.roles.wash, 30))));
            // The stretch after the tag keeps its tinted background as wide as its text instead of
            // the whole line.
            auto *tagRow = new QHBoxLayout;
            tagRow->addWidget(tagLabel);
            tagRow->addStretch(1);
            texts->addLayout(tagRow);
        }
        line->addLayout(texts, 1);
        QLabel *downloads =
            look.label(QStringLiteral("⤓ ") + libraryDeckText(deck, "download_number", QStringLiteral("1")), 12, row,
                       QFont::Normal, true);
        downloads->setWordWrap(false);
        line->addWidget(downloads);
        // The deck is captured by value because the click comes long after byGroup and the
        // lambda's parameter are gone.
        connect(row, &QPushButton::clicked, this, [this, deck] { _tab.openDetails(deck); });
        rows->addWidget(row);
    };
    for (const QString &group : groups) {
        if (grouped) {
            QLabel *title =
                look.label(ThemeTranslations::getThemeName(group, look.languageCode), 18, list, QFont::DemiBold);
            title->setObjectName(QStringLiteral("libraryPhoneGroup"));
            rows->addWidget(title);
            rows->addWidget(look.divider(list, false));
        }
        for (const Json &deck : byGroup.value(group)) addRow(deck, !grouped);
        if (grouped) rows->addSpacing(16);
    }
    rows->addStretch(1);
    column->addWidget(libraryScroller(list, page), 1);
    return page;
}

}  // namespace quillory
