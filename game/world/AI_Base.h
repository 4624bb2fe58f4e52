/*
 * Declares a shared base and three behaviours built on it. The base ties registration for updates
 * to the component's life: Start calls the virtual OnStart, which registers, and OnDestroy
 * unregisters. A subclass that overrides OnStart has to register itself, or its OnUpdate is not
 * run, and one that overrides ReadSettings has to call the base version to have isPlay read.
 */
#pragma once
// Creature behaviours run every frame through the update center and pause while the player
// holds or drags their object. AIRandomPosition wanders inside a ring or a rectangle,
// AI_lv_ma switches between two idle animations, AI_Pig ambles back and forth in a range.
#include <map>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/MonoUpdateCenter.h"

class AI_Base : public yl::Component, public IGameUpdateHandler {
 public:
  yl::Event<> OnCharToObjectEvent;
  bool isPlay = true;

  virtual void Play() { isPlay = true; }
  virtual void Stop() { isPlay = false; }
  // The creature was taken as a character and put back into the world.
  void CharToObject() { OnCharToObjectEvent.Invoke(); }
  void OnUpdate(float /*deltaTime*/) override {}

  void Start() override { OnStart(); }
  void OnDestroy() override { UnRegisterUpdate(); }
  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 protected:
  virtual void OnStart() { RegisterUpdate(); }
};

class AIRandomPosition : public AI_Base {
 public:
  enum class RendererType { SpriteRenderer = 0, SkelRenderer = 1 };
  enum class RandomPosType { Cirle = 0, Rectangle = 1 };
  enum class MoveType { Liner = 0, Beizer = 1 };
  enum class LookAxisType { X = 0, Y = 1, Z = 2 };

  yl::Event<> OnRandowmNewPosEvnet;
  yl::Event<> OnMoveEndTargetEvnet;

  // Scene settings.
  RendererType rendererType = RendererType::SpriteRenderer;
  RandomPosType randomPosType = RandomPosType::Cirle;
  MoveType moveType = MoveType::Liner;
  LookAxisType lookAtType = LookAxisType::Y;
  float bezierSpeed = 5;
  float linerSpeed = 10;
  float insideRadius = 1, outsideRadius = 2;
  // Full sides of the rectangle, centred on basePos: a width of 5 reaches 2.5 to either side.
  float width = 5, height = 5;
  float bezierUpOffY = 1;
  bool lookAtTarget = true;
  bool autoFlip = false;
  bool isBasePoseRight = true;
  bool isEndPosRandomNewPos = false;
  float delayRandomPos = 0;
  // Shortest and longest time between goals in seconds, used while isEndPosRandomNewPos is false.
  // Otherwise delayRandomPos counts from the arrival.
  yl::Vec2 randomInterverTimerV2{1, 3};
  bool isDebugLine = true;

  // Running state.
  yl::Vec3 basePos;
  // Shared by both modes: it counts towards interverTimer, or towards delayRandomPos once the goal
  // is reached.
  float timer = 0;
  yl::Vec3 newpos;
  float interverTimer = 0;
  yl::Vec2 bezierCenterPos;
  float bezierOffvalue = 0;
  // Where the current path began. The curve is computed from this fixed point, not from the moving
  // position.
  yl::Vec3 tempCurrTransPos;
  yl::Ref<yl::SpriteRenderer> spriteRenderer;
  yl::Ref<yl::SkeletonAnimation> skeletonAnimation;
  // Holds insideRadius squared, despite its name, for comparison with squared lengths.
  float sqrInsideDiameter = 1;
  bool isMoveEndTarget = false;

  bool IsEndPosFalse() const { return !isEndPosRandomNewPos; }
  void RandowmNewPos();
  void ResetNewPos();
  void OnUpdate(float deltaTime) override;
  void ReadSettings(yl::SettingsReader& r) override;

 protected:
  void OnStart() override;

 private:
  yl::Subscription backSub_;
};

class AI_lv_ma : public AI_Base {
 public:
  yl::Ref<yl::SkeletonAnimation> skelAnimation;
  yl::Vec2 durantionV2{3.5f, 5};
  float timer = 0;
  float duration = 0;

  void RandomNewAnimation();
  void OnUpdate(float deltaTime) override;
  void ReadSettings(yl::SettingsReader& r) override;

 protected:
  void OnStart() override;
};

class AI_Pig : public AI_Base {
 public:
  yl::Ref<yl::SkeletonAnimation> skelAnimation;
  bool isOutAreaToIdle = true;
  // Left and right limits as world x positions, not as offsets from where the pig starts.
  yl::Vec2 areaV2{3, 6};
  yl::Vec2 randomDelayAnima{3, 6};
  float walkSpeed = 0.004f;
  float runSpeed = 0.01f;
  float duration = 0, timer = 0;
  // The names go to the skeleton as they are, and OnUpdate compares with "idel" too, so that
  // spelling has to change in both places or in neither.
  const std::map<int, std::string> dictSkelName{{0, "idel"}, {1, "run"}, {2, "walk"}};
  std::map<int, float> dictMoveSpeed;
  int forward = 1;
  int skelIndex = 0;

  void RandomNewAnimation();
  void Play() override { AI_Base::Play(); }
  void Stop() override { AI_Base::Stop(); }
  void OnUpdate(float deltaTime) override;
  void ReadSettings(yl::SettingsReader& r) override;

 protected:
  void OnStart() override;

 private:
  // The last animation asked for, so that OnUpdate sets the idle one once and not in every frame.
  std::string current_;
};
