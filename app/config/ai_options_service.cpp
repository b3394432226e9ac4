/*
 * Builds the JSON object for a focus option.
 */
#include "config/ai_options_service.h"

namespace quillory {

QJsonObject FocusOption::toJson() const {
    return QJsonObject{{QStringLiteral("id"), _id}, {QStringLiteral("label"), _label}};
}

}  // namespace quillory
