/*
 * Builds a slot for each character handed in, keeps the slots in order and fits the scroll view
 * and its arrows to them. CloneNewChar looks the character up before it creates anything, then
 * fills the slot, subscribes to it and lays the strip out. Slots leave when tapped, when
 * destroyed, or when their glyph reports that it has gone to an object. Sibling order and
 * listSingleChar both run from oldest to newest, and lookups pass over slots that are being
 * destroyed.
 */
#include "game/chars/CharsManager_Bottom.h"

#include <fmt/format.h>

#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/render/RenderTweens.h"
#include "engine/ui/Layout.h"
#include "game/chars/CharContainer.h"
#include "game/chars/CharsManager.h"
#include "game/chars/MaskTouch.h"
#include "game/chars/SingleCharController.h"
#include "game/chars/WordLibraryManager.h"
#include "game/core/GameManager.h"

YL_REGISTER_COMPONENT(CharsManager_Bottom);

namespace {
// Prefers the game manager's library; the scene search serves when there is no manager or it has
// no library yet.
WordLibraryManager* Library() {
  if (GameManager* gm = GameManager::Ins())
    if (auto* w = gm->WordManager()) return w;
  return yl::FindObjectOfType<WordLibraryManager>(true);
}
void SetArrowAlpha(yl::Image* arrow, float a, float dur) {
  if (!arrow) return;
  const yl::MaterialPtr& m = arrow->material();
  // The material is the tween target, so a fade begun by an earlier layout ends before the new
  // value is set or approached.
  yl::Tweens::Kill(m.get());
  if (dur <= 0) m->SetFloat("_Alpha", a);
  else yl::RenderTweens::MaterialFloat(m, "_Alpha", a, dur);
}
}  // namespace

void CharsManager_Bottom::ReadSettings(yl::SettingsReader& r) {
  r.Read("slotTemplate", slotTemplate);
  r.ReadRef("scrollRect", scrollRect);
  r.ReadRef("arrowLeft", arrowLeft);
  r.ReadRef("arrowRight", arrowRight);
  r.ReadRef("maskTouch", maskTouch);
}

void CharsManager_Bottom::Awake() {
  if (!scrollRect) scrollRect = yl::Ref<yl::ScrollRect>(gameObject()->GetComponentInChildren<yl::ScrollRect>(true));
  if (!maskTouch) maskTouch = yl::Ref<MaskTouch>(gameObject()->GetComponentInChildren<MaskTouch>(true));
  charsMgr = yl::Ref<CharsManager>(gameObject()->GetComponentInParent<CharsManager>());
}

// A duration of 0 hides the arrows without a fade; they appear once a layout finds the content too
// wide.
void CharsManager_Bottom::Start() {
  SetArrowAlpha(arrowLeft.Get(), 0, 0);
  SetArrowAlpha(arrowRight.Get(), 0, 0);
}

SingleCharController* CharsManager_Bottom::CloneNewChar(const std::string& charStr, CharHolder* interObj) {
  if (!scrollRect || !scrollRect->content) {
    LLog::LogError("CharsManager_Bottom: 没有滚动视图, 无法添加 " + charStr);
    return nullptr;
  }
  WordLibraryManager* lib = Library();
  const WordInfo* info = lib ? lib->GetWordInfo(charStr) : nullptr;
  if (!info) {
    // The library has logged the missing entry; a glyph without a character is of no use.
    return nullptr;
  }
  yl::GameObject* go = yl::SceneLoader::InstantiateTemplate(slotTemplate, scrollRect->content->transform());
  CharContainer* slot = go ? go->GetComponent<CharContainer>() : nullptr;
  if (!slot) {
    LLog::LogError("CharsManager_Bottom: 字符槽模板 " + slotTemplate + " 不可用");
    // Without a CharContainer nothing would ever remove the object, and it would keep taking room
    // in the strip.
    if (go) yl::DestroyImmediate(go);
    return nullptr;
  }
  go->SetName("CharSlot " + charStr);  // found by character in scripts and dumps
  // The last sibling is laid out at the right end, which matches the push_back below.
  go->transform()->SetAsLastSibling();
  go->transform()->SetLocalScale({1, 1, 1});
  slot->Show();
  listSingleChar.push_back(yl::Ref<CharContainer>(slot));
  SingleCharController* glyph = slot->singleCharCtrl.Get();
  // The slot's own reference wins; the search covers a template that leaves it unset.
  if (!glyph) glyph = go->GetComponentInChildren<SingleCharController>(true);
  if (!glyph) {
    LLog::LogError("CharsManager_Bottom: 字符槽模板 " + slotTemplate + " 没有文字");
    slot->Hide(true);
    return nullptr;
  }
  // Slot and glyph are linked both ways before InitChar. The removal listener below depends on
  // charContainer to get from a glyph back to its slot.
  slot->singleCharCtrl = yl::Ref<SingleCharController>(glyph);
  glyph->charContainer = yl::Ref<CharContainer>(slot);
  glyph->InitChar(info, scrollRect.Get(), interObj);
  glyph->Show();

  // The strip's holds on its slots: those of slots that have gone are let go here.
  std::erase_if(slotSubs_, [](const SlotSubs& h) { return !h.slot; });
  // Both glyph events end in the same removal. A second removal of one slot finds nothing to erase
  // and just lays the strip out again.
  auto remove = [this](SingleCharController* g) {
    if (g) RemoveToChatsList(g->charContainer.Get());
  };
  SlotSubs& h = slotSubs_.emplace_back();
  h.slot = yl::Ref<CharContainer>(slot);
  h.subs.push_back(slot->OnClick.Listen([this](CharContainer* s) { OnCharSingleClick(s); }));
  h.subs.push_back(slot->OnDestory.Listen([this](CharContainer* s) { RemoveToChatsList(s); }));
  h.subs.push_back(glyph->onAttachedToObject.Listen(remove));
  h.subs.push_back(glyph->onTransInerObj.Listen(remove));

  UpdateScrollRectLayout();

  // False means the character was recorded just now, so the effect plays for a first find and not
  // for repeats.
  if (!CharPanelServices::AddToDictionaryIfSPZ(*info)) {
    ++rareRecorded_;
    yl::Ref<CharContainer> weak(slot);
    // The slot may be tapped away within the 0.3 s, hence the weak reference and the check on
    // destroying. Its position is read when the timer fires, so layouts done in between are taken
    // into account.
    yl::AttachTimer(this, 0.3f, [weak] {
      CharContainer* s = weak.Get();
      if (!s || s->IsDestroying()) return;
      yl::Vec3 world;
      if (auto* rt = s->GetComponent<yl::RectTransform>(); rt && CharPanelServices::GetCurrentWorldPos(rt->ScreenCenter(), world))
        CharPanelServices::CreateFXEffect(world, 2.f);
    });
  }
  return glyph;
}

// When a character is held more than once, the oldest slot is returned.
CharContainer* CharsManager_Bottom::GetCharInList(const std::string& word) const {
  for (auto& r : listSingleChar)
    if (CharContainer* s = r.Get(); s && !s->IsDestroying() && s->singleCharCtrl && s->singleCharCtrl->Name() == word) return s;
  return nullptr;
}

// Only drops the slot from the list and does not destroy it. Entries whose slot is already gone
// are swept out in the same pass.
void CharsManager_Bottom::RemoveToChatsList(CharContainer* slot) {
  if (!slot) return;
  std::erase_if(listSingleChar, [slot](const yl::Ref<CharContainer>& r) { return !r || r.Get() == slot; });
  UpdateScrollRectLayout();
}

std::vector<std::string> CharsManager_Bottom::CharNames() const {
  std::vector<std::string> out;
  for (auto& r : listSingleChar)
    if (CharContainer* s = r.Get(); s && !s->IsDestroying() && s->singleCharCtrl) out.push_back(s->singleCharCtrl->Name());
  return out;
}

// The order matters: dying slots are switched off before the forced rebuild so that it leaves them
// out, and the content width is current only after the rebuild.
void CharsManager_Bottom::UpdateScrollRectLayout() {
  yl::ScrollRect* sr = scrollRect.Get();
  if (!sr || !sr->content) return;
  // Slots that are going away this frame no longer take room.
  for (auto* t : sr->content->transform()->children())
    if (auto* s = t->gameObject()->GetComponent<CharContainer>(); s && s->IsDestroying()) t->gameObject()->SetActive(false);
  yl::LayoutRebuilder::ForceRebuildLayoutImmediate(sr->content.Get());
  yl::RectTransform* view = sr->viewport ? sr->viewport.Get() : sr->GetComponent<yl::RectTransform>();
  // The content must be strictly wider than the view: 1200 in 1000 scrolls and shows both arrows,
  // 1000 in 1000 does neither.
  bool canScroll = view && sr->content->Size().x > view->Size().x;
  sr->horizontal = canScroll;
  SetArrowAlpha(arrowLeft.Get(), canScroll ? 1.f : 0.f, 0.6f);
  SetArrowAlpha(arrowRight.Get(), canScroll ? 1.f : 0.f, 0.6f);
  // 1 is the right end, where the newest slot sits. A layout after a removal jumps there too.
  sr->SetHorizontalNormalizedPosition(1);
}

void CharsManager_Bottom::DisableClick(float maskTimer) {
  if (maskTouch) maskTouch->StartBlock(maskTimer);
}

void CharsManager_Bottom::OnCharSingleClick(CharContainer* slot) {
  if (!slot) return;
  if (maskTouch) maskTouch->StartBlock(kTapGuard);
  // Raised before the slot is hidden, because the listener still needs the glyph's word. That
  // listener may append the previously open word, so the list can grow during this call.
  OnClickToCenterEvent.Invoke(slot->singleCharCtrl.Get());
  slot->Hide(true);
  std::erase_if(listSingleChar, [slot](const yl::Ref<CharContainer>& r) { return !r || r.Get() == slot; });
}

void CharsManager_Bottom::Dispose() {
  OnClickToCenterEvent.Clear();
  // Counts down by index instead of holding iterators, since OnDestory is wired to
  // RemoveToChatsList, which erases from this same list.
  for (size_t i = listSingleChar.size(); i-- > 0;)
    if (CharContainer* s = listSingleChar[i].Get()) s->Hide(true);
  listSingleChar.clear();
}

bool CharsManager_Bottom::DriverGet(const std::string& name, std::string& out) const {
  if (name == "chars") {
    out.clear();
    for (auto& n : CharNames()) out += (out.empty() ? "" : ",") + n;
    if (out.empty()) out = "-";
  } else if (name == "count") {
    // Counts the names, not the list entries, so a slot on its way out is already left out.
    out = std::to_string(CharNames().size());
  } else if (name == "rareRecorded") {
    out = std::to_string(rareRecorded_);
  } else if (name == "blocked") {
    out = maskTouch && maskTouch->RayCastTarget() ? "true" : "false";
  } else if (name == "canScroll") {
    out = scrollRect && scrollRect->horizontal ? "true" : "false";
  } else {
    return false;
  }
  return true;
}
