#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qserver {

// A failure the service shows on purpose, so clients can be tested against
// errors, lost replies and servers that never answer.
struct FaultRule {
    enum class Outcome {
        Status,     // reply `status` with a JSON error body, without handling the request
        Hang,       // no reply until the client closes the connection
        Drop,       // close the connection at once, without a reply
        DropReply,  // handle the request, then close the connection instead of replying
        BadJson,    // reply 200 with a body that is not JSON, without handling the request
        Error200,   // reply 200 with an `error` in the body, without handling the request
        Stall,      // reply 200 with half the body it announces, then nothing until the client closes
        Job,        // an AI card job: accepted as usual, then ends as `job` says
    };
    std::string method;
    std::string path;  // exact, or a prefix when `prefix` is set (written with a trailing '*')
    bool prefix = false;
    Outcome outcome = Outcome::Status;
    int status = 500;
    // A status reply whose body is an empty object, without a message.
    bool bare = false;
    // For Job: an error code the job ends with, "lost" (unknown from the
    // second status request on) or "stuck" (running for ever).
    std::string job;

    bool matches(std::string_view method, std::string_view path) const;
};

// Reads "METHOD PATH OUTCOME", OUTCOME being an HTTP status (400-599),
// "hang", "drop", "drop-reply", "badjson", "error200", "stall" or "job:CODE". Nothing, with the reason in `why`, when
// the text is not of that form.
std::optional<FaultRule> parseFaultRule(std::string_view text, std::string *why = nullptr);

// The rules in force; tests may change them while the service runs.
class FaultRules {
public:
    void set(std::vector<FaultRule> rules);
    // The first rule that matches the request.
    std::optional<FaultRule> find(std::string_view method, std::string_view path) const;

private:
    mutable std::mutex _mutex;
    std::vector<FaultRule> _rules;
};

}  // namespace qserver
