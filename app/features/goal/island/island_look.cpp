/*
 * Fills two constant sets of drawing values, one for day and one for night, and hands out
 * references to them. Each set is put together field by field by its own factory on the first call
 * of day() or night(), then kept for the rest of the program. forTheme() picks between the two by
 * the theme's name alone. The colour helpers turn packed or separate 0..255 channels into the
 * fractions that QColor takes.
 */
#include "features/goal/island/island_look.h"

namespace quillory {

namespace {

// Unpacks 0xRRGGBB by shifting and masking, then divides by 255: 0x283452 gives 40, 52 and 82, so
// about 0.157, 0.204 and 0.322. The alpha is passed on unclamped and has to lie in 0..1, because
// QColor::fromRgbF returns an invalid colour outside that range.
QColor lookHex(unsigned rgb, double a = 1.0) {
    return QColor::fromRgbF(float(((rgb >> 16) & 0xFF) / 255.0), float(((rgb >> 8) & 0xFF) / 255.0),
                            float((rgb & 0xFF) / 255.0), float(a));
}

// SourceOver covers what lies beneath in proportion to alpha, while Plus adds to it, so
// overlapping lights grow brighter until a channel is full.
constexpr auto kSrcOver = QPainter::CompositionMode_SourceOver;
constexpr auto kPlus = QPainter::CompositionMode_Plus;

// The struct gives its plain numbers, flags and blend modes no default, so a field left out here
// would hold an indeterminate value. A field added to IslandLook needs a line in this factory and
// in makeNightLook().
IslandLook makeDayLook() {
    IslandLook l;
    l.name = QStringLiteral("day");
    l.folder = QStringLiteral("assets/island/day/");
    l.skyParallax = 0.03;
    l.skyStars = 0.0;
    l.starPartAlpha = 0.15;
    l.starRevealBoost = 5.0;
    l.starBrightness = 1.0;
    l.starSize = 0.85;
    l.warmStars = true;
    l.guideBase = 0.22;
    l.guidePulse = 0.08;
    l.guideFlare = 0.78;
    l.guideGlow = 0.0;
    // Each list in this look has as many entries as its counterpart in the night look, so code
    // that indexes one can index the other. Change lengths in both together.
    l.moonColors = {lookHex(0xFFFFFF), lookHex(0xEEF2F7), lookHex(0xD6DEE9)};
    l.craterRgb = {120, 138, 166};
    l.craterStrength = 0.6;
    l.moonHaloRgb = {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}};
    l.moonHaloAlphas = {0.5, 0.22, 0.06};
    // An empty optional means there is no such colour at all, which is not the same as a
    // transparent one; readers have to test it before taking the value.
    l.earthshine = std::nullopt;
    l.haloBack = 0.95;
    l.haloFront = 0.6;
    l.isletHaloTop = 0.9;
    l.isletHaloBottom = 0.55;
    l.islandGlow = 0.0;
    l.isletGlow = 0.0;
    l.islandTint = std::nullopt;
    // The colour stays the same while alpha drops from 0.26 through 0.08 to 0, so only the
    // strength fades.
    l.undersideLight = {lookHex(0xFFFBF2, 0.26), lookHex(0xFFFBF2, 0.08), lookHex(0xFFFBF2, 0)};
    // Two fades in one list: a dark tone going out, then a warm one coming in. The change of hue
    // falls between two entries with alpha 0, where it can't be seen.
    l.sideLight = {lookHex(0x283452, 0.2), lookHex(0x283452, 0), lookHex(0xFFE4B0, 0), lookHex(0xFFE4B0, 0.14)};
    l.isletHaze = {214, 229, 240};
    // Widths shrink from entry to entry. Painted in list order, each stroke leaves the edges of
    // the one before it showing; in reverse, the wide opaque one would hide the thin ones.
    l.rootStrokes = {{2.6, lookHex(0x4A3A2E)}, {1.5, lookHex(0x6B5442)}, {0.6, lookHex(0xFFECCC, 0.55)}};
    l.rootLeaves = {lookHex(0x4B8A3A), lookHex(0x6AA84A)};
    l.lampShadow = lookHex(0x283422, 0.3);
    l.lampPost = {lookHex(0x7B7F88), lookHex(0xB7B9BD)};
    l.lampLight = lookHex(0xFFE7B0);
    l.lampCore = lookHex(0xFFFAF0);
    l.stoneShadow = lookHex(0x344028, 0.28);
    l.stoneFill = {lookHex(0xE9E2D3), lookHex(0xB2A995)};
    // Wide to narrow again: the 4.0 stroke over the 6.2 one leaves a translucent border of (6.2 −
    // 4.0) / 2 = 1.1 on each side.
    l.streamBed = {{6.2, lookHex(0x3A5434, 0.35)}, {4.0, lookHex(0x5FA9C4)}, {1.4, lookHex(0xE1F6FC, 0.7)}};
    l.streamDashes = {lookHex(0xFFFFFF, 0.6), lookHex(0xFFFFFF, 0.8)};
    l.pondRim = lookHex(0x968C7D, 0.9);
    l.pondWater = {lookHex(0xA9DCEA), lookHex(0x6FB3CC), lookHex(0x4F97B5)};
    l.pondHighlight = lookHex(0xFFFFFF, 0.75);
    l.pondRipple = lookHex(0xFFFFFF, 0.45);
    l.rippleRgb = {255, 255, 255};
    l.pondGlow = 0.0;
    l.treeShadow = lookHex(0x20341C, 0.3);
    l.birdPerched = lookHex(0x3C4352);
    l.birdHighlight = lookHex(0xFFF6E6, 0.65);
    l.birdFlying = lookHex(0x4B5363);
    l.birdFlyingAlpha = 0.85;
    // Adding light to an already pale picture would soon saturate to white, so the day look blends
    // normally and keeps its light strengths low.
    l.lightBlend = kSrcOver;
    l.poolGlow = 0.0;
    l.warmLight = 0.2;
    l.smallGlow = 0.14;
    l.glowCore = 0.0;
    l.tealLight = 0.2;
    l.sparkleGlow = 0.9;
    l.blossomBlend = kSrcOver;
    l.blossomGlow = 0.9;
    l.butterflies = true;
    l.motesBlend = kSrcOver;
    l.motesGlow = 0.4;
    l.whiteMotes = true;
    l.fallGlow = 0.0;
    l.fallColors = {lookHex(0xFAFEFF, 0.95), lookHex(0xE4F6FC, 0.8), lookHex(0xCDEAF6, 0.55), lookHex(0xCDEAF6, 0.12)};
    l.fallStreaks = {0.5, 0.3};
    l.fallRim = {255, 255, 255};
    l.fallFoam = 0.8;
    l.fallMist = 0.4;
    l.fallSpray = 0.8;
    l.fallEdge = lookHex(0x5A7896, 0.18);
    l.postColor = lookHex(0x5B4535);
    l.postLight = lookHex(0xFFE8C4, 0.5);
    l.ropeColors = {lookHex(0x8C7056), lookHex(0x6E5642)};
    l.plankColors = {lookHex(0x8A6A4F), lookHex(0x9B7A5C)};
    l.plankEdge = lookHex(0xFFF0D6, 0.45);
    l.hangerColor = lookHex(0x785F46, 0.8);
    l.lanternBody = lookHex(0x3B2F27);
    l.lanternWindow = lookHex(0xFFE2A8);
    l.lanternGlow = 0.25;
    l.lanternBlend = kSrcOver;
    l.stoneBlend = kSrcOver;
    l.stoneGlow = 0.22;
    l.stoneCore = 0.0;
    l.isDay = true;
    return l;
}

// Assigns the same fields as makeDayLook(), for the same reason: nothing is inherited from the day
// values, and an omitted number would be indeterminate.
IslandLook makeNightLook() {
    IslandLook l;
    l.name = QStringLiteral("night");
    l.folder = QStringLiteral("assets/island/night/");
    l.skyParallax = std::nullopt;
    l.skyStars = 1.0;
    l.starPartAlpha = 1.0;
    l.starRevealBoost = 1.0;
    l.starBrightness = 1.15;
    l.starSize = 1.0;
    l.warmStars = false;
    l.guideBase = 0.86;
    l.guidePulse = 0.14;
    l.guideFlare = 0.0;
    l.guideGlow = 0.16;
    l.moonColors = {lookHex(0xFFFDF2), lookHex(0xF4EAD0), lookHex(0xD9CFB6)};
    l.craterRgb = {150, 140, 125};
    l.craterStrength = 1.0;
    l.moonHaloRgb = {{225, 235, 255}, {200, 218, 255}, {150, 180, 240}, {120, 150, 230}};
    l.moonHaloAlphas = {0.3, 0.16, 0.05};
    l.earthshine = lookHex(0x8CA0D2, 0.045);
    l.haloBack = 0.62;
    l.haloFront = 0.34;
    l.isletHaloTop = 0.62;
    l.isletHaloBottom = 0.36;
    l.islandGlow = 0.09;
    l.isletGlow = 0.08;
    l.islandTint = lookHex(0x041022, 0.2);
    l.undersideLight = {lookHex(0x6E96D2, 0.3), lookHex(0x5A82C8, 0.1), lookHex(0x5A82C8, 0)};
    l.sideLight = {lookHex(0x030610, 0.28), lookHex(0x030610, 0), lookHex(0x96B4E6, 0), lookHex(0x96B4E6, 0.16)};
    l.isletHaze = {30, 58, 96};
    l.rootStrokes = {{2.6, lookHex(0x140F10)}, {1.5, lookHex(0x2A2320)}, {0.6, lookHex(0xA0B9D7, 0.55)}};
    l.rootLeaves = {lookHex(0x1F5A46), lookHex(0x2E7A5C)};
    l.lampShadow = lookHex(0x02060E, 0.45);
    l.lampPost = {lookHex(0x1B2236), lookHex(0x46536F)};
    l.lampLight = lookHex(0xFFE2A0);
    l.lampCore = lookHex(0xFFF6DC);
    l.stoneShadow = lookHex(0x03080E, 0.5);
    l.stoneFill = {lookHex(0x5A6A86), lookHex(0x2A3550)};
    l.streamBed = {{6.2, lookHex(0x030A10, 0.5)}, {4.0, lookHex(0x123F52)}, {1.4, lookHex(0x6EC8DC, 0.4)}};
    l.streamDashes = {lookHex(0xBEFAFF, 0.55), lookHex(0xE6FFFF, 0.7)};
    l.pondRim = lookHex(0x1E2832, 0.85);
    l.pondWater = {lookHex(0x04101C), lookHex(0x0B2A3C), lookHex(0x1D5468)};
    l.pondHighlight = lookHex(0xC8E1FF, 0.5);
    l.pondRipple = lookHex(0x96D2EB, 0.35);
    l.rippleRgb = {190, 245, 255};
    l.pondGlow = 0.18;
    l.treeShadow = lookHex(0x02060C, 0.38);
    l.birdPerched = lookHex(0x03070F);
    l.birdHighlight = lookHex(0xAFCDF0, 0.6);
    l.birdFlying = lookHex(0x06101E);
    l.birdFlyingAlpha = 1.0;
    // With Plus the strength decides how much is added to the picture, so it is tuned together
    // with the mode: warmLight is 0.8 here against 0.2 by day, tealLight 1.0 against 0.2.
    l.lightBlend = kPlus;
    l.poolGlow = 0.55;
    l.warmLight = 0.8;
    l.smallGlow = 0.65;
    l.glowCore = 0.55;
    l.tealLight = 1.0;
    l.sparkleGlow = 0.95;
    l.blossomBlend = kPlus;
    l.blossomGlow = 1.0;
    l.butterflies = false;
    l.motesBlend = kPlus;
    l.motesGlow = 0.75;
    l.whiteMotes = false;
    l.fallGlow = 0.22;
    l.fallColors = {lookHex(0xB9F0FA, 0.78), lookHex(0x8CD7EE, 0.52), lookHex(0x6EBEE4, 0.3), lookHex(0x6EBEE4, 0.08)};
    l.fallStreaks = {0.55, 0.35};
    l.fallRim = {225, 250, 255};
    l.fallFoam = 0.7;
    l.fallMist = 0.32;
    l.fallSpray = 0.75;
    l.fallEdge = std::nullopt;
    l.postColor = lookHex(0x1C1512);
    l.postLight = lookHex(0xAABEDC, 0.45);
    l.ropeColors = {lookHex(0x5B4A3A), lookHex(0x3D3029)};
    l.plankColors = {lookHex(0x4A3A31), lookHex(0x5C4839)};
    l.plankEdge = lookHex(0xC8B496, 0.35);
    l.hangerColor = lookHex(0x6E5A46, 0.8);
    l.lanternBody = lookHex(0x1A1411);
    l.lanternWindow = lookHex(0xFFD890);
    l.lanternGlow = 0.75;
    l.lanternBlend = kPlus;
    l.stoneBlend = kPlus;
    l.stoneGlow = 0.8;
    l.stoneCore = 0.9;
    l.isDay = false;
    return l;
}

}  // namespace

// The function-local static is built once, on first use, and C++ makes that initialisation
// thread-safe. The reference stays valid until the program's statics are destroyed.
const IslandLook &IslandLook::day() {
    static const IslandLook look = makeDayLook();
    return look;
}

const IslandLook &IslandLook::night() {
    static const IslandLook look = makeNightLook();
    return look;
}

// The comparison is case-sensitive, so "Papercraft" gets the night look. An unknown name is not an
// error.
const IslandLook &IslandLook::forTheme(const QString &themeName) {
    return themeName == QLatin1String("papercraft") ? day() : night();
}

QColor IslandLook::rgb(IslandRgb c, double opacity) {
    return islandRgba(c.r, c.g, c.b, opacity);
}

// The mask wraps a channel instead of limiting it: 260 becomes 4 and −1 becomes 255. Opacity is
// limited instead, 1.3 becoming 1, which keeps it in the range fromRgbF accepts.
QColor islandRgba(int r, int g, int b, double opacity) {
    const double a = opacity < 0 ? 0.0 : (opacity > 1 ? 1.0 : opacity);
    return QColor::fromRgbF(float((r & 0xFF) / 255.0), float((g & 0xFF) / 255.0), float((b & 0xFF) / 255.0), float(a));
}

}  // namespace quillory
