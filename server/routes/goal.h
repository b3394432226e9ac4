#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace qserver {

struct Services;

// The daily goal's side of the other areas: an answer recorded now, and the
// days of uploaded focus sessions, may reach a day's goal.
void noteGoalAnswer(Services &services, const std::string &account);
void settleGoalDay(Services &services, const std::string &account, const std::string &localDate);
// Seeds an account's goals ({"goals","source"}) and its days ([{"date","reached"}]).
void seedGoal(Services &services, const std::string &account, const nlohmann::json &goal, const nlohmann::json &days);

}  // namespace qserver
