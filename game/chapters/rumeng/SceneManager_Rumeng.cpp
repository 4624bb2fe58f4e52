#include "game/chapters/rumeng/SceneManager_Rumeng.h"

#include <cmath>
#include <numbers>

#include "engine/core/Time.h"
#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/audio/AudioSource.h"
#include "game/audio/AudioManager.h"
#include "game/chapters/rumeng/RumengActors.h"
#include "game/core/LLog.h"
#include "game/ui/UI_Manager.h"
#include "game/world/CameraFollow.h"
#include "game/world/Interactable_Object.h"
#include "game/world/JoyStickManager.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/SceneUniversalMgr.h"
#include "game/world/TriggerEvent.h"

namespace {
JoyStickManager* Joystick(SceneUniversalMgr* s) {
  if (s && s->joyStickMgr) return s->joyStickMgr.Get();
  return yl::FindObjectOfType<JoyStickManager>(true);
}

// A shake that swings around the start and settles back on it.
yl::TweenPtr Punch(yl::Transform* t, yl::Vec3 punch, float duration, int vibrato, float elasticity) {
  yl::Ref<yl::Transform> ref(t);
  yl::Vec3 base = t->position();
  auto tw = yl::Tweens::Float(0, 1, duration, [ref, base, punch, vibrato, elasticity](float u) {
    if (!ref) return;
    float swing = std::sin(u * float(vibrato) * std::numbers::pi_v<float>);
    if (swing < 0) swing *= elasticity;
    float k = swing * (1 - u);
    ref->SetPosition({base.x + punch.x * k, base.y + punch.y * k, base.z + punch.z * k});
  });
  tw->SetEase(yl::Ease::Linear)->SetTarget(t);
  return tw;
}
}  // namespace

void SceneManager_Rumeng::OnInitLoadScene() {
  if (auto* p = cameraParallax.Get()) p->IsPlayUpdate = false;
  if (!sceneUniversalMgr) sceneUniversalMgr = yl::Ref<SceneUniversalMgr>(yl::FindObjectOfType<SceneUniversalMgr>());
  if (!playerCtrl && sceneUniversalMgr) playerCtrl = sceneUniversalMgr->playerCtrl;

  yl::Ref<SceneManager_Rumeng> self(this);
  if (auto* end = trigger_PlayerSuccess.Get())
    end->OnPlayerEnterEvent.Subscribe([self](yl::Collider2D*) {
      if (self) self->PlayerReachedEnd();
    });
  for (auto* sun : {inter_yang.Get(), inter_Ri.Get()}) {
    if (!sun) continue;
    sun->OnSuccessGetEvent.Subscribe([self](Interactable_Object*) {
      if (self) self->SunTaken();
    });
    sun->OnEndDragByUIEvent.Subscribe([self](Interactable_Object*) {
      if (self) self->SunReturned();
    });
  }
  if (auto* bridge = interDrop_zhuiqiao.Get())
    bridge->OnSuccessDropEvent.Subscribe([self](Interactable_DropObject*, const std::string&) {
      if (self) self->BridgeFalls();
    });
  if (auto* stone = interDrop_Stone.Get())
    stone->OnSuccessDropEvent.Subscribe([self](Interactable_DropObject*, const std::string&) {
      if (self) self->StoneShatters();
    });
}

void SceneManager_Rumeng::CustomCutscenes() {
  if (auto* hero = playerCtrl.Get()) hero->ForceStop();
  if (auto* j = Joystick(sceneUniversalMgr.Get())) j->DisableInput();
  yl::PlayableDirector* d = playableDieector.Get();
  if (!d || !d->asset()) {
    isCutscenesEnd = true;
    return;
  }
  isCutscenesEnd = false;
  yl::Ref<SceneManager_Rumeng> self(this);
  d->stopped.Subscribe([self] {
    if (self) self->isCutscenesEnd = true;
  });
  d->Play();
}

void SceneManager_Rumeng::OnEndCutscenes() {
  SceneManagerBase::OnEndCutscenes();
  if (auto* hero = playerCtrl.Get()) hero->ResumeMove();
  if (auto* p = cameraParallax.Get()) p->IsPlayUpdate = true;
  if (auto* b = ai_butter.Get())
    if (auto* w = b->ai_RandomPos.Get()) w->SetEnabled(true);
  if (auto* j = Joystick(sceneUniversalMgr.Get())) j->EnableInput();
  if (sceneUniversalMgr)
    if (auto* cf = sceneUniversalMgr->cameraFollow.Get()) cf->isFollow = true;
}

void SceneManager_Rumeng::TweenLight(yl::Color color, float intensity) {
  yl::Light2D* l = sunLight.Get();
  if (!l) return;
  // Each change starts from where the light is now.
  yl::Tweens::Kill(l);
  yl::RenderTweens::LightColor(l, color, 2);
  yl::RenderTweens::LightIntensity(l, intensity, 2);
}

void SceneManager_Rumeng::SunTaken() { TweenLight(kDimColor, kDimIntensity); }

void SceneManager_Rumeng::SunReturned() { TweenLight(yl::Color::White(), 1); }

void SceneManager_Rumeng::StoneShatters() {
  if (stoneShattered_) return;
  stoneShattered_ = true;
  yl::GameObject* shards = posuiStone.Get();
  if (auto* stone = interDrop_Stone.Get()) {
    // The stone rolled into place during the opening: break it where it came to rest.
    if (shards) {
      yl::Vec3 at = stone->transform()->position(), was = shards->transform()->position();
      shards->transform()->SetPosition({at.x, at.y, was.z});
    }
    stone->gameObject()->SetActive(false);
  }
  if (!shards) return;
  shards->SetActive(true);
  for (auto* sr : shards->GetComponentsInChildren<yl::SpriteRenderer>(true))
    yl::RenderTweens::Fade(sr, 0, yl::Random::Range(1.0f, 1.5f))->SetEase(yl::Ease::Linear);
  yl::Ref<yl::GameObject> ref(shards);
  yl::AttachTimer(this, 2, [ref] {
    if (ref) yl::Destroy(ref.Get());
  });
}

void SceneManager_Rumeng::BridgeFalls() {
  if (bridgeFallen_) return;
  bridgeFallen_ = true;
  if (auto* b = ai_butter.Get()) b->FlyToEndPos();
  Interactable_DropObject* bridge = interDrop_zhuiqiao.Get();
  if (!bridge) return;
  yl::Ref<yl::Transform> t(bridge->transform());
  Punch(t.Get(), {0.05f, 0.2f, 0}, 1, 15, 1)->OnComplete([t] {
    if (!t) return;
    if (t->childCount() > 0) t->GetChild(0)->gameObject()->SetActive(false);
    yl::Tweens::MoveY(t.Get(), -15, 4.5f)->SetEase(yl::Ease::OutCubic);
  });
}

void SceneManager_Rumeng::PlayerReachedEnd() {
  if (ending_) return;
  ending_ = true;
  if (audioClip_zhui)
    if (auto* a = yl::FindObjectOfType<AudioManager>(true)) a->Play2DAudio(audioClip_zhui);
  if (auto* ui = UI_Manager::Current()) ui->Hide();
  yl::Ref<SceneManager_Rumeng> self(this);
  yl::AttachTimer(this, 0.8f, [self] {
    if (self) self->LoadNextScene();
  });
}

void SceneManager_Rumeng::ReadSettings(yl::SettingsReader& r) {
  SceneManagerBase::ReadSettings(r);
  r.ReadRef("sunLight", sunLight);
  r.ReadRef("ai_butter", ai_butter);
  r.ReadRef("playerCtrl", playerCtrl);
  r.ReadRef("trigger_PlayerSuccess", trigger_PlayerSuccess);
  r.ReadRef("inter_yang", inter_yang);
  r.ReadRef("inter_Ri", inter_Ri);
  r.ReadRef("interDrop_Stone", interDrop_Stone);
  r.ReadRef("interDrop_zhuiqiao", interDrop_zhuiqiao);
  r.ReadRef("posuiStone", posuiStone);
  r.ReadRef("playableDieector", playableDieector);
  r.ReadRef("cameraParallax", cameraParallax);
  std::string clip;
  if (r.Read("audioClip_zhui", clip)) audioClip_zhui = yl::Audio::LoadClip(clip);
  r.ReadRef("sceneUniversalMgr", sceneUniversalMgr);
}

bool SceneManager_Rumeng::DriverGet(const std::string& name, std::string& out) const {
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  if (name == "bridgeFallen") out = b(bridgeFallen_);
  else if (name == "stoneShattered") out = b(stoneShattered_);
  else if (name == "ending") out = b(ending_);
  else if (name == "lightIntensity") out = std::to_string(sunLight ? sunLight->intensity : 0.f);
  else return SceneManagerBase::DriverGet(name, out);
  return true;
}

YL_REGISTER_COMPONENT(SceneManager_Rumeng);
