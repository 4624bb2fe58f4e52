/*
 * Runs one glyph of the strip: sets it up from its word, follows the pointer while it is lifted,
 * and swaps it with its linked world object. OnBeginDrag sorts each drag into a scroll of the
 * strip or a lift, and OnDrag and OnEndDrag follow the flags it leaves. A lift ends in
 * GlyphDrop::Release, which calls back into TurnIntoObject or ReturnToSlot, unless a target took
 * the glyph first through AttachedToTarget.
 */
#include "game/chars/SingleCharController.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Tween.h"
#include "engine/render/RenderTweens.h"
#include "engine/ui/EventSystem.h"
#include "game/audio/AudioManager.h"
#include "game/chars/CharContainer.h"
#include "game/chars/CharsManager.h"
#include "game/chars/CharsManager_Center.h"
#include "game/chars/GlyphDrop.h"
#include "game/chars/HeldObjectView.h"
#include "game/chars/RefusalShake.h"
#include "game/chars/WordLibraryManager.h"
#include "game/core/GameManager.h"

YL_REGISTER_COMPONENT(SingleCharController);

namespace {
// Searches the scene when there is no game manager or it has no audio manager to give; the result
// can still be null, so callers check it.
AudioManager* Audio() {
  if (GameManager* gm = GameManager::Ins())
    if (auto* a = gm->AudioManager()) return a;
  return yl::FindObjectOfType<AudioManager>(true);
}
WordLibraryManager* Library() {
  if (GameManager* gm = GameManager::Ins())
    if (auto* w = gm->WordManager()) return w;
  return yl::FindObjectOfType<WordLibraryManager>(true);
}
}  // namespace

void SingleCharController::Awake() {
  if (!img) img = yl::Ref<yl::Image>(GetComponent<yl::Image>());
  if (!selfRectTrans) selfRectTrans = yl::Ref<yl::RectTransform>(GetComponent<yl::RectTransform>());
  if (!charContainer) charContainer = yl::Ref<CharContainer>(gameObject()->GetComponentInParent<CharContainer>());
}

void SingleCharController::OnDestroy() {
  // A glyph gone mid-drag (its slot destroyed) gives its object back to the world pass.
  if (isDraging) HeldObjectView::Release(linkInterableGo.Get());
}

void SingleCharController::DeclareFields(yl::Fields& f) {
  f.Ref("charContainer", charContainer)
      .Ref("img", img)
      .Ref("selfRectTrans", selfRectTrans)
      .Ref("parentRectTrans", parentRectTrans)
      .Asset("audioAttached", audioAttached, yl::Audio::Clip)
      .Asset("audioTwist", audioTwist, yl::Audio::Clip)
      .Asset("audioRefused", audioRefused, yl::Audio::Clip)
      .Value("CanTransInterObj", canTransInterObj_)
      .Value("CanDarg", canDarg_)
      .Custom("OnAttachedToObjectEvent", [this](const yl::SettingsReader& r, const char* key) { OnAttachedToObjectEvent.Read(r, key); })
      .Custom("OnTransInerObjEvent", [this](const yl::SettingsReader& r, const char* key) { OnTransInerObjEvent.Read(r, key); })
      .State("isDraging", isDraging)
      .State("scrolling", scrolling_)
      .State("char", [this] { return std::string(Name()); })
      .State("shaking", shaking_)
      .State("refusals", refusals_);
}

void SingleCharController::InitChar(const WordInfo* wordInfo, yl::ScrollRect* scroll, CharHolder* interObj) {
  if (img) img->material();  // a private copy, so this glyph's effects leave the others alone
  CharsManager* mgr = gameObject()->GetComponentInParent<CharsManager>();
  charactorMgr = yl::Ref<CharsManager>(mgr ? mgr : CharsManager::Ins());
  scrollRect = yl::Ref<yl::ScrollRect>(scroll);
  // Show returns at once while this is set, so a reused glyph has to start from false.
  isShow = false;
  if (img) img->raycastTarget = true;
  if (selfRectTrans) selfRectTrans->SetAnchoredPosition({0, 0});
  wordInfo_ = wordInfo;
  // The manager has the last word on which object is linked; without one, interObj is taken as
  // given.
  CharHolder* link = charactorMgr ? charactorMgr->GetInteractItemWithChar(Name(), interObj) : interObj;
  SetLinkGo(link);
  if (img && wordInfo_)
    if (WordLibraryManager* lib = Library())
      if (auto sp = lib->GetWordSprite(wordInfo_->Name)) img->sprite = *sp;
}

void SingleCharController::SetLinkGo(CharHolder* linkGo) {
  linkInterableGo = yl::Ref<CharHolder>(linkGo);
  if (linkGo) linkGo->linkSingleChar = yl::Ref<SingleCharController>(this);
}

// OnDrag calls this on every move below the turn point; the guard lets only the first call after a
// Hide start the fade.
void SingleCharController::Show() {
  if (isShow || !img) return;
  isShow = true;
  img->maskable = false;
  const yl::MaterialPtr& m = img->material();
  m->SetFloat("_Alpha", 0.5f);
  m->SetFloat("_TwistUvAmount", 2);
  // A Hide still fading would otherwise go on pulling the same two values the other way.
  yl::Tweens::Kill(m.get());
  yl::RenderTweens::MaterialFloat(m, "_Alpha", 1, 0.4f)->SetEase(yl::Ease::Linear);
  // A glyph lifted during the fade stays unmasked, or the strip's mask would clip it while it is
  // carried.
  yl::RenderTweens::MaterialFloat(m, "_TwistUvAmount", 3.14f, 0.4f)->SetEase(yl::Ease::Linear)->OnComplete([this] {
    if (img && !isDraging) img->maskable = true;
  });
}

void SingleCharController::Hide() {
  if (!isShow || !img) return;
  isShow = false;
  const yl::MaterialPtr& m = img->material();
  yl::Tweens::Kill(m.get());
  yl::RenderTweens::MaterialFloat(m, "_Alpha", 0, 0.3f)->SetEase(yl::Ease::Linear);
  yl::RenderTweens::MaterialFloat(m, "_TwistUvAmount", 1.57f, 0.3f)->SetEase(yl::Ease::OutSine);
}

// Direction in degrees from -180 to 180, with 0 to the right and positive upwards. Screen y grows
// downwards, so it is flipped: a delta of {3, -3} becomes {3, 3} and gives 45. Next to no movement
// gives 0.
float SingleCharController::DragAngle(yl::Vec2 screenDelta) {
  yl::Vec2 d{screenDelta.x, -screenDelta.y};  // y up
  float len = d.Length();
  if (len <= 0.00001f) return 0;
  d = d / len;
  // Rounding can leave d.x slightly above 1, where acos would give NaN.
  float a = std::acos(std::clamp(d.x, -1.f, 1.f)) * yl::kRad2Deg;
  return d.y >= 0 ? a : -a;
}

// Dropping the sign treats tilts up and down alike, and the two tests cover right (near 0) and
// left (near 180). A delta of {-10, 0} gives 180 and scrolls; {0, -10} gives 90 and lifts the
// glyph as long as kScrollAngle is below 90.
bool SingleCharController::ScrollsStrip(yl::Vec2 screenDelta, bool stripCanScroll) {
  if (!stripCanScroll) return false;
  float a = std::abs(DragAngle(screenDelta));
  return a <= kScrollAngle || a >= 180 - kScrollAngle;
}

void SingleCharController::OnBeginDrag(yl::PointerEventData& e) {
  if (!canDarg_) return;
  // The way it went from the press: a single event's movement past the threshold can be one pixel.
  yl::Vec2 moved = e.position - e.pressPosition;
  // Without a distance from the press there is no direction to judge, so this event's own movement
  // stands in.
  if (moved.SqrLength() <= 0) moved = e.delta;
  if (ScrollsStrip(moved, scrollRect && scrollRect->horizontal)) {
    scrolling_ = true;
    isDraging = false;
    if (scrollRect) scrollRect->OnBeginDrag(e);
    return;
  }
  scrolling_ = false;
  // Left over from an earlier drag, this would make Release ignore the glyph and leave it hanging
  // where it was let go.
  isAttachedGo = false;
  isDraging = true;
  refused_ = false;
  if (selfRectTrans) yl::Tweens::Kill(selfRectTrans.Get());  // a shake still running
  // A killed shake does not reach the callback that clears this.
  shaking_ = false;
  if (img) {
    // Lets the pointer hit the drop target beneath the carried glyph; BackToBottom turns it on
    // again.
    img->raycastTarget = false;
    img->maskable = false;
  }
  if (linkInterableGo) {
    linkInterableGo->OnBeginDragFromUI();
    if (canTransInterObj_) HeldObjectView::Hold(linkInterableGo.Get());
  }
}

// Height is measured from the slot, where the glyph rests at 0. The UI raycast comes last, so it
// is skipped when a cheaper test has already failed.
bool SingleCharController::TurnPointHolds() const {
  return !CharsManager_Center::IsShow && selfRectTrans && selfRectTrans->anchoredPosition.y > kTurnHeight &&
         linkInterableGo && linkInterableGo->IsOnCheckArea() && !OverBlockingUI();
}

bool SingleCharController::OverBlockingUI() const {
  auto* es = yl::EventSystem::current();
  if (!es || pointer_.x < 0) return false;
  for (const yl::RaycastResult& r : es->RaycastAt(pointer_)) {
    yl::GameObject* go = r.go();
    // Hits in the world do not block; only UI under the pointer does.
    if (!r.isUI || !go) continue;
    if (go->transform()->IsChildOf(transform())) continue;  // the dragged glyph itself
    return true;
  }
  return false;
}

void SingleCharController::OnDrag(yl::PointerEventData& e) {
  if (!canDarg_) return;
  if (!isDraging) {
    if (scrolling_ && scrollRect) scrollRect->OnDrag(e);
    return;
  }
  if (!selfRectTrans) return;
  // OverBlockingUI reads this, both further down in this call and again when the glyph is
  // released.
  pointer_ = e.position;
  // The canvas plane: canvas world is the screen in pixels from the bottom-left.
  yl::Vec2 w = yl::UIScreen::ScreenToCanvasWorld(e.position);
  // The glyph keeps its last place rather than taking a position that is not a number.
  if (!std::isfinite(w.x) || !std::isfinite(w.y)) return;
  yl::Vec3 p = transform()->position();
  transform()->SetPosition({w.x, w.y, p.z});
  selfRectTrans->Sync();
  if (!canTransInterObj_ || !linkInterableGo) return;
  yl::Vec3 world;
  // The object moves before the turn point is tested, because the test asks whether the object is
  // over an allowed area.
  if (CharPanelServices::GetCurrentWorldPos(e.position, world)) linkInterableGo->OnDragFromUI(world);
  if (TurnPointHolds()) {
    // isShow is still true only on the move that crosses the turn point, so the sound plays once
    // per crossing. It has to come before Hide, which clears the flag.
    if (isShow && audioTwist)
      if (AudioManager* a = Audio()) a->Play2DAudio(audioTwist, {}, false, yl::Vec2{0.9f, 1.1f});
    Hide();
    linkInterableGo->Show(false);
  } else {
    Show();
    linkInterableGo->Hide(0.5f);
  }
}

void SingleCharController::OnEndDrag(yl::PointerEventData& e) {
  if (!canDarg_) return;
  if (!isDraging) {
    if (scrolling_ && scrollRect) scrollRect->OnEndDrag(e);
    scrolling_ = false;
    return;
  }
  isDraging = false;
  // Comes before the outcome is decided, so the object returns to the world pass even when a
  // target has consumed the glyph.
  HeldObjectView::Release(linkInterableGo.Get());
  GlyphDrop::Release(*this);
}

// Usually OnDrag has already swapped glyph and object, and Hide then returns at once. The slot is
// hidden before the listeners are told.
void SingleCharController::TurnIntoObject() {
  CharHolder* obj = linkInterableGo.Get();
  if (!obj) return;
  Hide();
  obj->Show(false);
  obj->OnEndDragFromUI();
  HideSlot(true);
  onTransInerObj.Invoke(this);
  OnTransInerObjEvent.Invoke(Name());
}

void SingleCharController::ReturnToSlot() {
  if (canTransInterObj_ && linkInterableGo) {
    Show();
    linkInterableGo->Hide(0.5f);
  }
  BackToBottom();
}

// Uses the same height as the turn point, so a glyph let go above it that could not turn counts as
// refused.
bool SingleCharController::LetGoClearOfStrip() const {
  return selfRectTrans && selfRectTrans->anchoredPosition.y > kTurnHeight;
}

// Only marks and sounds the refusal. The shake waits for BackToBottom to arrive, since both move
// the same anchoredPosition.
void SingleCharController::Refuse() {
  ++refusals_;
  refused_ = true;
  if (audioRefused)
    if (AudioManager* a = Audio()) a->Play2DAudio(audioRefused, {}, false, yl::Vec2{0.95f, 1.05f});
}

// Slides home in 0.4 seconds. Pointer hits come back only on arrival, so the glyph cannot be
// grabbed on the way.
void SingleCharController::BackToBottom() {
  if (!selfRectTrans) return;
  yl::RectTransform* rt = selfRectTrans.Get();
  yl::Tweens::To([rt] { return rt->anchoredPosition; }, [rt](yl::Vec2 v) { rt->SetAnchoredPosition(v); },
                 yl::Vec2{0, 0}, 0.4f)
      ->SetTarget(rt)
      ->OnComplete([this] {
        // Ahead of the image check, so a refused glyph without an image still shakes.
        if (refused_) Shake();
        if (!img) return;
        img->maskable = true;
        img->raycastTarget = true;
      });
}

void SingleCharController::Shake() {
  refused_ = false;
  if (!selfRectTrans) return;
  // ShakeNo takes the current position as the one to settle at, so the glyph must sit exactly in
  // its slot first.
  selfRectTrans->SetAnchoredPosition({0, 0});
  shaking_ = true;
  ShakeNo(selfRectTrans.Get(), kShakeWidth, kShakeTime, [this] { shaking_ = false; });
}

void SingleCharController::HideSlot(bool immediate) {
  if (charContainer) charContainer->Hide(immediate);
}

void SingleCharController::AttachedToTarget() {
  if (audioAttached)
    if (AudioManager* a = Audio()) a->Play2DAudio(audioAttached, {}, false, yl::Vec2{0.9f, 1.1f});
  // Set at once rather than when the fade ends, because Release reads it at the end of this same
  // drag.
  isAttachedGo = true;
  // Without an image there is no fade to wait for, so the slot starts hiding right away.
  if (!img) {
    HideSlot(false);
    return;
  }
  const yl::MaterialPtr& m = img->material();
  m->SetFloat("_DistortAmount", 0);
  yl::RenderTweens::MaterialFloat(m, "_Alpha", 0, 0.4f)->SetEase(yl::Ease::Linear);
  // The distortion ends at 0.3 seconds, before the 0.4 second fade, and its end tells the
  // listeners and starts hiding the slot.
  yl::RenderTweens::MaterialFloat(m, "_DistortAmount", 2, 0.3f)->SetEase(yl::Ease::Linear)->OnComplete([this] {
    onAttachedToObject.Invoke(this);
    OnAttachedToObjectEvent.Invoke(Name());
    HideSlot(false);
  });
}

// Marks the glyph as consumed, as AttachedToTarget does, so Release leaves it alone, but without
// the sound, the fade or the attach events.
void SingleCharController::FuseToTarget() {
  isAttachedGo = true;
  HideSlot(false);
}

