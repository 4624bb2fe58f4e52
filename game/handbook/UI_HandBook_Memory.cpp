/*
 * Runs the memories page of the handbook, from finding a memory to showing its card face up. A
 * find enters through Present, which opens a viewer and hands it a callback; that callback ends in
 * Record, which adds the id to the save, refreshes the page if there is one and reports the new
 * total as achievement progress. The save holds the state: cards take isUnlock from it in
 * UpdateCardStatus, so Init has to run first to set gameData. The static methods reach the save
 * directly and therefore work with no page.
 */
#include "game/handbook/UI_HandBook_Memory.h"

#include <fmt/format.h>

#include "engine/core/Time.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "game/chars/CharPanelHooks.h"
#include "game/core/LLog.h"
#include "game/handbook/AchievementRules.h"
#include "game/handbook/Card_Memory_Qingpu.h"
#include "game/handbook/UI_Handbook_Achievement.h"
#include "game/save/GameDataManager.h"
#include "game/ui/UGUIExtension.h"

YL_REGISTER_COMPONENT(UI_HandBook_Memory_Card);
YL_REGISTER_COMPONENT(UI_HandBook_Memory);

namespace {
yl::Ref<UI_HandBook_Memory>& Live() {
  static yl::Ref<UI_HandBook_Memory> r;
  return r;
}
}  // namespace

// ---------------------------------------------------------------- card

void UI_HandBook_Memory_Card::SetSp(const yl::Sprite& up, const yl::Sprite& down) {
  if (auto* i = imgcontent.Get()) i->sprite = up;
  if (auto* i = imglock.Get()) i->sprite = down;
}

void UI_HandBook_Memory_Card::Show() {
  StartUpdates();
  // Drawn anew on each showing, so that neighbouring cards sway by slightly different amounts; the
  // base class multiplies the curve by it.
  randomRatio = yl::Random::Range(0.8f, 1.f);
  if (auto* i = imgcontent.Get()) i->gameObject()->SetActive(isUnlock);
  if (auto* i = imglock.Get()) i->gameObject()->SetActive(!isUnlock);
}

void UI_HandBook_Memory_Card::Hide() { StopUpdates(); }

void UI_HandBook_Memory_Card::ReadSettings(yl::SettingsReader& r) {
  ReadShakeSettings(r);
  r.ReadRef("imglock", imglock);
  r.ReadRef("imgcontent", imgcontent);
}

bool UI_HandBook_Memory_Card::DriverGet(const std::string& name, std::string& out) const {
  if (name == "isUnlock") out = isUnlock ? "true" : "false";
  else if (name == "isShake") out = Shaking() ? "true" : "false";
  else return false;
  return true;
}

// ---------------------------------------------------------------- page

UI_HandBook_Memory* UI_HandBook_Memory::Current() {
  if (auto* p = Live().Get()) return p;
  if (auto* f = yl::FindObjectOfType<UI_HandBook_Memory>(true)) {
    Live() = yl::Ref<UI_HandBook_Memory>(f);
    return f;
  }
  return nullptr;
}

void UI_HandBook_Memory::Awake() {
  if (!Live()) Live() = yl::Ref<UI_HandBook_Memory>(this);
}

void UI_HandBook_Memory::OnDestroy() {
  // Only the page held in Live() clears it, so destroying a second page leaves the first one
  // reachable.
  if (Live().Get() == this) Live().Reset();
}

bool UI_HandBook_Memory::IsRecorded(int memoryID) {
  auto* dm = GameDataManager::Ins();
  return dm && AchievementRules::HasFlag(dm->GameData.memory, memoryID);
}

bool UI_HandBook_Memory::Record(int memoryID, UI_HandBook_Memory* page) {
  auto* dm = GameDataManager::Ins();
  if (!dm) {
    LLog::LogError(fmt::format("没有存档管理器, 记忆 {} 未记录", memoryID));
    return false;
  }
  // Adding an id twice would carry into the next digit and fake another memory.
  if (AchievementRules::FlagIdOfName(std::to_string(memoryID)) == 0 || IsRecorded(memoryID)) return false;
  // With 11 saved, recording 100 gives 111, so the digits for 1 and 10 stay as they were.
  dm->GameData.memory += memoryID;
  if (page) {
    page->UpdateCardStatus();
    page->OnGetNewMemoryEvent.Invoke();
  }
  CharPanelServices::CreateFXEffect({0, -1.5f, 0}, 2.f);
  // Report returns true only after it has saved. On false, for instance when the achievement is
  // frozen, the memory added above would exist in RAM only, so it is saved here.
  if (!Achievements::Report(AchievementRules::kMemoryId, dm->GameData.memory)) dm->SaveData();
  return true;
}

void UI_HandBook_Memory::Present(int memoryID, const yl::Sprite& sp2, UI_HandBook_Memory* page) {
  yl::Ref<UI_HandBook_Memory> p(page);
  // hadPage separates two null cases when the callback runs: a page that was given but has since
  // been destroyed stays null, while a call made without a page looks for the current one at that
  // moment.
  auto record = [memoryID, p, hadPage = page != nullptr] { Record(memoryID, hadPage ? p.Get() : Current()); };
  std::string templ = page ? page->viewerTemplate : std::string(Card_Memory_Qingpu_Mgr::kTemplate);
  // Without a viewer the find still counts.
  if (!Card_Memory_Qingpu_Mgr::Open(templ, sp2, record)) record();
}

void UI_HandBook_Memory::UpdateCardStatus() {
  int memory = gameData ? gameData->memory : 0;
  // A saved value of 101 turns cards 0 and 2 face up and leaves the rest locked.
  for (size_t k = 0; k < cards.size(); ++k)
    if (auto* c = cards[k].Get()) c->isUnlock = AchievementRules::HasFlag(memory, AchievementRules::FlagOfCard(int(k)));
  ChangeCardImg();
}

void UI_HandBook_Memory::ChangeCardImg() {
  for (auto& c : cards) {
    if (!c) continue;
    if (auto* i = c->imgcontent.Get()) i->gameObject()->SetActive(c->isUnlock);
    if (auto* i = c->imglock.Get()) i->gameObject()->SetActive(!c->isUnlock);
  }
}

void UI_HandBook_Memory::Init() {
  if (auto* dm = GameDataManager::Ins()) gameData = &dm->GameData;
  for (size_t k = 0; k < cards.size(); ++k)
    if (auto* c = cards[k].Get()) c->SetSp(k < sps_zhcn.size() ? sps_zhcn[k] : yl::Sprite{}, splockzhcn);
  UpdateCardStatus();
  LLog::Log(fmt::format("记忆初始化完成,代码: {0} ", gameData ? gameData->memory : 0), ColorType::Lime);
  if (auto* cg = cg_Panel.Get()) UGUIExtension::SetCanvasGroup(cg, 0.f, false, false);
  gameObject()->SetActive(false);
}

void UI_HandBook_Memory::ShowPanel(bool immediate, Action callback) {
  OnClickMemoryEvent.Invoke();
  gameObject()->SetActive(true);
  UpdateCardStatus();
  FadePanel(cg_Panel.Get(), true, kFadeDuration, immediate, std::move(callback));
  for (auto& c : cards)
    if (c) c->Show();
}

void UI_HandBook_Memory::HidePanel(bool immediate, Action callback) {
  for (auto& c : cards)
    if (c) c->Hide();
  yl::Ref<UI_HandBook_Memory> self(this);
  FadePanel(cg_Panel.Get(), false, kFadeDuration, immediate, [self, callback] {
    // The check is made when the fade ends, so that a page shown again in the meantime is not
    // switched off.
    if (self && !self->IsActive()) self->gameObject()->SetActive(false);
    if (callback) callback();
  });
}

void UI_HandBook_Memory::ReadSettings(yl::SettingsReader& r) {
  UI_PanelBase::ReadSettings(r);
  r.ReadRef("cg_Panel", cg_Panel);
  r.ReadRefs("cards", cards);
  yl::ReadSpriteSetting(r, "splockzhcn", splockzhcn);
  sps_zhcn = yl::ReadSpriteList(r, "sps_zhcn");
  r.Read("viewerTemplate", viewerTemplate);
}

bool UI_HandBook_Memory::DriverGet(const std::string& name, std::string& out) const {
  if (name == "memory") out = std::to_string(gameData ? gameData->memory : 0);
  else if (name == "faceUp") {
    // Card order, "1" for a face-up card.
    out.clear();
    for (auto& c : cards) out += c && c->isUnlock ? '1' : '0';
  } else return false;
  return true;
}
