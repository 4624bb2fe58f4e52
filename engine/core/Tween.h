#pragma once
// Tweens: a value driven from its start to an end over a duration, with easing, delay, loops
// and callbacks. Each tween may name a target object; it ends with that object.
//   yl::Tweens::Move(tr, {3, 0, 0}, 0.5f)->SetEase(yl::Ease::OutBack)->OnComplete([] {...});
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace yl {

enum class Ease {
  Unset,  // the library default (OutQuad)
  Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart, InBack, OutBack, InOutBack, Flash, InFlash, OutFlash, InOutFlash
};
constexpr Ease kDefaultEase = Ease::OutQuad;
// Eased fraction for t in [0,1]. Back eases overshoot; flash eases flicker between the ends
// (an odd number of flashes, so they end at 1).
float Evaluate(Ease e, float t, float overshoot = 1.70158f);
// An easing by its name ("OutCubic", "Linear", "Unset"...); false for an unknown name.
bool EaseByName(const std::string& name, Ease& out);

enum class LoopType { Restart, Yoyo, Incremental };

class Tween;
using TweenPtr = std::shared_ptr<Tween>;

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  virtual ~Tween() = default;
  TweenPtr SetEase(Ease e, float overshoot = 1.70158f);
  TweenPtr SetDelay(float d);
  TweenPtr SetLoops(int loops, LoopType t = LoopType::Restart);  // -1 endless
  TweenPtr SetUpdate(bool ignoreTimeScale);
  TweenPtr SetTarget(const Object* target);
  TweenPtr SetRelative(bool rel = true);  // end value counts from the start value
  TweenPtr SetAutoKill(bool k);
  TweenPtr OnComplete(std::function<void()> f);
  TweenPtr OnUpdate(std::function<void()> f);
  TweenPtr OnKill(std::function<void()> f);
  TweenPtr OnStepComplete(std::function<void()> f);

  void Pause();
  void Play();
  void PlayForward();
  void PlayBackwards();
  void Restart();
  void Kill(bool complete = false);
  void Complete();
  void Goto(float elapsed);

  bool IsActive() const { return !killed_; }
  bool IsPlaying() const { return !killed_ && playing_; }
  bool IsComplete() const { return completed_; }
  bool IsBackwards() const { return backwards_; }
  float Duration() const { return duration_; }
  float Elapsed() const { return elapsed_; }
  int CompletedLoops() const { return loopsDone_; }
  const void* Target() const { return target_; }

  // Internals used by the manager and sequences.
  bool Step(float dt);  // false once finished and auto-killed
  void Apply(float position);  // position in [0, duration] within one loop
  virtual void Setup() {}      // read start values when the tween first runs
  virtual void Evaluate01(float eased) = 0;
  virtual void OnLoopIncrement() {}
  void ApplyWithEase(float elapsedInLoop);
  bool OwnerDead() const {
    if (!hasTarget_) return false;
    auto l = targetLife_.lock();
    return !l || !l->alive;
  }
  bool ignoreTimeScale = false;

 protected:
  float duration_ = 0;
  float delay_ = 0, delayLeft_ = 0;
  float elapsed_ = 0;  // within the current loop
  int loops_ = 1, loopsDone_ = 0;
  LoopType loopType_ = LoopType::Restart;
  Ease ease_ = Ease::Unset;
  float overshoot_ = 1.70158f;
  bool relative_ = false, autoKill_ = true;
  bool started_ = false, playing_ = true, killed_ = false, completed_ = false, backwards_ = false;
  bool hasTarget_ = false;
  const void* target_ = nullptr;
  std::weak_ptr<LifeToken> targetLife_;
  std::function<void()> onComplete_, onUpdate_, onKill_, onStep_;
  friend class Tweens;
  friend class Sequence;
};

// A chain of tweens, intervals and callbacks played as one tween.
class Sequence : public Tween {
 public:
  std::shared_ptr<Sequence> Append(TweenPtr t);
  std::shared_ptr<Sequence> Join(TweenPtr t);  // at the start of the last appended one
  std::shared_ptr<Sequence> Insert(float at, TweenPtr t);
  std::shared_ptr<Sequence> AppendInterval(float s);
  std::shared_ptr<Sequence> AppendCallback(std::function<void()> f);
  void Evaluate01(float eased) override;
  void Setup() override;

 private:
  struct Item {
    float start;
    TweenPtr tween;  // null for callbacks
    std::function<void()> cb;
    bool fired = false;
  };
  std::vector<Item> items_;
  float lastStart_ = 0;
  float lastPos_ = -1;
};

class Tweens {
 public:
  // Generic tweens over getter/setter pairs.
  static TweenPtr To(std::function<float()> get, std::function<void(float)> set, float end, float dur);
  static TweenPtr To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float dur);
  static TweenPtr To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float dur);
  static TweenPtr To(std::function<Color()> get, std::function<void(Color)> set, Color end, float dur);
  // A plain float from a to b; the setter gets each value.
  static TweenPtr Float(float from, float to, float dur, std::function<void(float)> set);
  // Transform shortcuts (target = the transform).
  static TweenPtr Move(Transform* t, Vec3 end, float dur);
  static TweenPtr MoveX(Transform* t, float x, float dur);
  static TweenPtr MoveY(Transform* t, float y, float dur);
  static TweenPtr LocalMove(Transform* t, Vec3 end, float dur);
  static TweenPtr Scale(Transform* t, Vec3 end, float dur);
  static TweenPtr Scale(Transform* t, float end, float dur) { return Scale(t, Vec3{end, end, end}, dur); }
  static TweenPtr Rotate(Transform* t, Vec3 endEuler, float dur);
  static TweenPtr LocalRotate(Transform* t, Vec3 endEuler, float dur);
  // Through points (world space); catmullRom bends a smooth curve through them.
  static TweenPtr Path(Transform* t, std::vector<Vec3> points, float dur, bool catmullRom = true, bool local = false);
  static std::shared_ptr<Sequence> NewSequence();

  static int Kill(const void* target, bool complete = false);
  static int KillAll(bool complete = false);
  static int PauseTarget(const void* target);
  static int PlayTarget(const void* target);
  static bool IsTweening(const void* target);
  static size_t ActiveCount();
  // The loop's per-frame step.
  static void Update(float dt, float unscaledDt);
  // Adds an already built tween to the running set (used by the shortcuts above).
  static TweenPtr Add(TweenPtr t);
};

// co_await yl::Done(tween): until the tween has completed or was killed (its target gone, Kill,
// KillAll); gives true when it completed. An endless or paused tween is waited on for good.
class TweenDone : public SignalAwait<TweenDone> {
 public:
  explicit TweenDone(TweenPtr t) : t_(std::move(t)) {}
  void Arm(Waker) {}
  bool Poll(WaitPhase ph) const { return ph != WaitPhase::Fixed && (!t_ || t_->IsComplete() || !t_->IsActive()); }
  void Disarm() {}
  bool Take() const { return t_ && t_->IsComplete(); }

 private:
  TweenPtr t_;
};
inline TweenDone Done(TweenPtr t) { return TweenDone(std::move(t)); }

}  // namespace yl
