#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QString>
#include <memory>

namespace quillory {

// A process-wide counter listeners watch.
class HgRevision : public QObject {
    Q_OBJECT
public:
    int value() const { return _value; }
    void bump() { Q_EMIT changed(++_value); }

Q_SIGNALS:
    void changed(int value);

private:
    int _value = 0;
};

// The size of the art's grid in glass units (one pixel each).
inline constexpr int kHgArtWidth = 796;
inline constexpr int kHgArtHeight = 1666;
inline constexpr int kHgReflectionHeight = 230;

// The two sand materials, as straight RGBA buffers of 796 × 1666 pixels, or
// the reason they could not be made.
struct HgMaterials {
    QByteArray lit;
    QByteArray flat;
    QString error;
};

// Builds the lit and the flat sand material from a square tile (RGBA bytes,
// rows of `tileWidth` × 4 bytes, at least `tileWidth` rows). Touches no shared
// state: it runs on a worker.
HgMaterials hgBuildMaterials(const QByteArray &tile, int tileWidth);

// The translucency of a thin upper sand layer seen from the side: RGBA bytes
// of width × height pixels, black, the opacity in alpha. `crater` is the
// height of the draining funnel's tip above the neck.
QByteArray hgThinMask(int left, int top, int width, int height, double crater);

// A colour channel from a double: 0 for anything not above 0 (NaN too), 255
// from 255 on, otherwise the nearest integer, halves to the even one.
int _u8(double x);

// The bitmaps the hourglass painter draws, all on the art's grid, held by a
// count: loaded while somebody holds them, dropped when the last holder lets
// go. Holds, the current art and the pending load live on the UI thread.
class HourglassArt {
public:
    QImage glassImage;
    QImage glassLinesImage;
    QImage sandLitImage;
    QImage sandFlatImage;
    QImage glassTintedImage;
    QImage reflectionImage;
    QImage spriteImage;

    // Takes a hold; starts a load when there is neither an art nor one under
    // way.
    static void retain();
    // Releasing more often than retaining leaves the count at 0; the last
    // release drops the art, and a load still under way is thrown away when
    // it ends.
    static void release();
    static int holders();
    // Raised each time a loaded art becomes current.
    static HgRevision &revision();
    // The loaded art, or none.
    static const HourglassArt *current();
    static bool loading();
    // How many loads were started and how many images were let go, over the
    // process's life.
    static int loadsStarted();
    static int imagesDisposed();

    // Loads the three pictures of `folder` (hg_glass, hg_glass_lines and
    // sand_tile, as .webp) and derives the rest; none, with a log line, when
    // anything fails.
    static QCoro::Task<std::unique_ptr<HourglassArt>> load(QString folder);
    // Straight RGBA bytes (rows of exactly width × 4) as a premultiplied
    // image; a null image when the bytes are too few.
    static QImage rgbaImage(const QByteArray &bytes, int width, int height);
    // Lets go of the images, each once.
    static void disposeImages(HourglassArt &art);

private:
    // The glass tinted pale blue, the mirrored foot of the glass and the
    // grain sprite.
    static QImage _tint(const QImage &glass);
    static QImage _reflect(const QImage &glass);
    static QImage _sprite();
};

}  // namespace quillory
