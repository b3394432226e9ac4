/*
 * Builds small HTML pages as strings: page wraps ready markup in a fixed document and passes the
 * title through escape.
 */
#include "html.h"

namespace qserver::html {

// Works in one pass over the input, so the ampersands it writes are not escaped again: a<b becomes
// a&lt;b, while an input of &lt; becomes &amp;lt;. Bytes of multi-byte UTF-8 characters fall to
// the default case and stay as they are.
std::string escape(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Inserts body unchanged, so callers must escape any plain text they put into it.
std::string page(const std::string &title, const std::string &body) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" +
           escape(title) +
           "</title>"
           "<style>body{font-family:sans-serif;max-width:40em;margin:2em auto;padding:0 1em;line-height:1.5;"
           "color:#0d1b2a}label{display:block;margin:.8em 0 .2em}input{width:100%;padding:.4em;box-sizing:border-box}"
           "button{margin-top:1em;padding:.5em 1.2em}</style></head><body>\n" +
           body + "\n</body></html>\n";
}

}  // namespace qserver::html
