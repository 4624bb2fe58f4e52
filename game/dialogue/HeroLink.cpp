/*
 * Hooks bound in HeroHold win outright over the player controller; with neither a hook nor a
 * controller the call does nothing.
 */
#include "game/dialogue/HeroLink.h"

#include "engine/core/Scene.h"
#include "game/ui/HeroHold.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/SceneUniversalMgr.h"

void HoldHero(bool stop) {
  if (HeroHold::IsBound()) {
    stop ? HeroHold::ForceStop() : HeroHold::ResumeMove();
    return;
  }
  auto* s = SceneUniversalMgr::Ins();
  if (auto* p = s ? s->playerCtrl.Get() : nullptr) stop ? p->ForceStop() : p->ResumeMove();
}
