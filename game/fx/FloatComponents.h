/*
 * Declares components that each animate one property of their object and keep the running value as
 * a member. Those that implement IGameUpdateHandler register in Start and must unregister before
 * they go away. TransformFloat leaves its motion to tweens, so its fields are read when a float
 * starts and later changes wait for the next start.
 */
#pragma once
// Small animators that need no skeleton: texture scroll, looping float tweens, light flicker,
// picture rotation, constant spin and a drag-to-turn control.
#include <map>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Tween.h"
#include "engine/render/Light2D.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "game/core/MonoUpdateCenter.h"

class ScrollUV : public yl::Component, public IGameUpdateHandler {
 public:
  // Texture offset added per second on each axis.
  float offXSpeed = 0.05f, offYSpeed = 0.04f;
  yl::MaterialPropertyBlock block;
  yl::Ref<yl::Renderer> rend;
  float offx = 0, offy = 0;

  void OnUpdate(float deltaTime) override;
  void DeclareFields(yl::Fields& f) override;
  void Start() override;
  void OnDisable() override { UnRegisterUpdate(); }
};

class TransformFloat : public yl::Component {
 public:
  enum class MoveType { T_Transform = 0, T_RectTransform = 1, ShaderOffset = 2 };
  MoveType transformType = MoveType::T_Transform;
  yl::Ease easeType = yl::Ease::Linear;
  bool isAutoPlay = true;
  int loopCount = -1;
  yl::LoopType loopType = yl::LoopType::Yoyo;
  float duration = 0.5f;
  // Applied to moves of the transform only; the material offset tweens start without it.
  float delay = 0;
  yl::Vec3 targetPos;
  // A zero component in targetMatOffset leaves that axis out of the animation.
  yl::Vec2 baseMatOffset, targetMatOffset;

  bool IsNotShaderOffset() const { return transformType != MoveType::ShaderOffset; }
  void StartFloat();
  void KillFloat();
  // Replaces the running move with one towards the present local position plus offset. In
  // ShaderOffset mode it starts no new tween.
  void StartFloatBlend(yl::Vec3 offset);

  void DeclareFields(yl::Fields& f) override;
  void Start() override;
  void OnDestroy() override { KillFloat(); }
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  void StartMove();
};

class LightFloat : public yl::Component, public IGameUpdateHandler {
 public:
  yl::Ref<yl::Light2D> taragetLight;
  bool isRandomPos = false;
  float randomOffsetLength = 0;
  bool isRandoxstensity = false;
  // Lower bound in x, upper bound in y; randomOutside is laid out the same way.
  yl::Vec2 randoxstensity{0, 1};
  // Added once per update regardless of frame time, and its sign changes at each bound.
  float instensityChangeSpeed = 0.05f;
  bool isRandomOutside = false;
  yl::Vec2 randomOutside{1, 2};
  float OutsideChangeSpeed = 0.05f;
  yl::Vec3 basePos;

  // Moves the centre of the position jitter. Start overwrites basePos with the object's local
  // position, so a call made before it is lost.
  void ResetBasePos(yl::Vec3 localPos) { basePos = localPos; }
  void OnUpdate(float deltaTime) override;
  void DeclareFields(yl::Fields& f) override;
  void Start() override;
  void OnDestroy() override { UnRegisterUpdate(); }
};

class MiscRotate : public yl::Component {
 public:
  float rorateSpeed = 1;
  yl::Ref<yl::Renderer> rend;
  yl::Ref<yl::Image> image;
  float rorateAmount = 0;

  void ChangeRotate(float v);
  void DeclareFields(yl::Fields& f) override;
  void Start() override;
  void Update() override;

 private:
  // Taken once in Start; a material swapped in later is not picked up.
  yl::MaterialPtr mat_;
};

class AudoRotate : public yl::Component {
 public:
  enum class RotateDir { X = 0, Y = 1, Z = 2 };
  RotateDir rotateDir = RotateDir::Z;
  // Degrees per second around the chosen axis.
  float rotateSpeed = 10;
  const std::map<RotateDir, yl::Vec3> axes{{RotateDir::X, {1, 0, 0}}, {RotateDir::Y, {0, 1, 0}}, {RotateDir::Z, {0, 0, 1}}};

  void Update() override;
  void DeclareFields(yl::Fields& f) override;
};

// Turns the object about its up axis by the angle the pointer sweeps around it while held.
class ValueController : public yl::Component {
 public:
  // The last sampled unit direction; the zero vector marks that no drag is under way.
  yl::Vec3 oldVector3;
  // Running sum of the signed angles in degrees: 90 one way and 30 back leave 60 in size. Release
  // does not reset it.
  float outAngle = 0;

  // One drag sample: the pointer's direction from the object in the ground plane (x, z).
  void Sweep(yl::Vec3 dir);
  void Release() { oldVector3 = {}; }
  void Update() override;
};
