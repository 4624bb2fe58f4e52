#pragma once
// Rain over whatever the camera shows: streaks of its own particle system, kept on the main
// camera's view each frame, so the shower never ends at the edge of the screen while the camera
// follows the hero. StartRain fades it in, StopRain fades it out and then stops the drops;
// SetIntensity (0 to 1) scales how many fall.
//
//   {"type": "RainEffect", "intensity": 0.305, "sprite": "textures/world/rain_streak.png"}
//   chapter script: rain->SetIntensity(0.305f); rain->StartRain();
#include <string>

#include "engine/core/BindableEvent.h"
#include "engine/core/Event.h"
#include "engine/core/Tween.h"
#include "engine/driver/Driver.h"
#include "engine/render/Particles.h"

class RainEffect : public yl::Component {
 public:
  // Scene settings.
  float intensity = 1;      // 0..1 of `maxRate`
  float maxRate = 260;      // drops per second at full intensity
  float fadeDuration = 1;   // seconds to fade in or out
  float dropSpeed = 16;     // world units per second
  float dropSize = 0.55f;
  float wind = 12;          // degrees the drops slant from the vertical, towards +x
  yl::Color color{0.23f, 0.25f, 0.27f, 0.8f};
  std::string sortingLayer = "OverPlayer";
  int sortingOrder = 20;
  bool playOnStart = false;
  yl::Sprite sprite;        // a streak; empty: soft dots
  yl::Ref<yl::ParticleSystem> particles;  // empty: made as a child

  yl::Event<> OnRainStartedEvent, OnRainStoppedEvent;  // fade-in done, fade-out done
  yl::MyBindableEvent<> onRainStarted, onRainStopped;

  void StartRain();
  void StopRain();
  void SetIntensity(float v);
  bool IsRaining() const { return raining_; }
  float Alpha() const;
  // Drops per second for an intensity (clamped to 0..1).
  float RateFor(float v) const;

  // Scene fields; the driver also asks for raining, intensity, fade (0..1), drops.
  void DeclareFields(yl::Fields& f) override;
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
  // "StartRain", "StopRain", "SetIntensity" v.
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  void FollowCamera();
  void SetAlpha(float a);
  yl::TweenPtr fade_;
  bool raining_ = false;
  float alpha_ = 0;
};
