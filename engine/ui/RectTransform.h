#pragma once
// UI rectangles. A RectTransform sits beside its object's Transform and places it inside the
// parent's rectangle: anchors (fractions of the parent rectangle), a pivot (fraction of its own),
// the pivot's offset from the anchors' reference point and a size difference to the anchors.
// Canvas space is y UP; the root canvas puts its origin so that world positions of UI objects are
// screen pixels measured from the bottom-left (the Transform of every UI object is kept in step:
// moving the Transform moves the rectangle's anchoredPosition by the same amount).
// Screen points everywhere else are render-output pixels from the top-left, y down.
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace yl {

class Camera;

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  void SetAnchoredPosition(Vec2 p) { anchoredPosition = p; Sync(); }
  void SetSizeDelta(Vec2 s) { sizeDelta = s; Sync(); }
  void SetAnchors(Vec2 mn, Vec2 mx) { anchorMin = mn; anchorMax = mx; Sync(); }
  // Stretches to the parent's rectangle with no margins.
  void Stretch() { anchorMin = {0, 0}; anchorMax = {1, 1}; sizeDelta = {0, 0}; anchoredPosition = {0, 0}; Sync(); }

  // Own rectangle in local space (the pivot at the origin), y up.
  Rect rect() const;
  Vec2 Size() const { Rect r = rect(); return {r.w, r.h}; }
  // Sets the size along one axis (0 x, 1 y) keeping the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);
  RectTransform* ParentRect() const;

  // Corners in world space (canvas world = bottom-left screen pixels): bottom-left, top-left,
  // top-right, bottom-right.
  void GetWorldCorners(Vec2 out[4]) const;
  // The rectangle on screen (top-left pixels, y down); the bounds of the corners when rotated.
  Rect ScreenRect() const;
  Vec2 ScreenCenter() const { return ScreenRect().Center(); }
  bool ContainsScreenPoint(Vec2 screen) const;
  // Screen point -> local point (y up, pivot at the origin); false when the transform is degenerate.
  bool ScreenPointToLocal(Vec2 screen, Vec2& local) const;
  Vec2 LocalToScreen(Vec2 local) const;
  // The matrix from local space to screen pixels (y down).
  Affine LocalToScreenMatrix() const;

  // Writes the computed local position into the Transform, first taking in any move made to the
  // Transform since the last write. The parents are brought up to date first.
  void Sync();
  void SyncTree();  // this one and everything below

  void Awake() override { Sync(); }
  void ReadSettings(SettingsReader& r) override;

 private:
  void SyncSelf();
  Vec2 AnchorReference(const Rect& parent) const;
  Rect ParentLocalRect() const;
  Vec2 lastWritten_{0, 0};
  // The parent's rectangle, found once per parent: every size and position asks for it.
  mutable const Transform* parentSeen_ = nullptr;
  mutable Ref<RectTransform> parentRect_;
  bool written_ = false;
};

// Screen, world and canvas conversions.
class UIScreen {
 public:
  // Render output size in pixels: the override when set, else the render system's output, else
  // the engine options' window size.
  static Vec2 Size();
  static void SetSizeOverride(Vec2 s) { override_ = s; }
  static void ClearSizeOverride() { override_ = {0, 0}; }
  // Screen (top-left, y down) <-> canvas world (bottom-left, y up).
  static Vec2 ScreenToCanvasWorld(Vec2 screen) { return {screen.x, Size().y - screen.y}; }
  static Vec2 CanvasWorldToScreen(Vec2 w) { return {w.x, Size().y - w.y}; }
  // A world object's position (through the camera, the main one when null) in the local space
  // of a UI rectangle; false when there is no camera.
  static bool WorldToLocalInRect(Vec3 world, RectTransform* rt, Vec2& local, const Camera* cam = nullptr);
  // A screen point projected into the world plane z through the camera.
  static bool ScreenToWorld(Vec2 screen, Vec3& world, float z = 0, const Camera* cam = nullptr);
  static bool WorldToScreen(Vec3 world, Vec2& screen, const Camera* cam = nullptr);

 private:
  static inline Vec2 override_{0, 0};
};

}  // namespace yl
