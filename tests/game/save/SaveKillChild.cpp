// Saves records n, n+1, n+2... in a loop until killed. Every field of record k is derived from k,
// so a reader can tell a whole record from a torn one.
//   save_kill_child <save folder> <first n>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/save/GameDataManager.h"
#include "tests/game/save/SaveFixture.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  yl::Logger::SetQuiet(true);
  yl::Paths::persistentData = argv[1];
  auto* m = yl::GameObject::Create("dm")->AddComponent<GameDataManager>();
  ConfigureSaveManager(*m);
  m->SetID("yl123");
  // Tell the parent the save loop starts now, so its kill lands inside the loop.
  std::fputs("r", stdout);
  std::fflush(stdout);
  for (long k = std::atol(argv[2]);; ++k) {
    m->GameData = RecordFor(static_cast<int>(k));
    if (!m->SaveData()) return 3;
  }
}
