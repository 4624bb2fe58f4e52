/*
 * Turns elapsed time into eased values for the tweens in one shared list. Update calls Step, which
 * uses up the delay, runs Setup once to read start values, counts loops and hands the position to
 * ApplyWithEase; that eases it and calls Evaluate01, where a value tween calls its setter, a path
 * tween moves its transform and a sequence places its items. A tween inserted into a Sequence
 * leaves the shared list and is positioned by the sequence instead of by Step. Killed tweens are
 * swept out at the end of Update.
 */
#include "engine/core/Tween.h"
#include "engine/core/TweenPath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"

namespace yl {

// Only the Back eases use s, and their result leaves [0,1] on purpose: InBack at t = 0.5 with s =
// 1.70158 gives about -0.09. Code that takes the result must cope with such values.
float Evaluate(Ease e, float t, float s) {
  t = Clamp01(t);
  // Reaches 1 at x = 1/3, falls to 0 at 2/3 and ends at 1. The In, Out and InOut variants ease x
  // first, which shifts the peaks: InFlash has its first where t * t = 1/3, near t = 0.58.
  auto flash = [](float x) { return (1.f - std::cos(3.f * kPi * x)) * 0.5f; };
  switch (e) {
    case Ease::Unset: return Evaluate(kDefaultEase, t, s);
    case Ease::Linear: return t;
    case Ease::InSine: return 1.f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine: return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.f) * 0.5f;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.f - (1.f - t) * (1.f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1.f - std::pow(-2.f * t + 2.f, 2.f) * 0.5f;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.f - std::pow(1.f - t, 3.f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1.f - std::pow(-2.f * t + 2.f, 3.f) * 0.5f;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1.f - std::pow(1.f - t, 4.f);
    case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1.f - std::pow(-2.f * t + 2.f, 4.f) * 0.5f;
    case Ease::InBack: return (s + 1.f) * t * t * t - s * t * t;
    case Ease::OutBack: {
      float u = t - 1.f;
      return 1.f + (s + 1.f) * u * u * u + s * u * u;
    }
    case Ease::InOutBack: {
      float c2 = s * 1.525f;
      return t < 0.5f ? (std::pow(2 * t, 2.f) * ((c2 + 1) * 2 * t - c2)) * 0.5f
                      : (std::pow(2 * t - 2, 2.f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) * 0.5f;
    }
    case Ease::Flash: return flash(t);
    case Ease::InFlash: return flash(t * t);
    case Ease::OutFlash: return flash(1.f - (1.f - t) * (1.f - t));
    case Ease::InOutFlash: return flash(Evaluate(Ease::InOutQuad, t));
  }
  return t;
}

namespace {
// EaseByName knows only what is listed here, so a new Ease value needs an entry as well as a case
// in Evaluate.
constexpr std::pair<const char*, Ease> kEaseNames[] = {
    {"Unset", Ease::Unset},         {"Linear", Ease::Linear},         {"InSine", Ease::InSine},
    {"OutSine", Ease::OutSine},     {"InOutSine", Ease::InOutSine},   {"InQuad", Ease::InQuad},
    {"OutQuad", Ease::OutQuad},     {"InOutQuad", Ease::InOutQuad},   {"InCubic", Ease::InCubic},
    {"OutCubic", Ease::OutCubic},   {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},
    {"OutQuart", Ease::OutQuart},   {"InOutQuart", Ease::InOutQuart}, {"InBack", Ease::InBack},
    {"OutBack", Ease::OutBack},     {"InOutBack", Ease::InOutBack},   {"Flash", Ease::Flash},
    {"InFlash", Ease::InFlash},     {"OutFlash", Ease::OutFlash},     {"InOutFlash", Ease::InOutFlash},
};
}  // namespace

// The match is exact, including case, and out is left untouched when the name is unknown.
bool EaseByName(const std::string& name, Ease& out) {
  for (auto& [n, e] : kEaseNames)
    if (name == n) {
      out = e;
      return true;
    }
  return false;
}

namespace {
struct Manager {
  std::vector<TweenPtr> list;
};
Manager& M() {
  static Manager m;
  return m;
}
}  // namespace

// ---- Tween ----

TweenPtr Tween::SetEase(Ease e, float overshoot) { ease_ = e; overshoot_ = overshoot; return shared_from_this(); }
// Also resets the remaining wait, so a call on a running tween makes it pause for d before it goes
// on.
TweenPtr Tween::SetDelay(float d) { delay_ = delayLeft_ = std::max(0.f, d); return shared_from_this(); }
TweenPtr Tween::SetLoops(int loops, LoopType t) {
  // Zero would mean no run at all and is taken as one; a negative count is endless.
  loops_ = loops == 0 ? 1 : loops;
  loopType_ = t;
  return shared_from_this();
}
TweenPtr Tween::SetUpdate(bool ignore) { ignoreTimeScale = ignore; return shared_from_this(); }
TweenPtr Tween::SetTarget(const Object* t) {
  // The address serves for matching in Kill, PauseTarget and the like; whether the object still
  // lives is judged by the life token alone.
  target_ = t;
  hasTarget_ = t != nullptr;
  targetLife_ = t ? std::weak_ptr<LifeToken>(t->Life()) : std::weak_ptr<LifeToken>{};
  return shared_from_this();
}
TweenPtr Tween::SetRelative(bool r) { relative_ = r; return shared_from_this(); }
TweenPtr Tween::SetAutoKill(bool k) { autoKill_ = k; return shared_from_this(); }
TweenPtr Tween::OnComplete(std::function<void()> f) { onComplete_ = std::move(f); return shared_from_this(); }
TweenPtr Tween::OnUpdate(std::function<void()> f) { onUpdate_ = std::move(f); return shared_from_this(); }
TweenPtr Tween::OnKill(std::function<void()> f) { onKill_ = std::move(f); return shared_from_this(); }
TweenPtr Tween::OnStepComplete(std::function<void()> f) { onStep_ = std::move(f); return shared_from_this(); }

// A paused tween also stops counting down its delay, since Step returns before that.
void Tween::Pause() { playing_ = false; }
void Tween::Play() {
  if (killed_) return;
  playing_ = true;
}
void Tween::PlayForward() { backwards_ = false; Play(); }
// Runs back from the current elapsed time. A tween that finished with auto-kill on is already
// killed and cannot be played back, so turn it off with SetAutoKill(false) first.
void Tween::PlayBackwards() {
  backwards_ = true;
  completed_ = false;
  Play();
}

void Tween::Restart() {
  if (killed_) return;
  elapsed_ = 0;
  loopsDone_ = 0;
  delayLeft_ = delay_;
  completed_ = false;
  backwards_ = false;
  // Puts the start value back at once, but only if Setup has run; before that no start value has
  // been read. Setup is not run again, so the start values read first are kept.
  if (started_) ApplyWithEase(0);
  playing_ = true;
}

// Without complete the value stays where it is. The flags are set before onKill_ runs, so the
// callback already sees the tween as inactive.
void Tween::Kill(bool complete) {
  if (killed_) return;
  if (complete) Complete();
  killed_ = true;
  playing_ = false;
  if (onKill_) {
    auto f = std::move(onKill_);
    f();
  }
}

void Tween::Complete() {
  if (killed_ || completed_) return;
  // A tween completed before its first step, or during its delay, still has to read its start
  // values.
  if (!started_) { started_ = true; Setup(); }
  if (loops_ < 0) return;  // an endless tween has no end to jump to
  loopsDone_ = loops_;
  // A yoyo with an even number of loops finishes where it began: with 2 loops, (2 - 1) % 2 is 1,
  // so the start value is applied.
  bool endAtStart = loopType_ == LoopType::Yoyo && (loops_ - 1) % 2 == 1;
  elapsed_ = duration_;
  Evaluate01(Evaluate(ease_, endAtStart ? 0.f : 1.f, overshoot_));
  completed_ = true;
  playing_ = false;
  if (onUpdate_) onUpdate_();
  if (onComplete_) onComplete_();
}

// Moves within the current loop only: the loop count and the playing state stay as they are, and
// no callbacks run.
void Tween::Goto(float t) {
  if (!started_) { started_ = true; Setup(); }
  elapsed_ = std::clamp(t, 0.f, duration_);
  ApplyWithEase(elapsed_);
}

void Tween::ApplyWithEase(float inLoop) {
  // A tween without duration is at its end at once, which also avoids dividing by zero.
  float p = duration_ > 0 ? Clamp01(inLoop / duration_) : 1.f;
  // Odd yoyo loops mirror the fraction before easing, so the way back retraces the values of the
  // way out. With a duration of 2, 0.5 into the second loop gives 0.25, mirrored to 0.75.
  if (loopType_ == LoopType::Yoyo && loopsDone_ % 2 == 1) p = 1.f - p;
  Evaluate01(Evaluate(ease_, p, overshoot_));
}

void Tween::Apply(float position) { ApplyWithEase(position); }

bool Tween::Step(float dt) {
  if (killed_) return false;
  // Checked before anything is evaluated, because setters and path tweens hold raw transform
  // pointers.
  if (OwnerDead()) {
    Kill();
    return false;
  }
  if (!playing_) return true;
  if (delayLeft_ > 0 && !backwards_) {
    delayLeft_ -= dt;
    if (delayLeft_ > 0) return true;
    // The part of the frame beyond the delay counts as play time: with 0.1 left and dt = 0.25, the
    // tween advances by 0.15.
    dt = -delayLeft_;
    delayLeft_ = 0;
  }
  if (!started_) { started_ = true; Setup(); }
  // Backward play ends at the start of the current loop. The tween stops there without onComplete_
  // or auto-kill, so it can be played forward again.
  if (backwards_) {
    elapsed_ -= dt;
    if (elapsed_ <= 0) {
      elapsed_ = 0;
      ApplyWithEase(0);
      playing_ = false;
    } else {
      ApplyWithEase(elapsed_);
    }
    if (onUpdate_) onUpdate_();
    return true;
  }
  elapsed_ += dt;
  // One long frame may finish several loops: with a duration of 0.5 and elapsed_ at 1.2, two loops
  // are counted and 0.2 carries into the third.
  while (elapsed_ >= duration_) {
    ++loopsDone_;
    if (loops_ >= 0 && loopsDone_ >= loops_) {
      // ApplyWithEase takes the yoyo direction from loopsDone_, so it must see the index of the
      // loop being finished, not the count after it.
      --loopsDone_;  // evaluate the last loop at its end
      ApplyWithEase(duration_);
      ++loopsDone_;
      elapsed_ = duration_;
      completed_ = true;
      playing_ = false;
      if (onUpdate_) onUpdate_();
      if (onStep_) onStep_();
      if (onComplete_) onComplete_();
      // Comes after the callbacks, so a Restart from onComplete_ only lasts if auto-kill is off.
      if (autoKill_ && !killed_) Kill();
      return !killed_;
    }
    elapsed_ -= duration_;
    if (onStep_) onStep_();
    if (loopType_ == LoopType::Incremental) OnLoopIncrement();
    // With no duration the loop condition would stay true forever in an endless tween, so one loop
    // is counted per step.
    if (duration_ <= 0) break;
  }
  ApplyWithEase(elapsed_);
  if (onUpdate_) onUpdate_();
  return !killed_;
}

// ---- value tweens ----

namespace {

// Blends from a start to an end value; T needs addition, subtraction and scaling by a float.
template <class T>
class ValueTween : public Tween {
 public:
  ValueTween(std::function<T()> get, std::function<void(T)> set, T end, float dur)
      : get_(std::move(get)), set_(std::move(set)), end_(end) {
    duration_ = dur;
  }
  void Setup() override {
    // Read at the first run rather than at creation, so a delayed tween starts from the value
    // current by then. Without a getter it starts from T{}.
    start_ = get_ ? get_() : T{};
    // The given end was an offset until now: from 5 with an end of 3, the tween runs to 8.
    if (relative_) end_ = start_ + end_;
  }
  // Not clamped, so a Back ease can overshoot: from 0 to 10, e = 1.1 sets 11.
  void Evaluate01(float e) override { set_(start_ + (end_ - start_) * e); }
  // Shifts the range by its own length, so 0 to 10 is followed by 10 to 20.
  void OnLoopIncrement() override {
    T d = end_ - start_;
    start_ = end_;
    end_ = end_ + d;
  }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
  T start_{}, end_{};
};

// Points along the path from `from` through `pts`, 16 per leg; the first is `from`.
std::vector<Vec3> SamplePath(Vec3 from, const std::vector<Vec3>& pts, bool cr) {
  std::vector<Vec3> p;
  p.push_back(from);
  for (auto& q : pts) p.push_back(q);
  std::vector<Vec3> samples;
  const int per = 16;
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    // The curve needs a neighbour on both sides of a leg; at the two ends of the path the end
    // point itself stands in.
    Vec3 p0 = i > 0 ? p[i - 1] : p[i], p1 = p[i], p2 = p[i + 1], p3 = i + 2 < p.size() ? p[i + 2] : p[i + 1];
    // Later legs skip k = 0, which equals the last sample of the leg before. Two points give 17 +
    // 16 = 33 samples.
    for (int k = (i == 0 ? 0 : 1); k <= per; ++k) {
      float t = float(k) / per;
      Vec3 v;
      if (cr) {
        float t2 = t * t, t3 = t2 * t;
        // Uniform Catmull-Rom: the leg starts exactly at p1 and ends exactly at p2, with p0 and p3
        // only shaping the bend.
        v = (p1 * 2.f + (p2 - p0) * t + (p0 * 2.f - p1 * 5.f + p2 * 4.f - p3) * t2 +
             (p1 * 3.f - p0 - p2 * 3.f + p3) * t3) * 0.5f;
      } else {
        v = Vec3::Lerp(p1, p2, t);
      }
      samples.push_back(v);
    }
  }
  // With no points there are no legs, and the path is just the starting position.
  if (samples.empty()) samples.push_back(p[0]);
  return samples;
}

// Entry i is the distance from the start to sample i, measured along straight pieces, so the two
// lists match index by index.
std::vector<float> CumulativeLengths(const std::vector<Vec3>& samples) {
  std::vector<float> lengths{0};
  float acc = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    acc += Vec3::Distance(samples[i - 1], samples[i]);
    lengths.push_back(acc);
  }
  return lengths;
}

// Moves a transform along the sampled path by distance travelled, so under a linear ease the speed
// is even however unequal the legs are.
class PathTween : public Tween {
 public:
  PathTween(Transform* t, std::vector<Vec3> pts, float dur, bool cr, bool local)
      : tr_(t), pts_(std::move(pts)), cr_(cr), local_(local) {
    duration_ = dur;
  }
  void Setup() override {
    samples_ = SamplePath(local_ ? tr_->localPosition() : tr_->position(), pts_, cr_);
    lengths_ = CumulativeLengths(samples_);
  }
  void Evaluate01(float e) override {
    if (!tr_ || samples_.empty()) return;
    float total = lengths_.back();
    // Stays the result when the path has no length, where there is nothing to interpolate.
    Vec3 v = samples_.back();
    if (total > 0) {
      // Clamped, so an overshooting ease stops at the path's ends instead of leaving it.
      float d = Clamp01(e) * total;
      // Finds the first sample at or beyond d. With lengths 0, 2, 5 and d = 3 that is index 2, and
      // f = (3 - 2) / 3 places the point a third of the way from sample 1 to 2.
      auto it = std::lower_bound(lengths_.begin(), lengths_.end(), d);
      size_t i = size_t(it - lengths_.begin());
      if (i == 0) v = samples_[0];
      else if (i < samples_.size()) {
        float seg = lengths_[i] - lengths_[i - 1];
        float f = seg > 0 ? (d - lengths_[i - 1]) / seg : 0;
        v = Vec3::Lerp(samples_[i - 1], samples_[i], f);
      }
    }
    if (local_) tr_->SetLocalPosition(v);
    else tr_->SetPosition(v);
  }

 private:
  Transform* tr_;
  std::vector<Vec3> pts_, samples_;
  std::vector<float> lengths_;
  bool cr_, local_;
};

template <class T>
TweenPtr MakeValue(std::function<T()> get, std::function<void(T)> set, T end, float dur) {
  return Tweens::Add(std::make_shared<ValueTween<T>>(std::move(get), std::move(set), end, dur));
}

}  // namespace

// ---- Sequence ----

std::shared_ptr<Sequence> Sequence::Append(TweenPtr t) {
  float at = duration_;
  // Remembered so that a following Join starts together with this tween.
  lastStart_ = at;
  return Insert(at, std::move(t));
}
std::shared_ptr<Sequence> Sequence::Join(TweenPtr t) { return Insert(lastStart_, std::move(t)); }
std::shared_ptr<Sequence> Sequence::Insert(float at, TweenPtr t) {
  if (t) {
    // Left in the shared list, it would also be advanced by Update.
    std::erase(M().list, t);  // the sequence drives it now
    t->playing_ = false;
    // Room for the delay and the loops: 0.2 plus 3 loops of 0.5 takes 1.7. An endless tween is
    // given a single loop here, and Evaluate01 treats it the same way.
    float len = t->delay_ + (t->loops_ < 0 ? t->duration_ : t->duration_ * float(t->loops_));
    items_.push_back({at, t, nullptr});
    // An insert that ends before the current end does not lengthen the sequence.
    duration_ = std::max(duration_, at + len);
  }
  return std::static_pointer_cast<Sequence>(shared_from_this());
}
std::shared_ptr<Sequence> Sequence::AppendInterval(float s) {
  // A Join after an interval therefore starts with the interval, not after it.
  lastStart_ = duration_;
  duration_ += std::max(0.f, s);
  return std::static_pointer_cast<Sequence>(shared_from_this());
}
std::shared_ptr<Sequence> Sequence::AppendCallback(std::function<void()> f) {
  // Takes no time and leaves lastStart_ alone, so a later Join still lines up with the last tween
  // or interval.
  items_.push_back({duration_, nullptr, std::move(f)});
  return std::static_pointer_cast<Sequence>(shared_from_this());
}
// A position below zero lets a callback placed at 0 fire on the first pass, as it needs lastPos_ <
// pos.
void Sequence::Setup() { lastPos_ = -1; }

void Sequence::Evaluate01(float e) {
  float pos = e * duration_;
  // Going back (played backwards, or restarted), the items are visited last to first, so that
  // of several tweens on one property the earliest one has the last word, as it had going forward.
  bool back = lastPos_ >= 0 && pos < lastPos_;
  auto visit = [&](Item& it) {
    if (!it.tween) {
      if (pos < it.start) it.fired = false;  // played again, it fires again
      else if (!it.fired && lastPos_ < pos) {
        it.fired = true;
        if (it.cb) it.cb();
      }
      return;
    }
    Tween& t = *it.tween;
    if (t.killed_) return;
    // Time since the tween's own start once its delay is over; lastLocal is the same for the
    // previous position.
    float local = pos - it.start - t.delay_;
    float lastLocal = lastPos_ - it.start - t.delay_;
    int loops = t.loops_ < 0 ? 1 : t.loops_;
    float d = t.duration_;
    if (local < 0) {
      // Back before its start: put it there once, not every frame over the items before it.
      if (t.started_ && lastLocal >= 0) t.Goto(0);
      // Cleared so that reaching the end again applies the end value and calls onComplete_ again.
      t.completed_ = false;
      return;
    }
    // Start values are read when the sequence first reaches the tween, so a second tween on the
    // same property picks up where the first left it.
    if (!t.started_) { t.started_ = true; t.Setup(); }
    if (d <= 0 || local >= d * float(loops)) {
      // The end is applied once, not on later frames, so a finished tween does not overwrite what
      // later items set on the same property.
      if (!t.completed_) {
        // As in Step, the index of the last loop decides the yoyo direction; the full count is
        // stored afterwards.
        t.loopsDone_ = loops - 1;
        t.ApplyWithEase(d);
        t.loopsDone_ = loops;
        t.completed_ = true;
        if (t.onUpdate_) t.onUpdate_();
        if (t.onComplete_) t.onComplete_();
      }
      return;
    }
    t.completed_ = false;
    // With d = 0.5 and local = 1.2, two loops are done and the tween is 0.2 into its third.
    t.loopsDone_ = int(local / d);
    t.elapsed_ = local - float(t.loopsDone_) * d;
    t.ApplyWithEase(t.elapsed_);
    if (t.onUpdate_) t.onUpdate_();
  };
  if (back)
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) visit(*it);
  else
    for (auto& it : items_) visit(it);
  // Stored after the visits, which compare against the previous position.
  lastPos_ = pos;
}

// ---- Tweens ----

TweenPtr Tweens::Add(TweenPtr t) {
  // The list shares ownership, so the caller may drop the returned pointer and the tween still
  // runs.
  M().list.push_back(t);
  return t;
}

TweenPtr Tweens::To(std::function<float()> g, std::function<void(float)> s, float e, float d) { return MakeValue<float>(g, s, e, d); }
TweenPtr Tweens::To(std::function<Vec2()> g, std::function<void(Vec2)> s, Vec2 e, float d) { return MakeValue<Vec2>(g, s, e, d); }
TweenPtr Tweens::To(std::function<Vec3()> g, std::function<void(Vec3)> s, Vec3 e, float d) { return MakeValue<Vec3>(g, s, e, d); }
TweenPtr Tweens::To(std::function<Color()> g, std::function<void(Color)> s, Color e, float d) { return MakeValue<Color>(g, s, e, d); }

TweenPtr Tweens::Float(float from, float to, float dur, std::function<void(float)> set) {
  // The getter returns a constant, so the start is fixed at creation instead of being read at the
  // first run.
  return MakeValue<float>([from] { return from; }, std::move(set), to, dur);
}

TweenPtr Tweens::Move(Transform* t, Vec3 end, float dur) {
  // The lambdas hold a raw pointer; SetTarget makes Step end the tween before they run on a
  // destroyed transform.
  return To([t] { return t->position(); }, [t](Vec3 v) { t->SetPosition(v); }, end, dur)->SetTarget(t);
}
TweenPtr Tweens::MoveX(Transform* t, float x, float dur) {
  // The other axes are read afresh on each call, so MoveX and MoveY can run together on one
  // transform.
  return To([t] { return t->position().x; }, [t](float v) { auto p = t->position(); p.x = v; t->SetPosition(p); }, x, dur)->SetTarget(t);
}
TweenPtr Tweens::MoveY(Transform* t, float y, float dur) {
  return To([t] { return t->position().y; }, [t](float v) { auto p = t->position(); p.y = v; t->SetPosition(p); }, y, dur)->SetTarget(t);
}
TweenPtr Tweens::LocalMove(Transform* t, Vec3 end, float dur) {
  return To([t] { return t->localPosition(); }, [t](Vec3 v) { t->SetLocalPosition(v); }, end, dur)->SetTarget(t);
}
TweenPtr Tweens::Scale(Transform* t, Vec3 end, float dur) {
  return To([t] { return t->localScale(); }, [t](Vec3 v) { t->SetLocalScale(v); }, end, dur)->SetTarget(t);
}
TweenPtr Tweens::Rotate(Transform* t, Vec3 e, float dur) {
  // Angles are blended as plain numbers, not by the shortest turn: from 350 to 10 the rotation
  // goes back through 180.
  return To([t] { return t->eulerAngles(); }, [t](Vec3 v) { t->SetEulerAngles(v); }, e, dur)->SetTarget(t);
}
TweenPtr Tweens::LocalRotate(Transform* t, Vec3 e, float dur) {
  return To([t] { return t->localEulerAngles(); }, [t](Vec3 v) { t->SetLocalEulerAngles(v); }, e, dur)->SetTarget(t);
}
float PathLength(Vec3 from, const std::vector<Vec3>& points, bool catmullRom) {
  // Uses the sampling that PathTween uses, so dividing this length by a wanted speed gives the
  // matching duration.
  return CumulativeLengths(SamplePath(from, points, catmullRom)).back();
}
TweenPtr Tweens::Path(Transform* t, std::vector<Vec3> pts, float dur, bool cr, bool local) {
  return Add(std::make_shared<PathTween>(t, std::move(pts), dur, cr, local))->SetTarget(t);
}
std::shared_ptr<Sequence> Tweens::NewSequence() {
  auto s = std::make_shared<Sequence>();
  // The default ease would bend the time of the whole sequence; linear keeps the items at the
  // times they were given.
  s->SetEase(Ease::Linear);
  Add(s);
  return s;
}

int Tweens::Kill(const void* target, bool complete) {
  int n = 0;
  // Walks a copy, because callbacks run by Kill may add tweens to the list. Tweens inside a
  // sequence are not in the list and are not found by their target here.
  auto list = M().list;
  for (auto& t : list)
    if (t->IsActive() && t->Target() == target) { t->Kill(complete); ++n; }
  return n;
}
int Tweens::KillAll(bool complete) {
  int n = 0;
  auto list = M().list;
  for (auto& t : list)
    if (t->IsActive()) { t->Kill(complete); ++n; }
  // Empties the list right away instead of waiting for the sweep in Update.
  M().list.clear();
  return n;
}
int Tweens::PauseTarget(const void* target) {
  int n = 0;
  // Pause runs no callbacks, so the list can be walked directly.
  for (auto& t : M().list)
    if (t->IsActive() && t->Target() == target) { t->Pause(); ++n; }
  return n;
}
int Tweens::PlayTarget(const void* target) {
  int n = 0;
  for (auto& t : M().list)
    if (t->IsActive() && t->Target() == target) { t->Play(); ++n; }
  return n;
}
bool Tweens::IsTweening(const void* target) {
  // A tween still waiting out its delay counts as playing.
  for (auto& t : M().list)
    if (t->IsPlaying() && t->Target() == target) return true;
  return false;
}
size_t Tweens::ActiveCount() {
  size_t n = 0;
  // Paused tweens are counted; killed ones awaiting the sweep are not.
  for (auto& t : M().list) n += t->IsActive();
  return n;
}

void Tweens::Update(float dt, float unscaledDt) {
  auto& l = M().list;
  // Tweens added by callbacks land behind n and first step on the next update. The check against
  // l.size() covers a callback that shortens the list, as KillAll or Insert does.
  size_t n = l.size();
  for (size_t i = 0; i < n && i < l.size(); ++i) {
    // The copy keeps the tween alive while its own callbacks change the list.
    TweenPtr t = l[i];
    t->Step(t->ignoreTimeScale ? unscaledDt : dt);
  }
  std::erase_if(l, [](const TweenPtr& t) { return !t->IsActive(); });
}

}  // namespace yl
