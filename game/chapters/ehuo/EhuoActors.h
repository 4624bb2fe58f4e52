#pragma once
// The moth chapter's actors: the time lapse that runs days and nights past the window while the
// cocoon ripens, the moth that hatches, perches and flies into the flame, and the shadow the
// fire casts of it on the raised screen.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/Event.h"
#include "engine/core/Tween.h"
#include "engine/render/Light2D.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/MonoUpdateCenter.h"
#include "game/ui/HermiteCurve.h"

class Interactable_Object;
class MiscFire;

// The lapse's numbers, kept together so the moon's last fade is one rule.
struct EhuoLapse {
  static constexpr float kTimeScale = 2;
  static constexpr int kDays = 10;
  static constexpr float kHalfDay = 1.5f;  // the sun's pass, then the moon's
  static constexpr float kFadeStep = 0.035f;
  static constexpr float kFirstFade = -0.1f;
  static float FadeAfter(int days, float start = kFirstFade) { return start + days * kFadeStep; }
};

class AI_Ehuo_DataTime : public yl::Component {
 public:
  yl::Ref<yl::SpriteRenderer> sun, moon, moonOnce;
  yl::Ref<yl::Light2D> light;
  HermiteCurve lightCurve;
  std::vector<yl::Ref<yl::Transform>> movePath;
  std::vector<yl::Vec3> wps, wpsonce;
  yl::Ref<yl::SpriteRenderer> moonOnceYun;
  float moonyunFadeAmount = EhuoLapse::kFirstFade;
  yl::Ref<yl::AudioSource> auidoXun;

  // Runs the days past; `callback` when the moon has come back to where it began.
  void ToDoXun(std::function<void()> callback);
  bool Running() const { return running_; }
  int DaysPassed() const { return days_; }

  void Start() override;
  void OnDestroy() override;
  void DeclareFields(yl::Fields& f) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  void DaysOver(std::function<void()> callback);
  void SetClock(float scale);
  bool running_ = false, done_ = false;
  int days_ = 0;
  yl::TweenPtr seq_;
};

class AI_Ehuo_Moth : public yl::Component {
 public:
  static constexpr int kPerchedHelpTip = 113003;
  static constexpr int kBurntDialogue = 11302001;
  static constexpr float kSpeed = 2.5f, kPerchScale = 0.55f, kPerchAngle = 21;
  static constexpr float kFireFlight = 2, kBurnAt = 1.7f;

  yl::Event<> OnMothDieEvent;
  yl::Ref<yl::SkeletonAnimation> skelAnima;
  yl::Ref<yl::Transform> flyTargetPos;
  yl::Ref<yl::AudioSource> myAudio;
  std::string effectSmokeGo;  // template of the smoke
  bool isToDestination = false;
  yl::Ref<yl::AudioSource> dieAudio;

  void Born(yl::Vec3 pos);
  void FlyToFire(Interactable_Object* fire);
  bool Burnt() const { return burnt_; }

  void DeclareFields(yl::Fields& f) override;

 private:
  void Loop(const char* anim);
  void Burn(yl::Ref<Interactable_Object> fire);
  bool born_ = false, flying_ = false, burnt_ = false;
};

class AI_Ehuo_ShadowFeie : public yl::Component, public IGameUpdateHandler {
 public:
  static constexpr float kFillRate = 0.5f;  // two seconds of the fire held in place
  static constexpr float kShadowFar = 1.2f;

  yl::Ref<Interactable_Object> inter_lian;
  yl::Ref<AI_Ehuo_Moth> ai_moth;
  yl::Ref<Interactable_Object> inter_Fire;
  yl::Ref<yl::SpriteRenderer> shadowMoth;
  HermiteCurve scaleCurve;
  yl::Ref<yl::SpriteRenderer> hudieOutline, hudiebloom;
  yl::Ref<yl::AudioSource> audioshadow;
  std::vector<yl::Ref<yl::Transform>> checkTrans;
  yl::Rect checkRect;
  yl::MaterialPropertyBlock hudieOutlineBlock, hudiebloomBlock;

  float mothInRectTimer() const { return timer_; }
  void SetMothInRectTimer(float v);
  // Where the shadow of a moth at `p` falls from a fire at `f`.
  static yl::Vec2 ShadowAt(yl::Vec2 p, yl::Vec2 f) { return p - (f - p) * kShadowFar; }
  bool Matched() const { return matched_; }
  bool Raised() const { return raised_; }

  void Start() override;
  void OnDestroy() override;
  void OnUpdate(float dt) override;
  void DeclareFields(yl::Fields& f) override;

 private:
  void Match();
  void ShowShadow(bool on);
  float timer_ = 0;
  bool shadowShown_ = false, matched_ = false, raised_ = false;
  yl::Subscription lianSub_;
};
