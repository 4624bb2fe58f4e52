#pragma once
// The strip: a horizontal scroll view of slots, oldest on the left, newest appended on the right.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/driver/Driver.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "game/chars/CharPanelHooks.h"

class CharContainer;
class CharsManager;
class MaskTouch;
class SingleCharController;

class CharsManager_Bottom : public yl::Component, public yl::IDriverQueryable {
 public:
  // A tap on a slot must wait this long after the previous one.
  static constexpr float kTapGuard = 0.3f;

  yl::Event<SingleCharController*> OnClickToCenterEvent;
  std::string slotTemplate = "chars/CharSlot";  // scene setting: the slot with its glyph
  yl::Ref<yl::ScrollRect> scrollRect;
  yl::Ref<yl::Image> arrowLeft, arrowRight;
  yl::Ref<MaskTouch> maskTouch;
  yl::Ref<CharsManager> charsMgr;
  std::vector<yl::Ref<CharContainer>> listSingleChar;

  SingleCharController* CloneNewChar(const std::string& charStr, CharHolder* interObj);
  CharContainer* GetCharInList(const std::string& word) const;
  void RemoveToChatsList(CharContainer* slot);
  void UpdateScrollRectLayout();
  void DisableClick(float maskTimer);
  void Dispose();

  // The characters in the strip, oldest first.
  std::vector<std::string> CharNames() const;

  void Awake() override;
  void Start() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  struct SlotSubs {
    yl::Ref<CharContainer> slot;
    std::vector<yl::Subscription> subs;
  };
  std::vector<SlotSubs> slotSubs_;
  void OnCharSingleClick(CharContainer* slot);
  int rareRecorded_ = 0;
};
