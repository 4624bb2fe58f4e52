#include "game/dialogue/HeroLink.h"

#include "engine/core/Scene.h"
#include "game/ui/HeroHold.h"
#include "game/world/PlayerCtrl.h"

void HoldHero(bool stop) {
  if (HeroHold::IsBound()) {
    stop ? HeroHold::ForceStop() : HeroHold::ResumeMove();
    return;
  }
  if (auto* p = yl::FindObjectOfType<PlayerCtrl>()) stop ? p->ForceStop() : p->ResumeMove();
}
