// Draws the floating island's art in both looks and writes its description.
// Every shape is drawn once from code; the frames, feet, lights, outlines and
// surface rows in island.json are measured from those same drawings, so the
// description and the pictures agree by construction. All variation comes
// from Mulberry32 generators with fixed seeds: a second run writes the same
// files. Night is the same drawing in a night palette.
//
//   island_art <out dir>   (writes island.json, day/*.webp, night/*.webp)
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;

// A small generator with 32 bits of state. Each call advances the state, so the number and order
// of calls decide every later value: adding, removing or swapping a draw in a drawing function
// reshapes whatever is drawn after it from the same generator.
struct Mulberry32 {
    uint32_t s;
    explicit Mulberry32(uint32_t seed) : s(seed) {}
    // The mixing relies on unsigned arithmetic wrapping modulo 2^32, so the state has to stay a
    // uint32_t. Dividing by 2^32 gives a value from 0 up to, but not including, 1.
    double operator()() {
        s += 0x6D2B79F5u;
        uint32_t t = s;
        t = (t ^ (t >> 15)) * (t | 1u);
        t ^= t + (t ^ (t >> 7)) * (t | 61u);
        return double(t ^ (t >> 14)) / 4294967296.0;
    }
    // Stretches one draw onto the range from a to b: in(-4, 4) turns a draw of 0.75 into 2.
    double in(double a, double b) { return a + (b - a) * (*this)(); }
};

// The look being drawn. Night keeps every shape and moves each colour toward
// a moonlit blue; lights (emissive colours) stay warm.
bool gNight = false;

// Reads gNight at the moment of the call, so the look must be set before drawing starts. The night
// formula scales and then lifts each channel: white becomes about (0.52, 0.61, 0.77) and black
// (0.04, 0.06, 0.17), so blue dominates even in the darkest parts. Alpha is left alone, and no
// random number is drawn, which keeps the shapes equal in both looks.
QColor col(int r, int g, int b, double a = 1.0) {
    if (!gNight) return QColor::fromRgbF(r / 255.0, g / 255.0, b / 255.0, a);
    const double nr = r / 255.0 * 0.48 + 0.04, ng = g / 255.0 * 0.55 + 0.06, nb = b / 255.0 * 0.6 + 0.17;
    return QColor::fromRgbF(std::min(nr, 1.0), std::min(ng, 1.0), std::min(nb, 1.0), a);
}

// Ignores gNight, so lantern windows, crystals and the sky keep their given colour.
QColor light(int r, int g, int b, double a = 1.0) {
    return QColor::fromRgbF(r / 255.0, g / 255.0, b / 255.0, a);
}

// A new QImage holds undefined pixels, so it is cleared here. The premultiplied 32-bit format is
// also what lets the scan line loops further down read and write pixels as QRgb.
QImage canvas(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Also removes the pen. QPainter starts with a thin black one, which would outline every filled
// ellipse and rectangle.
void smooth(QPainter &p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(Qt::NoPen);
}

// One decimal is kept for positions in pixels; r3 keeps three for fractions and small scales,
// where one decimal would be too coarse.
double r1(double v) {
    return std::round(v * 10.0) / 10.0;
}
double r3(double v) {
    return std::round(v * 1000.0) / 1000.0;
}

QJsonArray nums(std::initializer_list<double> v) {
    QJsonArray a;
    for (double x : v) a.append(r1(x));
    return a;
}

// The bounds of what is drawn (alpha above `min`), or an empty rect.
QRect drawnBounds(const QImage &img, int min = 2) {
    // The limits start inside out (minimum at the far edge, maximum at -1), so the first pixel
    // found sets all four and an untouched x1 of -1 means that nothing was found.
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // With the default of 2, pixels of alpha 1 and 2 are treated as empty. Callers pass 0
            // where even the faintest edge pixel has to stay in the cut piece.
            if (qAlpha(row[x]) > min) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
    }
    // A QRect built from two points includes both corners, so the width is x1 - x0 + 1.
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// Packs drawn pieces side by side into one sheet, left to right in rows.
struct Sheet {
    // Fixed from the start; only the height grows. A piece must be no wider than this, because
    // image() paints on a canvas of exactly this width and cuts off the rest.
    int width;
    // x and y are where the next piece would go, rowH is the tallest piece of the current row, and
    // height is the lowest edge reached so far without the gap below it.
    int x = 0, y = 0, rowH = 0, height = 0;
    std::vector<std::pair<QImage, QPoint>> pieces;
    explicit Sheet(int w) : width(w) {}
    // Returns the piece's top left corner in the sheet, which callers write into the description
    // as the start of its rect. Pieces are kept until image() paints them, since the final height
    // is not known before the last one is added.
    QPoint add(const QImage &piece) {
        // Starts a new row when the piece does not fit. In a sheet 1100 wide, two pieces of width
        // 520 take x = 0 and 524; a third would end at 1568, so it goes to x = 0, four pixels
        // below the taller of the two. The gap keeps neighbours from bleeding into each other when
        // the sheet is sampled with smoothing.
        if (x + piece.width() > width) x = 0, y += rowH + 4, rowH = 0;
        const QPoint at(x, y);
        pieces.emplace_back(piece, at);
        x += piece.width() + 4;
        rowH = std::max(rowH, piece.height());
        height = std::max(height, y + piece.height());
        return at;
    }
    QImage image() const {
        // At least one row high, so that an empty sheet still gives an image that can be painted
        // on.
        QImage out = canvas(width, std::max(height, 1));
        QPainter p(&out);
        for (const auto &[img, at] : pieces) p.drawImage(at, img);
        return out;
    }
};

// Rocks ---------------------------------------------------------------------

// A floating rock: a top cap (an uneven ellipse), a slab edge under its front
// rim, and an underside narrowing to a tip. Used by the island, the islets
// and the chunks.
struct Rock {
    // cx and cy are the centre of the cap, hw its half width and capRy its half height. tipY is
    // the nominal depth of the underside at the centre; the roughness in bottom() can reach below
    // it, so a canvas needs some room under tipY.
    double cx, cy, hw, capRy, tipY;
    uint32_t seed;
    double jag = 1.0;      // roughness of the underside
    double lip = 14;       // thickness of the earth slab under the rim
    double sharp = 1.4;    // how quickly the underside narrows
    double centreTip = 0;  // depth of a spur hanging in the middle
    // Random phases for the outline and the underside. They are empty until init() runs, and
    // wobble() and bottom() index them without a check, so init() must come before any other
    // method.
    std::vector<double> ph;

    // Depends on the seed alone, so the other fields may be set before or after it. Clearing first
    // makes a second call give the same phases again.
    void init() {
        Mulberry32 m(seed);
        ph.clear();
        for (int i = 0; i < 16; ++i) ph.push_back(m() * 2 * kPi);
    }
    // A factor close to 1 that makes the ellipse uneven. The amplitudes add up to 0.036, which on
    // a half width of 664 is at most about 24 pixels. The multiples of th are whole numbers, so
    // the outline meets itself after a full turn.
    double wobble(double th) const {
        return 1 + 0.018 * std::sin(3 * th + ph[0]) + 0.012 * std::sin(7 * th + ph[1]) +
               0.006 * std::sin(13 * th + ph[2]);
    }
    // Angles run clockwise on screen because y points down: 0 is the right end, a quarter turn is
    // the front, half a turn the left end, and the second half is the back rim.
    QPointF capPoint(double th) const {
        const double w = wobble(th);
        return {cx + hw * std::cos(th) * w, cy + capRy * std::sin(th) * w};
    }
    QPainterPath cap() const {
        QPainterPath path;
        for (int i = 0; i <= 360; ++i) {
            const QPointF q = capPoint(i / 360.0 * 2 * kPi);
            i ? path.lineTo(q) : path.moveTo(q);
        }
        path.closeSubpath();
        return path;
    }
    // The front edge of the cap at x (from the sampled outline).
    double front(double x) const {
        // Kept within the domain of acos, so an x beyond the rock gets the rim height at its
        // nearest end and not a NaN.
        const double u = std::clamp((x - cx) / hw, -0.9999, 0.9999);
        // The angle comes from the plain ellipse, before the wobble. The wobble also moves the
        // point sideways a little, so the returned y is a close approximation of the outline at x
        // and not an exact intersection.
        const double th = std::acos(u);  // 0..pi, the front half
        return capPoint(th).y();
    }
    // The y of the underside at x: a smooth profile, made rough by sines and spurs, and never
    // higher than the lower edge of the earth slab.
    double bottom(double x) const {
        const double u = std::clamp((x - cx) / hw, -1.0, 1.0);
        const double a = std::abs(u);
        // Full depth in the middle and none at the ends. For the island (tip 836, centre 300,
        // sharp 1.9), halfway out at u = 0.5 the factor is (1 - 0.354)^1.9, about 0.44, so the
        // underside lies near 300 + 234 = 534. A larger sharp pulls the flanks in faster.
        const double depth = (tipY - cy) * std::pow(std::max(0.0, 1 - std::pow(a, 1.5)), sharp);
        // Takes the roughness away toward the rim, where jagged steps would show against the thin
        // edge.
        const double fade = std::pow(std::max(0.0, 1 - a), 0.7);
        double j =
            0.035 * std::sin(9 * u + ph[3]) + 0.025 * std::sin(17 * u + ph[4]) + 0.018 * std::sin(31 * u + ph[5]);
        // A few hanging spurs.
        for (int k = 0; k < 4; ++k) {
            // The sine keeps spurs within the middle three quarters of the half width. Each is a
            // narrow bump, down to about a third of its depth 0.05 of the half width away from its
            // centre.
            const double at = std::sin(ph[6 + k]) * 0.75;
            j += 0.06 * std::exp(-std::pow((u - at) / 0.05, 2));
        }
        // The deepest point hangs in the middle: the tip the lobes are cut from.
        j += centreTip * std::exp(-std::pow(u / 0.08, 2));
        // Near the ends the depth shrinks to nothing, and without this floor the underside would
        // rise above the front rim and turn the body outline inside out.
        return std::max(front(x) + lip, cy + depth * (1 + jag * j * fade));
    }
    // The silhouette without holes: back rim from left to right, then the underside from right to
    // left. The cap and the whole face lie inside one outline, which is used for filling, for
    // clipping and for the masks.
    QPainterPath body() const {
        QPainterPath path;
        // The back edge of the cap, left to right.
        for (int i = 0; i <= 180; ++i) {
            // Half a turn to a full turn is the back rim, and it starts at the left end.
            const QPointF q = capPoint(kPi + i / 180.0 * kPi);
            i ? path.lineTo(q) : path.moveTo(q);
        }
        const int n = 240;
        for (int i = n; i >= 0; --i) {
            // Stops just short of the ends, at 0.999 of the half width. For i = n this is the
            // right end, which continues from where the back edge stopped.
            const double x = cx - hw * 0.999 + 2 * hw * 0.999 * i / n;
            path.lineTo(x, bottom(x));
        }
        path.closeSubpath();
        return path;
    }
};

// Paints from the back forward: stone face, strata, cracks, specks and shading inside the body
// clip, then the slab, the cap and finally the grass. The detail factor scales lengths and line
// widths, and the counts with it, so that small rocks are not crowded. The rock must have been
// initialised.
void drawRock(QPainter &p, const Rock &rock, bool green, double detail = 1.0) {
    // The face is finished before the first draw that depends on green, so the green and the bare
    // version of one rock share exactly the same strata, cracks and specks and can replace each
    // other in place.
    Mulberry32 m(rock.seed * 7 + 1);
    const QPainterPath body = rock.body();
    const QRectF box = body.boundingRect();
    p.save();
    smooth(p);
    QLinearGradient stone(0, rock.cy, 0, rock.tipY);
    stone.setColorAt(0, col(158, 132, 108));
    stone.setColorAt(0.35, col(128, 104, 88));
    stone.setColorAt(0.75, col(96, 80, 78));
    stone.setColorAt(1, col(72, 62, 66));
    p.fillPath(body, stone);
    // From here to setClipping(false) everything may run past the silhouette, and the bands,
    // cracks and full-box shades do.
    p.setClipPath(body);
    // Strata following the rim, lighter and darker bands.
    const int bands = int(14 * detail) + 4;
    for (int k = 1; k <= bands; ++k) {
        // Bands are spread evenly over the depth with a shift of up to 4 pixels. The island has 18
        // bands over 536 pixels, so they lie about 26.8 apart.
        const double off = k * (rock.tipY - rock.cy) / (bands + 2) + m.in(-4, 4);
        QPainterPath band;
        // Smaller rocks get a higher wave frequency so that a band still bends within their width;
        // the floor of 0.3 limits that for the tiniest ones.
        const double amp = m.in(2, 7), f = m.in(0.01, 0.03) / std::max(detail, 0.3), phase = m() * 6.28;
        for (int i = 0; i <= 120; ++i) {
            const double x = box.left() + box.width() * i / 120.0;
            const double y = rock.front(x) + off + amp * std::sin(x * f + phase);
            i ? band.lineTo(x, y) : band.moveTo(x, y);
        }
        QPen pen(k % 2 ? col(70, 56, 54, 0.22) : col(196, 170, 140, 0.16), m.in(1.5, 4.5) * detail + 0.8);
        p.strokePath(band, pen);
    }
    // Facets: cracks running down the face with a lit edge beside them.
    const int cracks = int(26 * detail) + 3;
    for (int k = 0; k < cracks; ++k) {
        const double u = m.in(-0.95, 0.95);
        const double x0 = rock.cx + u * rock.hw;
        const double y0 = rock.front(x0) + rock.lip + m.in(0, 30) * detail;
        // Runs a crack over 30 to 95 percent of the way from its start to the underside.
        const double len = (rock.bottom(x0) - y0) * m.in(0.3, 0.95);
        QPainterPath crack;
        crack.moveTo(x0, y0);
        double x = x0;
        for (int s = 1; s <= 6; ++s) {
            // The term with u pushes each step outward, so cracks on the left lean left, those on
            // the right lean right, and the ones near the middle fall straight.
            x += m.in(-5, 5) * detail + u * 3 * detail;
            crack.lineTo(x, y0 + len * s / 6.0);
        }
        p.strokePath(crack, QPen(col(58, 46, 48, 0.45), 1.6 * detail + 0.6, Qt::SolidLine, Qt::RoundCap));
        // The light line is moved to the left of the dark one, on the side the light comes from.
        p.strokePath(crack.translated(-2.2 * detail - 0.6, 0),
                     QPen(col(205, 180, 150, 0.18), 1.4 * detail + 0.5, Qt::SolidLine, Qt::RoundCap));
    }
    // Speckles of other stone.
    const int specks = int(900 * detail * detail) + 20;
    for (int k = 0; k < specks; ++k) {
        const double x = m.in(box.left(), box.right()), y = m.in(box.top(), box.bottom());
        const double r = m.in(0.6, 2.2) * detail + 0.3;
        p.setBrush(m() < 0.5 ? col(60, 50, 52, 0.25) : col(210, 188, 160, 0.2));
        p.drawEllipse(QPointF(x, y), r, r * 0.7);
    }
    // Light from the upper left; the right side and the tip in shade.
    QLinearGradient side(box.left(), 0, box.right(), 0);
    side.setColorAt(0, col(255, 236, 200, 0.14));
    side.setColorAt(0.45, col(255, 236, 200, 0));
    side.setColorAt(0.8, col(30, 24, 40, 0.16));
    side.setColorAt(1, col(30, 24, 40, 0.34));
    p.fillRect(box, side);
    QLinearGradient under(0, rock.cy + (rock.tipY - rock.cy) * 0.4, 0, rock.tipY);
    under.setColorAt(0, col(30, 24, 40, 0));
    under.setColorAt(1, col(30, 24, 40, 0.38));
    p.fillRect(box, under);
    // Shade right under the rim.
    QPainterPath rimShade;
    for (int i = 0; i <= 160; ++i) {
        const double x = box.left() + box.width() * i / 160.0;
        const double y = rock.front(x) + rock.lip;
        i ? rimShade.lineTo(x, y) : rimShade.moveTo(x, y);
    }
    p.strokePath(rimShade, QPen(col(40, 30, 34, 0.3), 10 * detail + 2));
    // The slab and the grass are drawn on top of the face and reach outside the body clip, so it
    // has to be lifted first.
    p.setClipping(false);

    // The earth slab under the front rim.
    QPainterPath slab;
    for (int i = 0; i <= 200; ++i) {
        const double x = rock.cx - rock.hw + 2 * rock.hw * i / 200.0;
        i ? slab.lineTo(x, rock.front(x)) : slab.moveTo(x, rock.front(x));
    }
    for (int i = 200; i >= 0; --i) {
        const double x = rock.cx - rock.hw + 2 * rock.hw * i / 200.0;
        const double u = (x - rock.cx) / rock.hw;
        // The slab is thickest in the middle and thins toward the ends. With a lip of 16, at u =
        // 0.6 it is 16 * 0.8 + 0.5 = 13.3 pixels. The half pixel avoids a slab of zero height at
        // the ends.
        slab.lineTo(x, rock.front(x) + rock.lip * std::sqrt(std::max(0.0, 1 - u * u)) + 0.5);
    }
    slab.closeSubpath();
    p.fillPath(slab, green ? col(78, 104, 52) : col(120, 92, 66));

    // The cap.
    const QPainterPath cap = rock.cap();
    const QRectF cb = cap.boundingRect();
    // The highlight sits left of and behind the centre, matching the light on the face.
    QRadialGradient top(QPointF(rock.cx - rock.hw * 0.25, rock.cy - rock.capRy * 0.5), rock.hw * 1.1);
    if (green) {
        top.setColorAt(0, col(156, 206, 104));
        top.setColorAt(0.55, col(112, 176, 82));
        top.setColorAt(1, col(72, 136, 70));
    } else {
        top.setColorAt(0, col(204, 176, 132));
        top.setColorAt(0.6, col(174, 144, 106));
        top.setColorAt(1, col(140, 112, 84));
    }
    p.fillPath(cap, top);
    // Saved so that the cap clip can be undone alone; the restore below returns to the unclipped
    // state, which the fringe needs in order to hang over the rim.
    p.save();
    p.setClipPath(cap);
    // Scales with area like the specks. Green marks take five draws each and bare ones four, so
    // from here on the two versions no longer share random values.
    const int marks = int(5200 * detail * detail) + 40;
    for (int k = 0; k < marks; ++k) {
        const double x = m.in(cb.left(), cb.right()), y = m.in(cb.top(), cb.bottom());
        if (green) {
            const double len = m.in(2, 6) * detail + 1;
            const QColor c = m() < 0.5 ? col(176, 222, 120, 0.35) : col(60, 118, 60, 0.32);
            p.setPen(QPen(c, 0.9 * detail + 0.4, Qt::SolidLine, Qt::RoundCap));
            // Blades lean at random but always point upward, since y decreases.
            p.drawLine(QPointF(x, y), QPointF(x + m.in(-1.5, 1.5) * detail, y - len));
        } else {
            const double r = m.in(0.6, 2.4) * detail + 0.3;
            p.setPen(Qt::NoPen);
            p.setBrush(m() < 0.6 ? col(120, 94, 70, 0.35) : col(226, 204, 166, 0.35));
            p.drawEllipse(QPointF(x, y), r, r * 0.6);
        }
    }
    p.setPen(Qt::NoPen);
    // A soft darker band along the front edge gives the cap its roundness.
    QPainterPath edge;
    for (int i = 0; i <= 200; ++i) {
        const double x = rock.cx - rock.hw + 2 * rock.hw * i / 200.0;
        i ? edge.lineTo(x, rock.front(x)) : edge.moveTo(x, rock.front(x));
    }
    p.strokePath(edge, QPen(green ? col(52, 104, 58, 0.35) : col(112, 86, 62, 0.4), 12 * detail + 2));
    p.restore();
    if (green) {
        // Grass over the rim and moss on the face just below it.
        p.setPen(Qt::NoPen);
        // Follows the length of the rim and not an area: the island gets 597 + 10 = 607 blades.
        const int fringe = int(rock.hw * 0.9 * detail) + 10;
        for (int k = 0; k < fringe; ++k) {
            const double x = m.in(rock.cx - rock.hw * 0.98, rock.cx + rock.hw * 0.98);
            // Starts one pixel inside the cap so that no gap shows between the grass and the edge
            // it hangs from.
            const double y = rock.front(x) - 1;
            const double len = m.in(3, 9) * detail + 1;
            p.setPen(
                QPen(m() < 0.5 ? col(96, 160, 74) : col(66, 124, 62), 1.1 * detail + 0.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(x, y), QPointF(x + m.in(-2, 2), y + len));
        }
        p.setPen(Qt::NoPen);
        const int moss = int(60 * detail) + 4;
        p.save();
        // Moss starts within the slab and runs down the face. The union of both shapes lets it
        // cross from one to the other while keeping drips from hanging in the air where the
        // underside is shallow.
        p.setClipPath(body.united(slab));
        for (int k = 0; k < moss; ++k) {
            const double x = m.in(rock.cx - rock.hw * 0.8, rock.cx + rock.hw * 0.8);
            const double y = rock.front(x) + rock.lip * 0.6;
            const double len = m.in(6, 30) * detail + 2;
            QLinearGradient drip(0, y, 0, y + len);
            drip.setColorAt(0, col(76, 132, 64, 0.85));
            // Ends in the same green at zero alpha, so the drip fades without turning grey.
            drip.setColorAt(1, col(76, 132, 64, 0));
            p.setBrush(drip);
            p.drawEllipse(QRectF(x - m.in(3, 7) * detail, y, m.in(6, 12) * detail + 2, len));
        }
        p.restore();
    }
    p.restore();
}

// The lowest drawn row of each column (the outline seen from below), and the
// front edge of a cap: both traced from masks of what was drawn.
QJsonArray traceLowest(const QImage &mask, int step, int x0, int x1) {
    // Scans each column from below and records the first solid pixel as [x, y]. A column without
    // one adds no row, so a reader has to take x from the row and not from its index. x0 and x1
    // must lie inside the mask.
    QJsonArray rows;
    for (int x = x0; x <= x1; x += step) {
        for (int y = mask.height() - 1; y >= 0; --y) {
            // In a mask the alpha is the coverage of the pixel, so this takes an edge pixel when
            // at least half of it is covered.
            if (qAlpha(mask.pixel(x, y)) > 127) {
                rows.append(QJsonArray{x, y});
                break;
            }
        }
    }
    return rows;
}

// The fill is opaque black on a clear canvas; the colour has no meaning and the palette of the
// look does not enter.
QImage maskOf(int w, int h, const QPainterPath &path) {
    QImage img = canvas(w, h);
    QPainter p(&img);
    smooth(p);
    p.fillPath(path, Qt::black);
    return img;
}

// The tree --------------------------------------------------------------------

struct Pad {
    // The name used in the description; adj refers to other pads by it, and "crown" is treated
    // specially in the tree and part list code.
    const char *key;
    // Centre and half sizes in the pixels of the tree canvas. attach is a trunk position from 0 at
    // the foot to 1 at the top.
    double cx, cy, rx, ry, attach;  // attach: where on the trunk its branch starts
    std::vector<const char *> adj;
};

// Hands out one shared list that can be changed: separatePads() moves the centres in it, so code
// that reads cx or cy must run after that. The order matters too, because the index of a pad picks
// its seed and earlier pads stay put while later ones give way. The crown, being first, does not
// move.
std::vector<Pad> &pads() {
    static std::vector<Pad> list{
        {"crown", 252, 112, 62, 34, 0.9, {"e", "f", "k"}},
        {"a", 112, 308, 84, 30, 0.28, {"c", "g"}},
        {"b", 402, 292, 88, 31, 0.34, {"d", "h"}},
        {"g", 64, 250, 44, 20, 0.36, {"a", "c"}},
        {"h", 460, 228, 44, 20, 0.44, {"b", "d"}},
        {"c", 150, 232, 72, 27, 0.5, {"a", "e", "g"}},
        {"d", 372, 218, 74, 27, 0.56, {"b", "f", "h"}},
        {"i", 248, 256, 46, 19, 0.46, {"c", "d"}},
        {"e", 150, 160, 64, 24, 0.68, {"c", "crown", "j"}},
        {"f", 356, 150, 64, 24, 0.74, {"d", "crown", "l"}},
        {"j", 82, 186, 36, 17, 0.64, {"e", "g"}},
        {"l", 432, 168, 36, 17, 0.7, {"f", "h"}},
        {"k", 250, 52, 40, 19, 0.96, {"crown"}},
    };
    return list;
}

// The frame shared by the trunk stages, the pads and their positions in the description.
constexpr int kTreeW = 520, kTreeH = 420;

struct Puff {
    QPointF c;
    double r;
};

// The leaf puffs of a pad, about its centre.
std::vector<Puff> puffsOf(const Pad &pad, Mulberry32 &m) {
    std::vector<Puff> puffs;
    // Grows with the pad's area: the crown, 62 by 34, gets 23 + 6 = 29 puffs.
    const int n = int(pad.rx * pad.ry / 90) + 6;
    for (int k = 0; k < n; ++k) {
        // The square root spreads the puffs evenly over the ellipse; without it they would crowd
        // at the centre.
        const double a = m() * 2 * kPi, d = std::sqrt(m());
        const QPointF c(pad.cx + std::cos(a) * d * pad.rx * 0.82, pad.cy + std::sin(a) * d * pad.ry * 0.62);
        // For the crown, with ry 34, the radius lies between about 16 and 23.6.
        puffs.push_back({c, m.in(0.22, 0.36) * pad.ry * 1.6 + 4});
    }
    return puffs;
}

// Seeds for neighbouring pads differ by 31, starting with 531 for index 0. Changing this changes
// both the leaves and the positions the pads settle in.
uint32_t padSeed(size_t index) {
    return uint32_t(500 + 31 * (index + 1));
}

// Pads are summed (plus) when the tree is drawn, so two that overlap would
// brighten where they meet: each pad moves away from the earlier ones until
// no leaf puff of it touches theirs.
void separatePads() {
    // The tree is drawn once per look but the list lives on, so the move is made the first time
    // and both looks use the same positions.
    static bool done = false;
    if (done) return;
    done = true;
    std::vector<Pad> &list = pads();
    for (size_t i = 0; i < list.size(); ++i) {
        // Moves a pad in steps of 2 pixels and stops early when nothing pushes it. The limit makes
        // the search end even if a pad has nowhere to go; it then stays where the last step left
        // it.
        for (int attempt = 0; attempt < 400; ++attempt) {
            // Seeded anew on each attempt, so the pad keeps its own leaf arrangement while it
            // moves.
            Mulberry32 mi(padSeed(i));
            const std::vector<Puff> mine = puffsOf(list[i], mi);
            QPointF push(0, 0);
            for (size_t j = 0; j < i; ++j) {
                Mulberry32 mj(padSeed(j));
                for (const Puff &a : mine)
                    for (const Puff &b : puffsOf(list[j], mj)) {
                        const QPointF d = (a.c + QPointF(0, 0.12 * a.r)) - (b.c + QPointF(0, 0.12 * b.r));
                        const double len = std::hypot(d.x(), d.y());
                        // Asks for a little more than touching distance: two puffs of radius 20
                        // push each other below 40 * 1.04 + 2 = 43.6. Each such pair adds a push
                        // of about length 1 away from the earlier pad, and the floor avoids
                        // dividing by zero.
                        if (len < (a.r + b.r) * 1.04 + 2) push += d / std::max(len, 0.01);
                    }
            }
            if (push.isNull()) break;
            const double len = std::hypot(push.x(), push.y());
            // Only the direction of the summed push is used, so the step is 2 pixels however many
            // pairs contribute. The limits keep the centre inside the 520 by 420 canvas with a
            // margin for the leaves.
            list[i].cx = std::clamp(list[i].cx + 2 * push.x() / len, 40.0, 480.0);
            list[i].cy = std::clamp(list[i].cy + 2 * push.y() / len, 40.0, 372.0);
        }
    }
}

// The number of trunk pieces. The part list adds one part per stage and main() insists on a fixed
// total, so changing this means balancing the list elsewhere.
constexpr int kStages = 10;

// A Catmull-Rom curve through nine points, with t from 0 to 1. Each of the eight spans takes an
// equal share of t: t = 0.5 gives b = 4 and lands exactly on the fifth point, (270, 232).
QPointF trunkAt(double t) {
    // An S-curved trunk from its foot to the crown, through these points.
    static const std::vector<QPointF> k{{262, 402}, {252, 360}, {280, 316}, {296, 272}, {270, 232},
                                        {240, 194}, {244, 154}, {256, 120}, {254, 96}};
    const double b = t * (k.size() - 1);
    // Limited to the last span, so t = 1 is its end with f = 1 and does not index past the list.
    const int i = std::min(int(b), int(k.size()) - 2);
    const double f = b - i;
    // At both ends the missing neighbour is replaced by the end point itself.
    const QPointF p0 = k[std::max(i - 1, 0)], p1 = k[i], p2 = k[i + 1], p3 = k[std::min(i + 2, int(k.size()) - 1)];
    const double f2 = f * f, f3 = f2 * f;
    return 0.5 * ((2 * p1) + (-p0 + p2) * f + (2 * p0 - 5 * p1 + 4 * p2 - p3) * f2 + (-p0 + 3 * p1 - 3 * p2 + p3) * f3);
}

// Half the trunk's thickness: 17 + 14 = 31 at the foot and 17 * 0.28, about 4.8, at the top. The
// flare for the roots has dropped to 0.8 by t = 0.1.
double trunkRadius(double t) {
    const double flare = 14 * std::exp(-t / 0.035);
    return 17 * (1 - 0.72 * t) + flare;
}

// One disc of bark. Trunk and branches are rows of discs so close together that they read as
// smooth tubes, which allows growth to be cut at any t by leaving out the later ones.
struct TubeSeg {
    QPointF at;
    double r;
    double t;  // when it grows
};

// Returns the 401 trunk discs followed by 81 for each of the twelve branches. Branch ends follow
// the pad centres, so this has to run after separatePads().
std::vector<TubeSeg> treeSegments() {
    std::vector<TubeSeg> segs;
    for (int i = 0; i <= 400; ++i) {
        const double t = i / 400.0;
        segs.push_back({trunkAt(t), trunkRadius(t), t});
    }
    for (const Pad &pad : pads()) {
        // The crown sits on the trunk's top and has no branch of its own.
        if (std::string(pad.key) == "crown") continue;
        const QPointF a = trunkAt(pad.attach);
        const QPointF e(pad.cx, pad.cy + pad.ry * 0.35);
        // The control point lies 10 pixels below the lower of the two ends, so the branch sags
        // before it reaches its pad.
        const QPointF c((a.x() + e.x()) / 2, std::max(a.y(), e.y()) + 10);
        for (int i = 0; i <= 80; ++i) {
            const double s = i / 80.0;
            const QPointF q = (1 - s) * (1 - s) * a + 2 * (1 - s) * s * c + s * s * e;
            // A branch starts at half the trunk's thickness and narrows. All its discs carry one
            // time just after its joint, so it appears as a whole and not before the trunk has
            // reached the joint.
            segs.push_back({q, trunkRadius(pad.attach) * 0.5 * (1 - 0.55 * s) + 1.5, pad.attach + 0.0001});
        }
    }
    return segs;
}

void drawTube(QPainter &p, const std::vector<TubeSeg> &segs, double upTo, bool shaded) {
    smooth(p);
    // Each tone is laid over the whole tree before the next begins. Disc by disc, the dark rim of
    // one would cover the highlight of the one before it.
    for (int pass = 0; pass < (shaded ? 3 : 1); ++pass) {
        for (const TubeSeg &s : segs) {
            if (s.t > upTo) continue;
            // The unshaded version draws the same discs as the dark first pass, so its alpha
            // matches the silhouette of the shaded tree.
            if (!shaded) {
                p.setBrush(Qt::black);
                p.drawEllipse(s.at, s.r, s.r);
            } else if (pass == 0) {
                p.setBrush(col(74, 52, 44));
                p.drawEllipse(s.at, s.r, s.r);
            } else if (pass == 1) {
                p.setBrush(col(116, 86, 66));
                p.drawEllipse(s.at + QPointF(-0.18 * s.r, 0), s.r * 0.72, s.r * 0.72);
            } else {
                p.setBrush(col(160, 128, 98));
                p.drawEllipse(s.at + QPointF(-0.45 * s.r, 0), s.r * 0.28, s.r * 0.28);
            }
        }
    }
}

// The whole tree's bark, then each stage's share of it: the pixels that
// stage adds, so the stages summed (plus-composed) give the grown trunk.
struct TreeArt {
    QImage trunkSheet, padSheet;
    QJsonArray stages, clumps, path;
    QJsonArray base, leaderBottom;
    // The trunk position of the crown's branch point, equal to the attach value of "crown" in the
    // pad list; the two should be changed together.
    double leaderT = 0.9;
};

// Works in two halves. The shaded trunk is painted once and split into growth stages by comparing
// silhouettes, then each pad is painted alone and packed. Positions are measured from the same
// pixels and go into the returned arrays.
TreeArt drawTree() {
    separatePads();
    TreeArt out;
    const std::vector<TubeSeg> segs = treeSegments();
    QImage full = canvas(kTreeW, kTreeH);
    {
        QPainter p(&full);
        // Times do not exceed 1, so 2 selects every disc.
        drawTube(p, segs, 2, true);
        // Bark grooves along the trunk.
        Mulberry32 m(41);
        for (int g = 0; g < 5; ++g) {
            const double side = m.in(-0.6, 0.6);
            QPainterPath groove;
            for (int i = 0; i <= 60; ++i) {
                const double t = 0.02 + 0.8 * i / 60.0;
                // Stays at a fixed fraction of the local radius, at most 0.6, so a groove follows
                // the taper and keeps off the edge.
                const QPointF q = trunkAt(t) + QPointF(side * trunkRadius(t), 0);
                i ? groove.lineTo(q) : groove.moveTo(q);
            }
            p.strokePath(groove, QPen(col(60, 42, 38, 0.5), 1.4));
        }
    }
    std::vector<QImage> cover;
    // cover[s] is the silhouette once stage s has grown. Index 0 stays blank, so that stage 1 can
    // be compared in the same way as the rest.
    for (int s = 0; s <= kStages; ++s) {
        QImage c = canvas(kTreeW, kTreeH);
        if (s > 0) {
            QPainter p(&c);
            // The last stage gets a limit of 2, the same as the full drawing, so that nothing is
            // left out at the end.
            drawTube(p, segs, double(s) / kStages + (s == kStages ? 1 : 0), false);
        }
        cover.push_back(c);
    }
    Sheet sheet(1100);
    for (int s = 1; s <= kStages; ++s) {
        QImage part = canvas(kTreeW, kTreeH);
        for (int y = 0; y < kTreeH; ++y) {
            const QRgb *f = reinterpret_cast<const QRgb *>(full.constScanLine(y));
            const QRgb *a = reinterpret_cast<const QRgb *>(cover[s].constScanLine(y));
            const QRgb *b = reinterpret_cast<const QRgb *>(cover[s - 1].constScanLine(y));
            const QRgb *all = reinterpret_cast<const QRgb *>(cover[kStages].constScanLine(y));
            QRgb *o = reinterpret_cast<QRgb *>(part.scanLine(y));
            for (int x = 0; x < kTreeW; ++x) {
                const int ca = qAlpha(all[x]);
                // Pixels without bark stay clear, which also avoids dividing by zero.
                if (!ca) continue;
                // The part of this pixel's coverage that the stage adds. An edge pixel with alpha
                // 100 after stage 3 and 255 after stage 4 gives 0.392 to stage 3 and 0.608 to
                // stage 4. The shares add up to 1 over the stages, so adding the layers returns
                // the shaded pixel apart from rounding.
                const double share = std::max(0, qAlpha(a[x]) - qAlpha(b[x])) / double(ca);
                // The stored colours are premultiplied, so scaling all four channels by one factor
                // keeps the hue and gives a valid pixel.
                o[x] = qRgba(int(qRed(f[x]) * share + 0.5), int(qGreen(f[x]) * share + 0.5),
                             int(qBlue(f[x]) * share + 0.5), int(qAlpha(f[x]) * share + 0.5));
            }
        }
        QRect box = drawnBounds(part, 0);
        // A stage that adds no pixel still gets an entry: one clear pixel, so that the list keeps
        // ten stages with usable rects.
        if (box.isEmpty()) box = QRect(0, 0, 1, 1);
        const QPoint at = sheet.add(part.copy(box));
        // "at" is where the piece belongs in the tree frame and "rect" is where it lies in the
        // sheet.
        out.stages.append(QJsonObject{{"r", r3(double(s) / kStages)},
                                      {"at", QJsonArray{box.x(), box.y()}},
                                      {"rect", QJsonArray{at.x(), at.y(), box.width(), box.height()}}});
    }
    out.trunkSheet = sheet.image();
    for (int i = 0; i <= 40; ++i) {
        const double t = i / 40.0;
        const QPointF q = trunkAt(t);
        out.path.append(QJsonArray{r1(q.x()), r1(q.y()), r3(t)});
    }
    // The same point as the first one of the trunk curve.
    out.base = QJsonArray{262, 402};
    const QPointF lb = trunkAt(out.leaderT);

    // Foliage pads: puffs of leaves, dark beneath and lit from the upper left.
    Sheet padSheet(1100);
    // Counts along with the list, so each pad gets the seed of its index, as in separatePads().
    int seed = 0;
    for (const Pad &pad : pads()) {
        Mulberry32 m(padSeed(seed++));
        QImage img = canvas(kTreeW, kTreeH);
        QPainter p(&img);
        smooth(p);
        std::vector<Puff> puffs = puffsOf(pad, m);
        // Sorted so that lower puffs are painted over higher ones. Sorting takes no random
        // numbers, but the specks below choose puffs by index, so the order affects where they
        // land.
        std::sort(puffs.begin(), puffs.end(), [](const Puff &a, const Puff &b) { return a.c.y() < b.c.y(); });
        for (const Puff &f : puffs) {
            p.setBrush(col(40, 86, 56));
            p.drawEllipse(f.c + QPointF(0, f.r * 0.25), f.r, f.r * 0.9);
        }
        // A second loop, so that every dark underside lies beneath every lit top; in one loop the
        // pad would break up into separate balls.
        for (const Puff &f : puffs) {
            QRadialGradient g(f.c + QPointF(-f.r * 0.35, -f.r * 0.45), f.r * 1.2);
            g.setColorAt(0, col(150, 204, 104));
            g.setColorAt(0.55, col(88, 158, 80));
            g.setColorAt(1, col(52, 110, 64, 0.0));
            p.setBrush(g);
            p.drawEllipse(f.c, f.r * 0.92, f.r * 0.8);
        }
        const int specks = int(pad.rx * 1.6);
        for (int k = 0; k < specks; ++k) {
            const Puff &f = puffs[int(m() * puffs.size()) % puffs.size()];
            // These angles have a negative sine, which puts the specks on the upper side of a
            // puff.
            const double a = m.in(kPi * 1.05, kPi * 1.95);
            const QPointF q = f.c + QPointF(std::cos(a) * f.r * m.in(0.2, 0.8), std::sin(a) * f.r * m.in(0.2, 0.7));
            p.setBrush(m() < 0.6 ? col(178, 224, 128, 0.8) : col(62, 124, 70, 0.7));
            p.drawEllipse(q, m.in(1, 2.2), m.in(0.8, 1.6));
        }
        p.end();
        const QRect box = drawnBounds(img, 0);
        const QPoint at = padSheet.add(img.copy(box));
        QJsonArray blossoms;
        for (int k = 0; k < 3; ++k) {
            // Three places near -0.5, 0 and 0.5 of the width. For the crown without jitter the
            // first is x = 252 - 24.8 = 227.2 and y = 112 - 15.3 + 4 = 100.7; the last term lowers
            // the outer two to follow the rounded top.
            const double u = (k - 1) * 0.5 + m.in(-0.12, 0.12);
            blossoms.append(QJsonArray{r1(pad.cx + u * pad.rx * 0.8), r1(pad.cy - pad.ry * 0.45 + std::abs(u) * 8)});
        }
        QJsonArray adj;
        for (const char *a : pad.adj) adj.append(QString::fromLatin1(a));
        out.clumps.append(QJsonObject{{"key", QString::fromLatin1(pad.key)},
                                      {"x", box.x()},
                                      {"y", box.y()},
                                      {"rect", QJsonArray{at.x(), at.y(), box.width(), box.height()}},
                                      {"cx", pad.cx},
                                      {"cy", pad.cy},
                                      {"perch", QJsonArray{r1(pad.cx + pad.rx * 0.25), r1(pad.cy - pad.ry * 0.78)}},
                                      {"blossoms", blossoms},
                                      {"adj", adj}});
    }
    out.padSheet = padSheet.image();
    // A little below the crown's branch point on the trunk.
    out.leaderBottom = QJsonArray{r1(lb.x()), r1(lb.y() + 7)};
    return out;
}

// Sprites ---------------------------------------------------------------------

// Each sprite is drawn with its foot at (0, 0) in a cell, then cut to what
// it drew; the foot and the light are measured in the cut frame.
struct SpriteDraw {
    // Called with the painter already moved to the foot, so drawing upward means negative y.
    std::function<void(QPainter &, Mulberry32 &)> draw;
    // The centre of the glow relative to the foot, empty for sprites that give no light.
    std::optional<QPointF> light;
};

void blade(QPainter &p, QPointF from, QPointF ctrl, QPointF to, double w, const QColor &c) {
    QPainterPath path(from);
    path.quadTo(ctrl, to);
    p.strokePath(path, QPen(c, w, Qt::SolidLine, Qt::RoundCap));
}

// Fans blades out around the foot. It needs at least two blades, because the spread is divided by
// blades - 1; the calls here pass 6 to 14.
void tuft(QPainter &p, Mulberry32 &m, double h, int blades, bool flowers) {
    for (int k = 0; k < blades; ++k) {
        const double a = (k / double(blades - 1) - 0.5) * 1.6 + m.in(-0.15, 0.15);
        // Outer blades are shorter, about 0.72 of the middle ones at the edge of the fan, which
        // rounds the top.
        const double len = h * m.in(0.55, 1.0) * (1 - 0.35 * std::abs(a));
        const QPointF to(std::sin(a) * len * 0.7, -len);
        const QColor c = k % 3 == 0 ? col(70, 132, 60) : (k % 3 == 1 ? col(108, 170, 78) : col(146, 196, 96));
        blade(p, QPointF(a * 6, 0), QPointF(to.x() * 0.3, -len * 0.6), to, 3.2, c);
        // Every fourth blade starting with the second carries a flower: with 11 blades these are
        // 1, 5 and 9.
        if (flowers && k % 4 == 1) {
            p.setPen(Qt::NoPen);
            p.setBrush(col(250, 236, 150));
            p.drawEllipse(to, 3.2, 3.2);
        }
    }
}

// The same build as a foliage pad: puffs over the upper half of an ellipse, all dark bases first,
// then the lit tops, then flowers on puffs picked at random.
void bush(QPainter &p, Mulberry32 &m, double w, double h, const QColor &flower, int flowers) {
    p.setPen(Qt::NoPen);
    std::vector<std::pair<QPointF, double>> puffs;
    for (int k = 0; k < 16; ++k) {
        const double a = m.in(kPi, 2 * kPi);
        const double d = std::sqrt(m());
        puffs.push_back(
            {QPointF(std::cos(a) * d * w * 0.36, -h * 0.42 + std::sin(a) * d * h * 0.4), m.in(0.16, 0.24) * h});
    }
    // Puts the lower puffs in front. The random values are already taken, so sorting does not
    // shift later draws.
    std::sort(puffs.begin(), puffs.end(), [](auto &a, auto &b) { return a.first.y() < b.first.y(); });
    for (auto &[c, r] : puffs) {
        p.setBrush(col(44, 92, 56));
        p.drawEllipse(c + QPointF(0, r * 0.2), r, r * 0.9);
    }
    for (auto &[c, r] : puffs) {
        QRadialGradient g(c + QPointF(-r * 0.3, -r * 0.4), r * 1.2);
        g.setColorAt(0, col(150, 206, 108));
        g.setColorAt(0.6, col(90, 158, 80));
        g.setColorAt(1, col(60, 120, 66, 0));
        p.setBrush(g);
        p.drawEllipse(c, r * 0.9, r * 0.8);
    }
    for (int k = 0; k < flowers; ++k) {
        const auto &[c, r] = puffs[int(m() * puffs.size()) % puffs.size()];
        const QPointF q = c + QPointF(m.in(-0.5, 0.5) * r, m.in(-0.7, 0.1) * r);
        p.setBrush(flower);
        p.drawEllipse(q, 3.4, 3.4);
        p.setBrush(col(255, 246, 210));
        p.drawEllipse(q, 1.2, 1.2);
    }
}

// The position in a family's list is part of the sprite's name and of its seed: the maple is
// flora7 because it is eighth. Inserting or removing an entry in the middle renames and reshapes
// those after it, while buildParts() refers to them by name, so new ones belong at the end.
std::map<QString, std::vector<SpriteDraw>> spriteDraws() {
    std::map<QString, std::vector<SpriteDraw>> f;
    auto &flora = f["flora"];
    flora.push_back({[](QPainter &p, Mulberry32 &m) { bush(p, m, 120, 110, col(246, 150, 190), 16); }, {}});
    flora.push_back({[](QPainter &p, Mulberry32 &m) { bush(p, m, 110, 110, col(255, 250, 236), 14); }, {}});
    flora.push_back({[](QPainter &p, Mulberry32 &m) { bush(p, m, 120, 100, col(214, 64, 70), 10); }, {}});
    flora.push_back({[](QPainter &p, Mulberry32 &m) { bush(p, m, 116, 100, col(170, 120, 230), 14); }, {}});
    flora.push_back({[](QPainter &p, Mulberry32 &m) {  // daisies
                         for (int k = 0; k < 7; ++k) {
                             const double x = m.in(-26, 26), h = m.in(40, 74);
                             blade(p, QPointF(x * 0.4, 0), QPointF(x * 0.6, -h * 0.5), QPointF(x, -h), 2.4,
                                   col(84, 140, 64));
                             p.setPen(Qt::NoPen);
                             for (int l = 0; l < 6; ++l) {
                                 const double a = l * kPi / 3;
                                 p.setBrush(col(255, 252, 244));
                                 p.drawEllipse(QPointF(x + std::cos(a) * 5, -h + std::sin(a) * 5), 3.6, 2.4);
                             }
                             p.setBrush(col(250, 196, 60));
                             p.drawEllipse(QPointF(x, -h), 3, 3);
                         }
                         tuft(p, m, 30, 7, false);
                     },
                     {}});
    for (int variant = 0; variant < 2; ++variant) {  // ferns
        // The variant is captured by value because the function is called long after this loop has
        // ended.
        flora.push_back({[variant](QPainter &p, Mulberry32 &m) {
                             const int fronds = 7 + variant * 2;
                             for (int k = 0; k < fronds; ++k) {
                                 const double a = (k / double(fronds - 1) - 0.5) * 2.2;
                                 // Fronds get up to a quarter and a bit shorter toward the sides,
                                 // at angles up to 1.1 radians from upright.
                                 const double len = m.in(70, 96) * (1 - 0.25 * std::abs(a));
                                 const QPointF tip(std::sin(a) * len, -std::cos(a) * len * 0.9);
                                 const QPointF ctrl(tip.x() * 0.4, tip.y() * 0.9);
                                 const QColor c = variant ? col(96, 156, 70) : col(72, 138, 66);
                                 blade(p, QPointF(0, 0), ctrl, tip, 2, c);
                                 for (int l = 1; l < 9; ++l) {
                                     const double s = l / 9.0;
                                     // A point on the same quadratic curve that blade() has just
                                     // stroked, so the leaflets sit on the stem and get shorter
                                     // toward the tip.
                                     const QPointF q =
                                         (1 - s) * (1 - s) * QPointF(0, 0) + 2 * (1 - s) * s * ctrl + s * s * tip;
                                     const double lw = 10 * (1 - s) + 2;
                                     p.setPen(QPen(c.lighter(115), 2.2, Qt::SolidLine, Qt::RoundCap));
                                     p.drawLine(q, q + QPointF(-lw * std::cos(a), -lw * std::sin(a) * 0.4 - lw * 0.3));
                                     p.drawLine(q, q + QPointF(lw * std::cos(a), lw * std::sin(a) * 0.4 - lw * 0.3));
                                 }
                             }
                         },
                         {}});
    }
    flora.push_back({[](QPainter &p, Mulberry32 &m) {  // a small maple
                         QPainterPath stem(QPointF(0, 0));
                         stem.cubicTo(QPointF(-4, -30), QPointF(6, -50), QPointF(0, -70));
                         p.strokePath(stem, QPen(col(96, 66, 50), 5, Qt::SolidLine, Qt::RoundCap));
                         p.setPen(Qt::NoPen);
                         for (int k = 0; k < 22; ++k) {
                             const double a = m.in(kPi * 0.9, kPi * 2.1), d = std::sqrt(m());
                             const QPointF c(std::cos(a) * d * 34, -78 + std::sin(a) * d * 26);
                             const double r = m.in(8, 13);
                             QRadialGradient g(c + QPointF(-r * 0.3, -r * 0.4), r * 1.2);
                             g.setColorAt(0, col(250, 150, 92));
                             g.setColorAt(0.6, col(218, 86, 60));
                             g.setColorAt(1, col(150, 50, 48));
                             p.setBrush(g);
                             p.drawEllipse(c, r, r * 0.85);
                         }
                     },
                     {}});
    flora.push_back({[](QPainter &p, Mulberry32 &m) {  // lavender spikes
                         for (int k = 0; k < 9; ++k) {
                             // Nine spikes centred on the foot, 5 pixels apart before the lean
                             // widens them.
                             const double x = (k - 4) * 5 + m.in(-2, 2), h = m.in(60, 96);
                             blade(p, QPointF(x * 0.3, 0), QPointF(x * 0.8, -h * 0.5), QPointF(x * 1.3, -h), 2,
                                   col(96, 136, 80));
                             p.setPen(Qt::NoPen);
                             for (int l = 0; l < 7; ++l) {
                                 p.setBrush(l % 2 ? col(150, 110, 210) : col(176, 140, 230));
                                 p.drawEllipse(QPointF(x * 1.3 - l * 0.1, -h + l * 4.2), 3.2, 3.6);
                             }
                         }
                         tuft(p, m, 26, 7, false);
                     },
                     {}});
    auto &grass = f["grass"];
    for (int k = 0; k < 6; ++k)
        grass.push_back({[k](QPainter &p, Mulberry32 &m) { tuft(p, m, 90 - k * 6, 9 + k, k % 3 == 2); }, {}});
    auto &boulder = f["boulder"];
    for (int k = 0; k < 5; ++k) {
        boulder.push_back({[k](QPainter &p, Mulberry32 &m) {
                               const double w = 110 + k * 8, h = 86 - k * 4;
                               // A rounded stone resting on a flat bottom: a jittered
                               // ellipse smoothed through the midpoints of its corners.
                               std::vector<QPointF> pts;
                               const int n = 11;
                               for (int i = 0; i < n; ++i) {
                                   const double a = i * 2 * kPi / n;
                                   const double r = m.in(0.85, 1.0);
                                   pts.emplace_back(std::cos(a) * w * 0.5 * r,
                                                    std::min(0.0, -h * 0.5 + std::sin(a) * h * 0.62 * r));
                               }
                               QPainterPath rock((pts[n - 1] + pts[0]) / 2);
                               // Each corner is a control point and the curve runs from midpoint
                               // to midpoint. The last step ends on the midpoint between corners
                               // 10 and 0, which is where the path began.
                               for (int i = 0; i < n; ++i) rock.quadTo(pts[i], (pts[i] + pts[(i + 1) % n]) / 2);
                               rock.closeSubpath();
                               smooth(p);
                               QLinearGradient g(-w / 2, -h, w / 2, 0);
                               g.setColorAt(0, col(190, 180, 168));
                               g.setColorAt(0.5, col(140, 130, 124));
                               g.setColorAt(1, col(88, 82, 86));
                               p.setPen(QPen(col(70, 64, 70, 0.6), 2));
                               p.setBrush(g);
                               p.drawPath(rock);
                               p.setPen(Qt::NoPen);
                               // The two moss ellipses are centred near the top edge and larger
                               // than what should show; the clip leaves a cap that follows the
                               // stone.
                               p.setClipPath(rock);
                               p.setBrush(col(98, 156, 74, 0.9));
                               p.drawEllipse(QPointF(-w * 0.12, -h * 1.02), w * 0.36, h * 0.28);
                               p.setBrush(col(136, 190, 96, 0.8));
                               p.drawEllipse(QPointF(-w * 0.18, -h * 1.04), w * 0.2, h * 0.16);
                               // Lifted again so that the grass at the foot can stand outside the
                               // stone.
                               p.setClipping(false);
                               tuft(p, m, 26, 6, false);
                           },
                           {}});
    }
    auto &crystal = f["crystal"];
    const std::array<std::array<int, 3>, 5> hues{
        {{110, 230, 220}, {170, 140, 250}, {120, 200, 255}, {250, 170, 220}, {150, 240, 190}}};
    for (int k = 0; k < 5; ++k) {
        crystal.push_back({[hue = hues[k], k](QPainter &p, Mulberry32 &m) {
                               smooth(p);
                               // Gives 3, 4, 5, 3 and 4 prisms, never one, since the angle is
                               // divided by n - 1.
                               const int n = 3 + k % 3;
                               for (int i = 0; i < n; ++i) {
                                   const double a = (i / double(n - 1) - 0.5) * 1.0 + m.in(-0.1, 0.1);
                                   const double len = m.in(52, 92) * (1 - 0.4 * std::abs(a));
                                   const double w = m.in(9, 14);
                                   p.save();
                                   // Converts radians to degrees. The save and restore around each
                                   // prism make every rotation start from the upright position and
                                   // not add to the last.
                                   p.rotate(a * 57.3);
                                   QPainterPath prism;
                                   prism.moveTo(-w, 0);
                                   prism.lineTo(-w, -len + w * 1.4);
                                   prism.lineTo(0, -len);
                                   prism.lineTo(w, -len + w * 1.4);
                                   prism.lineTo(w, 0);
                                   prism.closeSubpath();
                                   QLinearGradient g(-w, 0, w, 0);
                                   g.setColorAt(0, light(hue[0], hue[1], hue[2], 0.95));
                                   g.setColorAt(0.5, light(255, 255, 255, 0.95));
                                   // Set right after the white stop, so the colour changes almost
                                   // at once and reads as a sharp ridge between two faces.
                                   g.setColorAt(0.55, light(hue[0] * 3 / 4, hue[1] * 3 / 4, hue[2] * 3 / 4, 0.95));
                                   g.setColorAt(1, light(hue[0] / 2, hue[1] / 2, hue[2] / 2, 0.95));
                                   p.setBrush(g);
                                   p.setPen(QPen(light(255, 255, 255, 0.5), 1.2));
                                   p.drawPath(prism);
                                   p.restore();
                               }
                               p.setPen(Qt::NoPen);
                               p.setBrush(col(110, 100, 96));
                               // Drawn last to cover the square lower ends of the prisms.
                               p.drawEllipse(QPointF(0, -2), 22, 7);
                           },
                           {}});
    }
    // Stone lanterns: base, post, a lit box and a roof; the light sits in
    // the window.
    auto &lanternA = f["lanternA"];
    for (int k = 0; k < 6; ++k) {
        const double post = 30 + (k % 3) * 12, box = 22 + (k % 2) * 6, roof = 54 + (k % 3) * 8;
        // The middle of the box. For k = 0 the post is 30 and the box 22, so the box runs from -64
        // to -42 and the light sits at -53. The window is centred on the same height.
        const double winY = -(12 + post + box * 0.5);
        lanternA.push_back({[=](QPainter &p, Mulberry32 &) {
                                smooth(p);
                                const QColor stone = col(170, 164, 150), dark = col(110, 104, 98);
                                p.setBrush(dark);
                                p.drawRoundedRect(QRectF(-24, -12, 48, 12), 3, 3);
                                QLinearGradient g(-10, 0, 10, 0);
                                g.setColorAt(0, stone);
                                g.setColorAt(1, dark);
                                p.setBrush(g);
                                p.drawRect(QRectF(-8, -12 - post, 16, post));
                                p.setBrush(stone);
                                p.drawRect(QRectF(-20, -16 - post, 40, 6));
                                p.setBrush(dark);
                                p.drawRect(QRectF(-box * 0.75, -12 - post - box, box * 1.5, box));
                                p.setBrush(light(255, 208, 120));
                                p.drawRect(QRectF(-box * 0.45, -12 - post - box * 0.82, box * 0.9, box * 0.64));
                                p.setBrush(light(255, 244, 200));
                                p.drawEllipse(QPointF(0, winY), box * 0.18, box * 0.2);
                                QPainterPath cap;
                                const double y = -12 - post - box;
                                cap.moveTo(-roof / 2, y + 2);
                                cap.quadTo(0, y - 6, roof / 2, y + 2);
                                cap.quadTo(roof * 0.2, y - 10, 0, y - 18);
                                cap.quadTo(-roof * 0.2, y - 10, -roof / 2, y + 2);
                                // Uses the post's gradient again. It spans only 20 pixels, so the
                                // roof is plain stone to the left and plain dark to the right of
                                // that strip.
                                p.setBrush(g);
                                p.drawPath(cap);
                                p.setBrush(stone);
                                p.drawEllipse(QPointF(0, y - 20), 5, 5);
                            },
                            QPointF(0, winY)});
    }
    // Wooden posts with a paper lantern hanging from an arm.
    auto &lanternB = f["lanternB"];
    for (int k = 0; k < 6; ++k) {
        const double h = 96 + (k % 3) * 14, arm = 22 + (k % 2) * 8;
        // The lantern's centre. The same value places the paper shade and the light, so the glow
        // follows when it is changed.
        const double ly = -h + 24 + (k % 2) * 4;
        lanternB.push_back({[=](QPainter &p, Mulberry32 &) {
                                smooth(p);
                                p.setBrush(col(96, 68, 50));
                                p.drawRect(QRectF(-4, -h, 8, h));
                                p.drawRect(QRectF(-4, -h, arm + 4, 5));
                                p.setBrush(col(120, 90, 66));
                                p.drawRect(QRectF(-10, -6, 20, 6));
                                p.setPen(QPen(col(60, 44, 36), 1.5));
                                p.drawLine(QPointF(arm - 2, -h + 5), QPointF(arm - 2, ly - 10));
                                p.setPen(Qt::NoPen);
                                QRadialGradient g(QPointF(arm - 2, ly), 13);
                                const bool red = k % 3 == 1;
                                g.setColorAt(0, light(255, 244, 206));
                                g.setColorAt(0.6, red ? light(244, 120, 80) : light(255, 200, 110));
                                g.setColorAt(1, red ? light(190, 70, 56) : light(222, 150, 70));
                                p.setBrush(g);
                                p.drawEllipse(QPointF(arm - 2, ly), 9, 11);
                                p.setBrush(col(60, 44, 36));
                                p.drawRect(QRectF(arm - 6, ly - 12, 8, 2.5));
                                p.drawRect(QRectF(arm - 6, ly + 10, 8, 2.5));
                            },
                            QPointF(0, 0)});
        // Replaces the placeholder above with the real centre of the shade: for k = 0 that is 20
        // to the right of the post and 72 up.
        lanternB.back().light = QPointF(arm - 2, ly);
    }
    return f;
}

struct SpriteSheet {
    QImage image;
    QJsonObject sprites;
};

SpriteSheet drawSprites(const QString &family, const std::vector<SpriteDraw> &draws) {
    Sheet sheet(1600);
    SpriteSheet out;
    for (size_t i = 0; i < draws.size(); ++i) {
        QImage cell = canvas(200, 200);
        // Leaves 100 pixels on either side, 170 above the foot and 30 below; anything a sprite
        // draws beyond that is lost.
        const QPointF foot(100, 170);
        {
            QPainter p(&cell);
            smooth(p);
            p.translate(foot);
            // Mixes the index and the length of the family name. Adding a sprite at the end of a
            // family leaves the earlier ones as they were.
            Mulberry32 m(uint32_t(1000 + 97 * i + family.size() * 13));
            draws[i].draw(p, m);
        }
        // Two pixels of clear margin keep the soft edges when the sprite is scaled, as far as the
        // cell allows.
        QRect box = drawnBounds(cell).adjusted(-2, -2, 2, 2).intersected(cell.rect());
        // Stand on the foot: the frame reaches down to it.
        box.setBottom(std::max(box.bottom(), int(foot.y()) + 1));
        const QPoint at = sheet.add(cell.copy(box));
        // Everything is given relative to the cut frame. If the frame begins at (60, 80) in the
        // cell, the foot at (100, 170) becomes (40, 90).
        QJsonObject s{{"rect", QJsonArray{at.x(), at.y(), box.width(), box.height()}},
                      {"foot", nums({foot.x() - box.x(), foot.y() - box.y()})}};
        if (draws[i].light) {
            const QPointF l = foot + *draws[i].light;
            s.insert("light", nums({l.x() - box.x(), l.y() - box.y()}));
        }
        out.sprites.insert(family + QString::number(i), s);
    }
    out.image = sheet.image();
    return out;
}

// Soft light and the day sky -----------------------------------------------------

QImage drawHalo(int w, int h, uint32_t seed) {
    QImage img = canvas(w, h);
    QPainter p(&img);
    smooth(p);
    Mulberry32 m(seed);
    for (int k = 0; k < 26; ++k) {
        const double x = w * (0.12 + 0.76 * m()), y = h * (0.4 + 0.25 * m());
        const double r = h * m.in(0.18, 0.34);
        QRadialGradient g(QPointF(x, y), r);
        const QColor c = gNight ? light(150, 190, 255, 0.2) : light(255, 255, 255, 0.34);
        g.setColorAt(0, c);
        // The middle stop keeps the colour and lowers only the alpha, so the edge fades without
        // changing tint.
        g.setColorAt(0.6, QColor::fromRgbF(c.redF(), c.greenF(), c.blueF(), c.alphaF() * 0.4));
        g.setColorAt(1, QColor::fromRgbF(c.redF(), c.greenF(), c.blueF(), 0));
        p.setBrush(g);
        p.drawEllipse(QPointF(x, y), r * 1.6, r);
    }
    return img;
}

QImage drawSky() {
    const int w = 960, h = 540;
    // Not cleared like a canvas(): the opaque gradient below covers every pixel.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    smooth(p);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, light(104, 162, 222));
    g.setColorAt(0.55, light(170, 208, 236));
    g.setColorAt(0.85, light(236, 226, 214));
    g.setColorAt(1, light(248, 220, 196));
    p.fillRect(img.rect(), g);
    QRadialGradient sun(QPointF(w * 0.78, h * 0.2), h * 0.6);
    sun.setColorAt(0, light(255, 248, 220, 0.55));
    sun.setColorAt(1, light(255, 248, 220, 0));
    p.fillRect(img.rect(), sun);
    Mulberry32 m(23);
    for (int c = 0; c < 9; ++c) {
        // Each cloud has a centre and a width, and the sizes and offsets of its nine puffs are
        // fractions of that width. The flat ellipses and the small vertical offsets make it wider
        // than tall.
        const double cx = m.in(0, w), cy = m.in(h * 0.08, h * 0.62), cw = m.in(80, 180);
        for (int k = 0; k < 9; ++k) {
            const double x = cx + m.in(-0.5, 0.5) * cw, y = cy + m.in(-0.1, 0.1) * cw;
            const double r = m.in(0.12, 0.24) * cw;
            QRadialGradient puff(QPointF(x, y), r);
            puff.setColorAt(0, light(255, 255, 255, 0.4));
            puff.setColorAt(1, light(255, 255, 255, 0));
            p.setBrush(puff);
            p.drawEllipse(QPointF(x, y), r * 1.6, r * 0.8);
        }
    }
    return img;
}

// The part list ----------------------------------------------------------------

struct Planned {
    // Only the sort key, mostly between 0 and 1. It is not written out: the description carries
    // the order of the parts and not their times.
    double when;
    QJsonObject part;
};

// The first three lines repeat the paths in buildParts(), so moving a path means changing both
// places.
bool onPathOrStream(double u, double w) {
    // Keep sprites off the paths, the streams, the pond and the tree's foot.
    static const std::vector<std::vector<QPointF>> lines{
        {{0.06, 0.95}, {0.1, 0.72}, {0.02, 0.5}, {0.08, 0.28}, {0.05, 0.08}},
        {{0.16, -0.1}, {0.42, -0.3}, {0.66, -0.18}, {0.86, 0.02}, {0.97, 0.1}},
        {{-0.14, -0.22}, {-0.42, -0.42}, {-0.66, -0.36}, {-0.86, -0.22}, {-0.97, -0.16}},
        {{-0.1, -0.05}, {-0.16, 0.18}, {-0.3, 0.42}, {-0.33, 0.7}, {-0.4, 0.97}},
        {{0.3, -0.02}, {0.33, 0.25}, {0.42, 0.55}, {0.41, 0.8}, {0.46, 0.98}},
    };
    for (const auto &line : lines) {
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            const QPointF a = line[i], b = line[i + 1], d = b - a;
            // Projects the point onto the segment. Limiting t to 0..1 measures the distance to the
            // nearest end when the point lies beyond it.
            const double t =
                std::clamp(((u - a.x()) * d.x() + (w - a.y()) * d.y()) / QPointF::dotProduct(d, d), 0.0, 1.0);
            const QPointF q = a + t * d;
            // Sideways distance counts 2.2 times, so the strip that is kept free reaches 0.16
            // along w but only about 0.073 along u.
            if (std::hypot((u - q.x()) * 2.2, w - q.y()) < 0.16) return true;
        }
    }
    if (std::hypot((u - 0.02) * 2.2, w + 0.18) < 0.36) return true;
    return std::hypot((u - 0.3) * 2.2, w + 0.02) < 0.22;
}

// Collects the parts group by group with a time for each and sorts them at the end. The groups
// share one generator, so a changed count or an extra draw in one of them moves the random parts
// of all that follow. The total must remain 300.
QJsonArray buildParts(const Rock &island) {
    std::vector<Planned> plan;
    auto add = [&](double when, QJsonObject part) { plan.push_back({when, std::move(part)}); };
    Mulberry32 m(300);
    // Stages come 0.048 apart, from 0.001 to 0.433.
    for (int s = 1; s <= kStages; ++s) add(0.001 + (s - 1) * 0.048, {{"k", "trunk"}, {"stage", s}});
    // A pad once the trunk has reached its branch; the crown rides until then.
    for (const Pad &pad : pads()) {
        if (std::string(pad.key) == "crown") continue;
        // The trunk stage that belongs to the joint. For attach 0.28 it is stage 3, which comes at
        // 0.097, and the pad follows 0.012 later at 0.109.
        const int stage = int(std::ceil(pad.attach * kStages));
        add(0.001 + (stage - 1) * 0.048 + 0.012, {{"k", "pad"}, {"clump", QString::fromLatin1(pad.key)}});
    }
    for (int n = 1; n <= 8; ++n) add(0.2 + n * 0.09, {{"k", "blossom"}, {"n", n}});
    for (int n = 1; n <= 10; ++n) {
        const double a = m() * 2 * kPi, d = m.in(0.3, 0.8);
        add(0.015 + (n - 1) * 0.085,
            {{"k", "grow"}, {"n", n}, {"c", "rock"}, {"u", r3(std::cos(a) * d)}, {"w", r3(std::sin(a) * d * 0.6)}});
    }
    for (int l = 1; l <= 5; ++l) add(0.09 + (l - 1) * 0.2, {{"k", "moon"}, {"level", l}});
    for (int k = 0; k < 24; ++k) {
        // Steps by the golden angle, with the distance growing as a square root. This covers the
        // disc evenly without visible rows, from 0.12 out to 0.85.
        const double a = k * 2.399963 + 0.4, d = std::sqrt((k + 0.5) / 24.0) * 0.86;
        add(0.005 + k * 0.026,
            {{"k", "patch"}, {"u", r3(std::cos(a) * d)}, {"w", r3(std::sin(a) * d)}, {"r", r3(m.in(0.22, 0.34))}});
    }
    for (int k = 0; k < 25; ++k) {
        add(0.02 + k * 0.039, {{"k", "star"},
                               {"x", r1(m.in(120, 1800))},
                               {"y", r1(m.in(50, 330))},
                               {"r", r3(m.in(1.4, 2.8))},
                               {"col", r3(m())}});
    }
    add(0.3, {{"k", "islet"}, {"id", "A"}});
    add(0.46, {{"k", "islet"}, {"id", "B"}});
    // Each deco array is read with the same index as its sprite array, so entries have to be
    // changed in pairs, and the names must exist in spriteDraws().
    const char *decoA[] = {"tree", "flora", "grass", "lantern", "flora", "grass"};
    const char *vA[] = {"flora7", "flora0", "grass2", "lanternA1", "flora4", "grass5"};
    const char *vB[] = {"flora7", "flora3", "grass1", "lanternB2", "flora8", "boulder2"};
    const char *decoB[] = {"tree", "flora", "grass", "lantern", "flora", "boulder"};
    for (int k = 0; k < 6; ++k) {
        add(0.32 + k * 0.05, {{"k", "isletdeco"},
                              {"id", "A"},
                              {"t", r3(0.2 + 0.6 * ((k * 3) % 6) / 5.0)},
                              {"deco", decoA[k]},
                              {"v", vA[k]}});
        // Multiplying by 5 modulo 6 visits six different slots out of order: 0.2, 0.8, 0.68, 0.56,
        // 0.44 and 0.32. The times begin just after islet B itself at 0.46.
        add(0.48 + k * 0.05, {{"k", "isletdeco"},
                              {"id", "B"},
                              {"t", r3(0.2 + 0.6 * ((k * 5) % 6) / 5.0)},
                              {"deco", decoB[k]},
                              {"v", vB[k]}});
    }
    for (int s = 1; s <= 5; ++s) {
        add(0.33 + s * 0.03, {{"k", "bridge"}, {"id", "A"}, {"stage", s}});
        add(0.5 + s * 0.03, {{"k", "bridge"}, {"id", "B"}, {"stage", s}});
    }
    for (int l = 1; l <= 3; ++l) {
        add(0.38 + l * 0.08, {{"k", "fall"}, {"id", "F1"}, {"level", l}});
        add(0.5 + l * 0.09, {{"k", "fall"}, {"id", "F2"}, {"level", l}});
    }
    for (int l = 1; l <= 2; ++l) add(0.62 + l * 0.1, {{"k", "fall"}, {"id", "F3"}, {"level", l}});
    add(0.56, {{"k", "fall"}, {"id", "F4"}, {"level", 1}});
    for (int l = 1; l <= 3; ++l) add(0.6 + l * 0.1, {{"k", "mist"}, {"level", l}});
    add(0.2, {{"k", "stream"}, {"id", "S1"}, {"stage", 1}});
    add(0.34, {{"k", "stream"}, {"id", "S1"}, {"stage", 2}});
    add(0.42, {{"k", "pond"}});
    // Placed after the pond at 0.42, while both stages of S1 come before it.
    add(0.44, {{"k", "stream"}, {"id", "S2"}, {"stage", 1}});
    add(0.58, {{"k", "stream"}, {"id", "S2"}, {"stage", 2}});
    const struct {
        const char *name;
        int count;
        std::vector<QPointF> line;
        double from, to;
    } paths[] = {
        {"main", 8, {{0.06, 0.95}, {0.1, 0.72}, {0.02, 0.5}, {0.08, 0.28}, {0.05, 0.08}}, 0.1, 0.5},
        {"right", 7, {{0.16, -0.1}, {0.42, -0.3}, {0.66, -0.18}, {0.86, 0.02}, {0.97, 0.1}}, 0.35, 0.7},
        {"left", 7, {{-0.14, -0.22}, {-0.42, -0.42}, {-0.66, -0.36}, {-0.86, -0.22}, {-0.97, -0.16}}, 0.55, 0.9},
    };
    for (const auto &path : paths) {
        for (int k = 0; k < path.count; ++k) {
            // Lamps beside the path, alternating sides.
            const double t = (k + 0.5) / path.count * (path.line.size() - 1);
            const int i = std::min(int(t), int(path.line.size()) - 2);
            const QPointF a = path.line[i], b = path.line[i + 1];
            const QPointF q = a + (t - i) * (b - a);
            const QPointF d = b - a;
            const double len = std::hypot(d.x(), d.y());
            // The sign picks the side of the path; the offset runs at a right angle to the
            // segment, stretched 1.6 times along w. The first lamp of "main" starts from (0.07,
            // 0.8925) on the path and ends at (0.001, 0.873).
            const double side = k % 2 ? 0.07 : -0.07;
            add(path.from + (path.to - path.from) * k / path.count, {{"k", "path"},
                                                                     {"path", path.name},
                                                                     {"u", r3(q.x() - d.y() / len * side)},
                                                                     {"w", r3(q.y() + d.x() / len * side * 1.6)}});
        }
    }
    for (int n = 1; n <= 3; ++n) add(0.52 + n * 0.08, {{"k", "stone"}, {"n", n}});
    for (int k = 0; k < 8; ++k) add(0.3 + k * 0.085, {{"k", "bird"}, {"flock", std::min(9, 2 + k)}});
    for (int k = 0; k < 6; ++k) {
        double u, w;
        // Draws again until the point lies within a disc of radius 0.84, which keeps fireflies
        // away from the corners of the square.
        do u = m.in(-0.8, 0.8), w = m.in(-0.6, 0.7);
        while (u * u + w * w > 0.7);
        add(0.25 + k * 0.13, {{"k", "firefly"}, {"u", r3(u)}, {"w", r3(w)}, {"h", r1(m.in(18, 40))}, {"n", 5 + k % 4}});
    }
    const double debris[][3] = {{-640, 250, 0.22}, {650, 190, 0.2}, {-560, -60, 0.14}, {600, -90, 0.16},
                                {-420, 380, 0.18}, {480, 360, 0.2}, {-700, 80, 0.12},  {720, 40, 0.13}};
    for (int k = 0; k < 8; ++k) {
        add(0.12 + k * 0.1, {{"k", "debris"},
                             {"dx", debris[k][0]},
                             {"dy", debris[k][1]},
                             {"s", debris[k][2]},
                             {"v", QString("c%1").arg((k * 5 + 2) % 6)},
                             {"f", k % 2 == 1}});
    }
    for (int k = 0; k < 6; ++k) {
        // Six places centred under the island, 150 pixels apart, each moved by up to 30.
        const double ix = island.cx + (k - 2.5) * 150 + m.in(-30, 30);
        add(0.08 + k * 0.15, {{"k", "lobe"}, {"ix", r1(ix)}, {"s", r3(m.in(0.32, 0.5))}, {"f", k % 2 == 0}});
    }
    for (int k = 0; k < 8; ++k) {
        const double ix = island.cx + (k - 3.5) * 140 + m.in(-25, 25);
        add(0.06 + k * 0.11, {{"k", "roots"}, {"ix", r1(ix)}, {"n", 3 + k % 4}, {"s", r3(m.in(0.8, 1.2))}});
    }
    // Ground sprites, spread over the meadow and over the whole list.
    struct Kind {
        const char *k;
        int count;
        std::vector<const char *> v;
        double from, to;
    };
    // Each kind lists its sprites, taken in turn, and the span of time it is spread over. A name
    // listed twice appears twice as often, as flora4 and flora8 do. The counts add up to 90.
    const std::vector<Kind> kinds{
        {"tuft", 25, {"grass0", "grass1", "grass2", "grass3", "grass4", "grass5"}, 0.0, 0.9},
        {"flower", 22, {"flora4", "flora8", "flora4", "flora8", "flora5"}, 0.05, 0.95},
        {"bush", 15, {"flora0", "flora1", "flora2", "flora3", "flora6", "flora7"}, 0.1, 0.95},
        {"boulder", 10, {"boulder0", "boulder1", "boulder2", "boulder3", "boulder4"}, 0.04, 0.8},
        {"lantern",
         12,
         {"lanternA0", "lanternB0", "lanternA1", "lanternB1", "lanternA2", "lanternB2", "lanternA3", "lanternB3",
          "lanternA4", "lanternB4", "lanternA5", "lanternB5"},
         0.18,
         0.98},
        {"meadow", 6, {"crystal0", "crystal1", "crystal2", "crystal3", "crystal4", "crystal0"}, 0.3, 0.95},
    };
    for (const Kind &kind : kinds) {
        for (int k = 0; k < kind.count; ++k) {
            double u, w;
            int tries = 0;
            do {
                u = m.in(-0.92, 0.92), w = m.in(-0.85, 0.9);
                ++tries;
            } while ((u * u + w * w > 0.78 || onPathOrStream(u, w)) && tries < 400);
            QJsonObject part{{"k", kind.k}, {"u", r3(u)}, {"w", r3(w)}, {"v", kind.v[k % kind.v.size()]}};
            const double s = m.in(0.85, 1.2);
            part.insert("s", r3(s));
            // The draw is made either way and only the key is left out when false, so it does not
            // disturb the sequence.
            if (m() < 0.5) part.insert("f", true);
            // Each sprite gets its own share of the span and moves within 80 percent of it, so the
            // times of one kind keep their order and stay below the end.
            add(kind.from + (kind.to - kind.from) * (k + m.in(0, 0.8)) / kind.count, part);
        }
    }
    // Crystals on and under the island's face.
    for (int k = 0; k < 6; ++k) {
        const double ix = island.cx + (k - 2.5) * 180 + m.in(-30, 30);
        const double top = island.front(ix) + island.lip;
        // Between 25 and 45 percent of the way from the slab's lower edge to the underside, so the
        // crystal sits on bare stone.
        const double iy = top + (island.bottom(ix) - top) * m.in(0.25, 0.45);
        add(0.35 + k * 0.1, {{"k", "face"},
                             {"ix", r1(ix)},
                             {"iy", r1(iy)},
                             {"s", r3(m.in(0.8, 1.1))},
                             {"v", QString("crystal%1").arg(k % 5)},
                             {"f", k % 2 == 1}});
        const double hx = island.cx + (k - 2.5) * 120 + m.in(-20, 20);
        add(0.4 + k * 0.1, {{"k", "hang"},
                            {"ix", r1(hx)},
                            {"iy", r1(island.bottom(hx) - 14)},
                            {"s", r3(m.in(0.8, 1.1))},
                            {"v", QString("crystal%1").arg((k + 2) % 5)}});
    }
    add(0.8, {{"k", "aurora"}});
    add(0.93, {{"k", "milky"}});
    // Stable, so parts with equal times keep the order in which they were added and the result
    // does not depend on the sort used.
    std::stable_sort(plan.begin(), plan.end(), [](const Planned &a, const Planned &b) { return a.when < b.when; });
    QJsonArray parts;
    for (const Planned &p : plan) parts.append(p.part);
    return parts;
}

QJsonArray buildSkyBase() {
    Mulberry32 m(61);
    QJsonArray rows;
    for (int k = 0; k < 140; ++k) {
        // The power pulls stars toward the top: a draw of 0.5 gives 0.33 * 560, about 185, so half
        // of them lie in the upper third of the band.
        const double x = m.in(0, 1920), y = std::pow(m(), 1.6) * 560;
        rows.append(QJsonArray{r1(x), r1(y), r3(m.in(0.6, 2.2)), r3(m())});
    }
    return rows;
}

// Islets -------------------------------------------------------------------------

struct IsletArt {
    QImage image;
    QJsonObject json;
};

// Draws the rock, then measures it on masks of the same outline. The rock must have been
// initialised and fit within w by h, since the columns read below are taken from its centre and
// half width.
IsletArt drawIslet(const Rock &rock, int w, int h) {
    IsletArt out;
    out.image = canvas(w, h);
    {
        QPainter p(&out.image);
        drawRock(p, rock, true, 0.45);
    }
    const QImage capMask = maskOf(w, h, rock.cap());
    QJsonArray surface;
    const int x0 = int(rock.cx - rock.hw * 0.92), x1 = int(rock.cx + rock.hw * 0.92);
    // Each row holds x and the back and front edge of the cap there. Only the middle 92 percent is
    // sampled, which leaves out the ends where the cap narrows to a point.
    for (int x = x0; x <= x1; x += 8) {
        int y1 = -1, y2 = -1;
        for (int y = 0; y < h; ++y) {
            if (qAlpha(capMask.pixel(x, y)) > 127) {
                if (y1 < 0) y1 = y;
                y2 = y;
            }
        }
        if (y1 >= 0) surface.append(QJsonArray{x, y1, y2});
    }
    const QImage bodyMask = maskOf(w, h, rock.body());
    QPoint tip(0, 0);
    // Searches from the bottom upward. The break leaves only the inner loop; the outer one stops
    // because tip.y() is no longer 0. When several pixels share the lowest row, the leftmost one
    // is taken.
    for (int y = h - 1; y >= 0 && tip.y() == 0; --y)
        for (int x = 0; x < w; ++x)
            if (qAlpha(bodyMask.pixel(x, y)) > 127) {
                tip = QPoint(x, y);
                break;
            }
    out.json = QJsonObject{{"w", w}, {"h", h}, {"surface", surface}, {"tip", QJsonArray{tip.x(), tip.y()}}};
    return out;
}

// Reports a failed write and returns false so that the caller can carry on and fail later. Writing
// WebP needs Qt's image format plugin for it; without the plugin every call ends here.
bool save(const QImage &img, const QString &path, int quality) {
    if (!img.save(path, "webp", quality)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: island_art <out dir>\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    constexpr int kW = 1632, kH = 920;
    // The cap and its wobble reach from about 128 to 1504 across, inside the canvas of 1632, and
    // the 84 rows below the tip leave room for the spurs.
    Rock island{816, 300, 664, 182, 836, 11};
    island.lip = 16;
    // At the centre this adds 0.07 of the depth of 536, about 37 pixels.
    island.centreTip = 0.07;
    island.sharp = 1.9;
    island.init();

    QJsonObject man;
    QJsonArray parts;
    for (int look = 0; look < 2; ++look) {
        // Set before anything is drawn, because col() looks at it on each call.
        gNight = look == 1;
        const QString dir = outDir + (gNight ? "/night/" : "/day/");
        QDir().mkpath(dir);
        bool ok = true;

        QImage bare = canvas(kW, kH), green = canvas(kW, kH);
        {
            QPainter p(&bare);
            drawRock(p, island, false);
        }
        {
            QPainter p(&green);
            drawRock(p, island, true);
        }
        // The &= form still calls save() after an earlier failure, so one run names every file of
        // the look that could not be written. The check comes after the whole look.
        ok &= save(green, dir + "island.webp", 88);
        ok &= save(bare, dir + "island_bare.webp", 88);

        const TreeArt tree = drawTree();
        ok &= save(tree.trunkSheet, dir + "bonsai_trunk.webp", 90);
        ok &= save(tree.padSheet, dir + "bonsai_pads.webp", 88);

        Rock isletM{210, 96, 186, 56, 286, 21};
        isletM.lip = 9;
        isletM.init();
        Rock isletL{180, 86, 160, 48, 262, 31};
        isletL.lip = 8;
        isletL.sharp = 1.1;
        isletL.init();
        const IsletArt m = drawIslet(isletM, 420, 300);
        const IsletArt l = drawIslet(isletL, 360, 276);
        ok &= save(m.image, dir + "islet_m.webp", 86);
        ok &= save(l.image, dir + "islet_l.webp", 86);

        Sheet chunkSheet(1000);
        QJsonObject chunkRects;
        for (int c = 0; c < 6; ++c) {
            QImage cell = canvas(180, 150);
            // The wider the chunk, the shallower: half widths 60, 72 and 84 go with tips at 120,
            // 110 and 100. The widest still fits the cell of 180 with its wobble.
            Rock chunk{90, 36, 60.0 + (c % 3) * 12, 16.0 + (c % 2) * 4, 120.0 - (c % 3) * 10, uint32_t(40 + c)};
            chunk.lip = 5;
            chunk.jag = 1.6;
            chunk.init();
            {
                QPainter p(&cell);
                drawRock(p, chunk, c % 2 == 1, 0.22);
            }
            const QRect box = drawnBounds(cell, 0);
            const QPoint at = chunkSheet.add(cell.copy(box));
            chunkRects.insert(QString("c%1").arg(c), QJsonArray{at.x(), at.y(), box.width(), box.height()});
        }
        ok &= save(chunkSheet.image(), dir + "chunks.webp", 86);

        QJsonObject families;
        // Runs through the families in the order of their names; the name is also the file name
        // and the key in the description.
        for (const auto &[family, draws] : spriteDraws()) {
            const SpriteSheet sheet = drawSprites(family, draws);
            ok &= save(sheet.image, dir + family + ".webp", 88);
            families.insert(family, QJsonObject{{"sprites", sheet.sprites}});
        }

        ok &= save(drawHalo(512, 176, 5), dir + "halo_main.webp", 88);
        ok &= save(drawHalo(256, 96, 6), dir + "halo_small.webp", 88);
        if (!gNight) ok &= save(drawSky(), dir + "sky.webp", 92);
        if (!ok) return 1;

        // Night contributes pictures only. The values set below were stored outside the loop
        // during the day pass and are still there after it.
        if (gNight) continue;
        // The description, measured from the day drawing (night has the same shapes).
        const QImage bodyMask = maskOf(kW, kH, island.body());
        QImage capMask = maskOf(kW, kH, island.cap());
        // Four pixels in from the nominal ends, where the outline is steep. The columns run from
        // 156 to 1476 in steps of 8.
        const int left = int(island.cx - island.hw) + 4, right = int(island.cx + island.hw) - 4;
        const QJsonObject islandJson{
            {"w", kW},
            {"h", kH},
            {"meadow", QJsonObject{{"cx", island.cx}, {"cy", island.cy}, {"rx", 624}, {"ry", 164}}},
            {"contour", traceLowest(bodyMask, 8, left, right)},
            {"rimline", traceLowest(capMask, 8, left, right)},
        };
        QJsonObject bonsai{{"w", kTreeW},
                           {"h", kTreeH},
                           {"base", tree.base},
                           {"top", 20},
                           {"leader", "crown"},
                           {"leaderT", tree.leaderT},
                           {"leaderBottom", tree.leaderBottom},
                           {"path", tree.path},
                           {"stages", tree.stages},
                           {"clumps", tree.clumps}};
        man = QJsonObject{{"island", islandJson},
                          {"bonsai", bonsai},
                          {"chunks", QJsonObject{{"rects", chunkRects}}},
                          {"islets", QJsonObject{{"islet_m", m.json}, {"islet_l", l.json}}}};
        // The families are placed next to the keys above, so a family must not be called island,
        // bonsai, chunks or islets, or it would replace that entry.
        for (auto it = families.begin(); it != families.end(); ++it) man.insert(it.key(), it.value());
        parts = buildParts(island);
    }
    QJsonObject doc{{"man", man}, {"parts", parts}, {"skyBase", buildSkyBase()}};
    QFile file(outDir + "/island.json");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    file.write(QJsonDocument(doc).toJson(QJsonDocument::Compact));
    file.write("\n");
    // The island shows at most 300 parts; the list holds exactly those.
    if (parts.size() != 300) {
        std::fprintf(stderr, "%d parts, not 300\n", int(parts.size()));
        return 1;
    }
    return 0;
}
