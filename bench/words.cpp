// Character library look-ups over the cooked table: the fusion scan (once per drop on the panel's
// centre) and the keyed look-up by name.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/AssetPackage.h"
#include "engine/core/Log.h"
#include "game/chars/WordLibraryManager.h"
#include "game/core/JsonObjectUtility.h"

namespace {

// Searches the whole scene tree for objects of type ABManager, however deep they sit, and returns
// the key of the last one visited.
std::string BootSceneKey() {
  std::ifstream in(std::string(YENLO_SOURCE_DIR) + "/content/scenes/00_1GameInit.json");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string key;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
    if (j.is_object()) {
      if (j.value("type", "") == "ABManager") key = j.value("abEncryptKey", "");
      for (auto& [k, v] : j.items()) walk(v);
    } else if (j.is_array()) {
      for (auto& v : j) walk(v);
    }
  };
  // A missing file leaves the text empty, and parsing that throws. The error is swallowed and
  // whatever key was found so far is returned.
  try {
    walk(nlohmann::json::parse(ss.str()));
  } catch (const std::exception&) {
  }
  return key;
}

// The cooked table, or a made-up one of the same size when this build has not cooked yet.
WordList LoadTable() {
  std::string path = std::string(YENLO_DATA_DIR) + "/assetbundle/word";
  if (std::filesystem::exists(path))
    if (auto pkg = yl::AssetPackage::Open(path, BootSceneKey()))
      if (auto text = pkg->ReadText("WordAll")) return JsonObjectUtility::FormJson<WordList>(*text);
  // Reached when the package is absent, does not open or has no such text. From the third entry
  // on, each word is made of the two before it, as w5 is of w4 and w3, which gives 268 recipes.
  WordList list;
  for (int i = 0; i < 270; ++i) {
    WordInfo w;
    w.Name = "w" + std::to_string(i);
    if (i >= 2) {
      w.Comp1 = "w" + std::to_string(i - 1);
      w.Comp2 = "w" + std::to_string(i - 2);
    }
    list.listWordInfos.push_back(w);
  }
  return list;
}

struct Library {
  WordLibraryManager lib;
  std::vector<std::pair<std::string, std::string>> recipes;  // each given in reverse order
  std::vector<std::string> names;
  Library() {
    yl::Logger::SetQuiet(true);
    lib.SetWordInfos(LoadTable());
    for (const WordInfo& w : lib.WordInfos().listWordInfos) {
      names.push_back(w.Name);
      // The parts are swapped so that the look-up is asked for them in the opposite order to the
      // table's.
      if (!w.Comp1.empty() && !w.Comp2.empty()) recipes.emplace_back(w.Comp2, w.Comp1);
      // A word with a second way to be made adds a second recipe, so there can be more recipes
      // than words.
      if (w.IsCompose2 && !w.Comp3.empty() && !w.Comp4.empty()) recipes.emplace_back(w.Comp4, w.Comp3);
    }
  }
};

// Built on first use and shared. The benchmarks call it before their loops, so loading the table
// is not timed.
Library& Lib() {
  static Library l;
  return l;
}

void BM_FuseEveryRecipe(benchmark::State& state) {
  auto& L = Lib();
  size_t i = 0;
  for (auto _ : state) {
    // Goes round the recipes so that matches early and late in the table weigh alike. The table
    // must hold at least one recipe, as the index is taken modulo their count.
    auto& [a, b] = L.recipes[i++ % L.recipes.size()];
    benchmark::DoNotOptimize(L.lib.GetFuseWordInfo(a, b));
  }
  state.counters["entries"] = double(L.names.size());
}
BENCHMARK(BM_FuseEveryRecipe)->Unit(benchmark::kMicrosecond);

// No recipe matches: the whole table is walked.
void BM_FuseNoMatch(benchmark::State& state) {
  auto& L = Lib();
  for (auto _ : state) benchmark::DoNotOptimize(L.lib.GetFuseWordInfo(L.names.front(), "\xE9\xBE\x98"));
  state.counters["entries"] = double(L.names.size());
}
BENCHMARK(BM_FuseNoMatch)->Unit(benchmark::kMicrosecond);

void BM_GetWordInfo(benchmark::State& state) {
  auto& L = Lib();
  size_t i = 0;
  // Steps through the names in table order and starts over at the end, so the time is an average
  // over the whole table.
  for (auto _ : state) benchmark::DoNotOptimize(L.lib.GetWordInfo(L.names[i++ % L.names.size()]));
}
BENCHMARK(BM_GetWordInfo)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
