// How the service reads a todo sync body: any JSON is either refused with a
// 400 or read whole, and reading the checked rows never fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "routes/todo_rows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using nlohmann::json;
    namespace rows = qserver::todo_rows;
    const json body =
        json::parse(reinterpret_cast<const char *>(data), reinterpret_cast<const char *>(data) + size, nullptr, false);
    if (body.is_discarded()) return 0;
    try {
        rows::checkSyncBody(body);
    } catch (const qserver::ApiError &e) {
        if (e.status != 400) std::abort();
        return 0;
    }
    // What the route reads once the body passed.
    for (const auto &row : rows::listField(body, "upserts", rows::kMaxBatchTodos)) {
        if (!rows::isId(rows::idOf(row, "todo_ugid"))) std::abort();
        (void)rows::integerOf(row, "sort_order");
        (void)rows::integerOf(row, "client_updated_at_ms");
        if (rows::utf16Length(row.at("title").get<std::string>()) > 500) std::abort();
    }
    for (const auto &row : rows::listField(body, "lists", rows::kMaxBatchLists)) {
        (void)rows::idOf(row, "list_ugid");
        (void)rows::integerOf(row, "sort_order");
    }
    return 0;
}
