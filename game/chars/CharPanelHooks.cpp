/*
 * Forwards the panel's requests to functions installed at run time, with a save-backed fallback
 * for rare characters and no action at all when no effect is installed. The hero is searched for
 * on each call, so no pointer to it is kept here.
 */
#include "game/chars/CharPanelHooks.h"

#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameManager.h"
#include "game/core/LLog.h"
#include "game/save/GameData.h"
#include "game/save/GameDataManager.h"

bool CharPanelServices::AddToDictionaryIfSPZ(const WordInfo& w) {
  if (addToDictionaryIfSPZ) return addToDictionaryIfSPZ(w);
  return RecordRareChar(w);
}

// True also covers the failures, so a caller that rewards on false stays quiet when nothing could
// be stored.
bool CharPanelServices::RecordRareChar(const WordInfo& w) {
  if (!w.IsSPZ) return true;
  // The save keeps rare characters as single 16-bit characters; anything else cannot be stored.
  if (!IsSingleUtf16Char(w.Name)) {
    LLog::LogError("少见字不是单个字符, 无法记录: " + w.Name);
    return true;
  }
  GameDataManager* dm = GameDataManager::Ins();
  if (!dm) {
    LLog::LogError("没有存档管理器, 少见字未记录: " + w.Name);
    return true;
  }
  auto& list = dm->GameData.list_SPZWords;
  for (auto& s : list)
    if (s == w.Name) return true;
  list.push_back(w.Name);
  dm->SaveData();
  return false;
}

void CharPanelServices::CreateFXEffect(yl::Vec3 base, float duration) {
  if (createFXEffect) createFXEffect(base, duration);
}

ICharPanelHero* CharPanelServices::Hero() {
  // The interface is not itself a component type, so each component is tested by cast.
  for (yl::Component* c : yl::FindObjectsOfType<yl::Component>())
    if (auto* h = dynamic_cast<ICharPanelHero*>(c)) return h;
  return nullptr;
}

bool CharPanelServices::GetCurrentWorldPos(yl::Vec2 screen, yl::Vec3& world) {
  return yl::UIScreen::ScreenToWorld(screen, world, 0);
}
