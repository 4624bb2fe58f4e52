#pragma once
// The dialogue panel: plays chains of lines from the dialogue table. Each line types its text,
// shows its speaker's name and portrait, plays its voice, tells its talkers when it starts and
// ends, and gives way to the next line on a tap, on Space (desktop) or when its voice is over.
// The hero stands still while the panel is open.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetPackage.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Event.h"
#include "engine/driver/Driver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/core/MonoUpdateCenter.h"
#include "game/dialogue/DialogData.h"
#include "game/ui/TextPlus.h"
#include "game/ui/UI_PanelBase.h"

class UI_Dialogue : public UI_PanelBase, public IGameUpdateHandler, public yl::IDriverQueryable {
 public:
  struct DelayRoleData {
    float timer = 0;
    bool isFlagEnd = false;
    Role roleAnimaData;
  };

  yl::Event<int, const std::string&, const std::string&> OnDialogueEvent;
  yl::Event<bool> OnDialoguePlaneStateEvent;

  yl::Ref<yl::CanvasGroup> cg_Plane;
  yl::Ref<TextPlus> textPlus;
  yl::Ref<yl::Text> nameText;
  yl::Ref<yl::Button> btnToNext;
  yl::Ref<yl::Transform> transRolesParent;
  yl::Ref<yl::AudioSource> audioSource;
  std::string vox = "Voice", voxInCave = "CaveVoice";
  // Desktop: the key that advances like a tap.
  std::string advanceKey = "Space";
  // The table, when it is not read from the "dialogdubbing" package (a scene setting for labs).
  std::string tableText;

  bool isDialoging = false;
  float dialogItemAudioDuration = 0;
  float dialogTimer = 0;
  std::vector<DelayRoleData> list_DelayRole;
  DialogData dubbingDatas;
  // Voice lines found while something still plays them; the panel outlives every scene, so it
  // does not keep each line it ever played decoded (a line is read again from the package).
  std::map<int, std::weak_ptr<yl::AudioClip>> dictAudioDubbing;

  void Init() override;
  void ShowDialogue(int dialogID);
  void ToNextDubbing();
  // What a tap or Space does: ToNextDubbing, unless the line appeared less than kTapGuard ago.
  void TapToNext();
  static constexpr float kTapGuard = 0.3f;
  void AddTalker(const std::string& talkName, ITalkable* talkable);
  void RemoveTalker(const std::string& talkName);
  ITalkable* FindTalker(const std::string& talkName);
  void SetDialogInCave(bool inCave);
  void Dispose();
  const DialogItem* CurrentItem() const { return hasCurrent_ ? &currentRoleDubbingItem_ : nullptr; }
  // Loads the table from text (what Init does with the package's text).
  void LoadTable(const std::string& text);
  std::shared_ptr<yl::AudioClip> FindAudioWithID(int id);
  // The voice package; null leaves every line without voice.
  void SetVoicePackage(yl::AssetPackage* p) { ABdubbing = p; }

  void ShowPanel(bool immediate, Action callback) override;
  void HidePanel(bool immediate, Action callback) override;
  void OnUpdate(float deltaTime) override;
  void RegisterUpdate() override;
  void UnRegisterUpdate() override;
  void UpdateRoleState(float deltaTime);

  void OnDestroy() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void EndCurrentLine();
  void SwitchPortraits(const DialogItem& item);
  yl::AssetPackage* ABdubbing = nullptr;
  DialogItem currentRoleDubbingItem_;
  bool hasCurrent_ = false;
  bool registered_ = false;
  yl::Subscription nextSub_;
};
