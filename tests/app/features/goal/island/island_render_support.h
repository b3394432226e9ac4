#pragma once

#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <memory>

#include "config/look.h"
#include "features/goal/island/island_data.h"
#include "features/goal/island/island_images.h"
#include "features/goal/island/island_look.h"
#include "features/goal/ui/island/island_renderer.h"
#include "support/app_test.h"
#include "support/manual_clock.h"

namespace quillory::test {

// The shipped description (as JSON, so a test can break a copy of it).
inline nlohmann::ordered_json islandShippedJson() {
    QFile file(QStringLiteral(":/island/island.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return nlohmann::ordered_json::parse(file.readAll().toStdString());
}

inline std::shared_ptr<const IslandData> islandShippedData() {
    static const std::shared_ptr<const IslandData> data =
        std::make_shared<const IslandData>(IslandData::fromJson(islandShippedJson()));
    return data;
}

// One look's shipped art, decoded once for the whole test program.
struct IslandArt {
    std::shared_ptr<IslandImages> images;
    std::shared_ptr<IslandSprites> sprites;
};

inline IslandArt islandShippedArt(const IslandLook &look) {
    static ManualClock clock;
    static IslandImageStore store(clock);
    static QMap<QString, IslandArt> loaded;
    auto it = loaded.find(look.name);
    if (it == loaded.end()) {
        IslandArt art;
        art.images = await(store.acquire(look));
        art.sprites = store.spritesOf(*art.images);
        it = loaded.insert(look.name, art);
    }
    return *it;
}

inline std::unique_ptr<IslandRenderer> islandRenderer(const IslandLook &look, int parts,
                                                      std::shared_ptr<const IslandData> data = islandShippedData()) {
    const IslandArt art = islandShippedArt(look);
    return std::make_unique<IslandRenderer>(std::move(data), art.images, art.sprites, look, parts);
}

// One frame into a fresh picture of `size` logical pixels at `ratio`, over
// the background the scene stands on (the night look shows it through).
inline QImage islandFrame(IslandRenderer &renderer, QSize size, IslandRenderer::Frame frame, double ratio = 1) {
    QImage out(size * ratio, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(ratio);
    const ThemeRoles &roles = Theme::roles(QStringLiteral("default"));
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, roles.screenTop);
    sky.setColorAt(1, roles.screenBottom);
    QPainter p(&out);
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), sky);
    frame.size = QSizeF(size);
    frame.pixelRatio = ratio;
    renderer.paint(p, frame);
    return out;
}

}  // namespace quillory::test
