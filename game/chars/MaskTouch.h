#pragma once
// A short-lived input blocker over the strip: an invisible full-size graphic that swallows
// pointer hits for a moment (after a tap, during a split), then lets them through again.
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "game/core/MonoUpdateCenter.h"

class MaskTouch : public yl::Component, public IGameUpdateHandler {
 public:
  yl::Ref<yl::Graphic> graphic;
  float maskTimer = 0.2f;
  float timer = 0;

  bool RayCastTarget() const { return graphic && graphic->raycastTarget; }
  // Turning it on starts the count from 0.
  void SetRayCastTarget(bool on);
  // Blocks for t seconds from now.
  void StartBlock(float t);

  void OnUpdate(float deltaTime) override;
  void Awake() override;
  void OnDestroy() override;
  void ReadSettings(yl::SettingsReader& r) override;
};

// Marks an allowed area in the world for putting a character's object back. No fields.
class CharAreaSetting : public yl::Component {};
