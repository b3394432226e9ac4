/*
 * Appends one JSON line per request to a file held open for the object's lifetime. noteRequestBody
 * leaves the body text in a slot of the current thread, and write() takes it from there, so both
 * must run on the same thread, the note first.
 */
#include "request_log.h"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

namespace qserver {

namespace {
thread_local std::string noted;
}

void noteRequestBody(const std::string &bodyText) {
    noted = bodyText;
}

RequestLog::RequestLog(const std::string &file) : _out(std::fopen(file.c_str(), "a")) {
    if (!_out) throw std::runtime_error("cannot open the request log " + file);
}

RequestLog::~RequestLog() {
    std::fclose(_out);
}

void RequestLog::write(const httplib::Request &request) {
    // Emptying the slot keeps this text from showing up in the line of a later request on the same
    // thread that notes nothing.
    std::string text = std::exchange(noted, std::string());
    if (text.empty()) text = request.body;
    nlohmann::ordered_json body;
    if (text.find_first_not_of(" \t\r\n") != std::string::npos) {
        body = nlohmann::ordered_json::parse(text, nullptr, false);
        if (body.is_discarded()) body = {{"bytes", text.size()}};
    }
    nlohmann::ordered_json line = {{"method", request.method}, {"path", request.path}, {"body", body}};
    // The path as sent, where it differs from its decoded form.
    const std::string sent = request.target.substr(0, request.target.find('?'));
    if (sent != request.path) line["sent_path"] = sent;
    if (!request.params.empty()) {
        nlohmann::ordered_json query = nlohmann::ordered_json::object();
        // A parameter sent several times keeps only its last value.
        for (const auto &[key, value] : request.params) query[key] = value;
        line["query"] = query;
    }
    // Line breaks inside strings are escaped by the dump, so one request stays on one line;
    // invalid UTF-8 is replaced instead of throwing.
    text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // Taken only once the line is complete; it covers write and flush so that lines of different
    // threads do not mix.
    std::lock_guard lock(_mutex);
    std::fwrite(text.data(), 1, text.size(), _out);
    std::fflush(_out);
}

}  // namespace qserver
