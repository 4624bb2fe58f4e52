#pragma once
// Controls that take presses: Selectable (state colours on a target graphic, interactable,
// canvas groups above can switch it off), Button (onClick), Toggle and ToggleGroup.
#include "engine/core/BindableEvent.h"
#include "engine/core/Event.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Graphic.h"

namespace yl {

struct ColorBlock {
  Color normalColor = Color::White();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;
};

enum class Transition { None, ColorTint };
enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  // Its own flag and every canvas group above allow it.
  bool IsInteractable() const;
  SelectionState CurrentState() const;

  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;

  void Awake() override;
  void OnDisable() override;
  void Update() override;
  void ReadSettings(SettingsReader& r) override;

 protected:
  void ApplyState(bool instant);
  bool interactable_ = true;
  bool inside_ = false, down_ = false, selected_ = false;
  Color fadeFrom_ = Color::White(), fadeTo_ = Color::White();
  float fadeT_ = 1;
  bool hasState_ = false;
};

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  Event<> onClick;
  BindableEvent onClickActions;  // scene-wired "onClick"
  // A press that completed on the button; does nothing when not interactable.
  void Press();
  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  void ReadSettings(SettingsReader& r) override;
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  Ref<Graphic> graphic;  // the check mark, shown while on
  Event<bool> onValueChanged;
  BindableEvent onValueChangedActions;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on, bool notify = true);
  void SetIsOnWithoutNotify(bool on) { SetIsOn(on, false); }
  ToggleGroup* group() const { return group_.Get(); }
  void SetGroup(ToggleGroup* g);

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  void Start() override;
  void OnDestroy() override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  void ReadSettings(SettingsReader& r) override;

 private:
  void Flip();
  void ShowGraphic();
  bool isOn_ = false;
  Ref<ToggleGroup> group_;
};

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  // A toggle of the group went on: the others go off.
  void NotifyToggleOn(Toggle* t, bool notify = true);
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool notify = true);
  // When switching off is not allowed and none is on, the first one goes on.
  void EnsureValidState();
  void Start() override { EnsureValidState(); }
  void ReadSettings(SettingsReader& r) override;

 private:
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace yl
