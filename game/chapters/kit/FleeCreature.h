#pragma once
// A creature that runs off: when the hero (or `watch`) comes within `fleeRange`, or when told to
// (RunAway, from a script or a scene-wired event), it stops its wandering, plays its run, faces
// the way it goes and runs along `path` (or `direction` for `distance`), shrinking or growing by
// `scaleBy` and fading out over the last `fadeOut` seconds; at the end it is switched off when
// `disappear`. It flees once. As a creature it pauses while the player holds or drags it.
//
//   {"type": "FleeCreature", "fleeRange": 3, "path": ["hill", "far"], "speed": 5,
//    "runAnimation": "run", "isBasePoseRight": false, "fadeOut": 1}
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/BindableEvent.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/Tween.h"
#include "engine/driver/Driver.h"
#include "engine/render/SpriteRenderer.h"
#include "game/world/AI_Base.h"

class PlayerCtrl;
class SpriteRendererGroup;

class FleeCreature : public AI_Base, public yl::IDriverQueryable {
 public:
  // Scene settings. Trigger.
  float fleeRange = 0;  // 0: only when told
  yl::Ref<yl::Transform> watch;  // empty: the hero
  // The way: points to run through, else `direction` (normalised) for `distance`.
  std::vector<yl::Ref<yl::Transform>> path;
  std::vector<yl::Vec2> points;  // world points, after `path`'s
  yl::Vec2 direction{1, 0};
  float distance = 8;
  // Pace: `speeds` per leg, else `speed`, else `duration` for the whole run.
  float speed = 0;
  std::vector<float> speeds;
  float duration = 2;
  yl::Ease ease = yl::Ease::Linear;
  float startDelay = 0;
  // Looks.
  std::string runAnimation = "run";
  float animationSpeed = 1;
  bool isBasePoseRight = true;  // the artwork faces right
  float scaleBy = 0;            // added to each axis of the scale over the run
  float fadeOut = 0;            // seconds before the end it starts to fade
  bool disappear = true;
  yl::Ref<AI_Base> wander;  // a wanderer stopped when it flees

  yl::Event<> OnFleeEvent, OnFledEvent;
  yl::MyBindableEvent<> onFlee, onFled;

  // The flee rule: something within `range` (2D distance, range above 0) sets it off.
  static bool WithinRange(yl::Vec2 self, yl::Vec2 other, float range);
  // Whether the picture is mirrored to run from `from` to `to`; facing stays as it was on a
  // purely vertical leg.
  static bool MirrorFor(yl::Vec2 from, yl::Vec2 to, bool isBasePoseRight, bool current);
  // The run's waypoints from `start`.
  std::vector<yl::Vec2> Waypoints(yl::Vec2 start) const;
  // Seconds for each leg of `way`.
  std::vector<float> LegDurations(const std::vector<yl::Vec2>& way) const;

  void RunAway();
  bool IsFleeing() const { return fleeing_; }
  bool HasFled() const { return fled_; }

  // Scene fields; the driver also asks for fleeing, fled.
  void DeclareFields(yl::Fields& f) override;
  // distance (to the watched object).
  bool DriverGet(const std::string& name, std::string& out) const override;
  void OnUpdate(float deltaTime) override;
  void OnDestroy() override;
  // "RunAway" as well as the creature's own actions.
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 protected:
  void OnStart() override;

 private:
  yl::Routine Run();
  yl::Transform* Watched() const;
  void SetMirror(bool m);
  bool Mirrored() const;
  yl::TweenPtr Fade(float duration);
  yl::Ref<yl::SkeletonAnimation> skel_;
  yl::Ref<yl::SpriteRenderer> sprite_;
  yl::Ref<SpriteRendererGroup> group_;
  std::vector<yl::TweenPtr> tweens_;
  mutable yl::Ref<PlayerCtrl> hero_;
  mutable int64_t nextLookup_ = 0;
  bool fleeing_ = false, fled_ = false;
};
