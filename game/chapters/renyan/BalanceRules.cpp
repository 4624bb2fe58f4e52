/*
 * Turns the record of solutions into JSON text and back, and gives a solution's weights one fixed
 * order for comparing.
 */
#include "game/chapters/renyan/BalanceRules.h"

#include <nlohmann/json.hpp>

namespace balance {

// Parsing throws nothing on malformed text; it returns false. A missing side counts as empty, but
// one bad entry clears the whole list, so the caller never gets half a record.
bool Record::Parse(const std::string& text, Record& out) {
  out.items.clear();
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("items") || !j["items"].is_array()) return false;
  auto ints = [](const nlohmann::json& a, std::vector<int>& v) {
    if (!a.is_array()) return false;
    for (auto& x : a) {
      if (!x.is_number_integer()) return false;
      v.push_back(x.get<int>());
    }
    return true;
  };
  for (auto& it : j["items"]) {
    Item i;
    if (!it.is_object() || !ints(it.value("right", nlohmann::json::array()), i.right) ||
        !ints(it.value("left", nlohmann::json::array()), i.left)) {
      out.items.clear();
      return false;
    }
    out.items.push_back(std::move(i));
  }
  return true;
}

std::string Record::Json() const {
  nlohmann::json items = nlohmann::json::array();
  for (auto& i : this->items) items.push_back({{"right", i.right}, {"left", i.left}});
  return nlohmann::json{{"items", items}}.dump();
}

// A start weight of 0 adds no entry. Weights {4, 2} with start 6 become {2, 4, 6}.
std::vector<int> Recorded(std::vector<int> weights, int startWeight) {
  if (startWeight != 0) weights.push_back(startWeight);
  std::sort(weights.begin(), weights.end());
  return weights;
}

}  // namespace balance
