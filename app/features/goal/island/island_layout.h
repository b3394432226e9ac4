#pragma once

#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <optional>

#include "features/goal/island/island_state.h"

namespace quillory {

class IslandGeometry;

struct PlacedItem {
    PartRef ref;
    double x = 0, y = 0;  // the foot
    double size = 0;      // drawn height
    bool flip = false;
    bool hanging = false;
    QString k;  // the part's kind, or "path" for a path lamp
};

struct Glow {
    double x = 0, y = 0, radius = 0;
    int index = 0;
    double phase = 0;
    bool small = false;  // a path lamp's
};

struct Pool {
    double x = 0, y = 0, rx = 0, ry = 0;
    int index = 0;
    double phase = 0;
};

struct Crystal {
    double x = 0, y = 0, size = 0;
    int index = 0;
    double phase = 0;
    bool hanging = false;
    bool meadow = false;
};

struct Blossom {
    double x = 0, y = 0, phase = 0, rate = 0;
    bool gold = false;
    int revealIndex = -1;  // the blossom part whose reveal shows it; −1 when shown
};

struct Perched {
    double x = 0, y = 0, scale = 0;
    bool flip = false;
};

struct LeaderPose {
    double dx = 0, dy = 0, scale = 1, baseX = 0, baseY = 0;
};

struct TreePlace {
    double x = 0, y = 0;
    double scale = 0;  // scene units per tree-art pixel; 0 without a trunk
    int stage = 0;
    std::optional<LeaderPose> leader;
    QStringList clumps;  // the leader first, then each pad's clump (repeats kept)
};

struct FireflyHome {
    double x = 0, y = 0;
    int n = 0;
    int index = 0;
};

struct StreamPlace {
    QString id;
    QList<QPointF> points;
    bool full = false;
};

struct FallPlace {
    QString id;
    double x = 0, top = 0, width = 0, bottom = 0;
};

struct PondPlace {
    double x = 0, y = 0, rx = 0, ry = 0;
};

struct DebrisPlace {
    PartRef ref;
    double x = 0, y = 0, size = 0;
};

struct RootsPlace {
    PartRef ref;
    double x = 0, y = 0;
};

struct LobePlace {
    PartRef ref;
    double x = 0, y = 0, size = 0;
};

// Where everything of a state stands in the scene, and where each placed
// part's reveal lands. Built from the state and the geometry only.
struct IslandLayout {
    QList<PlacedItem> items;
    QList<Glow> glows;
    QList<Pool> pools;
    QList<Crystal> crystals;
    QList<Blossom> blossoms;
    QList<FireflyHome> fireflies;
    QList<FallPlace> falls;
    QList<StreamPlace> streams;
    std::optional<PondPlace> pond;
    QPointF bridgeA, bridgeB;
    QList<Perched> perched;
    QMap<int, QPointF> targets;
    TreePlace tree;
    QList<LobePlace> lobes;
    QList<RootsPlace> rootsPlaces;
    QList<DebrisPlace> debrisPlaces;

    // Throws IslandAssetError for what the description should not hold (a
    // missing sprite, a pad without a clump, a stage or level outside its table).
    static IslandLayout build(const IslandGeometry &geometry, const IslandState &state);
};

// The meadow polylines of the two streams, source first, in meadow units.
const QList<QPointF> &islandStreamLine(const QString &id);

}  // namespace quillory
