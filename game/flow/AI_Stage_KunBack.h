#pragma once
// The great fish behind the stage list: it crosses the background slowly from one side to the
// other, nearer (bigger, faster, clearer) or farther, waits a few seconds and crosses back.
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/driver/Driver.h"

class AI_Stage_KunBack : public yl::Component, public yl::IDriverQueryable {
 public:
  yl::Ref<yl::Transform> leftUp, leftButtom, rightUp, rightButtom;
  float duration = 14;
  yl::Ref<yl::SkeletonAnimation> skel;
  yl::Vec2 skelTimeScale{0.25f, 0.5f};
  yl::Vec2 skelAlpha{0.15f, 0.3f};

  bool isRight = false;
  yl::Ref<yl::Transform> targetPos, currentPos;
  yl::Ease moveEase = yl::Ease::Linear;
  float skelTimeScaleRate = 0, skelAlphaRate = 0;

  // One crossing from the random numbers p and q (each in [0, 1)).
  void Cross(float p, float q);
  bool Moving() const { return moving_; }

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void Arrived();
  bool moving_ = false;
  yl::TimerHandle wait_;
};
