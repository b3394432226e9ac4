#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace quillory {

// A description that breaks what the island code relies on (a missing
// required member, a key that names nothing, a level outside its table).
class IslandAssetError : public std::runtime_error {
public:
    explicit IslandAssetError(const QString &reason) : std::runtime_error(reason.toStdString()) {}
    QString reason() const { return QString::fromStdString(what()); }
};

using IslandRow = QList<double>;
using IslandRows = QList<IslandRow>;

struct IslandMeadow {
    double cx = 0, cy = 0, rx = 0, ry = 0;
};

struct IslandTrunkStage {
    double r = 0;
    QList<double> at;
    QList<double> rect;
};

struct IslandClump {
    QString key;
    double x = 0, y = 0;
    QList<double> rect;
    double cx = 0, cy = 0;
    QList<double> perch;
    IslandRows blossoms;
    QStringList adj;
};

struct IslandBonsai {
    double w = 0, h = 0;
    QList<double> base;
    double top = 0;
    QString leader;
    double leaderT = 0;
    QList<double> leaderBottom;
    IslandRows path;
    QList<IslandTrunkStage> stages;
    QList<IslandClump> clumps;

    // The first clump with that key; throws IslandAssetError when none has it.
    const IslandClump &clump(const QString &key) const;
    bool hasClump(const QString &key) const;
};

struct IslandIsletArt {
    double w = 0, h = 0;
    IslandRows surface;
    QList<double> tip;
};

struct IslandSprite {
    QList<double> rect;
    QList<double> foot;
    std::optional<QList<double>> light;  // absent for sprites that give no light
};

using IslandSpriteFamily = QMap<QString, IslandSprite>;

// One earnable piece, kept as its own copy of the JSON object.
class IslandPart {
public:
    IslandPart() : _json(nlohmann::ordered_json::object()) {}
    explicit IslandPart(nlohmann::ordered_json json) : _json(std::move(json)) {}

    const nlohmann::ordered_json &json() const { return _json; }
    QString k() const { return s(QStringLiteral("k")).value_or(QString()); }
    QString c() const { return s(QStringLiteral("c")).value_or(QString()); }
    // Text values only; anything else (or nothing) is absent.
    std::optional<QString> s(const QString &key) const;
    // Numbers rounded to the nearest integer, halves away from zero; 0 otherwise.
    int i(const QString &key) const;
    double d(const QString &key) const;
    // Whether the value is the JSON `true`.
    bool isTrue(const QString &key) const;
    bool has(const QString &key) const;

private:
    nlohmann::ordered_json _json;
};

struct IslandData {
    double w = 0, h = 0;
    IslandMeadow meadow;
    IslandRows contour;
    IslandRows rimline;
    IslandBonsai bonsai;
    QMap<QString, QList<double>> chunks;
    QMap<QString, IslandIsletArt> islets;
    QMap<QString, IslandSpriteFamily> sprites;  // by family; see spriteFamilies()
    QList<IslandPart> parts;
    IslandRows skyBase;

    // The six sprite families, in their fixed order.
    static const QStringList &spriteFamilies();

    // Reads a decoded description; throws IslandAssetError for a malformed one.
    static IslandData fromJson(const nlohmann::ordered_json &doc);
    // Decodes and reads the asset's bytes (not JSON, or not an object, fail).
    static IslandData fromBytes(const QByteArray &bytes);
    // Throws IslandAssetError with the first broken assumption of the code
    // that draws the island (trunk stages, clumps, tables, names, 300 parts).
    static void validate(const IslandData &data);
};

// The number of parts a shipped description must at least hold.
inline constexpr int kIslandMinParts = 300;

// Loads the island description at most once: a finished load is handed out
// complete, a load in flight is shared, and a failed load stays failed (the
// scene reports it). Owned by whoever serves the island views.
class IslandDataSource {
public:
    using Data = std::shared_ptr<const IslandData>;
    // Reads an asset by its path in the bundle; a failed future (or an empty
    // result) means the asset is missing.
    using ReadAsset = std::function<QFuture<QByteArray>(const QString &path)>;

    static constexpr const char *kAssetPath = "assets/island/island.json";

    // The default reads the compiled resources.
    explicit IslandDataSource(ReadAsset read = {});

    QFuture<Data> load();
    // The parsed description once a load has succeeded.
    Data loaded() const { return _slot ? *_slot : Data(); }

    // Reads bundle paths ("assets/…") from the compiled resources.
    static QFuture<QByteArray> readResource(const QString &path);

private:
    ReadAsset _read;
    // Where a load leaves its result; shared with the load itself.
    std::shared_ptr<Data> _slot;
    std::optional<QFuture<Data>> _inFlight;
};

}  // namespace quillory
