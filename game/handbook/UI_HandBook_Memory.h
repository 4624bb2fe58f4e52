#pragma once
// The memories page of the handbook: ten cards, face down until their memory is found in a
// chapter. Card k belongs to the memory whose id is 10^k; the save keeps them as decimal digits.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/driver/Driver.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/handbook/UI_HandBook_ShakeCard.h"
#include "game/save/GameData.h"
#include "game/ui/UI_PanelBase.h"

class UI_HandBook_Memory_Card : public UI_HandBook_ShakeCard, public yl::IDriverQueryable {
 public:
  yl::Ref<yl::Image> imglock, imgcontent;
  bool isUnlock = false;

  void SetSp(const yl::Sprite& up, const yl::Sprite& down);
  void Show();
  void Hide();

  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;
};

class UI_HandBook_Memory : public UI_PanelBase, public yl::IDriverQueryable {
 public:
  yl::Event<> OnGetNewMemoryEvent, OnClickMemoryEvent;
  yl::Ref<yl::CanvasGroup> cg_Panel;
  std::vector<yl::Ref<UI_HandBook_Memory_Card>> cards;
  yl::Sprite splockzhcn;
  std::vector<yl::Sprite> sps_zhcn;
  GameData* gameData = nullptr;
  std::string viewerTemplate = "handbook/collectible_viewer";

  // The live page (the one the UI root holds), or null.
  static UI_HandBook_Memory* Current();
  // Whether the save holds the memory `memoryID`; works without a page.
  static bool IsRecorded(int memoryID);
  // Adds a found memory to the save once, then tells the page (when there is one), flies the
  // reward and reports achievement 107, which saves. False when it was already there.
  static bool Record(int memoryID, UI_HandBook_Memory* page);
  // The viewer for a found memory, recorded when it is closed; works without a page.
  static void Present(int memoryID, const yl::Sprite& sp2, UI_HandBook_Memory* page);

  bool CheckMemoryIsGet(int memoryID) const { return IsRecorded(memoryID); }
  void ShowMemoryCard(int cardID, const yl::Sprite& sp2) { Present(cardID, sp2, this); }
  void UpdateCardStatus();
  void ChangeCardImg();

  void ShowPanel(bool immediate, Action callback) override;
  void HidePanel(bool immediate, Action callback) override;
  void Init() override;

  void Awake() override;
  void OnDestroy() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;
};
