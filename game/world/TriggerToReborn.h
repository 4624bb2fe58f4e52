#pragma once
// The fall-out zone below a level: whatever falls in is put back above the return point and falls
// into the level again; the hero's falls count towards the falling achievement.
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Physics2D.h"

class TriggerToReborn : public yl::Component, public yl::ICollisionHandler2D {
 public:
  static constexpr int kFallAchievement = 105;
  // The height objects are put back at.
  static constexpr float kBackY = 8;

  yl::Ref<yl::Transform> backPos;
  bool isIgnorePlayerAchienement = false;
  std::vector<yl::Ref<yl::GameObject>> ignoreGos;

  void OnTriggerEnter2D(yl::Collider2D* other) override;
  void DeclareFields(yl::Fields& f) override;
};
