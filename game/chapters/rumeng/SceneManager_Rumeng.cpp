/*
 * Runs the dream chapter from its opening cutscene to its exit. The hero, the stick and the
 * parallax are held during the opening, and OnEndCutscenes releases them together and sets the
 * butterfly and the camera going. The end zone then plays a last sound, hides the interface and
 * loads the next scene after a delay. The fallen bridge and the shattered stone are not tracked
 * here: their states are read from the ChapterStore when asked for.
 */
#include "game/chapters/rumeng/SceneManager_Rumeng.h"

#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "game/audio/AudioManager.h"
#include "game/chapters/kit/ChapterStore.h"
#include "game/chapters/rumeng/RumengActors.h"
#include "game/ui/UI_Manager.h"
#include "game/world/CameraFollow.h"
#include "game/world/JoyStickManager.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/SceneUniversalMgr.h"
#include "game/world/TriggerEvent.h"

namespace {
// Prefers the stick manager wired into the scene's shared manager and searches the scene only when
// there is none. The result can still be null, so callers test it.
JoyStickManager* Joystick(SceneUniversalMgr* s) {
  if (s && s->joyStickMgr) return s->joyStickMgr.Get();
  return yl::FindObjectOfType<JoyStickManager>(true);
}
}  // namespace

void SceneManager_Rumeng::OnInitLoadScene() {
  if (auto* p = cameraParallax.Get()) p->IsPlayUpdate = false;
  if (!sceneUniversalMgr) sceneUniversalMgr = yl::Ref<SceneUniversalMgr>(yl::FindObjectOfType<SceneUniversalMgr>());
  // Must follow the lookup above, because the hero is taken from the manager found there. A hero
  // set in the scene is kept.
  if (!playerCtrl && sceneUniversalMgr) playerCtrl = sceneUniversalMgr->playerCtrl;

  yl::Ref<SceneManager_Rumeng> self(this);
  if (auto* end = trigger_PlayerSuccess.Get())
    endSub_ = end->OnPlayerEnterEvent.Listen([self](yl::Collider2D*) {
      if (self) self->PlayerReachedEnd();
    });
}

void SceneManager_Rumeng::CustomCutscenes() {
  if (auto* hero = playerCtrl.Get()) hero->ForceStop();
  if (auto* j = Joystick(sceneUniversalMgr.Get())) j->DisableInput();
  yl::PlayableDirector* d = playableDieector.Get();
  if (!d || !d->asset()) {
    // With nothing to play, no stopped event would come, so the cutscene is marked as ended at
    // once.
    isCutscenesEnd = true;
    return;
  }
  isCutscenesEnd = false;
  yl::Ref<SceneManager_Rumeng> self(this);
  // Subscribed before Play, so that even a cutscene that stops immediately is noticed.
  cutsceneSub_ = d->stopped.Listen([self] {
    if (self) self->isCutscenesEnd = true;
  });
  d->Play();
}

// Undoes the holds set by OnInitLoadScene and CustomCutscenes; a hold added there needs its
// release here.
void SceneManager_Rumeng::OnEndCutscenes() {
  SceneManagerBase::OnEndCutscenes();
  if (auto* hero = playerCtrl.Get()) hero->ResumeMove();
  if (auto* p = cameraParallax.Get()) p->IsPlayUpdate = true;
  if (auto* b = ai_butter.Get()) b->Wander();
  if (auto* j = Joystick(sceneUniversalMgr.Get())) j->EnableInput();
  if (sceneUniversalMgr)
    if (auto* cf = sceneUniversalMgr->cameraFollow.Get()) cf->isFollow = true;
}

void SceneManager_Rumeng::PlayerReachedEnd() {
  // The hero may touch the zone with more than one collider: one ending only.
  if (ending_) return;
  // Set before the timer starts, so a second contact during the delay cannot load the next scene
  // twice.
  ending_ = true;
  if (audioClip_zhui)
    if (auto* a = yl::FindObjectOfType<AudioManager>(true)) a->Play2DAudio(audioClip_zhui);
  if (auto* ui = UI_Manager::Current()) ui->Hide();
  yl::Ref<SceneManager_Rumeng> self(this);
  yl::AttachTimer(this, kEndDelay, [self] {
    if (self) self->LoadNextScene();
  });
}

// The base's own fields are still read by hand (SceneManagerBase::ReadSettings, not overridden).
void SceneManager_Rumeng::DeclareFields(yl::Fields& f) {
  // Looks the store up on every query, so the answer is current. A missing store reads as false,
  // and any value other than 0 as true.
  auto flag = [](const char* name) {
    auto* store = yl::FindObjectOfType<ChapterStore>(true);
    return store && store->Get(name) != 0;
  };
  f.Ref("sunLight", sunLight)
      .Ref("ai_butter", ai_butter)
      .Ref("playerCtrl", playerCtrl)
      .Ref("trigger_PlayerSuccess", trigger_PlayerSuccess)
      .Ref("playableDieector", playableDieector)
      .Ref("cameraParallax", cameraParallax)
      .Asset("audioClip_zhui", audioClip_zhui, yl::Audio::Clip)
      .Ref("sceneUniversalMgr", sceneUniversalMgr)
      .State("bridgeFallen", [flag] { return flag("bridgeFallen"); })
      .State("stoneShattered", [flag] { return flag("stoneShattered"); })
      .State("ending", ending_)
      .State("lightIntensity",
             [this] { return std::to_string(sunLight ? sunLight->intensity : 0.f); });
}

YL_REGISTER_COMPONENT(SceneManager_Rumeng);
