#pragma once

#include <QString>

#include "services/api.service.h"

namespace quillory {

// Paths that carry an id, and the success test of replies that only say
// whether a change was made.
namespace api_paths {

// `prefix`, the id percent-encoded as one path segment ("/" and "?" too),
// then `suffix`.
QString withId(const char *prefix, const QString &id, const char *suffix = "");

// The reply's message contains "success" in any letter case, or else its
// status is "success".
bool saysSuccess(const Json &reply);

}  // namespace api_paths
}  // namespace quillory
