#pragma once

namespace quillory::settings_routes {

// The settings topic pages, pushed by name so that the sheet and the other
// openers need not know the screens.
inline constexpr const char *kAi = "/settings/ai";
inline constexpr const char *kFlashcards = "/settings/flashcards";
// Arguments: {"reveal": bool}.
inline constexpr const char *kExtension = "/extension-settings";
inline constexpr const char *kLanguage = "/settings/language";
inline constexpr const char *kApp = "/settings/app";
inline constexpr const char *kAccount = "/settings/account";

}  // namespace quillory::settings_routes
