/*
 * Makes a creature run off once, when the watched object comes near or when RunAway is called.
 * Each update measures the distance until the run starts; a coroutine then waits out the delay,
 * moves leg by leg along the waypoints, and scales and fades on the way. The fleeing and fled
 * flags guard both entrances, so a creature that has fled does not run again.
 */
#include "game/chapters/kit/FleeCreature.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/RenderTweens.h"
#include "game/fx/RendererGroups.h"
#include "game/ui/UITween.h"
#include "game/world/PlayerCtrl.h"

YL_REGISTER_COMPONENT(FleeCreature);

bool FleeCreature::WithinRange(yl::Vec2 self, yl::Vec2 other, float range) {
  // Compares squares to avoid a root, and the edge counts as inside: an offset of (3, 4) with
  // range 5 gives 25 <= 25.
  return range > 0 && (other - self).SqrLength() <= range * range;
}

bool FleeCreature::MirrorFor(yl::Vec2 from, yl::Vec2 to, bool isBasePoseRight, bool current) {
  // A purely vertical leg has no side to face, so the present mirroring is kept. Otherwise art
  // that faces right is mirrored when moving left, and art that faces left when moving right.
  if (to.x == from.x) return current;
  bool right = to.x > from.x;
  return isBasePoseRight ? !right : right;
}

// "distance" is also a setting: the driver means the live one, and nothing without a watched object.
bool FleeCreature::DriverGet(const std::string& name, std::string& out) const {
  if (name != "distance") return false;
  out.clear();
  yl::Transform* w = Watched();
  if (!w) return true;
  out = fmt::format("{:g}", (w->position().xy() - transform()->position().xy()).Length());
  return true;
}

void FleeCreature::DeclareFields(yl::Fields& f) {
  f.State("fleeing", fleeing_)
      .State("fled", fled_)
      .Value("fleeRange", fleeRange)
      .Ref("watch", watch)
      .Refs("path", path)
      .Value("points", points)
      .Value("direction", direction)
      .Value("distance", distance)
      .Value("speed", speed)
      .Value("speeds", speeds)
      .Value("duration", duration)
      .Custom("ease",
              [this](const yl::SettingsReader& r, const char* key) {
                if (r.Has(key) && !UITween::ParseEase(r.Raw(key), ease)) r.Error(key, "unknown ease");
              })
      .Value("startDelay", startDelay)
      .Value("runAnimation", runAnimation)
      .Value("animationSpeed", animationSpeed)
      .Value("isBasePoseRight", isBasePoseRight)
      .Value("scaleBy", scaleBy)
      .Value("fadeOut", fadeOut)
      .Value("disappear", disappear)
      .Ref("wander", wander)
      .Custom("onFlee", [this](const yl::SettingsReader& r, const char* key) { onFlee.Read(r, key); })
      .Custom("onFled", [this](const yl::SettingsReader& r, const char* key) { onFled.Read(r, key); });
}

void FleeCreature::OnStart() {
  RegisterUpdate();
  skel_ = GetComponent<yl::SkeletonAnimation>();
  // The skeleton takes precedence; a sprite is looked up only when there is none.
  if (!skel_) sprite_ = GetComponent<yl::SpriteRenderer>();
  group_ = GetComponent<SpriteRendererGroup>();
}

yl::Transform* FleeCreature::Watched() const {
  // An explicit watch target wins over the hero. A failed hero lookup at frame 100 is not repeated
  // before frame 130.
  if (auto* w = watch.Get()) return w;
  // The hero, looked up once (and now and then while there is none).
  if (!hero_ && yl::Time::frameCount >= nextLookup_) {
    hero_ = yl::FindObjectOfType<PlayerCtrl>();
    nextLookup_ = yl::Time::frameCount + 30;
  }
  return hero_ ? hero_->transform() : nullptr;
}

// Path objects come first, then fixed points, and missing objects are skipped. If neither gives a
// point, one straight leg is made, to the right when direction is zero: start (2, 1) with distance
// 5 ends at (7, 1). The result thus has at least two points.
std::vector<yl::Vec2> FleeCreature::Waypoints(yl::Vec2 start) const {
  std::vector<yl::Vec2> way{start};
  for (auto& p : path)
    if (auto* t = p.Get()) way.push_back(t->position().xy());
  for (auto& p : points) way.push_back(p);
  if (way.size() == 1) {
    yl::Vec2 d = direction.SqrLength() > 0 ? direction.Normalized() : yl::Vec2{1, 0};
    way.push_back(start + d * distance);
  }
  return way;
}

std::vector<float> FleeCreature::LegDurations(const std::vector<yl::Vec2>& way) const {
  std::vector<float> out;
  float total = 0;
  for (size_t i = 1; i < way.size(); ++i) total += (way[i] - way[i - 1]).Length();
  for (size_t i = 1; i < way.size(); ++i) {
    float len = (way[i] - way[i - 1]).Length();
    // A leg takes its own speed if listed, else the common one. Without a positive speed it gets a
    // share of duration by length: legs of 3 and 1 with duration 2 take 1.5 and 0.5 seconds. If
    // the whole way has no length, the shares are equal.
    float v = i - 1 < speeds.size() ? speeds[i - 1] : speed;
    if (v > 0) out.push_back(len / v);
    else out.push_back(total > 0 ? duration * len / total : duration / float(way.size() - 1));
  }
  return out;
}

void FleeCreature::OnUpdate(float) {
  if (!isPlay || fleeing_ || fled_ || fleeRange <= 0) return;
  yl::Transform* w = Watched();
  if (w && WithinRange(transform()->position().xy(), w->position().xy(), fleeRange)) RunAway();
}

void FleeCreature::RunAway() {
  if (fleeing_ || fled_) return;
  // Set before the events, so a handler that calls RunAway again returns at once.
  fleeing_ = true;
  // Wandering is stopped and its updates switched off so that it does not compete with the run for
  // the position.
  if (auto* wd = wander.Get()) {
    wd->Stop();
    wd->IsPlayUpdate = false;
  }
  OnFleeEvent.Invoke();
  onFlee.Invoke();
  yl::StartRoutine(this, Run());
}

bool FleeCreature::Mirrored() const {
  if (auto* s = skel_.Get()) return s->FlipX();
  if (auto* s = sprite_.Get()) return s->flipX;
  return false;
}

void FleeCreature::SetMirror(bool m) {
  if (auto* s = skel_.Get()) s->SetFlipX(m);
  else if (auto* s = sprite_.Get()) s->flipX = m;
}

// Picks one target in the order group, skeleton, sprite. Null means there is nothing to fade, and
// Run then goes on without it.
yl::TweenPtr FleeCreature::Fade(float dur) {
  if (auto* g = group_.Get()) return g->DoFade(0, dur)->SetEase(yl::Ease::Linear);
  if (auto* s = skel_.Get()) return yl::AnimTweens::Fade(s, 0, dur)->SetEase(yl::Ease::Linear);
  if (auto* s = sprite_.Get()) return yl::RenderTweens::Fade(s, 0, dur)->SetEase(yl::Ease::Linear);
  return nullptr;
}

yl::Routine FleeCreature::Run() {
  if (startDelay > 0) co_await yl::Seconds(startDelay);
  if (auto* s = skel_.Get(); s && !runAnimation.empty()) {
    s->SetAnimation(0, runAnimation, true);
    s->SetTimeScale(animationSpeed);
  }
  yl::Transform* t = transform();
  // The way is built after the delay, so it starts from where the creature stands at that moment.
  std::vector<yl::Vec2> way = Waypoints(t->position().xy());
  std::vector<float> legs = LegDurations(way);
  float total = 0;
  for (float d : legs) total += d;
  // The amount is added, not multiplied: scale 1 with scaleBy -0.4 shrinks to 0.6 over the whole
  // run.
  if (scaleBy != 0) {
    yl::Vec3 s = t->localScale();
    tweens_.push_back(yl::Tweens::Scale(t, s + yl::Vec3{scaleBy, scaleBy, scaleBy}, total)->SetEase(yl::Ease::Linear));
  }
  // The fade is timed to end with the run: total 3 and fadeOut 1 start it at 2. A fadeOut longer
  // than the run starts at 0, and -1 means no fade.
  float fadeAt = fadeOut > 0 ? std::max(0.f, total - fadeOut) : -1;
  float elapsed = 0;
  bool faded = false;
  for (size_t i = 0; i < legs.size(); ++i) {
    SetMirror(MirrorFor(way[i], way[i + 1], isBasePoseRight, Mirrored()));
    float z = t->position().z;
    auto leg = yl::Tweens::Move(t, {way[i + 1].x, way[i + 1].y, z}, legs[i]);
    leg->SetEase(ease);
    tweens_.push_back(leg);
    // The fade starts inside whichever leg holds its moment.
    if (!faded && fadeAt >= 0 && fadeAt < elapsed + legs[i]) {
      // The delay is counted from the start of this leg: with legs of 1.5 seconds and fadeAt 2,
      // the second leg creates the fade with a delay of 0.5.
      if (auto f = Fade(std::min(fadeOut, total))) {
        f->SetDelay(std::max(0.f, fadeAt - elapsed));
        tweens_.push_back(f);
      }
      faded = true;
    }
    // A killed leg also counts as done; otherwise the routine would wait on it forever.
    auto done = [leg] { return !leg->IsActive() || leg->IsComplete(); };
    co_await yl::Until(done);
    elapsed += legs[i];
  }
  // The flags change before the events, so handlers already see the creature as fled. Deactivation
  // comes last, after they have run.
  fleeing_ = false;
  fled_ = true;
  OnFledEvent.Invoke();
  onFled.Invoke();
  if (disappear) gameObject()->SetActive(false);
}

void FleeCreature::OnDestroy() {
  AI_Base::OnDestroy();
  // The tweens act on this object's transform and renderers, so they must not outlive it.
  for (auto& tw : tweens_)
    if (tw) tw->Kill();
}

bool FleeCreature::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "RunAway") {
    RunAway();
    return true;
  }
  return AI_Base::InvokeAction(action, args);
}

