/*
 * Turns drops, pickups and trigger zones into the chapter's steps. OnInitLoadScene hooks the
 * events up and shuts the drop targets that must wait; later handlers open them one after another.
 * The wall's progress lives in isWallBroke, mended_ and the wall's own dropStrs, which BreakWall
 * and MendWall change together, while OnUpdate opens the broken wall by the hero's position. The
 * well is a separate one-time sequence of a forced walk, tweens and timers, with input off until
 * its end.
 */
#include "game/chapters/rushi/SceneManager_Rushi.h"

#include <algorithm>
#include <optional>

#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "game/audio/AudioManager.h"
#include "game/chapters/rushi/RushiActors.h"
#include "game/chars/CharsManager.h"
#include "game/chars/SingleCharController.h"
#include "game/dialogue/SceneDubbingHelper.h"
#include "game/dialogue/SceneTipHelpers.h"
#include "game/world/Interactable_Object.h"
#include "game/world/JoyStickManager.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/SceneUniversalMgr.h"
#include "game/world/CameraFollow.h"
#include "game/world/TriggerEvent.h"

// Gives a tip only for a character the wall currently accepts, so a wrong one stays silent. Once
// the wall is broken its list is just "补": dropping "补" from the near side gives 106004, while "锤"
// is no longer listed and gives 0.
int RushiWallRule::ClosedTip(const std::vector<std::string>& accepted, const std::string& ch) {
  if (std::find(accepted.begin(), accepted.end(), ch) == accepted.end()) return 0;
  if (ch == SceneManager_Rushi::kHammer) return 106003;
  if (ch == SceneManager_Rushi::kMend) return 106004;
  return 0;
}

namespace {
void Play2D(const std::shared_ptr<yl::AudioClip>& clip) {
  if (clip)
    if (auto* a = AudioManager::Ins()) a->Play2DAudio(clip);
}
JoyStickManager* Joystick(SceneUniversalMgr* s) { return s ? s->joyStickMgr.Get() : nullptr; }
}  // namespace

void SceneManager_Rushi::OnInitLoadScene() {
  RegisterUpdate();
  if (!sceneUniversalMgr) sceneUniversalMgr = Services();
  // The wall can't be hit by a drop until the hero enters trigger_DialogWall, whose handler turns
  // this collider back on.
  SetWallCollider(false);
  yl::Ref<SceneManager_Rushi> self(this);
  if (auto* wall = interactable_DropObject_Wall.Get()) {
    subs_.push_back(wall->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string& ch) {
      if (self) self->OnWallDrop(ch);
    }));
    subs_.push_back(wall->OnCantDropWordEvent.Listen([self](Interactable_DropObject*, const std::string& ch) {
      if (self) self->OnWallRefused(ch);
    }));
  }
  if (auto* dog = interactable_DropObject_Dog.Get()) {
    // The dog is closed both as a drop target and by its collider; OnShuiTaken() has to undo both.
    dog->SetCanDrop(false);
    if (auto* c = dog->Collider2d()) c->SetEnabled(false);
    subs_.push_back(dog->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
      if (self) self->OnDogFed();
    }));
  }
  if (auto* shui = inter_Shui.Get())
    subs_.push_back(shui->OnSuccessGetEvent.Listen([self](Interactable_Object*) {
      if (self) self->OnShuiTaken();
    }));
  if (auto* z = trigger_DialogWall.Get())
    subs_.push_back(z->OnPlayerEnterEvent.Listen([self](yl::Collider2D*) {
      if (self) self->WallZoneEntered();
    }));
  if (auto* z = trigger_well.Get())
    subs_.push_back(z->OnPlayerEnterEvent.Listen([self](yl::Collider2D*) {
      if (self) self->WellEntered();
    }));
  // A sleep glyph stays a glyph: dragged into the world it goes back to the strip.
  SetOnCloneNewWordCantTranstion({kSleep});
}

void SceneManager_Rushi::SetWallCollider(bool on) {
  if (auto* wall = interactable_DropObject_Wall.Get())
    if (auto* c = wall->Collider2d()) c->SetEnabled(on);
}

void SceneManager_Rushi::WallZoneEntered() { SetWallCollider(true); }

void SceneManager_Rushi::OnShuiTaken() {
  if (auto* dog = interactable_DropObject_Dog.Get()) {
    if (auto* c = dog->Collider2d()) c->SetEnabled(true);
    dog->SetCanDrop(true);
  }
  if (auto* dog = npc_dog.Get()) dog->WakeUp();
}

// Feeding the dog is what opens the whole wall to drops. The setting lasts because OnUpdate()
// leaves the flag alone until the wall is broken.
void SceneManager_Rushi::OnDogFed() {
  if (auto* wall = interactable_DropObject_Wall.Get()) wall->SetCanDrop(true);
  if (auto* dog = npc_dog.Get()) dog->Fed();
}

// "锤" counts only while the wall is whole and was never mended, "补" only while it is broken, so
// the states run whole, broken, mended and stop there.
void SceneManager_Rushi::OnWallDrop(const std::string& ch) {
  if (ch == kHammer && !isWallBroke && !mended_) BreakWall();
  else if (ch == kMend && isWallBroke) MendWall();
}

void SceneManager_Rushi::OnWallRefused(const std::string& ch) {
  auto* wall = interactable_DropObject_Wall.Get();
  if (!wall) return;
  if (int tip = RushiWallRule::ClosedTip(wall->dropStrs, ch))
    if (auto* tips = SceneTipHelper::Ins()) tips->TriggerCustomSceneTip(tip);
}

// Input is off while the break plays. The scholar starts to stand at 0.8 s, and at 1 s input
// returns and the dialogue is triggered.
void SceneManager_Rushi::BreakWall() {
  isWallBroke = true;
  Play2D(audioClipQiangChui);
  if (auto* help = SceneHelpTipHelper::Ins()) help->RemoveHelpTip(kBreakHelpTip, true);
  // The track entry is kept because MendWall() later rewinds this same animation.
  if (auto* sk = wallSkel.Get(); sk && sk->valid()) track = sk->SetAnimation(0, "po", false);
  if (auto* ss = npc_shusheng.Get()) ss->Shock();
  if (auto* joy = Joystick(sceneUniversalMgr.Get())) joy->DisableInput();
  yl::Ref<SceneManager_Rushi> self(this);
  yl::AttachTimer(this, kStandDelay, [self] {
    if (self && self->npc_shusheng) self->npc_shusheng->StandUp();
  });
  yl::AttachTimer(this, kInputBackDelay, [self] {
    if (!self) return;
    if (auto* joy = Joystick(self->sceneUniversalMgr.Get())) joy->EnableInput();
    if (auto* d = SceneDubbingHelper::Ins()) d->TriggerCustomDialogue(kBrokenDialogue);
  });
  // From here the wall accepts "补" alone; ClosedTip() reads the same list, so its tip changes as
  // well.
  if (auto* wall = interactable_DropObject_Wall.Get()) wall->dropStrs = {kMend};
  if (auto* o = obstacleWallLeft.Get()) o->SetActive(false);
}

void SceneManager_Rushi::MendWall() {
  Play2D(audioClipQiangFix);
  if (auto* help = SceneHelpTipHelper::Ins()) help->RemoveHelpTip(kMendHelpTip, true);
  if (auto* sk = wallSkel.Get(); sk && sk->valid()) {
    // With the time scale at 0 the skeleton doesn't advance by itself, so the tween below alone
    // sets the track time. A new "po" entry is made if none was kept from the break.
    sk->SetTimeScale(0);
    if (!track) track = sk->SetAnimation(0, "po", false);
    if (yl::TrackEntryPtr t = track) {
      t->SetTrackTime(kMendFrom);
      sk->Pose();
      std::weak_ptr<yl::TrackEntry> weak = t;
      yl::Ref<yl::SkeletonAnimation> skRef(sk);
      // The break runs backwards: the bricks fly back into place.
      yl::Tweens::Float(kMendFrom, 0, kMendTime, [weak, skRef](float v) {
        // OutQuad makes the rewind quick at first: halfway through the 1 s, 75% of the way is done
        // and the track time is 0.3 - 0.225 = 0.075. The weak pointer lets the tween run on
        // harmlessly if the entry is gone.
        if (auto e = weak.lock()) e->SetTrackTime(v);
        if (skRef) skRef->Pose();
      })->SetEase(yl::Ease::OutQuad)->SetTarget(sk);
    }
  }
  // Clearing this flag stops OnUpdate() from touching the wall, so the SetCanDrop(false) below
  // stays in force.
  isWallBroke = false;
  mended_ = true;
  if (auto* wall = interactable_DropObject_Wall.Get()) wall->SetCanDrop(false);
  if (auto* o = obstacleWallRight.Get()) o->SetActive(true);
  if (auto* o = obstacleGang.Get()) o->SetActive(false);
}

// While the wall is broken its drop flag is set again on each update, so it follows the hero both
// ways: at local x 19.3 it is still closed, at 19.4 open, and walking back closes it.
void SceneManager_Rushi::OnUpdate(float) {
  if (!isWallBroke) return;
  PlayerCtrl* hero = Hero();
  auto* wall = interactable_DropObject_Wall.Get();
  if (!hero || !wall) return;
  wall->SetCanDrop(RushiWallRule::OpenForDrops(isWallBroke, hero->transform()->localPosition().x));
}

void SceneManager_Rushi::FollowWith(yl::Transform* t) {
  SceneUniversalMgr* u = sceneUniversalMgr.Get();
  if (CameraFollow* cam = u ? u->cameraFollow.Get() : nullptr) cam->followTarget = yl::Ref<yl::Transform>(t);
}

// climbing_ blocks a second entry during the sequence and climbed_ blocks it afterwards. Without a
// hero or a start point nothing is changed, so input is never switched off with no walk to bring
// it back.
void SceneManager_Rushi::WellEntered() {
  PlayerCtrl* hero = Hero();
  if (climbing_ || climbed_ || !hero || !jingPos1) return;
  climbing_ = true;
  hero->SetSpeed(kWellSpeed);
  hero->ForceStop();
  chapterfx::SetGlobalInput(false);
  yl::Ref<SceneManager_Rushi> self(this);
  hero->ForceMoveToPos(jingPos1->position().xy(), true, [self] {
    if (!self) return;
    PlayerCtrl* h = self->Hero();
    // The hero fades out and skelPa takes his place for the climb; he is moved separately once it
    // is over.
    if (h) h->Fade(false, kHeroFade, 0);
    if (auto* pa = self->skelPa.Get()) {
      pa->gameObject()->SetActive(true);
      if (auto* shaft = self->wellShaft.Get()) shaft->SetActive(true);
      yl::Transform* t = pa->transform();
      // The camera goes down the well with him, or the climb happens below the picture.
      self->FollowWith(t);
      yl::Tweens::MoveY(t, kClimbY, kClimbTime)->SetTarget(t);
      yl::Ref<yl::SkeletonAnimation> paRef(pa);
      yl::Tweens::Float(pa->timeScale(), 0.5f, kClimbTime, [paRef](float v) {
        if (paRef) paRef->SetTimeScale(v);
      })->SetTarget(pa);
    }
    Play2D(self->clipPa);
    // The climb tween takes 3 s and this timer 3.2 s, so the swap back comes 0.2 s after the
    // movement ends.
    yl::AttachTimer(self.Get(), kClimbOut, [self] {
      if (!self) return;
      PlayerCtrl* h2 = self->Hero();
      if (auto* cover = self->jingzhezhao.Get()) cover->sortingLayerName = "SceneGo";
      if (h2) {
        h2->SetSpeed(h2->baseMoveSpeed);
        h2->transform()->SetPosition(kWellExit);
        h2->Fade(true, kHeroFade, 0);
      }
      if (auto* pa = self->skelPa.Get()) pa->gameObject()->SetActive(false);
      if (auto* shaft = self->wellShaft.Get()) shaft->SetActive(false);
      // The camera returns to the hero after he has been placed at the exit; until now it followed
      // skelPa, which was just hidden.
      if (h2) self->FollowWith(h2->transform());
      self->climbing_ = false;
      self->climbed_ = true;
      // Control comes back 0.5 s after the hero reappears, about 3.7 s after the climb began, just
      // before the closing dialogue is triggered.
      yl::AttachTimer(self.Get(), kWellTalkDelay, [self] {
        if (!self) return;
        if (PlayerCtrl* h3 = self->Hero()) h3->ResumeMove();
        chapterfx::SetGlobalInput(true);
        if (auto* d = SceneDubbingHelper::Ins()) d->TriggerCustomDialogue(kWellDialogue);
      });
    });
  });
}

void SceneManager_Rushi::OnDestroy() {
  UnRegisterUpdate();
  SceneManagerBase::OnDestroy();
}

// The base's own fields are still read by hand (SceneManagerBase::ReadSettings, not overridden).
void SceneManager_Rushi::DeclareFields(yl::Fields& f) {
  auto clip = yl::Audio::Clip;
  // Empty when there is no hero, in which case "farSide" below reads false instead of failing.
  auto heroX = [this]() -> std::optional<float> {
    PlayerCtrl* hero = Hero();
    if (!hero) return std::nullopt;
    return hero->transform()->localPosition().x;
  };
  f.Ref("interactable_DropObject_Wall", interactable_DropObject_Wall)
      .Ref("interactable_DropObject_Dog", interactable_DropObject_Dog)
      .Ref("inter_Shui", inter_Shui)
      .Ref("trigger_DialogWall", trigger_DialogWall)
      .Ref("trigger_well", trigger_well)
      .Ref("sceneUniversalMgr", sceneUniversalMgr)
      .Ref("wallSkel", wallSkel)
      .Ref("npc_shusheng", npc_shusheng)
      .Ref("npc_dog", npc_dog)
      .Ref("jingzhezhao", jingzhezhao)
      .Ref("obstacleWallLeft", obstacleWallLeft)
      .Ref("obstacleWallRight", obstacleWallRight)
      .Asset("audioClipQiangChui", audioClipQiangChui, clip)
      .Asset("audioClipQiangFix", audioClipQiangFix, clip)
      .Ref("jingPos1", jingPos1)
      .Ref("obstacleGang", obstacleGang)
      .Ref("skelPa", skelPa)
      .Ref("wellShaft", wellShaft)
      .Asset("clipPa", clipPa, clip)
      .Value("IsPlayUpdate", IsPlayUpdate)
      .State("wall", [this] { return std::string(isWallBroke ? "broken" : (mended_ ? "mended" : "whole")); })
      .State("wallOpen", [this] { return bool(interactable_DropObject_Wall && interactable_DropObject_Wall->canBeDrop); })
      .State("climbing", climbing_)
      .State("climbed", climbed_)
      .State("heroX", heroX)
      .State("farSide", [heroX] {
        auto x = heroX();
        return x && *x > RushiWallRule::kFarSideX;
      });
}

YL_REGISTER_COMPONENT(SceneManager_Rushi);
