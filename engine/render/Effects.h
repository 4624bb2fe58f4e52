#pragma once
// Screen-space effect helpers for the UI: a shine band sweeping across a rectangle (buttons) and
// the blurred screen snapshot behind panels.
#include "engine/render/DrawList.h"

namespace yl {

// A bright diagonal band across `rect` (screen pixels) at `location` 0..1 (outside: nothing),
// `width` as a fraction of the rect, drawn additively; clip to the button with the DrawList.
void DrawShineBand(DrawList& dl, Rect rect, float location, float width = 0.2f, Color c = {1, 1, 1, 0.6f},
                   float slant = 0.3f);

// Drives a shine sweep: Location() runs 0 -> 1 over `duration`, then rests for `pause` seconds.
class ShineSweep {
 public:
  float duration = 0.8f, pause = 2.0f, width = 0.2f;
  Color color{1, 1, 1, 0.6f};
  bool loop = true;
  void Restart() { t_ = 0; }
  void Advance(float dt) { t_ += dt; }
  float Location() const;
  void Draw(DrawList& dl, Rect rect) const { DrawShineBand(dl, rect, Location(), width, color); }

 private:
  float t_ = 0;
};

}  // namespace yl
