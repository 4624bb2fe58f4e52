#pragma once
// The stroke's trail and sparks, drawn inside the canvas (world renderers would sit under the UI).
// Both keep their points in canvas world space (bottom-left pixels), so what they left behind
// stays where the finger was while the object moves on.
#include <vector>

#include "engine/ui/Graphic.h"

// A ribbon behind the object's position: points live `time` seconds; width in canvas units.
class UITrail : public yl::Graphic {
 public:
  float time = 0.25f;
  float startWidth = 18, endWidth = 0;
  yl::Color startColor = yl::Color::White(), endColor = yl::Color::White().WithAlpha(0);
  float minVertexDistance = 4;
  bool emitting = false;

  void Clear() { points_.clear(); }
  int positionCount() const { return int(points_.size()); }

  void LateUpdate() override;
  void Draw(yl::UIDrawContext& ctx) override;
  void ReadSettings(yl::SettingsReader& r) override;

 private:
  struct Point {
    yl::Vec2 pos;
    float born;
  };
  std::vector<Point> points_;
  float clock_ = 0;
};

// Sparks thrown off the object's position while playing; they live out their life when stopped.
class UIParticles : public yl::Graphic {
 public:
  float rateOverTime = 60;
  float lifetimeMin = 0.25f, lifetimeMax = 0.5f;
  float speedMin = 40, speedMax = 160;  // canvas units per second
  float sizeMin = 6, sizeMax = 14;
  yl::Color startColor{1, 0.95f, 0.8f, 1}, endColor{1, 0.8f, 0.4f, 0};
  int maxParticles = 200;

  void Play() { playing_ = true; }
  void Stop() { playing_ = false; }
  void Clear() { parts_.clear(); }
  bool isPlaying() const { return playing_; }
  int particleCount() const { return int(parts_.size()); }

  void Update() override;
  void Draw(yl::UIDrawContext& ctx) override;
  void ReadSettings(yl::SettingsReader& r) override;

 private:
  struct Part {
    yl::Vec2 pos, vel;
    float age = 0, life = 1, size = 8;
  };
  std::vector<Part> parts_;
  float accum_ = 0;
  bool playing_ = false;
};
