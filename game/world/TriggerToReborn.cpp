/*
 * Lifts whatever enters the zone to a fixed height, and for the hero also clears the z rotation
 * and reports one more step of an achievement, unless that is switched off or already unlocked.
 */
#include "game/world/TriggerToReborn.h"

#include <fmt/format.h>

#include "engine/core/Registry.h"
#include "engine/physics/Collider2D.h"
#include "game/core/LLog.h"
#include "game/handbook/UI_Handbook_Achievement.h"
#include "game/world/PlayerCtrl.h"

YL_REGISTER_COMPONENT(TriggerToReborn);

void TriggerToReborn::DeclareFields(yl::Fields& f) {
  f.Ref("backPos", backPos)
      .Value("isIgnorePlayerAchienement", isIgnorePlayerAchienement)
      .Refs("ignoreGos", ignoreGos);
}

void TriggerToReborn::OnTriggerEnter2D(yl::Collider2D* other) {
  if (!other) return;
  yl::GameObject* go = other->gameObject();
  for (auto& g : ignoreGos)
    if (g.Get() == go) return;
  yl::Transform* t = other->transform();
  // Without a return point the object keeps its own x.
  float x = backPos ? backPos->position().x : t->position().x;
  t->SetPosition({x, kBackY, 0});
  if (!go->GetComponent<PlayerCtrl>()) return;
  yl::Vec3 e = t->localEulerAngles();
  t->SetLocalEulerAngles({e.x, e.y, 0});
  if (isIgnorePlayerAchienement || Achievements::IsUnlock(kFallAchievement)) return;
  // Report takes the new total, not a step: a stored 4 is reported as 5.
  int p = Achievements::Progress(kFallAchievement);
  LLog::Log(fmt::format("[玩家掉落成就]:{0}", p + 1));
  Achievements::Report(kFallAchievement, p + 1);
}
