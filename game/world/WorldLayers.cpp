// The game's physics layers in the project's layer table. Scene files name layers, so the names
// must be known before the first scene loads; slots the engine already uses keep their names.
#include "engine/core/Registry.h"
#include "game/core/TagLayerPrefs.h"

// The game side reads the table lazily (TagLayerPrefs), after every static initialiser ran.

namespace {
bool NameGameLayers() {
  for (int i = 0; i <= static_cast<int>(LayerEnums::OnlyGo2Ground); ++i) {
    const char* name = LayerName(static_cast<LayerEnums>(i));
    if (yl::Layers::NameToLayer(name) >= 0) continue;
    int slot = i;
    if (!yl::Layers::LayerToName(slot).empty()) {
      // Taken (the engine's "UI"): the first free slot above the game's own.
      for (slot = 9; slot < 32 && !yl::Layers::LayerToName(slot).empty(); ++slot) {
      }
      if (slot >= 32) continue;
    }
    yl::Layers::SetName(slot, name);
  }

  return true;
}
const bool kNamed = NameGameLayers();
}  // namespace
