/*
 * Loads the fuzz input as scene text into the shared world, which is reset before the next input
 * arrives.
 */
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "fuzz/FuzzKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuiet();
  auto& world = yl::World::Get();
  std::string text(reinterpret_cast<const char*>(data), size);
  yl::SceneLoader::LoadText(text, world.ActiveScene(), "fuzz");
  world.Reset();
  return 0;
}
