/*
 * Converts library entries and the whole table to and from JSON, with the member names as keys;
 * the table reader builds its entries one by one through the WordInfo reader.
 */
#include "game/chars/WordInfo.h"

#include "game/core/JsonObjectUtility.h"

void to_json(nlohmann::json& j, const WordInfo& w) {
  j = nlohmann::json{{"Name", w.Name},   {"Comp1", w.Comp1},           {"Comp2", w.Comp2},
                     {"IsSPZ", w.IsSPZ}, {"PY", w.PY},                 {"SY", w.SY},
                     {"IsCompose2", w.IsCompose2}, {"Comp3", w.Comp3}, {"Comp4", w.Comp4}};
}

void from_json(const nlohmann::json& j, WordInfo& w) {
  JsonField(j, "Name", w.Name);
  JsonField(j, "Comp1", w.Comp1);
  JsonField(j, "Comp2", w.Comp2);
  JsonField(j, "IsSPZ", w.IsSPZ);
  JsonField(j, "PY", w.PY);
  JsonField(j, "SY", w.SY);
  JsonField(j, "IsCompose2", w.IsCompose2);
  JsonField(j, "Comp3", w.Comp3);
  JsonField(j, "Comp4", w.Comp4);
}

void to_json(nlohmann::json& j, const WordList& l) { j = nlohmann::json{{"listWordInfos", l.listWordInfos}}; }

void from_json(const nlohmann::json& j, WordList& l) {
  if (!j.is_object()) throw nlohmann::json::type_error::create(302, "expected a JSON object", &j);
  auto it = j.find("listWordInfos");
  // A missing or null list leaves l as it was; another type throws before the old entries are
  // cleared.
  if (it == j.end() || it->is_null()) return;
  if (!it->is_array()) throw nlohmann::json::type_error::create(302, "\"listWordInfos\" is not an array", &j);
  l.listWordInfos.clear();
  l.listWordInfos.reserve(it->size());
  for (const auto& e : *it) {
    // A fresh entry per element, so a key absent here falls back to its default and not to the
    // previous entry's value.
    WordInfo w;
    from_json(e, w);
    l.listWordInfos.push_back(std::move(w));
  }
}
