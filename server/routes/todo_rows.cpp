#include "routes/todo_rows.h"

#include <algorithm>
#include <regex>
#include <vector>

namespace qserver::todo_rows {

using nlohmann::json;

// The pattern is compiled once, on first use. Length counts as well as characters: "list-01" has 7
// and is refused, "list-001" has 8 and passes.
bool isId(const std::string &text) {
    static const std::regex pattern("^[A-Za-z0-9-]{8,50}$");
    return std::regex_match(text, pattern);
}

// Builds the error without throwing it; callers write `throw invalid(...)`.
ApiError invalid(const std::string &field) {
    return ApiError(400, "Missing or invalid field: " + field);
}

const json &listField(const json &body, const char *key, std::size_t cap) {
    // Static because the function returns a reference, which a local array would leave dangling.
    // Otherwise the result points into `body`, which must outlive it.
    static const json empty = json::array();
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return empty;
    if (!it->is_array() || it->size() > cap) throw invalid(key);
    return *it;
}

// Length as the app's editors count it (UTF-16 units).
std::size_t utf16Length(const std::string &text) {
    std::size_t n = 0;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes of the form 10xxxxxx continue a character and are not counted. A lead byte from
        // 0xF0 up starts a four-byte character, which takes two UTF-16 units. "aé😀" is 7 bytes and
        // counts 1 + 1 + 2 = 4.
        if ((b & 0xC0) != 0x80) n += b >= 0xF0 ? 2 : 1;
    }
    return n;
}

namespace {

// Id and Text fields must be present and not null; the other kinds may be absent or null.
// OptionalText also accepts an empty string, which Text refuses.
enum class Kind { Id, Text, OptionalText, Flag, Number };
struct Field {
    const char *key;
    Kind kind;
    std::size_t maxLength = 0;  // texts
};

// The fields the app sends, with its editors' limits; any other is refused.
const std::vector<Field> kTodoFields = {
    {"todo_ugid", Kind::Id},
    {"title", Kind::Text, 500},
    {"notes", Kind::OptionalText, 5000},
    {"is_completed", Kind::Flag},
    {"completed_at_ms", Kind::Number},
    {"due_date", Kind::OptionalText, 10},
    {"priority", Kind::Number},
    {"sort_order", Kind::Number},
    {"client_updated_at_ms", Kind::Number},
    {"list_ugid", Kind::OptionalText, 50},
    {"label_ugid", Kind::OptionalText, 50},
    {"is_skipped", Kind::Flag},
    {"series_ugid", Kind::OptionalText, 50},
    {"series_rule", Kind::OptionalText, 32},
    {"series_until", Kind::OptionalText, 10},
};
const std::vector<Field> kListFields = {
    {"list_ugid", Kind::Id},
    {"name", Kind::Text, 60},
    {"icon", Kind::OptionalText, 64},
    {"sort_order", Kind::Number},
    {"client_updated_at_ms", Kind::Number},
};

// Checks one row whole before anything is written.
void checkRow(const json &row, const std::vector<Field> &fields, const char *what) {
    if (!row.is_object()) throw invalid(what);
    for (auto it = row.begin(); it != row.end(); ++it) {
        // A linear search is enough for tables this short. The comparison is by content, since one
        // side is a std::string.
        const auto field =
            std::find_if(fields.begin(), fields.end(), [&](const Field &f) { return it.key() == f.key; });
        if (field == fields.end()) throw ApiError(400, "Unknown field: " + it.key().substr(0, 64));
        const json &value = it.value();
        bool ok = false;
        switch (field->kind) {
            case Kind::Id:
                ok = value.is_string() && isId(value.get<std::string>());
                break;
            case Kind::Text:
                ok = value.is_string() && !value.get<std::string>().empty() &&
                     utf16Length(value.get<std::string>()) <= field->maxLength;
                break;
            case Kind::OptionalText:
                ok =
                    value.is_null() || (value.is_string() && utf16Length(value.get<std::string>()) <= field->maxLength);
                break;
            case Kind::Flag:
                ok = value.is_null() || value.is_boolean();
                break;
            case Kind::Number:
                // Fractions pass here; integerOf() turns them into whole numbers when they are
                // read.
                ok = value.is_null() || value.is_number();
                break;
        }
        if (!ok) throw invalid(field->key);
    }
    // The id and the text a row cannot do without.
    for (const Field &f : fields)
        if ((f.kind == Kind::Id || f.kind == Kind::Text) && !row.contains(f.key)) throw invalid(f.key);
}

// `key` only names the field in the error message and plays no part in the check.
void checkIds(const json &ids, const char *key) {
    for (const auto &value : ids)
        if (!value.is_string() || !isId(value.get<std::string>())) throw invalid(key);
}

}  // namespace

// at() throws when the member is missing, so call this only on rows that checkSyncBody() has
// accepted.
std::string idOf(const json &row, const char *key) {
    return row.at(key).get<std::string>();
}

std::int64_t integerOf(const json &row, const char *key) {
    const auto it = row.find(key);
    if (it == row.end() || !it->is_number()) return 0;
    if (it->is_number_integer()) return it->get<std::int64_t>();
    const double d = it->get<double>();
    // Converting a double outside the integer's range is undefined, so it is clamped first; 9e15
    // lies below 2^53 and is held exactly. Inside the range the fraction is cut off: 12.9 becomes
    // 12 and -12.9 becomes -12.
    return d > 9e15 ? std::int64_t(9e15) : d < -9e15 ? std::int64_t(-9e15) : static_cast<std::int64_t>(d);
}

void checkSyncBody(const json &body) {
    if (!body.is_object()) throw ApiError(400, "The request body must be a JSON object");
    for (auto it = body.begin(); it != body.end(); ++it)
        if (it.key() != "upserts" && it.key() != "deletes" && it.key() != "lists" && it.key() != "list_deletes")
            throw ApiError(400, "Unknown field: " + it.key().substr(0, 64));
    for (const auto &row : listField(body, "upserts", kMaxBatchTodos)) checkRow(row, kTodoFields, "upserts");
    for (const auto &row : listField(body, "lists", kMaxBatchLists)) checkRow(row, kListFields, "lists");
    checkIds(listField(body, "deletes", kMaxBatchTodos), "todo_ugid");
    checkIds(listField(body, "list_deletes", kMaxBatchLists), "list_deletes");
}

}  // namespace qserver::todo_rows
