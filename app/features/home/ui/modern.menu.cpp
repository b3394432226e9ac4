/*
 * Draws the bottom navigation strip: a frosted bar with four tab buttons, a raised round button in
 * the middle and an offline badge. A click goes through select to the owner's callback and changes
 * nothing here; the selection moves when setCurrentIndex is called, which starts the buttons'
 * animations. rebuild derives look, font, icons and labels from the theme and the locale, then
 * lays the children out again. The buttons paint themselves from the menu's look and from eased
 * controller values. The menu's paintEvent also stores the blurred backdrop that the centre button
 * draws, and a mask limits the strip to its visible parts.
 */
#include "features/home/ui/modern.menu.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "config/app_themes.h"
#include "config/look.h"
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
#include "ui/idle_pausable_loops.h"
#include "utils/text_scale.h"
#include "widgets/common/menu_icons.h"

namespace quillory {

namespace modern_menu {

using Look = ModernMenu::Look;
using namespace NavLook;

constexpr int kBarHeight = 56;
constexpr int kBarSide = 20;
constexpr int kBarBottom = 25;
// Width kept free in the row for the centre button, with two tab buttons on either side.
constexpr int kGap = 70;
constexpr int kCentreBottom = 45;  // the centre button's bottom above the strip's
constexpr int kBadgeRight = 40;
// Layout width of one tile. The button itself is 12 wider and the painted tile is 36.
constexpr int kAnimeSlot = 40;
constexpr qreal kBackdropSigma = 20;

const QColor kFoldGrey = QColor::fromRgba(0xFFD7CCC8);
const QColor kAnimePink = QColor::fromRgba(0xFFFF69B4);
const QColor kAnimeTile = QColor::fromRgba(0xFF1B2A5E);

QString menuIcon(const char *name) {
    return QStringLiteral(":/images/menu/%1.svg").arg(QLatin1String(name));
}
QString paperPicture(const char *name) {
    return QStringLiteral(":/images/theme/papercraft/%1.svg").arg(QLatin1String(name));
}

// Eases the controller's 0 to 1 progress. The paint code mixes sizes and colours with the result,
// 0 being the resting look and 1 the selected one.
qreal eased(const AnimationController *c) {
    return Curves::easeInOut().valueForProgress(c->value());
}

// Every attribute set, so nothing of the surrounding widget's font (letter
// spacing of a look, for one) changes what was measured.
QFont menuFont(const QString &family, qreal size, QFont::Weight weight) {
    // Sizes become whole numbers of at least 1, so a label growing from 8 to 9 jumps at 8.5
    // instead of gliding.
    QFont f = quillory::font(qMax(1, qRound(size)), weight, family);
    f.setItalic(false);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    f.setWordSpacing(0);
    f.setCapitalization(QFont::MixedCase);
    return f;
}

const HomeTexts &texts() {
    // Falls back to English when no texts are set yet, since the next line dereferences the
    // pointer.
    if (!HomeTexts::current()) HomeTexts::setCurrentLocale(QStringLiteral("en"));
    return *HomeTexts::current();
}

}  // namespace modern_menu

namespace modern_menu {

// One of the four tab buttons.
class TabButton : public QAbstractButton {
public:
    TabButton(ModernMenu *menu, int position) : QAbstractButton(menu), _menu(menu), _position(position) {
        setObjectName(QStringLiteral("menuTab%1").arg(position));
        setFocusPolicy(Qt::TabFocus);
        setProperty("ownFocusRing", true);  // drawn in paintEvent
        setCursor(Qt::PointingHandCursor);
        // One selection drives three speeds: 200 ms for the icon, label and outline, 400 ms for
        // the halo and 600 ms for the tile behind it. Each step only asks for a repaint.
        _selection = new AnimationController(200, this);
        _animeIcon = new AnimationController(400, this);
        _animeTile = new AnimationController(600, this);
        for (AnimationController *c : {_selection, _animeIcon, _animeTile})
            connect(c, &AnimationController::valueChanged, this, [this] { update(); });
        connect(this, &QAbstractButton::clicked, this, [this] {
            Haptics::lightImpact();
            // The button does not mark itself selected. That comes back through setCurrentIndex if
            // the owner accepts the tab.
            _menu->select(ModernMenu::kButtonTabs[_position]);
        });
    }

    void configure(const QString &iconResource, const QString &label) {
        _icon = iconResource;
        _label = label;
        // The label is painted by hand and never set as the button's text, so assistive tools need
        // it here.
        setAccessibleName(label);
        update();
    }

    void setSelected(bool selected, bool animate) {
        // Only an animated call may be skipped. An unanimated one must still snap the controllers
        // to their end values, even when the flag is unchanged.
        if (selected == _selected && animate) return;
        _selected = selected;
        for (AnimationController *c : {_selection, _animeIcon, _animeTile}) {
            if (!animate)
                c->setValue(selected ? 1 : 0);
            else if (selected)
                c->forward();
            else
                c->reverse();
        }
    }
    bool isSelectedTab() const { return _selected; }

    bool showsLabel() const { return _menu->look() == Look::Default || _menu->look() == Look::Fantasy; }

    QFont labelFont() const {
        const qreal t = eased(_selection);
        // The size is interpolated but the weight switches half way: at text scale 1 and t = 0.5
        // the size 8.5 rounds to 9 and the font turns DemiBold.
        return menuFont(_menu->fontFamily(), lerp(8, 9, t) * _menu->textScale(),
                        t >= 0.5 ? QFont::DemiBold : QFont::Normal);
    }
    // Never wrapped: a label wider than its button is drawn smaller.
    qreal labelFit() const {
        // Leaves 3 pixels free on each side. A button 66 wide has 60 for the text, so a label
        // needing 80 is drawn at 0.75. An empty label needs 0 and keeps 1.0, which also avoids
        // dividing by zero, and the floor of 0.1 keeps the scale positive on a very narrow button.
        const qreal available = width() - 6;
        const qreal needed = QFontMetricsF(labelFont()).horizontalAdvance(_label);
        return needed > available && needed > 0 ? qMax<qreal>(0.1, available / needed) : 1.0;
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        switch (_menu->look()) {
            case Look::Anime:
                paintAnime(p);
                break;
            case Look::Papercraft:
                paintPaper(p);
                break;
            default:
                paintLabelled(p, _menu->look() == Look::Fantasy);
                break;
        }
        if (hasFocus() && _keyboardFocus) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(_menu->look() == Look::Papercraft ? kPaperBrown : QColor(255, 255, 255, 200), 1.5));
            p.drawRoundedRect(QRectF(rect()).adjusted(4, 6, -4, -6), 10, 10);
        }
    }

    // The ring shows only where the keyboard moved the focus.
    void focusInEvent(QFocusEvent *event) override {
        _keyboardFocus = FocusRing::tabbedIn(event);
        QAbstractButton::focusInEvent(event);
    }

private:
    bool _keyboardFocus = false;
    void paintLabelled(QPainter &p, bool fantasy) {
        const qreal t = eased(_selection);
        const QFont font = labelFont();
        const qreal fit = labelFit();
        const QFontMetricsF fm(font);
        const qreal labelHeight = fm.height() * fit;
        // Fantasy reserves 28 from the start, the width of its full-grown circle of radius 14, so
        // the label stays put while the circle grows. Elsewhere the box is the icon's own size.
        const qreal box = fantasy ? 28 : lerp(20, 22, t);
        // Centres icon, 3 pixel gap and label as one block: in a height of 56 with a box of 20 and
        // a label of 12, the top is (56 - 35) / 2 = 10.5.
        const qreal top = (height() - (box + 3 + labelHeight)) / 2;
        const QPointF centre(width() / 2.0, top + box / 2);
        if (fantasy) {
            if (t > 0) {
                // The selected icon stands in a small gradient circle with a lavender glow.
                QRadialGradient glow(centre, 22);
                glow.setColorAt(0, withAlpha(kLavender, 0.55 * t));
                glow.setColorAt(1, withAlpha(kLavender, 0));
                p.setPen(Qt::NoPen);
                p.setBrush(glow);
                p.drawEllipse(centre, 22, 22);
                // The circle grows from 8.4 to 14 while it fades in.
                const qreal r = 14 * lerp(0.6, 1, t);
                QLinearGradient fill(centre - QPointF(r, r), centre + QPointF(r, r));
                fill.setColorAt(0, withAlpha(kFantasyPink, t));
                fill.setColorAt(1, withAlpha(kFantasyYellow, t));
                p.setBrush(fill);
                p.drawEllipse(centre, r, r);
            }
            MenuIcons::draw(p, _icon, centre, lerp(14, 16, t), withAlpha(Qt::white, lerp(0.6, 1, t)));
        } else {
            MenuIcons::draw(p, _icon, centre, box, withAlpha(Qt::white, lerp(0.4, 1, t)));
        }
        p.save();
        // The origin moves to the middle of the label's top edge before scaling, so a shrunken
        // label stays centred under its icon.
        p.translate(width() / 2.0, top + box + 3);
        p.scale(fit, fit);
        p.setFont(font);
        p.setPen(withAlpha(Qt::white, lerp(0.4, 1, t)));
        // Two spare units keep rounding from cutting the last glyph, as the text is clipped to its
        // rectangle.
        const qreal w = fm.horizontalAdvance(_label) + 2;
        p.drawText(QRectF(-w / 2, 0, w, fm.height()), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, _label);
        p.restore();
    }

    void paintAnime(QPainter &p) {
        // The halo's controller is quicker than the tile's, so the icon is fully lit before the
        // tile has finished changing colour.
        const qreal tile = eased(_animeTile);
        const qreal glow = eased(_animeIcon);
        const QRectF r(width() / 2.0 - 18, height() / 2.0 - 18, 36, 36);
        if (tile > 0) drawSoftRoundedRect(p, r, 10, withAlpha(kAnimeBlueGlow, 0.75 * tile), 5);
        // Raised: a darker edge below the tile.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawRoundedRect(r.translated(0, 2.5), 10, 10);
        p.setBrush(mix(kAnimeTile, QColor::fromRgba(0xFF24398A), tile));
        p.drawRoundedRect(r, 10, 10);
        if (tile > 0) {
            QPainterPath clip;
            clip.addRoundedRect(r, 10, 10);
            // The clip holds the sheen inside the rounded corners. It is undone before the
            // outline, whose outer edge it would otherwise trim.
            p.save();
            p.setClipPath(clip);
            QLinearGradient sheen(r.topLeft(), r.bottomRight());
            sheen.setColorAt(0, withAlpha(Qt::white, 0.32 * tile));
            sheen.setColorAt(0.45, withAlpha(Qt::white, 0.06 * tile));
            // The sheen has faded out half way along the diagonal, and the rest of the tile keeps
            // its plain colour.
            sheen.setColorAt(0.5, withAlpha(Qt::white, 0));
            p.fillRect(r, sheen);
            p.restore();
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(withAlpha(kAnimeBlueGlow, 0.6 * tile), 1));
            // Inset by half the pen's width, so the 1 pixel line falls inside the tile.
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        }
        const QPointF centre = r.center();
        if (glow > 0) {
            QRadialGradient halo(centre, 16);
            halo.setColorAt(0, withAlpha(Qt::white, 0.35 * glow));
            halo.setColorAt(1, withAlpha(Qt::white, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(halo);
            p.drawEllipse(centre, 16, 16);
        }
        MenuIcons::draw(p, _icon, centre, 24, mix(kAnimePurple, Qt::white, glow));
    }

    void paintPaper(QPainter &p) {
        const qreal t = eased(_selection);
        const QPointF centre(width() / 2.0, height() / 2.0);
        if (t > 0) {
            p.setBrush(Qt::NoBrush);
            // The outline fades in with the selection while the icon shifts from brown to the
            // primary colour.
            p.setPen(QPen(withAlpha(kPaperPrimary, t), 1.2));
            p.drawRoundedRect(QRectF(centre.x() - 18, centre.y() - 18, 36, 36), 6, 6);
        }
        MenuIcons::draw(p, _icon, centre, 26, mix(kPaperBrown, kPaperPrimary, t));
    }

    ModernMenu *_menu;
    int _position;
    QString _icon;
    QString _label;
    bool _selected = false;
    AnimationController *_selection;
    AnimationController *_animeIcon;
    AnimationController *_animeTile;
};

// The raised round button in the middle: the dashboard.
class CentreButton : public QAbstractButton {
public:
    static constexpr int kWidth = 100;
    // The circle ends 10 above this widget's lower edge, which puts its bottom kCentreBottom above
    // the strip's. Those 10 pixels give the glow room below the circle.
    static constexpr int kHeight = ModernMenu::kHeight - kCentreBottom + 10;

    explicit CentreButton(ModernMenu *menu) : QAbstractButton(menu), _menu(menu) {
        setObjectName(QStringLiteral("menuCentre"));
        setFocusPolicy(Qt::TabFocus);
        setProperty("ownFocusRing", true);  // drawn in paintEvent
        // Press and dashboard state have separate controllers, so a press can shrink the button
        // while its selection is still animating.
        _press = new AnimationController(200, this);
        _dashboard = new AnimationController(400, this);
        for (AnimationController *c : {_press, _dashboard})
            connect(c, &AnimationController::valueChanged, this, [this] { update(); });
        // Down shrinks the button; up (or a press dragged away) restores it.
        connect(this, &QAbstractButton::pressed, this, [this] { _press->forward(); });
        connect(this, &QAbstractButton::released, this, [this] { _press->reverse(); });
        connect(this, &QAbstractButton::clicked, this, [this] {
            Haptics::lightImpact();
            _menu->select(ModernMenu::kCentreTab);
        });
    }

    void setDashboard(bool on, bool animate) {
        if (!animate)
            _dashboard->setValue(on ? 1 : 0);
        else if (on)
            _dashboard->forward();
        else
            _dashboard->reverse();
    }

    // The default look keeps 56. The others grow to 60 on the dashboard, and hitButton and the
    // painting both follow because they read this value.
    qreal diameter() const { return _menu->look() == Look::Default ? 56 : lerp(56, 60, eased(_dashboard)); }
    // A full press shrinks the circle by 8 percent, from 56 to 51.52.
    qreal pressScale() const { return 1.0 - 0.08 * eased(_press); }
    // The bottom edge is fixed, so growth goes upward: the centre lies 38 above the widget's lower
    // edge at a diameter of 56 and 40 above it at 60.
    QPointF circleCentre() const { return QPointF(width() / 2.0, kHeight - 10 - diameter() / 2); }

    QTransform rocketTransform() const {
        // Gives the identity in other looks and on other tabs, so the rocket then stands upright
        // and still.
        if (_menu->look() != Look::Fantasy || _menu->currentIndex() != ModernMenu::kCentreTab) return {};
        const qreal v = Curves::easeInOutSine().valueForProgress(_menu->rocketController()->value());
        // Sways a pixel left and right, rises up to 3 and tilts a little, about its centre.
        QTransform t;
        // With v = 0 the shift is (-1, 0) and the tilt -0.025 radians, with v = 1 it is (1, -3)
        // and 0.025. Half way it is (0, -1.5) without tilt, the pose held while the loop is idle.
        t.translate(2 * v - 1, -3 * v);
        t.rotateRadians(0.05 * v - 0.025);
        return t;
    }

protected:
    bool hitButton(const QPoint &pos) const override {
        // Only the drawn circle takes clicks, at its pressed size, not the corners of the widget.
        // Comparing squares spares the root.
        const QPointF d = QPointF(pos) - circleCentre();
        const qreal r = diameter() * pressScale() / 2;
        return d.x() * d.x() + d.y() * d.y() <= r * r;
    }

    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF c = circleCentre();
        const qreal s = pressScale();
        // Moving to the centre and back makes the press scale shrink the button towards its middle
        // instead of the widget's corner.
        p.translate(c);
        p.scale(s, s);
        p.translate(-c);
        const qreal t = eased(_dashboard);
        const qreal r = diameter() / 2;
        const QRectF circle(c.x() - r, c.y() - r, 2 * r, 2 * r);
        p.setPen(Qt::NoPen);
        switch (_menu->look()) {
            case Look::Default: {
                QRadialGradient glow(c, r + 12);
                // The fade starts near the circle's edge: with r = 28 the gradient's radius is 40
                // and its 0.6 stop lies at 24.
                glow.setColorAt(0.6, withAlpha(Qt::white, lerp(0.05, 0.22, t)));
                glow.setColorAt(1, withAlpha(Qt::white, 0));
                p.setBrush(glow);
                p.drawEllipse(c, r + 12, r + 12);
                QPainterPath clip;
                clip.addEllipse(circle);
                p.save();
                p.setClipPath(clip);
                // The backdrop is in the menu's coordinates, so drawing it at -pos() lines it up
                // with the bar's own glass. A parent paints before its children, so the menu has
                // already filled it.
                p.drawImage(-pos(), _menu->backdrop());
                p.restore();
                p.setBrush(withAlpha(Qt::white, lerp(0.12, 0.24, t)));
                p.setPen(QPen(withAlpha(Qt::white, lerp(0.28, 0.55, t)), 1));
                p.drawEllipse(circle);
                MenuIcons::draw(p, menuIcon("house"), c, 26, withAlpha(Qt::white, lerp(0.65, 1, t)));
                break;
            }
            case Look::Fantasy: {
                QRadialGradient glow(c, r + 10);
                glow.setColorAt(0.6, withAlpha(QColor::fromRgba(0xFFFFA726), lerp(0.25, 0.5, t)));
                glow.setColorAt(1, withAlpha(QColor::fromRgba(0xFFFFA726), 0));
                p.setBrush(glow);
                p.drawEllipse(c, r + 10, r + 10);
                QLinearGradient fill(circle.topLeft(), circle.bottomRight());
                fill.setColorAt(0, QColor::fromRgba(0xFFFFD54F));
                fill.setColorAt(1, QColor::fromRgba(0xFFFF8F00));
                p.setBrush(fill);
                p.drawEllipse(circle);
                p.save();
                p.translate(c);
                // Combined with the current transform, not replacing it, or the press scale and
                // the move to the centre would be lost. The icon is then drawn at the origin, so
                // it tilts about its own middle.
                p.setTransform(rocketTransform(), true);
                MenuIcons::draw(p, menuIcon("rocket"), QPointF(), 28, Qt::white);
                p.restore();
                break;
            }
            case Look::Anime: {
                if (t > 0) {
                    QRadialGradient glow(c, r + 14);
                    glow.setColorAt(0.55, withAlpha(Qt::white, 0.45 * t));
                    glow.setColorAt(1, withAlpha(Qt::white, 0));
                    p.setBrush(glow);
                    p.drawEllipse(c, r + 14, r + 14);
                }
                QLinearGradient fill(circle.topLeft(), circle.bottomRight());
                fill.setColorAt(0, QColor::fromRgba(0xFF1A237E));
                fill.setColorAt(1, QColor::fromRgba(0xFF4B0082));
                p.setBrush(fill);
                p.setPen(QPen(withAlpha(Qt::white, 0.18), 1));
                p.drawEllipse(circle);
                MenuIcons::draw(p, menuIcon("capture_ball"), c, 32, Qt::white);
                break;
            }
            case Look::Papercraft: {
                drawSoftRoundedRect(p, circle.translated(0, 2), r, QColor(93, 64, 55, 70), 3);
                // Disc and bird change in opposite ways: the disc goes from grey to the primary
                // colour as the bird goes from primary to white, which keeps them apart.
                p.setBrush(mix(QColor::fromRgba(0xFFBDB5AE), kPaperPrimary, t));
                p.drawEllipse(circle);
                MenuIcons::draw(p, paperPicture("bird"), c, 30, mix(kPaperPrimary, Qt::white, t));
                break;
            }
        }
        if (hasFocus() && _keyboardFocus) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(_menu->look() == Look::Papercraft ? kPaperBrown : QColor(255, 255, 255, 210), 1.5));
            // Drawn 3 outside the circle and under the same scale, so the ring shrinks with a
            // press.
            p.drawEllipse(c, r + 3, r + 3);
        }
    }

    // The ring shows only where the keyboard moved the focus.
    void focusInEvent(QFocusEvent *event) override {
        _keyboardFocus = FocusRing::tabbedIn(event);
        QAbstractButton::focusInEvent(event);
    }

private:
    bool _keyboardFocus = false;
    ModernMenu *_menu;
    AnimationController *_press;
    AnimationController *_dashboard;
};

}  // namespace modern_menu

using modern_menu::CentreButton;
using modern_menu::TabButton;

ModernMenu::ModernMenu(HomeModule &context, int currentIndex, TabCallback onTab, bool online, QWidget *parent)
    : QWidget(parent), _context(context), _currentIndex(currentIndex), _onTab(std::move(onTab)), _online(online) {
    setObjectName(QStringLiteral("modernMenu"));
    // The bar reads left to right in every language.
    setLayoutDirection(Qt::LeftToRight);
    setFixedHeight(kHeight);
    _rocket = new AnimationController(2000, this);
    // Below the tab buttons: its corners reach under their edges.
    _centre = new CentreButton(this);
    // Siblings made later stack higher, so these lie over the centre button and take the clicks
    // where the two overlap.
    for (int i = 0; i < kButtonCount; ++i) _buttons[i] = new TabButton(this, i);
    _badge = new OfflineBadge(OfflineBadge::Shape::Pill, this);
    _badge->setObjectName(QStringLiteral("offlineBadge"));
    _loops = new IdlePausableLoops(this);
    connect(_rocket, &AnimationController::valueChanged, this, [this] {
        // The rocket moves only on the dashboard; elsewhere nothing to redraw.
        if (_look == Look::Fantasy && _currentIndex == kCentreTab) _centre->update();
    });
    connect(&_context.core().themeProvider(), &ThemeProvider::changed, this, [this] { rebuild(); });
    connect(&_context.core().localeProvider(), &LocaleProvider::changed, this, [this] { rebuild(); });
    // The first selection snaps into place, so the menu does not open with an animation.
    for (int i = 0; i < kButtonCount; ++i) _buttons[i]->setSelected(kButtonTabs[i] == _currentIndex, false);
    _centre->setDashboard(_currentIndex == kCentreTab, false);
    // Comes last because it uses the buttons, the badge, the rocket and the loops created above.
    rebuild();
}

ModernMenu::~ModernMenu() = default;

qreal ModernMenu::textScale() const {
    return TextScale::capped(this, kMaxTextScale);
}

void ModernMenu::rebuild() {
    const QString theme = _context.core().themeProvider().themeName();
    // Set before the rest, since font, icons, rocket loop and layout depend on it. A theme not
    // named here gets the default look.
    _look = theme == AppThemes::kFantasy      ? Look::Fantasy
            : theme == AppThemes::kAnime      ? Look::Anime
            : theme == AppThemes::kPapercraft ? Look::Papercraft
                                              : Look::Default;
    const char *own = _look == Look::Fantasy      ? "Cinzel"
                      : _look == Look::Anime      ? "Flower"
                      : _look == Look::Papercraft ? "LucidaGrande"
                                                  : "LexendDeca";
    _fontFamily = AppThemes::getFontFamily(_context.core().localeProvider().languageCode(), QLatin1String(own));

    const HomeTexts &l = modern_menu::texts();
    // Labels and icon columns go by button position, so both must keep the order of kButtonTabs.
    const QString labels[kButtonCount] = {l.navNotebooks(), l.navFlashcards(), l.navCloudShort(), l.navTodos()};
    static const char *const icons[4][kButtonCount] = {
        {"book", "cards", "cloud", "checklist"},                                   // default
        {"quill_scroll", "cards", "cloud", "check_circle"},                        // fantasy
        {"note_pencil", "cards", "cloud", "checklist"},                            // anime
        {"horse", "butterfly", "cloud-origami-paper", "checklist-origami-paper"},  // papercraft
    };
    // The enum's numeric value picks the row, so a look that is added or moved needs the same
    // change in the table.
    const int row = int(_look);
    for (int i = 0; i < kButtonCount; ++i)
        _buttons[i]->configure(
            _look == Look::Papercraft ? modern_menu::paperPicture(icons[row][i]) : modern_menu::menuIcon(icons[row][i]),
            labels[i]);
    _centre->setAccessibleName(l.navHome());
    // The label and its font are set before layoutChildren, which places the badge by its width.
    _badge->setLabel(l.navOffline(), modern_menu::menuFont(_fontFamily, 10 * textScale(), QFont::DemiBold));
    _badge->setVisible(!_online);
    updateRocketLoop();
    layoutChildren();
    update();
    _centre->update();
}

void ModernMenu::updateRocketLoop() {
    // A hidden menu (the wide layout shows the rail) runs no loop at all.
    const bool wanted = _look == Look::Fantasy && isVisible();
    if (wanted && !_rocketRegistered) {
        _rocketRegistered = true;
        // Back and forth, 2 s each way; half way while the user is away.
        _loops->idleLoop(
            _rocket, [rocket = _rocket] { rocket->repeat(true); }, 0.5);
    } else if (!wanted && _rocketRegistered) {
        _rocketRegistered = false;
        // The loop is cancelled before the controller is stopped, so the loop manager no longer
        // holds it.
        _loops->cancelIdleLoop(_rocket);
        _rocket->stop();
    }
}

void ModernMenu::setCurrentIndex(int index) {
    // An unchanged index starts no animation. The owner's callback is not called from here, so an
    // owner may call this from that callback without a loop.
    if (index == _currentIndex) return;
    _currentIndex = index;
    // An index without a button of its own deselects all four.
    for (int i = 0; i < kButtonCount; ++i) _buttons[i]->setSelected(kButtonTabs[i] == index, true);
    _centre->setDashboard(index == kCentreTab, true);
    updateRocketLoop();
    // Needed even when the rocket stands still, because its transform depends on the current
    // index.
    _centre->update();
}

void ModernMenu::setOnTab(TabCallback onTab) {
    _onTab = std::move(onTab);
}

void ModernMenu::setOnline(bool online) {
    if (online == _online) return;
    _online = online;
    _badge->setVisible(!online);
    // The badge's area joins or leaves the mask with its visibility. Without this a newly shown
    // badge would be cut off.
    updateMask();
}

void ModernMenu::select(int tab) {
    // An empty callback makes clicks do nothing.
    if (_onTab) _onTab(tab);
}

QAbstractButton *ModernMenu::tabButton(int position) const {
    return position >= 0 && position < kButtonCount ? _buttons[position] : nullptr;
}
QAbstractButton *ModernMenu::centreButton() const {
    return _centre;
}
QWidget *ModernMenu::offlineBadge() const {
    return _badge;
}

int ModernMenu::selectedPosition() const {
    for (int i = 0; i < kButtonCount; ++i)
        if (_buttons[i]->isSelectedTab()) return i;
    // No tab button is selected, as when the dashboard is shown.
    return -1;
}

QFont ModernMenu::labelFont(int position) const {
    return _buttons.at(position)->labelFont();
}
qreal ModernMenu::labelFit(int position) const {
    return _buttons.at(position)->labelFit();
}
qreal ModernMenu::centreDiameter() const {
    return _centre->diameter();
}
qreal ModernMenu::centreScale() const {
    return _centre->pressScale();
}
QTransform ModernMenu::rocketTransform() const {
    return _centre->rocketTransform();
}

QRect ModernMenu::barRect() const {
    // At a menu width of 400 the bar starts at x = 20 and is 360 wide. Below 40 the width stays at
    // 0 instead of going negative.
    return QRect(modern_menu::kBarSide, kHeight - modern_menu::kBarBottom - modern_menu::kBarHeight,
                 qMax(0, width() - 2 * modern_menu::kBarSide), modern_menu::kBarHeight);
}

void ModernMenu::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // By now isVisible gives the new state, so the loop starts here and stops in hideEvent.
    updateRocketLoop();
}

void ModernMenu::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    updateRocketLoop();
}

void ModernMenu::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

void ModernMenu::layoutChildren() {
    const QRect bar = barRect();
    if (_look == Look::Anime) {
        // 40-wide tiles with equal space around each child of the row (the gap included).
        const qreal free = qMax(0, bar.width() - kButtonCount * modern_menu::kAnimeSlot - modern_menu::kGap);
        // The gap counts as a fifth child. For a bar of 360, 360 - 160 - 70 leaves 130, so 26 goes
        // around each child, half of it on either side.
        const qreal around = free / (kButtonCount + 1);
        qreal x = bar.x() + around / 2;
        for (int i = 0; i < kButtonCount; ++i) {
            // The button reaches 6 past its slot on both sides, so its centre stays on the slot's.
            // With the bar at x = 20 and 360 wide, the slots start at 33, 99, 261 and 327.
            _buttons[i]->setGeometry(int(std::lround(x)) - 6, bar.y(), modern_menu::kAnimeSlot + 12, bar.height());
            x += modern_menu::kAnimeSlot + around;
            if (i == 1) x += modern_menu::kGap + around;
        }
    } else {
        // Each button takes an equal share; the gap stands in the middle.
        const qreal share = qMax(0, bar.width() - modern_menu::kGap) / qreal(kButtonCount);
        for (int i = 0; i < kButtonCount; ++i) {
            const qreal x = bar.x() + i * share + (i >= 2 ? modern_menu::kGap : 0);
            // The width is the difference of two rounded edges, so neighbours meet without a slit
            // or an overlap: edges 20, 92.5 and 165 give widths of 73 and 72.
            _buttons[i]->setGeometry(int(std::lround(x)), bar.y(), int(std::lround(x + share)) - int(std::lround(x)),
                                     bar.height());
        }
    }
    // At 100 wide it is broader than the gap of 70, so it reaches 15 under the button on each side
    // in the labelled looks.
    _centre->setGeometry(width() / 2 - CentreButton::kWidth / 2, 0, CentreButton::kWidth, CentreButton::kHeight);
    // Placed by its right edge, so a longer translation grows to the left.
    _badge->move(width() - modern_menu::kBadgeRight - _badge->width(), 0);
    updateMask();
}

void ModernMenu::updateMask() {
    // Clicks outside the bar, the centre button and the badge reach the tab below.
    QRegion region(barRect().adjusted(-12, -12, 12, 12));
    region += _centre->geometry();
    // isHidden tells the badge's own state. isVisible would also be false while the menu itself is
    // not shown, and the badge would drop out of the mask.
    if (!_badge->isHidden()) region += _badge->geometry();
    setMask(region);
}

void ModernMenu::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Taken anew at each paint, since the content behind can have changed. It covers the whole
    // strip, not just the bar, because the centre button cuts its glass from the same picture.
    _backdrop = blurImage(grabBehind(this, rect()), modern_menu::kBackdropSigma);

    const QRectF bar = barRect();
    // The default cap of 30 gives way to half the bar's height, 28, which makes the ends full half
    // circles.
    const qreal radius = _look == Look::Anime ? 16 : _look == Look::Papercraft ? 8 : qMin<qreal>(30, bar.height() / 2);
    QPainterPath shape;
    shape.addRoundedRect(bar, radius, radius);

    if (_look == Look::Anime) {
        // Pink on the left melting into purple on the right.
        drawSoftRoundedRect(p, bar.adjusted(-2, 0, -bar.width() * 0.35, 0), radius,
                            NavLook::withAlpha(modern_menu::kAnimePink, 0.42), 7);
        // The two glows overlap in the middle 30 percent: the pink one ends at 65 percent of the
        // width and this one begins at 35.
        drawSoftRoundedRect(p, bar.adjusted(bar.width() * 0.35, 0, 2, 0), radius,
                            NavLook::withAlpha(NavLook::kAnimePurple, 0.45), 7);
    } else if (_look == Look::Papercraft) {
        drawSoftRoundedRect(p, bar.translated(0, 3), radius, QColor(93, 64, 55, 60), 5);
    }

    // Frosted glass: the blurred picture of what is behind, inside the bar's shape.
    p.save();
    // Clipped only for the picture and restored before the outline, half of whose width lies
    // outside the shape.
    p.setClipPath(shape);
    p.drawImage(0, 0, _backdrop);
    p.restore();

    switch (_look) {
        case Look::Default:
        case Look::Fantasy:
            p.setBrush(NavLook::withAlpha(Qt::white, 0.08));
            p.setPen(QPen(NavLook::withAlpha(Qt::white, 0.14), 1));
            break;
        case Look::Anime:
            p.setBrush(QColor(42, 20, 70, 205));
            p.setPen(QPen(NavLook::withAlpha(modern_menu::kAnimePink, 0.35), 1));
            break;
        case Look::Papercraft:
            // Nearly opaque, so the paper look lets hardly any of the blurred picture through,
            // unlike the thin white wash above.
            p.setBrush(NavLook::withAlpha(NavLook::kPaper, 0.97));
            p.setPen(QPen(modern_menu::kFoldGrey, 1));
            break;
    }
    // One call fills and outlines the bar with the brush and pen chosen above, over the glass.
    p.drawPath(shape);
}

}  // namespace quillory
