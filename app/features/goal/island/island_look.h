#pragma once

#include <QColor>
#include <QList>
#include <QPainter>
#include <QString>
#include <optional>

namespace quillory {

// Channels 0..255, turned into a colour where they are drawn.
struct IslandRgb {
    int r = 0, g = 0, b = 0;
};

struct IslandStroke {
    double width = 0;
    QColor color;
};

// One of the island's two constant looks: the day look of the papercraft
// theme and the night look of every other theme. Drawing code reads every
// colour, strength and blend mode that differs between them from here.
struct IslandLook {
    using Blend = QPainter::CompositionMode;

    QString name;
    QString folder;
    std::optional<double> skyParallax;
    double skyStars;
    double starPartAlpha;
    double starRevealBoost;
    double starBrightness;
    double starSize;
    bool warmStars;
    double guideBase;
    double guidePulse;
    double guideFlare;
    double guideGlow;
    QList<QColor> moonColors;
    IslandRgb craterRgb;
    double craterStrength;
    QList<IslandRgb> moonHaloRgb;
    QList<double> moonHaloAlphas;
    std::optional<QColor> earthshine;
    double haloBack;
    double haloFront;
    double isletHaloTop;
    double isletHaloBottom;
    double islandGlow;
    double isletGlow;
    std::optional<QColor> islandTint;
    QList<QColor> undersideLight;
    QList<QColor> sideLight;
    IslandRgb isletHaze;
    QList<IslandStroke> rootStrokes;
    QList<QColor> rootLeaves;
    QColor lampShadow;
    QList<QColor> lampPost;
    QColor lampLight;
    QColor lampCore;
    QColor stoneShadow;
    QList<QColor> stoneFill;
    QList<IslandStroke> streamBed;
    QList<QColor> streamDashes;
    QColor pondRim;
    QList<QColor> pondWater;
    QColor pondHighlight;
    QColor pondRipple;
    IslandRgb rippleRgb;
    double pondGlow;
    QColor treeShadow;
    QColor birdPerched;
    QColor birdHighlight;
    QColor birdFlying;
    double birdFlyingAlpha;
    Blend lightBlend;
    double poolGlow;
    double warmLight;
    double smallGlow;
    double glowCore;
    double tealLight;
    double sparkleGlow;
    Blend blossomBlend;
    double blossomGlow;
    bool butterflies;
    Blend motesBlend;
    double motesGlow;
    bool whiteMotes;
    double fallGlow;
    QList<QColor> fallColors;
    QList<double> fallStreaks;
    IslandRgb fallRim;
    double fallFoam;
    double fallMist;
    double fallSpray;
    std::optional<QColor> fallEdge;
    QColor postColor;
    QColor postLight;
    QList<QColor> ropeColors;
    QList<QColor> plankColors;
    QColor plankEdge;
    QColor hangerColor;
    QColor lanternBody;
    QColor lanternWindow;
    double lanternGlow;
    Blend lanternBlend;
    Blend stoneBlend;
    double stoneGlow;
    double stoneCore;
    bool isDay;

    static const IslandLook &day();
    static const IslandLook &night();
    // The day look for exactly "papercraft"; the night look for any other name.
    static const IslandLook &forTheme(const QString &themeName);
    // Channels modulo 256, opacity clamped to 0..1.
    static QColor rgb(IslandRgb rgb, double opacity);
};

// Low 8 bits of each channel, opacity clamped to 0..1.
QColor islandRgba(int r, int g, int b, double opacity);

}  // namespace quillory
