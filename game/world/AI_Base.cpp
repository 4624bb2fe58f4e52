/*
 * Moves and animates the creatures. Each behaviour registers for updates in OnStart; its OnUpdate
 * then counts time, moves or changes animation, and returns early while isPlay is false, so Stop
 * freezes timers and position and Play resumes from there. AIRandomPosition draws a goal in
 * RandowmNewPos and travels to it in OnUpdate, while AI_lv_ma and AI_Pig draw an animation and how
 * long to keep it in RandomNewAnimation.
 */
#include "game/world/AI_Base.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "game/world/BezierUtility.h"

YL_REGISTER_COMPONENT(AI_Base);
YL_REGISTER_COMPONENT(AIRandomPosition);
YL_REGISTER_COMPONENT(AI_lv_ma);
YL_REGISTER_COMPONENT(AI_Pig);

void AI_Base::ReadSettings(yl::SettingsReader& r) {
  r.Read("isPlay", isPlay);
  r.Read("IsPlayUpdate", IsPlayUpdate);
}

bool AI_Base::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "Play") Play();
  else if (action == "Stop") Stop();
  else if (action == "CharToObject") CharToObject();
  else return false;
  return true;
}

// ---- AIRandomPosition ----

void AIRandomPosition::ReadSettings(yl::SettingsReader& r) {
  AI_Base::ReadSettings(r);
  r.Read("rendererType", rendererType);
  r.Read("randomPosType", randomPosType);
  r.Read("moveType", moveType);
  r.Read("lookAtType", lookAtType);
  r.Read("bezierSpeed", bezierSpeed);
  r.Read("linerSpeed", linerSpeed);
  r.Read("insideRadius", insideRadius);
  r.Read("outsideRadius", outsideRadius);
  r.Read("width", width);
  r.Read("height", height);
  r.Read("bezierUpOffY", bezierUpOffY);
  r.Read("lookAtTarget", lookAtTarget);
  r.Read("autoFlip", autoFlip);
  r.Read("isBasePoseRight", isBasePoseRight);
  r.Read("isEndPosRandomNewPos", isEndPosRandomNewPos);
  r.Read("delayRandomPos", delayRandomPos);
  r.Read("randomInterverTimerV2", randomInterverTimerV2);
  r.Read("isDebugLine", isDebugLine);
}

void AIRandomPosition::OnStart() {
  RegisterUpdate();
  // The centre, the squared inner radius and the renderer must be set before the first
  // RandowmNewPos, which draws around the one, compares with the other and flips the third.
  basePos = transform()->position();
  sqrInsideDiameter = insideRadius * insideRadius;
  if (rendererType == RendererType::SpriteRenderer) spriteRenderer = GetComponent<yl::SpriteRenderer>();
  else skeletonAnimation = GetComponent<yl::SkeletonAnimation>();
  RandowmNewPos();
  yl::Ref<AIRandomPosition> self(this);
  // Once put down somewhere else, the creature has to wander around the new place instead of
  // heading back to the old one.
  backSub_ = OnCharToObjectEvent.Listen([self] {
    if (auto* s = self.Get()) s->ResetNewPos();
  });
}

void AIRandomPosition::ResetNewPos() {
  basePos = transform()->position();
  RandowmNewPos();
}

namespace {
// Uniform over the unit disc.
yl::Vec2 InsideUnitCircle() {
  float a = yl::Random::Range(0.f, 2 * yl::kPi);
  // The square root evens out the density: half of the draws must fall within radius 0.707, which
  // encloses half of the area, and not within 0.5.
  float r = std::sqrt(yl::Random::Value());
  return {std::cos(a) * r, std::sin(a) * r};
}
}  // namespace

void AIRandomPosition::RandowmNewPos() {
  OnRandowmNewPosEvnet.Invoke();
  interverTimer = yl::Random::Range(randomInterverTimerV2.x, randomInterverTimerV2.y);
  yl::Vec3 cur = transform()->position();
  tempCurrTransPos = cur;
  if (randomPosType == RandomPosType::Rectangle) {
    newpos = {yl::Random::Range(basePos.x - width / 2, basePos.x + width / 2),
              yl::Random::Range(basePos.y - height / 2, basePos.y + height / 2), 0};
  } else {
    yl::Vec2 p = InsideUnitCircle() * outsideRadius;
    // A draw inside the inner radius is pushed out to it in its own direction. With radii 1 and 2,
    // (0.3, 0.4) has squared length 0.25, below 1, and becomes (0.6, 0.8).
    if (p.SqrLength() < sqrInsideDiameter) {
      yl::Vec2 dir = p.Normalized();
      // A draw at the very centre has no direction; any will do.
      if (dir.SqrLength() == 0) dir = {1, 0};
      p = dir * insideRadius;
    }
    newpos = {basePos.x + p.x, basePos.y + p.y, basePos.z};
  }
  if (moveType == MoveType::Beizer) {
    bezierOffvalue = 0;
    // The control point is the midpoint raised by bezierUpOffY, and the curve rises half as far.
    // From (0, 0) to (4, 0) with an offset of 1 it is (2, 1), and the path peaks at y = 0.5.
    bezierCenterPos = (cur.xy() + newpos.xy()) * 0.5f + yl::Vec2{0, bezierUpOffY};
  }
  if (autoFlip) {
    // Art that faces right is mirrored for a goal on the left, art that faces left for a goal on
    // the right. An equal x leaves it unmirrored.
    bool flip = (isBasePoseRight && newpos.x < cur.x) || (!isBasePoseRight && newpos.x > cur.x);
    if (auto* sr = spriteRenderer.Get()) sr->flipX = flip;
    if (auto* sk = skeletonAnimation.Get()) sk->SetFlipX(flip);
  }
}

void AIRandomPosition::OnUpdate(float dt) {
  if (!isPlay) return;
  yl::Transform* t = transform();
  yl::Vec3 pos = t->position();
  // The distance is squared, so the goal counts as reached within 0.1 units.
  if ((newpos.xy() - pos.xy()).SqrLength() > 0.01f) {
    yl::Vec3 next;
    if (moveType == MoveType::Beizer) {
      // The speed is curve parameter per second, not distance: at 5 the whole curve takes 0.2
      // seconds, however long it is.
      bezierOffvalue += bezierSpeed * dt;
      next = BezierUtility::Bezier2(tempCurrTransPos, yl::Vec3(bezierCenterPos, 0), newpos, yl::Clamp01(bezierOffvalue));
    } else {
      yl::Vec2 d = newpos.xy() - pos.xy();
      float len = d.Length(), step = linerSpeed * dt;
      // The last step is cut to end on the goal, as a full one could overshoot it and swing back
      // and forth.
      next = len <= step ? yl::Vec3(newpos.xy(), 0) : yl::Vec3(pos.xy() + d / len * step, 0);
    }
    next.z = 0;
    t->SetPosition(next);
    if (lookAtTarget && lookAtType != LookAxisType::Z) {
      // Only the in-plane axes can turn towards a goal in a side view.
      yl::Vec2 dir = (newpos.xy() - next.xy()).Normalized();
      float rot = t->eulerAngles().z * yl::kDeg2Rad;
      yl::Vec2 axis = lookAtType == LookAxisType::X ? yl::Vec2{std::cos(rot), std::sin(rot)}
                                                    : yl::Vec2{-std::sin(rot), std::cos(rot)};
      yl::Vec2 a = yl::Vec2::Lerp(axis, dir, yl::Clamp01(2 * yl::Time::time));
      if (a.SqrLength() > 1e-8f) {
        float ang = std::atan2(a.y, a.x) * yl::kRad2Deg;
        // atan2 gives the angle at which the local x axis would point along a; the local y axis is
        // 90 degrees ahead of it. Straight up gives 90, so the object's own angle is 0.
        if (lookAtType == LookAxisType::Y) ang -= 90;
        yl::Vec3 e = t->eulerAngles();
        t->SetEulerAngles({e.x, e.y, ang});
      }
    }
  } else if (isEndPosRandomNewPos) {
    // This branch runs in every frame of the wait, so the flag limits the arrival event to one per
    // goal.
    if (!isMoveEndTarget) {
      isMoveEndTarget = true;
      OnMoveEndTargetEvnet.Invoke();
    }
    timer += dt;
    if (timer > delayRandomPos) {
      RandowmNewPos();
      isMoveEndTarget = false;
      timer = 0;
    }
  }
  // Here the goal changes on a timer that runs from the last draw, whether or not the creature has
  // arrived.
  if (!isEndPosRandomNewPos) {
    timer += dt;
    if (timer > interverTimer) {
      RandowmNewPos();
      timer = 0;
    }
  }
}

// ---- AI_lv_ma ----

void AI_lv_ma::ReadSettings(yl::SettingsReader& r) {
  AI_Base::ReadSettings(r);
  r.ReadRef("skelAnimation", skelAnimation);
  r.Read("durantionV2", durantionV2);
}

void AI_lv_ma::OnStart() {
  if (!skelAnimation) skelAnimation = GetComponent<yl::SkeletonAnimation>();
  RegisterUpdate();
  RandomNewAnimation();
}

void AI_lv_ma::RandomNewAnimation() {
  duration = yl::Random::Range(durantionV2.x, durantionV2.y);
  timer = 0;
  const char* name = yl::Random::Value() > 0.4f ? "idle2" : "idle";
  if (auto* sk = skelAnimation.Get(); sk && sk->valid()) sk->SetAnimation(0, name, true);
}

void AI_lv_ma::OnUpdate(float dt) {
  if (!isPlay) return;
  timer += dt;
  if (timer >= duration) RandomNewAnimation();
}

// ---- AI_Pig ----

void AI_Pig::ReadSettings(yl::SettingsReader& r) {
  AI_Base::ReadSettings(r);
  r.ReadRef("skelAnimation", skelAnimation);
  r.Read("isOutAreaToIdle", isOutAreaToIdle);
  r.Read("areaV2", areaV2);
  r.Read("randomDelayAnima", randomDelayAnima);
  r.Read("walkSpeed", walkSpeed);
  r.Read("runSpeed", runSpeed);
}

void AI_Pig::OnStart() {
  if (!skelAnimation) skelAnimation = GetComponent<yl::SkeletonAnimation>();
  RegisterUpdate();
  // The keys match dictSkelName: 0 stands, 1 runs, 2 walks. The speeds are copied, so changing
  // walkSpeed or runSpeed later has no effect on the movement.
  dictMoveSpeed = {{0, 0.f}, {1, runSpeed}, {2, walkSpeed}};
  RandomNewAnimation();
}

void AI_Pig::RandomNewAnimation() {
  timer = 0;
  duration = yl::Random::Range(randomDelayAnima.x, randomDelayAnima.y);
  // Range has to leave out its upper bound here, since dictSkelName has the keys 0 to 2 and at()
  // throws for 3.
  skelIndex = yl::Random::Range(0, 3);
  current_ = dictSkelName.at(skelIndex);
  if (auto* sk = skelAnimation.Get(); sk && sk->valid()) sk->SetAnimation(0, current_, true);
}

void AI_Pig::OnUpdate(float dt) {
  if (!isPlay) return;
  yl::Transform* t = transform();
  yl::Vec3 p = t->position();
  float left = areaV2.x, right = areaV2.y;
  // A pig well outside its range stands idle, and its timer rests. The margin of 0.2 leaves small
  // crossings to the turn below: with limits 3 and 6, idling starts below 2.8 or above 6.2.
  if (isOutAreaToIdle && (p.x < left - 0.2f || p.x > right + 0.2f)) {
    if (current_ != "idel") {
      current_ = "idel";
      if (auto* sk = skelAnimation.Get(); sk && sk->valid()) sk->SetAnimation(0, current_, true);
    }
    return;
  }
  timer += dt;
  if (timer >= duration) RandomNewAnimation();
  if (p.x <= left) {
    forward = -forward;
    // Set just inside the edge, because a pig left on it would pass the same test in the next
    // frame and turn round again. With left at 3, an x of 2.99 becomes 3.05.
    p.x = left + 0.05f;
    t->SetPosition(p);
  } else if (p.x >= right) {
    forward = -forward;
    p.x = right - 0.05f;
    t->SetPosition(p);
  }
  float speed = dictMoveSpeed.count(skelIndex) ? dictMoveSpeed[skelIndex] : 0.f;
  // Its own axes: a turned pig walks along its own left (scale does not stretch the step).
  float rot = t->eulerAngles().z * yl::kDeg2Rad;
  // A forward of 1 walks to the local left and -1 to the right, hence the minus sign.
  float d = -float(forward) * speed * dt;
  yl::Vec2 step{std::cos(rot) * d, std::sin(rot) * d};
  t->SetPosition(t->position() + yl::Vec3(step, 0));
  if (auto* sk = skelAnimation.Get()) sk->SetFlipX(forward != 1);
}
