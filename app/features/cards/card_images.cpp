/*
 * Converts card sides between their JSON objects and plain texts and image lists. The readers
 * check the type before each access and share one text form, so a number in place of a string
 * still yields text. The builder writes `image` and `images` from the same list, which keeps the
 * two in step.
 */
#include "features/cards/card_images.h"

namespace quillory {

using nlohmann::ordered_json;

QString jsonTextForm(const ordered_json &value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

QStringList cardSideImages(const ordered_json &side) {
    QStringList taken;
    if (!side.is_object()) return taken;
    const auto images = side.find("images");
    if (images != side.end() && images->is_array()) {
        for (const auto &entry : *images) {
            // Null has to be skipped first, as its text form would be the non-empty "null".
            if (entry.is_null()) continue;
            QString text = jsonTextForm(entry);
            if (!text.isEmpty()) taken.append(text);
        }
        // An array of nothing but nulls and empty strings falls through to `image`: {"images":
        // [""], "image": "a"} gives "a".
        if (!taken.isEmpty()) return taken;
    }
    const auto image = side.find("image");
    if (image != side.end() && !image->is_null()) {
        QString text = jsonTextForm(*image);
        if (!text.isEmpty()) return {text};
    }
    return {};
}

ordered_json cardSideJson(const QString &text, const QStringList &images, const ordered_json &base) {
    ordered_json side = base.is_object() ? base : ordered_json::object();
    side["text"] = text.toStdString();
    side["image"] = images.isEmpty() ? ordered_json(nullptr) : ordered_json(images.first().toStdString());
    ordered_json list = ordered_json::array();
    for (const QString &image : images) list.push_back(image.toStdString());
    side["images"] = std::move(list);
    return side;
}

QString cardSideText(const ordered_json &side) {
    if (!side.is_object()) return {};
    const auto text = side.find("text");
    if (text == side.end() || text->is_null()) return {};
    return jsonTextForm(*text);
}

QString encodeCardSide(const ordered_json &side) {
    return QString::fromStdString(side.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

}  // namespace quillory
