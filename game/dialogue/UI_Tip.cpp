/*
 * Runs the tip panel from two tables, help tips and scene tips, that Init loads into maps by id.
 * AddHelpTip and RemoveHelpTip keep the list of available help tips, and the help button is lit
 * while that list has entries. ShowHelpTip opens the newest one, and OnBtnSolutionClick swaps its
 * description for the solution and starts the button's recharge. ShowSceneTip uses the same box
 * and text but leaves the help lists alone. Two flags, raised while a tip sound plays, keep
 * AddHelpTip from sounding over it.
 */
#include "game/dialogue/UI_Tip.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "game/audio/AudioManager.h"
#include "game/core/ABManager.h"
#include "game/core/GameManager.h"
#include "game/core/JsonObjectUtility.h"
#include "game/core/LLog.h"
#include "game/dialogue/HeroLink.h"
#include "game/ui/UGUIExtension.h"

namespace {
// Wraps the bare array in an object under the given key before parsing: "[1]" with key "a" becomes
// {"a":[1]}. Parser errors are turned into std::runtime_error, so both parsers fail with the type
// the header promises. Empty text is an error here, which is why LoadTables puts "[]" in its
// place.
nlohmann::json Rows(const std::string& text, const char* key) {
  try {
    nlohmann::json w = nlohmann::json::parse(std::string("{\"") + key + "\":" + text + "}");
    if (!w[key].is_array()) throw std::runtime_error(std::string(key) + " 不是数组");
    return w[key];
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(e.what());
  }
}
}  // namespace

// All or nothing: one row that is not an object throws, and the rows read before it are lost with
// the local vector.
std::vector<HelpTipItem> ParseHelpTips(const std::string& text) {
  std::vector<HelpTipItem> out;
  try {
    for (auto& row : Rows(text, "helpTipDatas")) {
      if (!row.is_object()) throw std::runtime_error("提示行不是对象");
      HelpTipItem it;
      JsonCell(row, "tipID", it.tipID);
      JsonCell(row, "desc", it.desc);
      JsonCell(row, "solution", it.solution);
      out.push_back(std::move(it));
    }
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(e.what());
  }
  return out;
}

std::vector<SceneTipItem> ParseSceneTips(const std::string& text) {
  std::vector<SceneTipItem> out;
  try {
    for (auto& row : Rows(text, "sceneTipDatas")) {
      if (!row.is_object()) throw std::runtime_error("提示行不是对象");
      SceneTipItem it;
      JsonCell(row, "ID", it.ID);
      JsonCell(row, "desc", it.desc);
      out.push_back(std::move(it));
    }
  } catch (const nlohmann::json::exception& e) {
    // Reading a cell may raise the JSON library's own exception type, which does not derive from
    // std::runtime_error, so it is converted here.
    throw std::runtime_error(e.what());
  }
  return out;
}

bool UI_Tip::BtnHelpCanInteract() const { return btnShowCg && btnShowCg->interactable; }

// The button's state lives in its canvas group, where BtnHelpCanInteract reads it back. Without a
// group this does nothing and the getter stays false.
void UI_Tip::SetBtnHelpCanInteract(bool on) {
  yl::CanvasGroup* cg = btnShowCg.Get();
  if (!cg) return;
  UGUIExtension::DOFade(cg, on ? 1.f : 0.f, 0.2f, on);
  if (on)
    if (auto* s = uishiny.Get()) s->Play();
}

// Prefers the button's target graphic, and falls back to an Image on the button itself when the
// target is missing or of another kind. May return null, and OnBtnSolutionClick then skips the
// recharge.
yl::Image* UI_Tip::SolutionFill() const {
  if (!btn_Solution) return nullptr;
  if (auto* img = dynamic_cast<yl::Image*>(btn_Solution->targetGraphic.Get())) return img;
  return btn_Solution->GetComponent<yl::Image>();
}

void UI_Tip::Init() {
  if (uiutil::IsDesktop() && btn_Show)
    if (auto* rt = btn_Show->GetComponent<yl::RectTransform>()) rt->SetAnchoredPosition({-293.5904f, -58.94275f});
  // Has to come before SetBtnHelpCanInteract, which returns early while the group is unknown.
  if (btn_Show && !btnShowCg) btnShowCg = yl::Ref<yl::CanvasGroup>(btn_Show->GetComponent<yl::CanvasGroup>());
  SetBtnHelpCanInteract(false);
  if (auto* cg = btnShowCg.Get()) {
    // The call above starts a 0.2 second fade; it is stopped and the alpha set directly, so the
    // button is not seen fading out at startup.
    yl::Tweens::Kill(cg);
    cg->alpha = 0;
  }
  Hide();
  // Once help rows are loaded, a repeated Init only resets the button and hides the panel.
  if (!dict_HelpTipDatas.empty()) return;

  // Text from the scene wins over the package as soon as either table has some; the other table is
  // then simply empty.
  if (!helpTipsText.empty() || !sceneTipsText.empty()) {
    LoadTables(helpTipsText, sceneTipsText);
  } else if (auto* gm = GameManager::Ins(); gm && gm->AbManager()) {
    if (auto* pkg = gm->AbManager()->LoadABSync(ABManager::tip)) {
      LoadTables(pkg->ReadText("HelpTips").value_or("[]"), pkg->ReadText("SceneTip").value_or("[]"));
      // Can be unloaded at once because LoadTables has parsed the texts into the panel's own maps.
      gm->AbManager()->UnloadAB(ABManager::tip, true);
    }
  }
  // With an empty help table a later Init gets this far again. The check stops a second set of
  // listeners, which would run each click twice.
  if (!buttonSubs_.empty()) return;
  if (auto* b = btn_Show.Get()) buttonSubs_.push_back(b->onClick.Listen([this] { ShowHelpTip(); }));
  if (auto* b = btn_Hide.Get()) buttonSubs_.push_back(b->onClick.Listen([this] { Hide(); }));
  if (auto* b = btn_Solution.Get()) buttonSubs_.push_back(b->onClick.Listen([this] { OnBtnSolutionClick(); }));
}

// Each table has its own try block, so a broken one is logged and the other still loads. Parsing
// finishes before the map is touched, so a failed table adds nothing.
void UI_Tip::LoadTables(const std::string& helpText, const std::string& sceneText) {
  size_t helpRows = 0, sceneRows = 0;
  try {
    auto help = ParseHelpTips(helpText.empty() ? "[]" : helpText);
    helpRows = help.size();
    // Id 0 is dropped, as it is the default of a row without an id and what DriverGet reports for
    // no current tip. A repeated id overwrites the earlier row, so ids 0, 5, 5 log 3 rows but
    // store one.
    for (auto& h : help)
      if (h.tipID != 0) dict_HelpTipDatas[h.tipID] = h;
  } catch (const std::exception& e) {
    yl::LogError("HelpTips 不能被反序列化: {}", e.what());
  }
  try {
    auto scene = ParseSceneTips(sceneText.empty() ? "[]" : sceneText);
    sceneRows = scene.size();
    for (auto& s : scene) dict_SceneTipDatas[s.ID] = s.desc;
  } catch (const std::exception& e) {
    yl::LogError("SceneTip 不能被反序列化: {}", e.what());
  }
  LLog::Log(fmt::format("帮助提示初始化,数量: {0}  场景提示初始化,数量: {1}", helpRows, sceneRows), ColorType::Lime);
}

void UI_Tip::PlayTipSound(bool setFlag) {
  AudioManager* am = AudioManager::Ins();
  // Checked before the flag is raised: with no sound started, no callback would come to lower it,
  // and later tips would stay silent.
  if (!am || !audioHelpTip) return;
  if (setFlag) isPlayTipAudioClip = true;
  // The sound can outlast the panel, so the callback holds a Ref and tests it instead of using
  // this.
  yl::Ref<UI_Tip> self(this);
  am->Play2DAudio(audioHelpTip, {}, false, yl::Vec2{0.95f, 1.05f}, 1.0f, {}, [self, setFlag] {
    if (self && setFlag) self->isPlayTipAudioClip = false;
  });
}

void UI_Tip::AddHelpTip(int tipID, bool isPlayAudio) {
  // A removed tip can't come back until Dispose clears the list, even if the chapter adds it
  // again.
  if (std::find(list_Removedtip.begin(), list_Removedtip.end(), tipID) != list_Removedtip.end()) return;
  auto it = dict_HelpTipDatas.find(tipID);
  if (it == dict_HelpTipDatas.end()) {
    // Nothing was added, so the help button keeps its state: lit with nothing behind it, it
    // would open an empty panel.
    yl::LogError("提示字典中不存在这个id:{0}", tipID);
    return;
  }
  // A tip that is already available keeps its place in the list, so adding it again does not make
  // it the newest.
  bool there = std::any_of(listHelptips.begin(), listHelptips.end(), [&](auto& h) { return h.tipID == tipID; });
  if (!there) listHelptips.push_back(it->second);
  SetBtnHelpCanInteract(true);
  if (isPlayAudio && !isPlaySceneAudioClip && !isPlayTipAudioClip) PlayTipSound(true);
}

void UI_Tip::RemoveHelpTip(int tipID, bool isPlayAudio) {
  for (auto it = listHelptips.rbegin(); it != listHelptips.rend(); ++it)
    if (it->tipID == tipID) {
      // A reverse iterator's base() is one element further on, so std::next steps back to the
      // match: in [a, b, c] with it on b, it.base() is c and std::next(it).base() is b. The erase
      // invalidates it, hence the break.
      listHelptips.erase(std::next(it).base());
      break;
    }
  // Recorded even if the tip was never added, so a puzzle solved early also blocks its tip later.
  list_Removedtip.push_back(tipID);
  SetBtnHelpCanInteract(!listHelptips.empty());
  // Plays without the flag, so the end of this sound can't lower a flag that a sound from
  // AddHelpTip still holds.
  if (!listHelptips.empty() && isPlayAudio) PlayTipSound(false);
}

void UI_Tip::ShowSolutionButton(bool on) {
  if (auto* b = btn_Solution.Get()) b->gameObject()->SetActive(on);
  auto* rt = btn_Hide ? btn_Hide->GetComponent<yl::RectTransform>() : nullptr;
  if (!rt) return;
  yl::Vec2 at = rt->anchoredPosition;
  // The scene's x is taken once, before the first move. Read later it could be the 0 set below:
  // with a scene x of 120, off gives 0 and on gives 120 again.
  if (!closeXKnown_) {
    closeX_ = at.x;
    closeXKnown_ = true;
  }
  rt->SetAnchoredPosition({on ? closeX_ : 0.f, at.y});
}

void UI_Tip::ShowHelpTip() {
  Show();
  OnHelpTipPlaneStateEvent.Invoke(true);
  if (listHelptips.empty()) return;
  // A copy, so the open tip stays valid if RemoveHelpTip erases its entry meanwhile.
  currentTipItem = listHelptips.back();
  hasCurrentTip = true;
  bool revealed = std::find(listUnlockHelpTip.begin(), listUnlockHelpTip.end(), currentTipItem.tipID) !=
                  listUnlockHelpTip.end();
  // A solution seen once is shown straight away from then on, with no button and no new recharge.
  ShowSolutionButton(!revealed);
  ShowTipDescOrSolution(revealed);
}

void UI_Tip::ShowTipHeadIcon() {
  if (auto* cg = CG_HelpTip.Get()) UGUIExtension::DOFade(cg, 1, 0.2f, true);
}

void UI_Tip::ShowTipDescOrSolution(bool isSolution) {
  ShowTipHeadIcon();
  if (!hasCurrentTip) {
    LLog::LogError("提示 currentTipItem null");
    return;
  }
  if (auto* t = dialogText.Get()) t->DoTextAuto(isSolution ? currentTipItem.solution : currentTipItem.desc, 0.05f);
  // Remembers the tip as revealed, once per id, for the check in ShowHelpTip.
  if (isSolution && std::find(listUnlockHelpTip.begin(), listUnlockHelpTip.end(), currentTipItem.tipID) ==
                        listUnlockHelpTip.end())
    listUnlockHelpTip.push_back(currentTipItem.tipID);
}

namespace {
// The recharge outlives the panel: it belongs to nobody and ends when the fill is full.
yl::Routine Recharge(yl::Ref<yl::Button> btn, yl::Ref<yl::Image> fill, float seconds) {
  while (fill && fill->fillAmount < 1) {
    co_await yl::NextFrame();
    // The image may have been destroyed during the wait, so it is tested again before use.
    if (!fill) co_return;
    // Each frame adds its share of the whole: with 100 seconds, a frame of 0.02 adds 0.0002. The
    // lower bound avoids dividing by zero, so a time of 0 fills on the next frame.
    fill->fillAmount += yl::Time::deltaTime / std::max(seconds, 1e-4f);
  }
  if (fill) fill->fillAmount = 1;
  if (btn) btn->SetInteractable(true);
}
}  // namespace

void UI_Tip::OnBtnSolutionClick() {
  yl::Button* b = btn_Solution.Get();
  if (b) {
    b->gameObject()->SetActive(false);
    // Hiding and disabling are separate: ShowSolutionButton may show the button again for another
    // tip, but it can't be clicked until Recharge enables it.
    b->SetInteractable(false);
  }
  if (yl::Image* fill = SolutionFill()) {
    // Must be emptied before the routine starts, or a full image would end its loop at once.
    fill->fillAmount = 0;
    yl::StartRoutine(nullptr, Recharge(yl::Ref<yl::Button>(b), yl::Ref<yl::Image>(fill), cdSolutionTime));
  } else if (b) {
    // Without an image there is no recharge to enable the button later, so it is done here.
    b->SetInteractable(true);
  }
  ShowTipDescOrSolution(true);
}

void UI_Tip::ShowSceneTip(int ID, bool isPlayAudio) {
  Show();
  OnHelpTipPlaneStateEvent.Invoke(true);
  ShowSolutionButton(false);
  auto it = dict_SceneTipDatas.find(ID);
  if (it == dict_SceneTipDatas.end()) {
    yl::LogError("场景提示字典中不存在这个id:{0}", ID);
  } else if (auto* t = dialogText.Get()) {
    t->DoTextAuto(it->second, 0.05f);
  }
  ShowTipHeadIcon();
  if (isPlayAudio && audioSceneTip)
    if (AudioManager* am = AudioManager::Ins()) {
      // Keeps AddHelpTip silent until the callback below reports the end of the sound.
      isPlaySceneAudioClip = true;
      yl::Ref<UI_Tip> self(this);
      am->Play2DAudio(audioSceneTip, {}, false, yl::Vec2{0.95f, 1.05f}, 1.0f, {}, [self] {
        if (self) self->isPlaySceneAudioClip = false;
      });
    }
}

// The tip box itself fades in with its text (ShowTipHeadIcon), so showing is done at once.
void UI_Tip::ShowPanel(bool, Action callback) {
  HoldHero(true);
  if (callback) callback();
}

void UI_Tip::HidePanel(bool immediate, Action callback) {
  HoldHero(false);
  if (auto* t = dialogText.Get()) t->StopTweener();
  OnHelpTipPlaneStateEvent.Invoke(false);
  yl::CanvasGroup* cg = CG_HelpTip.Get();
  if (cg && uiutil::Approximately(cg->alpha, 0)) {
    UGUIExtension::SetCanvasGroup(cg, {}, false, false);
    cg = nullptr;  // nothing to fade
  }
  FadePanel(cg, false, kFadeDuration, immediate, std::move(callback));
}

// Forgets the progress with tips, so removed ids can be added again. The loaded tables stay, and
// the sound flags are left to their callbacks.
void UI_Tip::Dispose() {
  list_Removedtip.clear();
  listHelptips.clear();
  listUnlockHelpTip.clear();
  currentTipItem = {};
  hasCurrentTip = false;
  SetBtnHelpCanInteract(false);
}

bool UI_Tip::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  // A missing or non-numeric id becomes 0, which no help row has. Sound is on unless the second
  // argument is exactly "false".
  int id = args.empty() ? 0 : std::atoi(args[0].c_str());
  bool audio = args.size() < 2 || args[1] != "false";
  if (action == "AddHelpTip") AddHelpTip(id, audio);
  else if (action == "RemoveHelpTip") RemoveHelpTip(id, audio);
  else if (action == "ShowSceneTip") ShowSceneTip(id, audio);
  else if (action == "ShowHelpTip") ShowHelpTip();
  else if (action == "Dispose") Dispose();
  else if (action == "Hide") Hide();
  else return false;
  return true;
}

bool UI_Tip::DriverGet(const std::string& name, std::string& out) const {
  if (name == "available") out = std::to_string(listHelptips.size());
  else if (name == "BtnHelpCanInteract") out = BtnHelpCanInteract() ? "true" : "false";
  else if (name == "IsActive") out = IsActive() ? "true" : "false";
  else if (name == "revealed") out = std::to_string(listUnlockHelpTip.size());
  else if (name == "currentTip") out = std::to_string(hasCurrentTip ? currentTipItem.tipID : 0);
  else if (name == "helpRows") out = std::to_string(dict_HelpTipDatas.size());
  else return false;
  return true;
}

void UI_Tip::ReadSettings(yl::SettingsReader& r) {
  UI_PanelBase::ReadSettings(r);
  r.Read("cdSolutionTime", cdSolutionTime);
  r.ReadRef("btn_Show", btn_Show);
  r.ReadRef("uishiny", uishiny);
  r.ReadRef("btn_Hide", btn_Hide);
  r.ReadRef("CG_HelpTip", CG_HelpTip);
  r.ReadRef("btn_Solution", btn_Solution);
  r.ReadRef("dialogText", dialogText);
  r.ReadRef("btnShowCg", btnShowCg);
  std::string clip;
  // An absent or empty name leaves the clip null, and that tip then shows without sound.
  if (r.Read("audioHelpTip", clip) && !clip.empty()) audioHelpTip = yl::Audio::LoadClip(clip);
  if (r.Read("audioSceneTip", clip) && !clip.empty()) audioSceneTip = yl::Audio::LoadClip(clip);
  r.Read("helpTipsText", helpTipsText);
  r.Read("sceneTipsText", sceneTipsText);
}

YL_REGISTER_COMPONENT(UI_Tip);
