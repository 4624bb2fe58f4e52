#pragma once
// Where the tutorial's pointing hand stands, worked out from where its targets are on screen now
// (screen pixels, y down), so it follows the strip's scroll, the camera and the window's size.
// The hand points down from above: its fingertip rests on the upper part of what it points at and
// the hand itself stays above, leaving the target in view.
#include "engine/core/Math.h"

namespace yl {
class GameObject;
}

namespace newguide {

struct Way {
  yl::Vec2 from, to;
};

// The rectangle an object covers on screen: its UI rectangle, else its collider (what a press
// reaches), else its renderers; false when it shows nowhere.
bool ScreenRectOf(yl::GameObject* go, yl::Rect& out);

// Where a press or a tap on the rectangle is shown: on its upper part, centred.
inline yl::Vec2 PressPoint(const yl::Rect& r) { return {r.x + r.w * 0.5f, r.y + r.h * 0.2f}; }

// A drag: from the press point of what is carried to the middle of where it goes.
inline Way DropWay(const yl::Rect& from, const yl::Rect& to) { return {PressPoint(from), to.Center()}; }

// A stroke down through the middle of a box, crossing both of its diagonals.
inline Way StrokeWay(const yl::Rect& box) {
  float cx = box.x + box.w * 0.5f;
  return {{cx - box.w * 0.12f, box.y + box.h * 0.1f}, {cx + box.w * 0.12f, box.y + box.h * 0.9f}};
}

}  // namespace newguide
