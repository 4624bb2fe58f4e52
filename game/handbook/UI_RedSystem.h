#pragma once
// Red dots for what is new in the handbook: one on each page's tab and one on the way in. A page's
// dot goes when the page is shown, the root dot when no page dot is left. Nothing is saved: a new
// launch starts clean.
#include <vector>

#include "engine/core/Event.h"
#include "engine/driver/Driver.h"

class UI_Handbook_Achievement;
class UI_HandBook_Dictionary;
class UI_HandBook_Memory;

class UI_RedSystem : public yl::Component, public yl::IDriverQueryable {
 public:
  yl::Ref<yl::GameObject> rootRed, achRed, dictRed, memoryRed;
  yl::Ref<UI_Handbook_Achievement> achievement;
  yl::Ref<UI_HandBook_Dictionary> dictionary;
  yl::Ref<UI_HandBook_Memory> memory;

  void Init();

  void Awake() override;
  void OnDestroy() override;
  void DeclareFields(yl::Fields& f) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void OnNew(yl::GameObject* dot);
  void OnOpened(yl::GameObject* dot);
  static bool Shown(const yl::Ref<yl::GameObject>& dot);
  std::vector<yl::Subscription> subs_;
};
