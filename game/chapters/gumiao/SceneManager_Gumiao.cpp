/*
 * Turns glyph drops, actor events and one trigger into the steps of the farming chapter, and keeps
 * the stage and flags that say how far it has come. OnInitLoadScene wires the handlers, so nothing
 * moves before it has run. A step that must not repeat sets its flag or stage first and leaves the
 * slow part to tweens and timers, so a second event in the meantime is turned away. The wheat from
 * the field goes to the mill, the flour comes out of it, and the farmer's and then the woman's
 * hide events carry the chapter to its exit. Delayed callbacks hold a yl::Ref to the manager and
 * test it before use.
 */
#include "game/chapters/gumiao/SceneManager_Gumiao.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/audio/AudioManager.h"
#include "game/chapters/gumiao/GumiaoActors.h"
#include "game/dialogue/SceneTipHelpers.h"
#include "game/fx/EffectObjects.h"
#include "game/fx/RendererGroups.h"
#include "game/world/CameraFollow.h"
#include "game/world/Interactable_Object.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/SceneUniversalMgr.h"
#include "game/world/TriggerEvent.h"

YL_REGISTER_COMPONENT(SceneManager_Gumiao);

namespace {
// A clip that was not set in the settings, or a missing audio manager, means silence, so callers
// pass their clips unchecked.
void PlayClip(const std::shared_ptr<yl::AudioClip>& c, yl::Vec2 pitch = {1, 1}) {
  if (c)
    if (auto* a = AudioManager::Ins()) a->Play2DAudio(c, {}, false, pitch);
}

// The starting alpha is read at the call, not when the delay runs out. The callback holds a Ref
// because the sprite may be destroyed while the fade is running.
void FadeSprite(yl::SpriteRenderer* sr, float to, float dur, float delay = 0) {
  if (!sr) return;
  yl::Ref<yl::SpriteRenderer> ref(sr);
  yl::Tweens::Float(sr->color.a, to, dur, [ref](float a) {
    if (ref) ref->color.a = a;
  })->SetDelay(delay)->SetEase(yl::Ease::Linear)->SetTarget(sr);
}

// A SpriteRendererGroup takes precedence, so that an object made of several sprites fades as one.
// Otherwise its own sprite is faded, and an object with neither is left as it is.
void FadeObject(yl::GameObject* go, float to, float dur, float delay = 0) {
  if (!go) return;
  if (auto* g = go->GetComponent<SpriteRendererGroup>()) {
    g->DoFade(to, dur)->SetDelay(delay);
    return;
  }
  FadeSprite(go->GetComponent<yl::SpriteRenderer>(), to, dur, delay);
}

// The object itself must not be null; only a missing rigid body is tolerated, and then there is no
// push.
void Push(Interactable_Object* o, yl::Vec2 impulse) {
  if (auto* rb = o->Rigidbody2d.Get()) rb->AddForce(impulse, yl::ForceMode2D::Impulse);
}

void Withdraw(int tipID) {
  if (auto* h = yl::FindObjectOfType<SceneHelpTipHelper>(true)) h->RemoveHelpTip(tipID, true);
}
}  // namespace

// Decides by stage, so a glyph the drop spot let through can still be refused here. Water on an
// unplanted field gives false, and so does a seedling on a planted one.
bool SceneManager_Gumiao::FieldTakes(Field stage, const std::string& ch) {
  switch (stage) {
    case Field::Seedling: return ch == "苗";
    case Field::Water: return ch == "水";
    case Field::Done: return false;
  }
  // The enumerators have returned above; this covers a value outside the enum.
  return false;
}

void SceneManager_Gumiao::OnInitLoadScene() {
  SetOnCloneNewWordCantTranstion({"水"});
  yl::Ref<SceneManager_Gumiao> self(this);
  // The four drop spots share this wiring: the sender is dropped and the glyph alone goes to the
  // member function. A spot that is not set in the scene is skipped.
  auto drop = [&](yl::Ref<Interactable_DropObject>& d, void (SceneManager_Gumiao::*f)(const std::string&)) {
    if (auto* o = d.Get())
      subs_.push_back(o->OnSuccessDropEvent.Listen([self, f](Interactable_DropObject*, const std::string& ch) {
        if (self) (self.Get()->*f)(ch);
      }));
  };
  drop(interactable_DropObject_Tian, &SceneManager_Gumiao::OnField);
  drop(interactable_DropObject_Tong, &SceneManager_Gumiao::OnTong);
  drop(interactable_DropObject_Jing, &SceneManager_Gumiao::OnJing);
  drop(interactable_DropObject_Mo, &SceneManager_Gumiao::OnMo);
  if (auto* t = trigger_Success.Get())
    subs_.push_back(t->OnPlayerEnterEvent.Listen([self](yl::Collider2D*) {
      if (self) self->OnSuccess();
    }));
  // Rebuilt from the children of maiziTrans, because the size of this list is the number of ears
  // OnMaiHidden waits for.
  maiziItems.clear();
  if (yl::Transform* p = maiziTrans.Get())
    for (int i = 0; i < p->childCount(); ++i)
      if (auto* item = p->GetChild(i)->gameObject()->GetComponent<AI_Gumiao_MaiItem>()) {
        // Only children with the ear component are counted; any other child would leave the
        // harvest waiting for an event that cannot come.
        maiziItems.emplace_back(item);
        subs_.push_back(item->OnMaiziHide.Listen([self] {
          if (self) self->OnMaiHidden();
        }));
      }
  if (auto* n = npc_nanren.Get())
    subs_.push_back(n->OnNanrenHide.Listen([self] {
      if (self) self->OnNanrenHide();
    }));
  if (auto* n = npc_nvren.Get())
    subs_.push_back(n->OnNvrenHideEvent.Listen([self] {
      if (self) self->OnNvrenHide();
    }));
}

// Pops the children up from nothing at uneven times. With a delay of 0.3 to 0.8 s and a growth of
// 0.6 to 1 s, a plant is full-grown between 0.9 and 1.8 s after the call.
void SceneManager_Gumiao::Grow(yl::Transform* parent) {
  if (!parent) return;
  // A child's visible size is multiplied by its parent's, so a parent still at zero would hide the
  // growth.
  parent->SetLocalScale({1, 1, 1});
  for (int i = 0; i < parent->childCount(); ++i) {
    yl::Transform* c = parent->GetChild(i);
    c->SetLocalScale({0, 0, 0});
    yl::Tweens::Scale(c, 1.f, yl::Random::Range(0.6f, 1.f))
        ->SetDelay(yl::Random::Range(0.3f, 0.8f))
        ->SetEase(yl::Ease::OutBack)
        ->SetTarget(c);
  }
}

// FieldTakes has already refused the Done stage, so whatever is not Seedling here is Water.
void SceneManager_Gumiao::OnField(const std::string& ch) {
  if (!FieldTakes(field_, ch)) return;
  if (field_ == Field::Seedling) Plant();
  else WaterField();
}

// The stage advances before the timer starts, so a second seedling dropped during the delay finds
// the field already planted.
void SceneManager_Gumiao::Plant() {
  field_ = Field::Water;
  // The drop spot's list has to follow field_: while it asked for seedlings, the water FieldTakes
  // now wants would not match it.
  if (auto* t = interactable_DropObject_Tian.Get()) t->dropStrs = {"水"};
  PlayClip(audioClipMiao);
  Grow(miaoziTrans.Get());
  yl::Ref<SceneManager_Gumiao> self(this);
  yl::AttachTimer(this, kPloughDelay, [self] {
    if (self && self->npc_nanren) self->npc_nanren->StartGengdi();
  });
}

void SceneManager_Gumiao::WaterField() {
  field_ = Field::Done;
  if (auto* w = inter_Water.Get()) w->gameObject()->SetActive(false);
  PlayClip(audioClipWater);
  Grow(maiziTrans.Get());
  yl::Ref<SceneManager_Gumiao> self(this);
  // The seedlings stay while the wheat starts to rise among them and go after kRipeDelay. At 1 s
  // some ears may still be growing, as Grow can take up to 1.8 s.
  yl::AttachTimer(this, kRipeDelay, [self] {
    if (!self) return;
    if (auto* m = self->miaoziTrans.Get()) m->gameObject()->SetActive(false);
    if (auto* n = self->npc_nanren.Get()) n->Happy();
  });
}

// Runs once per hidden ear. With three ears the first two calls stop at counts 1 and 2, and the
// third brings in the harvest; harvested_ keeps any later call from repeating it.
void SceneManager_Gumiao::OnMaiHidden() {
  ++hidden_;
  if (harvested_ || hidden_ < int(maiziItems.size())) return;
  harvested_ = true;
  if (auto* t = interactable_DropObject_Tian.Get())
    if (auto* c = t->GetComponent<yl::Collider2D>()) c->SetEnabled(false);
  if (yl::Transform* p = maiganTrans.Get()) {
    // Parent and children are both brought to full size, since a zero scale on either would keep
    // the stalks out of sight.
    yl::Tweens::Scale(p, 1.f, 0.5f)->SetTarget(p);
    for (int i = 0; i < p->childCount(); ++i) yl::Tweens::Scale(p->GetChild(i), 1.f, 0.5f)->SetTarget(p->GetChild(i));
  }
  PlayClip(audioclipDown, {0.95f, 1.05f});
  if (Interactable_Object* mai = inter_Mai.Get()) {
    mai->gameObject()->SetActive(true);
    mai->Show(true);
    Push(mai, {-2, 3});
    // The shine waits for the end of the scaling, by which time the wheat may be gone, hence the
    // Ref.
    yl::Ref<Interactable_Object> ref(mai);
    yl::Tweens::Scale(mai->transform(), 1.f, 0.5f)->SetTarget(mai->transform())->OnComplete([ref] {
      if (!ref) return;
      if (auto* fx = ref->GetComponent<FX_SpriteEffect>()) fx->DoShine(0.4f);
    });
  }
  Withdraw(kHarvestTip);
}

// Ties the rope to the bucket once. The flag is what OnJing asks later; the child named "sheng"
// only shows it.
void SceneManager_Gumiao::OnTong(const std::string& ch) {
  if (ch != "绳" || isTongHaveSheng) return;
  isTongHaveSheng = true;
  if (auto* t = interactable_DropObject_Tong.Get())
    for (int i = 0; i < t->transform()->childCount(); ++i)
      if (yl::Transform* c = t->transform()->GetChild(i); c->gameObject()->name() == "sheng")
        FadeObject(c->gameObject(), 1, 0.3f);
}

// A rope hung in the well has no flag of its own: the alpha of its sprite is the state. Fading
// from 0 to 1 in 0.2 s, it passes the 0.9 that CanDrawWater wants after 0.18 s, and a bucket
// dropped sooner is sent back unless it has its own rope.
void SceneManager_Gumiao::OnJing(const std::string& ch) {
  if (ch == "绳") {
    FadeSprite(spShengzi.Get(), 1, 0.2f);
  } else if (ch == "桶") {
    yl::SpriteRenderer* rope = spShengzi.Get();
    if (CanDrawWater(isTongHaveSheng, rope ? rope->color.a : 0)) DrawWater();
    else BucketBack();
  }
}

// Two timers start together: the water appears at kWellUp, 3 s, and the animator is switched off
// at kWellDone, 4.6 s, which leaves 1.6 s for the way back. drawing_ blocks a second bucket during
// the run and water_ blocks it afterwards, so the well gives water once.
void SceneManager_Gumiao::DrawWater() {
  if (drawing_ || water_) return;
  drawing_ = true;
  PlayClip(audioClipTong);
  yl::Animator* anim = animator_Shuijing.Get();
  if (anim) {
    anim->speed = 1;
    anim->SetEnabled(true);
    if (anim->HasState("shuijing")) anim->Play("shuijing");
  }
  yl::Ref<SceneManager_Gumiao> self(this);
  yl::AttachTimer(this, kWellUp, [self] {
    if (!self) return;
    if (yl::Animator* a = self->animator_Shuijing.Get()) {
      // A negative speed plays the same state backwards, so the well needs no second animation for
      // the return.
      a->speed = -1;
      if (a->HasState("shuijing")) a->Play("shuijing", 1);
    }
    // Set even when no water object is assigned, because it also closes the well to further draws.
    self->water_ = true;
    if (Interactable_Object* w = self->inter_Water.Get()) {
      w->gameObject()->SetActive(true);
      w->Show(true);
      FadeObject(w->gameObject(), 1, 0.2f);
    }
  });
  yl::AttachTimer(this, kWellDone, [self] {
    if (!self) return;
    self->drawing_ = false;
    if (yl::Animator* a = self->animator_Shuijing.Get()) a->SetEnabled(false);
  });
}

// Slides the bucket home when there is no rope to lower it on. The fade is over after 0.1 + 0.3 =
// 0.4 s and the slide after 0.6 s, so the bucket is fully visible before it can be used again.
void SceneManager_Gumiao::BucketBack() {
  auto* d = interactable_DropObject_Tong.Get();
  if (!d) return;
  Interactable_Object* tong = d->GetComponent<Interactable_Object>();
  yl::Transform* t = d->transform();
  // The glyph was taken by the well, so the bucket is hidden: it is shown first, see-through.
  if (tong) {
    tong->Show(false);
    // Kept out of the player's hands until the slide ends; a drag halfway would fight the tween
    // over the position.
    tong->SetInteractAble(false);
  }
  FadeObject(d->gameObject(), 0, 0);
  yl::Ref<Interactable_Object> ref(tong);
  yl::Tweens::LocalMove(t, tongHome, 0.6f)->SetEase(yl::Ease::Linear)->SetTarget(t)->OnComplete([ref] {
    if (!ref) return;
    ref->SetInteractAble(true);
    ref->Show(true);
  });
  FadeObject(d->gameObject(), 1, 0.3f, 0.1f);
}

// The glyph is not looked at: whatever the mill's drop spot accepts starts it. milled_ allows one
// run.
void SceneManager_Gumiao::OnMo(const std::string&) {
  if (milled_) return;
  milled_ = true;
  PlayClip(audioclipMo);
  Interactable_DropObject* mo = interactable_DropObject_Mo.Get();
  auto* sk = mo ? mo->GetComponent<yl::SkeletonAnimation>() : nullptr;
  // Loops on track 0 until the timer below replaces it with an empty animation.
  if (sk && sk->valid()) sk->SetAnimation(0, "animation", true);
  if (auto* mai = inter_Mai.Get()) mai->SetInteractAble(false);
  yl::Ref<SceneManager_Gumiao> self(this);
  yl::AttachTimer(this, kMillTime, [self] {
    if (!self) return;
    PlayClip(self->audioclipDown, {0.95f, 1.05f});
    Interactable_DropObject* m = self->interactable_DropObject_Mo.Get();
    if (auto* s = m ? m->GetComponent<yl::SkeletonAnimation>() : nullptr; s && s->valid())
      s->state()->SetEmptyAnimation(0, 0.2f);
    Interactable_Object* mian = self->inter_Mian.Get();
    if (!mian) return;
    yl::Transform* t = mian->transform();
    mian->gameObject()->SetActive(true);
    mian->Show(true);
    // The flour appears beside and above the mill: a mill at (10, -2) puts it at (11, -0.1), with
    // its own z kept. Both positions are local, so the two objects must share a parent space.
    if (m) {
      yl::Vec3 p = m->transform()->localPosition();
      t->SetLocalPosition({p.x + 1, p.y + 1.9f, t->localPosition().z});
    }
    t->SetLocalScale({0, 0, 0});
    yl::Tweens::Scale(t, 1.f, 0.5f)->SetTarget(t);
    // Pushed after it has been placed, so the impulse carries it on from the mill.
    Push(mian, {2.5f, 0.5f});
  });
}

// The farmer has gone. The flour is laid out as a fixed prop, the woman is called out, and after
// kMeetDelay the camera and the hero are brought to the meeting place with input switched off.
void SceneManager_Gumiao::OnNanrenHide() {
  if (Interactable_Object* mian = inter_Mian.Get()) {
    mian->gameObject()->SetActive(true);
    mian->Show(false);
    mian->SetInteractAble(false);
    // Without a body the flour stays at the position given below instead of falling from it.
    mian->SetRigidbody(false);
    mian->transform()->SetLocalPosition({2.29f, -0.68f, 0});
    mian->transform()->SetLocalScale({1, 1, 1});
  }
  if (auto* n = npc_nvren.Get()) n->ComeOut();
  yl::Ref<SceneManager_Gumiao> self(this);
  yl::AttachTimer(this, kMeetDelay, [self] {
    if (!self) return;
    chapterfx::SetGlobalInput(false);
    // The scene's own reference goes first; the base's services stand in when it is not set.
    SceneUniversalMgr* s = self->sceneUniversalMgr ? self->sceneUniversalMgr.Get() : self->Services();
    yl::Transform* to = self->talkPos.Get();
    if (CameraFollow* cf = s ? s->cameraFollow.Get() : nullptr) {
      // Following has to stop before the tween starts, or both would write the camera's x.
      cf->isFollow = false;
      if (to) {
        yl::Transform* cam = cf->transform();
        yl::Tweens::To([cam] { return cam->localPosition().x; },
                       [cam](float x) {
                         // The position is read afresh at each step so that only x changes and y
                         // and z keep their current values.
                         yl::Vec3 p = cam->localPosition();
                         cam->SetLocalPosition({x, p.y, p.z});
                       },
                       to->position().x, 2.f)
            ->SetTarget(cam);
      }
    }
    PlayerCtrl* hero = self->Hero();
    // With no hero or no meeting place the walk does not start, and neither would its callback,
    // which gives the input back; so it is given back here.
    if (!hero || !to) {
      chapterfx::SetGlobalInput(true);
      return;
    }
    hero->moveSpeed = 4;
    yl::Vec3 p = to->position();
    hero->ForceMoveToPos({p.x, p.y}, false, [self] {
      if (!self) return;
      chapterfx::SetGlobalInput(true);
      // Undoes the walking speed of 4 set for this scene, going by baseMoveSpeed so no old value
      // has to be remembered.
      if (PlayerCtrl* h = self->Hero()) h->moveSpeed = h->baseMoveSpeed;
      SceneUniversalMgr* sv = self->sceneUniversalMgr ? self->sceneUniversalMgr.Get() : self->Services();
      if (CameraFollow* c = sv ? sv->cameraFollow.Get() : nullptr) c->isFollow = true;
    });
  });
}

// The loop below has no end, so wheel_ makes sure one spin is started and not a second on top of
// it.
void SceneManager_Gumiao::OnNvrenHide() {
  if (wheel_) return;
  wheel_ = true;
  if (auto* a = audioshuiche.Get()) a->Play();
  if (yl::Transform* w = lunzi.Get()) {
    yl::Vec3 e = w->localEulerAngles();
    // A full turn ends at the angle it began with, and the linear ease keeps the speed even, so
    // the repeat shows no seam.
    yl::Tweens::LocalRotate(w, {e.x, e.y, e.z + 360}, 4)->SetEase(yl::Ease::Linear)->SetLoops(-1)->SetTarget(w);
  }
  if (auto* o = obstacleGo.Get()) o->SetActive(false);
}

// The hero may touch the trigger again while being walked on; ending_ keeps that from loading the
// scene twice. The load waits for kEndDelay, not for the hero's arrival.
void SceneManager_Gumiao::OnSuccess() {
  if (ending_) return;
  ending_ = true;
  if (PlayerCtrl* hero = Hero())
    if (yl::Transform* e = end1Pos.Get()) hero->ForceMoveToPos({e->position().x, e->position().y}, false);
  yl::Ref<SceneManager_Gumiao> self(this);
  yl::AttachTimer(this, kEndDelay, [self] {
    if (self) self->LoadNextScene();
  });
}

void SceneManager_Gumiao::ReadSettings(yl::SettingsReader& r) {
  SceneManagerBase::ReadSettings(r);
  r.ReadRef("inter_Water", inter_Water);
  r.ReadRef("inter_Mai", inter_Mai);
  r.ReadRef("inter_Mian", inter_Mian);
  r.ReadRef("interactable_DropObject_Tian", interactable_DropObject_Tian);
  r.ReadRef("interactable_DropObject_Tong", interactable_DropObject_Tong);
  r.ReadRef("interactable_DropObject_Jing", interactable_DropObject_Jing);
  r.ReadRef("interactable_DropObject_Mo", interactable_DropObject_Mo);
  r.ReadRef("spShengzi", spShengzi);
  r.ReadRef("trigger_Success", trigger_Success);
  r.ReadRef("npc_nanren", npc_nanren);
  r.ReadRef("npc_nvren", npc_nvren);
  r.ReadRef("sceneUniversalMgr", sceneUniversalMgr);
  r.ReadRef("talkPos", talkPos);
  r.ReadRef("end1Pos", end1Pos);
  r.ReadRef("maiziTrans", maiziTrans);
  r.ReadRef("miaoziTrans", miaoziTrans);
  r.ReadRef("maiganTrans", maiganTrans);
  r.ReadRef("animator_Shuijing", animator_Shuijing);
  r.ReadRef("lunzi", lunzi);
  r.ReadRef("obstacleGo", obstacleGo);
  r.ReadRef("audioshuiche", audioshuiche);
  r.Read("tongHome", tongHome);
  // One buffer serves the five clips. A clip is loaded only when its own key was read, so a
  // missing key leaves that clip unset and does not pick up the previous name.
  std::string clip;
  if (r.Read("audioClipMiao", clip)) audioClipMiao = yl::Audio::LoadClip(clip);
  if (r.Read("audioClipWater", clip)) audioClipWater = yl::Audio::LoadClip(clip);
  if (r.Read("audioClipTong", clip)) audioClipTong = yl::Audio::LoadClip(clip);
  if (r.Read("audioclipMo", clip)) audioclipMo = yl::Audio::LoadClip(clip);
  if (r.Read("audioclipDown", clip)) audioclipDown = yl::Audio::LoadClip(clip);
}

// Gives the private progress as text. "ears" is cut over total, so two of five reads "2/5"; an
// unknown name goes on to the base class.
bool SceneManager_Gumiao::DriverGet(const std::string& name, std::string& out) const {
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  if (name == "field") out = field_ == Field::Seedling ? "seedling" : field_ == Field::Water ? "water" : "done";
  else if (name == "harvested") out = b(harvested_);
  else if (name == "ears") out = std::to_string(hidden_) + "/" + std::to_string(maiziItems.size());
  else if (name == "isTongHaveSheng") out = b(isTongHaveSheng);
  else if (name == "water") out = b(water_);
  else if (name == "milled") out = b(milled_);
  else if (name == "wheel") out = b(wheel_);
  else if (name == "ending") out = b(ending_);
  else return SceneManagerBase::DriverGet(name, out);
  return true;
}
