/*
 * Draws and runs the deck editor page: the subject tiles, a preview, the title field and the save
 * button. Every input ends in one of two redraws. rebuild() replaces the whole body after a change
 * of category, view, subject or width, while refreshLive() swaps just the preview and the save
 * button after a change of title, focus or saving state. The title field outlives both, so its
 * text and cursor are not lost. Saving goes from the button through handleSave() to close(), whose
 * result open() hands to its caller.
 */
#include "features/decks/ui/addedit.box.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "config/app_themes.h"
#include "core/core.h"
#include "features/common/subjects.data.h"
#include "features/decks/ui/theme_asset_image.h"
#include "l10n/texts/decks_texts.h"
#include "models/deck.model.h"
#include "providers/theme.provider.h"
#include "services/api.service.h"
#include "ui/field_side.h"
#include "ui/haptics.h"
#include "ui/navigator.h"
#include "ui/toast.service.h"
#include "utils/async.h"
#include "utils/device_helper.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/menu_icons.h"

namespace quillory {

namespace {

// The accent of the looks that are not paper; kOrange is kept for the save button while it guides
// the user to the subjects.
const QColor kBlue(0x3B, 0x82, 0xF6);
const QColor kOrange(0xF9, 0x73, 0x16);

QColor accentOf(const DeckLook &look) {
    return look.paper ? QColor(0x8D, 0x5B, 0x3A) : kBlue;
}

// Turns a bare icon name into its resource path: "check" becomes ":/images/deck/check.svg".
QString iconPath(const char *name) {
    return QStringLiteral(":/images/deck/%1.svg").arg(QLatin1String(name));
}

// One subject: its picture, its title in create mode, the selection frame
// with the round check mark.
class SubjectTile : public QWidget {
public:
    // Selection and title are fixed for the tile's lifetime; a new selection reaches the screen
    // because rebuild() makes new tiles. An empty title, as in edit mode, means picture only, and
    // the accessible name then falls back to the subject id.
    SubjectTile(QString theme, QString id, QString title, bool selected, bool rowLike, DeckLook look, QWidget *parent)
        : QWidget(parent),
          _theme(std::move(theme)),
          _id(std::move(id)),
          _title(std::move(title)),
          _selected(selected),
          _rowLike(rowLike),
          _look(std::move(look)) {
        setObjectName(QStringLiteral("subjectTile"));
        setProperty("subject", _id);
        setProperty("selected", selected);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(_title.isEmpty() ? _id : _title);
    }
    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = accentOf(_look);
        // The inset of 3 leaves room inside the widget for the frame's pen and the glow, which
        // painting at the very edge would cut off.
        const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
        if (_selected) {
            QColor glow = accent;
            glow.setAlpha(70);
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawRoundedRect(r.adjusted(-2, 0, 2, 4), 16, 16);
        }
        p.setPen(QPen(_selected ? accent : _look.border, _selected ? 2.5 : 1));
        p.setBrush(_look.surface);
        p.drawRoundedRect(r, 14, 14);
        const QPixmap art = ThemeAssetImage::load(_theme, _id + QStringLiteral(".box.png"));
        // With a title, 30 px are kept free at the bottom for its line. A tile of 175 x 109 has a
        // frame of 169 x 103 and so a picture of 153 x 65.
        QRectF pictureArea = r.adjusted(8, 8, -8, _title.isEmpty() ? -8 : -30);
        // In the list view the picture is a square at the left, sized by the height: a tile 72 px
        // high has a frame of 66 and a picture of 54 x 54.
        if (_rowLike) pictureArea = QRectF(r.left() + 8, r.top() + 6, r.height() - 12, r.height() - 12);
        QPainterPath clip;
        clip.addRoundedRect(pictureArea, 10, 10);
        p.save();
        p.setClipPath(clip);
        ThemeAssetImage::paint(p, pictureArea, art, false);
        p.restore();
        if (!_title.isEmpty()) {
            QFont f = quillory::font(13, QFont::Medium, _look.fontFamily);
            p.setFont(f);
            p.setPen(_look.text);
            // A row's text starts 10 px after the picture and ends 30 px before the frame's right
            // edge, which keeps it clear of the check mark that begins 28 px before that edge.
            QRectF textArea =
                _rowLike ? QRectF(pictureArea.right() + 10, r.top(), r.right() - pictureArea.right() - 40, r.height())
                         : QRectF(r.left() + 8, r.bottom() - 28, r.width() - 16, 24);
            p.drawText(textArea, Qt::AlignVCenter | (_rowLike ? Qt::AlignLeft : Qt::AlignHCenter),
                       QFontMetricsF(f).elidedText(_title, Qt::ElideRight, textArea.width()));
        }
        if (_selected) {
            const QRectF mark(r.right() - 28, r.top() + 6, 22, 22);
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawEllipse(mark);
            MenuIcons::draw(p, iconPath("check"), mark.center(), 14, Qt::white);
        }
    }
    void mouseReleaseEvent(QMouseEvent *) override {
        // The tap runs from the event loop, after this handler has returned, because onTap
        // rebuilds the page and discards this very tile. With the tile as the timer's context, the
        // call is dropped if the tile is destroyed first.
        if (onTap) QTimer::singleShot(0, this, [this] { onTap(); });
    }

private:
    QString _theme, _id, _title;
    bool _selected, _rowLike;
    DeckLook _look;
};

// The wide layout's preview of the deck being made.
class PreviewCard : public QWidget {
public:
    // Without a subject the card paints a dashed frame with a hint; with one it paints the
    // subject's picture and the caption over it.
    PreviewCard(QString theme, std::optional<QString> subject, QString caption, DeckLook look, QWidget *parent)
        : QWidget(parent),
          _theme(std::move(theme)),
          _subject(std::move(subject)),
          _caption(std::move(caption)),
          _look(std::move(look)) {
        setObjectName(QStringLiteral("livePreview"));
        setFixedHeight(200);
    }
    void setCaption(const QString &c) {
        _caption = c;
        update();
    }
    const QString &caption() const { return _caption; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (!_subject) {
            p.setPen(QPen(_look.border, 1.5, Qt::DashLine));
            p.setBrush(_look.surface);
            p.drawRoundedRect(r, 18, 18);
            // The hand above the hint, the two centred as one.
            constexpr qreal kIcon = 36, kGap = 12;
            p.setFont(quillory::font(14, QFont::Normal, _look.fontFamily));
            const QRectF lines = r.adjusted(20, 0, -20, 0);
            const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
            // The hint is measured first, since its wrapped height depends on the language and the
            // width. With a text height of 20 the block is 36 + 12 + 20 = 68 high, so around a
            // centre at y = 100 it starts at 66, the icon is centred at 84 and the text begins at
            // 114.
            const qreal textHeight = p.boundingRect(lines, flags, deckTexts().boxSelectSubject()).height();
            const qreal top = r.center().y() - (kIcon + kGap + textHeight) / 2;
            MenuIcons::draw(p, iconPath("touch"), QPointF(r.center().x(), top + kIcon / 2), kIcon, _look.mutedText);
            p.setPen(_look.mutedText);
            p.drawText(QRectF(lines.left(), top + kIcon + kGap, lines.width(), textHeight + 2), flags,
                       deckTexts().boxSelectSubject());
            return;
        }
        const QColor accent = accentOf(_look);
        QPainterPath clip;
        clip.addRoundedRect(r, 18, 18);
        p.save();
        p.setClipPath(clip);
        // Laid down before the picture, so whatever the picture leaves open still has a colour
        // that suits the look.
        p.fillRect(r, _look.paper ? QColor(0xF5, 0xE6, 0xC8) : QColor(0x0B, 0x10, 0x26));
        ThemeAssetImage::paint(p, r, ThemeAssetImage::load(_theme, *_subject + QStringLiteral(".box.png")),
                               !_look.paper && _theme != AppThemes::kDefault);
        // Darkens the lowest 70 px from clear to nearly black, so that the white caption stays
        // readable on a bright picture.
        QLinearGradient shade(r.bottomLeft() - QPointF(0, 70), r.bottomLeft());
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 190));
        p.fillRect(QRectF(r.left(), r.bottom() - 70, r.width(), 70), shade);
        p.setPen(Qt::white);
        p.setFont(quillory::font(17, QFont::Bold, _look.fontFamily));
        // Aligned to the bottom, so a caption that wraps grows upwards and its last line keeps its
        // place.
        p.drawText(r.adjusted(16, 0, -16, -12), Qt::AlignBottom | Qt::AlignLeft | Qt::TextWordWrap, _caption);
        // The clip has to go before the frame is drawn: the pen is centred on the card's edge, and
        // the clip would cut away its outer half.
        p.restore();
        p.setPen(QPen(accent, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, 18, 18);
        const QRectF mark(r.right() - 34, r.top() + 10, 24, 24);
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(mark);
        MenuIcons::draw(p, iconPath("check"), mark.center(), 15, Qt::white);
    }

private:
    QString _theme;
    std::optional<QString> _subject;
    QString _caption;
    DeckLook _look;
};

}  // namespace

// A deck given here switches the page to edit mode for its whole life. Its picture and title are
// read from "box_image" and "box_title", while handleSave() sends "boxImage" and "boxTitle", so
// the two spellings must not be mixed up.
AddEditBox::AddEditBox(Core &context, std::optional<Json> deck, QWidget *parent)
    : QWidget(parent), _context(context), _deck(std::move(deck)) {
    setObjectName(QStringLiteral("addEditBox"));
    setAttribute(Qt::WA_StyledBackground);
    _title = new QLineEdit(this);
    FieldSide::follow(_title);
    _title->setObjectName(QStringLiteral("deckTitleField"));
    if (_deck) {
        const int index = SubjectsData::indexOf(deck::text(*_deck, "box_image"));
        // A picture that is not among the known subjects leaves the selection empty, and the user
        // then has to pick one before saving.
        if (index >= 0) _selectedSubject = index;
        _title->setText(deck::text(*_deck, "box_title"));
    }
    // Connected after the deck's title is filled in, so filling it causes no refresh. From here on
    // each change of the text renews the preview's caption.
    connect(_title, &QLineEdit::textChanged, this, [this] { refreshLive(); });
    // Focus changes arrive through eventFilter(), which is how the save button learns that the
    // user is typing.
    _title->installEventFilter(this);
    // Fades in on opening.
    auto *fade = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(fade);
    auto *in = new QPropertyAnimation(fade, "opacity", this);
    in->setDuration(300);
    in->setStartValue(0.0);
    in->setEndValue(1.0);
    in->setEasingCurve(QEasingCurve::InCubic);
    connect(in, &QPropertyAnimation::finished, this, [this] {
        // Removing the effect also deletes it. Left in place, it would keep sending each repaint
        // of the page through an offscreen picture, even at full opacity.
        setGraphicsEffect(nullptr);
        update();
    });
    in->start(QAbstractAnimation::DeleteWhenStopped);
    // The page's own layout only ever carries _body. It must exist before rebuild(), which adds
    // the new body to layout().
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

bool AddEditBox::isWide() const {
    return DeviceHelper::isTablet(this);
}

// Edit mode ignores the category, as it shows no pills to change it. The order of this list is the
// order of the tiles, and onIconSelected() relies on that to turn a tile's index back into a
// subject.
QStringList AddEditBox::filteredSubjects() const {
    QStringList ids;
    for (const Subject &s : SubjectsData::inCategory(isEditMode() ? QStringLiteral("All") : _selectedCategory))
        ids << s.id;
    return ids;
}

// The selected subject is kept even if the new category does not show it, so no tile may be marked
// while the preview and the save still use it.
void AddEditBox::selectCategory(const QString &category) {
    Haptics::selectionClick();
    _selectedCategory = category;
    rebuild();
}

void AddEditBox::setGrid(bool grid) {
    Haptics::selectionClick();
    _grid = grid;
    rebuild();
}

// Takes a position among the shown tiles and stores the position in SubjectsData::all(), so the
// choice stays valid when the category changes. An index outside the shown list is ignored.
void AddEditBox::onIconSelected(int indexInShown) {
    const QStringList shown = filteredSubjects();
    if (indexInShown < 0 || indexInShown >= shown.size()) return;
    _selectedSubject = SubjectsData::indexOf(shown[indexInShown]);
    Haptics::lightImpact();
    // Only an empty title is filled in, and only for a new deck; a name the user typed is never
    // overwritten. Once filled, the title is no longer empty, so picking another subject leaves it
    // as it is.
    if (!isEditMode() && _title->text().isEmpty()) {
        _title->setText(SubjectsData::getLocalizedTitle(shown[indexInShown]));
        // Selected, so what the user types next replaces the filled name.
        _title->selectAll();
    }
    rebuild();
}

// Saving wins over guiding. "guide" needs a focused title, no subject and a button that is not
// compact; as refreshLive() passes isWide() for compact, it appears in the narrow layout only.
QString AddEditBox::saveButtonState(bool compact) const {
    if (_saving) return QStringLiteral("saving");
    if (_titleFocused && !_selectedSubject && !compact) return QStringLiteral("guide");
    return QStringLiteral("normal");
}

// Answers a tap on the guiding button: ends the typing and asks for a subject. The flag is cleared
// before rebuild(), which would otherwise carry it over and build the guiding button again.
void AddEditBox::dismissKeyboardAndGuide() {
    _title->clearFocus();
    _titleFocused = false;
    Haptics::lightImpact();
    ToastService::showSuccess(this, deckTexts().boxSelectSubject());
    rebuild();
}

// Works once. Going back while a save is running and the save finishing later can both end up
// here, and the second call must neither emit finished() again nor remove the route twice. An
// invalid result means the user went back.
void AddEditBox::close(const QVariant &result) {
    if (_closed) return;
    _closed = true;
    Q_EMIT finished(result);
    if (Route *route = Navigator::routeOf(this)) {
        if (Navigator *nav = route->navigator()) nav->removeRoute(route, result);
    }
}

// Checks the title, then the subject, and shows one error at a time. The saving flag is set before
// the request starts, so further taps return early until it ends.
QCoro::Task<void> AddEditBox::handleSave() {
    const DecksTexts &l = deckTexts();
    const QString title = _title->text();
    if (title.isEmpty()) {
        ToastService::showError(this, l.boxEnterName());
        co_return;
    }
    if (!_selectedSubject) {
        ToastService::showError(this, l.boxSelectSubject());
        co_return;
    }
    if (_saving) co_return;
    // The page can be destroyed while the request is under way, so self is checked after the wait
    // before any member is touched. Title and position are copied beforehand, which makes the
    // result match what was sent even if the field changes meanwhile.
    QPointer<AddEditBox> self = this;
    _saving = true;
    refreshLive();
    const int position = *_selectedSubject;
    const QString subject = SubjectsData::all()[position].id;
    Json body = Json::object();
    body["boxTitle"] = title.toStdString();
    body["boxImage"] = subject.toStdString();
    // An update names the deck by its id; a new deck instead sends the subject a second time as
    // its theme.
    if (isEditMode())
        body["boxUgid"] = deck::boxUgid(*_deck).toStdString();
    else
        body["boxTheme"] = subject.toStdString();
    // The catch blocks only note the failure, because reporting it needs the page and the check of
    // self comes after them.
    std::optional<QString> failure;
    bool clientToldIt = false;
    try {
        co_await ApiService::get(QStringLiteral("/v1/box"),
                                 isEditMode() ? QStringLiteral("PUT") : QStringLiteral("POST"), body);
    } catch (const ApiException &e) {
        failure = e.message();
        // Failures with these words in their message get no toast here. The match is
        // case-sensitive and on the text itself, so rewording those messages in the API client
        // changes what the user sees.
        clientToldIt =
            e.message().contains(QLatin1String("internet")) || e.message().contains(QLatin1String("timed out"));
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self) co_return;
    if (failure) {
        // Only a failure clears the flag, which brings back a button that can be tapped again with
        // the input still in place. After a success it stays set while the page closes.
        _saving = false;
        refreshLive();
        if (!clientToldIt) ToastService::showError(this, l.boxFailedToSave());
        co_return;
    }
    QVariantMap result;
    result.insert(QStringLiteral("title"), title);
    // The position counts in SubjectsData::all(), not among the tiles that were shown.
    result.insert(QStringLiteral("iconId"), position);
    result.insert(QStringLiteral("iconTitle"), title);
    result.insert(QStringLiteral("success"), true);
    close(result);
}

// Waits until the pushed route completes. No navigator, no completion and an invalid result all
// come back as none; a map comes back only after a successful save.
QCoro::Task<std::optional<QVariantMap>> AddEditBox::open(QWidget *from, Core &context, std::optional<Json> deck) {
    Navigator *nav = Navigator::of(from);
    if (!nav) co_return std::nullopt;
    auto *page = new AddEditBox(context, std::move(deck));
    Route *route = nav->push(page, QStringLiteral("addEditBox"));
    const auto done = co_await waitForSignal(route, &Route::completed, nullptr, std::chrono::milliseconds(-1));
    if (!done || !done->isValid()) co_return std::nullopt;
    co_return done->toMap();
}

void AddEditBox::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The tile sizes follow the width.
    QTimer::singleShot(0, this, [self = QPointer<AddEditBox>(this)] {
        if (self && self->width() != self->_builtWidth) self->rebuild();
    });
}

// Replaces the contents of the slots instead of updating them, so the builders stay the single
// place that decides how they look. The narrow layout has no preview slot, and it is skipped
// there.
void AddEditBox::refreshLive() {
    auto refill = [](QWidget *slot, QWidget *content) {
        if (!slot) {
            delete content;
            return;
        }
        QLayout *l = slot->layout();
        while (QLayoutItem *item = l->takeAt(0)) {
            if (QWidget *w = item->widget()) {
                w->hide();
                // Deleted later, not at once: the old save button may be the sender of the click
                // that led here through handleSave(). Hiding it first keeps it from showing next
                // to its successor.
                w->deleteLater();
            }
            // takeAt() hands over the layout item, which is separate from the widget it holds and
            // has to be freed as well.
            delete item;
        }
        content->setParent(slot);
        l->addWidget(content);
        content->show();
    };
    if (_previewSlot) refill(_previewSlot, buildPreview(_previewSlot));
    if (_saveSlot) refill(_saveSlot, buildSaveButton(_saveSlot, isWide()));
}

QWidget *AddEditBox::buildToggle(QWidget *parent) {
    const DeckLook look = DeckLook::of(_context.core());
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto add = [&](const char *iconName, bool active, bool grid, const char *name) {
        auto *b = new QPushButton(box);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(38, 38);
        b->setIcon(QIcon(MenuIcons::tinted(iconPath(iconName), 20, active ? Qt::white : look.mutedText, 2.0)));
        b->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:none;border-radius:10px;}")
                             .arg(active ? Theme::css(accentOf(look)) : QStringLiteral("transparent")));
        connect(b, &QPushButton::clicked, this, [this, grid] { setGrid(grid); });
        row->addWidget(b);
    };
    add("grid", _grid, true, "gridToggle");
    add("list", !_grid, false, "listToggle");
    return box;
}

QWidget *AddEditBox::buildPills(QWidget *parent, bool wide) {
    const DeckLook look = DeckLook::of(_context.core());
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("categoryPills"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const QStringList keys = SubjectsData::categoryKeys();
    // In the wide layout the left panel takes 380 and the right side's margins 48, and each pill
    // is given about 150. A width of 1180 leaves 752, so five pills per line, and the seventh
    // lands in the second line, second column. The narrow layout puts them all in one line that
    // scrolls.
    const int perLine = wide ? std::max(1, (width() - 380 - 48) / 150) : int(keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        const QString key = keys[i];
        const bool selected = key == _selectedCategory;
        auto *pill = new QPushButton(SubjectsData::categoryLabel(key), box);
        pill->setObjectName(QStringLiteral("categoryPill"));
        pill->setProperty("category", key);
        pill->setFont(quillory::font(13, selected ? QFont::Bold : QFont::Normal, look.fontFamily));
        pill->setMinimumHeight(34);
        pill->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;"
                                           "border-radius:17px;padding:0 14px;}")
                                .arg(selected ? Theme::css(accentOf(look)) : QStringLiteral("transparent"),
                                     selected ? QStringLiteral("white") : Theme::css(look.text),
                                     Theme::css(selected ? accentOf(look) : look.border)));
        connect(pill, &QPushButton::clicked, this, [this, key] { selectCategory(key); });
        grid->addWidget(pill, i / perLine, i % perLine);
    }
    // The column after the last pill takes the spare width, so the pills stay together at the
    // leading side.
    grid->setColumnStretch(std::min(perLine, int(keys.size())), 1);
    return box;
}

QWidget *AddEditBox::buildSubjects(QWidget *parent, bool wide) {
    const DeckLook look = DeckLook::of(_context.core());
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("subjectArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto *content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 8, 0);
    grid->setSpacing(10);
    const int columns = wide ? (_grid ? 4 : 2) : (_grid ? 2 : 1);
    const double aspect = wide ? (_grid ? 1.4 : 3.5) : (_grid ? 1.6 : 5.0);
    // 56 is the right side's margins of 48 plus the grid's own 8; in the narrow layout 40 is 32
    // plus 8. These numbers repeat the margins set in rebuild() and have to change with them.
    const int areaWidth = std::max(200, (wide ? width() - 380 - 56 : width() - 40));
    const int tileWidth = (areaWidth - (columns - 1) * 10) / columns;
    // A narrow page of 400 gives an area of 360: two columns of (360 - 10) / 2 = 175, each 175 /
    // 1.6 = 109 high, or in the list one column of 360 and 72 high. The floor of 48 keeps rows on
    // very narrow pages tall enough to tap.
    const int tileHeight = std::max(48, int(tileWidth / aspect));
    const QStringList shown = filteredSubjects();
    const QString theme = _context.themeProvider().themeName();
    const bool rowLike = !_grid;
    for (int i = 0; i < shown.size(); ++i) {
        const QString id = shown[i];
        const bool selected = _selectedSubject && SubjectsData::all()[*_selectedSubject].id == id;
        auto *tile = new SubjectTile(theme, id, isEditMode() ? QString() : SubjectsData::getLocalizedTitle(id),
                                     selected, rowLike, look, content);
        tile->setFixedHeight(tileHeight);
        tile->onTap = [this, i] { onIconSelected(i); };
        grid->addWidget(tile, i / columns, i % columns);
    }
    // Rounds up to the first row below the tiles and lets it take the spare height, so few tiles
    // stay at the top. Seven tiles in four columns fill rows 0 and 1, and (7 + 3) / 4 = 2 is the
    // row that stretches.
    grid->setRowStretch(int(shown.size() + columns - 1) / columns, 1);
    scroll->setWidget(content);
    DeckLook::fillScrollArea(scroll, look.paper ? look.background : QColor(0x0E, 0x14, 0x2E));
    return scroll;
}

QWidget *AddEditBox::buildPreview(QWidget *parent) {
    const DeckLook look = DeckLook::of(_context.core());
    std::optional<QString> subject;
    if (_selectedSubject) subject = SubjectsData::all()[*_selectedSubject].id;
    // Until a title is typed, the preview borrows the name of the subject.
    const QString caption =
        _title->text().isEmpty() && subject ? SubjectsData::getLocalizedTitle(*subject) : _title->text();
    return new PreviewCard(_context.themeProvider().themeName(), subject, caption, look, parent);
}

QPushButton *AddEditBox::buildSaveButton(QWidget *parent, bool compact) {
    const DeckLook look = DeckLook::of(_context.core());
    const DecksTexts &l = deckTexts();
    const QString state = saveButtonState(compact);
    auto *button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("saveDeckButton"));
    button->setProperty("state", state);
    button->setFixedHeight(compact ? 52 : 56);
    button->setFont(quillory::font(compact ? 15 : 17, QFont::Bold, look.fontFamily));
    button->setCursor(Qt::PointingHandCursor);
    const QString text = isEditMode() ? l.boxUpdateButton() : l.boxCreateButton();
    QColor fill = state == QLatin1String("guide") ? kOrange : accentOf(look);
    if (state == QLatin1String("saving")) {
        fill.setAlpha(128);
        button->setText(QStringLiteral("…"));
    } else {
        button->setText(text);
    }
    if (state == QLatin1String("guide")) {
        button->setIcon(QIcon(MenuIcons::tinted(iconPath("arrow_down"), 20, Qt::white, 2.0)));
        // A button puts its icon on the leading side. Turning its direction against the page's
        // moves the arrow behind the text, in both reading directions.
        button->setLayoutDirection(layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
    }
    button->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:16px;}").arg(Theme::css(fill)));
    // The state is the one the button was built with, so whatever changes the state must call
    // refreshLive() or rebuild() to get a button that acts on it.
    connect(button, &QPushButton::clicked, this, [this, state] {
        if (state == QLatin1String("saving")) return;
        if (state == QLatin1String("guide")) {
            dismissKeyboardAndGuide();
            return;
        }
        detach(handleSave(), this, "Deck editor: save");
    });
    return button;
}

// Builds the whole body anew for the current look, mode and width. The title field is carried
// over, and the preview and the save button are left as empty slots for refreshLive() to fill at
// the end.
void AddEditBox::rebuild() {
    const DeckLook look = DeckLook::of(_context.core());
    const DecksTexts &l = deckTexts();
    const bool wide = isWide();
    const bool edit = isEditMode();
    const bool hadFocus = _title->hasFocus();
    // Moving the title field between parents takes its focus away. While this flag is set,
    // eventFilter() ignores that, so it does not count as the user leaving the field.
    _rebuilding = true;
    // The old slots go away with the old body. Clearing the pointers keeps refreshLive() off them,
    // and in the narrow layout _previewSlot then stays null.
    _previewSlot = _saveSlot = nullptr;
    _builtWidth = width();
    look.applyDirection(this);
    setStyleSheet(QStringLiteral("#addEditBox,#editorViewport,#subjectArea{background:%1;border:none;} "
                                 "QLabel{color:%2;background:transparent;}")
                      .arg(Theme::css(look.paper ? look.background : QColor(0x0E, 0x14, 0x2E)), Theme::css(look.text)));
    // Must come before the old body is discarded, which would otherwise take the title field with
    // it as its child.
    _title->setParent(this);
    _title->setPlaceholderText(edit ? l.boxTitleEditHint() : l.boxTitleHint());
    _title->setFont(quillory::font(15, QFont::Normal, look.fontFamily));
    _title->setMinimumHeight(50);
    _title->setStyleSheet(
        QStringLiteral("QLineEdit{background:%1;color:%2;border:1.5px solid %3;border-radius:14px;"
                       "padding:0 14px;}QLineEdit:focus{border:2px solid %4;}")
            .arg(Theme::css(look.surface), Theme::css(look.text), Theme::css(look.border), Theme::css(accentOf(look))));
    if (_body) {
        _body->hide();
        // The click being handled may come from a button inside this body, such as a pill or a
        // view toggle, so the body has to live until control is back in the event loop.
        _body->deleteLater();
    }
    _body = new QWidget(this);
    layout()->addWidget(_body);
    auto heading = [&](const QString &text, QWidget *parent, int size = 17) {
        auto *w = new QLabel(text, parent);
        w->setFont(quillory::font(size, QFont::Bold, look.fontFamily));
        return w;
    };
    auto *back = new QPushButton(_body);
    back->setObjectName(QStringLiteral("editorBack"));
    back->setFixedSize(44, 44);
    back->setIcon(QIcon(MenuIcons::tinted(iconPath("back"), 22, look.text, 2.0)));
    back->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;border:none;border-radius:12px;}").arg(Theme::css(look.surface)));
    connect(back, &QPushButton::clicked, this, [this] {
        Haptics::lightImpact();
        close(QVariant());
    });
    const QString titleHeading = edit ? l.boxTitleEdit() : l.boxTitle();
    const QString subjectHeading = edit ? l.boxImageChange() : l.boxSubject();
    if (wide) {
        auto *row = new QHBoxLayout(_body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *left = new QWidget(_body);
        left->setObjectName(QStringLiteral("editorLeftPanel"));
        left->setAttribute(Qt::WA_StyledBackground);
        left->setFixedWidth(380);
        left->setStyleSheet(
            QStringLiteral("#editorLeftPanel{background:%1;border-right:1px solid %2;}")
                .arg(Theme::css(look.paper ? look.surface : QColor(0x14, 0x1B, 0x3A)), Theme::css(look.border)));
        auto *lc = new QVBoxLayout(left);
        lc->setContentsMargins(20, 20, 20, 20);
        lc->setSpacing(12);
        auto *top = new QHBoxLayout;
        back->setParent(left);
        top->addWidget(back);
        top->addWidget(heading(titleHeading, left, 18), 1);
        lc->addLayout(top);
        lc->addSpacing(8);
        lc->addWidget(heading(QStringLiteral("Preview"), left, 14));
        _previewSlot = new QWidget(left);
        (new QVBoxLayout(_previewSlot))->setContentsMargins(0, 0, 0, 0);
        lc->addWidget(_previewSlot);
        lc->addSpacing(6);
        lc->addWidget(heading(l.boxTitle(), left, 14));
        _title->setParent(left);
        lc->addWidget(_title);
        _saveSlot = new QWidget(left);
        (new QVBoxLayout(_saveSlot))->setContentsMargins(0, 0, 0, 0);
        lc->addWidget(_saveSlot);
        lc->addStretch(1);
        row->addWidget(left);
        auto *right = new QWidget(_body);
        auto *rc = new QVBoxLayout(right);
        rc->setContentsMargins(24, 20, 24, 16);
        rc->setSpacing(12);
        auto *headingRow = new QHBoxLayout;
        headingRow->addWidget(heading(subjectHeading, right), 1);
        // Edit mode offers neither the view toggle nor the pills: it shows the subjects of "All",
        // without titles.
        if (!edit) headingRow->addWidget(buildToggle(right));
        rc->addLayout(headingRow);
        if (!edit) rc->addWidget(buildPills(right, true));
        rc->addWidget(buildSubjects(right, true), 1);
        row->addWidget(right, 1);
    } else {
        auto *column = new QVBoxLayout(_body);
        column->setContentsMargins(16, 12, 16, 16);
        column->setSpacing(10);
        auto *top = new QHBoxLayout;
        top->addWidget(back);
        top->addStretch(1);
        if (!edit) top->addWidget(buildToggle(_body));
        column->addLayout(top);
        column->addWidget(heading(titleHeading, _body));
        column->addWidget(_title);
        column->addWidget(heading(subjectHeading, _body));
        if (!edit) {
            // The pills sit in one line that may be wider than the page, so they scroll sideways
            // with the bars hidden. The fixed height leaves room for the 34 px of a pill.
            auto *pills = new QScrollArea(_body);
            pills->setFrameShape(QFrame::NoFrame);
            pills->setFixedHeight(44);
            pills->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            pills->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            pills->setWidgetResizable(true);
            pills->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
            pills->setWidget(buildPills(pills, false));
            DeckLook::fillScrollArea(pills, look.paper ? look.background : QColor(0x0E, 0x14, 0x2E));
            column->addWidget(pills);
        }
        column->addWidget(buildSubjects(_body, false), 1);
        _saveSlot = new QWidget(_body);
        (new QVBoxLayout(_saveSlot))->setContentsMargins(0, 0, 0, 0);
        column->addWidget(_saveSlot);
    }
    // A widget is hidden when it gets a new parent, so the field has to be shown again before it
    // can take the focus back.
    _title->show();
    if (hadFocus) _title->setFocus(Qt::OtherFocusReason);
    // Set before refreshLive(), because the state of the new save button depends on it.
    _titleFocused = hadFocus || _titleFocused;
    _rebuilding = false;
    refreshLive();
}

// Follows the title's focus without consuming the event. In the narrow layout, entering the field
// with no subject picked turns the save button into the guiding one, and leaving it turns it back.
bool AddEditBox::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _title && !_rebuilding && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool focused = event->type() == QEvent::FocusIn;
        if (focused != _titleFocused) {
            _titleFocused = focused;
            // Not inside the focus change itself.
            QTimer::singleShot(0, this, [self = QPointer<AddEditBox>(this)] {
                if (self) self->refreshLive();
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillory
