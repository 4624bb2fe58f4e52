#pragma once
// The stage-selection scene: one picture button per chapter in a snapping list, the unlock of
// the next chapter when the player comes back from one, the way into a chapter, the handbook
// button, the user centre (phones) and the quit question (desktop).
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/driver/Driver.h"
#include "engine/render/Texture.h"
#include "engine/ui/Selectable.h"
#include "game/flow/BtnStageItem.h"
#include "game/ui/ScrollViewSnap.h"

struct GameData;

// What a return to the list does, from the save's two numbers.
struct StageReturnPlan {
  int jumpTo = 0;    // item to show at once before anything moves (1-based; 0: stay at the start)
  int scrollTo = 1;  // item to glide to (1-based, within the list)
  int unlock = -1;   // button to unlock, or -1

  // Button i is locked when i >= unlockStage. playingStage is the stage index of the chapter
  // last finished (0 for the tutorial); its button is the next one to open. A playingStage that
  // names no button unlocks nothing.
  static StageReturnPlan Make(int unlockStage, int playingStage, int buttonCount);
};

class StageSelectManager : public yl::Component, public yl::IDriverQueryable {
 public:
  static constexpr const char* LoginScene = "00_2GameLogin";

  yl::Ref<yl::Button> btnDictionary, btnUserCenter, btnQuit;
  yl::Ref<ScrollViewSnap> scrollView;
  std::string stageTemplate = "stages/stage_button";
  std::vector<yl::Sprite> stageSps;
  std::vector<std::string> sceneName;
  std::shared_ptr<yl::AudioClip> effectKai, effectHe;
  // Where the desktop build puts the dictionary button's graphic (the user centre is absent).
  yl::Vec2 desktopDictionaryPos{-115, -83};
  std::string quitQuestion = "确定退出游戏吗?", quitCancel = "取消", quitConfirm = "确定";
  // Said when a chapter's scene is not in this build.
  std::string missingChapterText = "这一章还在路上，敬请期待。";
  // Said when a chapter's scene is there but cannot be read.
  std::string unreadableChapterText = "这一章的文件读不出来，暂时进不去。";

  std::vector<yl::Ref<BtnStageItem>> btnLevels;

  void OnBtnStageClick(int index);
  void QuitLogin();
  // Left/Right on desktop: the neighbouring card (-1 or +1), kept within the list.
  void Step(int by);
  bool Leaving() const { return leaving_; }

  void Start() override;
  void Update() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  std::vector<yl::Subscription> buttonSubs_;
  void SetUpButtons();
  void OpenHandbook();
  void AskQuit();
  void ReturnFromChapter(const StageReturnPlan& plan);
  static GameData* LiveSave();
  static void Save();
  bool leaving_ = false;
  int lastUnlocked_ = -1;
  std::string leavingTo_;
};
