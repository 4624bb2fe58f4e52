#pragma once
// A scroll view: dragging moves the content inside the viewport; released, it glides on
// (inertia) and springs back inside the bounds (elastic), or it is held inside (clamped).
// normalizedPosition is 0..1 per axis: x 0 = left end shown, 1 = right end; y 0 = bottom, 1 = top.
// The drag handlers are public so a child can hand its own drag over (begin, each move, end).
#include "engine/core/Event.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"

namespace yl {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // empty: this object's rectangle
  bool horizontal = true, vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1;
  Vec2 velocity;
  Event<Vec2> onValueChanged;

  Vec2 normalizedPosition();
  void SetNormalizedPosition(Vec2 p);
  float horizontalNormalizedPosition() { return normalizedPosition().x; }
  float verticalNormalizedPosition() { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }
  void StopMovement() { velocity = {}; }
  bool isDragging() const { return dragging_; }

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

  void LateUpdate() override;
  void OnEnable() override;
  void ReadSettings(SettingsReader& r) override;

 private:
  RectTransform* View();
  // Content and view bounds in the view's local space.
  void Bounds(Rect& view, Rect& contentB);
  Vec2 CalculateOffset(Vec2 delta);
  void SetContentPosition(Vec2 p);
  void SetNormalizedPosition(float v, int axis);
  Vec2 startCursor_, contentStart_, prevPosition_;
  bool dragging_ = false, havePrev_ = false;
  Vec2 lastNormalized_{-1, -1};
};

}  // namespace yl
