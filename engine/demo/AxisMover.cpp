/*
 * Reads an input axis in Update and hands it with the frame time to Step, which moves the object
 * in x and turns the artwork through Face. Start derives the first facing from the mirror flag
 * already on the artwork, and Face later writes that flag by the same rule turned round.
 */
#include "engine/demo/AxisMover.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/SpriteRenderer.h"

namespace yl {

YL_REGISTER_COMPONENT(AxisMover);

void AxisMover::DeclareFields(Fields& f) {
  f.Value("axis", axis)
      .Value("speed", speed)
      .Value("minX", minX)
      .Value("maxX", maxX)
      .Value("facesRight", facesRight)
      .Value("unscaledTime", unscaledTime)
      .Ref("flipTarget", flipTarget)
      .State("axisValue", lastAxis_)
      .State("facing", [this] { return facingRight_ ? "right" : "left"; });
}

void AxisMover::ReadSettings(SettingsReader&) {
  // std::clamp in Step needs a low bound that is not above the high one, so limits given the wrong
  // way round are swapped.
  if (minX > maxX) std::swap(minX, maxX);
}

void AxisMover::Start() {
  // Whatever the artwork shows at start counts as the facing until the first move.
  GameObject* go = flipTarget ? flipTarget.Get() : gameObject();
  bool mirrored = false;
  if (auto* sr = go->GetComponentInChildren<SpriteRenderer>(true)) mirrored = sr->flipX;
  else if (auto* sa = go->GetComponentInChildren<SkeletonAnimation>(true)) mirrored = sa->FlipX();
  // Artwork that looks right and is not mirrored gives false != true, so it faces right; mirrored,
  // it faces left.
  facingRight_ = mirrored != facesRight;
}

void AxisMover::Update() { Step(Input::GetAxis(axis), unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime); }

void AxisMover::Step(float value, float dt) {
  lastAxis_ = value;
  // A zero or non-finite axis leaves position and facing alone, so the object keeps looking the
  // way it last went.
  if (value == 0 || !std::isfinite(value)) return;
  value = std::clamp(value, -1.f, 1.f);
  Transform* t = transform();
  Vec3 p = t->position();
  p.x = std::clamp(p.x + value * speed * dt, minX, maxX);
  t->SetPosition(p);
  Face(value > 0);
}

void AxisMover::Face(bool right) {
  facingRight_ = right;
  bool mirrored = right != facesRight;
  GameObject* go = flipTarget ? flipTarget.Get() : gameObject();
  if (auto* sr = go->GetComponentInChildren<SpriteRenderer>(true)) sr->flipX = mirrored;
  if (auto* sa = go->GetComponentInChildren<SkeletonAnimation>(true)) sa->SetFlipX(mirrored);
}

}  // namespace yl
