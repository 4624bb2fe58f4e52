/*
 * Plays chains of dialogue lines, keeping text, speaker name, portrait, voice and talkers'
 * animations together. Init loads the table and registers for updates; ShowDialogue makes a line
 * current and starts its parts. OnUpdate starts delayed parts and ends the line when its time is
 * up, after which ToNextDubbing follows NextID or closes the panel. isDialoging means the current
 * line has not been ended yet, while hasCurrent_ stays set afterwards so that the next line can
 * still be found. Talkers may start another dialogue from inside a notification, so the current
 * line is copied before they are called.
 */
#include "game/dialogue/UI_Dialogue.h"

#include <fmt/format.h>

#include <stdexcept>

#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "game/core/ABManager.h"
#include "game/core/GameManager.h"
#include "game/core/LLog.h"
#include "game/dialogue/HeroLink.h"
#include "game/ui/UGUIExtension.h"

void UI_Dialogue::Init() {
  if (auto* parent = transRolesParent.Get())
    for (yl::Transform* ch : parent->children()) ch->gameObject()->SetActive(false);
  if (auto* cg = cg_Plane.Get()) UGUIExtension::SetCanvasGroup(cg, 0.f, false, false);
  SetDialogInCave(false);

  // Table text from the settings takes precedence. This branch loads no package, so without one
  // from an earlier Init the lines have no voice and use the fallback duration.
  if (!tableText.empty()) {
    LoadTable(tableText);
  } else if (auto* gm = GameManager::Ins(); gm && gm->AbManager()) {
    ABdubbing = gm->AbManager()->LoadABSync(ABManager::dialogdubbing);
    if (ABdubbing) {
      if (auto text = ABdubbing->ReadText("dialogdubing")) LoadTable(*text);
      else LoadTable("");
    }
  } else {
    LLog::LogError("UI_Dialogue: 没有资源包管理器, 对话表没有加载");
  }

  // A later login runs Init again: one registration, one listener.
  RegisterUpdate();
  if (!nextSub_)
    if (auto* b = btnToNext.Get()) nextSub_ = b->onClick.Listen([this] { TapToNext(); });
}

void UI_Dialogue::LoadTable(const std::string& text) {
  try {
    dubbingDatas = DialogData::FormJson(text);
    dubbingDatas.ConvertDatasToDataEntity();
  } catch (const std::exception& e) {
    // A table that fails to parse replaces the old one with an empty one; later lookups then
    // report their ids as missing instead of playing stale lines.
    dubbingDatas = {};
    yl::LogError("加载音频配置json出错 不能被反序列化: {}", e.what());
  }
}

// The flag keeps additions and removals in pairs, so Init may run repeatedly and OnDestroy may
// follow without an Init.
void UI_Dialogue::RegisterUpdate() {
  if (registered_) return;
  registered_ = true;
  MonoUpdateCenter::AddUpdate(this);
}

void UI_Dialogue::UnRegisterUpdate() {
  if (!registered_) return;
  registered_ = false;
  MonoUpdateCenter::RemoveUpdate(this);
}

// The update centre was given this object's address, so it must let go before the object is gone.
void UI_Dialogue::OnDestroy() { UnRegisterUpdate(); }

// The cache holds weak references: a clip still held elsewhere, for instance by the audio source,
// is shared, and one that has been released is loaded again. A failed load also leaves an entry,
// which is how a repeated request knows to skip the error message.
std::shared_ptr<yl::AudioClip> UI_Dialogue::FindAudioWithID(int id) {
  auto it = dictAudioDubbing.find(id);
  if (it != dictAudioDubbing.end()) {
    if (auto held = it->second.lock()) return held;
  }
  bool askedBefore = it != dictAudioDubbing.end();
  std::shared_ptr<yl::AudioClip> clip;
  std::string name = std::to_string(id);
  if (ABdubbing && ABdubbing->HasAsset(name)) {
    if (auto bytes = ABdubbing->ReadBytes(name)) {
      std::string err;
      clip = yl::AudioClip::LoadBytes(std::move(*bytes), name, false, &err);
    }
  }
  if (!clip && !askedBefore) yl::LogError("加载音频为null: {0}", id);  // once per line
  dictAudioDubbing[id] = clip;
  return clip;
}

ITalkable* UI_Dialogue::FindTalker(const std::string& talkName) { return TalkerDirectory::FindTalker(talkName); }

// The directory refuses a name already taken by a live talker (and logs it); one whose scene has
// gone is forgotten, so its successor of the same name is taken.
void UI_Dialogue::AddTalker(const std::string& talkName, ITalkable* talkable) {
  TalkerDirectory::AddTalker(talkName, talkable);
}

void UI_Dialogue::RemoveTalker(const std::string& talkName) {
  if (talkName.empty()) {
    LLog::LogError("移除错误 " + talkName + "  talker name is empty");
    return;
  }
  TalkerDirectory::RemoveTalker(talkName);
}

void UI_Dialogue::SetDialogInCave(bool inCave) {
  if (auto* s = audioSource.Get()) s->SetGroup(inCave ? voxInCave : vox);
}

// Notifies the talkers of the whole line, including those whose delay has not run out. It leaves
// both flags alone; callers clear isDialoging or start a new line themselves.
void UI_Dialogue::EndCurrentLine() {
  if (!hasCurrent_) return;
  // Copy: a talker may start another dialogue from its end notification.
  DialogItem item = currentRoleDubbingItem_;
  for (const Role& r : item.roleAnimations)
    if (ITalkable* t = FindTalker(r.RoleName)) t->OnEndItemTalk(r.DialogEndEvent, item.ID);
}

void UI_Dialogue::ShowDialogue(int dialogID) {
  // Looked up first: an unknown id leaves the panel, the hero and the current line as they were.
  const DialogItem* found = dubbingDatas.FindRoleItemData(dialogID);
  if (!found) {
    LLog::LogError(fmt::format("当前对话ID配置为null {0}", dialogID));
    return;
  }
  DialogItem item = *found;

  HoldHero(true);
  Show();
  // Dropped before the old line's talkers are notified, so delayed parts of that line cannot start
  // during the new one.
  list_DelayRole.clear();
  // A line that ran out of time has already been ended and has isDialoging off, so this check
  // keeps its talkers from being told twice.
  if (isDialoging) EndCurrentLine();
  isDialoging = true;
  currentRoleDubbingItem_ = item;
  hasCurrent_ = true;

  for (const Role& r : item.roleAnimations) {
    // Parts with practically no delay start at once; the others wait in list_DelayRole with their
    // own timers. A missing talker loses its animation, but the rest of the line goes on.
    if (uiutil::Approximately(r.DelayTime, 0)) {
      ITalkable* t = FindTalker(r.RoleName);
      if (!t) {
        LLog::LogError("没有这个角色信息:" + r.RoleName + " AnimaState:" + r.AnimaState + " " +
                       "The given key '" + r.RoleName + "' was not present in the dictionary.");
        continue;
      }
      t->OnNewItemTalk(r, item);
    } else {
      list_DelayRole.push_back({0, false, r});
    }
  }

  if (auto* tp = textPlus.Get()) tp->DoTextAuto(item.Content, 0.05f);
  std::string shown = ShownRoleName(item.ID, item.RoleName);
  if (auto* n = nameText.Get()) n->SetText(shown);
  SwitchPortraits(item);

  auto clip = FindAudioWithID(item.ID);
  dialogTimer = 0;
  if (auto* s = audioSource.Get()) {
    s->Stop();
    s->SetClip(clip);
    if (clip) s->Play();
  }
  // Without a clip the line counts as 6 seconds long. UpdateRoleState adds half a second, so it
  // ends after 6.5 seconds, and a line with a 2.4-second voice after 2.9.
  dialogItemAudioDuration = clip ? float(clip->Length()) : 6.0f;
  OnDialogueEvent.Invoke(item.ID, nameText ? nameText->text() : shown, item.Content);
}

// Tries the names in order of preference and takes the first child that bears one. For a shout
// that is "小卒_angry" if such a child exists, otherwise "小卒". When no name fits, all portraits are
// hidden.
void UI_Dialogue::SwitchPortraits(const DialogItem& item) {
  yl::Transform* parent = transRolesParent.Get();
  if (!parent) return;
  yl::GameObject* shown = nullptr;
  for (const std::string& want : PortraitNames(item)) {
    for (yl::Transform* ch : parent->children())
      if (ch->gameObject()->name() == want) {
        shown = ch->gameObject();
        break;
      }
    if (shown) break;
  }
  for (yl::Transform* ch : parent->children()) {
    yl::GameObject* go = ch->gameObject();
    if (go == shown) go->SetActive(true);
    else if (go->activeSelf()) go->SetActive(false);
  }
}

void UI_Dialogue::OnUpdate(float deltaTime) {
  // While the panel is hidden neither the line nor its delayed parts advance.
  if (!IsPlayUpdate) return;
  UpdateRoleState(deltaTime);
  // The key goes through the button's click event, so it meets the same tap guard as a tap.
  if (uiutil::IsDesktop() && !advanceKey.empty() && yl::Input::GetKeyDown(advanceKey))
    if (auto* b = btnToNext.Get()) b->onClick.Invoke();
}

void UI_Dialogue::UpdateRoleState(float deltaTime) {
  if (isDialoging) {
    dialogTimer += deltaTime;
    if (dialogTimer > dialogItemAudioDuration + 0.5f) {
      // Cleared before the notifications and the step to the next line, so ShowDialogue does not
      // end this line a second time.
      isDialoging = false;
      EndCurrentLine();
      ToNextDubbing();
    }
  }
  if (!hasCurrent_) return;
  for (size_t i = 0; i < list_DelayRole.size(); ++i) {
    DelayRoleData& d = list_DelayRole[i];
    if (d.isFlagEnd) continue;
    d.timer += deltaTime;
    if (d.timer >= d.roleAnimaData.DelayTime) {
      // Marked and copied before the talker is called: it may start another line, which clears
      // this list and leaves `d` dangling. Finished entries stay in the list, so the indexes hold
      // during the loop.
      d.isFlagEnd = true;
      Role r = d.roleAnimaData;
      DialogItem item = currentRoleDubbingItem_;
      if (ITalkable* t = FindTalker(r.RoleName)) t->OnNewItemTalk(r, item);
      else LLog::LogError("没有这个角色信息:" + r.RoleName + " AnimaState:" + r.AnimaState + " ");
      if (i >= list_DelayRole.size()) break;  // the talker started another line
    }
  }
}

void UI_Dialogue::TapToNext() {
  // A line that has only just appeared (it started by itself, or the tap that opened the
  // dialogue is still landing) is not left unseen by the same tap.
  if (isDialoging && dialogTimer < kTapGuard) return;
  ToNextDubbing();
}

// NextID 0 ends the chain: if 101 leads to 102 and 102 to 0, the first call shows 102 and the
// second releases the hero and hides the panel. Calls from the timer and the driver come here
// directly, without the tap guard.
void UI_Dialogue::ToNextDubbing() {
  if (!hasCurrent_) return;
  if (currentRoleDubbingItem_.NextID != 0) {
    ShowDialogue(currentRoleDubbingItem_.NextID);
    return;
  }
  HoldHero(false);
  if (isDialoging) {
    isDialoging = false;
    EndCurrentLine();
  }
  isDialoging = false;
  Hide();
}

void UI_Dialogue::ShowPanel(bool immediate, Action callback) {
  FadePanel(cg_Plane.Get(), true, kFadeDuration, immediate, std::move(callback));
  OnDialoguePlaneStateEvent.Invoke(true);
  IsPlayUpdate = true;
}

void UI_Dialogue::HidePanel(bool immediate, Action callback) {
  // The fade may outlive the panel, so its callback checks the reference first; the caller's own
  // callback runs either way.
  yl::Ref<UI_Dialogue> self(this);
  FadePanel(cg_Plane.Get(), false, 0.1f, immediate, [self, callback] {
    // The talkers' pictures go once the panel is out of sight, unless it came back meanwhile.
    if (self && !self->IsActive() && self->transRolesParent)
      for (yl::Transform* ch : self->transRolesParent->children())
        if (ch->gameObject()->activeSelf()) ch->gameObject()->SetActive(false);
    if (callback) callback();
  });
  // Listeners hear of the closing from here, not from the fade's callback.
  OnDialoguePlaneStateEvent.Invoke(false);
  IsPlayUpdate = false;
}

// Silences the voice and empties the talker directory without end notifications. Talkers must
// register again before another line can reach them; the table and the update registration stay.
void UI_Dialogue::Dispose() {
  SetDialogInCave(false);
  TalkerDirectory::Clear();
  isDialoging = false;
  if (auto* s = audioSource.Get()) {
    s->Stop();
    s->SetClip(nullptr);
  }
}

bool UI_Dialogue::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "ShowDialogue" && !args.empty()) {
    ShowDialogue(std::atoi(args[0].c_str()));
    return true;
  }
  if (action == "ToNextDubbing") {
    ToNextDubbing();
    return true;
  }
  if (action == "Dispose") {
    Dispose();
    return true;
  }
  if (action == "Init") {
    Init();
    return true;
  }
  return false;
}

bool UI_Dialogue::DriverGet(const std::string& name, std::string& out) const {
  if (name == "isDialoging") out = isDialoging ? "true" : "false";
  else if (name == "currentID") out = std::to_string(hasCurrent_ ? currentRoleDubbingItem_.ID : 0);
  else if (name == "IsActive") out = IsActive() ? "true" : "false";
  else if (name == "lines") out = std::to_string(dubbingDatas.dubbingDatas.size());
  else if (name == "voiceLength") out = fmt::format("{:g}", dialogItemAudioDuration);
  else if (name == "voicePlaying") out = audioSource && audioSource->isPlaying() ? "true" : "false";
  else if (name == "voiceGroup") out = audioSource ? audioSource->group() : "";
  else return false;
  return true;
}

void UI_Dialogue::ReadSettings(yl::SettingsReader& r) {
  UI_PanelBase::ReadSettings(r);
  r.ReadRef("cg_Plane", cg_Plane);
  r.ReadRef("textPlus", textPlus);
  r.ReadRef("nameText", nameText);
  r.ReadRef("btnToNext", btnToNext);
  r.ReadRef("transRolesParent", transRolesParent);
  r.ReadRef("audioSource", audioSource);
  r.Read("vox", vox);
  r.Read("voxInCave", voxInCave);
  // An empty advanceKey turns the keyboard shortcut off.
  r.Read("advanceKey", advanceKey);
  r.Read("tableText", tableText);
}

YL_REGISTER_COMPONENT(UI_Dialogue);
