#pragma once
// Names of physics layers, tags, sorting layers and stored preferences the game relies on.
#include <map>

enum class LayerEnums {
  Default = 0,
  InteractGo = 1,
  Player = 2,
  Ground = 3,
  Obstacle = 4,
  CharArea = 5,
  Misc_Water = 6,
  IgnoreAll = 7,
  OnlyGo2Ground = 8,
};
const char* LayerName(LayerEnums layer);

// Engine layer numbers and single-layer masks, looked up by name (project settings) on first use.
// A name the engine does not know gives index -1 and mask 0.
struct Layers {
  static int LayerIndexValue(LayerEnums layerName);
  static int LayerMaskValue(LayerEnums layerName);
  // Looks the names up again (after the project's layer table changed).
  static void Refresh();
};

struct Tags {
  static constexpr const char* Untagged = "Untagged";
  static constexpr const char* InterableObject = "InterableObj";
};

struct SortingLayers {
  static constexpr const char* Background = "Background";
  static constexpr const char* AI_NPC = "AI_NPC";
  static constexpr const char* SceneGo = "SceneGo";
  static constexpr const char* Player = "Player";
  static constexpr const char* OverPlayer = "OverPlayer";
};

struct Prefs {
  static constexpr const char* startpv = "startpv";
  static constexpr const char* Localizationlanguage = "Localizationlanguage";
};
