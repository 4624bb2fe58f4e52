/*
 * Turns events from three pages into SetActive calls on four dot objects. Init subscribes two
 * listeners for each page that is bound; they lead to OnNew, which lights a dot together with the
 * root, or to OnOpened, which clears a dot and then decides about the root. No separate flag is
 * kept: a dot's own active state is the record, and Shown reads it for OnOpened and DriverGet
 * alike. Events raised before Init has run are not seen.
 */
#include "game/handbook/UI_RedSystem.h"

#include "engine/core/Registry.h"
#include "game/handbook/UI_HandBook_Dictionary.h"
#include "game/handbook/UI_HandBook_Memory.h"
#include "game/handbook/UI_Handbook_Achievement.h"

YL_REGISTER_COMPONENT(UI_RedSystem);

// The dots start hidden whatever state the scene gave them, because Shown takes that state as the
// truth.
void UI_RedSystem::Awake() {
  for (auto* d : {&rootRed, &achRed, &dictRed, &memoryRed})
    if (auto* g = d->Get()) g->SetActive(false);
}

void UI_RedSystem::OnDestroy() { subs_.clear(); }

// An unbound dot counts as not shown, so it can never hold the root dot lit.
bool UI_RedSystem::Shown(const yl::Ref<yl::GameObject>& dot) { return dot && dot->activeSelf(); }

void UI_RedSystem::Init() {
  // A later login runs the root's start-up again; the listeners stay single.
  subs_.clear();
  if (auto* a = achievement.Get()) {
    subs_.push_back(a->OnGetNewAchievementEvent.Listen([this] { OnNew(achRed.Get()); }));
    subs_.push_back(a->OnClickAchievementEvent.Listen([this] { OnOpened(achRed.Get()); }));
  }
  if (auto* d = dictionary.Get()) {
    subs_.push_back(d->OnGetNewSPZEvent.Listen([this] { OnNew(dictRed.Get()); }));
    subs_.push_back(d->OnClickDictoryEvent.Listen([this] { OnOpened(dictRed.Get()); }));
  }
  if (auto* m = memory.Get()) {
    subs_.push_back(m->OnGetNewMemoryEvent.Listen([this] { OnNew(memoryRed.Get()); }));
    subs_.push_back(m->OnClickMemoryEvent.Listen([this] { OnOpened(memoryRed.Get()); }));
  }
}

void UI_RedSystem::OnNew(yl::GameObject* dot) {
  if (dot) dot->SetActive(true);
  if (auto* r = rootRed.Get()) r->SetActive(true);
}

void UI_RedSystem::OnOpened(yl::GameObject* dot) {
  if (dot) dot->SetActive(false);
  // With achRed and dictRed lit, opening the achievements clears achRed but dictRed keeps the
  // root; opening the dictionary then clears both.
  if (!Shown(achRed) && !Shown(dictRed) && !Shown(memoryRed))
    if (auto* r = rootRed.Get()) r->SetActive(false);
}

void UI_RedSystem::DeclareFields(yl::Fields& f) {
  f.Ref("rootRed", rootRed).Ref("achRed", achRed).Ref("dictRed", dictRed).Ref("memoryRed", memoryRed);
  f.Ref("achievement", achievement).Ref("dictionary", dictionary).Ref("memory", memory);
}

bool UI_RedSystem::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action != "Init") return false;
  Init();
  return true;
}

bool UI_RedSystem::DriverGet(const std::string& name, std::string& out) const {
  const yl::Ref<yl::GameObject>* d = name == "root" ? &rootRed : name == "achievement" ? &achRed
                                   : name == "dictionary" ? &dictRed : name == "memory" ? &memoryRed : nullptr;
  if (!d) return false;
  out = Shown(*d) ? "true" : "false";
  return true;
}
