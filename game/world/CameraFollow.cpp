/*
 * Moves the camera after a target and fits the view and the scenery to it. CameraFollow measures
 * half the view's width once in Start, then a routine eases toward the target and clamps to the
 * level's limits, in that order, once per frame or fixed step. CameraAdjustor chooses the
 * orthographic size from the shape of the screen. CameraLensForScene and CameraParallax move
 * scenery by the camera's travel: the first measures it from a fixed starting point, the second
 * from the previous update.
 */
#include "game/world/CameraFollow.h"
#include "game/world/SceneUniversalMgr.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "game/core/DeviceUtility.h"
#include "game/core/LLog.h"

YL_REGISTER_COMPONENT(CameraFollow);
YL_REGISTER_COMPONENT(CameraAdjustor);
YL_REGISTER_COMPONENT(CameraLensForScene);
YL_REGISTER_COMPONENT(CameraParallax);

// ---- CameraFollow ----

void CameraFollow::DeclareFields(yl::Fields& f) {
  f.Value("isFollow", isFollow);
  f.Value("offsetX", offsetX);
  f.Value("isFollowY", isFollowY);
  f.Ref("camera", camera);
  f.Ref("followTarget", followTarget);
  f.Value("movelerpSpeed", movelerpSpeed);
  f.Ref("boundsLeftPos", boundsLeftPos);
  f.Ref("boundsRightPos", boundsRightPos);
  f.Ref("clampLeftPos", clampLeftPos);
  f.Ref("ClampRightPos", ClampRightPos);
  f.Value("isFixedUpdateFollow", isFixedUpdateFollow);
}

// Falls back to this component's own transform when there is no camera, so following and clamping
// still have something to move.
yl::Transform* CameraFollow::CamTransform() const {
  auto* c = camera.Get();
  return c ? c->transform() : transform();
}

yl::Vec3 CameraFollow::CurrentMainCameraPos() const { return CamTransform()->position(); }

// A camera set in the scene wins, then one on this object, then the main camera. The width must be
// known before ClampPos runs, since the clamp places the camera by it.
void CameraFollow::Start() {
  if (!camera) camera = GetComponent<yl::Camera>();
  if (!camera) camera = yl::Camera::main();
  // Half the view's width in world units: a size of 5.4 at an aspect of 16/9 gives 9.6. It is not
  // measured again in this class, so a later change of size does not reach the clamp.
  if (auto* c = camera.Get()) acpectLength = c->orthographicSize * c->aspect();
  if (auto* l = boundsLeftPos.Get()) l->SetLocalPosition({-acpectLength, 0, 0});
  if (auto* rr = boundsRightPos.Get()) rr->SetLocalPosition({acpectLength, 0, 0});
  if (!followTarget) {
    LLog::LogError("没有目标对象");
    return;
  }
  // Clamping once here puts the camera inside the limits before the loop makes its first move.
  ClampPos();
  yl::StartRoutine(this, FollowLoop());
}

// The first pass only waits, so movement begins one frame or step after Start. Clearing isFollow
// pauses the motion and the clamp but keeps the routine alive, so setting it again resumes the
// follow.
yl::Routine CameraFollow::FollowLoop() {
  bool first = true;
  while (true) {
    if (!first && isFollow) {
      FollowTarget();
      ClampPos();
    }
    first = false;
    // Read again on each pass, so SetFollowType takes hold at the next wait without restarting the
    // routine.
    if (isFixedUpdateFollow) co_await yl::NextFixedStep();
    else co_await yl::NextFrame();
  }
}

// Covers a fraction of the remaining distance per call, so the camera slows as it nears the goal.
// With speed 6 and dt 0.02 the fraction is 0.12, and a gap of 10 shrinks by 1.2. Height follows
// only with isFollowY, and depth is kept.
void CameraFollow::FollowTarget(float dt) {
  auto* target = followTarget.Get();
  if (!target) return;
  yl::Transform* cam = CamTransform();
  yl::Vec3 c = cam->position(), t = target->position();
  yl::Vec3 goal{t.x + offsetX, isFollowY ? t.y : c.y, c.z};
  // Capped at 1 so that a long frame lands on the goal instead of overshooting it.
  float k = yl::Clamp01(dt * movelerpSpeed);
  cam->SetPosition(c + (goal - c) * k);
}

// The edge markers are children of the camera; without them the edges are the view's own.
float CameraFollow::LeftEdge() const {
  if (auto* l = boundsLeftPos.Get()) return l->position().x;
  return CamTransform()->position().x - acpectLength;
}
float CameraFollow::RightEdge() const {
  if (auto* r = boundsRightPos.Get()) return r->position().x;
  return CamTransform()->position().x + acpectLength;
}

// With a left limit at -20 and a half width of 9.6, a camera at -12 shows down to -21.6 and is
// moved to -10.4. A missing limit leaves its side open. The left side is tested first, so it wins
// where the level is narrower than the view.
void CameraFollow::ClampPos() {
  yl::Transform* cam = CamTransform();
  yl::Vec3 c = cam->position();
  if (auto* l = clampLeftPos.Get(); l && LeftEdge() < l->position().x) {
    cam->SetPosition({l->position().x + acpectLength, c.y, c.z});
  } else if (auto* r = ClampRightPos.Get(); r && RightEdge() > r->position().x) {
    cam->SetPosition({r->position().x - acpectLength, c.y, c.z});
  }
}

void CameraFollow::DoShakeCamera() {
  // A punch: a decaying shake along x that ends where it began, laid over the follow.
  yl::Ref<yl::Transform> cam(CamTransform());
  // Remembers the offset already in the position, so each tick adds only the difference and keeps
  // whatever the follow did in between.
  auto applied = std::make_shared<float>(0.f);
  const float strength = 0.5f, vibrato = 20;
  yl::Tweens::Float(0, 1, 0.5f, [cam, applied, strength, vibrato](float t) {
    auto* c = cam.Get();
    if (!c) return;
    float decay = 1 - t;
    // The sine makes ten full swings while the strength fades. At t = 0.025 it peaks at 0.5 *
    // 0.975 = 0.4875. The last factor forces an exact zero at t = 1, so no offset is left behind.
    float off = strength * decay * std::sin(t * vibrato * yl::kPi) * (t < 1 ? 1.f : 0.f);
    yl::Vec3 p = c->position();
    c->SetPosition({p.x + off - *applied, p.y, p.z});
    *applied = off;
  })->SetEase(yl::Ease::Linear)->SetTarget(cam.Get());
}

bool CameraFollow::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  // No argument counts as true; otherwise only the exact texts "true" and "1" do, so "True"
  // switches off.
  bool flag = args.empty() || args[0] == "true" || args[0] == "1";
  if (action == "DoShakeCamera") DoShakeCamera();
  else if (action == "SetFollow") isFollow = flag;
  else if (action == "SetFollowType") SetFollowType(flag);
  else return false;
  return true;
}

bool CameraFollow::DriverGet(const std::string& name, std::string& out) const {
  if (name == "isFollow") out = isFollow ? "true" : "false";
  else if (name == "acpectLength") out = fmt::format("{:g}", acpectLength);
  else if (name == "left") out = fmt::format("{:g}", LeftEdge());
  else if (name == "right") out = fmt::format("{:g}", RightEdge());
  else return false;
  return true;
}

// ---- CameraAdjustor ----

void CameraAdjustor::DeclareFields(yl::Fields& f) {
  f.Ref("currCamera", currCamera);
  f.Value("isFixed", isFixed);
  f.Value("designResolution", designResolution);
  f.Value("fixedOrthographicSize", fixedOrthographicSize);
}

// Looked up on first use and kept; null when the object carries no camera, which callers must
// allow for.
yl::Camera* CameraAdjustor::CurrCamera() {
  if (!currCamera) currCamera = GetComponent<yl::Camera>();
  return currCamera.Get();
}

void CameraAdjustor::Awake() {
  yl::Camera* c = CurrCamera();
  if (!c) return;
  yl::Vec2 s = c->ScreenSize();
  SetMatch(s.x, s.y);
}

// Other platforms take the fixed size whatever the screen. Phones and tablets derive it from the
// design resolution, and a tablet also gets a viewport with the design's proportions.
void CameraAdjustor::SetMatch(float width, float height) {
  yl::Camera* c = CurrCamera();
  bool phone = DeviceUtility::IsMobile || yl::Engine::Get().Options().platform == "phone";
  auto setSize = [c](float v) {
    if (c) c->orthographicSize = v;
  };
  if (!phone) {
    setSize(fixedOrthographicSize);
    return;
  }
  float dw = designResolution.x, dh = designResolution.y;
  bool landscape = width >= height;
  float longSide = std::max(width, height), shortSide = std::min(width, height);
  // Compares the sides regardless of orientation: 4:3 (1.33) counts as a tablet, 16:9 (1.78) does
  // not.
  bool tablet = longSide < 1.7f * shortSide;
  if (tablet) {
    setSize(dh * 0.005f);
    if (landscape) {
      // For 1024 by 768 against 1920 by 1080 this is 1.333 / 1.778 = 0.75, so the viewport starts
      // at 0.125 and leaves equal bands above and below.
      float h = (width / height) / (dw / dh);
      viewport = {0, (1 - h) / 2, 1, h};
    } else {
      float w = (height / width) / (dh / dw);
      viewport = {(1 - w) / 2, 0, w, 1};
    }
    return;
  }
  if (landscape) {
    setSize(dh * 0.005f);
    return;
  }
  // Keeps the design's full width in view on an upright phone. At 1080 by 1920 the size is 9.6 *
  // 1.778 = 17.07, and multiplied by the aspect 0.5625 that gives back a half width of 9.6, which
  // is 1920 * 0.005.
  setSize((height * 0.005f) * (dw / width));
  viewport = {0, 0, 1, 1};
}

// ---- CameraLensForScene ----

void CameraLensForScene::DeclareFields(yl::Fields& f) {
  f.Value("moveSpeedRatio", moveSpeedRatio);
  f.Ref("camera_Follow", camera_Follow);
  f.Value("IsPlayFixedUpdate", IsPlayFixedUpdate);
}

void CameraLensForScene::Start() {
  if (!camera_Follow)
    if (auto* s = SceneUniversalMgr::Ins()) camera_Follow = s->cameraFollow;
  // Both starting points are taken before registering, because each fixed update measures from
  // them.
  if (auto* cf = camera_Follow.Get()) baseCameraPos = cf->CurrentMainCameraPos();
  basePos = transform()->position();
  RegisterFixedUpdate();
}

// Works from the starting points rather than the last position, so rounding never piles up. With a
// ratio of 0.5, a camera that has gone 4 to the right leaves the object 2 to the left of its
// start. Only x is set; y and z stay free for others.
void CameraLensForScene::OnFixedUpdate(float) {
  auto* cf = camera_Follow.Get();
  if (!cf) return;
  yl::Vec3 p = transform()->position();
  p.x = basePos.x - (cf->CurrentMainCameraPos().x - baseCameraPos.x) * moveSpeedRatio;
  transform()->SetPosition(p);
}

// ---- CameraParallax ----

void CameraParallax::ReadSettings(yl::SettingsReader& r) {
  r.ReadRef("mainCamera", mainCamera);
  r.Read("smoothTime", smoothTime);
  r.Read("IsPlayUpdate", IsPlayUpdate);
  // Layers already held are replaced only when the settings carry this key; clearing first keeps a
  // second read from doubling them.
  if (r.Has("parallaxDatas")) {
    parallaxDatas.clear();
    for (auto& sub : r.Items("parallaxDatas")) {
      ParallaxData d;
      sub.Read("speedRatio", d.speedRatio);
      sub.Read("isFlip", d.isFlip);
      sub.ReadRefs("transArray", d.transArray);
      parallaxDatas.push_back(std::move(d));
    }
  }
}

void CameraParallax::Start() {
  if (!mainCamera) mainCamera = yl::Camera::main();
  if (auto* c = mainCamera.Get()) cameraTrans = c->transform();
  // Recorded before the first update, which would otherwise take the camera's whole position as
  // one jump.
  if (auto* t = cameraTrans.Get()) lastCameraPos = t->position();
  RegisterUpdate();
}

// The delta points backwards, so an unflipped layer moves with the camera and a flipped one
// against it. With the camera 1 to the right, ratio 0.5 and dt 1/60, k is 0.5 and the layer moves
// 0.25 right, or left when flipped.
void CameraParallax::OnUpdate(float dt) {
  auto* cam = cameraTrans.Get();
  if (!cam) return;
  yl::Vec3 now = cam->position();
  yl::Vec3 delta = lastCameraPos - now;
  float k = yl::Clamp01(smoothTime * dt);
  for (auto& d : parallaxDatas) {
    float s = d.isFlip ? 1.f : -1.f;
    yl::Vec3 move = delta * (d.speedRatio * s * k);
    for (auto& tr : d.transArray)
      if (auto* t = tr.Get()) t->SetPosition(t->position() + move);
  }
  // Advances by the full movement even when k applied only part of it, so the remainder is dropped
  // and not caught up later.
  lastCameraPos = now;
}
