#include "engine/render/Effects.h"

#include <cmath>

namespace yl {

void DrawShineBand(DrawList& dl, Rect r, float location, float width, Color c, float slant) {
  if (location <= 0 || location >= 1 || r.w <= 0 || r.h <= 0) return;
  // the band's centre runs from left of the rect to right of it, leaning by `slant` of the height
  float travel = r.w * (1 + width) + slant * r.h;
  float cx = r.x - r.w * width * 0.5f - slant * r.h + travel * location;
  float half = r.w * width * 0.5f;
  Vec2 pos[4] = {{cx - half + slant * r.h, r.y}, {cx + half + slant * r.h, r.y}, {cx + half, r.y + r.h}, {cx - half, r.y + r.h}};
  // three strips: fading in, the bright middle, fading out
  Color clear = c.WithAlpha(0);
  Vec2 mid0[4] = {Vec2::Lerp(pos[0], pos[1], 0.35f), Vec2::Lerp(pos[0], pos[1], 0.65f), Vec2::Lerp(pos[3], pos[2], 0.65f),
                  Vec2::Lerp(pos[3], pos[2], 0.35f)};
  Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Vec2 a[4] = {pos[0], mid0[0], mid0[3], pos[3]};
  Color ca[4] = {clear, c, c, clear};
  dl.AddQuad(nullptr, a, uv, ca, BlendMode::Additive);
  Color cm[4] = {c, c, c, c};
  dl.AddQuad(nullptr, mid0, uv, cm, BlendMode::Additive);
  Vec2 b[4] = {mid0[1], pos[1], pos[2], mid0[2]};
  Color cb[4] = {c, clear, clear, c};
  dl.AddQuad(nullptr, b, uv, cb, BlendMode::Additive);
}

float ShineSweep::Location() const {
  float period = duration + pause;
  if (duration <= 0) return 0;
  float t = loop && period > 0 ? std::fmod(t_, period) : t_;
  if (t >= duration) return 0;
  return t / duration;
}

}  // namespace yl
