/*
 * Drops on the scene's objects drive three one-time changes: the egg gives way to the small bird,
 * the small bird to the big one, and the two adults to the young mayfly. OnInitLoadScene only
 * subscribes; each handler sets its flag before any fade or timer starts, so a second drop during
 * the animation does nothing. The visible swaps then run in callbacks, which hold the manager by
 * Ref and stop if it has gone.
 */
#include "game/chapters/fuyou/SceneManager_Fuyou.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/render/RenderTweens.h"
#include "game/audio/AudioManager.h"
#include "game/core/GameManager.h"
#include "game/world/Interactable_Object.h"

namespace {
yl::SpriteRenderer* SpriteOf(Interactable_DropObject* d) {
  return d ? d->GetComponent<yl::SpriteRenderer>() : nullptr;
}
yl::SkeletonAnimation* SkelOf(Interactable_DropObject* d) {
  return d ? d->GetComponent<yl::SkeletonAnimation>() : nullptr;
}
// Skeleton fades go through the shared premultiplied "_Color" block.
void FadeSkel(yl::SkeletonAnimation* sk, float from, float to, float dur, bool disable) {
  if (sk) GameUtility::FadeSkelMeshRenderer(sk, from, to, dur, disable);
}
}  // namespace

void SceneManager_Fuyou::OnInitLoadScene() {
  SetOnCloneNewWordCantTranstion({kHatch});
  yl::Ref<SceneManager_Fuyou> self(this);
  // Both birds start switched off whatever the scene file says; EggHatched and SmallBirdFed switch
  // them on.
  if (auto* s = skelSmallBrid.Get()) s->gameObject()->SetActive(false);
  if (auto* s = skelBigBrid.Get()) s->gameObject()->SetActive(false);
  if (auto* egg = inter_dropEgg.Get())
    subs_.push_back(egg->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
      if (self) self->EggHatched();
    }));
  if (auto* bird = inter_smallBrid.Get())
    subs_.push_back(bird->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
      if (self) self->SmallBirdFed();
    }));
  // Either adult may take the glyph. The handler gets the one that did, because the young mayfly
  // appears at its place.
  for (auto* adult : {inter_dropFuyou_Male.Get(), inter_dropFuyou_FeMale.Get()})
    if (adult)
      subs_.push_back(adult->OnSuccessDropEvent.Listen([self](Interactable_DropObject* onto, const std::string&) {
        if (self) self->AdultsMerged(onto);
      }));
  if (auto* fu = inter_fu.Get())
    subs_.push_back(fu->OnSuccessGetEvent.Listen([self](Interactable_Object*) {
      if (!self) return;
      ++self->helptipRaised_;
      self->OnCustomHelptipEvent.Invoke(kFuHelpTip);
    }));
}

void SceneManager_Fuyou::EggHatched() {
  if (hatched_) return;
  hatched_ = true;
  Interactable_DropObject* egg = inter_dropEgg.Get();
  yl::Ref<SceneManager_Fuyou> self(this);
  yl::Ref<Interactable_DropObject> eggRef(egg);
  // Kept as one step because it has two callers: the end of the egg's fade, or at once when the
  // egg has no sprite to fade. Without the second the bird would never appear.
  auto hatch = [self, eggRef] {
    if (!self) return;
    if (eggRef) eggRef->gameObject()->SetActive(false);
    if (auto* bird = self->skelSmallBrid.Get()) {
      bird->gameObject()->SetActive(true);
      FadeSkel(bird, 0, 1, kSmallBirdFadeIn, false);
    }
  };
  if (auto* sr = SpriteOf(egg)) yl::RenderTweens::Fade(sr, 0, kEggFade)->SetTarget(sr)->OnComplete(hatch);
  else hatch();
}

void SceneManager_Fuyou::SmallBirdFed() {
  if (grown_) return;
  grown_ = true;
  yl::SkeletonAnimation* small = skelSmallBrid.Get();
  float eat = 0;
  if (small && small->valid()) {
    if (yl::TrackEntryPtr e = small->SetAnimation(0, "eat", false)) eat = e->Duration();
  }
  yl::Ref<SceneManager_Fuyou> self(this);
  // The wait is the length of the "eat" animation plus 0.2 s, or just 0.2 s without a valid
  // skeleton. A 1.5 s animation gives 1.7 s, and after the 0.4 s fade the big bird comes at 2.1 s.
  yl::AttachTimer(this, eat + kEatPause, [self] {
    if (!self) return;
    auto grow = [self] {
      if (!self) return;
      if (auto* s = self->skelSmallBrid.Get()) s->gameObject()->SetActive(false);
      if (auto* big = self->skelBigBrid.Get()) {
        big->gameObject()->SetActive(true);
        big->transform()->SetLocalPosition(kBigBirdAt);
        FadeSkel(big, 0, 1, kBigBirdFadeIn, false);
        if (big->valid()) big->SetAnimation(0, "idle", true);
      }
      if (auto* fu = self->inter_fu.Get()) fu->Show(false);
    };
    if (auto* s = self->skelSmallBrid.Get()) {
      FadeSkel(s, 1, 0, kSmallBirdFadeOut, false);
      // A timer as long as the fade makes the swap, and grow switches the small bird off itself,
      // since this fade is not asked to disable it.
      yl::AttachTimer(self.Get(), kSmallBirdFadeOut, grow);
    } else {
      grow();
    }
  });
}

void SceneManager_Fuyou::AdultsMerged(Interactable_DropObject* onto) {
  if (merged_) return;
  merged_ = true;
  if (auto* young = inter_fuyouSmall.Get()) {
    if (onto) {
      yl::Vec3 at = onto->transform()->position();
      // Only x and y come from the adult; the young one keeps its own z. It is placed before it is
      // activated, so it does not show at its old spot.
      young->transform()->SetPosition({at.x, at.y, young->transform()->position().z});
    }
    young->gameObject()->SetActive(true);
    young->IsActive = true;
    young->SetInteractAble(true);
    young->SetGravityScale0();
    // Brings back the larva that AI_Fuyou_fuyou::Start had faded to 0.
    if (auto* g = young->srGroup.Get()) g->DoFade(1, kYoungFadeIn);
  }
  // Both adults leave, though only one took the glyph. They are closed to drops first, and theirs
  // is the one fade here that passes true for disable.
  for (auto* adult : {inter_dropFuyou_Male.Get(), inter_dropFuyou_FeMale.Get()}) {
    if (!adult) continue;
    adult->SetCanDrop(false);
    FadeSkel(SkelOf(adult), 1, 0, kAdultFadeOut, true);
  }
  if (audioHeti)
    if (auto* a = AudioManager::Ins()) a->Play2DAudio(audioHeti);
}

// The base's own fields are still read by hand (SceneManagerBase::ReadSettings, not overridden).
void SceneManager_Fuyou::DeclareFields(yl::Fields& f) {
  auto clip = yl::Audio::Clip;
  f.Ref("inter_fu", inter_fu)
      .Ref("inter_fuyouSmall", inter_fuyouSmall)
      .Ref("inter_smallBrid", inter_smallBrid)
      .Ref("inter_dropEgg", inter_dropEgg)
      .Ref("inter_dropFuyou_Male", inter_dropFuyou_Male)
      .Ref("inter_dropFuyou_FeMale", inter_dropFuyou_FeMale)
      .Ref("skelSmallBrid", skelSmallBrid)
      .Ref("skelBigBrid", skelBigBrid)
      .Ref("brokeEgg", brokeEgg)
      .Asset("audioHeti", audioHeti, clip)
      .State("hatched", hatched_)
      .State("grown", grown_)
      .State("merged", merged_)
      .State("helptipRaised", helptipRaised_);
}

YL_REGISTER_COMPONENT(SceneManager_Fuyou);
