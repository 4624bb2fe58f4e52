/*
 * Runs the objects a player can hold to pick up, drag around, or drop glyphs onto. A press starts
 * a routine that freezes the hero and plays the pick-up effect until the hold is long enough, the
 * pointer slides off or it is lifted; whichever way it ends, the hero must be released and the
 * effect stopped. A completed hold on an object with a charStr hides it and links it to a newly
 * cloned character. Drop targets match characters against a list and raise part of their success
 * events after a delay.
 */
#include "game/world/Interactable_Object.h"

#include <fmt/format.h>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/input/Input.h"
#include "engine/render/RenderTweens.h"
#include "game/audio/AudioManager.h"
#include "game/chars/CharsManager.h"
#include "game/chars/SingleCharController.h"
#include "game/core/TagLayerPrefs.h"
#include "game/fx/EffectObjects.h"
#include "game/world/AI_Base.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/SceneUniversalMgr.h"

YL_REGISTER_COMPONENT(Interactable_Object);
YL_REGISTER_COMPONENT(Interactable_DropObject);
YL_REGISTER_COMPONENT(Interactable_PickUp);
YL_REGISTER_COMPONENT(Interactable_SubOnlyClick);

namespace {

// The layers a press may hit. PointerOnObject looks through every hit returned, so the object need
// not be the first of them.
int PressMask() {
  return Layers::LayerMaskValue(LayerEnums::InteractGo) | Layers::LayerMaskValue(LayerEnums::IgnoreAll) |
         Layers::LayerMaskValue(LayerEnums::Obstacle) | Layers::LayerMaskValue(LayerEnums::OnlyGo2Ground) |
         Layers::LayerMaskValue(LayerEnums::Ground);
}

SceneUniversalMgr* Services() { return SceneUniversalMgr::Ins(); }

PlayerCtrl* Hero() {
  auto* s = Services();
  return s ? s->playerCtrl.Get() : nullptr;
}

// Each freeze needs a matching ReleaseHero on every way out of a press, or the hero stays stopped.
void FreezeHero() {
  if (auto* p = Hero()) p->ForceStop();
}
void ReleaseHero() {
  if (auto* p = Hero()) p->ResumeMove();
}

// The screen point the engine reports for the pointer, in the world.
yl::Vec3 PointerWorld() {
  auto* s = Services();
  yl::Vec2 w = s ? s->GetCurrentWorldPos(yl::Input::mousePosition()) : yl::Vec2{};
  return {w.x, w.y, 0};
}

}  // namespace

bool PointerOnObject(const yl::GameObject* self) {
  auto* s = Services();
  if (!s || !self) return false;
  for (auto& h : s->GetRayResult(PressMask())) {
    yl::Transform* t = h.transform();
    if (!t) continue;
    // A hit on a direct child counts as the object itself; a hit on a grandchild does not.
    if (t == self->transform() || t->parent() == self->transform()) return true;
  }
  return false;
}

// ---- Interactable_Object ----

void Interactable_Object::DeclareFields(yl::Fields& f) {
  f.Value("charStr", charStr)
      .Value("useRigidGravity", useRigidGravity)
      .Value("IsActive", IsActive)
      .Value("CanInteractable", CanInteractable)
      .Value("MustOnGround", MustOnGround)
      .Value("isAutoMoveAreaPos", isAutoMoveAreaPos)
      .Refs("charAreaTrans", charAreaTrans)
      .Refs("otherFadeSps", otherFadeSps)
      .Refs("childLights", childLights)
      .Value("longClickTimer", longClickTimer)
      .Custom("OnShow", [this](const yl::SettingsReader& r, const char* key) { OnShow.Read(r, key); })
      .Custom("OnSuccessGet", [this](const yl::SettingsReader& r, const char* key) { OnSuccessGet.Read(r, key); })
      .Custom("OnSuccessDropOnArea", [this](const yl::SettingsReader& r, const char* key) { OnSuccessDropOnArea.Read(r, key); })
      .Custom("OnHide", [this](const yl::SettingsReader& r, const char* key) { OnHide.Read(r, key); })
      .Custom("OnEndDragByUI", [this](const yl::SettingsReader& r, const char* key) { OnEndDragByUI.Read(r, key); })
      .State("isDraging", isDraging)
      .State("pressing", [this] { return PressRunning(); })
      .State("linked", [this] { return bool(linkSingleChar); })
      .State("successGetCount", successGetCount)
      .State("cantInteractCount", cantInteractCount);
}

void Interactable_Object::Awake() {
  sceneUniversalMgr = Services();
  if (auto* s = sceneUniversalMgr.Get()) {
    charactorManager = s->charManager;
    fX_PickUp = s->fX_PickUp;
  }
  // Covers a scene without the manager, or a manager with no character manager set.
  if (!charactorManager) charactorManager = yl::FindObjectOfType<CharsManager>(true);
  ai_Base = GetComponent<AI_Base>();
  Rigidbody2d = GetComponent<yl::Rigidbody2D>();
  colliderGroup = GetComponent<ColliderGroup>();
  srGroup = GetComponent<SpriteRendererGroup>();
  skelMeshRenderer = GetComponent<yl::SkeletonAnimation>();
  if (auto* cm = charactorManager.Get()) cm->AddInteractable_Object(this);
  if (!useRigidGravity)
    if (auto* rb = Rigidbody2d.Get()) rb->SetGravityScale(0);
  // Kept index for index with childLights, so a missing light still takes a slot; Show reads the
  // brightness back from here.
  baseChildLightIntensity.clear();
  for (auto& l : childLights) baseChildLightIntensity.push_back(l ? l->intensity : 0.f);
  // Comes last, after the parts are looked up and the object is registered, so one that starts
  // hidden is fully set up.
  if (gameObject()->activeSelf() != IsActive) gameObject()->SetActive(IsActive);
}

void Interactable_Object::OnDestroy() {
  if (longClickCor) {
    // A press that dies with its object must not leave the hero frozen.
    yl::StopRoutine(longClickCor);
    longClickCor = 0;
    ReleaseHero();
    if (auto* fx = fX_PickUp.Get()) fx->Stop();
  }
}

// The stored id can outlast its routine, so both the id and the routine's state are checked.
bool Interactable_Object::PressRunning() const { return longClickCor && yl::IsRoutineRunning(longClickCor); }

// A refused press is counted and announced but starts nothing. A new press during a running one
// begins the hold again from zero.
void Interactable_Object::OnPointerDown(yl::PointerEventData&) {
  if (!CanInteractable) {
    ++cantInteractCount;
    OnCantBeInterableEvent.Invoke(this);
    return;
  }
  if (PressRunning()) yl::StopRoutine(longClickCor);
  longClickCor = yl::StartRoutine(this, LongClick());
}

// Pass true only where the caller has not restarted the AI itself; OnPointerUp does that on its
// own and passes false.
void Interactable_Object::EndPress(bool resumeAi) {
  if (resumeAi)
    if (auto* ai = ai_Base.Get()) ai->Play();
  ReleaseHero();
  if (auto* fx = fX_PickUp.Get()) fx->Stop();
}

// Waits a frame before touching anything, so a release within that frame ends the routine before
// the AI and the hero are stopped. On success the AI is not restarted here; OnEndDragFromUI does
// that once the object is put down.
yl::Routine Interactable_Object::LongClick() {
  co_await yl::NextFrame();
  if (auto* fx = fX_PickUp.Get()) fx->SetPos(PointerWorld());
  if (auto* ai = ai_Base.Get()) ai->Stop();
  FreezeHero();
  float timer = 0;
  while (true) {
    co_await yl::NextFrame();
    timer += yl::Time::deltaTime;
    if (auto* fx = fX_PickUp.Get()) fx->Play();
    // Tested before the timer, so sliding off on the very frame that would complete the hold still
    // loses it.
    if (!PointerOnObject(gameObject())) {
      // The finger slid off: the press is abandoned.
      longClickCor = 0;
      EndPress(true);
      co_return;
    }
    // Strictly greater: with a limit of 0.5 and frames of 0.25 the hold succeeds on the third
    // frame, at 0.75.
    if (timer > longClickTimer) break;
  }
  if (auto* am = AudioManager::Ins()) am->PlayOnGetAudio();
  if (auto* fx = fX_PickUp.Get()) fx->Stop();
  // Without a character to give, the object stays in place and only the success events are raised.
  if (!charStr.empty()) {
    // Hide may switch the object off, but nothing below waits for another frame, so the rest of
    // the take completes in this same step.
    Hide(kHideOnTake);
    if (auto* cm = charactorManager.Get()) linkSingleChar = cm->CloneNewChar(charStr, this);
    SetColliders(false);
  }
  ++successGetCount;
  OnSuccessGetEvent.Invoke(this);
  OnSuccessGet.Invoke();
  longClickCor = 0;
  ReleaseHero();
}

// Also arrives after a hold that has already finished or been abandoned. Then there is no routine
// to stop and the AI is left as it is, while the hero and the effect are still settled.
void Interactable_Object::OnPointerUp(yl::PointerEventData&) {
  if (PressRunning()) {
    if (auto* ai = ai_Base.Get()) ai->Play();
    yl::StopRoutine(longClickCor);
  }
  longClickCor = 0;
  EndPress(false);
}

void Interactable_Object::SetColliders(bool on) {
  if (auto* g = colliderGroup.Get()) g->SetEnable(on);
}

// Does nothing when already hidden, so OnHide is raised once per hiding. Collider and body go off
// at once, whatever the duration, so a fading object can be neither pressed nor pushed.
void Interactable_Object::Hide(float duration) {
  if (!IsActive) return;
  IsActive = false;
  SetColliders(false);
  if (auto* rb = Rigidbody2d.Get()) rb->SetSimulated(false);
  // A show fade still running would pull the alpha the other way.
  if (showTweener) showTweener->Kill();
  showTweener.reset();
  // Held as a reference that can go empty, because the object may be destroyed before the fade
  // ends.
  yl::Ref<yl::GameObject> go(gameObject());
  if (auto* g = srGroup.Get()) {
    hideTweener = g->DoFade(0, duration);
    hideTweener->OnComplete([go] {
      if (auto* o = go.Get()) o->SetActive(false);
    });
  }
  if (skelMeshRenderer) {
    gameObject()->SetActive(false);
    for (auto& sp : otherFadeSps)
      if (auto* s = sp.Get()) yl::RenderTweens::Fade(s, 0, duration);
  }
  if (childLights.empty()) {
    gameObject()->SetActive(false);
  } else {
    for (auto& l : childLights)
      if (auto* li = l.Get()) yl::RenderTweens::LightIntensity(li, 0, duration)->SetEase(yl::Ease::Linear);
  }
  OnHide.Invoke();
}

// Calling it on an object that is both active and marked so does nothing. Pass false for
// isRigidSimulated to bring it back without waking its body.
void Interactable_Object::Show(bool isRigidSimulated) {
  // One placed switched off in the scene never woke to match IsActive: it counts as hidden.
  const bool wasOff = !gameObject()->activeSelf();
  if (IsActive && !wasOff) return;
  IsActive = true;
  gameObject()->SetActive(true);
  // An object that was switched off starts fully clear and fades in. One caught in the middle of
  // hiding keeps its present alpha, so it does not flicker.
  if (auto* g = srGroup.Get(); g && wasOff) g->SetColor({g->Color().r, g->Color().g, g->Color().b, 0});
  SetColliders(true);
  if (auto* rb = Rigidbody2d.Get(); rb && isRigidSimulated) rb->SetSimulated(true);
  // Must go before the new fade: the hide tween's completion would switch the object off again
  // after it was shown.
  if (hideTweener) hideTweener->Kill();
  hideTweener.reset();
  if (auto* g = srGroup.Get()) showTweener = g->DoFade(1, kShowTime);
  if (skelMeshRenderer)
    for (auto& sp : otherFadeSps)
      if (auto* s = sp.Get()) yl::RenderTweens::Fade(s, 1, kShowTime);
  // Each light returns to the brightness noted in Awake; one beyond that list gets 1.
  for (size_t i = 0; i < childLights.size(); ++i)
    if (auto* li = childLights[i].Get())
      yl::RenderTweens::LightIntensity(li, i < baseChildLightIntensity.size() ? baseChildLightIntensity[i] : 1.f,
                                       kShowTime)
          ->SetEase(yl::Ease::Linear);
  OnShow.Invoke();
}

void Interactable_Object::OnBeginDragFromUI() {
  // Forgets the area of an earlier drag, which would otherwise be reported at the end of this one.
  currentAreaGo.Reset();
  isDraging = true;
  if (auto* ai = ai_Base.Get()) ai->Stop();
  OnBeginDragByUIEvent.Invoke(this);
}

// Keeps the collider and body off while the object is carried, so physics does not pull it from
// the pointer. The state checks avoid switching them again on every move. Depth is always set to
// 0.
void Interactable_Object::OnDragFromUI(yl::Vec3 worldPos) {
  if (auto* g = colliderGroup.Get(); g && g->Enable()) g->SetEnable(false);
  if (auto* rb = Rigidbody2d.Get(); rb && rb->simulated()) rb->SetSimulated(false);
  transform()->SetPosition({worldPos.x, worldPos.y, 0});
  OnDragByUIEvent.Invoke(this);
}

// An empty area list allows any place and leaves currentAreaGo alone. Otherwise the first listed
// area under the pointer is stored there, which OnEndDragFromUI relies on, so this check has to
// come before the drop. Without a scene manager a listed area cannot be confirmed and the answer
// is false.
bool Interactable_Object::IsOnCheckArea() {
  if (charAreaTrans.empty()) return true;
  auto* s = Services();
  if (!s) return false;
  for (auto& h : s->GetRayResult(Layers::LayerMaskValue(LayerEnums::CharArea))) {
    yl::Transform* t = h.transform();
    for (auto& a : charAreaTrans)
      if (t && a.Get() == t) {
        currentAreaGo = t->gameObject();
        return true;
      }
  }
  return false;
}

// Sets the gravity scale to 1 even where Awake had set it to 0; a dropped object must come down.
void Interactable_Object::LetFall() {
  if (auto* rb = Rigidbody2d.Get()) {
    rb->SetSimulated(true);
    rb->SetGravityScale(1);
  }
}

// Undoes what the drag switched off, then raises the code event before the one set up in the
// scene. Without MustOnGround the object simply falls.
void Interactable_Object::OnEndDragFromUI() {
  isDraging = false;
  if (!MustOnGround) {
    LetFall();
  } else {
    std::optional<yl::Vec3> point;
    auto* s = Services();
    // Three outcomes: on the ground, or with no manager to ask, it falls; with a surface point it
    // is lifted there first; with neither, its body is left as the drag left it.
    if (!s || s->ObjectOnGround(gameObject(), point)) {
      LetFall();
    } else if (point) {
      // Put back inside the ground: up onto its surface first, then fall from there.
      yl::Ref<Interactable_Object> self(this);
      yl::Tweens::Move(transform(), {point->x, point->y + kLiftAboveGround, 0}, kGlideTime)->OnComplete([self] {
        if (auto* o = self.Get()) o->LetFall();
      });
    }
  }
  SetColliders(true);
  if (auto* ai = ai_Base.Get()) {
    ai->CharToObject();
    ai->Play();
  }
  OnEndDragByUIEvent.Invoke(this);
  OnEndDragByUI.Invoke();
  if (!charAreaTrans.empty()) {
    // The area passed on is the one IsOnCheckArea last stored and can be null, so listeners must
    // check it.
    OnDragByUIHasAreaEvent.Invoke(this, currentAreaGo.Get());
    OnSuccessDropOnArea.Invoke();
    if (isAutoMoveAreaPos)
      if (auto* a = currentAreaGo.Get()) yl::Tweens::Move(transform(), a->transform()->position(), kGlideTime);
  }
}

// Switches body and collider together. The gravity scale becomes 1 either way, so a floating
// object needs SetGravityScale0 afterwards to float again.
void Interactable_Object::SetInteractAble(bool b) {
  CanInteractable = b;
  if (auto* rb = Rigidbody2d.Get()) {
    rb->SetSimulated(b);
    rb->SetGravityScale(1);
  }
  SetColliders(b);
}

void Interactable_Object::SetRigidbody(bool isSimulated) {
  if (auto* rb = Rigidbody2d.Get()) {
    rb->SetSimulated(isSimulated);
    rb->SetGravityScale(1);
  }
}

void Interactable_Object::SetGravityScale0() {
  // An object set up to use gravity keeps its scale; this call is only for the floating ones.
  if (useRigidGravity) return;
  if (auto* rb = Rigidbody2d.Get()) rb->SetGravityScale(0);
}

// The link is held on both sides, so both are cleared. The character's side goes first, because it
// is reached through this one.
void Interactable_Object::SetUnLinkChar() {
  if (auto* g = linkSingleChar.Get()) g->linkInterableGo.Reset();
  linkSingleChar.Reset();
}

// Missing arguments fall back to true, or to the take's fade time for Hide. An unknown name
// returns false.
bool Interactable_Object::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "Show") Show(yl::ActionFlag(args, 0, true));
  else if (action == "Hide") Hide(yl::ActionNumber(args, 0, kHideOnTake));
  else if (action == "SetInteractAble") SetInteractAble(yl::ActionFlag(args, 0, true));
  else if (action == "SetRigidbody") SetRigidbody(yl::ActionFlag(args, 0, true));
  else if (action == "SetGravityScale0") SetGravityScale0();
  else if (action == "SetUnLinkChar") SetUnLinkChar();
  else return false;
  return true;
}

// ---- Interactable_DropObject ----

void Interactable_DropObject::DeclareFields(yl::Fields& f) {
  f.Value("useEnterExit", useEnterExit)
      .Value("canBeDrop", canBeDrop)
      .Value("dropStrs", dropStrs)
      .Value("isDropEndHideGo", isDropEndHideGo)
      .Value("isAddAudios", isAddAudios)
      .Custom("dropAudioClips",
              [this](const yl::SettingsReader& r, const char* key) {
                // An absent or malformed entry keeps the clips already held.
                if (!r.Has(key) || !r.Raw(key).is_array()) return;
                dropAudioClips.clear();
                // Kept index for index with dropStrs: a missing clip leaves a hole, not a shift.
                for (auto& v : r.Raw(key))
                  dropAudioClips.push_back(v.is_string() ? yl::Audio::LoadClip(v.get<std::string>()) : nullptr);
              })
      .Value("isDestoryTip", isDestoryTip)
      .Ref("goTip", goTip)
      .Custom("OnSuccessDrop", [this](const yl::SettingsReader& r, const char* key) { OnSuccessDrop.Read(r, key); })
      .Custom("OnSuccessDropWord", [this](const yl::SettingsReader& r, const char* key) { OnSuccessDropWord.Read(r, key); })
      .Custom("OnCantDropWord", [this](const yl::SettingsReader& r, const char* key) { OnCantDropWord.Read(r, key); })
      .Custom("OnSuccessEnter", [this](const yl::SettingsReader& r, const char* key) { OnSuccessEnter.Read(r, key); })
      .Custom("OnSuccessExit", [this](const yl::SettingsReader& r, const char* key) { OnSuccessExit.Read(r, key); })
      .State("successDropCount", successDropCount)
      .State("cantDropCount", cantDropCount)
      .State("lastDropStr", lastDropStr);
}

void Interactable_DropObject::Awake() { Collider2d(); }

// Adds a box when the object has no collider, since a target needs one to be hit. Awake calls this
// so that it exists before the first drop.
yl::Collider2D* Interactable_DropObject::Collider2d() {
  if (!collider2d_) {
    collider2d_ = GetComponent<yl::Collider2D>();
    if (!collider2d_) collider2d_ = gameObject()->AddComponent<yl::BoxCollider2D>();
  }
  return collider2d_.Get();
}

// The object behind the glyph last dropped here; null before any drop, once that glyph is gone, or
// when it has no link.
CharHolder* Interactable_DropObject::CurrentDragInterGo() const {
  auto* g = currentDragChar_.Get();
  return g ? g->linkInterableGo.Get() : nullptr;
}

// The first match wins, so with a repeated entry only the first one's clip is used.
std::optional<size_t> Interactable_DropObject::MatchIndex(const std::string& s) const {
  for (size_t i = 0; i < dropStrs.size(); ++i)
    if (dropStrs[i] == s) return i;
  return std::nullopt;
}

// The list is checked before canBeDrop: a closed target answers Closed only to characters it would
// otherwise take, and NotMine to the rest.
DropAnswer Interactable_DropObject::Accepts(const std::string& ch) const {
  if (!MatchIndex(ch)) return DropAnswer::NotMine;
  return canBeDrop ? DropAnswer::Accept : DropAnswer::Closed;
}

void Interactable_DropObject::OnDrop(yl::PointerEventData& e) { GlyphDrop::OntoTarget(e.pointerDrag.Get(), *this); }

// A refusal is counted and announced at once. Only a consumed glyph goes further: OnSuccessDrop,
// the tip and the sound come immediately, while the counter and the remaining success events wait
// for the timer.
void Interactable_DropObject::OnGlyphDropped(SingleCharController& glyph, const std::string& ch, DropOutcome outcome) {
  currentDragChar_ = &glyph;
  if (outcome == DropOutcome::Refused) {
    ++cantDropCount;
    OnCantDropWordEvent.Invoke(this, ch);
    OnCantDropWord.Invoke(ch);
    return;
  }
  if (outcome != DropOutcome::Consumed) return;
  std::optional<size_t> idx = MatchIndex(ch);
  lastDropStr = ch;
  yl::Ref<Interactable_DropObject> self(this);
  // The text is copied into the callback because the argument is gone by the time it runs, and the
  // target is checked again because it may be gone too.
  yl::AttachTimer(this, kSuccessDelay, [self, ch] {
    if (auto* s = self.Get()) s->RaiseSuccess(ch);
  });
  OnSuccessDrop.Invoke(ch);
  if (isDestoryTip)
    if (auto* tip = goTip.Get()) yl::Destroy(tip);
  // The clip list can be shorter than dropStrs or hold gaps; either way the drop is silent.
  if (idx && *idx < dropAudioClips.size() && dropAudioClips[*idx])
    if (auto* am = AudioManager::Ins()) am->Play2DAudio(dropAudioClips[*idx], {}, false, {}, 1.f);
}

// Shared by the delayed drop and ForceSuccessDrop, so both count and announce alike.
void Interactable_DropObject::RaiseSuccess(const std::string& ch) {
  ++successDropCount;
  OnSuccessDropEvent.Invoke(this, ch);
  OnSuccessDropWord.Invoke(ch);
}

void Interactable_DropObject::OnPointerEnter(yl::PointerEventData& e) {
  if (useEnterExit && GlyphDrop::Hovering(e.pointerDrag.Get(), *this)) OnSuccessEnter.Invoke();
}

void Interactable_DropObject::OnPointerExit(yl::PointerEventData& e) {
  if (useEnterExit && GlyphDrop::Hovering(e.pointerDrag.Get(), *this)) OnSuccessExit.Invoke();
}

// Ignores canBeDrop and skips the delay, the sound, the tip and OnSuccessDrop; a string that is
// not listed does nothing.
void Interactable_DropObject::ForceSuccessDrop(const std::string& s) {
  if (MatchIndex(s)) RaiseSuccess(s);
}

bool Interactable_DropObject::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  // Closing the target does not cancel a success already waiting on its timer.
  if (action == "SetCanDrop") SetCanDrop(yl::ActionFlag(args, 0, true));
  else if (action == "ForceSuccessDrop" && !args.empty()) ForceSuccessDrop(args[0]);
  else return false;
  return true;
}

// ---- Interactable_PickUp ----

void Interactable_PickUp::DeclareFields(yl::Fields& f) {
  f.Value("CanInteractable", CanInteractable)
      .Value("longClickTimer", longClickTimer)
      .State("successGetCount", successGetCount);
}

// Fetches the pick-up effect; until this has run the effect is null and presses go on without it.
void Interactable_PickUp::OnStartPickUp() {
  sceneUniversalMgr = Services();
  if (auto* s = sceneUniversalMgr.Get()) fX_PickUp = s->fX_PickUp;
}

void Interactable_PickUp::PointerDown(yl::PointerEventData&) {
  if (longClickCor) yl::StopRoutine(longClickCor);
  longClickCor = yl::StartRoutine(this, LongClick());
}

// Ends the hold at any stage. After a completed one the stored id is already 0, and releasing the
// hero again is all that remains.
void Interactable_PickUp::PointerUp(yl::PointerEventData&) {
  if (longClickCor) yl::StopRoutine(longClickCor);
  longClickCor = 0;
  ReleaseHero();
  if (auto* fx = fX_PickUp.Get()) fx->Stop();
}

// The same hold as Interactable_Object's, but with no AI to pause and nothing hidden or cloned:
// success is only a sound, the counter and one event.
yl::Routine Interactable_PickUp::LongClick() {
  co_await yl::NextFrame();
  if (auto* fx = fX_PickUp.Get()) fx->SetPos(PointerWorld());
  FreezeHero();
  float timer = 0;
  while (true) {
    co_await yl::NextFrame();
    timer += yl::Time::deltaTime;
    if (auto* fx = fX_PickUp.Get()) fx->Play();
    if (!PointerOnObject(gameObject())) {
      longClickCor = 0;
      ReleaseHero();
      if (auto* fx = fX_PickUp.Get()) fx->Stop();
      co_return;
    }
    if (timer > longClickTimer) break;
  }
  if (auto* am = AudioManager::Ins()) am->PlayOnGetAudio();
  if (auto* fx = fX_PickUp.Get()) fx->Stop();
  ++successGetCount;
  OnSuccessGetEvent.Invoke(this);
  longClickCor = 0;
  ReleaseHero();
}

// ---- Interactable_SubOnlyClick ----

void Interactable_SubOnlyClick::DeclareFields(yl::Fields& f) { f.Ref("interactable_obj", interactable_obj_); }

// A parent set in the scene wins; otherwise the nearest one is searched for on first use and kept.
Interactable_Object* Interactable_SubOnlyClick::Interactable_obj() {
  if (!interactable_obj_) interactable_obj_ = gameObject()->GetComponentInParent<Interactable_Object>();
  return interactable_obj_.Get();
}

// The hold runs on the parent, whose PointerOnObject test accepts hits on direct children, so this
// part should sit directly beneath it.
void Interactable_SubOnlyClick::OnPointerDown(yl::PointerEventData& e) {
  if (auto* o = Interactable_obj()) o->OnPointerDown(e);
}

void Interactable_SubOnlyClick::OnPointerUp(yl::PointerEventData& e) {
  if (auto* o = Interactable_obj()) o->OnPointerUp(e);
}
