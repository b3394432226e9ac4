/*
 * Reduces the first n parts of an island description to the state the island is drawn from, and
 * tells for a single part which picture holds it and where its reveal lands. derive() walks the
 * list once, in order: some kinds are gathered into lists, while stages and levels are overwritten
 * by later parts. The indices it records count from the start of the part list, and
 * islandTargetOf() looks its index up in the geometry's list, so both must come from the same
 * description. A target lookup that finds nothing ends in a fallback point rather than an error.
 */
#include "features/goal/island/island_state.h"

#include <QSet>

#include "features/goal/island/island_layout.h"
#include "features/goal/island/island_model.h"

namespace quillory {

namespace {

// The index and kind go into the message because a part without an id has nothing else to be found
// by.
QString stateIdOf(const IslandPart &p, int index) {
    const std::optional<QString> id = p.s(QStringLiteral("id"));
    if (!id) throw IslandAssetError(QStringLiteral("[Island] part %1 (%2) has no id").arg(index).arg(p.k()));
    return *id;
}

}  // namespace

// Each PartRef stored here points into data->parts. The state holds the shared pointer itself, so
// the refs stay valid for as long as the state, or a copy of it, is alive.
IslandState IslandState::derive(std::shared_ptr<const IslandData> data, int n) {
    IslandState st;
    st.data = std::move(data);
    st.count = n;
    // These keys double as the list of valid islets: the isletdeco branch looks its id up here and
    // throws when it is absent.
    for (const char *id : {"A", "B", "C"}) st.isletDecos.insert(QString::fromUtf8(id), {});
    st.bridges = {{QStringLiteral("A"), 0}, {QStringLiteral("B"), 0}};
    st.streams = {{QStringLiteral("S1"), 0}, {QStringLiteral("S2"), 0}};
    st.falls = {
        {QStringLiteral("F1"), 0}, {QStringLiteral("F2"), 0}, {QStringLiteral("F3"), 0}, {QStringLiteral("F4"), 0}};
    // Without data the state keeps its starting values, yet count still holds the requested n.
    if (!st.data) return st;

    static const QSet<QString> itemKinds{QStringLiteral("tuft"),    QStringLiteral("flower"),  QStringLiteral("bush"),
                                         QStringLiteral("boulder"), QStringLiteral("lantern"), QStringLiteral("meadow"),
                                         QStringLiteral("hang"),    QStringLiteral("face")};
    const QList<IslandPart> &parts = st.data->parts;
    // Clamps n to the list: with 12 parts, n = 50 reads 12 and n = -3 reads none. count keeps the
    // unclamped number.
    const int total = int(std::min<qsizetype>(parts.size(), std::max(n, 0)));
    for (int i = 0; i < total; ++i) {
        const IslandPart &p = parts[i];
        const PartRef r{&p, i};
        const QString k = p.k();
        // The last part of a kind wins, not the highest value: stages 1, 3, 2 in list order leave
        // stage 2. A kind that matches no branch changes nothing.
        if (k == QLatin1String("trunk")) {
            st.trunkStage = p.i(QStringLiteral("stage"));
            st.latest[QStringLiteral("trunk")] = i;
        } else if (k == QLatin1String("pad")) {
            st.pads.append(r);
        } else if (k == QLatin1String("blossom")) {
            st.blossomLevel = p.i(QStringLiteral("n"));
            st.latest[QStringLiteral("blossom")] = i;
        } else if (k == QLatin1String("moon")) {
            st.moonLevel = p.i(QStringLiteral("level"));
            st.latest[QStringLiteral("moon")] = i;
        } else if (k == QLatin1String("grow")) {
            st.grow = p.i(QStringLiteral("n"));
            st.latest[QStringLiteral("grow")] = i;
        } else if (k == QLatin1String("patch")) {
            st.patches.append(r);
        } else if (itemKinds.contains(k)) {
            st.items.append(r);
        } else if (k == QLatin1String("path")) {
            st.paths.append(r);
        } else if (k == QLatin1String("lobe")) {
            st.lobes.append(r);
        } else if (k == QLatin1String("roots")) {
            st.roots.append(r);
        } else if (k == QLatin1String("debris")) {
            st.debris.append(r);
        } else if (k == QLatin1String("star")) {
            st.stars.append(r);
        } else if (k == QLatin1String("firefly")) {
            st.fireflies.append(r);
        } else if (k == QLatin1String("bird")) {
            st.birds.append(r);
            st.flock = p.i(QStringLiteral("flock"));
        } else if (k == QLatin1String("islet")) {
            st.islets[stateIdOf(p, i)] = i;
        } else if (k == QLatin1String("isletdeco")) {
            const QString id = stateIdOf(p, i);
            auto it = st.isletDecos.find(id);
            if (it == st.isletDecos.end())
                throw IslandAssetError(QStringLiteral("[Island] part %1 decorates no islet: ").arg(i) + id);
            it->append(r);
        } else if (k == QLatin1String("bridge")) {
            const QString id = stateIdOf(p, i);
            st.bridges[id] = p.i(QStringLiteral("stage"));
            // Bridges are tracked per id, so the key is for example "bridgeA", and one bridge does
            // not displace the other.
            st.latest[QStringLiteral("bridge") + id] = i;
        } else if (k == QLatin1String("stone")) {
            st.stones = p.i(QStringLiteral("n"));
        } else if (k == QLatin1String("stream")) {
            st.streams[stateIdOf(p, i)] = p.i(QStringLiteral("stage"));
        } else if (k == QLatin1String("pond")) {
            st.pondIndex = i;
        } else if (k == QLatin1String("fall")) {
            st.falls[stateIdOf(p, i)] = p.i(QStringLiteral("level"));
        } else if (k == QLatin1String("mist")) {
            st.mistLevel = p.i(QStringLiteral("level"));
        }
    }
    // Linear in the last grow value: none gives 0.5, and 10 gives 0.5 + 0.05 * 10 = 1.0.
    st.growScale = 0.5 + 0.05 * st.grow;
    return st;
}

QString partLayer(const IslandPart &part) {
    static const QSet<QString> dynamic{QStringLiteral("star"),  QStringLiteral("firefly"), QStringLiteral("debris"),
                                       QStringLiteral("stone"), QStringLiteral("bridge"),  QStringLiteral("fall"),
                                       QStringLiteral("mist")};
    const QString k = part.k();
    if (k == QLatin1String("moon")) return QStringLiteral("moon");
    if (k == QLatin1String("islet") || k == QLatin1String("isletdeco")) return QStringLiteral("islet");
    if (dynamic.contains(k)) return QStringLiteral("dyn");
    return QStringLiteral("island");
}

IslandTarget islandTargetOf(const IslandGeometry &geometry, int index, const IslandLayout &layout) {
    const QString island = QStringLiteral("island");
    const QString sky = QStringLiteral("sky");
    // The fallback for parts without a spec of their own: the position the layout recorded under
    // this index, else a fixed point on the island layer.
    auto placed = [&]() -> IslandTarget {
        auto it = layout.targets.constFind(index);
        return {it != layout.targets.cend() ? *it : QPointF(960, 500), island};
    };
    const QList<IslandPart> &parts = geometry.data().parts;
    // Checked before parts[index] is read, since QList does not accept an index out of range.
    if (index < 0 || index >= parts.size()) return placed();
    const IslandPart &p = parts[index];
    const QString k = p.k();
    const QString id = p.s(QStringLiteral("id")).value_or(QString());

    if (k == QLatin1String("star")) return {{p.d(QStringLiteral("x")), p.d(QStringLiteral("y"))}, sky};
    if (k == QLatin1String("moon")) return {{1655, 148}, sky};
    if (k == QLatin1String("aurora")) return {{430, 230}, sky};
    if (k == QLatin1String("milky")) return {{1420, 150}, sky};
    if (k == QLatin1String("islet") || k == QLatin1String("isletdeco")) {
        // A decoration of islet C sits on no islet: it lands where the layout put it.
        if (const IsletSpec *s = isletSpecOf(id)) return {{s->x, s->y}, QStringLiteral("islet")};
        return placed();
    }
    if (k == QLatin1String("stone")) {
        const int n = p.i(QStringLiteral("n"));
        const QList<StoneSpec> &stones = stoneSpecs();
        // Stone numbers start at 1 and the list at 0, so n = 1 reads stones[0]. A missing place
        // falls back to the layout.
        if (n >= 1 && n <= stones.size()) return {{stones[n - 1].x, stones[n - 1].y}, island};
        return placed();
    }
    if (k == QLatin1String("bridge")) {
        // The target is the middle between the bridge's anchor and its islet, 12 lower: anchor
        // (700, 600) and islet (300, 400) give (500, 512).
        const QPointF b = id == QLatin1String("A") ? layout.bridgeA : layout.bridgeB;
        if (const IsletSpec *s = isletSpecOf(id)) return {{(b.x() + s->x) / 2, (b.y() + s->y) / 2 + 12}, island};
        return placed();
    }
    if (k == QLatin1String("fall")) {
        const FallSpec *f = fallSpecOf(id);
        // A fall that belongs to an islet lands 60 below that islet's point, on the islet layer.
        // The others are looked up by id among the falls the layout placed.
        if (f && !f->islet.isEmpty()) {
            if (const IsletSpec *s = isletSpecOf(f->islet)) return {{s->x, s->y + 60}, QStringLiteral("islet")};
        }
        for (const FallPlace &fp : layout.falls)
            if (fp.id == id) return {{fp.x, fp.top + 60}, island};
        return {{960, 540}, island};
    }
    if (k == QLatin1String("mist")) return {{layout.falls.isEmpty() ? 960.0 : layout.falls.first().x, 916}, island};
    if (k == QLatin1String("stream")) {
        // A stream without points is passed over, so polyPoint never gets an empty line and the
        // part takes the fallback below.
        for (const StreamPlace &sp : layout.streams)
            if (sp.id == id && !sp.points.isEmpty()) return {IslandGeometry::polyPoint(sp.points), island};
    }
    return placed();
}

}  // namespace quillory
