#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <utility>

namespace quillory {

class ApiException;

// The sentence shown for a refused upload or AI request. `filesSent` is how
// many files the failed request carried.
QString localizeServerError(const std::exception &error, int filesSent = 0);
// The same for an error known only by its text (and its ApiException, if any).
QString localizeServerErrorText(const QString &text, const ApiException *api, int filesSent = 0);

// (remaining, needed) when the error is a quota refusal caused by long files.
std::optional<std::pair<int, int>> longFileShortfall(const std::exception &error);

}  // namespace quillory
