#pragma once
// Particles and trails, simulated on game time in Update and drawn as world renderers.
#include <vector>

#include "engine/render/Renderer.h"

namespace yl {

// A value over a particle's life (t = 0..1): linear between keys.
struct FloatCurve {
  std::vector<std::pair<float, float>> keys;  // (t, value), t ascending
  float Evaluate(float t, float fallback = 1) const;
  bool empty() const { return keys.empty(); }
};
struct ColorGradient {
  std::vector<std::pair<float, Color>> keys;
  Color Evaluate(float t) const;
  bool empty() const { return keys.empty(); }
};

enum class SimulationSpace { Local, World };

class ParticleSystem : public Renderer {
 public:
  struct Burst {
    float time = 0;
    int count = 10;
  };
  struct Particle {
    Vec2 pos, vel;
    float age = 0, life = 1, size = 0.1f, rotation = 0, spin = 0;
    Color color = Color::White();
  };

  // Main.
  float duration = 5;
  bool looping = true;
  bool playOnAwake = true;
  float startLifetimeMin = 1, startLifetimeMax = 1;
  float startSpeedMin = 1, startSpeedMax = 1;
  float startSizeMin = 0.1f, startSizeMax = 0.1f;
  Color startColor = Color::White();
  float gravity = 0;  // world units / s^2 downwards
  int maxParticles = 1000;
  SimulationSpace simulationSpace = SimulationSpace::Local;
  // Emission.
  float rateOverTime = 10;
  std::vector<Burst> bursts;
  // Shape: a cone upwards (angle in degrees around +y) from a circle of `radius`.
  float shapeAngle = 25, shapeRadius = 0;
  // Over life.
  FloatCurve sizeOverLifetime;
  ColorGradient colorOverLifetime;
  Sprite sprite;  // empty: a soft round dot
  BlendMode blend = BlendMode::Alpha;

  void Play();
  void Stop(bool clear = false);  // stops emitting; existing particles live out their life
  void Pause();
  void Clear();
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && !stopped_; }
  int particleCount() const { return int(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  void Simulate(float dt);

  void Awake() override;
  void Update() override;
  void ReadSettings(SettingsReader& r) override;
  void Emit(RenderContext& ctx) override;
  // Scene-wired actions: "Play", "Stop", "StopAndClear", "Pause", "Clear", "Emit" (count).
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  void Spawn();
  std::vector<Particle> particles_;
  float time_ = 0, emitAccum_ = 0;
  size_t nextBurst_ = 0;
  bool playing_ = false, stopped_ = false, paused_ = false;
};

class TrailRenderer : public Renderer {
 public:
  float time = 1;         // seconds a point lives
  float startWidth = 0.2f, endWidth = 0;
  ColorGradient colorGradient;  // over the trail's length, 0 = head
  Color startColor = Color::White(), endColor = Color::White().WithAlpha(0);
  float minVertexDistance = 0.05f;
  bool emitting = true;
  Sprite sprite;  // stretched along the trail; empty: solid colour

  void Clear();
  int positionCount() const { return int(points_.size()); }
  Vec2 GetPosition(int i) const { return points_.at(size_t(i)).pos; }

  void LateUpdate() override;
  void ReadSettings(SettingsReader& r) override;
  // Scene-wired actions: "Clear", "StartEmitting", "StopEmitting".
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  void Emit(RenderContext& ctx) override;

 private:
  struct Point {
    Vec2 pos;
    float born;
  };
  std::vector<Point> points_;
  float clock_ = 0;
};

}  // namespace yl
