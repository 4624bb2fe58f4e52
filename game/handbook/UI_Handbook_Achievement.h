#pragma once
// The achievement page of the handbook: ten cards over the saved counters, the unlock effect on
// top of the screen, and the story parts revealed in unlock order. Other parts of the game report
// progress through SetAchievementData (or Achievements::Report when the page may be absent).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/driver/Driver.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/core/MonoUpdateCenter.h"
#include "game/handbook/AchievementRules.h"
#include "game/handbook/UI_HandBook_ShakeCard.h"
#include "game/ui/HermiteCurve.h"
#include "game/ui/UI_PanelBase.h"

// The short effect shown over everything when an achievement unlocks; it animates itself.
class UI_Handbook_Achievement_FXUnlock : public yl::Component {
 public:
  yl::Ref<yl::Image> imgIcon;
  yl::Ref<yl::Text> text;
  yl::Ref<yl::CanvasGroup> cg;
  float lifetime = 2.32f;
  void Set(const yl::Sprite& icon, const std::string& description);
  void Start() override;
  void DeclareFields(yl::Fields& f) override;
};

class UI_Handbook_Achievement_Card : public UI_HandBook_ShakeCard, public yl::IDriverQueryable {
 public:
  yl::Event<UI_Handbook_Achievement_Card*> OnUnlockCardEvent, OnChangeFlipCardEvent;
  bool IsUnlock = false, IsFlip = false;
  int CardID = 0;
  yl::Ref<yl::CanvasGroup> lockCg, unlockCg;
  yl::Ref<yl::Text> text_lockcontent, txt_Progress, text_unlockTitle, text_unlockcontent;
  yl::Ref<yl::Image> IconSp, imglockGlow;
  bool isInit = false;

  void Init(int cardID, bool isUnlock, const std::string& achievement, const std::string& progress,
            const std::string& unlockTitle, const std::string& story);
  void UnLockCard();
  void SetIcon(const yl::Sprite& sp);
  bool HaveIcon() const;
  void Show();
  void Hide();
  void GlowTarget();
  void ClickToFilp();

  void Start() override;
  void OnDestroy() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  yl::Subscription clickListener_;
};

class UI_Handbook_Achievement : public UI_PanelBase, public yl::IDriverQueryable {
 public:
  yl::Event<> OnGetNewAchievementEvent, OnClickAchievementEvent;
  yl::Ref<yl::CanvasGroup> cg_Panel;
  yl::Ref<yl::Canvas> globalCancans;
  std::vector<yl::Ref<UI_Handbook_Achievement_Card>> cards;
  std::vector<yl::Sprite> icons, unLockicons;
  yl::Ref<yl::CanvasGroup> cg_words;
  yl::Ref<yl::Image> img_wordIcon, img_words;
  yl::Ref<yl::Text> txt_words;  // the story text under the viewer's pictures
  yl::Ref<yl::ScrollRect> scrollRectWord;
  std::vector<yl::Sprite> wordIcocs, words;
  std::string fxUnlockTemplate = "handbook/achievement_unlock";
  std::string qingpuViewerTemplate = "handbook/collectible_viewer";
  AchievementConfig alData;
  AchievementStoryConfig alStory;

  // The live page (the one the UI root holds), or null.
  static UI_Handbook_Achievement* Current();

  const AchievementData* GetAchievementData(int ID) const;
  // True when the report wrote the save (or tried to); a missing or frozen record writes nothing.
  bool SetAchievementData(int ID, int progress);
  bool IsUnlock(int ID) const;
  void UnLockAchievement(int ID);
  bool CheckQingpuIsGet(int qingpuID) const;
  void ShowQingpuImage(int qingpuID, const yl::Sprite& sp2);
  void UpdateCardView();
  // The texts straight from package text (also used by Init).
  bool LoadTables(const std::string& achievementJson, const std::string& storyJson);

  void ShowPanel(bool immediate, Action callback) override;
  void HidePanel(bool immediate, Action callback) override;
  void Init() override;

  void Awake() override;
  void OnDestroy() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  static GameData* Data();
  static void Save();
  const yl::Sprite* IconFor(int id, bool unlocked) const;
  void OnCardUnlocked(UI_Handbook_Achievement_Card* card);
  void OpenViewer(UI_Handbook_Achievement_Card* card);
  void CloseViewer();
  bool wired_ = false;
  std::vector<yl::Subscription> cardSubs_;
};

// Progress reports from anywhere: through the page when there is one, else straight into the
// save record (no effect, the next page to open shows it).
struct Achievements {
  // True when the report wrote the save (or tried to).
  static bool Report(int id, int progress);
  static bool IsUnlock(int id);
  static int Progress(int id);
};
