#pragma once

#include <QString>

class QUrl;

namespace quillory {

class PreferenceReader;

// The local stand-in service; scripts/run starts it on this port.
inline constexpr const char *kDefaultApiBaseUrl = "http://127.0.0.1:8787";
// Preference key that can point the app at another service.
inline constexpr const char *kApiBaseUrlPreference = "api_base_url";

// The REST origin without a trailing slash. The environment variable
// QUILLORY_API_BASE_URL wins over the preference, which wins over the default.
// A value that is not an acceptable origin is ignored (logged) in favour of the
// next source. The preference is read from `prefs`.
QString apiBaseUrl(const PreferenceReader &prefs);

// The rule for every address the app sends credentials or sign-in codes to:
// https anywhere, plain http only to a loopback host (so nothing secret
// crosses a network in the clear), never user info or a fragment. Gives why
// `url` breaks it, or an empty text when it may be used.
QString credentialAddressRefusal(const QUrl &url);

// The address rule, and no query either: paths are appended to it.
bool isAcceptableApiBaseUrl(const QUrl &url);

// The address in the preference `key` of `prefs` when it keeps the rule,
// else `fallback` (also when the preference is empty). A refused value is
// logged with the reason.
QString checkedAddressPreference(const PreferenceReader &prefs, const char *key, const QString &fallback);

// The maker's website, where the legal pages, the contact page and the home
// page lie: the preference `legal_base_url` when it keeps the address rule,
// else the REST origin. The login screen and the settings use the same
// addresses, so the legal pages' stored copies are shared.
inline constexpr const char *kLegalBaseUrlPreference = "legal_base_url";
QString legalBaseUrl(const PreferenceReader &prefs);

}  // namespace quillory
