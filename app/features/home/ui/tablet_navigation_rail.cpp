/*
 * Builds a vertical column of navigation buttons with the logo on top and the settings button and
 * offline disc at the bottom. A click does not move the selection: it reports the item's number
 * through onSelect, and the lit item changes when setSelectedItem is called, which starts the
 * fades. A theme or language change runs restyle, which stores the look and hands every button its
 * picture and text. The buttons read that look back from the rail each time they paint, so colours
 * and decoration follow it without being passed on.
 */
#include "features/home/ui/tablet_navigation_rail.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>

#include "config/app_themes.h"
#include "core/core.h"
#include "features/home/home_module.h"
#include "features/home/ui/nav_look.h"
#include "features/home/ui/offline_badge.h"
#include "l10n/texts/home_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "ui/animation_controller.h"
#include "ui/backdrop_blur.h"
#include "ui/focus_ring.h"
#include "ui/haptics.h"
#include "widgets/common/menu_icons.h"

namespace quillory {

namespace navigation_rail {

using Look = TabletNavigationRail::Look;
using namespace NavLook;

// The tab behind each item, top to bottom: item 1 opens tab 5. The columns of kIcons and the cases
// of label() count items the same way, so a new order must be made in all three.
constexpr int kTabOfItem[TabletNavigationRail::kItemCount] = {2, 5, 3, 1, 6};

const QColor kAnimeBase = QColor::fromRgba(0xFF1E0D36);
const QColor kNavyBase = QColor::fromRgba(0xFF00123E);
const QColor kAnimeTileTop = QColor::fromRgba(0xFF2B3F9E);
const QColor kAnimeTileBottom = QColor::fromRgba(0xFF141C52);

// Pictures by item, one row per look (the order of Look).
const char *const kIcons[4][TabletNavigationRail::kItemCount] = {
    {"menu/house", "menu/book", "menu/cards", "menu/cloud", "menu/checklist"},
    {"menu/rocket", "menu/quill_scroll", "menu/cards", "menu/cloud", "menu/check_circle"},
    {"menu/capture_ball", "menu/note_pencil", "menu/cards", "menu/cloud", "menu/checklist"},
    {"theme/papercraft/bird", "theme/papercraft/horse", "theme/papercraft/butterfly",
     "theme/papercraft/cloud-origami-paper", "theme/papercraft/checklist-origami-paper"},
};
// Indexed by the look's number like the rows of kIcons.
const char *const kSettingsIcons[4] = {"menu/gear", "menu/palette", "menu/gear", "theme/papercraft/tulip"};

// Turns a short name into a resource path: "menu/house" becomes ":/images/menu/house.svg".
QString picture(const char *name) {
    return QStringLiteral(":/images/%1.svg").arg(QLatin1String(name));
}

QColor restingColor(Look look) {
    switch (look) {
        case Look::Papercraft:
            return kPaperBrown;
        case Look::Anime:
            return kAnimePurple;
        default:
            return withAlpha(Qt::white, 0.6);
    }
}
QColor selectedColor(Look look) {
    return look == Look::Papercraft ? kPaperPrimary : QColor(Qt::white);
}

// Any number outside 0 to 4 means settings; restyle passes -1 for it. The English words stand in
// while no HomeTexts is current.
QString label(int item) {
    const HomeTexts *l = HomeTexts::current();
    switch (item) {
        case 0:
            return l ? l->navHome() : QStringLiteral("Home");
        case 1:
            return l ? l->navNotebooks() : QStringLiteral("Notebooks");
        case 2:
            return l ? l->navFlashcards() : QStringLiteral("Flashcards");
        case 3:
            return l ? l->navMyCloud() : QStringLiteral("Cloud");
        case 4:
            return l ? l->navTodos() : QStringLiteral("To-dos");
        default:
            return l ? l->commonSettings() : QStringLiteral("Settings");
    }
}

}  // namespace navigation_rail

namespace navigation_rail {

// One 56 × 56 item: a decoration that fades in while selected, the picture
// centred on it. The settings item is never selected.
class RailButton : public QAbstractButton {
public:
    // The rail is the parent and also the source of the look at paint time, so a button cannot be
    // used without one. Each step of the controller repaints the button, which is what makes the
    // fade visible.
    RailButton(TabletNavigationRail *rail, const QString &name) : QAbstractButton(rail), _rail(rail) {
        setObjectName(name);
        setFixedSize(TabletNavigationRail::kItemSize, TabletNavigationRail::kItemSize);
        // Tab reaches the button, but a click does not take the keyboard focus from where it was.
        setFocusPolicy(Qt::TabFocus);
        setProperty("ownFocusRing", true);  // drawn in paintEvent
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        _decoration = new AnimationController(200, this);
        connect(_decoration, &AnimationController::valueChanged, this, [this] { update(); });
    }

    // Only a picture is painted, so the tip doubles as the name that assistive tools read out.
    void configure(const QString &icon, qreal size, const QString &tip) {
        _icon = icon;
        _size = size;
        setToolTip(tip);
        setAccessibleName(tip);
        update();
    }

    void setSelected(bool selected, bool animate) {
        // This must come before the early return. Clicking an unlit item makes Qt check it while
        // _selected stays false; setSelected(false, true) then has to uncheck it, although there
        // is no fade to run.
        setChecked(selected);
        if (selected == _selected && animate) return;
        _selected = selected;
        // Without animation the value is written even when the selection is unchanged, so the
        // decoration surely ends up fully on or fully off.
        if (!animate)
            _decoration->setValue(selected ? 1 : 0);
        else if (selected)
            _decoration->forward();
        else
            _decoration->reverse();
    }

    const QString &icon() const { return _icon; }
    qreal iconSize() const { return _size; }
    // Follows the same progress as the decoration, alpha included: in the default look, white at
    // 0.6 has reached 0.8 halfway to full white.
    QColor iconColor() const {
        const Look look = _rail->look();
        return mix(restingColor(look), selectedColor(look), progress());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const Look look = _rail->look();
        const qreal t = progress();
        const QPointF c(width() / 2.0, height() / 2.0);
        // The hover tile gives way as the decoration comes in: at progress 0.25 it has 0.75 of its
        // strength, and a fully selected item shows none.
        if (underMouse() && isEnabled() && t < 1) paintHover(p, look, 1 - t);
        if (t > 0) paintDecoration(p, look, t);
        // White on the light fantasy circle needs a faint shadow to read.
        if (look == Look::Fantasy && t > 0)
            MenuIcons::draw(p, _icon, c + QPointF(0, 1), _size, QColor(90, 30, 60, int(110 * t)));
        // Drawn after the decoration and the shadow, which would otherwise cover the picture.
        MenuIcons::draw(p, _icon, c, _size, iconColor());
        if (hasFocus() && _keyboardFocus) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(look == Look::Papercraft ? kPaperBrown : QColor(255, 255, 255, 200), 1.5));
            p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 15, 15);
        }
    }

    // The ring shows where the keyboard is; a window that hands its first
    // item focus on opening shows none, nor does a control closed by a click
    // that hands its focus on (Qt gives that move the Tab reason too).
    void focusInEvent(QFocusEvent *event) override {
        // The way focus arrived is known only from this event; hasFocus() in paintEvent cannot
        // tell, so the answer is kept until the next focus gain.
        _keyboardFocus = FocusRing::tabbedIn(event);
        QAbstractButton::focusInEvent(event);
    }

private:
    // The eased form of the controller's value. The painting and iconColor() both use it, so
    // picture and decoration stay in step.
    qreal progress() const { return Curves::easeInOut().valueForProgress(_decoration->value()); }

    // A faint tile under the pointer: the item can be clicked.
    void paintHover(QPainter &p, Look look, qreal strength) {
        p.setPen(Qt::NoPen);
        p.setBrush(look == Look::Papercraft ? withAlpha(kPaperBrown, 0.08 * strength)
                                            : withAlpha(Qt::white, 0.06 * strength));
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 14, 14);
    }

    // Here t is the eased progress, above 0. Most looks fade by scaling the alpha of their colours
    // with it.
    void paintDecoration(QPainter &p, Look look, qreal t) {
        const QPointF c(width() / 2.0, height() / 2.0);
        switch (look) {
            case Look::Anime: {
                const QRectF tile(c.x() - 21, c.y() - 21, 42, 42);
                // The tile's gradient colours are opaque, so the whole painter is faded here
                // instead of each colour.
                p.setOpacity(t);
                drawSoftRoundedRect(p, tile, 12, withAlpha(kAnimeBlueGlow, 0.8), 3);
                QLinearGradient fill(tile.topLeft(), tile.bottomRight());
                fill.setColorAt(0, kAnimeTileTop);
                fill.setColorAt(1, kAnimeTileBottom);
                p.setPen(QPen(withAlpha(kAnimeBlueGlow, 0.7), 1));
                p.setBrush(fill);
                p.drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
                // The picture is drawn next with the same painter and would fade along with the
                // tile if the opacity stayed at t.
                p.setOpacity(1);
                break;
            }
            case Look::Papercraft:
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(withAlpha(kPaperPrimary, t), 1.5));
                p.drawRoundedRect(QRectF(c.x() - 22, c.y() - 22, 44, 44), 8, 8);
                break;
            case Look::Fantasy: {
                QRadialGradient glow(c, 28);
                // Qt extends the first stop inwards, so the glow is even out to 0.6 × 28 = 16.8
                // and then falls to nothing at 28, the edge of the 56-wide button.
                glow.setColorAt(0.6, withAlpha(kLavender, 0.6 * t));
                glow.setColorAt(1, withAlpha(kLavender, 0));
                p.setPen(Qt::NoPen);
                p.setBrush(glow);
                p.drawEllipse(c, 28, 28);
                // The circle grows while it fades in, from a radius of 14 through 17 at the
                // halfway point to 20.
                const qreal r = 20 * lerp(0.7, 1, t);
                QLinearGradient fill(c - QPointF(r, r), c + QPointF(r, r));
                fill.setColorAt(0, withAlpha(kFantasyPink, t));
                fill.setColorAt(1, withAlpha(kFantasyYellow, t));
                p.setBrush(fill);
                p.drawEllipse(c, r, r);
                break;
            }
            case Look::Default:
                p.setBrush(withAlpha(Qt::white, 0.12 * t));
                p.setPen(QPen(withAlpha(Qt::white, 0.3 * t), 1));
                // The inset ends in a half so that the 1-wide outline covers whole pixels and
                // stays sharp at a density of 1.
                p.drawRoundedRect(QRectF(rect()).adjusted(4.5, 4.5, -4.5, -4.5), 14, 14);
                break;
        }
    }

    TabletNavigationRail *_rail;
    AnimationController *_decoration;
    QString _icon;
    qreal _size = 24;
    bool _selected = false;
    bool _keyboardFocus = false;
};

// The app's logo, fitted into its box at the screen's pixel density.
class Logo : public QWidget {
public:
    explicit Logo(QWidget *parent) : QWidget(parent), _logo(QStringLiteral(":/logos/logo.png")) {
        setObjectName(QStringLiteral("railLogo"));
        setFixedSize(TabletNavigationRail::kLogoSize, TabletNavigationRail::kLogoSize);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // If the picture could not be loaded nothing is painted, but the fixed size still holds
        // its place in the column.
        if (_logo.isNull()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF fitted = QSizeF(_logo.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        const qreal dpr = devicePixelRatioF();
        // The smooth scaling is costly, so its result is kept until the needed pixel size changes,
        // as on a move to a screen of another density. A fitted size of 40 × 20 at density 2 needs
        // 80 × 40 pixels. The proportions are already right in fitted, hence IgnoreAspectRatio.
        if (_scaled.isNull() || _scaled.size() != (fitted * dpr).toSize())
            _scaled = _logo.scaled((fitted * dpr).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The target is in logical units while the image is in device pixels, so the two match
        // without a second scaling.
        p.drawImage(target, _scaled);
    }

private:
    QImage _logo;
    QImage _scaled;
};

}  // namespace navigation_rail

using navigation_rail::Logo;
using navigation_rail::RailButton;

// Tab 6 gives item 4. The result is a valid item for any input, so it can go straight to
// setSelectedItem.
int TabletNavigationRail::itemForTab(int tab) {
    for (int i = 0; i < kItemCount; ++i)
        if (navigation_rail::kTabOfItem[i] == tab) return i;
    return 0;  // library and settings have no item of their own
}

// An item out of range gives tab 2, the same as item 0. Going from item to tab and back returns
// the same item, but a tab without an item comes back as tab 2.
int TabletNavigationRail::tabForItem(int item) {
    return item >= 0 && item < kItemCount ? navigation_rail::kTabOfItem[item] : 2;
}

TabletNavigationRail::TabletNavigationRail(HomeModule &context, std::function<void(int)> onSelect,
                                           std::function<void()> onSettings, QWidget *parent)
    : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("navigationRail"));
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    // The side margins split what the items leave of the width, which centres them.
    column->setContentsMargins((kWidth - kItemSize) / 2, 12, (kWidth - kItemSize) / 2, 12);
    column->setSpacing(6);
    column->addWidget(new Logo(this), 0, Qt::AlignHCenter);
    column->addSpacing(14);
    for (int i = 0; i < kItemCount; ++i) {
        auto *item = new RailButton(this, QStringLiteral("railItem%1").arg(i));
        // setChecked has no effect on a button that is not checkable. The settings button is left
        // that way because it is never selected.
        item->setCheckable(true);
        // Qt has already toggled the clicked button by now, so its state is first put back to
        // match _selected. The callback gets the item's number, not its tab, and may be empty.
        connect(item, &QAbstractButton::clicked, this, [this, i, onSelect] {
            // The home screen decides what is lit; a click alone changes nothing.
            _items[i]->setSelected(i == _selected, true);
            Haptics::lightImpact();
            if (onSelect) onSelect(i);
        });
        _items << item;
        column->addWidget(item, 0, Qt::AlignHCenter);
    }
    // Takes up the spare height, which pushes settings and the offline disc to the bottom.
    column->addStretch(1);
    _settings = new RailButton(this, QStringLiteral("railSettings"));
    connect(_settings, &QAbstractButton::clicked, this, [onSettings] {
        Haptics::lightImpact();
        if (onSettings) onSettings();
    });
    column->addWidget(_settings, 0, Qt::AlignHCenter);
    _offline = new OfflineBadge(OfflineBadge::Shape::Disc, this);
    _offline->setObjectName(QStringLiteral("railOffline"));
    // The rail counts as online until setOnline says otherwise. A hidden disc takes no height in
    // the layout, so settings moves up when it appears.
    _offline->hide();
    column->addSpacing(4);
    column->addWidget(_offline, 0, Qt::AlignHCenter);
    // With the rail as the receiver, both connections end when it is destroyed.
    connect(&_context.core().themeProvider(), &ThemeProvider::changed, this, [this] { restyle(); });
    connect(&_context.core().localeProvider(), &LocaleProvider::changed, this, [this] { restyle(); });
    // Has to wait until the items, settings and the disc exist, because restyle uses them all
    // unchecked.
    restyle();
    // The first selection is set without a fade, so the rail opens with its item already lit.
    for (int i = 0; i < kItemCount; ++i) _items[i]->setSelected(i == _selected, false);
}

TabletNavigationRail::~TabletNavigationRail() = default;

// A number that matches no item, such as -1, leaves all of them unlit. While the rail is hidden
// the change is immediate, so no old fade plays when it is shown.
void TabletNavigationRail::setSelectedItem(int item) {
    _selected = item;
    for (int i = 0; i < _items.size(); ++i) _items[i]->setSelected(i == item, isVisible());
}

void TabletNavigationRail::setOnline(bool online) {
    _offline->setVisible(!online);
}

// Gives null for a number out of range, so the result needs a check before use.
QAbstractButton *TabletNavigationRail::item(int item) const {
    return item >= 0 && item < _items.size() ? _items[item] : nullptr;
}
QAbstractButton *TabletNavigationRail::settingsItem() const {
    return _settings;
}
QWidget *TabletNavigationRail::offlineBadge() const {
    return _offline;
}

// Out of range, this and the two getters below give an empty value: no text, an invalid colour or
// size 0.
QString TabletNavigationRail::iconResource(int item) const {
    return item >= 0 && item < _items.size() ? _items[item]->icon() : QString();
}
// During a fade this is the blended colour of that moment, not the final one.
QColor TabletNavigationRail::iconColor(int item) const {
    return item >= 0 && item < _items.size() ? _items[item]->iconColor() : QColor();
}
qreal TabletNavigationRail::iconSize(int item) const {
    return item >= 0 && item < _items.size() ? _items[item]->iconSize() : 0;
}
QString TabletNavigationRail::settingsIconResource() const {
    return _settings->icon();
}

// Runs at construction and on every theme or language change. A theme name that matches none of
// the three falls back to the default look.
void TabletNavigationRail::restyle() {
    const QString theme = _context.core().themeProvider().themeName();
    _look = theme == AppThemes::kFantasy      ? Look::Fantasy
            : theme == AppThemes::kAnime      ? Look::Anime
            : theme == AppThemes::kPapercraft ? Look::Papercraft
                                              : Look::Default;
    // The look's number picks the row in both picture tables, so the enumerators must stay in the
    // order of those rows.
    const int row = int(_look);
    for (int i = 0; i < _items.size(); ++i) {
        // The home picture is drawn a little larger; pictures on paper all alike.
        const qreal size = _look == Look::Papercraft ? 28 : i == 0 ? (_look == Look::Default ? 26 : 28) : 24;
        _items[i]->configure(navigation_rail::picture(navigation_rail::kIcons[row][i]), size,
                             navigation_rail::label(i));
    }
    _settings->configure(navigation_rail::picture(navigation_rail::kSettingsIcons[row]),
                         _look == Look::Papercraft ? 28 : 24, navigation_rail::label(-1));
    // The disc shows no word, so the text for offline goes into its tip and accessible name. Both
    // are empty while no HomeTexts is current.
    _offline->setToolTip(HomeTexts::current() ? HomeTexts::current()->navOffline() : QString());
    _offline->setAccessibleName(_offline->toolTip());
    // Repaints the rail's own background and edge; the buttons were already told to repaint by
    // configure.
    update();
}

void TabletNavigationRail::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QColor base = _look == Look::Papercraft ? NavLook::kPaper
                        : _look == Look::Anime    ? navigation_rail::kAnimeBase
                                                  : navigation_rail::kNavyBase;
    // At 0.96 a trace of what lies behind the rail shows through. Fantasy shares the navy base
    // with the default look.
    p.fillRect(rect(), NavLook::withAlpha(base, 0.96));
    // The edge towards the content is on the right in every language.
    const QColor edge = _look == Look::Papercraft ? NavLook::withAlpha(NavLook::kPaperBrown, 0.22)
                        : _look == Look::Anime    ? NavLook::withAlpha(QColor::fromRgba(0xFFFF69B4), 0.22)
                                                  : NavLook::withAlpha(Qt::white, 0.12);
    // Drawn after the background, over its last pixel column, so it takes no extra width.
    p.fillRect(QRect(width() - 1, 0, 1, height()), edge);
}

}  // namespace quillory
