#pragma once
// A horizontal slider: a value between minValue and maxValue shown by a fill rectangle and a
// handle; pressing or dragging along it sets the value.
#include "engine/core/Event.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"

class UISlider : public yl::Component,
                 public yl::IPointerDownHandler,
                 public yl::IInitializePotentialDragHandler,
                 public yl::IDragHandler {
 public:
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  bool interactable = true;
  yl::Ref<yl::RectTransform> fillRect;    // stretched from the left to the value
  yl::Ref<yl::RectTransform> handleRect;  // placed at the value
  yl::Event<float> onValueChanged;

  float value() const { return value_; }
  void SetValue(float v, bool notify = true);
  void SetValueWithoutNotify(float v) { SetValue(v, false); }
  float normalizedValue() const;
  void SetFromScreen(yl::Vec2 screen);

  void OnPointerDown(yl::PointerEventData& e) override;
  void OnInitializePotentialDrag(yl::PointerEventData& e) override;
  void OnDrag(yl::PointerEventData& e) override;
  void Start() override { UpdateVisuals(); }
  void DeclareFields(yl::Fields& f) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  void UpdateVisuals();
  float value_ = 0;
};
