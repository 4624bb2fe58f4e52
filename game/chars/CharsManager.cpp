/*
 * Joins the strip and the centre into one panel. A character enters through CloneNewChar, which
 * lets the strip build the glyph, then counts it and raises the event; a tap on a slot comes back
 * as a strip event and moves that character to the centre. The dialogue, tip and share listeners
 * all drive one canvas group's alpha. Awake resolves the child references before Start subscribes
 * to them.
 */
#include "game/chars/CharsManager.h"

#include <fmt/format.h>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Tween.h"
#include "game/chars/CharsManager_Bottom.h"
#include "game/chars/CharsManager_Center.h"
#include "game/chars/SingleCharController.h"
#include "game/dialogue/UI_Dialogue.h"
#include "game/dialogue/UI_Tip.h"
#include "game/platform/UI_Share.h"
#include "game/ui/UI_Manager.h"

YL_REGISTER_COMPONENT(CharsManager);

namespace {
// The group is the tween's target, so Kill ends the fade already running on it; two at once would
// fight over alpha.
void FadeGroup(yl::CanvasGroup* cg, float to, float dur) {
  yl::Tweens::Kill(cg);
  yl::Tweens::To([cg] { return cg->alpha; }, [cg](float a) { cg->alpha = a; }, to, dur)->SetTarget(cg);
}
}  // namespace

void CharsManager::ReadSettings(yl::SettingsReader& r) {
  MonoSingleton::ReadSettings(r);
  r.ReadRef("cg_panel", cg_panel);
  r.ReadRef("charsMgr_Center", charsMgr_Center);
  r.ReadRef("charsMgr_Bottom", charsMgr_Bottom);
}

void CharsManager::Awake() {
  MonoSingleton::Awake();
  if (!cg_panel) cg_panel = yl::Ref<yl::CanvasGroup>(GetComponent<yl::CanvasGroup>());
  if (!charsMgr_Center) charsMgr_Center = yl::Ref<CharsManager_Center>(gameObject()->GetComponentInChildren<CharsManager_Center>(true));
  if (!charsMgr_Bottom) charsMgr_Bottom = yl::Ref<CharsManager_Bottom>(gameObject()->GetComponentInChildren<CharsManager_Bottom>(true));
  if (cg_panel) cg_panel->alpha = 1;
}

void CharsManager::Start() {
  if (charsMgr_Bottom)
    clickSub_ = charsMgr_Bottom->OnClickToCenterEvent.Listen([this](SingleCharController* g) { OnClickToCenter(g); });
  // Lines and tips are read over the strip: it steps aside while either is up.
  if (UI_Manager* ui = UI_Manager::Current()) {
    if (auto* d = ui->Dialogue<UI_Dialogue>())
      dialogueSub_ = d->OnDialoguePlaneStateEvent.Listen([this](bool shown) { ShowOrHidePanelWithFade(shown); });
    if (auto* t = ui->Tip<UI_Tip>())
      tipSub_ = t->OnHelpTipPlaneStateEvent.Listen([this](bool shown) { ShowOrHidePanelWithFade(shown); });
    // Out of the screenshot at once, back at once when the share panel closes.
    if (auto* sh = dynamic_cast<UI_Share*>(ui->ui_Share.Get()))
      shotSub_ = sh->OnSreenShotEvent.Listen([this](bool shooting) { ShowOrHidePanelImmediate(shooting); });
  }
}

// The listeners capture this, and the dialogue and tip panels can outlive it, so the subscriptions
// must end here.
void CharsManager::OnDestroy() {
  OnCloneNewCharEvent.Clear();
  clickSub_.Reset();
  dialogueSub_.Reset();
  tipSub_.Reset();
  shotSub_.Reset();
}

SingleCharController* CharsManager::CloneNewChar(const std::string& charStr, CharHolder* interObj) {
  if (!charsMgr_Bottom) {
    LLog::LogError("CharsManager: 没有字符栏, 无法添加文字 " + charStr);
    return nullptr;
  }
  SingleCharController* g = charsMgr_Bottom->CloneNewChar(charStr, interObj);
  // The strip returns null for a missing scroll view, an unknown character or an unusable slot
  // template. Neither the count nor the event is touched then.
  if (!g) return nullptr;
  ++cloneCount_;
  OnCloneNewCharEvent.Invoke(g);
  return g;
}

// An object passed in is returned without any check. Otherwise the first hidden holder of the
// character without a live glyph is taken, so of two hidden holders the second is found once the
// first is linked.
CharHolder* CharsManager::GetInteractItemWithChar(const std::string& charStr, CharHolder* interObj) {
  if (interObj) return interObj;
  // A destroyed holder leaves an empty reference in the list, which is passed over.
  for (auto& r : interactable_Object_List) {
    CharHolder* o = r.Get();
    if (o && !o->IsActive && o->charStr == charStr && !o->linkSingleChar) return o;
  }
  // One placed switched off in the scene never woke to join the list, yet it waits hidden too.
  for (CharHolder* o : yl::FindObjectsOfType<CharHolder>(true))
    if (o && !o->gameObject()->activeSelf() && o->charStr == charStr && !o->linkSingleChar) return o;
  return nullptr;
}

void CharsManager::AddInteractable_Object(CharHolder* obj) {
  if (obj) interactable_Object_List.push_back(yl::Ref<CharHolder>(obj));
}

void CharsManager::ShowOrHidePanelImmediate(bool isShow) {
  if (!cg_panel) return;
  // A fade still running would overwrite the alpha set below.
  yl::Tweens::Kill(cg_panel.Get());
  cg_panel->alpha = isShow ? 0.f : 1.f;
}

void CharsManager::ShowOrHidePanelWithFade(bool isShow) {
  if (cg_panel) FadeGroup(cg_panel.Get(), isShow ? 0.f : 1.f, 0.2f);
}

// Input switches at once, not at the end of the 0.15 s fade, so a panel on its way out no longer
// takes taps.
void CharsManager::SetVisable(bool isVisable) {
  if (!cg_panel) return;
  FadeGroup(cg_panel.Get(), isVisable ? 1.f : 0.f, 0.15f);
  cg_panel->interactable = isVisable;
  cg_panel->blocksRaycasts = isVisable;
}

void CharsManager::DisableInput() {
  if (!cg_panel) return;
  cg_panel->interactable = false;
  cg_panel->blocksRaycasts = false;
}

void CharsManager::Dispose() {
  if (charsMgr_Bottom) charsMgr_Bottom->Dispose();
}

// The open word goes back to the strip before the tapped one replaces it: with A open and B
// tapped, A is appended as a new glyph and the centre turns to B. Show returns at once if the
// centre is already open, so such a swap does not replay the opening.
void CharsManager::OnClickToCenter(SingleCharController* glyph) {
  CharsManager_Center* c = charsMgr_Center.Get();
  if (!c || !glyph) return;
  const WordInfo* tapped = glyph->GetWordInfo();
  if (const WordInfo* open = c->CurrentWord()) CloneNewChar(open->Name, nullptr);
  c->SetCharInfo(tapped);
  c->Show();
}

bool CharsManager::DriverGet(const std::string& name, std::string& out) const {
  if (name == "cloneCount") out = std::to_string(cloneCount_);
  else if (name == "objects") out = std::to_string(interactable_Object_List.size());
  else if (name == "panelAlpha") out = std::to_string(cg_panel ? cg_panel->alpha : 1.f);
  else return false;
  return true;
}
