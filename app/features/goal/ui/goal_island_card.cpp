/*
 * Draws the daily goal as one clickable tile in two layouts, chosen once at construction. The
 * constructor creates the child widgets, and _build() later refills them from the service and the
 * source's clock whenever either signals a change. The first show triggers a single load of the
 * service. In the large layout the header floats over the scene outside the layout, so each resize
 * must place it again. makeGoalIslandTile() gathers the inputs and adds the click action last,
 * because that action needs the finished tile.
 */
#include "features/goal/ui/goal_island_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "config/look.h"
#include "core/core.h"
#include "features/common/day_keys.h"
#include "features/focus/ui/focus_style.h"
#include "features/goal/focus_goal_source.h"
#include "features/goal/goal_module.h"
#include "features/goal/ui/focus_goal_bar.h"
#include "features/goal/ui/goal_ui.h"
#include "features/goal/ui/home_tile.h"
#include "l10n/texts/goal_texts.h"
#include "ui/haptics.h"
#include "ui/soft_paint.h"
#include "utils/async.h"

namespace quillory {

namespace {

constexpr double kTileRadius = 16;

// Starts from the widget's own palette, so the roles other than the two text ones keep their
// colours.
void tileInk(QWidget *w, const QColor &color) {
    QPalette pal = w->palette();
    // Labels in a button draw in its button text role.
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::ButtonText, color);
    w->setPalette(pal);
}

// The large tile's header: the scrim fading out towards the island.
class HeaderStrip : public QWidget {
public:
    HeaderStrip(QColor scrim, QWidget *parent) : QWidget(parent), _scrim(scrim) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(0, _scrim);
        // The lower stop is the same colour at zero alpha, so only the opacity changes down the
        // strip.
        fade.setColorAt(1, Theme::alpha(_scrim, 0));
        p.fillRect(rect(), fade);
    }

private:
    QColor _scrim;
};

// A header text on one line, cut with an ellipsis, over a soft shadow that
// keeps it legible on a bright sky. The shadow is painted here: a shadow
// effect renders the label through an offscreen pass of its own.
class ShadowedLabel : public QLabel {
public:
    static constexpr double kBlur = 6;
    static constexpr double kDrop = 1;

    ShadowedLabel(QColor shadow, QWidget *parent) : QLabel(parent), _shadow(shadow) {
        setTextFormat(Qt::PlainText);
        // Narrow rows cut the text rather than widen the header.
        setMinimumWidth(1);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const QRect box = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, box.width());
        // visualAlignment() turns leading and trailing into real left and right for the layout
        // direction. The shadow and the text both use this one value, so they cannot drift apart.
        const int align = int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextSingleLine;
        if (_shadow.alpha() > 0 && !shown.isEmpty()) {
            _makeShadow(shown, box.size(), align);
            // The image is larger than the text box by _pad on every side, so it starts that far
            // up and left, then drops by kDrop. Blur that reaches past the label's edge is clipped
            // by the widget.
            p.drawImage(QPointF(box.topLeft()) + QPointF(-_pad, -_pad + kDrop), _image);
        }
        style()->drawItemText(&p, box, align, palette(), isEnabled(), shown, foregroundRole());
    }

private:
    // The text's shape blurred in the shadow colour, kept while the text,
    // its font, room and scale stay.
    void _makeShadow(const QString &shown, QSize room, int align) {
        const double dpr = devicePixelRatioF();
        // All five values shape the image, so a change in one rebuilds it. The shadow colour is
        // not compared because only the constructor sets it. _dprFor starts at 0, which no real
        // screen scale equals, so the first call builds the image.
        if (shown == _shownFor && font() == _fontFor && room == _roomFor && dpr == _dprFor && align == _alignFor)
            return;
        _shownFor = shown;
        _fontFor = font();
        _roomFor = room;
        _dprFor = dpr;
        _alignFor = align;
        const double sigma = soft::sigmaForBlurRadius(kBlur);
        // The margin holds three sigmas of blur on each side. With a sigma of 3 it is 9, so a 100
        // by 20 room gives a 118 by 38 image, or 236 by 76 pixels at scale 2.
        _pad = int(std::ceil(3 * sigma));
        const QSize logical = room + QSize(2 * _pad, 2 * _pad);
        _image = QImage((QSizeF(logical) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        _image.fill(Qt::transparent);
        {
            QPainter ip(&_image);
            ip.scale(dpr, dpr);
            ip.setFont(font());
            // White only marks the text's shape; the shadow colour comes in with the blur below.
            ip.setPen(Qt::white);
            ip.drawText(QRect(QPoint(_pad, _pad), room), align, shown);
        }
        // The blur works on raw pixels, hence sigma times the scale. The image gets its pixel
        // ratio only afterwards: set before painting, it would add to the explicit scale() and
        // draw the text too large.
        soft::blurAlphaInto(_image, sigma * dpr, _shadow);
        _image.setDevicePixelRatio(dpr);
    }

    QColor _shadow;
    QImage _image;
    int _pad = 0;
    QString _shownFor;
    QFont _fontFor;
    QSize _roomFor;
    double _dprFor = 0;
    int _alignFor = 0;
};

}  // namespace

// Picks the first case that fits: goal reached, then a sad mood, then no streak, then the streak's
// length. Null pointers are allowed: without a service the mood counts as happy and the streak as
// 0, which gives the start-a-streak line. A streak of 3 gives the short streak text with its
// digits in the language's own form.
QString GoalIslandTile::statusLine(const DailyGoalService *service, const DailyGoalLiveDay *live,
                                   const QString &languageCode) {
    const GoalTexts &l = GoalTexts::texts();
    if (live && live->reached) return l.goalReachedShort();
    const GoalMood mood = service ? service->mood() : GoalMood::happy;
    if (mood == GoalMood::sad || mood == GoalMood::sadder) return goalMoodLine(l, mood, false);
    const int current = service ? service->streak().current : 0;
    if (current < 1) return l.plannerGoalStreakStart();
    return days::localDigits(l.goalStreakShort(current), languageCode);
}

GoalIslandTile::GoalIslandTile(IslandSceneSeams seams, Inputs inputs, QWidget *parent)
    : QAbstractButton(parent), _in(std::move(inputs)) {
    setObjectName(_in.large ? QStringLiteral("home-island-large") : QStringLiteral("home-island-small"));
    setCursor(Qt::PointingHandCursor);
    // A button would not be narrower than its wide hint: the tile shrinks
    // with a narrow window instead of running past its edge.
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    // _in.open is looked up at click time, so an action set after construction works, and a tile
    // without one only gives the haptic tap.
    connect(this, &QAbstractButton::clicked, this, [this] {
        Haptics::lightImpact();
        if (_in.open) _in.open();
    });
    const ThemeRoles &roles = Theme::paperOrDark(_in.paper);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (_in.large) {
        IslandScene::Options options;
        // A crop of the 1920 by 1080 picture that the island page shows in full: 60 off the left
        // and right, 40 off the top and 140 off the bottom, which leaves a 2:1 shape.
        options.viewRect = QRectF(60, 40, 1800, 900);
        options.fps = 30;
        _scene = new IslandScene(std::move(seams), options, this);
        _scene->setObjectName(QStringLiteral("home-island-scene"));
        _scene->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(_scene);

        // Not added to the column, since it must lie over the scene; _placeHeader() sets its
        // geometry.
        _header = new HeaderStrip(roles.islandScrim, this);
        auto *row = new QHBoxLayout(_header);
        row->setContentsMargins(14, 10, 10, 14);
        row->setSpacing(8);
        row->addWidget(new GoalGlyphView(GoalGlyph::landscape, 18, roles.islandAccent, _header));
        auto *title = new ShadowedLabel(roles.islandShadow, _header);
        title->setObjectName(QStringLiteral("home-island-title"));
        title->setText(GoalTexts::texts().goalIsland());
        QFont f = quillory::font(14, QFont::DemiBold, _in.fontFamily);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
        title->setFont(f);
        tileInk(title, roles.islandInk);
        row->addWidget(title, 1);
        _count = new ShadowedLabel(roles.islandShadow, _header);
        _count->setObjectName(QStringLiteral("home-island-parts"));
        _count->setMinimumWidth(0);  // the count is never cut
        // The count reads left to right even in a right-to-left language, as its text is built in
        // that order.
        _count->setLayoutDirection(Qt::LeftToRight);
        _count->setFont(quillory::font(12.5, QFont::Bold, _in.fontFamily));
        tileInk(_count, roles.islandInk);
        row->addWidget(_count);
        _chevron = new GoalGlyphView(GoalGlyph::chevron, 18, roles.islandChevron, _header);
        row->addWidget(_chevron);

        auto *below = new QWidget(this);
        auto *belowRow = new QHBoxLayout(below);
        belowRow->setContentsMargins(14, 10, 14, 12);
        belowRow->setSpacing(10);
        _mascot = new GoalMascot(GoalMood::happy, 30, below);
        belowRow->addWidget(_mascot, 0, Qt::AlignBottom);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        _line = new QLabel(GoalTexts::texts().goalReachedShort(), below);
        _line->setObjectName(QStringLiteral("home-island-large-line"));
        _line->setTextFormat(Qt::PlainText);
        _line->setFont(quillory::font(12.5, QFont::Bold, _in.fontFamily));
        tileInk(_line, roles.islandInk);
        texts->addWidget(_line);
        _rows = new GoalProgressRows({_in.paper, roles.islandInk, false, 4, 12.5, _in.fontFamily}, below);
        texts->addWidget(_rows);
        belowRow->addLayout(texts, 1);
        column->addWidget(below);
        // The tile is a single button, so its descendants must let clicks through. This has to run
        // after the last child is made, because it reaches only widgets that exist by now.
        for (QWidget *w : findChildren<QWidget *>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    } else {
        const HomeInk ink = HomeInk::of(_in.paper);
        auto *body = new QWidget;
        auto *bodyColumn = new QVBoxLayout(body);
        bodyColumn->setContentsMargins(0, 0, 0, 0);
        bodyColumn->setSpacing(8);
        _rows = new GoalProgressRows({_in.paper, ink.text, false, 6, 13, _in.fontFamily}, body);
        bodyColumn->addWidget(_rows);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        _mascot = new GoalMascot(GoalMood::happy, 28, body);
        row->addWidget(_mascot, 0, Qt::AlignTop);
        _line = new QLabel(body);
        _line->setObjectName(QStringLiteral("home-island-line"));
        _line->setTextFormat(Qt::PlainText);
        _line->setWordWrap(true);
        _line->setFont(quillory::font(11.5, QFont::Normal, _in.fontFamily));
        tileInk(_line, ink.dim);
        row->addWidget(_line, 1);
        bodyColumn->addLayout(row);
        auto *icon = new GoalGlyphView(GoalGlyph::landscape, 20, roles.islandAccent);
        // One attribute on this frame is enough below: a widget transparent for the mouse passes
        // over its children too.
        auto *tile = new HomeTile(_in.paper, icon, GoalTexts::texts().goalIsland(), body, {},
                                  QStringLiteral("home-island-small-frame"), _in.fontFamily, this);
        tile->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(tile);
    }
    if (_in.service) connect(_in.service, &DailyGoalService::changed, this, [this] { _build(); });
    if (_in.source) connect(_in.source, &FocusGoalSource::clockChanged, this, [this] { _build(); });
    // Has to come last: _build() uses _mascot, _rows and _line without null checks, and both
    // branches above set them.
    _build();
}

// Refills the existing widgets and creates none, so it can run on every signal. Both layouts share
// the first half; the rest is for the large tile.
void GoalIslandTile::_build() {
    const GoalTexts &l = GoalTexts::texts();
    DailyGoalService *service = _in.service;
    std::optional<DailyGoalLiveDay> live;
    if (service) live = service->live(_in.source ? _in.source->clock() : std::nullopt);
    // A live day may exist without rows. The progress block is then hidden, while its reached flag
    // still counts below.
    const bool hasLive = live && !live->rows().isEmpty();
    const GoalMood mood = service ? service->mood() : GoalMood::happy;
    _mascot->setMood(mood);
    _rows->setVisible(hasLive);
    if (hasLive) _rows->setDay(l, *live, _in.languageCode);
    if (!_in.large) {
        _line->setText(statusLine(service, live ? &*live : nullptr, _in.languageCode));
        setAccessibleName(l.goalIsland() + QStringLiteral(". ") + _line->text());
        // The small tile has no scene and no count label, so it must leave before they are used.
        return;
    }
    // No service or no stored day counts as 0, and a stored 412 would show as 300, so the count
    // never exceeds its total.
    const int parts = std::clamp(service && service->storedDay() ? service->storedDay()->parts : 0, 0, 300);
    const bool reached = live && live->reached;
    // Starts from the scene's current options so that the crop and frame rate from the constructor
    // survive.
    IslandScene::Options options = _scene->options();
    options.parts = parts;
    options.dimLights = service && service->streak().broken;
    _scene->setOptions(options);
    // Parts first, then /300, whatever the reading direction.
    _count->setText(QChar(0x202A) + days::localDigits(QString::number(parts), _in.languageCode) + QLatin1Char('/') +
                    days::localDigits(QStringLiteral("300"), _in.languageCode) + QChar(0x202C));
    // The large tile's line got its text in the constructor; here it is only shown or hidden.
    _line->setVisible(reached);
    QStringList said;
    if (reached) said << l.goalReachedShort();
    if (hasLive)
        for (const DailyGoalLive &row : live->rows()) said << goalProgressText(l, row, _in.languageCode);
    // Screen readers get one name for the whole tile: the island's title, the reached text if it
    // applies, each progress row, and the parts count at the end.
    QString label = l.goalIsland() + QStringLiteral(". ");
    if (!said.isEmpty()) label += said.join(QStringLiteral(". ")) + QStringLiteral(". ");
    label += days::localDigits(l.goalPartsOf(parts, 300), _in.languageCode);
    setAccessibleName(label);
}

// A tile may be shown many times but loads once. The zero timer lets the show finish first, and
// having the tile as its context drops the call if the tile is destroyed before then.
void GoalIslandTile::showEvent(QShowEvent *event) {
    QAbstractButton::showEvent(event);
    if (_loaded) return;
    _loaded = true;
    QTimer::singleShot(0, this, [this] {
        if (_in.service) detach(_in.service->load(), this, "Goal: island tile load");
    });
}

void GoalIslandTile::resizeEvent(QResizeEvent *event) {
    QAbstractButton::resizeEvent(event);
    _placeHeader();
    if (_in.large) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), kTileRadius, kTileRadius);
        // The mask also cuts the children, so the scene's square corners disappear, and clicks in
        // the cut corners miss the tile.
        setMask(QRegion(clip.toFillPolygon().toPolygon()));
    }
}

void GoalIslandTile::_placeHeader() {
    if (!_header || !_scene) return;
    // At least 44 high: a hint of 38 gives 44, a hint of 52 stays 52. The raise keeps the strip
    // above the scene.
    _header->setGeometry(0, 0, width(), std::max(44, _header->sizeHint().height()));
    _header->raise();
}

void GoalIslandTile::paintEvent(QPaintEvent *) {
    // The small tile's frame is drawn by its HomeTile child.
    if (!_in.large) return;
    const ThemeRoles &roles = Theme::paperOrDark(_in.paper);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so half of the border falls outside it; the inset leaves
    // room for a border up to 1.5 wide.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath path;
    path.addRoundedRect(box, kTileRadius, kTileRadius);
    // A fully transparent fill role means the theme has none of its own, and the screen's gradient
    // is used instead.
    if (roles.islandFill.alpha() > 0) {
        p.fillPath(path, roles.islandFill);
    } else {
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, roles.screenTop);
        fill.setColorAt(1, roles.screenBottom);
        p.fillPath(path, fill);
    }
    p.setPen(QPen(roles.islandBorder, roles.islandBorderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

GoalIslandTile *makeGoalIslandTile(GoalModule &app, bool large, QWidget *parent) {
    const FocusPalette palette = FocusPalette::of(app);
    GoalIslandTile::Inputs in;
    in.large = large;
    in.service = goalServiceOf(&app);
    in.source = &app.focusGoalSource();
    in.paper = palette.paper;
    in.languageCode = goalLocale(&app);
    in.fontFamily = palette.font;
    auto *tile = new GoalIslandTile(islandSceneSeamsOf(app), std::move(in), parent);
    // The closure is stored inside the tile, so it holds a guarded pointer. The module is held by
    // bare pointer and must outlive the tile.
    QPointer<GoalIslandTile> guard(tile);
    GoalModule *ctx = &app;
    tile->setOpen([guard, ctx] {
        if (guard) openGoalIsland(guard, *ctx);
    });
    return tile;
}

}  // namespace quillory
