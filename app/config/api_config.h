#pragma once

#include <QString>

class QUrl;

namespace quillory {

// The local stand-in service; scripts/run starts it on this port.
inline constexpr const char *kDefaultApiBaseUrl = "http://127.0.0.1:8787";
// Preference key that can point the app at another service.
inline constexpr const char *kApiBaseUrlPreference = "api_base_url";

// The REST origin without a trailing slash. The environment variable
// QUILLORY_API_BASE_URL wins over the preference, which wins over the default.
// A value that is not an acceptable origin is ignored (logged) in favour of the
// next source.
QString apiBaseUrl();

// https anywhere; plain http only to a loopback host, so tokens never cross a
// network in the clear.
bool isAcceptableApiBaseUrl(const QUrl &url);

}  // namespace quillory
