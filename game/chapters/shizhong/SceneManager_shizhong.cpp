/*
 * Moves the scene through one-way stages: the ladder falls to pieces, the chessboard zone locks
 * the scene down, and taking inter_Shi opens the yard and starts the closing talk. OnInitLoadScene
 * ties each stage to an event, and ladderDown_, locked_, yard_ and ending_ keep a stage from
 * running twice. The last stage hands over to dialogue: when the line kEndLine ends, the next
 * scene is loaded after a delay.
 */
#include "game/chapters/shizhong/SceneManager_shizhong.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/render/RenderTweens.h"
#include "game/audio/AudioManager.h"
#include "game/chars/CharsManager.h"
#include "game/dialogue/SceneDubbingHelper.h"
#include "game/dialogue/SceneTipHelpers.h"
#include "game/world/Interactable_Object.h"
#include "game/world/JoyStickManager.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/SceneUniversalMgr.h"
#include "game/world/TriggerEvent.h"

namespace {
// With no sprite, done runs at once, so steps chained to the fade still happen.
void FadeSprite(yl::SpriteRenderer* sr, float to, float dur, std::function<void()> done = nullptr) {
  if (!sr) {
    if (done) done();
    return;
  }
  auto tw = yl::RenderTweens::Fade(sr, to, dur);
  tw->SetEase(yl::Ease::Linear);
  if (done) tw->OnComplete(std::move(done));
}
}  // namespace

void SceneManager_shizhong::OnInitLoadScene() {
  SetOnCloneNewWordCantTranstion(kKeptInStrip);
  yl::Ref<SceneManager_shizhong> self(this);
  if (auto* shi = inter_Shi.Get())
    subs_.push_back(shi->OnSuccessGetEvent.Listen([self](Interactable_Object*) {
      if (self) self->StartTaken();
    }));
  if (auto* hero = player.Get()) {
    subs_.push_back(hero->OnEndItemTalkEvent.Listen([self](const std::string&, int id) {
      // ending_ is set before the timer starts, so a repeat of the line's end during the delay
      // can't load the next scene twice.
      if (!self || id != kEndLine || self->ending_) return;
      self->ending_ = true;
      yl::AttachTimer(self.Get(), kEndDelay, [self] {
        if (self) self->LoadNextScene();
      });
    }));
    subs_.push_back(hero->OnNewItemTalkEvent.Listen([self](const DialogItem::Role&, const DialogItem& item) {
      if (!self || item.ID != kFaceLeftLine) return;
      if (auto* h = self->player.Get()) h->SetFlipX(false);
    }));
  }
  if (auto* ladder = inter_dropTizi.Get())
    subs_.push_back(ladder->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
      if (self) self->LadderDropped();
    }));
  if (auto* z = triggerQipan.Get())
    subs_.push_back(z->OnZoneEnterEvent.Listen([self](yl::Collider2D*) {
      if (self) self->EnterChessboard();
    }));
}

// Fades the current track out, swaps the clip while it is silent, then fades the new one in; done
// is passed to the second fade. Without an AudioManager the swap is immediate at volume 1, and
// without a source done runs at once and null is returned. Otherwise the source is returned while
// the fades may still be running.
yl::AudioSource* SceneManager_shizhong::ChangeBGM(const std::shared_ptr<yl::AudioClip>& clip, std::function<void()> done) {
  yl::AudioSource* src = bgmAudioSource.Get();
  if (!src) {
    if (done) done();
    return nullptr;
  }
  AudioManager* am = AudioManager::Ins();
  yl::Ref<yl::AudioSource> ref(src);
  auto fadeIn = [ref, clip, done, am] {
    if (!ref) return;
    ref->SetClip(clip);
    ref->Play();
    if (am) am->DoFadeAudioSource(ref.Get(), 1, -1, kBgmFade, done);
    else {
      ref->SetVolume(1);
      if (done) done();
    }
  };
  if (am) am->DoFadeAudioSource(src, 0, -1, kBgmFade, fadeIn);
  else fadeIn();
  return src;
}

void SceneManager_shizhong::LadderDropped() {
  if (ladderDown_) return;
  ladderDown_ = true;
  auto* ladder = inter_dropTizi.Get();
  yl::Ref<Interactable_DropObject> ref(ladder);
  // The ladder is hidden when its fade completes, or at once if it has no sprite to fade.
  // Meanwhile the pieces fade in and both sticks are shown, so they don't wait for the ladder to
  // vanish.
  if (auto* sr = ladder ? ladder->GetComponent<yl::SpriteRenderer>() : nullptr)
    yl::RenderTweens::Fade(sr, 0, kLadderFade)->OnComplete([ref] {
      if (ref) ref->gameObject()->SetActive(false);
    });
  else if (ladder)
    ladder->gameObject()->SetActive(false);
  FadeSprite(chaitizi.Get(), 1, kPiecesIn);
  for (auto* stick : {intet_bang1.Get(), intet_bang2.Get()})
    if (stick) stick->Show(true);
}

void SceneManager_shizhong::EnterChessboard() {
  if (locked_) return;
  locked_ = true;
  if (auto* h = SceneHelpTipHelper::Ins()) h->RemoveHelpTip(kBookHelpTip, true);
  ChangeBGM(bgm2);
  if (auto* s = Services(); s && s->joyStickMgr) s->joyStickMgr->DisableInput();
  if (auto* hero = player.Get()) hero->ForceStop();
  if (auto* clock = inter_zhong.Get()) {
    clock->SetInteractAble(false);
    clock->CanInteractable = false;
    // Physics is switched off for the clock so that gravity and contacts don't work against the
    // tween that moves it aside.
    if (auto* rb = clock->Rigidbody2d.Get()) rb->SetSimulated(false);
    yl::Tweens::LocalMove(clock->transform(), kClockAside, kClockMove)->SetTarget(clock->transform());
  }
  // Objects in the manager's list lose interaction except the one named kStart, so the way forward
  // from the lock is to take that character.
  if (auto* s = Services(); s && s->charManager)
    for (auto& h : s->charManager->interactable_Object_List)
      if (auto* io = dynamic_cast<Interactable_Object*>(h.Get()); io && io->gameObject()->name() != kStart)
        io->SetInteractAble(false);
  if (auto* shi = inter_Shi.Get()) {
    shi->Show(true);
    if (auto* sr = shi->GetComponent<yl::SpriteRenderer>()) {
      const auto& mat = sr->material();
      yl::RenderTweens::MaterialFloat(mat, "_DistortAmount", kShiDistort, kLockFade)->SetEase(yl::Ease::Linear);
      yl::RenderTweens::MaterialFloat(mat, "_Alpha", 1, kLockFade)->SetEase(yl::Ease::Linear);
    }
  }
  if (auto* mask = blackMask.Get()) {
    mask->gameObject()->SetActive(true);
    FadeSprite(mask, 1, kLockFade);
  }
  FadeSprite(jingzi.Get(), 1, kLockFade);
}

// Reverses the lock's dark look: the mask and jingzi fade out while the yard appears. The
// character manager is switched off as a whole, which ends play with the characters.
void SceneManager_shizhong::StartTaken() {
  if (yard_) return;
  yard_ = true;
  if (auto* hero = player.Get()) hero->ForceStop();
  yl::GameObject* yard = houyuan.Get();
  if (yard) yard->SetActive(true);
  FadeSprite(blackMask.Get(), 0, kMaskOut);
  if (auto* j = jingzi.Get()) yl::RenderTweens::Fade(j, 0, kMirrorOut);
  if (auto* s = Services(); s && s->charManager) s->charManager->gameObject()->SetActive(false);
  yl::Ref<SceneManager_shizhong> self(this);
  // Runs when the yard's fade is over. The mask is deactivated here and not at the start, because
  // it is still fading out at that point.
  auto talk = [self] {
    if (!self) return;
    if (auto* m = self->blackMask.Get()) m->gameObject()->SetActive(false);
    // The search is told to include inactive objects, so the closing dialogue is found even if its
    // helper is switched off.
    if (auto* d = yl::FindObjectOfType<SceneDubbingHelper>(true)) d->TriggerCustomDialogue(kEndDialogue);
  };
  auto* sr = yard ? yard->GetComponent<yl::SpriteRenderer>() : nullptr;
  if (sr) {
    // Alpha is set to 0 first so that the yard, already active, fades in from nothing.
    sr->color.a = 0;
    FadeSprite(sr, 1, kYardIn, talk);
  } else {
    // With no yard or no sprite on it, a timer of the same length stands in for the fade, so the
    // talk still starts at kYardIn.
    yl::AttachTimer(this, kYardIn, talk);
  }
}

void SceneManager_shizhong::DeclareFields(yl::Fields& f) {
  auto clip = yl::Audio::Clip;
  f.Ref("inter_dropTizi", inter_dropTizi)
      .Ref("inter_Shi", inter_Shi)
      .Ref("inter_zhong", inter_zhong)
      .Ref("intet_bang1", intet_bang1)
      .Ref("intet_bang2", intet_bang2)
      .Ref("chaitizi", chaitizi)
      .Ref("blackMask", blackMask)
      .Ref("jingzi", jingzi)
      .Ref("houyuan", houyuan)
      .Ref("player", player)
      .Ref("bgmAudioSource", bgmAudioSource)
      .Asset("bgm2", bgm2, clip)
      .Ref("triggerQipan", triggerQipan)
      .State("ladderDown", ladderDown_)
      .State("locked", locked_)
      .State("yard", yard_)
      .State("ending", ending_);
}

YL_REGISTER_COMPONENT(SceneManager_shizhong);
