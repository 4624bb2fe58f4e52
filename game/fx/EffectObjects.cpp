/*
 * Scene effects driven by tweens, timers and per-frame steps. Several components fall back to a
 * component on their own object when settings gave no reference. Completion callbacks hold yl::Ref
 * copies and look them up again, because the object may be gone by the time a fade or delay ends.
 * WaterDrop is a small state machine: Begin, OnUpdate and OnTriggerEnter2D move it through its
 * phases, and the drop repeats after a pause. InvokeAction lets MiscFire, MiscTip and
 * FX_SpriteEffect be driven by name with text arguments.
 */
#include "game/fx/EffectObjects.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTweens.h"
#include "game/fx/FloatComponents.h"
#include "game/fx/ShaderParamUtility.h"

YL_REGISTER_COMPONENT(MiscFire);
YL_REGISTER_COMPONENT(MiscTip);
YL_REGISTER_COMPONENT(WaterDrop);
YL_REGISTER_COMPONENT(FX_Award);
YL_REGISTER_COMPONENT(FX_PickUp);
YL_REGISTER_COMPONENT(FX_ScreenTouch);
YL_REGISTER_COMPONENT(FX_SpriteEffect);

namespace {
// Replaces out only when the key holds an array, and returns whether it did; otherwise the old
// list stays. Entries that fail to read are dropped, so four entries with one bad one give three
// frames.
bool ReadSprites(yl::SettingsReader& r, const char* key, std::vector<yl::Sprite>& out) {
  if (!r.Has(key) || !r.Raw(key).is_array()) return false;
  out.clear();
  for (auto& v : r.Raw(key)) {
    // ReadSpriteSetting looks a sprite up by key, so each bare array element is wrapped in an
    // object under "v".
    nlohmann::json wrap = {{"v", v}};
    yl::SettingsReader sub(wrap, r.Context());
    yl::Sprite sp;
    if (yl::ReadSpriteSetting(sub, "v", sp)) out.push_back(sp);
  }
  return true;
}
}  // namespace

// ---- MiscFire ----

void MiscFire::ReadSettings(yl::SettingsReader& r) {
  r.ReadRef("skelRenderer", skelRenderer);
  r.ReadRef("light", light);
  r.ReadRef("lightFloat", lightFloat);
}

void MiscFire::Show(float duration, float lightIntensity) {
  if (auto* lf = lightFloat.Get()) lf->IsPlayUpdate = true;
  if (auto* sk = skelRenderer.Get()) {
    yl::Color c = sk->color();
    // The skeleton restarts from alpha 0 and keeps its tint, whereas the light is given only an
    // end value and starts from its present intensity.
    sk->SetColor(c.WithAlpha(0));
    yl::AnimTweens::Fade(sk, 1, duration)->SetEase(yl::Ease::Linear);
  }
  if (auto* l = light.Get()) yl::RenderTweens::LightIntensity(l, lightIntensity, duration)->SetEase(yl::Ease::Linear);
}

void MiscFire::Hide(float duration, float lightIntensity) {
  if (auto* lf = lightFloat.Get()) lf->IsPlayUpdate = false;
  if (auto* sk = skelRenderer.Get()) {
    sk->SetColor(sk->color().WithAlpha(1));
    yl::AnimTweens::Fade(sk, 0, duration)->SetEase(yl::Ease::Linear);
  }
  if (auto* l = light.Get()) yl::RenderTweens::LightIntensity(l, lightIntensity, duration)->SetEase(yl::Ease::Linear);
}

bool MiscFire::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "Show") Show(yl::ActionNumber(args, 0, 0.5f), yl::ActionNumber(args, 1, 1.f));
  else if (action == "Hide" && args.empty()) Hide();
  else if (action == "Hide") Hide(yl::ActionNumber(args, 0, 0.2f), yl::ActionNumber(args, 1, 0.f));
  else return false;
  return true;
}

// ---- MiscTip ----

void MiscTip::ReadSettings(yl::SettingsReader& r) {
  r.ReadRef("tipSR", tipSR);
  r.Read("canClickTip", canClickTip);
  r.Read("IsShow", IsShow);
  r.Read("targetScale", targetScale);
  r.Read("isFloat", isFloat);
  r.Read("floatTargetPos", floatTargetPos);
  r.Read("floatDuration", floatDuration);
}

void MiscTip::Start() {
  auto* g = tipSR.Get();
  // A ShowTip that came before Start has already set IsShow, so its bubble is not reset here.
  // Otherwise zero scale and zero alpha give the first pop something to grow from.
  if (g && !IsShow) {
    g->transform()->SetLocalScale({0, 0, 0});
    g->SetColor(yl::Color(0, 0, 0, 0));
  }
  if (isFloat && g) {
    // The float tween is built even for a hidden tip and then paused, so ShowTip and HideTip only
    // have to resume or pause it.
    float_ = yl::Tweens::LocalMove(g->transform(), floatTargetPos, floatDuration);
    float_->SetEase(yl::Ease::InOutFlash)->SetLoops(-1, yl::LoopType::Yoyo)->SetAutoKill(false);
    if (!IsShow) float_->Pause();
  }
}

void MiscTip::OnTap() {
  if (canClickTip) ShowTip();
}

// Stops both halves of a running pop and drops the handles. ShowTip and HideTip call it before
// starting new tweens, so that two pops never pull on the same scale and colour.
void MiscTip::KillPop() {
  if (popScale_) popScale_->Kill();
  if (popColor_) popColor_->Kill();
  popScale_.reset();
  popColor_.reset();
}

void MiscTip::ShowTip() {
  IsShow = true;
  auto* g = tipSR.Get();
  // Without a group the tip still counts as shown, but nothing is animated and OnShowTipEvent is
  // not raised.
  if (!g) return;
  KillPop();
  // The end of a hide deactivates the group's object, so it has to be switched on again before it
  // can be seen.
  g->gameObject()->SetActive(true);
  popScale_ = yl::Tweens::Scale(g->transform(), targetScale, 0.4f);
  popColor_ = g->DoColor(yl::Color::White(), 0.8f);
  if (float_) float_->Play();
  OnShowTipEvent.Invoke();
}

void MiscTip::HideTip(bool toDestory) {
  auto* g = tipSR.Get();
  if (!g) return;
  KillPop();
  // The shrink takes 0.4 s but the colour tween 0.8 s, and the hide is finished by the longer one.
  // IsShow therefore stays true for 0.4 s after the bubble has shrunk to nothing.
  popScale_ = yl::Tweens::Scale(g->transform(), 0.f, 0.4f);
  yl::Ref<MiscTip> self(this);
  yl::Ref<SpriteRendererGroup> group(g);
  popColor_ = g->DoColor(yl::Color::White(), 0.8f);
  popColor_->OnComplete([self, group, toDestory] {
    auto* s = self.Get();
    if (!s) return;
    s->IsShow = false;
    if (auto* gg = group.Get()) gg->gameObject()->SetActive(false);
    if (s->float_) s->float_->Pause();
    s->OnHideTipEvent.Invoke();
    if (toDestory) {
      // The group is looked up again because a handler of OnHideTipEvent may have destroyed it.
      if (auto* gg = group.Get()) yl::Destroy(gg->gameObject());
      yl::Destroy(s);
    }
  });
}

void MiscTip::OnDestroy() {
  if (float_) float_->Kill();
  KillPop();
}

bool MiscTip::DriverGet(const std::string& name, std::string& out) const {
  // The two values can differ: before the first ShowTip the bubble is scaled to zero but not
  // deactivated, so IsShow can be false while visible is true.
  if (name == "IsShow") out = IsShow ? "true" : "false";
  else if (name == "visible") out = tipSR && tipSR->gameObject()->activeInHierarchy() ? "true" : "false";
  else return false;
  return true;
}

bool MiscTip::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "ShowTip") ShowTip();
  else if (action == "HideTip") HideTip(!args.empty() && (args[0] == "true" || args[0] == "1"));
  else if (action == "OnTap") OnTap();
  else return false;
  return true;
}

// ---- WaterDrop ----

void WaterDrop::ReadSettings(yl::SettingsReader& r) {
  r.Read("intervelTimer", intervelTimer);
  r.Read("startDelay", startDelay);
  r.Read("randomLoopDealy", randomLoopDealy);
  r.Read("downSpeed", downSpeed);
  r.ReadRef("audioSource", audioSource);
  if (r.Has("clips") && r.Raw("clips").is_array()) {
    // A given list replaces the old one. Entries that are not strings or do not load are skipped,
    // so the list never holds a null clip from here.
    clips.clear();
    for (auto& v : r.Raw("clips"))
      if (v.is_string())
        if (auto c = yl::Audio::LoadClip(v.get<std::string>())) clips.push_back(c);
  }
  r.ReadRef("spriteRenderer", spriteRenderer);
  r.ReadRef("rigidbody2d", rigidbody2d);
  ReadSprites(r, "dropStartSps", dropStartSps);
  ReadSprites(r, "dropIngSps", dropIngSps);
  ReadSprites(r, "dropEndSps", dropEndSps);
}

const std::vector<yl::Sprite>& WaterDrop::Frames() const {
  switch (phase) {
    case Phase::Start: return dropStartSps;
    case Phase::Falling: return dropIngSps;
    case Phase::End: break;
  }
  return dropEndSps;
}

void WaterDrop::ShowFrame() {
  auto& f = Frames();
  // An index beyond the list, or an empty list, leaves the previous sprite on screen.
  if (auto* sr = spriteRenderer.Get(); sr && index >= 0 && size_t(index) < f.size()) sr->sprite = f[size_t(index)];
}

void WaterDrop::Start() {
  if (!spriteRenderer) spriteRenderer = GetComponent<yl::SpriteRenderer>();
  if (!rigidbody2d) rigidbody2d = GetComponent<yl::Rigidbody2D>();
  if (!audioSource) audioSource = GetComponent<yl::AudioSource>();
  if (auto* rb = rigidbody2d.Get()) rb->SetVelocity({0, 0});
  basePos = transform()->position();
  // The drop stays invisible until the start delay ends. OnUpdate is registered already but does
  // nothing before Begin sets isPlay.
  if (auto* sr = spriteRenderer.Get()) sr->color.a = 0;
  RegisterUpdate();
  yl::Ref<WaterDrop> self(this);
  yl::AttachTimer(this, yl::Random::Range(startDelay.x, startDelay.y), [self] {
    auto* s = self.Get();
    if (!s) return;
    s->Begin();
    if (auto* sr = s->spriteRenderer.Get()) {
      s->fade_ = yl::RenderTweens::Fade(sr, 1, 0.3f);
      // The finished tween is kept because each landing plays it backwards and each new drop plays
      // it forward.
      s->fade_->SetAutoKill(false);
    }
  });
}

void WaterDrop::Begin() {
  phase = Phase::Start;
  index = 0;
  timer = 0;
  isPlay = true;
  isDropEnd = false;
  ShowFrame();
}

// Has two modes: waiting out the pause after a splash, or stepping the frames of the current phase
// every intervelTimer seconds.
void WaterDrop::OnUpdate(float dt) {
  if (isDropEnd) {
    dropTimer += dt;
    // The limit is drawn afresh each frame. With a range of 1 to 2 the pause cannot end before 1
    // s, and the first frame at or past 2 s ends it for certain.
    if (dropTimer >= yl::Random::Range(randomLoopDealy.x, randomLoopDealy.y)) {
      dropTimer = 0;
      // The fall moved the object, so it goes back to its starting point at rest before Begin runs
      // the cycle again.
      transform()->SetPosition(basePos);
      if (auto* rb = rigidbody2d.Get()) rb->SetVelocity({0, 0});
      Begin();
      if (fade_) fade_->PlayForward();
    }
    return;
  }
  if (!isPlay) return;
  timer += dt;
  if (timer < intervelTimer) return;
  // The surplus time is dropped, so one update advances at most one frame, however long it was.
  timer = 0;
  int next = index + 1;
  int count = int(Frames().size());
  // With three start frames the index goes 0, 1, 2; the next step gives 3, which is not below the
  // count, so the phase changes. An empty list changes phase after a single interval.
  if (next < count) {
    index = next;
    ShowFrame();
    return;
  }
  switch (phase) {
    case Phase::Start:
      phase = Phase::Falling;
      index = 0;
      ShowFrame();
      if (auto* rb = rigidbody2d.Get()) rb->SetVelocity({0, downSpeed});
      break;
    case Phase::Falling:
      break;  // stays on its last frame until it lands
    case Phase::End:
      // Clearing isPlay also makes OnTriggerEnter2D ignore contacts during the pause.
      isPlay = false;
      isDropEnd = true;
      dropTimer = 0;
      break;
  }
}

void WaterDrop::OnTriggerEnter2D(yl::Collider2D*) {
  // Only the first contact of a drop counts; further triggers during the splash would restart its
  // frames and sound.
  if (!isPlay || phase == Phase::End) return;
  phase = Phase::End;
  index = 0;
  timer = 0;
  ShowFrame();
  if (auto* rb = rigidbody2d.Get()) rb->SetVelocity({0, 0});
  if (fade_) fade_->PlayBackwards();
  if (!clips.empty()) {
    if (auto* src = audioSource.Get()) {
      // A slightly random pitch and a random clip keep repeated drops from sounding alike.
      src->SetPitch(yl::Random::Range(0.9f, 1.1f));
      src->PlayOneShot(clips[size_t(yl::Random::Range(0, int(clips.size())))]);
    }
  }
}

// ---- FX_Award ----

void FX_Award::ReadSettings(yl::SettingsReader& r) {
  r.ReadRef("meshRenderer", meshRenderer);
  r.ReadRefs("particles", particles);
}

void FX_Award::Awake() {
  if (!meshRenderer) meshRenderer = GetComponent<yl::SkeletonAnimation>();
  if (particles.empty())
    for (auto* p : gameObject()->GetComponentsInChildren<yl::ParticleSystem>(true)) particles.emplace_back(p);
}

void FX_Award::Destory() {
  for (auto& p : particles)
    if (auto* ps = p.Get()) ps->Stop();
  // The callback holds a reference rather than a plain pointer, since something else may destroy
  // the object during the fade.
  yl::Ref<yl::GameObject> go(gameObject());
  auto done = [go] {
    if (auto* g = go.Get()) yl::Destroy(g);
  };
  if (auto* sk = meshRenderer.Get()) {
    sk->SetColor(sk->color().WithAlpha(1));
    yl::AnimTweens::Fade(sk, 0, 0.5f)->SetEase(yl::Ease::Linear)->OnComplete(done);
  } else if (auto* sr = GetComponent<yl::SpriteRenderer>()) {
    // A reward drawn as a picture fades the same way.
    yl::RenderTweens::Fade(sr, 0, 0.5f)->SetEase(yl::Ease::Linear)->OnComplete(done);
  } else {
    // With nothing to fade, the object still waits the same 0.5 s before it is destroyed.
    yl::AttachTimer(this, 0.5f, done);
  }
}

// ---- FX_PickUp ----

void FX_PickUp::ReadSettings(yl::SettingsReader& r) {
  r.ReadRef("spriteAnimation", spriteAnimation);
  r.ReadRef("spriteRenderer", spriteRenderer);
}

void FX_PickUp::Awake() {
  if (!spriteAnimation) spriteAnimation = GetComponent<SpriteAnimation>();
  if (!spriteRenderer) spriteRenderer = GetComponent<yl::SpriteRenderer>();
}

void FX_PickUp::Play() {
  // A repeated Play is ignored until Stop clears the flag, so calling it every frame does not
  // restart the fade.
  if (IsPlaying) return;
  IsPlaying = true;
  auto* a = spriteAnimation.Get();
  if (a && a->IsPlaying) return;
  if (a) a->Play(true);
  if (auto* sr = spriteRenderer.Get()) {
    // Any tween still running on the renderer is killed first; otherwise a quick Stop and Play
    // would leave two fades pulling the alpha in opposite directions.
    yl::Tweens::Kill(sr);
    yl::RenderTweens::Fade(sr, 1, 0.2f);
  }
}

void FX_PickUp::Stop() {
  if (!IsPlaying) return;
  IsPlaying = false;
  auto* a = spriteAnimation.Get();
  // The fade-out runs only if the animation is still playing; if it has ended by itself, only the
  // flag is cleared.
  if (!a || !a->IsPlaying) return;
  a->Stop(false);
  if (auto* sr = spriteRenderer.Get()) {
    yl::Tweens::Kill(sr);
    yl::RenderTweens::Fade(sr, 0, 0.2f);
  }
}

// ---- FX_ScreenTouch ----

void FX_ScreenTouch::ReadSettings(yl::SettingsReader& r) { r.Read("tapTemplate", tapTemplate); }

void FX_ScreenTouch::Update() {
  // The press position is stored before the release is tested, so a press and release within one
  // frame are still compared correctly.
  if (yl::Input::GetMouseButtonDown(0)) downPos = yl::Input::mousePosition();
  if (!yl::Input::GetMouseButtonUp(0)) return;
  yl::Vec2 up = yl::Input::mousePosition();
  // The limit is on the squared distance: a move of 8 by 3 pixels gives 73 and is a tap, while 8
  // by 4 gives 80 and is not.
  if (!IsTap(downPos, up) || tapTemplate.empty()) return;
  yl::Camera* cam = yl::Camera::main();
  if (!cam) return;
  yl::Vec3 w = cam->ScreenToWorldPoint(up);
  if (yl::GameObject* go = yl::SceneLoader::InstantiateTemplate(tapTemplate)) {
    go->transform()->SetPosition({w.x, w.y, 9});
    go->transform()->SetEulerAngles({0, 0, 0});
  }
}

// ---- FX_SpriteEffect ----

yl::TweenPtr FX_SpriteEffect::DoShine(float duration) {
  if (!sr) sr = GetComponent<yl::SpriteRenderer>();
  auto* s = sr.Get();
  if (!s) return nullptr;
  const yl::MaterialPtr& m = s->material();
  // The value is reset first, so each call sweeps from 0 to 1 even after an earlier sweep left it
  // at 1. Callers get a null tween when there is no renderer.
  m->SetFloat(ShaderParamUtility::Shine, 0);
  return yl::RenderTweens::MaterialFloat(m, ShaderParamUtility::Shine, 1, duration);
}

bool FX_SpriteEffect::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action != "DoShine") return false;
  DoShine(yl::ActionNumber(args, 0, 1.f));
  return true;
}
