/*
 * Renders the glyphs of all text components whenever a scene loads, through one subscription that
 * repeated install calls leave as it is.
 */
#include "engine/text/GlyphPrewarm.h"

#include "engine/core/Scene.h"

namespace yl {

void PrewarmSceneGlyphs() {
  for (Component* c : FindObjectsOfType<Component>(true))
    if (auto* g = dynamic_cast<GlyphSource*>(c)) g->PrewarmGlyphs();
}

void InstallGlyphPrewarm() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  World::Get().sceneLoaded.Subscribe([](const std::string&) { PrewarmSceneGlyphs(); });
}

}  // namespace yl
