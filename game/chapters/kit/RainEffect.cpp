/*
 * Drives a looping particle system that is moved and resized every frame to cover the main
 * camera's view. Awake sets up the emitter with its alpha at 0, Start places it, and LateUpdate
 * keeps it on the camera. StartRain and StopRain share one fade tween over that alpha, and each
 * kills the running fade before making its own. The raining flag flips as soon as either is
 * called, while the events wait for the fade to end.
 */
#include "game/chapters/kit/RainEffect.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/fx/ShaderParamUtility.h"

YL_REGISTER_COMPONENT(RainEffect);

void RainEffect::DeclareFields(yl::Fields& f) {
  f.Value("intensity", intensity)
      .Value("maxRate", maxRate)
      .Value("fadeDuration", fadeDuration)
      .Value("dropSpeed", dropSpeed)
      .Value("dropSize", dropSize)
      .Value("wind", wind)
      .Value("color", color)
      .Value("sortingLayer", sortingLayer)
      .Value("sortingOrder", sortingOrder)
      .Value("playOnStart", playOnStart)
      .Custom("sprite",
              [this](const yl::SettingsReader& r, const char* key) {
                yl::SettingsReader own = r;  // the sprite reader wants a reader of its own
                yl::ReadSpriteSetting(own, key, sprite);
              })
      .Ref("particles", particles)
      .Custom("onRainStarted", [this](const yl::SettingsReader& r, const char* key) { onRainStarted.Read(r, key); })
      .Custom("onRainStopped", [this](const yl::SettingsReader& r, const char* key) { onRainStopped.Read(r, key); })
      .State("raining", raining_)
      .State("fade", alpha_)
      .State("drops", [this] { return particles ? particles->particleCount() : 0; });
}

// With maxRate 260, an intensity of 0.305 gives 79.3 drops per second; 1.5 is clamped and gives
// 260.
float RainEffect::RateFor(float v) const { return maxRate * std::clamp(v, 0.f, 1.f); }

void RainEffect::Awake() {
  if (!particles) {
    yl::GameObject* go = yl::GameObject::Create("Drops", transform());
    particles = go->AddComponent<yl::ParticleSystem>();
  }
  auto* ps = particles.Get();
  ps->Stop(true);
  ps->looping = true;
  ps->playOnAwake = false;
  ps->simulationSpace = yl::SimulationSpace::Local;
  ps->startSpeedMin = dropSpeed * 0.92f;
  ps->startSpeedMax = dropSpeed * 1.08f;
  ps->startSizeMin = dropSize * 0.8f;
  ps->startSizeMax = dropSize * 1.2f;
  ps->startColor = color;
  ps->shapeAngle = 2;
  ps->gravity = 0;
  // Drops fade in and out over their short lives, so none pops up or vanishes at once.
  ps->colorOverLifetime.keys = {{0.f, yl::Color::White().WithAlpha(0)},
                                {0.1f, yl::Color::White()},
                                {0.9f, yl::Color::White()},
                                {1.f, yl::Color::White().WithAlpha(0)}};
  if (sprite.valid()) ps->sprite = sprite;
  ps->sortingLayerName = sortingLayer;
  ps->sortingOrder = sortingOrder;
  // The system starts invisible, so the first StartRain has a fade to run from 0.
  SetAlpha(0);
}

void RainEffect::Start() {
  FollowCamera();
  if (playOnStart) StartRain();
}

// alpha_ mirrors the material's value, and the next fade starts from it.
void RainEffect::SetAlpha(float a) {
  alpha_ = a;
  if (auto* ps = particles.Get()) ps->material()->SetFloat(ShaderParamUtility::Alpha, a);
}

float RainEffect::Alpha() const { return alpha_; }

// The emitter sits on the middle of the view, turned so its cone points down the wind, and sows
// its drops over a disc that covers the whole view; each drop lives long enough to cross it.
void RainEffect::FollowCamera() {
  auto* ps = particles.Get();
  yl::Camera* cam = yl::Camera::main();
  if (!ps || !cam) return;
  yl::Rect view = cam->WorldView();
  // Half the view's diagonal reaches its corners whatever the wind angle. A 16 by 9 view gives
  // about 9.18, plus a drop size of 0.55 makes 9.73.
  float radius = 0.5f * std::sqrt(view.w * view.w + view.h * view.h) + dropSize;
  yl::Transform* t = ps->transform();
  yl::Vec2 c = view.Center();
  t->SetPosition({c.x, c.y, t->position().z});
  t->SetEulerAngles({0, 0, 180 + wind});
  ps->shapeRadius = radius;
  // A drop has to cross the disc's diameter: 2 * 9.73 / 16 is about 1.22 seconds. A speed of zero
  // or less falls back to 1 second instead of dividing by it.
  float life = dropSpeed > 0 ? 2 * radius / dropSpeed : 1;
  ps->startLifetimeMin = life * 0.6f;
  ps->startLifetimeMax = life;
  // Sized for the full rate, not the current intensity, so raising the intensity later does not
  // run into the cap. In the same example, 260 * 1.216 gives 316, plus 16 makes 332.
  ps->maxParticles = std::max(1, int(RateFor(1) * life) + 16);
}

void RainEffect::LateUpdate() { FollowCamera(); }

void RainEffect::SetIntensity(float v) {
  intensity = std::clamp(v, 0.f, 1.f);
  // While dry only the setting changes; StartRain turns it into a rate.
  if (auto* ps = particles.Get(); ps && raining_) ps->rateOverTime = RateFor(intensity);
}

void RainEffect::StartRain() {
  auto* ps = particles.Get();
  if (!ps) return;
  raining_ = true;
  FollowCamera();
  ps->rateOverTime = RateFor(intensity);
  ps->Play();
  if (fade_) fade_->Kill();
  // The tween callbacks hold a Ref and check it, so they do nothing once the component is gone.
  yl::Ref<RainEffect> self(this);
  // Starting from the current alpha lets rain that is called back halfway through its fade-out
  // brighten without a jump. The fade still takes the whole fadeDuration.
  fade_ = yl::Tweens::Float(alpha_, 1, fadeDuration, [self](float a) {
    if (auto* s = self.Get()) s->SetAlpha(a);
  });
  fade_->SetEase(yl::Ease::Linear)->SetTarget(this)->OnComplete([self] {
    if (auto* s = self.Get()) {
      s->OnRainStartedEvent.Invoke();
      s->onRainStarted.Invoke();
    }
  });
}

void RainEffect::StopRain() {
  auto* ps = particles.Get();
  if (!ps) return;
  bool was = raining_;
  raining_ = false;
  if (fade_) fade_->Kill();
  fade_.reset();
  // Already dry: nothing to fade, nothing to report.
  if (!was && alpha_ <= 0) {
    ps->Stop(true);
    return;
  }
  yl::Ref<RainEffect> self(this);
  fade_ = yl::Tweens::Float(alpha_, 0, fadeDuration, [self](float a) {
    if (auto* s = self.Get()) s->SetAlpha(a);
  });
  fade_->SetEase(yl::Ease::Linear)->SetTarget(this)->OnComplete([self] {
    auto* s = self.Get();
    if (!s) return;
    // Drops keep falling during the fade and are stopped only here, once they can no longer be
    // seen.
    if (auto* p = s->particles.Get()) p->Stop(true);
    s->OnRainStoppedEvent.Invoke();
    s->onRainStopped.Invoke();
  });
}

void RainEffect::OnDestroy() {
  if (fade_) fade_->Kill();
}

bool RainEffect::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "StartRain") StartRain();
  else if (action == "StopRain") StopRain();
  else if (action == "SetIntensity") SetIntensity(yl::ActionNumber(args, 0, intensity));
  else return false;
  return true;
}

