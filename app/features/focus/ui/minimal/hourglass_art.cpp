/*
 * Loads the hourglass pictures, derives further ones from them and shares the set among its
 * holders. The first retain starts a load and the last release drops the images. load decodes
 * three files, has a worker thread compute two sand textures from the tile, then paints the tinted
 * glass, the reflection and the sprite. The shared state is one static HgArtHolding without a
 * lock, so retain, release and the resumed load have to stay on one thread; the worker sees only
 * its own copy of the bytes.
 */
#include "features/focus/ui/minimal/hourglass_art.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QFile>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <array>
#include <cmath>

#include "features/focus/ui/minimal/hourglass_model.h"
#include "utils/async.h"

namespace quillory {

namespace {

// pendingLoad is the id of the load whose result is still wanted. lastLoad only grows, so an id is
// not used twice and it doubles as the number of loads started.
struct HgArtHolding {
    int holders = 0;
    std::unique_ptr<HourglassArt> art;
    int pendingLoad = 0;  // 0: none
    int lastLoad = 0;
    int imagesDisposed = 0;
};

HgArtHolding &hgArtHolding() {
    static HgArtHolding holding;
    return holding;
}

// One picture of the art folder at its own size, premultiplied.
QImage hgDecode(const QString &folder, const QString &name, QString &error) {
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".webp");
    QImageReader reader(path);
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull()) {
        // Only the first failure is kept; the later decodes still run but do not overwrite it.
        if (error.isEmpty()) error = path + QStringLiteral(": ") + reader.errorString();
        return {};
    }
    return image;
}

double artFract(double v) {
    return v - std::floor(v);
}

void hgPutSand(uchar *px, double brightness) {
    std::array<double, 3> rgb{};
    hgSandRGB(rgb, brightness);
    px[0] = uchar(_u8(rgb[0]));
    px[1] = uchar(_u8(rgb[1]));
    px[2] = uchar(_u8(rgb[2]));
    px[3] = 255;
}

// Moves each channel towards a warm white of 255, 240, 200 by the share c and leaves alpha alone.
// A grey of 100 with c = 0.5 becomes 178, 170, 150.
void hgBrighten(uchar *px, double c) {
    px[0] = uchar(_u8(px[0] + (255 - px[0]) * c));
    px[1] = uchar(_u8(px[1] + (240 - px[1]) * c));
    px[2] = uchar(_u8(px[2] + (200 - px[2]) * c));
}

// The worker gets its own copy of the bytes; the buffers come back shared.
QFuture<HgMaterials> hgStartMaterials(const QByteArray &tile, int tileWidth) {
    return QtConcurrent::run(
        [bytes = QByteArray(tile.constData(), tile.size()), tileWidth] { return hgBuildMaterials(bytes, tileWidth); });
}

QCoro::Task<void> hgRunLoad(int id) {
    std::unique_ptr<HourglassArt> art = co_await HourglassArt::load(QStringLiteral(":/hourglass"));
    HgArtHolding &h = hgArtHolding();
    // The id tells this load from a newer one. If load 1 is released and a new retain starts load
    // 2, load 1 finds 2 here, frees its own images and leaves load 2 pending.
    if (h.pendingLoad != id) {
        // Released while loading: nobody waits for this art.
        if (art) HourglassArt::disposeImages(*art);
        co_return;
    }
    // Cleared before the failure check, so that after a failed load the next retain can try again.
    h.pendingLoad = 0;
    if (!art) co_return;
    if (h.holders > 0) {
        h.art = std::move(art);
        HourglassArt::revision().bump();
    } else {
        HourglassArt::disposeImages(*art);
    }
}

}  // namespace

int _u8(double x) {
    // Written as a negation so that NaN also gives 0.
    if (!(x > 0)) return 0;
    if (x >= 255) return 255;
    return int(std::nearbyint(x));  // the default rounding mode ties to even
}

HgMaterials hgBuildMaterials(const QByteArray &tile, int w) {
    HgMaterials out;
    // At least w full rows are needed, because texel wraps both coordinates at w and reads only
    // the top square. A width of 256 needs 262144 bytes. The width is tested first, as the check
    // divides by it.
    if (w <= 0 || tile.size() / 4 / w < w) {
        out.error = QStringLiteral("sand tile of %1 bytes is too small for a width of %2").arg(tile.size()).arg(w);
        return out;
    }
    constexpr int W = kHgArtWidth, H = kHgArtHeight;
    // Zero bytes are transparent, so whatever lies outside the body stays empty.
    out.lit = QByteArray(qsizetype(W) * H * 4, '\0');
    out.flat = QByteArray(qsizetype(W) * H * 4, '\0');
    auto *lit = reinterpret_cast<uchar *>(out.lit.data());
    auto *flat = reinterpret_cast<uchar *>(out.flat.data());
    const auto *tp = reinterpret_cast<const uchar *>(tile.constData());
    const auto texel = [&](int y, int x) { return tp + (qsizetype(y % w) * w + (x % w)) * 4; };

    // The body: the glass's width plus 3 units each side, row by row.
    const int yEnd = std::min(int(std::ceil(kHgFloorY)) + 6, H);
    for (int y = int(std::floor(kHgChamberTop)) - 4; y < yEnd; ++y) {
        // The lower limit keeps the division by r below usable where the glass is very narrow.
        const double r = std::max(6.0, hgRIn(y + 0.5));
        const double neck = hgSmoothstep(0, 250, std::abs(y + 0.5 - kHgNeckY));
        // Sand below the neck darkens over the last 60 units, down to 0.78 at the floor.
        const double floorDim = y <= kHgNeckY ? 1.0 : 0.78 + 0.22 * hgSmoothstep(0, 60, kHgFloorY - y);
        const int x0 = std::max(0, int(std::floor(kHgAxisX - r - 3)));
        const int x1 = std::min(W - 1, int(std::ceil(kHgAxisX + r + 3)));
        for (int x = x0; x <= x1; ++x) {
            // Position across the glass, from -1 at the left wall to 1 at the right. The loop runs
            // 3 units past the wall, and without the clamp the square root below would get a
            // negative number.
            const double m = std::clamp((x + 0.5 - kHgAxisX) / r, -1.0, 1.0);
            // Treats the body as a round column lit from the upper left: the centre gets 0.834,
            // the peak of about 1 lies near m = -0.552, and the right wall gets 0.
            const double lambert = std::max(0.0, -0.552 * m + 0.834 * std::sqrt(1 - m * m));
            const double u = std::clamp((std::abs(m) - 0.7) / 0.3, 0.0, 1.0);
            const double rim = u * u * (3 - 2 * u);
            const double light = (0.5 * lambert + 0.46) * (1 - 0.2 * rim) * (0.56 * neck + 0.44) * floorDim;
            const uchar *t = texel(y, x);
            // E is how far the tile's brightness is from mid grey and F how much its red exceeds
            // its blue. A mid-grey texel makes both 0 and so gives the plain brightness 1.
            const double E = ((t[0] + t[1] + t[2]) / 765.0 - 0.5) * 1.6 * 1.75;
            const double F = (t[0] - t[2]) / 255.0 * 0.35;
            const qsizetype at = (qsizetype(y) * W + x) * 4;
            hgPutSand(flat + at, std::max(0.0, (E + 1) * (F + 1)));
            // The lit texture also loses up to 45% of its grain contrast towards the rim; the flat
            // one keeps the grain and has no shading.
            const double k = 1 - 0.45 * rim;
            hgPutSand(lit + at, std::max(0.0, (E * k + 1) * (F * k + 1) * light));
        }
    }

    // Glints: sparse bright 2 × 2 grains, weaker where the light falls off.
    constexpr std::array<double, 4> weights = {1.0, 0.7, 0.7, 0.45};
    for (int y = 47; y < 1618 && y < H - 2; y += 2) {
        const double d = hgRIn(y + 1);
        if (d < 4) continue;
        // The margins and the steps of 2 keep each grain inside the glass and apart from its
        // neighbours.
        for (int x = int(std::ceil(kHgAxisX - d)) + 1; x < kHgAxisX + d - 2; x += 2) {
            const uchar *t = texel(y, x);
            const double v = (t[0] + t[1] + t[2]) / 765.0;
            if (v < 0.78) continue;
            // A hash of the position drops roughly a fifth of the candidates. It uses no random
            // state, so each build puts the glints in the same places.
            if (artFract(std::sin(((7.3 * x + 13.1 * y) * 1.618 + 0.37) * 127.1 + 311.7) * 43758.5453) > 0.8) continue;
            const double o = std::clamp((x + 1 - kHgAxisX) / d, -1.0, 1.0);
            const double lambert = std::max(0.0, -0.552 * o + 0.834 * std::sqrt(1 - o * o));
            // A texel at 0.78 is raised to the minimum of 0.3, 0.9 gives 0.6, and from 0.98 on the
            // full 1 applies, before the light's share.
            const double strength = std::clamp((v - 0.78) * 5, 0.3, 1.0) * (0.55 * lambert + 0.45);
            const std::array<qsizetype, 4> at = {(qsizetype(y) * W + x) * 4, (qsizetype(y) * W + x + 1) * 4,
                                                 (qsizetype(y + 1) * W + x) * 4, (qsizetype(y + 1) * W + x + 1) * 4};
            const double litFactor = 0.8 * lambert + 0.2;
            for (int i = 0; i < 4; ++i) {
                hgBrighten(flat + at[i], strength * weights[i]);
                hgBrighten(lit + at[i], strength * weights[i] * litFactor);
            }
        }
    }
    return out;
}

// Writes only alpha: how opaque the sand is along the line of sight through the round glass. Above
// the crater height a cone-shaped hollow is taken out; with a crater of 10, a row 35 above the
// neck has a hollow radius of 40.
QByteArray hgThinMask(int left, int top, int width, int height, double crater) {
    if (width <= 0 || height <= 0) return {};
    QByteArray out(qsizetype(width) * height * 4, '\0');
    auto *px = reinterpret_cast<uchar *>(out.data());
    for (int i = 0; i < height; ++i) {
        const double y = top + i + 0.5;
        const double c = hgRIn(y);
        const double h = kHgNeckY - y;
        const double hollow = h > crater ? (h - crater) / 0.625 : 0;
        for (int j = 0; j < width; ++j) {
            const double dx = std::abs(left + j + 0.5 - kHgAxisX);
            double a = 0;
            if (dx < c) {
                const double inner = dx < hollow ? std::sqrt(hollow * hollow - dx * dx) : 0;
                const double thickness = std::max(0.0, std::sqrt(c * c - dx * dx) - inner);
                // The thickness is that of one half, so it is doubled for front and back. A
                // thickness of 1 gives about 0.54, or alpha 137.
                a = 1 - std::exp(-2 * thickness / 2.6);
            }
            px[(qsizetype(i) * width + j) * 4 + 3] = uchar(_u8(255 * std::clamp(a, 0.0, 1.0)));
        }
    }
    return out;
}

// ---- Holding --------------------------------------------------------------------

void HourglassArt::retain() {
    HgArtHolding &h = hgArtHolding();
    ++h.holders;
    if (h.art || h.pendingLoad) return;
    const int id = ++h.lastLoad;
    // Set before the load starts, because the coroutine runs at once up to its first real wait. A
    // decoding failure can finish it, and clear this id, before detach returns.
    h.pendingLoad = id;
    detach(hgRunLoad(id), nullptr, "Hourglass art load");
}

void HourglassArt::release() {
    HgArtHolding &h = hgArtHolding();
    // A release without a holder does not push the count below zero.
    if (h.holders >= 1) --h.holders;
    if (h.holders >= 1) return;
    // A load still running will find its id gone and discard its result.
    h.pendingLoad = 0;
    if (std::unique_ptr<HourglassArt> art = std::move(h.art)) disposeImages(*art);
}

int HourglassArt::holders() {
    return hgArtHolding().holders;
}

HgRevision &HourglassArt::revision() {
    static HgRevision revision;
    return revision;
}

// Null until a load has succeeded and again after the last release, so the pointer is good only
// while the caller holds the art.
const HourglassArt *HourglassArt::current() {
    return hgArtHolding().art.get();
}

bool HourglassArt::loading() {
    return hgArtHolding().pendingLoad != 0;
}

int HourglassArt::loadsStarted() {
    return hgArtHolding().lastLoad;
}

int HourglassArt::imagesDisposed() {
    return hgArtHolding().imagesDisposed;
}

void HourglassArt::disposeImages(HourglassArt &art) {
    for (QImage *image : {&art.glassImage, &art.glassLinesImage, &art.sandLitImage, &art.sandFlatImage,
                          &art.glassTintedImage, &art.reflectionImage, &art.spriteImage}) {
        // Empty images are skipped, so a repeated call does not count them twice.
        if (image->isNull()) continue;
        *image = QImage();
        ++hgArtHolding().imagesDisposed;
    }
}

// ---- Loading --------------------------------------------------------------------

QCoro::Task<std::unique_ptr<HourglassArt>> HourglassArt::load(QString folder) {
    QString error;
    QImage glass = hgDecode(folder, QStringLiteral("hg_glass"), error);
    QImage lines = hgDecode(folder, QStringLiteral("hg_glass_lines"), error);
    QImage tile = hgDecode(folder, QStringLiteral("sand_tile"), error);
    // hgBuildMaterials needs a square of the tile's width, so a tile that is too low is turned
    // down before a worker is started.
    if (error.isEmpty() && tile.height() < tile.width())
        error = QStringLiteral("sand tile of %1 × %2 is wider than tall").arg(tile.width()).arg(tile.height());
    if (!error.isEmpty()) {
        qDebug().noquote() << "[Hourglass] art failed:" << error;
        co_return std::unique_ptr<HourglassArt>();
    }
    // The tile's rows as straight RGBA, without padding.
    const QImage rgba = tile.convertToFormat(QImage::Format_RGBA8888);
    tile = QImage();
    const int tileWidth = rgba.width();
    QByteArray tileBytes(qsizetype(tileWidth) * rgba.height() * 4, Qt::Uninitialized);
    for (int y = 0; y < rgba.height(); ++y)
        std::copy_n(rgba.constScanLine(y), qsizetype(tileWidth) * 4, tileBytes.data() + qsizetype(y) * tileWidth * 4);

    QFuture<HgMaterials> work = hgStartMaterials(tileBytes, tileWidth);
    const HgMaterials materials = co_await work;
    if (!materials.error.isEmpty()) {
        qDebug().noquote() << "[Hourglass] art failed:" << materials.error;
        co_return std::unique_ptr<HourglassArt>();
    }

    auto art = std::make_unique<HourglassArt>();
    art->glassImage = glass.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    art->glassLinesImage = lines.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    art->sandLitImage = rgbaImage(materials.lit, kHgArtWidth, kHgArtHeight);
    art->sandFlatImage = rgbaImage(materials.flat, kHgArtWidth, kHgArtHeight);
    if (art->sandLitImage.isNull() || art->sandFlatImage.isNull()) {
        qDebug().noquote() << "[Hourglass] art failed: the sand materials could not be made into images";
        disposeImages(*art);
        co_return std::unique_ptr<HourglassArt>();
    }
    art->glassTintedImage = _tint(art->glassImage);
    art->reflectionImage = _reflect(art->glassImage);
    art->spriteImage = _sprite();
    co_return art;
}

QImage HourglassArt::rgbaImage(const QByteArray &bytes, int width, int height) {
    if (width <= 0 || height <= 0 || bytes.size() / 4 / width < height) return {};
    // The wrapper only borrows the bytes. Converting to another format makes the copy that the
    // returned image owns.
    const QImage wrapped(reinterpret_cast<const uchar *>(bytes.constData()), width, height, qsizetype(width) * 4,
                         QImage::Format_RGBA8888);
    return wrapped.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage HourglassArt::_tint(const QImage &glass) {
    QImage out(kHgArtWidth, kHgArtHeight, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawImage(0, 0, glass);
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    // The opaque fill also covers the empty area around the glass, so the glass is drawn once more
    // below to cut the result back to its own alpha.
    p.fillRect(out.rect(), QColor::fromRgba(0xFFD0E2FF));
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, glass);
    return out;
}

QImage HourglassArt::_reflect(const QImage &glass) {
    QImage out(kHgArtWidth, kHgReflectionHeight, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.save();
    // Flips the strip, so its lowest row lands at the top of the picture. The fade then takes it
    // from full strength there through about 0.35 to nothing at the bottom.
    p.translate(0, kHgReflectionHeight);
    p.scale(1, -1);
    p.drawImage(QRectF(0, 0, kHgArtWidth, kHgReflectionHeight), glass,
                QRectF(0, 1427, kHgArtWidth, kHgReflectionHeight));
    p.restore();
    QLinearGradient fade(0, 0, 0, kHgReflectionHeight);
    fade.setColorAt(0, Qt::black);
    fade.setColorAt(0.35, QColor(0, 0, 0, 89));
    fade.setColorAt(1, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.fillRect(out.rect(), fade);
    return out;
}

QImage HourglassArt::_sprite() {
    QImage out(4, 4, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // Only the middle 2 × 2 pixels are white; the clear border lets smooth scaling soften the
    // edges.
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x) out.setPixel(x, y, 0xFFFFFFFF);
    return out;
}

}  // namespace quillory
