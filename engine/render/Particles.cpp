/*
 * Simulates short-lived particles and fading trails and turns both into draw list geometry. A
 * particle system ages and moves its particles in Update, spawns new ones from bursts and a steady
 * rate, and draws each as an upright quad. A trail records where its object has been in LateUpdate
 * and draws a tapering ribbon through those points. Drawing changes neither simulation, so several
 * cameras can emit the same state. Curves and gradients are sampled with a 0..1 position and
 * expect their keys in ascending order.
 */
#include "engine/render/Particles.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"

namespace yl {

YL_REGISTER_COMPONENT(ParticleSystem);
YL_REGISTER_COMPONENT(TrailRenderer);

// Holds the first value before the first key and the last value after the last; without keys the
// fallback is returned. Keys (0, 1) and (1, 0) give 0.75 at t = 0.25. Two keys at the same t make
// a step: the earlier value applies at t itself, the later one just after.
float FloatCurve::Evaluate(float t, float fallback) const {
  if (keys.empty()) return fallback;
  if (t <= keys.front().first) return keys.front().second;
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].first) {
      float a = keys[i - 1].first, b = keys[i].first;
      return Lerp(keys[i - 1].second, keys[i].second, b > a ? (t - a) / (b - a) : 1);
    }
  return keys.back().second;
}

Color ColorGradient::Evaluate(float t) const {
  if (keys.empty()) return Color::White();
  if (t <= keys.front().first) return keys.front().second;
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].first) {
      float a = keys[i - 1].first, b = keys[i].first;
      return Color::Lerp(keys[i - 1].second, keys[i].second, b > a ? (t - a) / (b - a) : 1);
    }
  return keys.back().second;
}

// Built on first use and then shared by each system without a sprite. The pixels are white and
// only alpha varies, so tinting gives the exact particle colour. Alpha falls with the square of
// the distance to the rim: halfway out it is 0.5 * 0.5 * 255, stored as 63.
static TexturePtr SoftDot() {
  static TexturePtr dot = [] {
    const int n = 32;
    TexturePtr t = Texture::Blank(n, n, "soft dot");
    auto* px = static_cast<uint8_t*>(t->surface()->pixels);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
        float a = Clamp01(1 - std::sqrt(dx * dx + dy * dy));
        uint8_t* p = px + y * t->surface()->pitch + x * 4;
        p[0] = p[1] = p[2] = 255;
        p[3] = uint8_t(a * a * 255);
      }
    t->MarkDirty();
    return t;
  }();
  return dot;
}

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

// After a pause this carries on from the same moment. The timeline and bursts rewind only after a
// stop or once the duration has been reached; calling it on a running system just lifts a pause.
// Living particles are kept in either case.
void ParticleSystem::Play() {
  if (!playing_ || stopped_) {
    if (stopped_ || time_ >= duration) {
      time_ = 0;
      nextBurst_ = 0;
    }
  }
  playing_ = true;
  stopped_ = false;
  paused_ = false;
}

// Only emission ends here. playing_ stays true until Simulate finds no particles left, so
// isPlaying() still answers true right after a stop, even a clearing one.
void ParticleSystem::Stop(bool clear) {
  stopped_ = true;
  if (clear) Clear();
}

void ParticleSystem::Pause() { paused_ = true; }
void ParticleSystem::Clear() { particles_.clear(); }

// Works whether or not the system is playing, and drops whatever would exceed maxParticles.
void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) Spawn();
}

void ParticleSystem::Spawn() {
  Particle p;
  // The square root spreads particles evenly over the disc: a random 0.25 gives half the radius,
  // and the inner half-radius disc holds a quarter of the area. Without it they would crowd at the
  // centre.
  float r = shapeRadius > 0 ? shapeRadius * std::sqrt(Random::Value()) : 0;
  float ang = Random::Range(0.f, 2 * kPi);
  Vec2 offset{std::cos(ang) * r, std::sin(ang) * r};
  float dirDeg = 90 + Random::Range(-shapeAngle, shapeAngle);
  Vec2 dir{std::cos(dirDeg * kDeg2Rad), std::sin(dirDeg * kDeg2Rad)};
  float speed = Random::Range(startSpeedMin, startSpeedMax);
  if (simulationSpace == SimulationSpace::World) {
    // World particles get their place and direction once, at birth, so they stay behind when the
    // emitter moves. Normalizing after the transform keeps the emitter's scale out of the speed.
    Affine m = transform()->WorldMatrix();
    p.pos = m.Apply(offset);
    p.vel = m.ApplyVector(dir).Normalized() * speed;
  } else {
    p.pos = offset;
    p.vel = dir * speed;
  }
  // The floor keeps age / life finite when drawing.
  p.life = std::max(0.001f, Random::Range(startLifetimeMin, startLifetimeMax));
  p.size = Random::Range(startSizeMin, startSizeMax);
  p.color = startColor;
  particles_.push_back(p);
}

// Particles already alive take the full step first; new ones are added afterwards, aged only by
// their share of it. Emitting first would move newborns twice.
void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  for (Particle& p : particles_) {
    p.age += dt;
    p.vel.y -= gravity * dt;
    p.pos += p.vel * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  if (isEmitting()) {
    float start = time_;
    time_ += dt;
    // each new particle has already lived from its birth time to the end of this step
    auto spawnAged = [this](int count, float age) {
      size_t before = particles_.size();
      Emit(count);
      for (size_t i = before; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.age = age;
        p.vel.y -= gravity * age;
        p.pos += p.vel * age;
      }
    };
    // One index walks the list, so bursts must be ascending by time. In a step from 0.9 to 1.0 a
    // burst set for 0.95 spawns with age 0.05. Taking the later of burst time and step start keeps
    // the age within this step, also for a time 0 burst after a loop has wrapped.
    while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= time_) {
      const Burst& b = bursts[nextBurst_++];
      spawnAged(b.count, time_ - std::max(b.time, start));
    }
    // Fractions carry over between steps: a rate of 10 with steps of 0.016 s adds 0.16 each time,
    // so the first particle comes on the seventh step and 0.12 remains.
    emitAccum_ += rateOverTime * dt;
    int n = int(emitAccum_);
    emitAccum_ -= float(n);
    // Births are spread over the step so that a slow frame does not release a clump: two particles
    // in 0.1 s get ages 0.075 and 0.025.
    for (int i = 0; i < n; ++i) spawnAged(1, dt * (float(n - i) - 0.5f) / float(n));
    // A newborn may have outlived its life within a long step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    if (time_ >= duration) {
      if (looping) {
        // The remainder is kept so loops do not drift: 5.05 with a duration of 5 restarts at 0.05.
        // The lower bound avoids dividing by zero.
        time_ = std::fmod(time_, std::max(duration, 1e-3f));
        nextBurst_ = 0;
      } else {
        stopped_ = true;
      }
    }
  }
  if (stopped_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Update() {
  if (playing_ && !paused_) Simulate(Time::deltaTime);
}

void ParticleSystem::Emit(RenderContext& ctx) {
  if (particles_.empty()) return;
  TexturePtr tex = sprite.valid() ? sprite.texture : SoftDot();
  Rect uv{0, 0, 1, 1};
  if (sprite.valid()) {
    float tw = float(tex->width()), th = float(tex->height());
    uv = {sprite.rect.x / tw, sprite.rect.y / th, sprite.rect.w / tw, sprite.rect.h / th};
  }
  MaterialParams mp = Params(ctx.time);
  // A material blend other than Alpha overrides the system's own.
  BlendMode b = mp.blend != BlendMode::Alpha ? mp.blend : blend;
  Affine local = transform()->WorldMatrix();
  bool world = simulationSpace == SimulationSpace::World;
  for (const Particle& p : particles_) {
    float t = p.age / p.life;
    Vec2 wp = world ? p.pos : local.Apply(p.pos);
    float s = p.size * sizeOverLifetime.Evaluate(t, 1) * 0.5f;
    Color c = p.color * colorOverLifetime.Evaluate(t) * mp.color;
    c.a *= mp.alpha;
    // World y points up and screen y down, so the corner at (-s, +s) is the quad's top left and
    // (+s, -s) its bottom right.
    Vec2 c0 = ctx.WorldToScreen(wp - Vec2{s, -s}), c1 = ctx.WorldToScreen(wp + Vec2{s, -s});
    ctx.list->AddQuad(tex, {c0.x, c0.y, c1.x - c0.x, c1.y - c0.y}, uv, c, b);
  }
}

// Malformed pairs are skipped, and a missing or non-array value leaves the curve untouched. Keys
// keep the order of the settings, which must be ascending.
static void ReadCurve(SettingsReader& r, const char* key, FloatCurve& c) {
  if (!r.Has(key) || !r.Raw(key).is_array()) return;
  c.keys.clear();
  for (auto& k : r.Raw(key))
    if (k.is_array() && k.size() == 2 && k[0].is_number() && k[1].is_number()) c.keys.emplace_back(k[0].get<float>(), k[1].get<float>());
}

static void ReadGradient(SettingsReader& r, const char* key, ColorGradient& g) {
  if (!r.Has(key) || !r.Raw(key).is_array()) return;
  g.keys.clear();
  for (auto& k : r.Raw(key)) {
    if (!k.is_array() || k.size() != 2 || !k[0].is_number()) continue;
    // Wrapping the value in a one-key object lets the settings reader parse the colour as it does
    // for any other field.
    nlohmann::json wrap = {{"c", k[1]}};
    SettingsReader cr(wrap, r.Context());
    Color c;
    if (cr.Read("c", c)) g.keys.emplace_back(k[0].get<float>(), c);
  }
}

// A single number sets both ends: 2 gives 2..2, while [1, 3] gives 1..3.
static void ReadRange(SettingsReader& r, const char* key, float& lo, float& hi) {
  if (!r.Has(key)) return;
  const auto& v = r.Raw(key);
  if (v.is_number()) lo = hi = v.get<float>();
  else if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
    lo = v[0].get<float>();
    hi = v[1].get<float>();
  }
}

void ParticleSystem::ReadSettings(SettingsReader& r) {
  Renderer::ReadSettings(r);
  r.Read("duration", duration);
  r.Read("looping", looping);
  r.Read("playOnAwake", playOnAwake);
  ReadRange(r, "startLifetime", startLifetimeMin, startLifetimeMax);
  ReadRange(r, "startSpeed", startSpeedMin, startSpeedMax);
  ReadRange(r, "startSize", startSizeMin, startSizeMax);
  r.Read("startColor", startColor);
  r.Read("gravity", gravity);
  r.Read("maxParticles", maxParticles);
  std::string space;
  if (r.Read("simulationSpace", space)) simulationSpace = space == "world" ? SimulationSpace::World : SimulationSpace::Local;
  r.Read("rateOverTime", rateOverTime);
  if (r.Has("bursts")) {
    bursts.clear();
    for (auto& b : r.Items("bursts")) {
      Burst burst;
      b.Read("time", burst.time);
      b.Read("count", burst.count);
      bursts.push_back(burst);
    }
    std::sort(bursts.begin(), bursts.end(), [](const Burst& a, const Burst& b) { return a.time < b.time; });
  }
  r.Read("shapeAngle", shapeAngle);
  r.Read("shapeRadius", shapeRadius);
  ReadCurve(r, "sizeOverLifetime", sizeOverLifetime);
  ReadGradient(r, "colorOverLifetime", colorOverLifetime);
  ReadSpriteSetting(r, "sprite", sprite);
  std::string bl;
  if (r.Read("blend", bl)) blend = bl == "additive" ? BlendMode::Additive : BlendMode::Alpha;
}

bool ParticleSystem::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "Play") Play();
  else if (action == "Stop") Stop(false);
  else if (action == "StopAndClear") Stop(true);
  else if (action == "Pause") Pause();
  else if (action == "Clear") Clear();
  else if (action == "Emit") {
    int n = 1;
    // Text that is not a number counts as 0; without an argument one particle is emitted.
    if (!args.empty()) n = std::clamp(std::atoi(args[0].c_str()), 0, maxParticles);
    Emit(n);
  } else {
    return false;
  }
  return true;
}

// ---- trails ----

void TrailRenderer::Clear() { points_.clear(); }

// Expired points go first, even while not emitting, so a stopped trail still fades out. clock_
// advances only here, which makes a point's age the game time this trail has run.
void TrailRenderer::LateUpdate() {
  clock_ += Time::deltaTime;
  std::erase_if(points_, [this](const Point& p) { return clock_ - p.born > time; });
  if (!emitting) return;
  Vec2 pos = transform()->position().xy();
  if (points_.empty() || Vec2::Distance(points_.back().pos, pos) >= minVertexDistance) points_.push_back({pos, clock_});
}

// Adds the current position to a copy of the points, so the ribbon reaches the object even when it
// has moved less than minVertexDistance. A head on top of the last point is left out, as it would
// give a segment without direction.
void TrailRenderer::Emit(RenderContext& ctx) {
  std::vector<Point> pts = points_;
  if (emitting) {
    Vec2 head = transform()->position().xy();
    if (pts.empty() || Vec2::Distance(pts.back().pos, head) > 1e-5f) pts.push_back({head, clock_});
  }
  if (pts.size() < 2) return;
  MaterialParams mp = Params(ctx.time);
  TexturePtr tex = sprite.valid() ? sprite.texture : nullptr;
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    // 0 at the head (newest), 1 at the tail
    float f = n > 1 ? float(n - 1 - i) / float(n - 1) : 0;
    Vec2 dir = i + 1 < n ? pts[i + 1].pos - pts[i].pos : pts[i].pos - pts[i - 1].pos;
    dir = dir.Normalized();
    // Each point is widened to both sides along the perpendicular of its direction, giving two
    // vertices per point.
    Vec2 nrm{-dir.y, dir.x};
    float w = Lerp(startWidth, endWidth, f) * 0.5f;
    Color c = colorGradient.empty() ? Color::Lerp(startColor, endColor, f) : colorGradient.Evaluate(f);
    c = c * mp.color;
    c.a *= mp.alpha;
    Vec2 a = ctx.WorldToScreen(pts[i].pos + nrm * w), b = ctx.WorldToScreen(pts[i].pos - nrm * w);
    SDL_Color sc = ToSdlColor(c);
    v.push_back({{a.x, a.y}, sc, {1 - f, 0}});
    v.push_back({{b.x, b.y}, sc, {1 - f, 1}});
    if (i + 1 < n) {
      int k = int(i) * 2;
      // Two triangles join this pair of vertices to the next: the first segment uses 0, 2, 3 and
      // 0, 3, 1.
      idx.insert(idx.end(), {k, k + 2, k + 3, k, k + 3, k + 1});
    }
  }
  ctx.list->AddMesh(tex, v.data(), int(v.size()), idx.data(), int(idx.size()), mp.blend);
}

bool TrailRenderer::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "Clear") Clear();
  else if (action == "StartEmitting") emitting = true;
  else if (action == "StopEmitting") emitting = false;
  else return false;
  return true;
}

void TrailRenderer::ReadSettings(SettingsReader& r) {
  Renderer::ReadSettings(r);
  r.Read("time", time);
  r.Read("startWidth", startWidth);
  r.Read("endWidth", endWidth);
  r.Read("startColor", startColor);
  r.Read("endColor", endColor);
  r.Read("minVertexDistance", minVertexDistance);
  r.Read("emitting", emitting);
  ReadGradient(r, "colorGradient", colorGradient);
  ReadSpriteSetting(r, "sprite", sprite);
}

}  // namespace yl
