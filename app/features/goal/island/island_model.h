#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "features/goal/island/island_data.h"

namespace quillory {

// The two floating islets.
struct IsletSpec {
    QString id;
    QString art;
    double x = 0, y = 0;
    double width = 0;
    double haze = 0;
    double bobAmplitude = 0, bobPeriod = 0, bobPhase = 0;
    double parallax = 0;
};

// The four waterfalls: F1, F2 from the island's rim at meadow x `at`, F3, F4
// from an islet's surface at rim fraction `rim`.
struct FallSpec {
    QString id;
    std::optional<double> at;
    QString islet;  // empty for the island's own falls
    std::optional<double> rim;
    QList<double> widths;  // by level
};

struct StoneSpec {
    double x = 0, y = 0, size = 0;
};

// Null for an id outside the tables.
const IsletSpec *isletSpecOf(const QString &id);
const FallSpec *fallSpecOf(const QString &id);
const QList<IsletSpec> &isletSpecs();
const QList<FallSpec> &fallSpecs();
const QList<StoneSpec> &stoneSpecs();

// The seeded generator behind every drawing that must look random and stay
// the same from frame to frame; the same sequence on every platform.
class Mulberry32 {
public:
    explicit Mulberry32(std::uint32_t seed) : _state(seed) {}
    // The next value in [0, 1).
    double operator()() {
        _state += 0x6D2B79F5u;
        std::uint32_t t = _state;
        t = (t ^ (t >> 15)) * (t | 1u);
        t ^= t + (t ^ (t >> 7)) * (t | 61u);
        return double(t ^ (t >> 14)) / 4294967296.0;
    }
    double next() { return (*this)(); }

private:
    std::uint32_t _state;
};

// A fixed value in [0, 1) for each v: per-item variation without a generator.
double sineHash(double v);

inline constexpr double kIslandTau = 6.283185307179586;

double easeInOut(double x);
double easeOut(double x);
inline double lerpD(double a, double b, double t) {
    return a + (b - a) * t;
}
// NaN passes through.
inline double clampD(double x) {
    return x < 0 ? 0.0 : (x > 1 ? 1.0 : x);
}

// Insertion sort by `greater(a, b)` (a sorts after b): equal elements keep
// their order.
template <typename T, typename Less>
void stableSort(QList<T> &list, Less greater) {
    for (qsizetype i = 1; i < list.size(); ++i) {
        T item = list[i];
        qsizetype j = i - 1;
        while (j >= 0 && greater(list[j], item)) {
            list[j + 1] = list[j];
            --j;
        }
        list[j + 1] = item;
    }
}

struct IsletSurface {
    const IslandIsletArt *art = nullptr;
    double scale = 0;
    const IsletSpec *spec = nullptr;
    double midX = 0, midY = 0;
};

// The island's measurements in the 1920 × 1080 scene; throws
// IslandAssetError where the description lacks what a question needs.
class IslandGeometry {
public:
    explicit IslandGeometry(std::shared_ptr<const IslandData> data);

    const IslandData &data() const { return *_data; }
    const std::shared_ptr<const IslandData> &dataPtr() const { return _data; }
    const IslandMeadow &md() const { return _data->meadow; }
    double scale() const { return _scale; }
    double rx() const { return _rx; }
    double ry() const { return _ry; }
    double trunkScale() const { return _trunkScale; }

    struct BlossomSlot {
        double x = 0, y = 0;
        QString clump;
    };
    // Every clump's slots interleaved: each clump's first, then each second…
    const QList<BlossomSlot> &blossoms() const;

    QPointF ipx(double a, double b, double s) const;
    QPointF uw(double u, double w, double s) const;
    static double contourAt(const IslandRows &rows, double x);
    static QPointF polyPoint(const QList<QPointF> &points);
    static QPointF polyPointRaw(const IslandRows &rows, double t);
    std::pair<QString, const IslandSprite *> spriteRef(const QString &name) const;
    static double spriteH(const QString &name);
    double growScale(int stage) const;
    IsletSurface isletSurface(const QString &id) const;
    QPointF isletRimPoint(const QString &id, QPointF origin, double t) const;
    QPointF isletTip(const QString &id, QPointF origin) const;
    static double haloY(double s) { return 540 + 400 * s; }
    std::optional<QPointF> lightOf(const QString &name, bool flip, double x, double y, double h) const;

private:
    std::shared_ptr<const IslandData> _data;
    double _scale = 0;
    double _rx = 0, _ry = 0;
    double _trunkScale = 0;
    mutable std::optional<QList<BlossomSlot>> _blossoms;
};

}  // namespace quillory
