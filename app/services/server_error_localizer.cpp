#include "services/server_error_localizer.h"

#include <QRegularExpression>

#include "services/api.service.h"
#include "utils/fixed_text.h"

namespace quillory {

namespace {

std::optional<int> intOf(const Json &data, const char *key) {
    const auto it = data.find(key);
    if (it == data.end() || !it->is_number_integer()) return std::nullopt;
    const auto v = it->get<long long>();
    if (v < INT_MIN || v > INT_MAX) return std::nullopt;
    return int(v);
}

std::optional<std::pair<int, int>> shortfallOf(const ApiException *api) {
    if (!api || api->status() != 429 || !api->data()) return std::nullopt;
    const Json &data = *api->data();
    const std::optional<int> needed = intOf(data, "needed");
    if (!needed) return std::nullopt;
    int remaining = 0;
    if (auto r = intOf(data, "remaining"))
        remaining = *r;
    else if (auto limit = intOf(data, "limit"), used = intOf(data, "used"); limit && used)
        remaining = *limit - *used;
    if (remaining > 0 && remaining < *needed) return std::make_pair(remaining, *needed);
    return std::nullopt;
}

QString limitText(const ApiException *api, int filesSent) {
    if (const auto shortfall = shortfallOf(api); shortfall && filesSent < shortfall->second) {
        const QStringList args{QString::number(shortfall->second), QString::number(shortfall->first)};
        return fixedText(filesSent == 1 ? "fileAiLongFile" : "fileAiLongFiles", args);
    }
    if (api && api->data()) {
        if (auto remaining = intOf(*api->data(), "remaining"); remaining && *remaining > 0 && *remaining < filesSent)
            return fixedText("noteErrFilesLeft", {QString::number(*remaining)});
    }
    return fixedText("noteErrRateLimit");
}

struct PatternRule {
    const char *pattern;
    const char *key;
};

}  // namespace

QString localizeServerErrorText(const QString &text, const ApiException *api, int filesSent) {
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("Exception: "))) t = t.mid(11);

    static const PatternRule patterns[] = {
        {R"re(^"(.+)" exceeds the (\d+) MB .* limit)re", "noteErrFileTooLarge"},
        {R"re(^"(.+)" exceeds the (\d+) minute .* limit)re", "noteErrMediaTooLong"},
        {R"re(^"(.+)" has (\d+) pages\. Maximum allowed is (\d+))re", "noteErrPdfTooManyPages"},
        {R"re(^"(.+)" is too long \(([\d,.]+) words\)\. Maximum is ([\d,.]+))re", "noteErrTextTooLong"},
        {R"re(^"(.+)" has an unsupported file type)re", "noteErrUnsupportedType"},
    };
    for (const PatternRule &rule : patterns) {
        const QRegularExpression re(QString::fromLatin1(rule.pattern));
        const QRegularExpressionMatch m = re.match(t);
        if (m.hasMatch()) {
            QStringList args = m.capturedTexts();
            args.removeFirst();
            return fixedText(rule.key, args);
        }
    }
    if (t.startsWith(QLatin1String("Storage quota exceeded"))) return fixedText("noteErrQuotaExceeded");
    if (t.startsWith(QLatin1String("Note is currently processing"))) return fixedText("noteErrProcessing");
    if (t.startsWith(QLatin1String("No files provided")) || t.startsWith(QLatin1String("No valid files found")))
        return fixedText("noteErrNoFiles");
    if (t.contains(QLatin1String(api_messages::kRateLimitExceeded))) return limitText(api, filesSent);
    if (t == QLatin1String(api_messages::kTimedOut)) return fixedText("apiTimeout");
    if (t == QLatin1String(api_messages::kNoInternet)) return fixedText("loginNoInternet");
    return t;
}

QString localizeServerError(const std::exception &error, int filesSent) {
    const auto *api = dynamic_cast<const ApiException *>(&error);
    const QString text = api ? api->message() : QString::fromUtf8(error.what());
    return localizeServerErrorText(text, api, filesSent);
}

std::optional<std::pair<int, int>> longFileShortfall(const std::exception &error) {
    return shortfallOf(dynamic_cast<const ApiException *>(&error));
}

}  // namespace quillory
