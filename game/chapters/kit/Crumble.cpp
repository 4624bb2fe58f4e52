/*
 * Swaps a whole object for its pieces in one pass: move, hide the whole, show and fade the pieces,
 * run onCrumble, then destroy the pieces after a delay. The crumbled flag is set first, so
 * repeated calls, even from onCrumble, do nothing.
 */
#include "game/chapters/kit/Crumble.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "game/chapters/kit/SceneTweens.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/SpriteRenderer.h"

YL_REGISTER_COMPONENT(Crumble);

void Crumble::DoCrumble() {
  if (crumbled_) return;
  crumbled_ = true;
  if (yl::GameObject* whole = replaces.Get()) {
    yl::Vec3 at = whole->transform()->position(), was = transform()->position();
    transform()->SetPosition({at.x, at.y, was.z});
    whole->SetActive(false);
  }
  // Switched on after the move, so the pieces appear where the whole stood.
  gameObject()->SetActive(true);
  // Each sprite draws its own time. The default 1 to 1.5 seconds ends before destruction at 2;
  // longer fades need a longer destroyAfter or they are cut short.
  for (auto* sr : gameObject()->GetComponentsInChildren<yl::SpriteRenderer>(true))
    yl::RenderTweens::Fade(sr, 0, yl::Random::Range(fadeTime.x, fadeTime.y))->SetEase(fadeEase);
  onCrumble.InvokeWith({});
  yl::Ref<yl::GameObject> self(gameObject());
  yl::AttachTimer(this, destroyAfter, [self] {
    if (self) yl::Destroy(self.Get());
  });
}

void Crumble::DeclareFields(yl::Fields& f) {
  f.Ref("replaces", replaces)
      .Value("fadeTime", fadeTime)
      .Custom("fadeEase",
              [this](const yl::SettingsReader& r, const char* key) {
                kit::ReadEase(r, key, fadeEase, "Crumble " + name());
              })
      .Value("destroyAfter", destroyAfter)
      .Custom("onCrumble", [this](const yl::SettingsReader& r, const char* key) { onCrumble.Read(r, key); })
      .State("crumbled", crumbled_);
}

bool Crumble::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action != "Crumble") return false;
  DoCrumble();
  return true;
}

