// The sky: twinkling and earned stars from pre-rendered sprites, the moon
// by its phase, and the guiding star the comet leaves from.
#include <QLinearGradient>
#include <QRadialGradient>
#include <cmath>

#include "features/goal/island/island_images.h"
#include "features/goal/ui/island/island_renderer.h"
#include "ui/ease.h"

namespace quillory {

namespace {

// `a` is the opacity of the disc, `f` how much of it is lit and `glow` a factor on the halo's
// opacities.
struct MoonPhase {
    double a, f, glow;
};
// Indexed by moon level. The row of zeros holds the place of level 0, so that level 1 finds its
// own row.
constexpr MoonPhase kMoonPhases[] = {{0, 0, 0},         {0.55, 0.06, 0.22}, {0.78, 0.12, 0.36},
                                     {0.92, 0.2, 0.52}, {1.0, 0.3, 0.76},   {1.0, 1.0, 1.15}};
// About 38 degrees. With y pointing down, the lit side faces the lower right.
const double kMoonLight = std::atan2(0.61, 0.79);
constexpr QPointF kMoon(1655, 148);
constexpr QPointF kGuide(1560, 400);

// A triangle wave, eased: p runs from 0 to 2 and its second half is folded back, so 1.5 becomes
// 0.5. The star's number picks one of 15 speeds, with full cycles from 1.6 to 4.4. fmod keeps the
// sign of `t`, hence the correction for negative times.
double twinkle(int i, double t) {
    double p = std::fmod(t / (0.8 + 0.1 * (i % 15)), 2.0);
    if (p < 0) p += 2;
    if (p >= 1) p = 2 - p;
    return easeInOutStandard(p);
}

// Runs from white at x = 0 to (63, 81, 181) at x = 1; 0.5 gives (159, 168, 218).
QColor starRgb(double x, double a = 1) {
    return islandRgba(int(std::round(255 - 192 * x)), int(std::round(255 - 174 * x)), int(std::round(255 - 74 * x)), a);
}

// sprite.size is in image pixels, so dividing by `k` gives scene units. The exact comparison with
// 1 below works because settled stars are passed a literal 1, not a computed value close to it.
void drawStarSprite(IslandSurface &g, const IslandStarSprite &sprite, double x, double y, double k, double factor = 1) {
    if (sprite.img.isNull() || !(k > 0)) return;
    const double d = sprite.size / k * factor;
    // At its recorded size a sprite is drawn pixel for pixel: stars move
    // by a fraction of a pixel with the camera, and resampling them is most
    // of what the sky costs.
    if (factor == 1)
        g.pixelImageAt(sprite.img, x - d / 2, y - d / 2);
    else
        g.imageAt(sprite.img, x - d / 2, y - d / 2, d, d);
}

}  // namespace

// Alternates five outer points with five inner ones at 0.52 of the radius, each 36 degrees further
// on. The start at -90 degrees puts a point at the top.
QPainterPath IslandRenderer::starPath(double r) {
    QPainterPath path;
    for (int i = 0; i < 5; ++i) {
        const double a = kIslandTau * i / 5 - M_PI / 2;
        const QPointF outer(r * std::cos(a), r * std::sin(a));
        if (i == 0)
            path.moveTo(outer);
        else
            path.lineTo(outer);
        const double b = a + M_PI / 5;
        path.lineTo(0.52 * r * std::cos(b), 0.52 * r * std::sin(b));
    }
    path.closeSubpath();
    return path;
}

std::pair<QImage, double> IslandRenderer::softStarSprite(const QColor &colour, const IslandStarStyle &style, double x) {
    // Finds how far the drawing reaches in multiples of `x`, so that nothing is cut off at the
    // picture's edge. Spikes need room even when the halo is small, and 1.6 covers the star with
    // its widest stroke, which reaches about 1.2. For x = 5, a glow of 2.4 and spikes, the reach
    // is 3.6 and the side 40 pixels.
    double glow = std::max(style.glow, style.spikes > 0 ? 3.6 : 0.0);
    glow = std::max(glow, 1.6);
    const int n = int(std::ceil(2 * x * glow + 4));
    auto c = [&](double a) {
        QColor out = colour;
        out.setAlphaF(float(clampD(a)));
        return out;
    };
    QImage image = islandRecord(
        [&](IslandSurface &g) {
            g.translate(n / 2.0, n / 2.0);
            const double hx = x * style.glow;
            if (hx > 0) {
                QRadialGradient halo(QPointF(0, 0), hx);
                halo.setColorAt(0, c(0.26 * style.intensity));
                halo.setColorAt(0.4, c(0.09 * style.intensity));
                halo.setColorAt(1, c(0));
                g.fillRect(QRectF(-hx, -hx, 2 * hx, 2 * hx), halo);
            }
            if (style.spikes > 0) {
                // The upright spike is 0.8 as long as the level one. Both fade out towards their
                // tips.
                for (const auto &[angle, length] :
                     {std::pair{0.0, style.spikes}, std::pair{M_PI / 2, 0.8 * style.spikes}}) {
                    g.save();
                    g.rotate(angle);
                    QLinearGradient spike(QPointF(-x * length, 0), QPointF(x * length, 0));
                    spike.setColorAt(0, c(0));
                    spike.setColorAt(0.5, c(0.32));
                    spike.setColorAt(1, c(0));
                    g.fillEllipse(0, 0, x * length, std::max(0.12 * x, 0.6), spike);
                    g.restore();
                }
            }
            const QPainterPath star = starPath(0.74 * x);
            // Three strokes, each narrower and stronger than the last, pile up into a soft edge
            // without a blur.
            g.strokePath(star, 0.95 * x, c(0.08), Qt::FlatCap, Qt::RoundJoin);
            g.strokePath(star, 0.66 * x, c(0.16), Qt::FlatCap, Qt::RoundJoin);
            g.strokePath(star, 0.42 * x, c(0.4), Qt::FlatCap, Qt::RoundJoin);
            QRadialGradient body(QPointF(0, 0), std::max(x, 0.01));
            // The lower limit keeps the gradient's radius above zero when `x` is 0.
            body.setColorAt(0, style.core.value_or(c(1)));
            body.setColorAt(0.45, c(1));
            body.setColorAt(1, c(0.92));
            g.fillPath(star, body);
            g.strokePath(star, 0.26 * x, body, Qt::FlatCap, Qt::RoundJoin);
        },
        n, n);
    return {image, double(n)};
}

// Keeps a single set, for one look and pixel ratio. A call with another look or ratio frees it, so
// the reference returned earlier must not be used after that.
const IslandStarSprites &IslandRenderer::_starSpritesFor(double r) {
    if (_starSprites && _starSprites->lookName == _look.name && _starSprites->ratio == r) return *_starSprites;
    _starSprites.reset();
    auto set = std::make_unique<IslandStarSprites>();
    const bool warm = _look.warmStars;
    auto mk = [&](double r0, double col) {
        // Warm looks squeeze the colour value from 0..1 into 0.42..0.72, which drops the whitest
        // and the deepest tones.
        const double mixed = warm ? 0.42 + 0.3 * col : col;
        IslandStarStyle style;
        if (!warm) style.core = QColor(Qt::white);
        style.glow = 2.4;
        style.intensity = warm ? 0.7 : 1.0;
        style.spikes = starHasSpikes(r0) ? 3.4 : 0;
        // The radius is in image pixels: r0 = 2 at ratio 1 and star size 1 gives 8.
        const auto [img, size] = softStarSprite(starRgb(mixed), style, (3.2 * r0 + 1.6) * r * _look.starSize);
        return IslandStarSprite{img, size};
    };
    // Appended in the order of skyBase, because _drawStars pairs sprites and rows by position.
    for (const IslandRow &row : _data->skyBase) set->sky << mk(row.value(2), row.value(3));
    for (int j = 0; j < _data->parts.size(); ++j) {
        const IslandPart &p = _data->parts[j];
        // Keyed by the part's index in the data, which is the index _drawStars looks up.
        if (p.k() == QLatin1String("star")) set->parts[j] = mk(p.d(QStringLiteral("r")), p.d(QStringLiteral("col")));
    }
    const double R = 7.2 * r;
    std::pair<QImage, double> guide =
        warm ? softStarSprite(QColor(255, 206, 130), {QColor::fromRgba(0xFFFFFAE8), 3.0, 1.1, 3.4}, 0.85 * R)
             : softStarSprite(QColor(255, 250, 238), {QColor(Qt::white), 3.6, 1.25, 3.2}, R);
    set->guide = {guide.first, guide.second};
    set->lookName = _look.name;
    set->ratio = r;
    _starSprites = std::move(set);
    ++_recordings.starSets;
    return *_starSprites;
}

// Draws the background stars first and the earned ones over them. Both twinkle by their position
// in their list; an earned star also swells and shines brighter while it is being revealed.
void IslandRenderer::_drawStars(IslandSurface &g, const IslandState &state, const IslandStarSprites &sprites, double t,
                                double k) {
    if (_look.skyStars > 0) {
        for (int i = 0; i < _data->skyBase.size() && i < sprites.sky.size(); ++i) {
            const IslandRow &row = _data->skyBase[i];
            g.setAlpha(clampD((0.4 * twinkle(i, t) + 0.2) * _look.starBrightness * _look.skyStars));
            drawStarSprite(g, sprites.sky[i], row.value(0), row.value(1), k);
        }
    }
    for (int i = 0; i < state.stars.size(); ++i) {
        const PartRef &ref = state.stars[i];
        const double h = revealOf(ref.index);
        if (h <= 0) continue;
        // A star grows to 2.3 times its size halfway through its reveal and shrinks back. Once
        // settled the factor is exactly 1, which lets drawStarSprite copy it pixel for pixel.
        const double l = h < 1 ? 1 + 1.3 * std::sin(M_PI * h) : 1;
        double m = _look.starPartAlpha;
        if (h < 1) {
            // Holds the boosted opacity until h = 0.55, then eases it down to the normal one. With
            // a part opacity of 0.8 and a boost of 1.5, it goes from 1.2 through 1.0 at h = 0.775
            // to 0.8. Values above 1 are clamped only after all factors are multiplied.
            const double u = clampD((h - 0.55) / 0.45);
            const double boost = _look.starRevealBoost * _look.starPartAlpha;
            m = u * u * (3 - 2 * u) * (_look.starPartAlpha - boost) + boost;
        }
        g.setAlpha(clampD((0.4 * twinkle(i, t) + 0.2) * std::min(1.5 * h, 1.0) * (h < 1 ? 1.5 : 1) *
                          _look.starBrightness * m));
        const auto sprite = sprites.parts.constFind(ref.index);
        if (sprite != sprites.parts.cend())
            drawStarSprite(g, *sprite, ref.part->d(QStringLiteral("x")), ref.part->d(QStringLiteral("y")), k, l);
    }
    g.setAlpha(1);
}

// While a moon part is being revealed, the level comes from that part and not from the state: the
// previous level fades out as the new one fades in. Level 1 has nothing before it, so it grows
// from 0.82 of its size instead.
void IslandRenderer::_drawMoon(IslandSurface &g, const IslandState &state, double k) {
    auto draw = [&](int level, double opacity, double factor = 1) {
        if (level <= 0 || level > 5 || !(opacity > 0)) return;
        const IslandLayer &layer = _moonImage(level, k);
        g.setAlpha(opacity);
        // Matches the 304 units _moonImage records, so the disc keeps its size at factor 1.
        const double side = 304 * factor;
        g.imageAt(layer.image, kMoon.x() - side / 2, kMoon.y() - side / 2, side, side);
        g.setAlpha(1);
    };
    if (_reveal && _reveal->part.k() == QLatin1String("moon")) {
        const int L = _reveal->part.i(QStringLiteral("level"));
        const double p = _reveal->progress;
        if (L > 1) draw(L - 1, 1 - p);
        draw(L, p, L <= 1 ? 0.82 + 0.18 * easeOut(p) : 1);
        return;
    }
    draw(state.moonLevel, 1);
}

// Outlines the lit part of a disc of radius 38, lit from the right: the right half circle, then
// the shadow line back up as half an ellipse. With e = 0, f = 0.5 gives a straight line, f = 0.3 a
// crescent and f = 1 the full disc. A larger `e` pushes the line further into the dark side.
QPainterPath IslandRenderer::moonLitPath(double e, double f) {
    QPainterPath path;
    path.moveTo(0, -38);
    // The right half, top to bottom (Qt's angles run counter-clockwise).
    path.arcTo(QRectF(-38, -38, 76, 76), 90, -180);
    const double m = 1 - 2 * f - e;
    // Runs from the bottom up, because the arc has just ended there; the other way round the
    // outline would cross itself.
    for (int n = 48; n >= 0; --n) {
        // 1444 is 38 squared. The maximum keeps rounding at the two poles from giving the root of
        // a negative number.
        const double y = n * 76.0 / 48 - 38;
        path.lineTo(m * std::sqrt(std::max(1444 - y * y, 0.0)), y);
    }
    path.closeSubpath();
    return path;
}

// Records a moon once for each look, level and scale, and afterwards returns the stored picture.
// The scale enters the key with four decimals, so smaller differences share a picture.
const IslandLayer &IslandRenderer::_moonImage(int level, double k) {
    const QString key = _look.name + QString::number(level) + QLatin1Char('@') + QString::number(k, 'f', 4);
    auto it = _moonLayers.constFind(key);
    if (it != _moonLayers.cend()) return *it;
    const MoonPhase phase = kMoonPhases[std::clamp(level, 1, 5)];
    const double L = kMoonLight;
    QImage image = islandRecord(
        [&](IslandSurface &g) {
            g.scale(k, k);
            g.translate(152, 152);
            // The halo's centre leans towards the lit side by up to 17.1 units, less as the moon
            // fills: about 16 at f = 0.06 and 0 when full.
            QRadialGradient halo(QPointF(std::cos(L), std::sin(L)) * (1 - phase.f) * 17.1, 152);
            const QList<double> stops{0, 0.16, 0.42};
            for (int i = 0; i < 3; ++i)
                halo.setColorAt(
                    stops[i], IslandLook::rgb(_look.moonHaloRgb.value(i), _look.moonHaloAlphas.value(i) * phase.glow));
            halo.setColorAt(1, IslandLook::rgb(_look.moonHaloRgb.value(3), 0));
            g.fillRect(QRectF(-152, -152, 304, 304), halo);
            // Laid under the disc and outside its layer, so the mask below does not cut it away
            // from the dark side.
            if (_look.earthshine && (level == 2 || level == 3)) g.fillCircle(0, 0, 37.43, *_look.earthshine);
            g.save();
            g.clipRect(QRectF(-41.8, -41.8, 83.6, 83.6));
            // The disc gets a layer of its own. Without it the mask would erase the halo as well,
            // and the opacity would act on each crater instead of on the whole.
            g.saveLayer(clampD(phase.a));
            QRadialGradient disc(QPointF(0, 0), 38, QPointF(11.4, 11.4), 0);
            const QList<double> discStops{0, 0.75, 1};
            for (int i = 0; i < 3; ++i) disc.setColorAt(discStops[i], _look.moonColors.value(i));
            g.fillCircle(0, 0, 38, disc);
            // Paints only where the disc already is, so craters reaching over its rim leave no
            // marks outside.
            g.blend = QPainter::CompositionMode_SourceAtop;
            // The fixed seed puts the craters in the same places at each level and scale. Adding,
            // dropping or reordering a draw in the loop would move them.
            Mulberry32 rnd(9);
            for (int i = 0; i < 9; ++i) {
                const double e = rnd(), f = rnd(), gg = rnd(), h = rnd();
                const QPointF centre((e - 0.4) * 38, (f - 0.4) * 38);
                const double radius = (0.22 * gg + 0.12) * 38;
                QRadialGradient crater(centre, radius);
                crater.setColorAt(0, IslandLook::rgb(_look.craterRgb, (0.06 * h + 0.06) * _look.craterStrength));
                crater.setColorAt(1, IslandLook::rgb(_look.craterRgb, 0));
                g.fillCircle(centre.x(), centre.y(), radius, crater);
            }
            g.blend = QPainter::CompositionMode_SourceOver;
            // When this layer is restored, the disc is kept only where the mask is opaque.
            g.saveLayer(1, QPainter::CompositionMode_DestinationIn);
            g.rotate(L);
            // Goes from the widest and faintest shape to the exact one at full strength, which
            // softens the shadow line. For f = 0.3 the line moves through 0.3, 0.335, 0.365 and
            // 0.4 of the radius.
            for (const auto &[inset, opacity] :
                 {std::pair{0.1, 0.18}, std::pair{0.065, 0.3}, std::pair{0.035, 0.5}, std::pair{0.0, 1.0}})
                g.fillPath(moonLitPath(inset, phase.f), islandRgba(0, 0, 0, opacity));
            g.restore();  // the mask keeps the lit side
            g.restore();  // the disc at its opacity
            g.restore();
        },
        304 * k, 304 * k);
    ++_recordings.moons;
    return *_moonLayers.insert(key, IslandLayer{std::move(image), QRectF(-152, -152, 304, 304)});
}

// Pulses on a cycle of 3.2, folded and eased as in `twinkle`. `flare` adds to the glow, the
// opacity and the size together.
void IslandRenderer::_drawGuidingStar(IslandSurface &g, const IslandStarSprites &sprites, double t, double flare,
                                      double k) {
    double p = std::fmod(t / 1.6, 2.0);
    if (p < 0) p += 2;
    if (p >= 1) p = 2 - p;
    const double d = easeInOutStandard(p);
    if (_look.guideGlow > 0) {
        g.blend = QPainter::CompositionMode_Plus;
        // The radius breathes between 34 and 44 at rest and reaches 114.4 at the top of the pulse
        // with a flare of 1.
        g.glow(_sprites->white, kGuide.x(), kGuide.y(), (10 * d + 34) * (1.6 * flare + 1),
               _look.guideGlow + 0.06 * d + 0.4 * flare);
        g.blend = QPainter::CompositionMode_SourceOver;
    }
    g.setAlpha(std::min(_look.guideBase + _look.guidePulse * d + _look.guideFlare * flare, 1.0));
    // The factor differs from 1 during the pulse, so this star is resampled, unlike the settled
    // ones.
    drawStarSprite(g, sprites.guide, kGuide.x(), kGuide.y(), k, 1 + 0.06 * d + 0.35 * flare);
    g.setAlpha(1);
}

}  // namespace quillory
