/*
 * Holds the fixed tables of islets, falls and stones, a few easing and hashing helpers, and the
 * conversion from the description's art coordinates to scene points. IslandGeometry shares
 * ownership of the description and derives its scales once, in the constructor; the point methods
 * then only multiply and offset. Questions about an islet go through isletSurface(), which joins
 * the table entry with its art. Lookups that find nothing in the description throw
 * IslandAssetError, while the table lookups by id return null.
 */
#include "features/goal/island/island_model.h"

#include <QHash>
#include <QRegularExpression>
#include <array>
#include <bit>
#include <cmath>

namespace quillory {

// Entries are initialised by position, so a field inserted in IsletSpec shifts the values after
// it. The list is static because isletSpecOf() returns pointers into it.
const QList<IsletSpec> &isletSpecs() {
    static const QList<IsletSpec> specs{
        {QStringLiteral("A"), QStringLiteral("islet_m"), 1643, 648, 205, 0.1, 5.0, 8.3, 0.4, 0.34},
        {QStringLiteral("B"), QStringLiteral("islet_l"), 251, 478, 168, 0.18, 4.0, 10.1, 2.1, 0.27},
    };
    return specs;
}

// An entry fills either `at` or the pair `islet` and `rim`. Level 0 has width 0, and the lists
// differ in length: F1 goes up to level 3, F4 only to level 1, so check the level before indexing.
const QList<FallSpec> &fallSpecs() {
    static const QList<FallSpec> specs{
        {QStringLiteral("F1"), -0.4, QString(), std::nullopt, {0, 12, 17, 22}},
        {QStringLiteral("F2"), 0.46, QString(), std::nullopt, {0, 10, 14, 19}},
        {QStringLiteral("F3"), std::nullopt, QStringLiteral("B"), 0.38, {0, 6, 9}},
        {QStringLiteral("F4"), std::nullopt, QStringLiteral("A"), 0.72, {0, 6}},
    };
    return specs;
}

const QList<StoneSpec> &stoneSpecs() {
    static const QList<StoneSpec> specs{{1312, 792, 0.15}, {1367, 832, 0.13}, {1421, 792, 0.12}};
    return specs;
}

const IsletSpec *isletSpecOf(const QString &id) {
    for (const IsletSpec &s : isletSpecs())
        if (s.id == id) return &s;
    return nullptr;
}

const FallSpec *fallSpecOf(const QString &id) {
    for (const FallSpec &s : fallSpecs())
        if (s.id == id) return &s;
    return nullptr;
}

// Takes the fraction of a strongly magnified sine, so neighbouring seeds give unrelated values.
// Subtracting the floor keeps negative products in range too: −2.3 gives 0.7.
double sineHash(double v) {
    // A scene asks the same few hundred seeds every frame (fireflies, motes,
    // falls, planks): a small memo per thread spares the sine.
    struct Slot {
        quint64 key;
        double value;
        // A fresh slot is all zeros, and 0 is also the bit pattern of 0.0; without this flag the
        // first request for seed 0.0 would count as a hit.
        bool used;
    };
    thread_local std::array<Slot, 2048> memo;
    const auto bits = std::bit_cast<quint64>(v);
    // The shift keeps the top 64 − 53 = 11 bits, an index of 0..2047 that fits the 2048 slots;
    // change both together. Seeds that share a slot overwrite each other, which costs a
    // recalculation but never a wrong value, since the full key is compared.
    Slot &slot = memo[(bits * 0x9E3779B97F4A7C15ull) >> 53];
    if (slot.used && slot.key == bits) return slot.value;
    const double z = std::sin(v * 127.1 + 311.7) * 43758.5453;
    slot = {bits, z - std::floor(z), true};
    return slot.value;
}

// The two cubic halves meet at 0.5, where both give 0.5; 0.75 gives 1 − 0.125 / 2 = 0.9375. Input
// is not clamped.
double easeInOut(double x) {
    if (x < 0.5) return 4 * x * x * x;
    const double k = 2 - 2 * x;
    return 1 - k * k * k / 2;
}

// Fast at first, then settling: 0.5 already gives 0.875.
double easeOut(double x) {
    const double k = 1 - x;
    return 1 - k * k * k;
}

IslandGeometry::IslandGeometry(std::shared_ptr<const IslandData> data) : _data(std::move(data)) {
    if (!_data) throw IslandAssetError(QStringLiteral("[Island] no description"));
    // Fits the art's width to 1040 scene units at zoom 1; the meadow radii follow from the same
    // factor.
    _scale = 1040.0 / _data->w;
    _rx = _data->meadow.rx * _scale;
    _ry = _data->meadow.ry * _scale;
    const IslandBonsai &b = _data->bonsai;
    const double height = b.base.size() >= 2 ? b.base[1] - b.top : 0.0;
    // Makes the trunk 300 scene units tall: 600 art pixels from base to top give 0.5.
    _trunkScale = 300.0 / height;
}

// Built on the first call and kept, so the returned reference lasts as long as this object. That
// first call writes the cache without a lock, although the method is const.
const QList<IslandGeometry::BlossomSlot> &IslandGeometry::blossoms() const {
    if (!_blossoms) {
        QList<BlossomSlot> out;
        const QList<IslandClump> &clumps = _data->bonsai.clumps;
        // Each round takes one slot from every clump that still has it: clumps with 3 and 1
        // blossoms give a0, b0, a1, a2. The first round that adds nothing ends the loop, also when
        // there are no clumps.
        for (qsizetype slot = 0;; ++slot) {
            bool any = false;
            for (const IslandClump &c : clumps) {
                if (slot >= c.blossoms.size()) continue;
                const IslandRow &row = c.blossoms[slot];
                out.append({row.value(0), row.value(1), c.key});
                any = true;
            }
            if (!any) break;
        }
        _blossoms = std::move(out);
    }
    return *_blossoms;
}

// The meadow's centre lands on the scene's centre, 960, 540, and `s` zooms around it. With a scale
// of 0.5 and `s` 2, a point 100 pixels right of the centre gets x 1060.
QPointF IslandGeometry::ipx(double a, double b, double s) const {
    return {960 + (a - md().cx) * _scale * s, 540 + (b - md().cy) * _scale * s};
}

// Here u and w are fractions of the meadow's radii, so u² + w² = 1 is its rim.
QPointF IslandGeometry::uw(double u, double w, double s) const {
    return {960 + u * _rx * s, 540 + w * _ry * s};
}

// Takes the nearest row without interpolating. Rows need no order, a tie keeps the earlier one,
// and an x beyond the outline gets the closest end.
double IslandGeometry::contourAt(const IslandRows &rows, double x) {
    if (rows.isEmpty()) throw IslandAssetError(QStringLiteral("[Island] an outline with no rows"));
    qsizetype best = 0;
    double bestDistance = std::abs(rows[0].value(0) - x);
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const double distance = std::abs(rows[i].value(0) - x);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return rows[best].value(1);
}

// Halfway by point count, not by length: four points give b = 1.5, the middle of the second
// segment.
QPointF IslandGeometry::polyPoint(const QList<QPointF> &points) {
    const qsizetype n = points.size();
    if (n == 0) throw IslandAssetError(QStringLiteral("[Island] a polyline with no points"));
    if (n == 1) return points[0];
    const double b = (n - 1) * 0.5;
    const qsizetype c = std::min<qsizetype>(qsizetype(std::floor(b)), n - 2);
    const double f = b - c;
    return points[c] + (points[c + 1] - points[c]) * f;
}

QPointF IslandGeometry::polyPointRaw(const IslandRows &rows, double t) {
    const qsizetype n = rows.size();
    if (n == 0) throw IslandAssetError(QStringLiteral("[Island] a polyline with no points"));
    if (n == 1) return {rows[0].value(0), rows[0].value(1)};
    const double b = t * (n - 1);
    // At t = 1 the floor would pick the last point, which starts no segment; the cap uses the
    // segment before it with f = 1. A negative t would index before the first row.
    const qsizetype c = std::min<qsizetype>(qsizetype(std::floor(b)), n - 2);
    const double f = b - c;
    return {lerpD(rows[c].value(0), rows[c + 1].value(0), f), lerpD(rows[c].value(1), rows[c + 1].value(1), f)};
}

// The family is the name without its digits: "lanternA3" is looked up in "lanternA" under its full
// name. The returned pointer refers into the shared description and must not outlive it.
std::pair<QString, const IslandSprite *> IslandGeometry::spriteRef(const QString &name) const {
    static const QRegularExpression pattern(QStringLiteral("^(flora|grass|boulder|crystal|lanternA|lanternB)(\\d+)$"));
    const QRegularExpressionMatch m = pattern.match(name);
    if (m.hasMatch()) {
        const QString family = m.captured(1);
        auto fam = _data->sprites.constFind(family);
        if (fam != _data->sprites.cend()) {
            auto it = fam->constFind(name);
            if (it != fam->cend()) return {family, &*it};
        }
    }
    throw IslandAssetError(QStringLiteral("[Island] no sprite named ") + name);
}

// Names missing from the table fall back by prefix, then to 33, so "lanternA4" gets 33. Unlike
// spriteRef(), this accepts any name.
double IslandGeometry::spriteH(const QString &name) {
    static const QHash<QString, double> heights{
        {QStringLiteral("lanternA0"), 58}, {QStringLiteral("lanternA1"), 50}, {QStringLiteral("lanternA2"), 62},
        {QStringLiteral("lanternA3"), 64}, {QStringLiteral("lanternA5"), 44}, {QStringLiteral("lanternB0"), 46},
        {QStringLiteral("lanternB1"), 64}, {QStringLiteral("lanternB2"), 62}, {QStringLiteral("lanternB5"), 60},
        {QStringLiteral("flora0"), 48},    {QStringLiteral("flora1"), 48},    {QStringLiteral("flora2"), 46},
        {QStringLiteral("flora3"), 46},    {QStringLiteral("flora4"), 34},    {QStringLiteral("flora5"), 40},
        {QStringLiteral("flora6"), 40},    {QStringLiteral("flora7"), 42},    {QStringLiteral("flora8"), 38},
    };
    auto it = heights.constFind(name);
    if (it != heights.cend()) return *it;
    if (name.startsWith(QLatin1String("grass"))) return 24;
    if (name.startsWith(QLatin1String("boulder"))) return 30;
    return 33;
}

// Stages count from 1: the first gives 0.42, the last exactly 1, and stage 3 of 5 about 0.74. A
// stage below 1 would raise a negative number to a fractional power, which is NaN.
double IslandGeometry::growScale(int stage) const {
    const qsizetype stages = _data->bonsai.stages.size();
    if (stages < 2) throw IslandAssetError(QStringLiteral("[Island] fewer than two trunk stages"));
    const double f = double(stage - 1) / double(stages - 1);
    if (f == 1.0) return 1.0;
    return 0.42 + 0.58 * std::pow(f, 0.85);
}

// The midpoint comes from the end rows in x and from the middle row's two y values; it is the art
// point that callers' `origin` stands for.
IsletSurface IslandGeometry::isletSurface(const QString &id) const {
    const IsletSpec *spec = isletSpecOf(id);
    if (!spec) throw IslandAssetError(QStringLiteral("[Island] no islet ") + id);
    auto art = _data->islets.constFind(spec->art);
    if (art == _data->islets.cend() || art->surface.isEmpty() || art->w == 0)
        throw IslandAssetError(QStringLiteral("[Island] no islet art ") + spec->art);
    const IslandRows &rows = art->surface;
    const IslandRow &mid = rows[rows.size() / 2];
    return {&*art, spec->width / art->w, spec, (rows.first().value(0) + rows.last().value(0)) / 2,
            (mid.value(1) + mid.value(2)) / 2};
}

// Rounds to a whole row and clamps, so a t outside 0..1 gives an end of the rim. The final −1
// lifts the point by one scene unit.
QPointF IslandGeometry::isletRimPoint(const QString &id, QPointF origin, double t) const {
    const IsletSurface s = isletSurface(id);
    const IslandRows &rows = s.art->surface;
    const qsizetype index =
        std::clamp<qsizetype>(qsizetype(std::round(t * double(rows.size() - 1))), 0, rows.size() - 1);
    const IslandRow &row = rows[index];
    return {origin.x() + (row.value(0) - s.midX) * s.scale, origin.y() + (row.value(2) - s.midY) * s.scale - 1};
}

QPointF IslandGeometry::isletTip(const QString &id, QPointF origin) const {
    const IsletSurface s = isletSurface(id);
    return {origin.x() + (s.art->tip.value(0) - s.midX) * s.scale,
            origin.y() + (s.art->tip.value(1) - s.midY) * s.scale};
}

// Scales the light's offset from the foot by drawn height over sprite height; flipping mirrors x
// only. Foot (20, 60), light (30, 10), sprite height 60 and h 30 give x + 5, or x − 5 flipped, and
// y − 25.
std::optional<QPointF> IslandGeometry::lightOf(const QString &name, bool flip, double x, double y, double h) const {
    const IslandSprite *sprite = spriteRef(name).second;
    if (!sprite->light || sprite->light->size() < 2) return std::nullopt;
    const double k = h / sprite->rect.value(3, 1);
    const QList<double> &light = *sprite->light;
    return QPointF(x + (flip ? -1 : 1) * (light[0] - sprite->foot.value(0)) * k,
                   y + (light[1] - sprite->foot.value(1)) * k);
}

}  // namespace quillory
