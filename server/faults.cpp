/*
 * Reads failure rules from short texts and finds the one that applies to a request. parseFaultRule
 * checks the parts from left to right and stops at the first that does not fit, with the reason in
 * `why`. FaultRules keeps the list behind a mutex, so it can be replaced while other threads look
 * rules up; it picks a rule but does not carry out its outcome.
 */
#include "faults.h"

#include <cctype>

namespace qserver {

namespace {

// The words are views into `text`, which must outlive them. None is empty, so parseFaultRule may
// call front() and back() on them.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        const std::size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

// Lets a caller set the reason and return nothing in one statement; `why` may be null.
std::nullopt_t refuse(std::string *why, const char *text) {
    if (why) *why = text;
    return std::nullopt;
}

bool isMethod(std::string_view word) {
    if (word.empty()) return false;
    for (const char c : word)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

}  // namespace

bool FaultRule::matches(std::string_view m, std::string_view p) const {
    if (m != method) return false;
    return prefix ? p.substr(0, path.size()) == path : p == path;
}

std::optional<FaultRule> parseFaultRule(std::string_view text, std::string *why) {
    const auto parts = words(text);
    if (parts.size() != 3) return refuse(why, "a failure is written \"METHOD PATH OUTCOME\"");
    FaultRule rule;
    if (!isMethod(parts[0])) return refuse(why, "the method must be upper-case letters, such as POST");
    rule.method = std::string(parts[0]);
    std::string_view path = parts[1];
    if (path.front() != '/') return refuse(why, "the path must start with /");
    if (path.back() == '*') {
        rule.prefix = true;
        path.remove_suffix(1);
    }
    // The final '*' is already gone, so "/a**" is refused here.
    if (path.find('*') != std::string_view::npos) return refuse(why, "'*' may only end the path");
    rule.path = std::string(path);

    const std::string_view outcome = parts[2];
    if (outcome == "hang") {
        rule.outcome = FaultRule::Outcome::Hang;
    } else if (outcome == "drop") {
        rule.outcome = FaultRule::Outcome::Drop;
    } else if (outcome == "drop-reply") {
        rule.outcome = FaultRule::Outcome::DropReply;
    } else if (outcome == "badjson") {
        rule.outcome = FaultRule::Outcome::BadJson;
    } else if (outcome == "error200") {
        rule.outcome = FaultRule::Outcome::Error200;
    } else if (outcome == "stall") {
        rule.outcome = FaultRule::Outcome::Stall;
    } else if (outcome.substr(0, 4) == "job:" && outcome.size() > 4) {
        // The code after "job:" must not be empty but is not checked further.
        rule.outcome = FaultRule::Outcome::Job;
        rule.job = std::string(outcome.substr(4));
    } else {
        std::string_view code = outcome;
        // "503-bare" leaves "503"; a lone "-bare" is too short and fails as a number.
        if (code.size() > 5 && code.substr(code.size() - 5) == "-bare") {
            rule.bare = true;
            code.remove_suffix(5);
        }
        int status = 0;
        for (const char c : code) {
            // Stopping above 999 keeps a long run of digits from overflowing. The -1 then fails
            // the range check below, as it does for "50x".
            if (c < '0' || c > '9' || status > 999) {
                status = -1;
                break;
            }
            status = status * 10 + (c - '0');
        }
        if (status < 400 || status > 599)
            return refuse(why,
                          "the outcome must be a status from 400 to 599 (with -bare: no message), hang, drop, "
                          "drop-reply, badjson, error200, "
                          "stall or job:CODE");
        rule.status = status;
    }
    return rule;
}

void FaultRules::set(std::vector<FaultRule> rules) {
    std::lock_guard lock(_mutex);
    _rules = std::move(rules);
}

// Gives a copy, which stays valid when set replaces the list. Order matters: an exact rule must
// stand before a wider prefix to be found.
std::optional<FaultRule> FaultRules::find(std::string_view method, std::string_view path) const {
    std::lock_guard lock(_mutex);
    for (const auto &rule : _rules)
        if (rule.matches(method, path)) return rule;
    return std::nullopt;
}

}  // namespace qserver
