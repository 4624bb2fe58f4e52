/*
 * Wires the sea chapter's glyphs, drop places and actors together by subscribing to their pick-up
 * and drop events. Dropping or picking up the sun drives both the light and the drying of the sea
 * water, while casting the net brings up fish that can be fed to the cat. One drop place brings
 * out the great fish, and another swaps it for the bird, taking over its rider if it has one.
 * Subscriptions are kept in subs_, and delayed callbacks hold a Ref to the manager which they test
 * before use.
 */
#include "game/chapters/kunpeng/SceneManager_Kunpeng.h"

#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "engine/render/RenderTweens.h"
#include "game/chapters/kunpeng/KunpengActors.h"
#include "game/chapters/kunpeng/KunpengRules.h"
#include "game/dialogue/SceneDubbingHelper.h"
#include "game/fx/RendererGroups.h"
#include "game/world/Interactable_Object.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/TriggerEvent.h"

void SceneManager_Kunpeng::OnInitLoadScene() {
  SetOnCloneNewWordCantTranstion({"飘"});
  // A playerCtrl that is already set is kept; the hero is only the fallback.
  if (!playerCtrl) playerCtrl = yl::Ref<PlayerCtrl>(Hero());
  yl::Ref<SceneManager_Kunpeng> self(this);
  // Handlers passed here must be captureless lambdas, since they convert to a plain function
  // pointer; they get the manager as their argument instead. An unset drop place is skipped.
  auto onDrop = [&](yl::Ref<Interactable_DropObject>& d, void (*f)(SceneManager_Kunpeng*)) {
    if (auto* o = d.Get())
      subs_.push_back(o->OnSuccessDropEvent.Listen([self, f](Interactable_DropObject*, const std::string&) {
        if (self) f(self.Get());
      }));
  };
  if (auto* s = inter_Sun.Get()) {
    subs_.push_back(s->OnEndDragByUIEvent.Listen([self](Interactable_Object*) {
      if (!self) return;
      self->LightChange(true);
      if (auto* w = self->ai_haishui.Get()) w->StartDrying();
    }));
    subs_.push_back(s->OnSuccessGetEvent.Listen([self](Interactable_Object*) {
      if (!self) return;
      self->LightChange(false);
      if (auto* w = self->ai_haishui.Get()) w->StopDrying();
    }));
  }
  if (auto* p = inter_piao.Get())
    subs_.push_back(p->OnSuccessGetEvent.Listen([self](Interactable_Object*) {
      if (!self) return;
      // The drop place's collider is on only from this pick-up until the glyph is dropped back,
      // when the handler below turns it off again.
      if (auto* d = self->interDrop_Piao.Get())
        if (auto* c = d->Collider2d()) c->SetEnabled(true);
      if (auto* sk = self->skelPiao.Get(); sk && sk->valid()) sk->SetEmptyAnimation(0, 0.3f);
    }));
  onDrop(interDrop_Piao, [](SceneManager_Kunpeng* s) {
    if (auto* d = s->interDrop_Piao.Get())
      if (auto* c = d->Collider2d()) c->SetEnabled(false);
    if (auto* sk = s->skelPiao.Get(); sk && sk->valid()) sk->SetAnimation(0, "animation", true);
    if (auto* p = s->inter_piao.Get()) p->Show(true);
  });
  onDrop(interDrop_powang, [](SceneManager_Kunpeng* s) {
    Interactable_DropObject* broken = s->interDrop_powang.Get();
    // The fade finishes after this handler has returned, so its callback holds a Ref and tests it.
    // Without a renderer group there is nothing to fade and the object is switched off at once.
    yl::Ref<yl::GameObject> go(broken ? broken->gameObject() : nullptr);
    auto off = [go] {
      if (go) go->SetActive(false);
    };
    if (auto* g = broken ? broken->GetComponent<SpriteRendererGroup>() : nullptr) g->DoFade(0, 0.2f)->OnComplete(off);
    else off();
    if (auto* w = s->inter_Wang.Get()) w->Show(true);
  });
  onDrop(interDrop_wang, [](SceneManager_Kunpeng* s) { s->CastNet(); });
  onDrop(interDrop_KunShow, [](SceneManager_Kunpeng* s) {
    if (auto* k = s->ai_kun.Get()) k->Show();
    yl::Ref<SceneManager_Kunpeng> me(s);
    yl::AttachTimer(s, 0.3f, [me] {
      if (!me) return;
      if (auto* h = yl::FindObjectOfType<SceneDubbingHelper>(true)) h->TriggerCustomDialogue(kFaceKunLine);
      if (auto* hero = me->playerCtrl.Get()) hero->SetFlipX(true);
    });
  });
  onDrop(interDrop_Kun, [](SceneManager_Kunpeng* s) { s->TurnToBird(); });
  // A fish's glyph dropped on the cat: remember which fish, so a refused one can come back.
  for (auto& f : inter_fishs)
    if (auto* fish = f.Get())
      subs_.push_back(fish->OnDropByUIEvent.Listen([self](Interactable_Object* o) {
        // This has to run before the cat's drop event below, which takes the fish from lastFish_.
        if (self) self->lastFish_ = yl::Ref<Interactable_Object>(o);
      }));
  if (auto* c = cat.Get())
    if (auto* d = c->inter_dropYu.Get())
      subs_.push_back(d->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
        if (!self || !self->cat) return;
        Interactable_Object* fish = self->lastFish_.Get();
        // Cleared before feeding, so a later drop that records no fish passes null instead of this
        // one again.
        self->lastFish_ = {};
        self->cat->Fed(fish);
      }));
  if (auto* z = TriggerOrCollision.Get())
    subs_.push_back(z->OnZoneEnterEvent.Listen([](yl::Collider2D* c) {
      if (!c) return;
      auto* o = c->gameObject()->GetComponent<Interactable_Object>();
      // Other glyphs may enter the zone and stay as they are.
      if (o && o->charStr == "鱼") o->Hide(0.5f);
    }));
}

void SceneManager_Kunpeng::LightChange(bool haveSun) {
  // The light may change again within the two seconds; without the kill, two tweens would pull at
  // the same intensity.
  if (sunTw) sunTw->Kill();
  if (auto* l = sun.Get()) sunTw = yl::RenderTweens::LightIntensity(l, haveSun ? 0.9f : 0.75f, 2)->SetEase(yl::Ease::Linear);
}

void SceneManager_Kunpeng::FadeKun(bool isShow) {
  if (tweener) tweener->Kill();
  yl::SkeletonAnimation* s = skelKunFade.Get();
  if (!s) return;
  if (isShow) s->gameObject()->SetActive(true);
  // The alpha is set to the fade's starting value first, because a killed tween may have left it
  // anywhere between 0 and 0.2.
  yl::Color c = s->color();
  c.a = isShow ? 0 : 0.2f;
  s->SetColor(c);
  tweener = yl::AnimTweens::Fade(s, isShow ? 0.2f : 0, 0.5f)->SetEase(yl::Ease::Linear);
}

void SceneManager_Kunpeng::CastNet() {
  if (auto* a = wangAnimator.Get()) a->SetActive(true);
  casting_ = true;
  yl::Ref<SceneManager_Kunpeng> self(this);
  yl::AttachTimer(this, kCastTime, [self] {
    if (!self) return;
    // The count is still that of earlier casts: the first cast (0) shows entries 0 and 1, the
    // fifth (4) shows 8 and 9, and later ones show none. Entries beyond the list are skipped.
    for (int i : kunpeng::CatchOf(self->buYuCount))
      if (i < int(self->inter_fishs.size()))
        if (auto* fish = self->inter_fishs[i].Get()) fish->Show(true);
    if (auto* a = self->wangAnimator.Get()) a->SetActive(false);
    if (auto* net = self->inter_Wang.Get()) {
      net->transform()->SetPosition(self->netBack);
      net->Show(true);
      // With no gravity the net isn't pulled down from netBack while it waits for the next cast.
      if (auto* rb = net->Rigidbody2d.Get()) rb->SetGravityScale(0);
    }
    // Raised only after the catch is chosen, and also for empty casts, so it can pass five.
    ++self->buYuCount;
    self->casting_ = false;
  });
}

void SceneManager_Kunpeng::TurnToBird() {
  AI_Kunpeng_kun* kun = ai_kun.Get();
  AI_Kunpeng_Peng* peng = ai_peng.Get();
  if (!kun || !peng) return;
  // Either flag counts as riding. Without a rider the bird is merely shown and no hero is handed
  // to it.
  bool riding = kun->isPlayerOnKun || kun->isPlayerOnKunCenter;
  // Read before the fish is hidden, so the bird gets the progress the ride had reached.
  float p = kun->Fullpostion;
  if (!riding) {
    kun->Hide();
    peng->Show(true);
    return;
  }
  peng->Show(false);
  peng->SetFlipForward(true);
  peng->SetPlayerToPeng(p);
  kun->Hide();
}

void SceneManager_Kunpeng::ReadSettings(yl::SettingsReader& r) {
  SceneManagerBase::ReadSettings(r);
  r.ReadRef("inter_piao", inter_piao);
  r.ReadRef("inter_Sun", inter_Sun);
  r.ReadRef("inter_Wang", inter_Wang);
  r.ReadRefs("inter_fishs", inter_fishs);
  r.ReadRef("interDrop_powang", interDrop_powang);
  r.ReadRef("interDrop_Kun", interDrop_Kun);
  r.ReadRef("interDrop_KunShow", interDrop_KunShow);
  r.ReadRef("interDrop_wang", interDrop_wang);
  r.ReadRef("interDrop_Piao", interDrop_Piao);
  r.ReadRef("sun", sun);
  r.ReadRef("ai_haishui", ai_haishui);
  r.ReadRef("ai_peng", ai_peng);
  r.ReadRef("ai_kun", ai_kun);
  r.ReadRef("wangAnimator", wangAnimator);
  r.ReadRef("skelPiao", skelPiao);
  r.ReadRef("skelKunFade", skelKunFade);
  r.ReadRef("TriggerOrCollision", TriggerOrCollision);
  r.ReadRef("cat", cat);
  r.ReadRef("playerCtrl", playerCtrl);
  r.Read("netBack", netBack);
}

bool SceneManager_Kunpeng::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  // Only the exact word "false" fades out; no argument, or any other text, fades in.
  if (action == "FadeKun") FadeKun(args.empty() || args[0] != "false");
  else return SceneManagerBase::InvokeAction(action, args);
  return true;
}

bool SceneManager_Kunpeng::DriverGet(const std::string& name, std::string& out) const {
  // Goes up when a cast ends, so it lags behind while "casting" is true.
  if (name == "buYuCount") out = std::to_string(buYuCount);
  else if (name == "casting") out = casting_ ? "true" : "false";
  else return SceneManagerBase::DriverGet(name, out);
  return true;
}

YL_REGISTER_COMPONENT(SceneManager_Kunpeng);
