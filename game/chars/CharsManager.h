#pragma once
// The character panel of a scene: the strip of held characters at the bottom and the centre where
// one character is split or fused. CloneNewChar is the one way a character reaches the player.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/driver/Driver.h"
#include "engine/ui/Canvas.h"
#include "game/chars/CharPanelHooks.h"
#include "game/core/MonoSingleton.h"

class CharsManager_Bottom;
class CharsManager_Center;
class SingleCharController;

class CharsManager : public MonoSingleton<CharsManager>, public yl::IDriverQueryable {
 public:
  static constexpr bool kSceneService = true;
  yl::Event<SingleCharController*> OnCloneNewCharEvent;
  yl::Ref<yl::CanvasGroup> cg_panel;
  yl::Ref<CharsManager_Center> charsMgr_Center;
  yl::Ref<CharsManager_Bottom> charsMgr_Bottom;
  std::vector<yl::Ref<CharHolder>> interactable_Object_List;

  // Adds the character at the right end of the strip (linked to interObj, or to a hidden world
  // object that carries it), then raises OnCloneNewCharEvent. Null when there is no strip.
  SingleCharController* CloneNewChar(const std::string& charStr, CharHolder* interObj = nullptr);
  CharHolder* GetInteractItemWithChar(const std::string& charStr, CharHolder* interObj);
  void AddInteractable_Object(CharHolder* obj);

  // true: the panel vanishes (alpha 0); false: back (alpha 1). Input is left as it is.
  void ShowOrHidePanelImmediate(bool isShow);
  void ShowOrHidePanelWithFade(bool isShow);
  // Visible and taking input, or faded out and inert.
  void SetVisable(bool isVisable);
  void DisableInput();
  void Dispose();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  // The dialogue and tip panels this panel fades out for (the UI root outlives chapters).
  yl::Subscription dialogueSub_, tipSub_, shotSub_;
  void OnClickToCenter(SingleCharController* glyph);
  int cloneCount_ = 0;
  yl::Subscription clickSub_;
};
