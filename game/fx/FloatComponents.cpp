/*
 * Moves a value a little each frame, or hands it to a tween, and writes it to a transform, light
 * or material. ScrollUV and LightFloat register for OnUpdate in Start, while the rotating
 * components and ValueController use the component's own Update. TransformFloat does no per-frame
 * work itself: it starts tweens and stops them by their target. ValueController turns pointer
 * positions into signed angles, keeping the previous direction between frames.
 */
#include "game/fx/FloatComponents.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/SpriteRenderer.h"
#include "game/fx/ShaderParamUtility.h"

YL_REGISTER_COMPONENT(ScrollUV);
YL_REGISTER_COMPONENT(TransformFloat);
YL_REGISTER_COMPONENT(LightFloat);
YL_REGISTER_COMPONENT(MiscRotate);
YL_REGISTER_COMPONENT(AudoRotate);
YL_REGISTER_COMPONENT(ValueController);

// ---- ScrollUV ----

void ScrollUV::DeclareFields(yl::Fields& f) {
  f.Value("offXSpeed", offXSpeed);
  f.Value("offYSpeed", offYSpeed);
}

void ScrollUV::Start() {
  RegisterUpdate();
  rend = GetComponent<yl::Renderer>();
  if (auto* r = rend.Get()) {
    // The block is filled from the renderer first, because OnUpdate later hands the whole block
    // back and would otherwise drop values set there before.
    r->GetPropertyBlock(block);
    if (auto* sr = dynamic_cast<yl::SpriteRenderer*>(r)) block.SetTexture(ShaderParamUtility::MainTex, sr->sprite.texture);
  }
}

void ScrollUV::OnUpdate(float dt) {
  // Speeds are per second: at 0.05 the offset has grown by 0.1 after two seconds.
  offx += offXSpeed * dt;
  offy += offYSpeed * dt;
  // The scroll itself goes through the offset properties the renderer understands.
  block.SetColor(ShaderParamUtility::MainTexST, yl::Color(1, 1, offx, offy));
  block.SetFloat(ShaderParamUtility::OffsetX, offx);
  block.SetFloat(ShaderParamUtility::OffsetY, offy);
  if (auto* r = rend.Get()) r->SetPropertyBlock(block);
}

// ---- TransformFloat ----

void TransformFloat::DeclareFields(yl::Fields& f) {
  f.Value("transformType", transformType);
  f.Value("easeType", easeType);
  f.Value("isAutoPlay", isAutoPlay);
  f.Value("loopCount", loopCount);
  f.Value("loopType", loopType);
  f.Value("duration", duration);
  f.Value("delay", delay);
  f.Value("targetPos", targetPos);
  f.Value("baseMatOffset", baseMatOffset);
  f.Value("targetMatOffset", targetMatOffset);
}

void TransformFloat::Start() {
  if (isAutoPlay) StartFloat();
}

void TransformFloat::StartMove() {
  yl::Transform* t = transform();
  yl::TweenPtr tw;
  if (transformType == MoveType::T_Transform) {
    tw = yl::Tweens::LocalMove(t, targetPos, duration);
  } else {
    // The anchored position of a UI rectangle is its local x, y here.
    yl::Vec3 lp = t->localPosition();
    // Only x and y are animated; the present z is used as the target, so the rectangle keeps its
    // depth.
    tw = yl::Tweens::LocalMove(t, {targetPos.x, targetPos.y, lp.z}, duration);
  }
  tw->SetDelay(delay)->SetEase(easeType)->SetLoops(loopCount, loopType);
}

void TransformFloat::StartFloat() {
  if (transformType != MoveType::ShaderOffset) {
    StartMove();
    return;
  }
  auto* g = GetComponent<yl::Graphic>();
  if (!g) return;
  yl::MaterialPtr m = g->material();
  if (!m) return;
  auto run = [&](const char* prop, float from, float to) {
    // The starting value is written before the tween is made, so the loop runs between the base
    // and target offsets whatever the material held.
    m->SetFloat(prop, from);
    yl::RenderTweens::MaterialFloat(m, prop, to, duration)->SetEase(easeType)->SetLoops(loopCount, loopType);
  };
  // A target of 0 means that this axis is not animated: a target of (0, 0.5) moves only the Y
  // offset and leaves X untouched.
  if (targetMatOffset.y != 0) run(ShaderParamUtility::OffsetY, baseMatOffset.y, targetMatOffset.y);
  if (targetMatOffset.x != 0) run(ShaderParamUtility::OffsetX, baseMatOffset.x, targetMatOffset.x);
}

// No tween handle is stored; the transform itself is the key by which the move is found and
// stopped.
void TransformFloat::KillFloat() { yl::Tweens::Kill(transform()); }

void TransformFloat::StartFloatBlend(yl::Vec3 offset) {
  KillFloat();
  // The running move is stopped before the position is read, and the target is relative to where
  // the object is now: at (2, 0, 0) an offset of (0, 1, 0) gives (2, 1, 0). It overwrites the
  // configured targetPos.
  targetPos = transform()->localPosition() + offset;
  if (transformType != MoveType::ShaderOffset) StartMove();
}

bool TransformFloat::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "StartFloat") StartFloat();
  else if (action == "KillFloat") KillFloat();
  else return false;
  return true;
}

// ---- LightFloat ----

void LightFloat::DeclareFields(yl::Fields& f) {
  f.Ref("taragetLight", taragetLight);
  f.Value("isRandomPos", isRandomPos);
  f.Value("randomOffsetLength", randomOffsetLength);
  f.Value("isRandoxstensity", isRandoxstensity);
  f.Value("randoxstensity", randoxstensity);
  f.Value("instensityChangeSpeed", instensityChangeSpeed);
  f.Value("isRandomOutside", isRandomOutside);
  f.Value("randomOutside", randomOutside);
  f.Value("OutsideChangeSpeed", OutsideChangeSpeed);
  f.Value("IsPlayUpdate", IsPlayUpdate);
}

void LightFloat::Start() {
  if (!taragetLight) taragetLight = GetComponent<yl::Light2D>();
  basePos = transform()->localPosition();
  RegisterUpdate();
}

namespace {
// One per-frame step of a value bouncing between two bounds; the speed turns at each bound.
void Bounce(float& v, float& speed, float lo, float hi) {
  // The step is per call, not per second. With bounds 0 and 1 and speed 0.05, 0.98 becomes 1.03,
  // is cut to 1, and the next step gives 0.95.
  v += speed;
  if (v > hi) {
    v = hi;
    speed = -speed;
  } else if (v < lo) {
    v = lo;
    speed = -speed;
  }
}
}  // namespace

void LightFloat::OnUpdate(float) {
  if (isRandomPos) {
    // The square root spreads the points evenly over the disc: a random value of 0.25 gives half
    // the radius, so a quarter of the points fall in the inner quarter of the area.
    float a = yl::Random::Range(0.f, 2 * yl::kPi), r = std::sqrt(yl::Random::Value());
    yl::Vec3 lp = transform()->localPosition();
    // Offsets are taken from basePos, not from the present position, so the jitter never drifts
    // away.
    transform()->SetLocalPosition({basePos.x + std::cos(a) * r * randomOffsetLength,
                                   basePos.y + std::sin(a) * r * randomOffsetLength, lp.z});
  }
  auto* l = taragetLight.Get();
  if (!l) return;
  // Bounce flips the sign of the speed field itself, so the field carries the present direction
  // from frame to frame.
  if (isRandoxstensity) Bounce(l->intensity, instensityChangeSpeed, randoxstensity.x, randoxstensity.y);
  if (isRandomOutside) Bounce(l->pointLightOuterRadius, OutsideChangeSpeed, randomOutside.x, randomOutside.y);
}

// ---- MiscRotate ----

void MiscRotate::DeclareFields(yl::Fields& f) {
  f.Value("rorateSpeed", rorateSpeed);
  f.Ref("renderer", rend);
  f.Ref("image", image);
}

void MiscRotate::Start() {
  if (!image) image = GetComponent<yl::Image>();
  if (!rend) rend = GetComponent<yl::Renderer>();
  // An image takes precedence over a renderer. With neither, mat_ stays null and ChangeRotate does
  // nothing.
  if (auto* im = image.Get()) mat_ = im->material();
  else if (auto* r = rend.Get()) mat_ = r->material();
}

void MiscRotate::ChangeRotate(float v) {
  if (mat_) mat_->SetFloat(ShaderParamUtility::RotateUvAmount, v);
}

void MiscRotate::Update() {
  rorateAmount += yl::Time::deltaTime * rorateSpeed;
  // The amount restarts at 0 once it passes 6.28, which at speed 1 happens roughly every 6.28
  // seconds.
  if (rorateAmount > 6.28f) rorateAmount = 0;
  ChangeRotate(rorateAmount);
}

// ---- AudoRotate ----

void AudoRotate::DeclareFields(yl::Fields& f) {
  f.Value("rotateDir", rotateDir);
  f.Value("rotateSpeed", rotateSpeed);
}

void AudoRotate::Update() {
  yl::Vec3 e = transform()->localEulerAngles();
  // The map's at throws for a direction that is not in it, so a new RotateDir needs an entry in
  // axes.
  transform()->SetLocalEulerAngles(e + axes.at(rotateDir) * (yl::Time::deltaTime * rotateSpeed));
}

// ---- ValueController ----

void ValueController::Sweep(yl::Vec3 dir) {
  dir = yl::Vec3(dir.x, 0, dir.z).Normalized();
  // A pointer exactly over the object has no direction; the sample is skipped and the previous
  // direction stays.
  if (dir.Length() == 0) return;
  // The first sample of a drag is compared with itself, so grabbing the object does not make it
  // jump.
  if (oldVector3 == yl::Vec3{}) oldVector3 = dir;
  float cross = dir.x * oldVector3.z - dir.z * oldVector3.x;
  // Rounding can push the product of two unit vectors just past 1, where acos would return NaN.
  float dot = std::clamp(dir.x * oldVector3.x + dir.z * oldVector3.z, -1.f, 1.f);
  float angle = std::acos(dot) * yl::kRad2Deg;
  if (cross > 0 || cross < 0) {
    // The cross product gives the side: from (0, 0, 1) to (1, 0, 0) it is 1, so the turn is +90
    // degrees. At 0 the directions are equal or opposite and nothing turns.
    float signedAngle = cross > 0 ? angle : -angle;
    outAngle += signedAngle;
    yl::Vec3 e = transform()->localEulerAngles();
    transform()->SetLocalEulerAngles({e.x, e.y + signedAngle, e.z});
  }
  oldVector3 = dir;
}

void ValueController::Update() {
  if (!yl::Input::GetMouseButton(0)) {
    // Dropping the last direction while the button is up makes the next press start a new sweep.
    Release();
    return;
  }
  yl::Camera* cam = yl::Camera::main();
  if (!cam) return;
  // A side view has no depth to sweep through: the screen's height stands in for it.
  yl::Vec3 hit = cam->ScreenToWorldPoint(yl::Input::mousePosition());
  auto* col = GetComponent<yl::Collider2D>();
  // Samples outside the collider are ignored but the last direction is kept, so coming back in
  // applies the whole angle in between at once.
  if (col && !col->OverlapPoint(hit.xy())) return;
  yl::Vec3 p = transform()->position();
  Sweep({hit.x - p.x, 0, hit.y - p.y});
}
