/*
 * Runs the chapter from events bound at load, with listTargetStr as the list that decides
 * progress. The weaver girl's line shows a bubble for each colour still on that list, each
 * matching drop on the loom removes one, and the drop that empties it starts Rainbow. Rainbow
 * fades the bridge in and then removes the obstacle, so the way opens after the bridge is visible.
 * The cat, the carved fish, the vat, the bar and the bell are separate reactions that neither read
 * nor change the colour list.
 */
#include "game/chapters/zhinv/SceneManager_Zhinv.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/RenderTweens.h"
#include "game/audio/AudioManager.h"
#include "game/chapters/kit/TapReaction.h"
#include "game/chapters/zhinv/ZhinvActors.h"
#include "game/chars/SingleCharController.h"
#include "game/dialogue/SceneDubbingHelper.h"
#include "game/dialogue/SceneTipHelpers.h"
#include "game/fx/EffectObjects.h"
#include "game/fx/ShaderParamUtility.h"
#include "game/fx/SpriteAnimation.h"
#include "game/world/Interactable_Object.h"
#include "game/world/PlayerCtrl.h"

bool LoomColours::Missing(const std::string& c) const {
  return std::find(missing.begin(), missing.end(), c) != missing.end();
}

// Removes one entry and keeps the order of the rest. Weaving "紫" first leaves "青", "橙", "红", "绿"
// and returns true; a second "紫", or a character that was never listed, returns false and changes
// nothing.
bool LoomColours::Weave(const std::string& c) {
  auto it = std::find(missing.begin(), missing.end(), c);
  if (it == missing.end()) return false;
  missing.erase(it);
  return true;
}

void SceneManager_Zhinv::OnInitLoadScene() {
  yl::Ref<SceneManager_Zhinv> self(this);
  if (auto* xu = interXu.Get())
    subs_.push_back(xu->OnDragByUIHasAreaEvent.Listen([](Interactable_Object* o, yl::GameObject* area) {
      if (!o || !area) return;
      // It stands on its stool, not on the ground: no fall, only the settle.
      if (auto* rb = o->Rigidbody2d.Get()) {
        rb->SetGravityScale(0);
        rb->SetVelocity({0, 0});
      }
      yl::Tweens::MoveY(o->transform(), kXuY, kXuTime)->SetTarget(o->transform());
    }));
  if (auto* fish = interDaoyu.Get())
    subs_.push_back(fish->OnSuccessGetEvent.Listen([self](Interactable_Object*) {
      if (self) self->CatWalk();
    }));
  if (auto* bar = interGang.Get())
    subs_.push_back(bar->OnSuccessGetEvent.Listen([self](Interactable_Object*) {
      if (!self || !self->interKui) return;
      if (auto* rb = self->interKui->Rigidbody2d.Get()) {
        // Both are needed: a body outside the simulation does not move whatever its gravity, and
        // one without gravity would just hang there.
        rb->SetSimulated(true);
        rb->SetGravityScale(1);
      }
    }));
  if (auto* bell = skel_lingdang.Get())
    if (auto* tap = bell->gameObject()->GetComponent<TapReaction>()) {
      tap->ignoreWhilePlaying = false;  // every tap rings, even mid-swing
      subs_.push_back(tap->OnTapEvent.Listen([self](int taps) {
        if (self) self->BellRang(taps);
      }));
    }
  // The inner listener runs long after this function has returned, so it copies self and f; the
  // outer lambda is used just within this function and can capture by reference.
  auto drop = [&](yl::Ref<Interactable_DropObject>& d, void (SceneManager_Zhinv::*f)(const std::string&)) {
    if (auto* o = d.Get())
      subs_.push_back(o->OnSuccessDropEvent.Listen([self, f](Interactable_DropObject*, const std::string& c) {
        if (self) (self.Get()->*f)(c);
      }));
  };
  drop(interDrop_zhibuji, &SceneManager_Zhinv::WeaveColour);
  if (auto* o = interDrop_fish.Get())
    subs_.push_back(o->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
      if (self) self->FishCarved();
    }));
  if (auto* o = interDrop_gang.Get())
    subs_.push_back(o->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
      if (self) self->IntoVat();
    }));
  if (auto* girl = npc_zhinv.Get())
    subs_.push_back(girl->OnTipColorEvent.Listen([self] {
      if (self) self->ShowColourTips();
    }));
}

// A bubble belongs to a colour when its game object's name is that character. A character without
// a bubble is passed over silently.
void SceneManager_Zhinv::Tip(const std::string& c, bool show) {
  for (auto& t : miscTips)
    if (auto* tip = t.Get(); tip && tip->gameObject()->name() == c) {
      if (show) tip->ShowTip();
      else tip->HideTip(false);
    }
}

void SceneManager_Zhinv::WeaveColour(const std::string& c) {
  // Repeated and foreign characters end here, so the check for completion below follows a real
  // change to the list.
  if (!listTargetStr.Weave(c)) return;
  Tip(c, false);
  if (listTargetStr.Done()) Rainbow();
}

void SceneManager_Zhinv::ShowColourTips() {
  // A colour woven before she names them keeps its bubble down: it could never be hidden again.
  for (const std::string& c : listTargetStr.missing) Tip(c, true);
}

void SceneManager_Zhinv::Rainbow() {
  // The method is public, and a second call would start the sound, the fade and the dialogue over
  // again.
  if (rainbow_) return;
  rainbow_ = true;
  if (auto* h = yl::FindObjectOfType<SceneHelpTipHelper>(true)) h->RemoveHelpTip(kColourHelpTip, true);
  if (audioCaihong)
    if (auto* a = AudioManager::Ins()) a->Play2DAudio(audioCaihong);
  yl::Ref<SceneManager_Zhinv> self(this);
  // Shared by both ways out of this method: run at the end of the fade, or at once when there is
  // no bridge sprite.
  auto opened = [self] {
    if (!self) return;
    self->bridgeOpen_ = true;
    if (auto* o = self->obstacle.Get()) yl::Destroy(o);
    if (auto* d = SceneDubbingHelper::Ins()) d->TriggerCustomDialogue(kBridgeDialogue);
  };
  auto* sr = bridgeSr.Get();
  // With nothing to fade, no tween would ever finish, and the obstacle would stay in the way.
  if (!sr) {
    opened();
    return;
  }
  // Runs linearly from the material's present value down to 0, which is the fully visible bridge.
  // From 1, it stands at 0.5 after 1.75 of the 3.5 seconds.
  yl::RenderTweens::MaterialFloat(sr->material(), ShaderParamUtility::FadeAmount, 0, kBridgeFade)
      ->SetEase(yl::Ease::Linear)
      ->SetTarget(this)
      ->OnComplete(opened);
}

void SceneManager_Zhinv::FishCarved() {
  Interactable_DropObject* fish = interDrop_fish.Get();
  if (!fish) return;
  if (Interactable_Object* block = interKuai.Get()) {
    yl::Vec3 p = fish->transform()->position();
    // Takes x and y from the fish but keeps the block's own depth: a fish at (4, -1, 0) and a
    // block at z 2 put the block at (4, -1, 2).
    block->transform()->SetPosition({p.x, p.y, block->transform()->position().z});
    block->Show(true);
  }
  // A fish that is itself an interactable object hides over half a second; otherwise its game
  // object is switched off at once.
  if (auto* held = fish->gameObject()->GetComponent<Interactable_Object>()) held->Hide(kFishHide);
  else fish->gameObject()->SetActive(false);
}

void SceneManager_Zhinv::IntoVat() {
  Interactable_DropObject* vat = interDrop_gang.Get();
  // The drop event passes just a character, so the object is reached through the glyph being
  // dragged and its link to the world. If any step of that chain is empty or of another type, the
  // vat keeps nothing.
  SingleCharController* glyph = vat ? vat->CurrentDragChar() : nullptr;
  auto* held = glyph ? dynamic_cast<Interactable_Object*>(glyph->linkInterableGo.Get()) : nullptr;
  if (!held) return;
  yl::Vec3 v = vat->transform()->position();
  yl::Transform* t = held->transform();
  t->SetEulerAngles({0, 0, 0});
  // The offset is added to the vat's x and y, and the vat's depth is used: a vat at (5, 1) draws
  // the object to (4.9, 1.55).
  yl::Tweens::Move(t, {v.x + kVatOffset.x, v.y + kVatOffset.y, v.z}, kVatMove)->SetTarget(t);
  yl::Ref<Interactable_Object> ref(held);
  // Fires after 0.05 seconds, while the 0.2 second move is still running, so the object appears on
  // its way in. Gravity is removed after Show, because showing may give it back and the object
  // would then fall out of place.
  yl::AttachTimer(this, kVatSettle, [ref] {
    if (!ref) return;
    ref->Show(true);
    if (auto* rb = ref->Rigidbody2d.Get()) rb->SetGravityScale(0);
  });
}

void SceneManager_Zhinv::CatWalk() {
  // Taking the fish again must not start a second chain of laps, as two sequences would pull the
  // same transform. The flag is set after the cat is found, so a missing cat does not use up the
  // start.
  if (isCatWalk) return;
  auto* cat = skelCat.Get();
  if (!cat) return;
  isCatWalk = true;
  cat->SetTimeScale(kCatSpeed);
  cat->SetAnimation(0, "walk", true);
  cat->SetFlipX(true);
  CatLap();
}

// One lap goes to x -1, sits 5 seconds, goes to -3.543 and sits 4 seconds; with two legs of 5
// seconds that makes 19 seconds. The first leg also takes 5 seconds from wherever the cat starts,
// so its pace may differ from later ones.
void SceneManager_Zhinv::CatLap() {
  auto* cat = skelCat.Get();
  if (!cat) return;
  yl::Transform* t = cat->transform();
  yl::Ref<yl::SkeletonAnimation> ref(cat);
  yl::Ref<SceneManager_Zhinv> self(this);
  // Builds a callback for the sequence to run later, so the cat, the animation name and the
  // mirroring are held by value.
  auto play = [ref](const char* anim, bool mirrored) {
    return [ref, anim, mirrored] {
      if (!ref) return;
      ref->SetAnimation(0, anim, true);
      ref->SetFlipX(mirrored);
    };
  };
  auto sit = [ref] {
    if (ref) ref->SetAnimation(0, "sit_idle", true);
  };
  auto seq = yl::Tweens::NewSequence();
  seq->Append(yl::Tweens::MoveX(t, kCatWestX, kCatLeg)->SetEase(yl::Ease::Linear));
  seq->AppendCallback(sit);
  seq->AppendInterval(kCatRestWest);
  seq->AppendCallback(play("walk", false));
  seq->Append(yl::Tweens::MoveX(t, kCatEastX, kCatLeg)->SetEase(yl::Ease::Linear));
  seq->AppendCallback(sit);
  seq->AppendInterval(kCatRestEast);
  seq->SetTarget(t);
  seq->OnComplete([self, play] {
    if (!self) return;
    // CatLap starts with a move and sets no animation itself, so the cat has to stand up and turn
    // before the next lap begins.
    play("walk", true)();
    self->CatLap();
  });
}

void SceneManager_Zhinv::BellRang(int taps) {
  // TapReaction keeps the count; this is a copy of its latest total, not a separate tally.
  dangCount = taps;
  if (dangCount < kBellReveal) return;
  // The first two taps just update the count. From the third on, each tap tries again, so an
  // object that was inactive at the third tap can still be revealed by a later one.
  if (auto* anim = animator_qingpu.Get(); anim && anim->gameObject()->activeSelf() && !anim->enabled())
    anim->SetEnabled(true);
}

void SceneManager_Zhinv::DeclareFields(yl::Fields& f) {
  auto clip = yl::Audio::Clip;
  f.Ref("interXu", interXu)
      .Ref("interKuai", interKuai)
      .Ref("interDaoyu", interDaoyu)
      .Ref("interGang", interGang)
      .Ref("interKui", interKui)
      .Ref("interDrop_zhibuji", interDrop_zhibuji)
      .Ref("interDrop_fish", interDrop_fish)
      .Ref("interDrop_gang", interDrop_gang)
      .Refs("miscTips", miscTips)
      .Ref("obstacle", obstacle)
      .Ref("bridgeSr", bridgeSr)
      .Asset("audioCaihong", audioCaihong, clip)
      .Ref("skelCat", skelCat)
      .Ref("skel_lingdang", skel_lingdang)
      .Ref("animator_qingpu", animator_qingpu)
      .Ref("npc_zhinv", npc_zhinv)
      .State("missing", [this] {
        // The characters are joined without a separator: with "青" and "红" woven, the result is
        // "橙紫绿".
        std::string s;
        for (auto& c : listTargetStr.missing) s += c;
        return s;
      })
      .State("dangCount", dangCount)
      .State("qingpuOn", [this] { return bool(animator_qingpu && animator_qingpu->enabled()); })
      .State("isCatWalk", isCatWalk)
      .State("rainbow", rainbow_)
      .State("bridgeOpen", bridgeOpen_)
      .State("catX", [this] { return skelCat ? skelCat->transform()->position().x : 0.f; })
      .State("heroX", [this] {
        PlayerCtrl* hero = Hero();
        return hero ? hero->transform()->position().x : 0.f;
      });
}

YL_REGISTER_COMPONENT(SceneManager_Zhinv);
