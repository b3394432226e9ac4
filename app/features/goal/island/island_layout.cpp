/*
 * Works out where everything on the island is drawn, from the fixed geometry and the current
 * state. IslandLayout::build goes through the state one kind of part at a time and maps ground
 * coordinates (u, w), island image pixels or tree art pixels to scene positions, in which y grows
 * downwards. Targets are keyed by part index and give the point that belongs to a part, also for
 * parts that add no drawn entry of their own. The tree origin comes first because trunk, pads,
 * birds and blossoms are all placed from it. A description that does not fit the state ends the
 * build with IslandAssetError, and no partial layout is returned.
 */
#include "features/goal/island/island_layout.h"

#include <algorithm>

#include "features/goal/island/island_model.h"

namespace quillory {

// Points are ground coordinates from the source to the mouth. Any id other than S1 gets the second
// line. build replaces the last point with one on the rim and uses the first three alone for a
// stream in its first stage.
const QList<QPointF> &islandStreamLine(const QString &id) {
    static const QList<QPointF> s1{{-0.1, -0.05}, {-0.16, 0.18}, {-0.3, 0.42}, {-0.33, 0.7}, {-0.4, 0.97}};
    static const QList<QPointF> s2{{0.3, -0.02}, {0.33, 0.25}, {0.42, 0.55}, {0.41, 0.8}, {0.46, 0.98}};
    return id == QLatin1String("S1") ? s1 : s2;
}

namespace {

[[noreturn]] void layoutFail(const QString &what) {
    throw IslandAssetError(QStringLiteral("[Island] ") + what);
}

// Checks the sprite name here, so that build can use it for the size without a further test.
QString layoutSpriteOf(const IslandGeometry &g, const PartRef &r) {
    const std::optional<QString> v = r.part->s(QStringLiteral("v"));
    if (!v) layoutFail(QStringLiteral("part %1 names no sprite").arg(r.index));
    g.spriteRef(*v);  // throws for a sprite the description lacks
    return *v;
}

QString layoutPadClump(const PartRef &r) {
    const std::optional<QString> clump = r.part->s(QStringLiteral("clump"));
    if (!clump) layoutFail(QStringLiteral("pad %1 names no clump").arg(r.index));
    return *clump;
}

}  // namespace

IslandLayout IslandLayout::build(const IslandGeometry &g, const IslandState &st) {
    IslandLayout out;
    const IslandData &data = g.data();
    const IslandBonsai &bonsai = data.bonsai;
    const double H = st.growScale;
    // Softens growth for things standing on the island: at H 0.5 they have 0.9 of their full size,
    // not half.
    const double e = 0.8 + 0.2 * H;
    // Parts with a larger w are drawn larger: 0.86 at w -1, 0.93 at 0 and 1 at 1.
    auto depth = [](double w) { return 0.86 + 0.07 * (w + 1); };
    auto ground = [&](double u, double w) { return g.uw(u, w, H); };

    // 1. Tree origin.
    const QPointF T = ground(0.02, -0.18);
    out.tree.x = T.x();
    out.tree.y = T.y();

    // 2. Items.
    for (const PartRef &r : st.items) {
        const IslandPart &p = *r.part;
        const QString k = p.k();
        const int i = r.index;
        const bool face = k == QLatin1String("hang") || k == QLatin1String("face");
        QPointF at;
        double size = 0;
        QString v;
        if (face) {
            // These sit on the island's face, so they are placed by image pixel rather than by
            // ground position. A hang part with s 1 is 38 at H 1 and 33.25 at H 0.5.
            at = g.ipx(p.d(QStringLiteral("ix")), p.d(QStringLiteral("iy")), H);
            size = (k == QLatin1String("hang") ? 38 : 30) * p.d(QStringLiteral("s")) * (0.75 + 0.25 * H);
            v = p.s(QStringLiteral("v")).value_or(QString());
        } else {
            v = layoutSpriteOf(g, r);
            const double s = p.d(QStringLiteral("s"));
            const double w = p.d(QStringLiteral("w"));
            at = ground(p.d(QStringLiteral("u")), w);
            // A zero s counts as 1, so the part keeps the normal height of its sprite.
            size = IslandGeometry::spriteH(v) * (s == 0 ? 1.0 : s) * depth(w) * e;
        }
        const bool hanging = k == QLatin1String("hang");
        const bool flip = p.isTrue(QStringLiteral("f"));
        const double x = at.x(), y = at.y();
        out.items.append({r, x, y, size, flip, hanging, k});
        // Aims at the body rather than the foot: for y 300 and size 50 the target is at 280.
        out.targets[i] = QPointF(x, y - 0.4 * size);
        if (k == QLatin1String("lantern")) {
            // Without a light point in the sprite, the light is put 70% of the size above the
            // foot.
            const QPointF light = g.lightOf(v, flip, x, y, size).value_or(QPointF(x, y - 0.7 * size));
            // The phase is worked out from the part index, not drawn at random.
            const double phase = sineHash(i) * kIslandTau;
            out.glows.append({light.x(), light.y(), 0.25 * size + 30, i, phase, false});
            out.pools.append({x, y + 1, 0.4 * size + 46, 0.08 * size + 13, i, phase});
        }
        if (k == QLatin1String("meadow") || face) {
            // The glint lies inside the body, which is below the anchor for a hanging part and
            // above it otherwise. With y 500 and size 40 that is 518 or 482.
            out.crystals.append({x, hanging ? y + 0.45 * size : y - 0.45 * size,
                                 size * (k == QLatin1String("meadow") ? 0.75 : 0.95), i, sineHash(i * 3) * kIslandTau,
                                 hanging, k == QLatin1String("meadow")});
        }
    }

    // 3. Path lamps.
    for (const PartRef &r : st.paths) {
        const int i = r.index;
        const double w = r.part->d(QStringLiteral("w"));
        const QPointF at = ground(r.part->d(QStringLiteral("u")), w);
        // One factor scales lamp, glow and pool together. At w 0 and H 1 it is 0.93, which gives a
        // lamp of 12.09 with its glow 9.3 above the foot.
        const double m = depth(w) * e;
        const double phase = sineHash(i) * kIslandTau;
        out.items.append({r, at.x(), at.y(), 13 * m, false, false, QStringLiteral("path")});
        out.glows.append({at.x(), at.y() - 10 * m, 16 * m, i, phase, true});
        out.pools.append({at.x(), at.y() + 1, 24 * m, 7 * m, i, phase});
        out.targets[i] = QPointF(at.x(), at.y() - 8);
    }

    // 4. Tree, pads, birds and blossoms.
    const int ts = st.trunkStage;
    // Without a trunk there is nothing to perch on: birds get only a target above the tree origin,
    // and pads and blossoms get nothing.
    if (ts < 1) {
        for (const PartRef &r : st.birds) out.targets[r.index] = QPointF(T.x(), T.y() - 30);
    } else {
        // Stages count from 1 and the list from 0, so a stage equal to the size is still valid.
        if (ts > bonsai.stages.size()) layoutFail(QStringLiteral("trunk stage %1 is past the stages").arg(ts));
        // The indexed reads and last() below rely on these sizes. Path rows are read with value(),
        // which gives 0 for a missing number.
        if (bonsai.path.isEmpty() || bonsai.base.size() < 2 || bonsai.leaderBottom.size() < 2)
            layoutFail(QStringLiteral("the tree has no path, base or leader anchor"));
        const double base0 = bonsai.base[0], base1 = bonsai.base[1];
        const double J = g.trunkScale() * g.growScale(ts);
        const IslandTrunkStage &stage = bonsai.stages[ts - 1];
        const double r0 = bonsai.stages[0].r;
        // The crown sits just short of the stage's end and never past leaderT. With r 0.65 and
        // leaderT 0.8 the limit is 0.62, so among points at 0, 0.3, 0.6 and 0.9 the one at 0.6 is
        // taken.
        const double limit = std::min(stage.r - 0.03, bonsai.leaderT);
        IslandRow P = bonsai.path.last();
        for (qsizetype n = bonsai.path.size() - 1; n >= 0; --n) {
            if (bonsai.path[n].value(2) <= limit) {
                P = bonsai.path[n];
                break;
            }
        }
        const double px = P.value(0), py = P.value(1);
        // Grows from 0.8 at the first stage to 1 at leaderT: with r0 0.3, leaderT 0.8 and r 0.55
        // it is 0.9. The max keeps the divisor above zero when both ends meet.
        const double leaderScale = lerpD(0.8, 1, clampD((stage.r - r0) / std::max(bonsai.leaderT - r0, 0.01)));
        out.tree.scale = J;
        out.tree.stage = ts;

        const IslandClump &L = bonsai.clump(bonsai.leader);
        QStringList padClumps;
        for (const PartRef &r : st.pads) padClumps.append(layoutPadClump(r));
        // The leader clump rides on the trunk's end until a pad next to it is shown; after that it
        // stays in its own place. A leader with no neighbours always rides.
        const bool riding =
            std::none_of(L.adj.cbegin(), L.adj.cend(), [&](const QString &key) { return padClumps.contains(key); });
        const double lb0 = bonsai.leaderBottom[0], lb1 = bonsai.leaderBottom[1];
        // Riding moves the leader's bottom anchor to the path point, 7 pixels lower; otherwise the
        // offset is zero and the scale 1.
        out.tree.leader =
            riding ? LeaderPose{px - lb0, py - lb1 + 7, leaderScale, lb0, lb1} : LeaderPose{0, 0, 1, lb0, lb1};
        out.tree.clumps = QStringList{L.key} + padClumps;

        // Maps tree art pixels to the scene so that the base of the trunk lands on the tree
        // origin.
        auto onTree = [&](double ax, double ay) { return QPointF((ax - base0) * J + T.x(), (ay - base1) * J + T.y()); };
        if (auto t = st.latest.constFind(QStringLiteral("trunk")); t != st.latest.cend())
            out.targets[*t] = onTree(px, py - 30);
        for (const PartRef &r : st.pads) {
            const IslandClump &c = bonsai.clump(layoutPadClump(r));
            out.targets[r.index] = onTree(c.cx, c.cy);
        }

        QList<const IslandClump *> shown;
        for (const QString &key : out.tree.clumps) {
            // A riding leader is drawn away from its art position, while perch points are read
            // without that offset, so birds leave it out.
            if (riding && key == L.key) continue;
            shown.append(&bonsai.clump(key));
        }
        // A larger y is lower down, so the lowest perches come first.
        stableSort(shown,
                   [](const IslandClump *a, const IslandClump *b) { return a->perch.value(1) > b->perch.value(1); });

        const double birdScale = 0.5 + 0.4 * g.growScale(ts);
        for (qsizetype q = 0; q < st.birds.size(); ++q) {
            const int i = st.birds[q].index;
            if (shown.isEmpty()) {
                out.targets[i] = QPointF(T.x(), T.y() - 60);
                continue;
            }
            // At most the twelve lowest clumps take birds. With twelve, birds go to 0, 5, 10, 3
            // and so on, and each clump gets one before any gets a second.
            const qsizetype modulo = std::min<qsizetype>(shown.size(), 12);
            const IslandClump &c = *shown[(5 * q) % modulo];
            const QPointF at = onTree(c.perch.value(0) + (sineHash(i * 5) - 0.5) * 30, c.perch.value(1) + 2);
            out.perched.append({at.x(), at.y(), birdScale, sineHash(i) > 0.5});
            out.targets[i] = at;
        }

        const int b = st.blossomLevel;
        if (b > 0) {
            auto latest = st.latest.constFind(QStringLiteral("blossom"));
            const bool hasB = latest != st.latest.cend();
            const int B = hasB ? *latest : -1;
            const QList<IslandGeometry::BlossomSlot> &blossomSlots = g.blossoms();
            // Each level opens three slots, capped by the number there are.
            const qsizetype end = std::min<qsizetype>(blossomSlots.size(), 3 * qsizetype(b));
            bool placed = false;
            for (qsizetype j = 0; j < end; ++j) {
                const IslandGeometry::BlossomSlot &slot = blossomSlots[j];
                // A slot on a clump not shown is skipped but still counts towards the level, so a
                // blossom keeps its slot when pads are added.
                if (!out.tree.clumps.contains(slot.clump)) continue;
                const QPointF at = onTree(slot.x, slot.y);
                // Slots of the newest level carry the index of the latest blossom part, the others
                // -1. At level 2 these are slots 3, 4 and 5.
                out.blossoms.append({at.x(), at.y(), sineHash(j * 3.3) * kIslandTau, sineHash(j * 7.1) * 0.9 + 0.5,
                                     sineHash(j * 5.7) > 0.55, hasB && j >= 3 * b - 3 ? B : -1});
                placed = true;
            }
            if (hasB && placed) out.targets[B] = QPointF(out.blossoms.last().x, out.blossoms.last().y);
        }
    }

    // 5. Patches.
    for (const PartRef &r : st.patches)
        out.targets[r.index] = ground(r.part->d(QStringLiteral("u")), r.part->d(QStringLiteral("w")));

    // 6. Streams: the mouth sits on the rim.
    for (const QString &id : {QStringLiteral("S1"), QStringLiteral("S2")}) {
        const int stage = st.streams.value(id);
        if (stage == 0) continue;
        const QList<QPointF> &line = islandStreamLine(id);
        QList<QPointF> points;
        for (const QPointF &uw : line) points.append(ground(uw.x(), uw.y()));
        const double a = data.meadow.cx + line.last().x() * data.meadow.rx;
        // The rim is not a straight line in ground coordinates, so the mouth takes its height from
        // the rimline at that x, 2 pixels above it.
        points.last() = g.ipx(a, IslandGeometry::contourAt(data.rimline, a) - 2, H);
        // A stream in its first stage ends at its third point and does not reach the rim.
        if (stage < 2) points = points.mid(0, 3);
        out.streams.append({id, points, stage > 1});
    }

    // 7. Pond.
    if (st.pondIndex >= 0) {
        const QPointF c = ground(0.3, -0.02);
        out.pond = PondPlace{c.x(), c.y(), g.rx() * 0.075 * H + 6, g.ry() * 0.07 * H + 3};
        out.targets[st.pondIndex] = c;
    }

    // 8. The island's falls.
    for (const QString &id : {QStringLiteral("F1"), QStringLiteral("F2")}) {
        const int level = st.falls.value(id);
        if (level == 0) continue;
        // The level is used directly as an index into the widths, so four widths allow levels up
        // to 3; level 0 means no fall and was skipped above.
        const FallSpec *spec = fallSpecOf(id);
        if (level < 0 || level >= spec->widths.size())
            layoutFail(QStringLiteral("fall %1 has no level %2").arg(id).arg(level));
        const double a = data.meadow.cx + spec->at.value_or(0) * data.meadow.rx;
        const QPointF lip = g.ipx(a, IslandGeometry::contourAt(data.rimline, a) - 2, H);
        // The width runs from 0.7 of its table value at H 0 to all of it at H 1.
        out.falls.append({id, lip.x(), lip.y(), spec->widths[level] * (0.3 * H + 0.7), 400 * H + 548});
    }

    // 9. Bridge ends.
    out.bridgeA = ground(0.985, 0.1);
    out.bridgeB = ground(-0.985, -0.18);

    // 10. Fireflies.
    for (const PartRef &r : st.fireflies) {
        const QPointF at = ground(r.part->d(QStringLiteral("u")), r.part->d(QStringLiteral("w")));
        const double h = r.part->d(QStringLiteral("h"));
        // h lifts the fireflies straight up in scene pixels; it does not shrink with H.
        out.fireflies.append({at.x(), at.y() - h, r.part->i(QStringLiteral("n")), r.index});
        out.targets[r.index] = QPointF(at.x(), at.y() - h);
    }

    // 11. Lobes hang under the highest outline near them.
    for (const PartRef &r : st.lobes) {
        const double s = r.part->d(QStringLiteral("s"));
        const double ix = r.part->d(QStringLiteral("ix"));
        double top = 1e9;
        for (const IslandRow &row : data.contour)
            if (std::abs(row.value(0) - ix) <= 0.42 * s * 352) top = std::min(top, row.value(1));
        // Raises the lobe by 34% of its height so that it overlaps the island: 54.91 image pixels
        // at s 0.5.
        const QPointF at = g.ipx(ix, top - s * 323 * 0.34, H);
        const double size = s * 352 * g.scale() * H;
        out.targets[r.index] = QPointF(at.x(), at.y() + 0.6 * size);
        out.lobes.append({r, at.x(), at.y(), size});
    }

    // 12. Roots.
    for (const PartRef &r : st.roots) {
        const double ix = r.part->d(QStringLiteral("ix"));
        // Starts 3 pixels above the rimline, so the root overlaps the edge.
        const QPointF at = g.ipx(ix, IslandGeometry::contourAt(data.rimline, ix) - 3, H);
        out.targets[r.index] = QPointF(at.x(), at.y() + 30 * H);
        out.rootsPlaces.append({r, at.x(), at.y()});
    }

    // 13. Debris.
    for (const PartRef &r : st.debris) {
        // Debris keeps its direction from the point (960, 540) and moves outwards as the island
        // grows: dx 200 gives x 1060 at H 0.5 and 1160 at H 1.
        const double x = 960 + r.part->d(QStringLiteral("dx")) * H;
        const double y = 540 + r.part->d(QStringLiteral("dy")) * H;
        out.debrisPlaces.append({r, x, y, r.part->d(QStringLiteral("s")) * 170 * (0.4 * H + 0.6)});
        out.targets[r.index] = QPointF(x, y);
    }

    // 14. Growth.
    if (auto t = st.latest.constFind(QStringLiteral("grow")); t != st.latest.cend()) {
        // Growth draws nothing itself, so only its newest part gets a target. The stored value is
        // used as an index into the parts and must lie inside that list.
        const IslandPart &p = data.parts.at(*t);
        out.targets[*t] = ground(p.d(QStringLiteral("u")), p.d(QStringLiteral("w")));
    }
    return out;
}

}  // namespace quillory
