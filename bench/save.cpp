// SaveData() + LoadData() of a full record (every achievement, sixty rare characters). Target:
// under 5 ms together, fsync included.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/save/GameDataManager.h"

namespace {

// Both the record that is saved and the one it is compared with come from here, so it must give
// the same values on each call.
GameData FullRecord() {
  GameData d;
  d.unlockStage = 21;
  d.playingStage = 20;
  d.memory = 1111111111;
  // Sixty distinct characters, each one UTF-16 unit, as the dictionary holds at most.
  for (char32_t c = U'\u9F8D'; d.list_SPZWords.size() < 60; ++c) {
    std::string w;
    // Encodes the character as three UTF-8 bytes: U+9F8D becomes E9 BE 8D. Sixty steps end at
    // U+9FC8, still within the three-byte range.
    w += static_cast<char>(0xE0 | (c >> 12));
    w += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    w += static_cast<char>(0x80 | (c & 0x3F));
    d.list_SPZWords.push_back(w);
  }
  for (int i = 0; i < 10; ++i)
    d.list_achievements.push_back({static_cast<std::uint8_t>(101 + i), 1111, static_cast<std::uint8_t>(i), 1011});
  return d;
}

void BM_SaveThenLoad(benchmark::State& state) {
  yl::Logger::SetQuiet(true);
  // The process id keeps two runs at the same time out of each other's files.
  auto dir = std::filesystem::temp_directory_path() / ("yl_bench_save_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  yl::Paths::persistentData = dir.string();
  auto* m = yl::GameObject::Create("dm")->AddComponent<GameDataManager>();
  m->gameDataEncryptKey = "yl-save-k3y-2o24";
  m->gameDataEncryptIV = "gd-iv-ink-brush!";
  m->NewGameData = FullRecord();
  m->SetID("yl123");
  GameData full = FullRecord();
  for (auto _ : state) {
    // The record is set again on each pass, so one pass does not feed the next. This copy and the
    // comparison after the load are inside the measured time.
    m->GameData = full;
    if (!m->SaveData() || !m->LoadData() || !(m->GameData == full)) state.SkipWithError("round trip failed");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveThenLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
