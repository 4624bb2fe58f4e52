#pragma once
// Pieces that stand in for a whole that breaks: they take its place (wherever it came to rest),
// the whole goes, every sprite below the pieces fades over a time of its own, and the pieces are
// destroyed a little later.
//   {"type": "Crumble", "replaces": "stone", "fadeTime": [1, 1.5], "destroyAfter": 2}
// Action "Crumble" (once).
#include "engine/core/BindableEvent.h"
#include "engine/core/Tween.h"
#include "engine/driver/Driver.h"

class Crumble : public yl::Component {
 public:
  yl::Ref<yl::GameObject> replaces;  // switched off; its x and y are taken
  yl::Vec2 fadeTime{1, 1.5f};        // each sprite's fade, drawn from this range
  yl::Ease fadeEase = yl::Ease::Linear;
  float destroyAfter = 2;
  yl::BindableEvent onCrumble;

  void DoCrumble();
  bool Crumbled() const { return crumbled_; }

  void DeclareFields(yl::Fields& f) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  bool crumbled_ = false;
};
