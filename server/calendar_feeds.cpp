/*
 * Serves calendar feeds from local files that the store lists by URL, with no network request, and
 * records subscriptions to them. read checks the address, finds the file that hold registered for
 * it and checks the content; its early returns set a code and message, while success fills in name
 * and text. insert writes such a Read to the store as it stands, without looking at the code.
 */
#include "calendar_feeds.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>

#include "crypto.h"
#include "ical_feed.h"
#include "store.h"

namespace qserver::calendar_feeds {

namespace {

std::string lower(std::string s) {
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool blockedV4(const unsigned char *a) {
    return a[0] == 127 || a[0] == 10 || a[0] == 0 || (a[0] == 172 && (a[1] & 0xF0) == 16) ||
           (a[0] == 192 && a[1] == 168) || (a[0] == 169 && a[1] == 254) || (a[0] == 100 && (a[1] & 0xC0) == 64);
}

}  // namespace

std::string hostOf(const std::string &url) {
    static const std::regex pattern(R"(^[Hh][Tt][Tt][Pp][Ss]?://([^/?#]*)([/?#].*)?$)");
    std::smatch m;
    if (!std::regex_match(url, m, pattern)) return {};
    std::string authority = m[1].str();
    if (const auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    std::string host;
    // An IPv6 address has colons of its own, so the brackets must be handled before the port is
    // cut at a colon.
    if (!authority.empty() && authority[0] == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos) return {};
        host = authority.substr(1, close - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    while (!host.empty() && host.back() == '.') host.pop_back();
    return lower(host);
}

bool isBlockedHost(const std::string &host) {
    // Expects the form hostOf returns, in lower case and without trailing dots.
    if (host == "localhost" || (host.size() > 10 && host.compare(host.size() - 10, 10, ".localhost") == 0)) return true;
    unsigned char v4[4];
    if (inet_pton(AF_INET, host.c_str(), v4) == 1) return blockedV4(v4);
    unsigned char v6[16];
    if (inet_pton(AF_INET6, host.c_str(), v6) == 1) {
        static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        static const unsigned char any[16] = {};
        if (std::equal(v6, v6 + 16, loopback) || std::equal(v6, v6 + 16, any)) return true;
        if ((v6[0] & 0xFE) == 0xFC) return true;                   // unique local
        if (v6[0] == 0xFE && (v6[1] & 0xC0) == 0x80) return true;  // link-local
        const bool mapped =
            std::all_of(v6, v6 + 10, [](unsigned char b) { return b == 0; }) && v6[10] == 0xFF && v6[11] == 0xFF;
        if (mapped) return blockedV4(v6 + 12);
        return false;
    }
    // Other numeric forms a resolver would also take ("2130706433", "0x7f.1").
    return !host.empty() && std::isdigit(static_cast<unsigned char>(host[0])) &&
           host.find_first_not_of("0123456789abcdefx.") == std::string::npos;
}

Read read(Store &store, const std::string &rawUrl) {
    Read r;
    std::string url = rawUrl;
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    url.erase(url.begin(), std::find_if(url.begin(), url.end(), notSpace));
    // base() turns the reverse iterator into the position just after the last non-space. An
    // address of spaces alone ends up empty and is reported as invalid_url.
    url.erase(std::find_if(url.rbegin(), url.rend(), notSpace).base(), url.end());
    r.url = url;
    r.host = hostOf(url);
    if (r.host.empty()) {
        r.code = "invalid_url";
        r.message = "This address is not a web address";
        return r;
    }
    // Comes before the lookup, so holding a file for a blocked address does not make it readable.
    if (isBlockedHost(r.host)) {
        r.code = "blocked_address";
        r.message = "Addresses of this machine or a private network are not read";
        return r;
    }
    // The trimmed URL must match the held one exactly, including case and a final slash.
    const auto held = store.queryOne("SELECT file FROM calendar_held_feeds WHERE url = ?", {url});
    if (!held) {
        r.code = "unreachable";
        r.message = "The stand-in service serves only the calendars it holds";
        return r;
    }
    std::ifstream in(asText((*held)[0]), std::ios::binary);
    if (!in) {
        r.code = "unreachable";
        r.message = "The held calendar could not be read";
        return r;
    }
    // One byte over the limit is enough to recognise a larger file without reading all of it.
    std::string text(ical::kMaxFeedBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    // Lines may be folded anywhere, the first one too.
    std::string head;
    // 15 is the length of "begin:vcalendar". "BEGIN:VCAL", CR LF, a space and "ENDAR" still gives
    // the full head, as the fold's three characters are skipped: two by i += 2, one by the loop.
    for (std::size_t i = start; i < text.size() && head.size() < 15; ++i) {
        if (text[i] == '\r' && i + 2 < text.size() && text[i + 1] == '\n' &&
            (text[i + 2] == ' ' || text[i + 2] == '\t')) {
            i += 2;
            continue;
        }
        if (text[i] == '\n' && i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t')) {
            ++i;
            continue;
        }
        head += text[i];
    }
    if (lower(head) != "begin:vcalendar") {
        r.code = "not_calendar";
        r.message = "This address holds no calendar";
        return r;
    }
    // Tested after the head, so a large file that is no calendar reports not_calendar.
    if (text.size() > ical::kMaxFeedBytes) {
        r.code = "too_large";
        r.message = "This calendar is larger than 2 MiB";
        return r;
    }
    const auto info = ical::inspect(text);
    if (!info) {
        r.code = "not_calendar";
        r.message = "This address holds no calendar";
        return r;
    }
    // A calendar without a name is shown under its host.
    r.name = info->name.empty() ? r.host : info->name;
    r.text = std::move(text);
    return r;
}

void hold(Store &store, const std::string &url, const std::string &file) {
    store.exec("INSERT OR REPLACE INTO calendar_held_feeds (url, file) VALUES (?, ?)", {url, file});
}

nlohmann::json insert(Store &store, const std::string &account, const Read &read, const std::string &color) {
    const std::string id = crypto::randomHex(16);
    // COALESCE makes the first seq 1 in an empty table. The maximum is taken over all accounts, so
    // seq can have gaps within one.
    const auto seq = asInt((*store.queryOne("SELECT COALESCE(MAX(seq), 0) + 1 FROM calendar_subscriptions"))[0]);
    store.exec(
        "INSERT INTO calendar_subscriptions (sub_ugid, account_ugid, seq, url, url_host, name, color, is_enabled, "
        "last_status, body) VALUES (?, ?, ?, ?, ?, ?, ?, 1, 'ok', ?)",
        {id, account, seq, read.url, read.host, read.name, color, read.text});
    return {{"sub_ugid", id},        {"name", read.name},  {"color", color},
            {"url_host", read.host}, {"is_enabled", true}, {"last_status", "ok"}};
}

}  // namespace qserver::calendar_feeds
