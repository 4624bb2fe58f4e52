/*
 * Translates the game's layer enum into engine layer numbers and masks. The first lookup fills
 * both tables in one go, later ones read the cache, and one mutex covers filling and reading.
 */
#include "game/core/TagLayerPrefs.h"

#include <mutex>

#include "engine/core/Registry.h"

namespace {
std::mutex gMu;
bool gFilled = false;
std::map<LayerEnums, int> gIndex, gMask;

// The caller must hold gMu.
void Fill() {
  gIndex.clear();
  gMask.clear();
  // The bound is the last enumerator; a layer added after it needs the bound moved, or it is never
  // looked up.
  for (int i = 0; i <= static_cast<int>(LayerEnums::OnlyGo2Ground); ++i) {
    auto e = static_cast<LayerEnums>(i);
    int idx = yl::Layers::NameToLayer(LayerName(e));
    gIndex[e] = idx;
    // Index 8 gives mask 256. The unsigned shift also covers index 31.
    gMask[e] = idx >= 0 && idx < 32 ? static_cast<int>(1u << idx) : 0;
  }
  gFilled = true;
}
}  // namespace

const char* LayerName(LayerEnums layer) {
  switch (layer) {
    case LayerEnums::Default: return "Default";
    case LayerEnums::InteractGo: return "InteractGo";
    case LayerEnums::Player: return "Player";
    case LayerEnums::Ground: return "Ground";
    case LayerEnums::Obstacle: return "Obstacle";
    case LayerEnums::CharArea: return "CharArea";
    case LayerEnums::Misc_Water: return "Misc_Water";
    case LayerEnums::IgnoreAll: return "IgnoreAll";
    case LayerEnums::OnlyGo2Ground: return "OnlyGo2Ground";
  }
  return "Default";
}

int Layers::LayerIndexValue(LayerEnums layerName) {
  std::lock_guard lk(gMu);
  if (!gFilled) Fill();
  return gIndex[layerName];
}

int Layers::LayerMaskValue(LayerEnums layerName) {
  std::lock_guard lk(gMu);
  if (!gFilled) Fill();
  return gMask[layerName];
}

void Layers::Refresh() {
  std::lock_guard lk(gMu);
  Fill();
}
