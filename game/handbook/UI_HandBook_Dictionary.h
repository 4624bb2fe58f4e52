#pragma once
// The dictionary page of the handbook: every rare character met on the way, in the order found,
// 28 to a page; a tapped cell opens a card with the big character, its reading and explanation.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/driver/Driver.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/chars/WordInfo.h"
#include "game/save/GameData.h"
#include "game/ui/BlurBackground.h"
#include "game/ui/ButtonPlus.h"
#include "game/ui/ScrollViewSnap.h"
#include "game/ui/UI_PanelBase.h"

class UI_HandBook_Dictionary_Char : public yl::Component, public yl::IDriverQueryable {
 public:
  yl::Event<const yl::Sprite&, const WordInfo*> OnClickEvent;
  yl::Ref<yl::Image> img;
  yl::Ref<yl::Button> btn;
  const WordInfo* wordInfo = nullptr;
  bool isInit = false, haveData = false;

  void Init();
  void SetChar(const std::string& strChar);
  void Press();

  void DeclareFields(yl::Fields& f) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  yl::Subscription click_;
};

class UI_HandBook_Dictionary : public UI_PanelBase, public yl::IDriverQueryable {
 public:
  static constexpr int kCellsPerPage = 28;
  static constexpr int kAchievementId = 108, kAchievementTarget = 60;

  yl::Event<> OnGetNewSPZEvent, OnClickDictoryEvent;
  yl::Ref<yl::CanvasGroup> cg_Panel;
  yl::Ref<ScrollViewSnap> scrollView;
  yl::Ref<yl::Image> imgDot;
  yl::Ref<yl::CanvasGroup> cgParaphrase;
  yl::Ref<yl::Transform> paraphraseTrans;
  yl::Ref<BlurBackground> paraBlur;
  yl::Ref<yl::Image> imgChar;
  yl::Ref<yl::Text> textParaphrase;
  yl::Ref<yl::Button> paraphraseHideBtn;
  yl::Ref<yl::Button> btnSpeak;  // the big character: a tap speaks its reading
  GameData* gameData = nullptr;
  std::vector<yl::Ref<UI_HandBook_Dictionary_Char>> listWordBtn;
  std::vector<yl::Ref<yl::Image>> listDot;
  std::string pageTemplate = "handbook/dictionary_page";
  // The reading spoken when the card opens: "audio/words/<character>.ogg".
  std::string readingClipFolder = "audio/words";

  static UI_HandBook_Dictionary* Current();
  // "读音：" + reading, a line break, the explanation.
  static std::string ParaphraseText(const WordInfo& w);

  bool AddToDictionaryIfSPZ(const WordInfo& wordInfo);
  void CreateCharPanel();
  void UpdateDictionaryData();
  void OpenCard(const yl::Sprite& sp, const WordInfo* w);
  void CloseCard(bool immediate);
  // Plays the open card's reading; false when it has no clip.
  bool SpeakReading();

  void ShowPanel(bool immediate, Action callback) override;
  void HidePanel(bool immediate, Action callback) override;
  void Init() override;

  void Awake() override;
  void OnDestroy() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void AddCell(UI_HandBook_Dictionary_Char* c);
  void ColourDots(int page);
  yl::Transform* Content() const;
  std::vector<yl::Subscription> subs_;
  const WordInfo* shown_ = nullptr;
  int spoken_ = 0;
  bool wired_ = false;
};
