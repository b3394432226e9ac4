#pragma once

#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <memory>

#include "features/goal/island/island_data.h"

namespace quillory {

class IslandGeometry;
struct IslandLayout;

// A part and its place in the description's list; the index keys reveal
// targets, seeds and reveal progress. The part lives in the state's data.
struct PartRef {
    const IslandPart *part = nullptr;
    int index = 0;
};

// What the first N earned parts make of the island: parts sorted by kind, the
// latest stage or level of each growing feature, a few counters. Derived anew
// whenever the number of shown parts changes; never edited.
struct IslandState {
    std::shared_ptr<const IslandData> data;
    int count = 0;
    int grow = 0;
    int trunkStage = 0;
    QList<PartRef> pads;
    int blossomLevel = 0;
    int moonLevel = 0;
    QList<PartRef> items;
    QList<PartRef> patches;
    QList<PartRef> lobes;
    QList<PartRef> roots;
    QList<PartRef> debris;
    QList<PartRef> stars;
    QList<PartRef> fireflies;
    QList<PartRef> birds;
    int flock = 0;
    QMap<QString, int> islets;
    QMap<QString, QList<PartRef>> isletDecos;
    QMap<QString, int> bridges;
    int stones = 0;
    QMap<QString, int> streams;
    int pondIndex = -1;
    QMap<QString, int> falls;
    int mistLevel = 0;
    QList<PartRef> paths;
    QMap<QString, int> latest;
    double growScale = 0.5;

    // Throws IslandAssetError for an islet, decoration, bridge, stream or fall
    // part without a text id, or a decoration on an islet other than A, B, C.
    static IslandState derive(std::shared_ptr<const IslandData> data, int n);
};

// "moon", "islet", "dyn" or "island": which picture the part is drawn in.
QString partLayer(const IslandPart &part);

struct IslandTarget {
    QPointF point;
    QString layer;  // "sky", "islet" or "island"
};

// Where the reveal of part `index` lands, from a layout that includes it.
IslandTarget islandTargetOf(const IslandGeometry &geometry, int index, const IslandLayout &layout);

}  // namespace quillory
