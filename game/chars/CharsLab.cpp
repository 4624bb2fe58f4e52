/*
 * Exercises the character panel without a chapter: a world object gives its character after a held
 * press, while a script waits for the managers, may load a save, and then hands characters out at
 * start and on keys. Both go through CharsManager::CloneNewChar; the object passes itself to be
 * linked to the glyph, the script passes null. Keys are ignored until the boot routine has
 * finished.
 */
#include "game/chars/CharsLab.h"

#include "engine/core/Registry.h"
#include "engine/core/Tween.h"
#include "engine/input/Input.h"
#include "engine/render/RenderTweens.h"
#include "game/chars/CharsManager.h"
#include "game/chars/WordLibraryManager.h"
#include "game/core/GameManager.h"
#include "game/save/GameDataManager.h"

YL_REGISTER_COMPONENT(LabCharObject);
YL_REGISTER_COMPONENT(CharsLabScript);

void LabCharObject::ReadSettings(yl::SettingsReader& r) {
  r.Read("charStr", charStr);
  r.Read("IsActive", IsActive);
  r.Read("longClickTimer", longClickTimer);
}

// Joins the list that GetInteractItemWithChar searches for a hidden holder of a character.
void LabCharObject::Awake() {
  if (CharsManager* m = CharsManager::Ins()) m->AddInteractable_Object(this);
}

// Awake must have registered the object first, so one configured as hidden is switched off only
// here.
void LabCharObject::Start() { gameObject()->SetActive(IsActive); }

void LabCharObject::Show(bool) {
  if (IsActive) return;
  IsActive = true;
  gameObject()->SetActive(true);
  for (auto* sr : gameObject()->GetComponentsInChildren<yl::SpriteRenderer>(true)) {
    // Ends a fade-out still under way, which would otherwise keep pulling alpha towards 0.
    yl::Tweens::Kill(sr);
    yl::RenderTweens::Fade(sr, 1, 0.5f);
  }
}

void LabCharObject::Hide(float duration) {
  if (!IsActive) return;
  IsActive = false;
  auto srs = gameObject()->GetComponentsInChildren<yl::SpriteRenderer>(true);
  if (srs.empty() || duration <= 0) {
    gameObject()->SetActive(false);
    return;
  }
  yl::GameObject* go = gameObject();
  for (auto* sr : srs) {
    yl::Tweens::Kill(sr);
    yl::RenderTweens::Fade(sr, 0, duration);
  }
  // This empty tween serves as a timer for the switch-off. A Show during the fade sets IsActive
  // again, and the object must then stay on.
  yl::Tweens::Float(0, 1, duration, [](float) {})->SetTarget(this)->OnComplete([this, go] {
    if (!IsActive) go->SetActive(false);
  });
}

void LabCharObject::OnPointerDown(yl::PointerEventData&) {
  if (!IsActive) return;
  // A repeated press restarts the wait, so two Press routines never run side by side.
  if (pressing_) yl::StopRoutine(press_);
  pressing_ = true;
  press_ = yl::StartRoutine(this, Press());
}

void LabCharObject::OnPointerUp(yl::PointerEventData&) {
  if (pressing_) yl::StopRoutine(press_);
  pressing_ = false;
}

// A release before longClickTimer has passed stops this routine at the wait. Hide runs first, so
// IsActive is already false when the strip receives the object.
yl::Routine LabCharObject::Press() {
  co_await yl::Seconds(longClickTimer);
  pressing_ = false;
  if (charStr.empty()) co_return;
  Hide(0.5f);
  if (CharsManager* m = CharsManager::Ins()) m->CloneNewChar(charStr, this);
}

// ---- script ----

void CharsLabScript::ReadSettings(yl::SettingsReader& r) {
  r.Read("startChars", startChars);
  r.Read("giveKey", giveKey);
  r.Read("fillKey", fillKey);
  r.Read("fillCount", fillCount);
  r.Read("extraKey", extraKey);
  r.Read("extraChars", extraChars);
  r.Read("saveUser", saveUser);
}

void CharsLabScript::Start() { yl::StartRoutine(this, Boot()); }

yl::Routine CharsLabScript::Boot() {
  GameManager* gm = GameManager::Ins();
  // Played on its own the lab boots the managers itself.
  if (gm && !gm->IsInitDown) {
    gm->Init();
    co_await yl::Until([gm] { return gm->IsInitDown; });
  }
  // A user that is already set is kept, and the save is loaded only if SetID succeeds.
  if (gm)
    if (auto* dm = gm->DataManager(); dm && !saveUser.empty() && dm->UserID().empty() && dm->SetID(saveUser)) dm->LoadData();
  ready_ = true;
  GiveAll();
}

void CharsLabScript::GiveAll() {
  CharsManager* m = CharsManager::Ins();
  if (!m) return;
  for (auto& c : startChars) m->CloneNewChar(c, nullptr);
}

void CharsLabScript::Fill(int n) {
  CharsManager* m = CharsManager::Ins();
  if (!m || startChars.empty()) return;
  // Cycles through the list: with 3 start characters and n = 5 the indices are 0, 1, 2, 0, 1. The
  // empty check above keeps the modulo from dividing by zero.
  for (int i = 0; i < n; ++i) m->CloneNewChar(startChars[size_t(i) % startChars.size()], nullptr);
}

void CharsLabScript::Update() {
  if (!ready_) return;
  if (!giveKey.empty() && yl::Input::GetKeyDown(giveKey)) GiveAll();
  if (!fillKey.empty() && yl::Input::GetKeyDown(fillKey)) Fill(fillCount);
  if (!extraKey.empty() && yl::Input::GetKeyDown(extraKey))
    if (CharsManager* m = CharsManager::Ins())
      for (auto& c : extraChars) m->CloneNewChar(c, nullptr);
}

bool CharsLabScript::DriverGet(const std::string& name, std::string& out) const {
  if (name != "spz") return false;
  out.clear();
  if (GameManager* gm = GameManager::Ins())
    if (auto* dm = gm->DataManager())
      for (auto& w : dm->GameData.list_SPZWords) out += (out.empty() ? "" : ",") + w;
  if (out.empty()) out = "-";
  return true;
}
