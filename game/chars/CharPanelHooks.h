#pragma once
// What the character panel needs from the rest of the game, kept as small seams so the panel can
// be built and played before the world objects, the hero and the handbook exist:
//   - CharHolder: a world object that holds a character (the interactable objects derive from it);
//   - ICharPanelHero: the hero, frozen while the centre is open;
//   - CharPanelServices: the dictionary of rare characters and the reward effect, which the
//     handbook and the scene services install when they start.
#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/chars/WordInfo.h"

class SingleCharController;

class CharHolder : public yl::Component {
 public:
  // Its character (the library's Name); may be empty.
  std::string charStr;
  // Shown in the world. A taken object is hidden while its glyph is in the strip.
  bool IsActive = true;
  // The glyph of its character while in the strip; empty once that glyph is destroyed.
  yl::Ref<SingleCharController> linkSingleChar;

  virtual void Show(bool isRigidSimulated) = 0;
  virtual void Hide(float duration) = 0;
  // Called by the linked glyph while it is dragged out of the strip.
  virtual void OnBeginDragFromUI() {}
  virtual void OnDragFromUI(yl::Vec3 worldPos) { transform()->SetPosition({worldPos.x, worldPos.y, 0}); }
  // Over one of its allowed areas (no areas: anywhere).
  virtual bool IsOnCheckArea() { return true; }
  virtual void OnEndDragFromUI() {}
  // Its glyph was consumed by a drop target.
  virtual void OnDropFromUI() {}
};

class ICharPanelHero {
 public:
  virtual ~ICharPanelHero() = default;
  // Not moving and not allowed to move / allowed again.
  virtual void ForceStop() = 0;
  virtual void ResumeMove() = 0;
};

struct CharPanelServices {
  // The handbook's recorder: true when there was nothing to record (not rare, or already
  // recorded), false when the character has just been recorded. Until the handbook installs its
  // own, RecordRareChar below keeps the save record's list.
  static inline std::function<bool(const WordInfo&)> addToDictionaryIfSPZ;
  // The scene's flying reward effect from a world position over a duration.
  static inline std::function<void(yl::Vec3 base, float duration)> createFXEffect;

  static bool AddToDictionaryIfSPZ(const WordInfo& w);
  // Appends a rare character to list_SPZWords of the live save record once and saves.
  static bool RecordRareChar(const WordInfo& w);
  static void CreateFXEffect(yl::Vec3 base, float duration);

  // The scene's hero, if any component in the loaded scenes is one.
  static ICharPanelHero* Hero();
  // A screen point (top-left pixels) in the world plane z = 0 through the main camera.
  static bool GetCurrentWorldPos(yl::Vec2 screen, yl::Vec3& world);
};
