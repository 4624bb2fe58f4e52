/*
 * Lets the dialogue panel and its neighbours run with small recording components in place of the
 * full game. The boot prepares packages, sound and then the UI root; the hero registers hooks that
 * HoldHero prefers over a player controller; the talkers join the panel's directory and count its
 * notifications. The driver reads the recorded values by name.
 */
#include "game/dialogue/UILab.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "game/audio/AudioManager.h"
#include "game/core/ABManager.h"
#include "game/core/GameManager.h"
#include "game/dialogue/UI_Dialogue.h"
#include "game/ui/HeroHold.h"
#include "game/ui/UI_Manager.h"

void UILabBoot::Start() {
  // Packages come first because the dialogue panel loads its table and voices from them. The
  // IsInitDown checks avoid preparing a manager twice.
  if (auto* gm = GameManager::Ins())
    if (auto* ab = gm->AbManager(); ab && !ab->IsInitDown) ab->Init();
  if (auto* am = AudioManager::Ins(); am && !am->IsInitDown) am->Init();
  // A uiRoot without a UI_Manager gives null and ends the boot; UI_Manager::Current() is consulted
  // just when no uiRoot is set.
  UI_Manager* root = uiRoot ? uiRoot->GetComponent<UI_Manager>() : UI_Manager::Current();
  if (!root) return;
  root->Init();
  if (showRoot) root->Show();
}

void UILabBoot::ReadSettings(yl::SettingsReader& r) {
  r.ReadRef("uiRoot", uiRoot);
  r.Read("showRoot", showRoot);
}

void UILabHero::Awake() {
  HeroHold::Bind(
      [this] {
        ++stops;
        frozen = true;
      },
      [this] {
        ++resumes;
        frozen = false;
      },
      this);
}

// The hooks hold a raw `this`, so they must be unbound before the object goes.
void UILabHero::OnDestroy() { HeroHold::Unbind(this); }

bool UILabHero::DriverGet(const std::string& name, std::string& out) const {
  if (name == "frozen") out = frozen ? "true" : "false";
  else if (name == "stops") out = std::to_string(stops);
  else if (name == "resumes") out = std::to_string(resumes);
  else return false;
  return true;
}

void UILabTalker::AddToDialogSystem() {
  UI_Dialogue* d = nullptr;
  if (auto* root = UI_Manager::Current()) d = root->Dialogue<UI_Dialogue>();
  if (d) d->AddTalker(roleName, this);
}

void UILabTalker::OnNewItemTalk(const Role& r, const DialogItem&) {
  ++starts;
  lastAnim = r.AnimaState;
}

void UILabTalker::OnEndItemTalk(const std::string& eventMsg, int) {
  ++ends;
  // An empty marker still counts as an end but leaves lastMarker and markers unchanged.
  if (!eventMsg.empty()) {
    lastMarker = eventMsg;
    markers.push_back(eventMsg);
  }
}

void UILabTalker::ReadSettings(yl::SettingsReader& r) { r.Read("roleName", roleName); }

bool UILabTalker::DriverGet(const std::string& name, std::string& out) const {
  if (name == "starts") out = std::to_string(starts);
  else if (name == "ends") out = std::to_string(ends);
  else if (name == "lastAnim") out = lastAnim;
  else if (name == "lastMarker") out = lastMarker;
  else if (name == "markers") out = std::to_string(markers.size());
  else return false;
  return true;
}

YL_REGISTER_COMPONENT(UILabBoot);
YL_REGISTER_COMPONENT(UILabHero);
YL_REGISTER_COMPONENT(UILabTalker);
