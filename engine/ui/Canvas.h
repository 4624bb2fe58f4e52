#pragma once
// Canvases: screen-space overlays drawn after the world, in rising sortingOrder, each its
// hierarchy in order (later siblings on top). The scaler fits the reference resolution to the
// screen by width, height or a blend (matchWidthOrHeight 0 = width, 1 = height).
//   CanvasGroup: alpha, interactable and blocksRaycasts for a whole subtree; groups below
//   multiply in unless ignoreParentGroups.
//   Mask / RectMask2D: children are drawn and hit only inside the rectangle.
#include <functional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/DrawList.h"
#include "engine/ui/RectTransform.h"

namespace yl {

class Graphic;

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
 public:
  int sortingOrder = 0;
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0;
  float constantScaleFactor = 1;  // ConstantPixelSize

  float scaleFactor() const;
  bool isRootCanvas() const;
  // Puts the canvas over the whole screen (size, scale, position). Called by the layout pass.
  void FitToScreen();

  // Root canvases that are active, lowest sortingOrder first (draw order; stable by creation).
  static std::vector<Canvas*> RootCanvases();

  // Draws the canvas's hierarchy.
  void Draw(DrawList& dl);

  // Fits a root canvas to the screen and lays out its hierarchy, unless nothing the layout reads
  // has changed since a pass that itself changed nothing. True when it laid out.
  bool UpdateLayout();
  // Digest of the hierarchy's state after the last UpdateLayout (what layout and hits read).
  uint64_t layoutDigest() const { return digest_; }

  void OnEnable() override;
  void Awake() override;
  void ReadSettings(SettingsReader& r) override;

 private:
  uint64_t digest_ = 0;
  bool settled_ = false;
};

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
  void DeclareFields(yl::Fields& f) override;
};

// What the groups above an object add up to.
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  static GroupState For(const GameObject* go);
};

// Clips its children to its rectangle. With showMaskGraphic off the object's own graphic is not
// drawn (it still takes hits).
class Mask : public Component {
 public:
  bool showMaskGraphic = true;
  void ReadSettings(SettingsReader& r) override;
};

// Clips its children to its rectangle without needing a graphic.
class RectMask2D : public Component {
 public:
  Vec2 padding{0, 0};  // shrink on each side (pixels of the canvas)
  void ReadSettings(SettingsReader& r) override;
};

// One visit of a canvas's hierarchy in draw order, with the state that the groups and masks above
// each graphic give it.
struct CanvasVisit {
  Graphic* graphic;
  int depth;            // draw index within the canvas
  float alpha;          // group alpha
  bool blocksRaycasts;  // groups allow hits
  bool clipped;
  Rect clip;            // screen pixels, when clipped
};
void VisitCanvas(Canvas* c, const std::function<void(const CanvasVisit&)>& fn);

// Everything under a canvas that its layout and its hit-testing read (rectangles, transforms,
// activity, layout and group settings, text, preferred sizes, the screen), hashed.
uint64_t CanvasDigest(const Canvas* c);

// Screen rectangle a mask clips to (RectMask2D padding applied).
Rect MaskScreenRect(const GameObject* go);
// Screen rectangles of every mask above `go` intersected; false when there is none.
bool ClipFor(const GameObject* go, Rect& clip);

}  // namespace yl
