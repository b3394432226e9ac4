/*
 * Turns the island's JSON description into an IslandData and hands it out through futures. A load
 * reads the bytes, parses them, fills the structure and checks it, and publishes the result after
 * all of that has passed. Reading is strict about objects, arrays and required text, but lets
 * missing numbers become 0 and missing lists become empty; validate then refuses these where a
 * usable value is needed. A failed load reaches its waiters as an IslandAssetError, and callers
 * that arrive while a load runs share its future.
 */
#include "features/goal/island/island_data.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QDebug>
#include <QFile>
#include <QPromise>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

#include "utils/async.h"

namespace quillory {

using Json = nlohmann::ordered_json;

namespace {

[[noreturn]] void islandReadFail(const QString &what) {
    throw IslandAssetError(QStringLiteral("[Island] ") + what);
}

QString islandKeyName(const char *key) {
    return QString::fromUtf8(key);
}

// Gives null for a missing key or a parent that is not an object. A key that holds JSON null still
// gives a pointer, so callers that treat null as absent test for it themselves. The pointer
// reaches into obj and is good only as long as obj is.
const Json *islandMember(const Json &obj, const char *key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// The prefix in where and the key together form the path in the error, as in "man.island.meadow is
// not an object".
const Json &islandRequiredObject(const Json &obj, const char *key, const QString &where) {
    const Json *v = islandMember(obj, key);
    if (!v || !v->is_object()) islandReadFail(where + islandKeyName(key) + QStringLiteral(" is not an object"));
    return *v;
}

const Json &islandRequiredArray(const Json &obj, const char *key, const QString &where) {
    const Json *v = islandMember(obj, key);
    if (!v || !v->is_array()) islandReadFail(where + islandKeyName(key) + QStringLiteral(" is not an array"));
    return *v;
}

// A missing or non-numeric value reads as 0 without an error, so a size that must be positive,
// such as the island's w, is caught later by validate.
double islandNum(const Json &obj, const char *key) {
    const Json *v = islandMember(obj, key);
    return v && v->is_number() ? v->get<double>() : 0.0;
}

// Null gives an empty list, while any other value that is not an array throws. The length is left
// for validate to judge.
QList<double> islandNumsOf(const Json &v, const QString &where) {
    QList<double> out;
    if (v.is_null()) return out;
    if (!v.is_array()) islandReadFail(where + QStringLiteral(" is not a list of numbers"));
    out.reserve(qsizetype(v.size()));
    // An entry that is not a number becomes 0 instead of being dropped, which keeps the later
    // entries at their index: [4, null, 7] gives 4, 0, 7.
    for (const Json &e : v) out.append(e.is_number() ? e.get<double>() : 0.0);
    return out;
}

QList<double> islandNums(const Json &obj, const char *key, const QString &where) {
    const Json *v = islandMember(obj, key);
    return v ? islandNumsOf(*v, where + islandKeyName(key)) : QList<double>{};
}

// A missing or null key gives no rows. A null row stays in the list as an empty row, which
// islandRowsHold refuses where a width is required.
IslandRows islandRows(const Json &obj, const char *key, const QString &where) {
    IslandRows out;
    const Json *v = islandMember(obj, key);
    if (!v || v->is_null()) return out;
    const QString name = where + islandKeyName(key);
    if (!v->is_array()) islandReadFail(name + QStringLiteral(" is not a list of rows"));
    for (const Json &row : *v) out.append(islandNumsOf(row, name));
    return out;
}

QString islandRequiredText(const Json &obj, const char *key, const QString &where) {
    const Json *v = islandMember(obj, key);
    if (!v || !v->is_string()) islandReadFail(where + islandKeyName(key) + QStringLiteral(" is not text"));
    return QString::fromStdString(v->get<std::string>());
}

IslandSpriteFamily islandReadFamily(const Json &man, const QString &family) {
    // The UTF-8 bytes need a named holder, because constData() points into them and the lookup
    // takes a plain C string.
    const QByteArray key = family.toUtf8();
    const QString where = QStringLiteral("man.") + family + QStringLiteral(".");
    const Json &fam = islandRequiredObject(man, key.constData(), QStringLiteral("man."));
    const Json &sprites = islandRequiredObject(fam, "sprites", where);
    IslandSpriteFamily out;
    for (auto it = sprites.begin(); it != sprites.end(); ++it) {
        const QString name = QString::fromStdString(it.key());
        const QString at = where + QStringLiteral("sprites.") + name + QStringLiteral(".");
        // The prefix ends in a dot for the fields below it; chopped(1) drops that dot so the
        // message names the sprite itself.
        if (!it->is_object()) islandReadFail(at.chopped(1) + QStringLiteral(" is not an object"));
        IslandSprite s;
        s.rect = islandNums(*it, "rect", at);
        s.foot = islandNums(*it, "foot", at);
        // A missing or null light leaves the field unset, which validate accepts. An empty list
        // sets it, and validate then refuses it as too short for a point.
        const Json *light = islandMember(*it, "light");
        if (light && !light->is_null()) s.light = islandNumsOf(*light, at + QStringLiteral("light"));
        out.insert(name, s);
    }
    return out;
}

}  // namespace

// Scans in list order, so the first of two equal keys wins, and throws when none matches; hasClump
// answers the same question without throwing. The reference points into clumps and must not be
// kept across a change to that list.
const IslandClump &IslandBonsai::clump(const QString &key) const {
    for (const IslandClump &c : clumps)
        if (c.key == key) return c;
    throw IslandAssetError(QStringLiteral("[Island] no clump named ") + key);
}

bool IslandBonsai::hasClump(const QString &key) const {
    for (const IslandClump &c : clumps)
        if (c.key == key) return true;
    return false;
}

// Missing, null and non-text values all give nullopt, so validate treats a wrong type just like a
// missing key.
std::optional<QString> IslandPart::s(const QString &key) const {
    auto it = _json.find(key.toStdString());
    if (it == _json.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Rounds to the nearest whole number with halves away from zero: 1.4 gives 1 and 2.5 gives 3. A
// missing or non-numeric value gives 0, which validate refuses for numbers that count from 1 but
// accepts as the level of a fall.
int IslandPart::i(const QString &key) const {
    auto it = _json.find(key.toStdString());
    if (it == _json.end() || !it->is_number()) return 0;
    return int(std::round(it->get<double>()));
}

// A result of 0.0 can be a stored zero, a missing key or a value of another type; has() tells
// whether the key is there.
double IslandPart::d(const QString &key) const {
    auto it = _json.find(key.toStdString());
    if (it == _json.end() || !it->is_number()) return 0.0;
    return it->get<double>();
}

// Only the JSON value true counts; the number 1 or the text "true" gives false.
bool IslandPart::isTrue(const QString &key) const {
    auto it = _json.find(key.toStdString());
    return it != _json.end() && it->is_boolean() && it->get<bool>();
}

// A key that holds null counts as present here, although s() gives nullopt for it.
bool IslandPart::has(const QString &key) const {
    return _json.contains(key.toStdString());
}

// fromJson requires an entry under man for each of these names. The sprite name pattern in
// validate spells out the same six, so a new family has to be added there too, or parts that name
// its sprites are refused.
const QStringList &IslandData::spriteFamilies() {
    static const QStringList families{QStringLiteral("flora"),    QStringLiteral("grass"),
                                      QStringLiteral("boulder"),  QStringLiteral("crystal"),
                                      QStringLiteral("lanternA"), QStringLiteral("lanternB")};
    return families;
}

// Throws at the first structural error, and since the result is a local, no half-filled
// description gets out. Ranges, lengths and names that refer to other entries are not checked
// here, so the result should go through validate before use, as islandRunLoad does.
IslandData IslandData::fromJson(const Json &doc) {
    if (!doc.is_object()) islandReadFail(QStringLiteral("the description is not an object"));
    IslandData d;
    const Json &man = islandRequiredObject(doc, "man", QString());

    const Json &island = islandRequiredObject(man, "island", QStringLiteral("man."));
    d.w = islandNum(island, "w");
    d.h = islandNum(island, "h");
    const Json &meadow = islandRequiredObject(island, "meadow", QStringLiteral("man.island."));
    d.meadow = {islandNum(meadow, "cx"), islandNum(meadow, "cy"), islandNum(meadow, "rx"), islandNum(meadow, "ry")};
    d.contour = islandRows(island, "contour", QStringLiteral("man.island."));
    d.rimline = islandRows(island, "rimline", QStringLiteral("man.island."));

    const QString bw = QStringLiteral("man.bonsai.");
    const Json &bonsai = islandRequiredObject(man, "bonsai", QStringLiteral("man."));
    IslandBonsai &b = d.bonsai;
    b.w = islandNum(bonsai, "w");
    b.h = islandNum(bonsai, "h");
    b.top = islandNum(bonsai, "top");
    b.leaderT = islandNum(bonsai, "leaderT");
    b.base = islandNums(bonsai, "base", bw);
    b.leaderBottom = islandNums(bonsai, "leaderBottom", bw);
    b.leader = islandRequiredText(bonsai, "leader", bw);
    b.path = islandRows(bonsai, "path", bw);
    // The order of this array matters: a trunk part's stage number is checked as a count from 1 up
    // to the length of this list.
    for (const Json &st : islandRequiredArray(bonsai, "stages", bw)) {
        if (!st.is_object()) islandReadFail(bw + QStringLiteral("stages holds a value that is not an object"));
        b.stages.append({islandNum(st, "r"), islandNums(st, "at", bw + QStringLiteral("stages.")),
                         islandNums(st, "rect", bw + QStringLiteral("stages."))});
    }
    for (const Json &cj : islandRequiredArray(bonsai, "clumps", bw)) {
        const QString cw = bw + QStringLiteral("clumps.");
        if (!cj.is_object()) islandReadFail(cw + QStringLiteral(" holds a value that is not an object"));
        IslandClump c;
        c.key = islandRequiredText(cj, "key", cw);
        c.x = islandNum(cj, "x");
        c.y = islandNum(cj, "y");
        c.cx = islandNum(cj, "cx");
        c.cy = islandNum(cj, "cy");
        c.rect = islandNums(cj, "rect", cw);
        c.perch = islandNums(cj, "perch", cw);
        c.blossoms = islandRows(cj, "blossoms", cw);
        // Unlike perch and blossoms, adj has to be present, though it may be empty.
        for (const Json &a : islandRequiredArray(cj, "adj", cw)) {
            if (!a.is_string()) islandReadFail(cw + QStringLiteral("adj holds a value that is not text"));
            c.adj.append(QString::fromStdString(a.get<std::string>()));
        }
        b.clumps.append(c);
    }

    // Each family must be there with a sprites object, even an empty one, or islandReadFamily
    // throws.
    for (const QString &family : spriteFamilies()) d.sprites.insert(family, islandReadFamily(man, family));

    const Json &chunks = islandRequiredObject(man, "chunks", QStringLiteral("man."));
    const Json &rects = islandRequiredObject(chunks, "rects", QStringLiteral("man.chunks."));
    for (auto it = rects.begin(); it != rects.end(); ++it) {
        const QString name = QString::fromStdString(it.key());
        // Any length is taken here. validate asks for four numbers, both for the chunks it
        // requires by name and for those a debris part uses.
        d.chunks.insert(name, islandNumsOf(*it, QStringLiteral("man.chunks.rects.") + name));
    }

    const Json &islets = islandRequiredObject(man, "islets", QStringLiteral("man."));
    for (auto it = islets.begin(); it != islets.end(); ++it) {
        const QString name = QString::fromStdString(it.key());
        const QString iw = QStringLiteral("man.islets.") + name + QStringLiteral(".");
        if (!it->is_object()) islandReadFail(iw.chopped(1) + QStringLiteral(" is not an object"));
        d.islets.insert(name, {islandNum(*it, "w"), islandNum(*it, "h"), islandRows(*it, "surface", iw),
                               islandNums(*it, "tip", iw)});
    }

    for (const Json &p : islandRequiredArray(doc, "parts", QString())) {
        if (!p.is_object()) islandReadFail(QStringLiteral("parts holds a value that is not an object"));
        // The part gets its own copy of the object, because the parsed document is gone once
        // fromBytes returns. Keep the parentheses: with braces the JSON library can wrap the value
        // in a one-element array.
        d.parts.append(IslandPart(Json(p)));
    }
    // A missing skyBase is no error and simply leaves no rows.
    d.skyBase = islandRows(doc, "skyBase", QString());
    return d;
}

IslandData IslandData::fromBytes(const QByteArray &bytes) {
    // The last argument turns parse exceptions off, so malformed text, empty input included, comes
    // back as a discarded value that is reported as an IslandAssetError below.
    Json doc = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (doc.is_discarded()) islandReadFail(QStringLiteral("the description is not JSON"));
    return fromJson(doc);
}

namespace {

bool islandHasPoint(const QList<double> &v) {
    return v.size() >= 2;
}

// The width is a minimum, so longer rows pass. An empty list passes too: callers that need rows
// also test isEmpty(), while a clump without blossoms is accepted.
bool islandRowsHold(const IslandRows &rows, int width) {
    for (const IslandRow &r : rows)
        if (r.size() < width) return false;
    return true;
}

}  // namespace

// Checks what fromJson leaves open and throws at the first failure, so later checks can rely on
// earlier ones. Keep that order when adding a check that indexes a list or follows a name.
void IslandData::validate(const IslandData &d) {
    auto fail = [](const QString &what) { islandReadFail(what); };
    const IslandBonsai &b = d.bonsai;
    if (d.w <= 0) fail(QStringLiteral("the island art has no width"));
    if (d.meadow.rx <= 0 || d.meadow.ry <= 0) fail(QStringLiteral("the meadow has no size"));
    if (d.contour.isEmpty() || !islandRowsHold(d.contour, 2)) fail(QStringLiteral("contour is empty or short"));
    if (d.rimline.isEmpty() || !islandRowsHold(d.rimline, 2)) fail(QStringLiteral("rimline is empty or short"));
    if (b.stages.size() < 2) fail(QStringLiteral("the tree has fewer than two trunk stages"));
    if (!islandHasPoint(b.base) || !islandHasPoint(b.leaderBottom))
        fail(QStringLiteral("the tree's base or leaderBottom is not a point"));
    // base[1] can be read only because the point check above has proved that base holds two
    // numbers. With base[1] at 900 and top at 100 the height is 800; equal values give 0 and are
    // refused.
    if (b.base[1] - b.top == 0) fail(QStringLiteral("the tree art has no height"));
    if (b.path.isEmpty() || !islandRowsHold(b.path, 3)) fail(QStringLiteral("the trunk path is empty or short"));
    // Once this has passed, clump(b.leader) finds its entry and does not throw.
    if (!b.hasClump(b.leader)) fail(QStringLiteral("the leader names no clump: ") + b.leader);
    for (const IslandClump &c : b.clumps) {
        if (!islandHasPoint(c.perch) || !islandRowsHold(c.blossoms, 2))
            fail(QStringLiteral("clump ") + c.key + QStringLiteral(" has a short perch or blossom slot"));
    }
    for (auto fam = d.sprites.cbegin(); fam != d.sprites.cend(); ++fam) {
        for (auto it = fam->cbegin(); it != fam->cend(); ++it) {
            // light is optional, so its length matters only when it is set.
            if (it->rect.size() < 4 || !islandHasPoint(it->foot) || (it->light && !islandHasPoint(*it->light)))
                fail(QStringLiteral("sprite ") + it.key() + QStringLiteral(" has a short frame, foot or light"));
        }
    }
    // These three must exist even when no part names them.
    for (const char *chunk : {"c1", "c3", "c5"}) {
        auto it = d.chunks.constFind(QString::fromUtf8(chunk));
        if (it == d.chunks.cend() || it->size() < 4)
            fail(QStringLiteral("chunk ") + QString::fromUtf8(chunk) + QStringLiteral(" is missing"));
    }
    for (const char *islet : {"islet_m", "islet_l"}) {
        auto it = d.islets.constFind(QString::fromUtf8(islet));
        // The end test has to stay first, since the other conditions read through the iterator.
        if (it == d.islets.cend() || it->surface.isEmpty() || !islandRowsHold(it->surface, 3) ||
            !islandHasPoint(it->tip) || it->w <= 0)
            fail(QStringLiteral("islet art ") + QString::fromUtf8(islet) + QStringLiteral(" is missing or short"));
    }
    if (d.parts.size() < kIslandMinParts)
        fail(QStringLiteral("only %1 parts; at least %2 are needed").arg(d.parts.size()).arg(kIslandMinParts));

    // Splits a name such as flora12 into the family flora and its digits, and the anchors refuse
    // any text around them.
    static const QRegularExpression spriteName(
        QStringLiteral("^(flora|grass|boulder|crystal|lanternA|lanternB)(\\d+)$"));
    auto spriteExists = [&](const std::optional<QString> &name) {
        if (!name) return false;
        const QRegularExpressionMatch m = spriteName.match(*name);
        // The whole name is looked up within its family, so flora12 must itself be a key under
        // flora. value() gives an empty family when there is none, and the lookup then fails
        // quietly.
        return m.hasMatch() && d.sprites.value(m.captured(1)).contains(*name);
    };
    // The number of levels each fall has, counted from 0: F3 has 3, so levels 0 to 2 pass and 3 is
    // refused.
    static const QMap<QString, int> fallWidths{
        {QStringLiteral("F1"), 4}, {QStringLiteral("F2"), 4}, {QStringLiteral("F3"), 3}, {QStringLiteral("F4"), 2}};
    static const QSet<QString> spriteKinds{
        QStringLiteral("tuft"),    QStringLiteral("flower"), QStringLiteral("bush"), QStringLiteral("boulder"),
        QStringLiteral("lantern"), QStringLiteral("meadow"), QStringLiteral("hang"), QStringLiteral("face")};
    auto idIn = [](const IslandPart &p, const QStringList &ids) {
        const std::optional<QString> id = p.s(QStringLiteral("id"));
        return id && ids.contains(*id);
    };
    // Messages give the part's place in the array counted from 0. The chain has no closing else,
    // so a kind it does not name passes without a check.
    for (qsizetype n = 0; n < d.parts.size(); ++n) {
        const IslandPart &p = d.parts[n];
        const QString k = p.k();
        const QString at = QStringLiteral("part %1 (%2): ").arg(n).arg(k);
        if (k == QLatin1String("trunk")) {
            // Stages count from 1: with four of them, 1 to 4 pass, and a missing stage reads as 0
            // and is refused.
            const int stage = p.i(QStringLiteral("stage"));
            if (stage < 1 || stage > b.stages.size()) fail(at + QStringLiteral("trunk stage outside the stages"));
        } else if (k == QLatin1String("pad")) {
            const std::optional<QString> clump = p.s(QStringLiteral("clump"));
            if (!clump || !b.hasClump(*clump)) fail(at + QStringLiteral("pad names no clump"));
        } else if (spriteKinds.contains(k)) {
            if (!spriteExists(p.s(QStringLiteral("v")))) fail(at + QStringLiteral("no such sprite"));
        } else if (k == QLatin1String("moon")) {
            const int level = p.i(QStringLiteral("level"));
            if (level < 1 || level > 5) fail(at + QStringLiteral("moon level outside 1 to 5"));
        } else if (k == QLatin1String("stone")) {
            const int stones = p.i(QStringLiteral("n"));
            if (stones < 1 || stones > 3) fail(at + QStringLiteral("stones outside 1 to 3"));
        } else if (k == QLatin1String("islet")) {
            if (!idIn(p, {QStringLiteral("A"), QStringLiteral("B")})) fail(at + QStringLiteral("islet id not A or B"));
        } else if (k == QLatin1String("isletdeco")) {
            // C is collected by the state but sits on no islet.
            if (!idIn(p, {QStringLiteral("A"), QStringLiteral("B")})) fail(at + QStringLiteral("islet id not A or B"));
            if (!spriteExists(p.s(QStringLiteral("v")))) fail(at + QStringLiteral("no such sprite"));
        } else if (k == QLatin1String("bridge")) {
            if (!idIn(p, {QStringLiteral("A"), QStringLiteral("B")})) fail(at + QStringLiteral("bridge id not A or B"));
        } else if (k == QLatin1String("stream")) {
            if (!idIn(p, {QStringLiteral("S1"), QStringLiteral("S2")}))
                fail(at + QStringLiteral("stream id not S1 or S2"));
        } else if (k == QLatin1String("fall")) {
            const std::optional<QString> id = p.s(QStringLiteral("id"));
            if (!id || !fallWidths.contains(*id)) fail(at + QStringLiteral("fall id not F1 to F4"));
            // The id has to be checked before this, because the level test dereferences it. A
            // missing level reads as 0 and passes.
            const int level = p.i(QStringLiteral("level"));
            if (level < 0 || level >= fallWidths.value(*id)) fail(at + QStringLiteral("fall level outside its widths"));
        } else if (k == QLatin1String("path")) {
            const std::optional<QString> path = p.s(QStringLiteral("path"));
            if (!path ||
                !QStringList{QStringLiteral("main"), QStringLiteral("right"), QStringLiteral("left")}.contains(*path))
                fail(at + QStringLiteral("path not main, right or left"));
        } else if (k == QLatin1String("debris")) {
            const std::optional<QString> chunk = p.s(QStringLiteral("v"));
            // value() gives an empty list for an unknown name, so one size test covers both a
            // missing and a short chunk.
            if (!chunk || d.chunks.value(*chunk).size() < 4) fail(at + QStringLiteral("debris names no chunk"));
        }
    }
}

// Loading ----------------------------------------------------------------------

namespace {

// Gives a future that is already finished and carries the error, so a caller handles an immediate
// failure in the same way as a late one.
QFuture<IslandDataSource::Data> islandFailedFuture(const QString &reason) {
    QPromise<IslandDataSource::Data> p;
    p.start();
    p.setException(std::make_exception_ptr(IslandAssetError(reason)));
    p.finish();
    return p.future();
}

// The parameters are taken by value so that the coroutine frame holds its own share of the promise
// and the slot and can finish after the caller has gone. Success and failure both end at finish().
QCoro::Task<void> islandRunLoad(std::shared_ptr<QPromise<IslandDataSource::Data>> promise,
                                std::shared_ptr<IslandDataSource::Data> slot, QFuture<QByteArray> bytes) {
    try {
        // Awaited as a void future so that one which finished without a result can be noticed
        // before result() is called on it.
        co_await QFuture<void>(bytes);
        if (bytes.resultCount() < 1) throw IslandAssetError(QStringLiteral("[Island] the description is missing"));
        const QByteArray text = bytes.result();
        // An empty asset is reported as missing here, before it could fail as bad JSON.
        if (text.isEmpty()) throw IslandAssetError(QStringLiteral("[Island] the description is missing"));
        auto data = std::make_shared<const IslandData>(IslandData::fromBytes(text));
        // Checked before the slot and the promise are filled, so a description that fails leaves
        // the slot empty and reaches no waiter.
        IslandData::validate(*data);
        *slot = data;
        promise->addResult(data);
    } catch (const IslandAssetError &e) {
        // An IslandAssetError goes on unchanged with its own reason. The branches below wrap
        // everything else in one, so waiters have a single error type to handle.
        qDebug().noquote() << e.reason();
        promise->setException(std::current_exception());
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Island] the description could not be read:" << e.what();
        promise->setException(std::make_exception_ptr(
            IslandAssetError(QStringLiteral("[Island] the description could not be read: ") + e.what())));
    } catch (...) {
        qDebug().noquote() << "[Island] the description could not be read";
        promise->setException(
            std::make_exception_ptr(IslandAssetError(QStringLiteral("[Island] the description could not be read"))));
    }
    // Waiters are released here, after a result or an exception has been stored.
    promise->finish();
}

}  // namespace

// An empty reader selects the built-in resource reader; passing another one replaces where the
// bytes come from.
IslandDataSource::IslandDataSource(ReadAsset read) : _read(read ? std::move(read) : ReadAsset(&readResource)) {}

// Answers from the held data if there is any, then from the future already stored, and starts a
// read only when there is neither. At most one read is therefore begun for callers that overlap.
QFuture<IslandDataSource::Data> IslandDataSource::load() {
    if (Data held = loaded()) {
        QPromise<Data> p;
        p.start();
        p.addResult(held);
        p.finish();
        return p.future();
    }
    if (_inFlight) return *_inFlight;
    auto promise = std::make_shared<QPromise<Data>>();
    promise->start();
    // Stored before the reader runs, so a call to load() from inside the reader gets this future
    // instead of starting a second read.
    _inFlight = promise->future();
    QFuture<QByteArray> bytes;
    try {
        bytes = _read(QString::fromUtf8(kAssetPath));
    } catch (...) {
        // Replaces the future set above, whose promise is dropped unfinished when this function
        // returns. Later calls that find no held data get this failed future.
        _inFlight = islandFailedFuture(QStringLiteral("[Island] the description is missing"));
        qDebug().noquote() << "[Island] the description is missing";
        return *_inFlight;
    }
    // The load may outlive this source; it leaves its result in the shared slot.
    _slot = std::make_shared<Data>();
    // The slot must be allocated by now, because the coroutine writes through it on success.
    detach(islandRunLoad(promise, _slot, bytes), nullptr, "[Island] description load");
    return *_inFlight;
}

QFuture<QByteArray> IslandDataSource::readResource(const QString &path) {
    // Resource names do not carry the seven-character "assets/" prefix, so assets/a/b.json is
    // opened as :/a/b.json. A path without the prefix is used as it stands.
    QString name = path;
    if (name.startsWith(QLatin1String("assets/"))) name = name.mid(7);
    QFile file(QStringLiteral(":/") + name);
    QPromise<QByteArray> p;
    p.start();
    if (file.open(QIODevice::ReadOnly)) {
        p.addResult(file.readAll());
    } else {
        // A file that cannot be opened is reported through the future, not thrown, so it reaches
        // islandRunLoad and not the catch in load().
        p.setException(std::make_exception_ptr(IslandAssetError(QStringLiteral("[Island] no asset ") + path)));
    }
    p.finish();
    return p.future();
}

}  // namespace quillory
