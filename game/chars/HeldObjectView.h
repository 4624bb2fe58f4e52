#pragma once
// Draws the world object a lifted glyph stands for while it is carried: in the scene canvas, after
// the strip, so the object in hand is above everything in the world and above the strip, and
// still under the global UI (panels, windows, fades). The world pass leaves it out meanwhile.
// One object is held at a time (one pointer drags a glyph).
#include "engine/ui/Graphic.h"
#include "game/chars/CharPanelHooks.h"

namespace yl {
class Renderer;
}

class HeldObjectView : public yl::Graphic {
 public:
  HeldObjectView() { raycastTarget = false; }

  static void Hold(CharHolder* obj);
  // Ends the hold of `obj` (of any object when null); the object goes back into the world pass.
  static void Release(CharHolder* obj = nullptr);
  static CharHolder* Held();

  void Draw(yl::UIDrawContext& ctx) override;
  // The driver asks for "holding": the held object's name, "-" for none.
  void DeclareFields(yl::Fields& f) override;
  bool IsRaycastLocationValid(yl::Vec2) const override { return false; }

 private:
  static std::vector<yl::Renderer*> RenderersOf(CharHolder* obj);
  static inline yl::Ref<CharHolder> held_;
};
