/*
 * Runs the chapter's scripted moments: the ride down at the start, the tree that blocks the way,
 * the height of a hero on the floating bridge, and the walk to the exit. OnInitLoadScene ties
 * these to scene events and gathers the bridge's bones, so it has to run before RideBridge can do
 * anything. From then on the bridge path repeats with the hero's underfoot event: BoneSamples
 * reads the puppet, FloatBridgeRule::Height picks a bone, and Step moves the hero towards it. The
 * tree passes through treeState_ once, and DestroyTree ends both ways of clearing it. Delayed
 * callbacks hold a yl::Ref to the manager and test it before use.
 */
#include "game/chapters/chongguang/SceneManager_Chongguang.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/anim/Skeleton.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/audio/AudioManager.h"
#include "game/chapters/kit/RideCarrier.h"
#include "game/chapters/kit/TweenLift.h"
#include "game/core/LLog.h"
#include "game/fx/RendererGroups.h"
#include "game/fx/ShaderParamUtility.h"
#include "game/world/Interactable_Object.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/TriggerEvent.h"

// With offY 1 and two bones at x 0 (y 1) and x 2 (y 1.5, length 2, setup x 2), a = 1 falls in the
// first span and gives 2, a = 3 lies on the last bone and gives 2.5, and a = 5 gives none.
std::optional<float> FloatBridgeRule::Height(const std::vector<BridgeBone>& bones, float a, float offY) {
  if (bones.empty()) return std::nullopt;
  const BridgeBone& last = bones.back();
  // The last bone has no neighbour to close its span, so its own length does. It is tested first,
  // so where it has swung right of its setup x it wins over the span before it.
  if (a >= last.setupX && a <= last.x + last.length) return last.y + offY;
  std::optional<float> b;
  for (size_t i = 0; i + 1 < bones.size(); ++i)
    if (bones[i].x <= a && a < bones[i + 1].x) b = bones[i].y + offY;
  return b;
}

// From y 1 towards a height of 2, one call gives 1.3 when walking and 1.95 when standing. With no
// height the target is the current place, so x and y stay put. The pull is a share of the gap per
// call and takes no time step, so the speed of settling depends on how often this is called.
yl::Vec3 FloatBridgeRule::Step(yl::Vec3 current, std::optional<float> height, bool walking) {
  yl::Vec3 to{current.x, height.value_or(current.y), 0};
  float t = walking ? kWalkingPull : kStandingPull;
  return current + (to - current) * t;
}

void SceneManager_Chongguang::OnInitLoadScene() {
  SetDialogInCave(true);
  // The tree's trunk has its own material; "alpha" on it is read by nothing but kept for the art.
  if (auto* tree = treeDrop.Get())
    if (auto* sr = tree->gameObject()->GetComponentInChildren<yl::SpriteRenderer>(true))
      if (sr->sharedMaterial()) sr->sharedMaterial()->SetFloat("alpha", 0.2f);

  // The listeners can be called after the manager is gone, so they capture a Ref and check it
  // instead of using a bare this.
  yl::Ref<SceneManager_Chongguang> self(this);
  if (auto* end = triggerSuccuss.Get())
    endSub_ = end->OnPlayerEnterEvent.Listen([self](yl::Collider2D*) {
      if (self) self->PlayerReachedEnd();
    });
  if (PlayerCtrl* hero = Hero())
    groundSub_ = hero->OnUnderFootChangeUpdateEvent.Listen([self](yl::GameObject* g) {
      if (self) self->RideBridge(g);
    });
  if (auto* tree = treeDrop.Get())
    treeSub_ = tree->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string& ch) {
      if (self) self->OnTreeDrop(ch);
    });

  bones.clear();
  if (auto* sk = skele_fuqian_anima.Get()) {
    // The bridge waits hidden, so its puppet has not woken yet: load it now to find its bones.
    if (!sk->valid() && !sk->PuppetName().empty()) sk->Initialize(sk->PuppetName());
    // The names run shui, shui2 up to shui8, and the order matters: Height treats neighbours in
    // this list as the two ends of a span. A bone that isn't found is logged and left out, so the
    // span before it stretches to the next one found.
    for (int i = 1; i <= kBoneCount; ++i) {
      std::string name = i == 1 ? "shui" : fmt::format("shui{}", i);
      if (yl::Bone* b = sk->FindBone(name)) bones.push_back(b);
      else LLog::LogError(fmt::format("重光: 浮桥的骨骼里没有 {}", name));
    }
  }
  // This is the number of bones found, not a distance.
  boneLength = int(bones.size());
  lastBone = bones.empty() ? nullptr : bones.back();
}

// Arrived ends the arrival whichever branch is taken. With no hero or no lift it is called at
// once, so the scene never waits for a ride that can't start.
void SceneManager_Chongguang::CustomCutscenes() {
  isCutscenesEnd = false;
  if (auto* o = diantiObstacle.Get()) o->SetActive(false);
  PlayerCtrl* hero = Hero();
  yl::Transform* lift = trans_Dianti.Get();
  if (!hero || !lift) {
    Arrived();
    return;
  }
  // Saved before the carrier takes the hero, so that the end of the ride can put him back under
  // the same parent.
  heroParent_ = hero->transform()->parent();
  hero->ForceStop();
  auto* carrier = lift->gameObject()->GetComponent<RideCarrier>();
  auto* tween = lift->gameObject()->GetComponent<TweenLift>();
  if (carrier) carrier->Attach(hero->gameObject());
  yl::Ref<SceneManager_Chongguang> self(this);
  // What follows the ride: the hero is let go, walks to startpos1, stops for half a second, walks
  // on to startpos2, and then Arrived hands back control. If the hero or either point is missing
  // the walk is skipped.
  auto down = [self] {
    if (!self) return;
    PlayerCtrl* h = self->Hero();
    if (h && self->trans_Dianti)
      if (auto* c = self->trans_Dianti->gameObject()->GetComponent<RideCarrier>()) c->Detach(h->gameObject());
    // Detaching may already have restored the parent, so it is set only when it differs. The true
    // argument is passed so that he keeps his world place.
    if (h && h->transform()->parent() != self->heroParent_) h->transform()->SetParent(self->heroParent_, true);
    if (!h || !self->startpos1 || !self->startpos2) {
      self->Arrived();
      return;
    }
    h->ForceMoveToPos(self->startpos1->position().xy(), true, [self] {
      if (!self) return;
      if (PlayerCtrl* h2 = self->Hero()) h2->ForceStop();
      yl::AttachTimer(self.Get(), 0.5f, [self] {
        if (!self) return;
        if (PlayerCtrl* h3 = self->Hero())
          h3->ForceMoveToPos(self->startpos2->position().xy(), true, [self] {
            if (self) self->Arrived();
          });
      });
    });
  };
  if (tween) {
    // Listening comes before Ride, so that an end raised straight away is not missed.
    liftSub_ = tween->OnRideEndEvent.Listen(down);
    tween->Ride();
  } else {
    // A lift without a TweenLift is moved by a plain tween instead, and ends in the same callback.
    yl::Tweens::MoveY(lift, kLiftArrivalY, kLiftArrivalTime)->SetTarget(lift)->OnComplete(down);
  }
}

void SceneManager_Chongguang::Arrived() {
  if (auto* o = diantiObstacle.Get()) o->SetActive(true);
  chapterfx::SetGlobalInput(true);
  arrived_ = true;
  isCutscenesEnd = true;
  if (PlayerCtrl* hero = Hero()) hero->ResumeMove();
}

// Only a standing tree reacts, so the first accepted character decides and a second drop during
// the burning or felling is ignored. An unknown character leaves the state alone, and the tree can
// be tried again.
void SceneManager_Chongguang::OnTreeDrop(const std::string& ch) {
  Interactable_DropObject* drop = treeDrop.Get();
  if (!drop || treeState_ != "standing") return;
  yl::GameObject* tree = drop->gameObject();
  if (ch == "火") BurnTree(tree);
  else if (ch == "砍") FellTree(tree);
}

// Relies on the order of the tree's children: 0 and 1 are the sprites that fade away, 2 is the
// flames. Reordering them in the scene breaks this.
void SceneManager_Chongguang::BurnTree(yl::GameObject* tree) {
  treeState_ = "burning";
  yl::Transform* t = tree->transform();
  if (t->childCount() > 2) {
    yl::Transform* fl = t->GetChild(2);
    fl->gameObject()->SetActive(true);
    // The flames outlive the tree: they burn on where it stood.
    fl->SetParent(t->parent(), true);
    flames_ = fl->gameObject();
  }
  // The flames have left the tree by now, but as they were child 2 the indices 0 and 1 still mean
  // the same sprites.
  for (int i = 0; i < std::min(2, t->childCount()); ++i) {
    auto* sr = t->GetChild(i)->gameObject()->GetComponent<yl::SpriteRenderer>();
    if (!sr) continue;
    yl::Ref<yl::SpriteRenderer> ref(sr);
    yl::Tweens::Float(-0.1f, 0.75f, kBurnTime, [ref](float v) {
      if (!ref) return;
      // The block is read back before it is changed, so other values already set on this renderer
      // survive.
      yl::MaterialPropertyBlock b;
      ref->GetPropertyBlock(b);
      b.SetFloat(ShaderParamUtility::FadeAmount, v);
      ref->SetPropertyBlock(b);
    })->SetTarget(sr);
  }
  yl::Ref<SceneManager_Chongguang> self(this);
  // Lasts as long as the fade above, so the tree goes when its sprites have finished fading.
  yl::AttachTimer(this, kBurnTime, [self] {
    if (self) self->DestroyTree();
  });
}

void SceneManager_Chongguang::FellTree(yl::GameObject* tree) {
  treeState_ = "felling";
  yl::Transform* t = tree->transform();
  if (t->childCount() > 0) {
    yl::Transform* trunk = t->GetChild(0);
    yl::Tweens::LocalRotate(trunk, {0, 0, -35}, kFellTime)->SetTarget(trunk);
    yl::Tweens::LocalMove(trunk, {2.4f, -0.3f, 0}, kFellTime)->SetTarget(trunk);
  }
  yl::Ref<SceneManager_Chongguang> self(this);
  // The end of the fade removes the tree. Without a group there is nothing to fade, and a timer of
  // the same length does it instead.
  if (auto* group = tree->GetComponent<SpriteRendererGroup>()) {
    group->DoFade(0, kFellTime)->SetEase(yl::Ease::Linear)->OnComplete([self] {
      if (self) self->DestroyTree();
    });
  } else {
    yl::AttachTimer(this, kFellTime, [self] {
      if (self) self->DestroyTree();
    });
  }
  if (audioClip_treeKan)
    if (auto* a = AudioManager::Ins()) a->Play2DAudio(audioClip_treeKan);
}

void SceneManager_Chongguang::DestroyTree() {
  treeState_ = "gone";
  if (auto* drop = treeDrop.Get()) yl::Destroy(drop->gameObject());
}

// Returns an empty list when the frame or the skeleton is missing, which Height answers with no
// height.
std::vector<BridgeBone> SceneManager_Chongguang::BoneSamples() const {
  std::vector<BridgeBone> out;
  yl::Transform* frame = trans_fuqiaoParent.Get();
  auto* sk = skele_fuqian_anima.Get();
  if (!frame || !sk || !sk->skeleton()) return out;
  float ppu = sk->skeleton()->Data().pixelsPerUnit;
  for (yl::Bone* b : bones) {
    yl::Vec2 now = frame->InverseTransformPoint(b->WorldPosition());
    yl::Vec2 tip = frame->InverseTransformPoint(b->TipWorldPosition());
    // The setup place is the bone's animated offset taken back.
    yl::Vec2 setup = b->Parent() ? frame->InverseTransformPoint(b->Parent()->LocalToWorld({b->Data().x, b->Data().y}))
                                 : yl::Vec2{now.x - (b->local.x - b->Data().x) / ppu, now.y};
    // The length is the bone's reach along the frame's x axis, so a tilted bone counts for less
    // than its full length.
    out.push_back({setup.x, now.x, now.y, tip.x - now.x});
  }
  return out;
}

void SceneManager_Chongguang::RideBridge(yl::GameObject* ground) {
  yl::GameObject* bridge = fuqiaoGo.Get();
  yl::Transform* frame = trans_fuqiaoParent.Get();
  PlayerCtrl* hero = Hero();
  // Set before the early return, so onBridge_ also goes false when the hero steps off or has no
  // ground.
  onBridge_ = bridge && ground && ground->transform()->IsChildOf(bridge->transform());
  if (!onBridge_ || !frame || !hero || bones.empty()) return;
  auto* rb = hero->rigidbody2d.Get();
  float vx = rb ? rb->velocity().x : 0;
  // The height is set by hand below, so vertical speed is cleared to keep falling from working
  // against it. The sideways speed is kept, and also tells Step whether he is walking.
  if (rb) rb->SetVelocity({vx, 0});
  yl::Transform* ht = hero->transform();
  yl::Vec3 world = ht->position();
  // Hero and bones are compared in the frame's space, so the rule still holds when the whole
  // bridge is moved.
  yl::Vec2 local = frame->InverseTransformPoint(world.xy());
  yl::Vec3 next = FloatBridgeRule::Step({local.x, local.y, 0}, FloatBridgeRule::Height(BoneSamples(), local.x, offY),
                                        vx != 0);
  yl::Vec2 to = frame->TransformPoint(next.xy());
  // Step works in the plane, so the hero's own world z is put back here.
  ht->SetPosition({to.x, to.y, world.z});
}

// The guard keeps a second touch of the trigger from loading the next scene twice. The load does
// not wait for the walk to finish.
void SceneManager_Chongguang::PlayerReachedEnd() {
  if (ending_) return;
  ending_ = true;
  if (PlayerCtrl* hero = Hero(); hero && endposa) hero->ForceMoveToPos(endposa->position().xy(), true);
  LoadNextScene();
}

void SceneManager_Chongguang::ReadSettings(yl::SettingsReader& r) {
  SceneManagerBase::ReadSettings(r);
  r.ReadRef("startpos1", startpos1);
  r.ReadRef("startpos2", startpos2);
  r.ReadRef("endposa", endposa);
  r.ReadRef("trans_Dianti", trans_Dianti);
  r.ReadRef("diantiObstacle", diantiObstacle);
  r.ReadRef("triggerSuccuss", triggerSuccuss);
  r.ReadRef("treeDrop", treeDrop);
  r.ReadRef("fuqiaoGo", fuqiaoGo);
  r.ReadRef("trans_fuqiaoParent", trans_fuqiaoParent);
  r.ReadRef("skele_fuqian_anima", skele_fuqian_anima);
  r.Read("offY", offY);
  std::string clip;
  // Without this key the clip stays null and FellTree plays no sound.
  if (r.Read("audioClip_treeKan", clip)) audioClip_treeKan = yl::Audio::LoadClip(clip);
}

// The chapter's own names are tried first and the rest go to the base class. "flames" reads false
// until the tree has been set alight, as flames_ is empty before that.
bool SceneManager_Chongguang::DriverGet(const std::string& name, std::string& out) const {
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  if (name == "tree") out = treeState_;
  else if (name == "flames") out = b(flames_ && flames_->activeInHierarchy());
  else if (name == "bones") out = std::to_string(boneLength);
  else if (name == "onBridge") out = b(onBridge_);
  else if (name == "arrived") out = b(arrived_);
  else if (name == "ending") out = b(ending_);
  else return SceneManagerBase::DriverGet(name, out);
  return true;
}

YL_REGISTER_COMPONENT(SceneManager_Chongguang);
