/*
 * Draws a fading ribbon behind a moving UI object and throws glowing sparks off it. UITrail
 * samples the object's position in LateUpdate and turns the samples into one mesh in Draw;
 * UIParticles ages, expires and spawns sparks in Update and draws them as quads. Positions become
 * screen coordinates at draw time, while widths, speeds and sizes in canvas units are multiplied
 * by CanvasScale. Both mix a start and an end colour, then apply the graphic's own colour and the
 * context's alpha.
 */
#include "game/chars/UIStrokeEffects.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"

YL_REGISTER_COMPONENT(UITrail);
YL_REGISTER_COMPONENT(UIParticles);

namespace {
// The walk goes on up to the root, so of several nested canvases the outermost gives the scale;
// without a canvas it is 1.
float CanvasScale(const yl::Component* c) {
  yl::Canvas* cv = nullptr;
  for (yl::Transform* t = c->transform(); t; t = t->parent())
    if (auto* k = t->gameObject()->GetComponent<yl::Canvas>()) cv = k;
  return cv ? cv->scaleFactor() : 1.f;
}

// A soft round dot, made once.
const yl::TexturePtr& Dot() {
  static yl::TexturePtr tex = [] {
    const int n = 32;
    auto t = yl::Texture::Blank(n, n, "ui_soft_dot");
    if (!t || !t->surface()) return t;
    SDL_Surface* s = t->surface();
    auto* px = static_cast<Uint8*>(s->pixels);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
        // Falls from 1 at the centre to 0 at the rim and is squared below, so halfway out 0.5
        // becomes 0.25, an alpha byte of 63.
        float a = std::clamp(1.f - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
        // Rows lie pitch bytes apart, which may be more than the 4 * n bytes their pixels take.
        Uint8* p = px + y * s->pitch + x * 4;
        p[0] = p[1] = p[2] = 255;
        p[3] = Uint8(a * a * 255);
      }
    t->MarkDirty();
    return t;
  }();
  return tex;
}

yl::Color Mix(yl::Color a, yl::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

void UITrail::LateUpdate() {
  clock_ += yl::Time::deltaTime;
  // Old points expire before the emitting check, so a ribbon that has stopped emitting still runs
  // out.
  std::erase_if(points_, [this](const Point& p) { return clock_ - p.born > time; });
  if (!emitting) return;
  yl::Vec2 pos = transform()->position().xy();
  float minD = minVertexDistance * CanvasScale(this);
  if (points_.empty() || yl::Vec2::Distance(points_.back().pos, pos) >= minD) points_.push_back({pos, clock_});
}

void UITrail::Draw(yl::UIDrawContext& ctx) {
  // Works on a copy: the head added below joins the ribbon to the present position between samples
  // without becoming a stored point.
  std::vector<Point> pts = points_;
  if (emitting) {
    yl::Vec2 head = transform()->position().xy();
    if (pts.empty() || yl::Vec2::Distance(pts.back().pos, head) > 1e-3f) pts.push_back({head, clock_});
  }
  // A single point has no direction, and f below would divide by zero.
  if (pts.size() < 2) return;
  float k = CanvasScale(this);
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    float f = float(n - 1 - i) / float(n - 1);  // 0 at the head, 1 at the tail
    // The last point has no successor, so it takes the direction of the segment before it.
    yl::Vec2 dir = i + 1 < n ? pts[i + 1].pos - pts[i].pos : pts[i].pos - pts[i - 1].pos;
    dir = dir.Normalized();
    yl::Vec2 nrm{-dir.y, dir.x};
    float w = (startWidth + (endWidth - startWidth) * f) * 0.5f * k;
    yl::Color c = Mix(startColor, endColor, f) * color;
    c.a *= ctx.alpha;
    yl::Vec2 a = yl::UIScreen::CanvasWorldToScreen(pts[i].pos + nrm * w);
    yl::Vec2 b = yl::UIScreen::CanvasWorldToScreen(pts[i].pos - nrm * w);
    SDL_Color sc = yl::ToSdlColor(c);
    v.push_back({{a.x, a.y}, sc, {0, 0}});
    v.push_back({{b.x, b.y}, sc, {0, 1}});
    if (i + 1 < n) {
      int q = int(i) * 2;
      // Each point owns two vertices: for i = 1 the triangles 2-4-5 and 2-5-3 fill the strip
      // between the edges 2-3 and 4-5.
      idx.insert(idx.end(), {q, q + 2, q + 3, q, q + 3, q + 1});
    }
  }
  ctx.list->AddMesh(nullptr, v.data(), int(v.size()), idx.data(), int(idx.size()), yl::BlendMode::Alpha);
}

void UITrail::ReadSettings(yl::SettingsReader& r) {
  Graphic::ReadSettings(r);
  r.Read("time", time);
  r.Read("startWidth", startWidth);
  r.Read("endWidth", endWidth);
  r.Read("startColor", startColor);
  r.Read("endColor", endColor);
  r.Read("minVertexDistance", minVertexDistance);
  r.Read("emitting", emitting);
}

void UIParticles::Update() {
  float dt = yl::Time::deltaTime;
  for (auto& p : parts_) {
    p.age += dt;
    p.pos += p.vel * dt;
  }
  std::erase_if(parts_, [](const Part& p) { return p.age >= p.life; });
  if (!playing_) return;
  float k = CanvasScale(this);
  accum_ += rateOverTime * dt;
  yl::Vec2 at = transform()->position().xy();
  // The fraction carries over between frames: at rate 60 and a step of 0.04 s, 2.4 gives two
  // sparks and keeps 0.4.
  while (accum_ >= 1) {
    accum_ -= 1;
    // A spark over the limit is dropped but still paid for, so no backlog bursts out once there is
    // room.
    if (int(parts_.size()) >= maxParticles) continue;
    float ang = yl::Random::Range(0.f, 2 * yl::kPi);
    Part p;
    p.pos = at;
    p.vel = yl::Vec2{std::cos(ang), std::sin(ang)} * (yl::Random::Range(speedMin, speedMax) * k);
    p.life = yl::Random::Range(lifetimeMin, lifetimeMax);
    p.size = yl::Random::Range(sizeMin, sizeMax) * k;
    parts_.push_back(p);
  }
}

void UIParticles::Draw(yl::UIDrawContext& ctx) {
  if (parts_.empty()) return;
  const yl::TexturePtr& tex = Dot();
  for (auto& p : parts_) {
    // The floor keeps a lifetime of zero from dividing by zero.
    float t = std::clamp(p.age / std::max(p.life, 1e-3f), 0.f, 1.f);
    yl::Color c = Mix(startColor, endColor, t) * color;
    c.a *= ctx.alpha;
    float s = p.size * (1 - 0.5f * t);
    yl::Vec2 sc = yl::UIScreen::CanvasWorldToScreen(p.pos);
    ctx.list->AddQuad(tex, {sc.x - s / 2, sc.y - s / 2, s, s}, {0, 0, 1, 1}, c, yl::BlendMode::Additive);
  }
}

void UIParticles::ReadSettings(yl::SettingsReader& r) {
  Graphic::ReadSettings(r);
  r.Read("rateOverTime", rateOverTime);
  r.Read("lifetimeMin", lifetimeMin);
  r.Read("lifetimeMax", lifetimeMax);
  r.Read("speedMin", speedMin);
  r.Read("speedMax", speedMax);
  r.Read("sizeMin", sizeMin);
  r.Read("sizeMax", sizeMax);
  r.Read("startColor", startColor);
  r.Read("endColor", endColor);
  r.Read("maxParticles", maxParticles);
}
