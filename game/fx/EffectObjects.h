#pragma once
// Ready-made effect objects: a fire that lights up and dies down, a hint bubble, a dripping
// water drop, the end of the flying reward, the long-press progress effect, a tap ripple and a
// shine sweep.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Event.h"
#include "engine/core/Tween.h"
#include "engine/driver/Driver.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Light2D.h"
#include "engine/render/Particles.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/EventData.h"
#include "game/core/MonoUpdateCenter.h"
#include "game/fx/RendererGroups.h"
#include "game/fx/SpriteAnimation.h"

class LightFloat;

class MiscFire : public yl::Component {
 public:
  yl::Ref<yl::SkeletonAnimation> skelRenderer;
  yl::Ref<yl::Light2D> light;
  yl::Ref<LightFloat> lightFloat;

  void Show(float duration, float lightIntensity);
  void Hide(float duration, float lightIntensity);
  void Hide() { Hide(0.2f, 0.f); }

  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
};

class MiscTip : public yl::Component, public yl::IPointerClickHandler, public yl::IDriverQueryable {
 public:
  // Shown (raised by ShowTip) and hidden (raised once the bubble is gone, before a destroy).
  yl::Event<> OnShowTipEvent, OnHideTipEvent;
  yl::Ref<SpriteRendererGroup> tipSR;
  bool canClickTip = true;
  bool IsShow = false;
  float targetScale = 1;
  bool isFloat = true;
  yl::Vec3 floatTargetPos;
  float floatDuration = 1;

  void ShowTip();
  void HideTip(bool toDestory = false);
  // A tap on the tip object.
  void OnTap();
  void OnPointerClick(yl::PointerEventData&) override { OnTap(); }

  void ReadSettings(yl::SettingsReader& r) override;
  void Start() override;
  void OnDestroy() override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  // IsShow, visible (the bubble is active).
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void KillPop();
  yl::TweenPtr float_;
  // The running show or hide: a new one replaces it, so a hide still fading out cannot switch
  // off a bubble shown again meanwhile.
  yl::TweenPtr popScale_, popColor_;
};

class WaterDrop : public yl::Component, public IGameUpdateHandler, public yl::ICollisionHandler2D {
 public:
  float intervelTimer = 0.15f;
  yl::Vec2 startDelay{0, 1};
  yl::Vec2 randomLoopDealy{1, 2};
  float downSpeed = 10;
  yl::Ref<yl::AudioSource> audioSource;
  std::vector<std::shared_ptr<yl::AudioClip>> clips;
  yl::Ref<yl::SpriteRenderer> spriteRenderer;
  yl::Ref<yl::Rigidbody2D> rigidbody2d;
  std::vector<yl::Sprite> dropStartSps, dropIngSps, dropEndSps;

  enum class Phase { Start, Falling, End };
  Phase phase = Phase::Start;
  bool isPlay = false;
  float timer = 0;
  bool isDropEnd = false;
  float dropTimer = 0;
  yl::Vec3 basePos;
  int index = 0;

  void OnUpdate(float deltaTime) override;
  void OnTriggerEnter2D(yl::Collider2D* other) override;
  void ReadSettings(yl::SettingsReader& r) override;
  void Start() override;
  void OnDestroy() override { UnRegisterUpdate(); }

 private:
  const std::vector<yl::Sprite>& Frames() const;
  void Begin();
  void ShowFrame();
  yl::TweenPtr fade_;
};

class FX_Award : public yl::Component {
 public:
  yl::Ref<yl::SkeletonAnimation> meshRenderer;
  std::vector<yl::Ref<yl::ParticleSystem>> particles;

  // Stops the particles, fades out over 0.5 s and destroys the object.
  void Destory();
  void ReadSettings(yl::SettingsReader& r) override;
  void Awake() override;
};

class FX_PickUp : public yl::Component {
 public:
  yl::Ref<SpriteAnimation> spriteAnimation;
  yl::Ref<yl::SpriteRenderer> spriteRenderer;
  bool IsPlaying = false;

  void Play();
  void Stop();
  void SetPos(yl::Vec3 p) { transform()->SetPosition(p); }

  void ReadSettings(yl::SettingsReader& r) override;
  void Awake() override;
};

class FX_ScreenTouch : public yl::Component {
 public:
  std::string tapTemplate;  // template name of the ripple
  yl::Vec2 downPos;
  // Squared pixels a tap may move and still count as one.
  static constexpr float kMaxSqrMove = 80;

  // The ripple decision, for one press and release.
  static bool IsTap(yl::Vec2 down, yl::Vec2 up) { return (up - down).SqrLength() < kMaxSqrMove; }
  void Update() override;
  void ReadSettings(yl::SettingsReader& r) override;
};

class FX_SpriteEffect : public yl::Component {
 public:
  yl::Ref<yl::SpriteRenderer> sr;
  yl::TweenPtr DoShine(float duration);
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
};
