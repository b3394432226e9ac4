#pragma once

// How the todo routes read a request: every field of every row checked
// before anything is written. No store or connection here, so the fuzz
// targets can feed them.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "router.h"

namespace qserver::todo_rows {

inline constexpr std::size_t kMaxBatchTodos = 500;
inline constexpr std::size_t kMaxBatchLists = 100;

bool isId(const std::string &text);
ApiError invalid(const std::string &field);
// Length as the app's editors count it (UTF-16 units).
std::size_t utf16Length(const std::string &text);
// The array member `key`, empty when absent; 400 when not an array or longer than `cap`.
const nlohmann::json &listField(const nlohmann::json &body, const char *key, std::size_t cap);
// A whole sync body: known members only, each row with known fields of the
// right kinds within the editors' lengths, the ids well formed; else 400.
void checkSyncBody(const nlohmann::json &body);
// The checked row's id.
std::string idOf(const nlohmann::json &row, const char *key);
// A number member as an integer, 0 when absent or not a number.
std::int64_t integerOf(const nlohmann::json &row, const char *key);

}  // namespace qserver::todo_rows
