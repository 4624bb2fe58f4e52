/*
 * Runs the centre, where a quick stroke across the open character splits it in two and a glyph
 * dropped on it fuses with it. SetCharInfo chooses the word and Show opens the plane; the drag
 * handlers then turn pointer steps into cuts, and OnDrop handles fusion. Split parts and a word
 * closed by the button return to the strip through CharsManager::CloneNewChar. currentWord_ is the
 * open word and becomes null on Hide, while isCutting_ blocks further cuts and the hide button
 * until the split animation has ended.
 */
#include "game/chars/CharsManager_Center.h"

#include <fmt/format.h>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/input/Input.h"
#include "engine/render/RenderTweens.h"
#include "game/chars/CharPanelHooks.h"
#include "game/chars/CharsManager.h"
#include "game/chars/CharsManager_Bottom.h"
#include "game/chars/RefusalShake.h"
#include "game/chars/SingleCharController.h"
#include "game/chars/WordLibraryManager.h"
#include "game/core/GameManager.h"
#include "game/platform/DeviceServices.h"
#include "game/world/BezierUtility.h"
#include "game/world/MathGeometryUtility.h"

YL_REGISTER_COMPONENT(CharsManager_Center);

namespace {
WordLibraryManager* Library() {
  if (GameManager* gm = GameManager::Ins())
    if (auto* w = gm->WordManager()) return w;
  return yl::FindObjectOfType<WordLibraryManager>(true);
}
// Only starts a fade and does not end an earlier one. Show and Hide kill the group's running fade
// themselves, and Hide hangs its completion on the returned tween.
yl::TweenPtr FadeGroup(yl::CanvasGroup* cg, float to, float dur) {
  return yl::Tweens::To([cg] { return cg->alpha; }, [cg](float a) { cg->alpha = a; }, to, dur)->SetTarget(cg);
}
void SetSprite(yl::Image* img, const std::string& name) {
  if (!img) return;
  // Cleared before the lookup, so a missing library or an unknown name leaves the image empty
  // instead of showing the previous character.
  img->sprite = {};
  if (WordLibraryManager* lib = Library())
    if (auto sp = lib->GetWordSprite(name)) img->sprite = *sp;
}
bool MoreThanOneFinger() { return yl::Input::touchCount() > 1; }
yl::Vec3 V3(yl::Vec2 v) { return {v.x, v.y, 0}; }
}  // namespace

void CharsManager_Center::ReadSettings(yl::SettingsReader& r) {
  r.ReadRef("charImg", charImg);
  r.ReadRef("cg_PlaneContainer", cg_PlaneContainer);
  r.ReadRef("cg_TianContainer", cg_TianContainer);
  r.ReadRef("btn_hide", btn_hide);
  r.ReadRef("trailRenderer", trailRenderer);
  r.ReadRef("particleEffectCut", particleEffectCut);
  r.ReadRef("audioSource", audioSource);
  std::string clip;
  // An absent or empty name loads nothing, and the sound is then skipped wherever it would play.
  if (r.Read("clipCut", clip) && !clip.empty()) clipCut = yl::Audio::LoadClip(clip);
  if (r.Read("clipFuse", clip) && !clip.empty()) clipFuse = yl::Audio::LoadClip(clip);
  if (r.Read("clipNegate", clip) && !clip.empty()) clipNegate = yl::Audio::LoadClip(clip);
  std::vector<yl::Ref<yl::CanvasGroup>> cgs;
  // One entry for each half: extra entries are ignored, and a missing one leaves its half unset,
  // which the split code checks for.
  if (r.ReadRefs("cutCgs", cgs))
    for (size_t i = 0; i < 2 && i < cgs.size(); ++i) cutCgs[i] = cgs[i];
  std::vector<yl::Ref<yl::Image>> imgs;
  if (r.ReadRefs("cutCharImg", imgs))
    for (size_t i = 0; i < 2 && i < imgs.size(); ++i) cutCharImg[i] = imgs[i];
  r.Read("cutSqrDeltaDis", cutSqrDeltaDis);
  r.Read("CanCutChar", canCutChar_);
  r.Read("CanClickToHide", canClickToHide_);
}

void CharsManager_Center::Start() {
  charMgr = yl::Ref<CharsManager>(gameObject()->GetComponentInParent<CharsManager>());
  if (particleEffectCut) particleEffectCut->Stop();
  if (trailRenderer) {
    trailTrctTrans = yl::Ref<yl::RectTransform>(trailRenderer->GetComponent<yl::RectTransform>());
    trailRenderer->emitting = false;
  }
  if (cg_PlaneContainer) {
    cg_PlaneContainer->alpha = 0;
    cg_PlaneContainer->interactable = false;
    cg_PlaneContainer->blocksRaycasts = false;
  }
  IsShow = false;
  if (btn_hide) hideSub_ = btn_hide->onClick.Listen([this] { HideToBottom(); });
  for (int i = 0; i < 2; ++i)
    if (cutCgs[i]) cutRectTrans[i] = yl::Ref<yl::RectTransform>(cutCgs[i]->GetComponent<yl::RectTransform>());
  ComputeCutLines();
}

void CharsManager_Center::OnDestroy() {
  OnCutCharEndEvent.Clear();
  hideSub_.Reset();
  if (IsShow && charMgr) IsShow = false;
}

// The cut lines are the box's two diagonals in screen pixels, the space pointer positions come in.
// A straight stroke right through the box crosses at least one of them. For a box from (100,100)
// to (300,300), a stroke along y = 150 meets cutline1 at (150,150) and cutline2 at (250,150).
void CharsManager_Center::ComputeCutLines() {
  auto* rt = cg_TianContainer ? cg_TianContainer->GetComponent<yl::RectTransform>() : nullptr;
  if (!rt) return;
  yl::Vec2 c[4];
  rt->GetWorldCorners(c);  // bottom-left, top-left, top-right, bottom-right
  yl::Vec2 s[4];
  for (int i = 0; i < 4; ++i) s[i] = yl::UIScreen::CanvasWorldToScreen(c[i]);
  cutline1 = {s[1], s[3]};
  cutline2 = {s[2], s[0]};
}

// The picture restarts invisible and distorted and settles in 0.3 s; null leaves it empty. The
// alpha tween is kept in appearAlpha_ because a fusion replaces it with a slower one.
void CharsManager_Center::SetCharInfo(const WordInfo* charinfo) {
  currentWord_ = charinfo;
  slowHintShown_ = false;
  if (!charImg) return;
  SetSprite(charImg.Get(), charinfo ? charinfo->Name : std::string());
  const yl::MaterialPtr& m = charImg->material();
  m->SetFloat("_Alpha", 0);
  m->SetFloat("_DistortAmount", 1.5f);
  appearAlpha_ = yl::RenderTweens::MaterialFloat(m, "_Alpha", 1, 0.3f)->SetEase(yl::Ease::Linear);
  yl::RenderTweens::MaterialFloat(m, "_DistortAmount", 0, 0.3f)->SetEase(yl::Ease::Linear);
}

// Does not touch the character, so SetCharInfo comes first. The IsShow guard pairs one ForceStop
// with one ResumeMove in Hide, however often either method is called.
void CharsManager_Center::Show() {
  if (IsShow) return;
  if (ICharPanelHero* hero = CharPanelServices::Hero()) hero->ForceStop();
  IsShow = true;
  if (cg_TianContainer) {
    // A split fades the box to 0, so its alpha has to be restored before it grows in again.
    cg_TianContainer->alpha = 1;
    cg_TianContainer->transform()->SetLocalScale({0, 0, 1});
  }
  if (cg_PlaneContainer) {
    yl::CanvasGroup* cg = cg_PlaneContainer.Get();
    cg->alpha = 0;
    // Input is accepted from the start of the fade, not from its end.
    cg->interactable = true;
    cg->blocksRaycasts = true;
    yl::Tweens::Kill(cg);
    FadeGroup(cg, 1, 0.5f);
  }
  if (cg_TianContainer) yl::Tweens::Scale(cg_TianContainer->transform(), yl::Vec3{1, 1, 1}, 0.5f)->SetEase(yl::Ease::OutBack);
}

void CharsManager_Center::Hide(float fadeDuration) {
  if (!IsShow) return;
  if (ICharPanelHero* hero = CharPanelServices::Hero()) hero->ResumeMove();
  IsShow = false;
  if (cg_PlaneContainer) {
    yl::CanvasGroup* cg = cg_PlaneContainer.Get();
    // Pointers pass through at once, while the plane is still fading.
    cg->blocksRaycasts = false;
    cg->interactable = false;
    yl::Tweens::Kill(cg);
    // The sprite stays until the fade ends, so that the character fades out together with the
    // plane.
    FadeGroup(cg, 0, fadeDuration)->OnComplete([this] {
      // Only when nothing was opened again meanwhile.
      if (!IsShow && charImg) charImg->sprite = {};
    });
  }
  // Cleared now and not when the fade ends; otherwise a tap on the strip during the fade would
  // hand the same word back a second time.
  currentWord_ = nullptr;
  if (trailRenderer) trailRenderer->emitting = false;
}

// Refused during a split, whose parts are still to be added. The word is returned to the strip
// before Hide because Hide clears currentWord_.
void CharsManager_Center::HideToBottom() {
  if (isCutting_ || !canClickToHide_) return;
  if (currentWord_ && charMgr) charMgr->CloneNewChar(currentWord_->Name, nullptr);
  Hide(0.3f);
  OnClickToHideChar.Invoke();
  // Lets the refusal sound play again when the same word is next opened.
  lastCantCutWord.clear();
}

void CharsManager_Center::PlaceTrail(yl::Vec2 screen) {
  if (!trailTrctTrans) return;
  yl::Vec2 w = yl::UIScreen::ScreenToCanvasWorld(screen);
  // Turns a canvas world position into anchored units: with a reciprocal of 0.5, an x of 400
  // becomes 200.
  trailTrctTrans->SetAnchoredPosition(w * GameDevicetData::CanvasScaleFactorReciprocal());
}

void CharsManager_Center::OnBeginDrag(yl::PointerEventData& e) {
  if (MoreThanOneFinger()) return;
  lastMousePos = e.position;
  strokeStart_ = e.position;
  strokeRefused_ = false;
  strokeTried_ = false;
  if (trailRenderer) {
    // Emission is off while the trail jumps to the finger, so no line is drawn from where the last
    // stroke ended.
    trailRenderer->emitting = false;
    trailRenderer->Clear();
    PlaceTrail(e.position);
    trailRenderer->emitting = true;
  }
  if (particleEffectCut) particleEffectCut->Play();
}

void CharsManager_Center::OnDrag(yl::PointerEventData& e) {
  if (!canCutChar_ || MoreThanOneFinger()) return;
  yl::Vec2 pos = e.position;
  // Each stroke measures the box where it is now: the canvas may have moved or been refitted
  // since the panel started (a chapter's camera pans while the panel is hidden).
  if (lastMousePos == yl::Vec2{0, 0}) ComputeCutLines();
  // The trail can be off in mid-drag, for example when the drag began with two fingers down. It
  // then restarts at the finger.
  if (trailRenderer && !trailRenderer->emitting) {
    PlaceTrail(pos);
    trailRenderer->Clear();
    trailRenderer->emitting = true;
    if (particleEffectCut) particleEffectCut->Play();
  }
  PlaceTrail(pos);
  // If the particles sit on the trail's own object, they have been placed already.
  if (particleEffectCut && trailTrctTrans)
    if (auto* prt = particleEffectCut->GetComponent<yl::RectTransform>(); prt && prt != trailTrctTrans.Get())
      prt->SetAnchoredPosition(trailTrctTrans->anchoredPosition);
  // Each step is judged alone: its squared length must exceed cutSqrDeltaDis and it must cross a
  // diagonal. If the threshold were 900, a step of 40 pixels would count (1600) and one of 20
  // would not (400), however long the whole stroke is.
  if (!(lastMousePos == yl::Vec2{0, 0}) && (pos - lastMousePos).SqrLength() > cutSqrDeltaDis) {
    if (MathGeometryUtility::LineInLine(V3(lastMousePos), V3(pos), V3(cutline1[0]), V3(cutline1[1])) ||
        MathGeometryUtility::LineInLine(V3(lastMousePos), V3(pos), V3(cutline2[0]), V3(cutline2[1])))
      OnCutChar();
  }
  lastMousePos = pos;
}

void CharsManager_Center::OnEndDrag(yl::PointerEventData& e) {
  // Slow strokes never split (each step must be long): one that went across the box without
  // splitting gets a word on why, not silence.
  if (canCutChar_ && currentWord_ && !isCutting_ && !strokeTried_ && !slowHintShown_ && !MoreThanOneFinger() &&
      (e.position - strokeStart_).SqrLength() > cutSqrDeltaDis &&
      (MathGeometryUtility::LineInLine(V3(strokeStart_), V3(e.position), V3(cutline1[0]), V3(cutline1[1])) ||
       MathGeometryUtility::LineInLine(V3(strokeStart_), V3(e.position), V3(cutline2[0]), V3(cutline2[1])))) {
    // At most one hint for an opened word; SetCharInfo allows it again.
    slowHintShown_ = true;
    ++slowHints_;
    NativeToast::ShowShortToast(kSlowStrokeHint);
  }
  lastMousePos = {0, 0};
  strokeRefused_ = false;
  if (trailRenderer) trailRenderer->emitting = false;
  if (particleEffectCut) particleEffectCut->Stop();
}

void CharsManager_Center::OnCutChar() {
  // Set before the early returns, so a refused cut also counts as tried and OnEndDrag shows no
  // slow-stroke hint for it.
  strokeTried_ = true;
  if (isCutting_ || !currentWord_) return;
  const WordInfo* w = currentWord_;
  // A word splits only if both parts are named. The refusal sound plays once for a word until
  // another is refused or the button closes the centre, so repeated strokes do not repeat it.
  if (w->Comp1.empty() || w->Comp2.empty()) {
    if (lastCantCutWord != w->Name) {
      if (audioSource && clipNegate) audioSource->PlayOneShot(clipNegate);
      ++negateCount_;
      lastCantCutWord = w->Name;
    }
    // One stroke can cross the diagonals in several steps; only the first of them shakes the box.
    if (!strokeRefused_) {
      strokeRefused_ = true;
      ShakeBox();
    }
    return;
  }
  if (audioSource && clipCut) {
    audioSource->SetPitch(yl::Random::Range(0.9f, 1.1f));
    audioSource->PlayOneShot(clipCut);
  }
  ++cutCount_;
  // Despite its name the event comes at the start of the split, before the parts are in the strip.
  OnCutCharEndEvent.Invoke(w);
  isCutting_ = true;
  if (cg_TianContainer) FadeGroup(cg_TianContainer.Get(), 0, 0.2f);
  std::string comp[2] = {w->Comp1, w->Comp2};
  for (int i = 0; i < 2; ++i) {
    // The two halves are reused, and the last split left them transparent, low and tiny, so alpha,
    // position and scale are all reset.
    if (cutCgs[i]) cutCgs[i]->alpha = 1;
    if (cutRectTrans[i]) {
      cutRectTrans[i]->SetAnchoredPosition({0, 0});
      cutRectTrans[i]->transform()->SetLocalScale({1, 1, 1});
    }
    SetSprite(cutCharImg[i].Get(), comp[i]);
  }
  for (int i = 0; i < 2; ++i) {
    yl::RectTransform* rt = cutRectTrans[i].Get();
    if (rt) {
      yl::Vec3 start{0, 0, 0}, end{0, -480, 0};
      // The control point lies 1% of the way down and 300 to one side: (-300, -4.8) for the first
      // half and (300, -4.8) for the second. The halves bow apart and head for the same point 480
      // below.
      yl::Vec3 ctrl = start + (end - start) * 0.01f + yl::Vec3{i == 0 ? -300.f : 300.f, 0, 0};
      yl::Tweens::Float(0, 1, 1.f, [rt, start, ctrl, end](float t) {
        rt->SetAnchoredPosition(BezierUtility::Bezier2(start, ctrl, end, t).xy());
      })->SetTarget(rt);
    }
    if (cutCgs[i]) FadeGroup(cutCgs[i].Get(), 0, 0.95f);
  }
  // Covers the 0.8 s shrink, so that no other word is tapped into the centre before finish adds
  // the parts and hides it.
  if (charMgr && charMgr->charsMgr_Bottom) charMgr->charsMgr_Bottom->DisableClick(0.8f);
  // Both pieces shrink together; the second one's end closes the split.
  if (cutRectTrans[0]) yl::Tweens::Scale(cutRectTrans[0]->transform(), 0.05f, 0.8f);
  // The names are captured by value because comp is gone when the animation ends. isCutting_ is
  // lifted only after Hide has cleared the word, so the same word cannot be cut twice.
  auto finish = [this, c1 = comp[0], c2 = comp[1]] {
    if (charMgr) {
      charMgr->CloneNewChar(c1, nullptr);
      charMgr->CloneNewChar(c2, nullptr);
    }
    Hide(0.1f);
    isCutting_ = false;
    for (auto& im : cutCharImg)
      if (im) im->sprite = {};
  };
  // Without a second half to animate, a timer of the same length runs finish. If finish never ran,
  // isCutting_ would stay true and block later cuts and the hide button.
  if (cutRectTrans[1]) yl::Tweens::Scale(cutRectTrans[1]->transform(), 0.05f, 0.8f)->OnComplete(finish);
  else yl::AttachTimer(this, 0.8f, finish);
}

// A shake in progress is not restarted; the callback at its end allows the next one.
void CharsManager_Center::ShakeBox() {
  auto* rt = cg_TianContainer ? cg_TianContainer->GetComponent<yl::RectTransform>() : nullptr;
  if (!rt || boxShaking_) return;
  ++boxShakes_;
  boxShaking_ = true;
  ShakeNo(rt, 18, 0.35f, [this] { boxShaking_ = false; });
}

// The raycast may hit a child of the box, such as an image in it, so descendants count as the box.
bool CharsManager_Center::OverBox(yl::GameObject* go) const {
  if (!go || !cg_TianContainer) return false;
  yl::Transform* box = cg_TianContainer->transform();
  return go->transform() == box || go->transform()->IsChildOf(box);
}

void CharsManager_Center::OnDrop(yl::PointerEventData& e) {
  if (!OverBox(e.pointerCurrentRaycast.go())) return;
  yl::GameObject* dragged = e.pointerDrag.Get();
  SingleCharController* glyph = dragged ? dragged->GetComponent<SingleCharController>() : nullptr;
  // Everything is checked before anything changes, so a pair that does not fuse leaves the glyph
  // and the open word as they were.
  if (!glyph || !glyph->isDraging || !currentWord_ || !glyph->GetWordInfo()) return;
  WordLibraryManager* lib = Library();
  const WordInfo* fused = lib ? lib->GetFuseWordInfo(currentWord_->Name, glyph->Name()) : nullptr;
  if (!fused) return;
  // The glyph is consumed only once a fused word is known and its own name has served the lookup.
  glyph->FuseToTarget();
  SetCharInfo(fused);
  if (charImg) {
    const yl::MaterialPtr& m = charImg->material();
    // SetCharInfo has just started its 0.3 s alpha tween, which would compete with the 0.5 s one
    // below. The distortion tween drives another property and runs on.
    if (appearAlpha_) appearAlpha_->Kill();
    m->SetFloat("_Alpha", 0);
    m->SetFloat("_TwistUvAmount", 2);
    yl::RenderTweens::MaterialFloat(m, "_Alpha", 1, 0.5f)->SetEase(yl::Ease::InSine);
    yl::RenderTweens::MaterialFloat(m, "_TwistUvAmount", 3.14f, 0.5f)->SetEase(yl::Ease::InSine);
  }
  if (audioSource && clipFuse) {
    audioSource->SetPitch(yl::Random::Range(0.95f, 1.05f));
    audioSource->PlayOneShot(clipFuse);
  }
  ++fuseCount_;
  // currentWord_ is the fused word by now, so listeners receive the result and not an ingredient.
  OnDropFuse.Invoke(currentWord_);
}

bool CharsManager_Center::DriverGet(const std::string& name, std::string& out) const {
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  if (name == "CurrentWord") out = currentWord_ ? currentWord_->Name : "-";
  else if (name == "IsShow") out = b(IsShow);
  else if (name == "IsCutting") out = b(isCutting_);
  else if (name == "CanCutChar") out = b(canCutChar_);
  else if (name == "lastCantCutWord") out = lastCantCutWord.empty() ? "-" : lastCantCutWord;
  else if (name == "cutCount") out = std::to_string(cutCount_);
  else if (name == "slowHints") out = std::to_string(slowHints_);
  else if (name == "fuseCount") out = std::to_string(fuseCount_);
  else if (name == "negateCount") out = std::to_string(negateCount_);
  else if (name == "boxShakes") out = std::to_string(boxShakes_);
  else if (name == "boxShaking") out = b(boxShaking_);
  else if (name == "trailOn") out = b(trailRenderer && trailRenderer->emitting);
  else if (name == "trailPoints") out = std::to_string(trailRenderer ? trailRenderer->positionCount() : 0);
  else if (name == "particles") out = b(particleEffectCut && particleEffectCut->isPlaying());
  else return false;
  return true;
}
