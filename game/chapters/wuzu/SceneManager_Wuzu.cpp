/*
 * Links the scene's drops, triggers and the traveller's walk to the steps of the story. Gifts and
 * the road arrive in any order, apart from shoes needing feet, and each ends in CheckCondition,
 * which starts the parting dialogue when nothing is lacking. The walk is not started here: the
 * traveller reports its end through OnWalkEndEvent, and that brings the bridge. Rain is a separate
 * branch that changes the flower. The flags rained_, parted_ and bridged_ make their steps happen
 * once.
 */
#include "game/chapters/wuzu/SceneManager_Wuzu.h"

#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/render/Material.h"
#include "game/audio/AudioManager.h"
#include "game/chapters/kit/RainEffect.h"
#include "game/chapters/wuzu/WuzuActors.h"
#include "game/core/LLog.h"
#include "game/dialogue/SceneDubbingHelper.h"
#include "game/dialogue/SceneTipHelpers.h"
#include "game/fx/EffectObjects.h"
#include "game/fx/ShaderParamUtility.h"
#include "game/world/Interactable_Object.h"
#include "game/world/TriggerEvent.h"

YL_REGISTER_COMPONENT(SceneManager_Wuzu);

namespace {
// Fades from whatever alpha the sprite has now, so a half-faded one does not jump. The sprite must
// not be null, since its color is read at once; later steps test the Ref because the tween may
// outlast the sprite.
void FadeAlpha(yl::SpriteRenderer* sr, float to, float dur, std::function<void()> done = nullptr) {
  yl::Ref<yl::SpriteRenderer> ref(sr);
  auto t = yl::Tweens::Float(sr->color.a, to, dur, [ref](float a) {
    if (ref) ref->color.a = a;
  });
  t->SetTarget(sr);
  if (done) t->OnComplete(std::move(done));
}

// Reads the present block before writing it back, so other properties set on this renderer are
// kept.
void SetFadeAmount(yl::SpriteRenderer* sr, float v) {
  yl::MaterialPropertyBlock b;
  sr->GetPropertyBlock(b);
  b.SetFloat(ShaderParamUtility::FadeAmount, v);
  sr->SetPropertyBlock(b);
}
}  // namespace

void SceneManager_Wuzu::OnInitLoadScene() {
  SetOnCloneNewWordCantTranstion({"露"});
  // The callbacks may fire late, so they hold a Ref and test it before use. Each link is made only
  // if its object is set; a scene without one simply lacks that step.
  yl::Ref<SceneManager_Wuzu> self(this);
  if (auto* t = triggerEvent_Dialog.Get())
    subs_.push_back(t->OnPlayerEnterEvent.Listen([self](yl::Collider2D*) {
      if (self && self->npc_Wuzuren) self->npc_Wuzuren->Talk();
    }));
  if (auto* d = interDrop_wuzuren.Get())
    subs_.push_back(d->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string& ch) {
      if (self) self->DropOnWuzuren(ch);
    }));
  if (auto* d = interDrop_Rain.Get())
    subs_.push_back(d->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
      if (self) self->Rain();
    }));
  if (auto* d = interDrop_San.Get())
    subs_.push_back(d->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
      if (self && self->sangu) self->sangu->SetActive(false);
    }));
  if (auto* r = inter_Road.Get())
    subs_.push_back(r->OnEndDragByUIEvent.Listen([self](Interactable_Object*) {
      if (self) self->LayRoad();
    }));
  if (auto* n = npc_Wuzuren.Get())
    subs_.push_back(n->OnWalkEndEvent.Listen([self] {
      if (self) self->Bridge();
    }));
  // The flower bud waits for the rain.
  if (auto* f = inter_follow.Get()) f->SetInteractAble(false);
  // Bridge fades this amount from 1 down to 0, so starting at 1 keeps the picture away until then
  // and avoids a jump when the fade begins.
  if (auto* q = qiao.Get()) SetFadeAmount(q, 1);
}

void SceneManager_Wuzu::OnStartSkipFrame() {
  if (auto* r = rain.Get()) r->StopRain();
}

void SceneManager_Wuzu::Withdraw(int tipID) {
  if (auto* h = SceneHelpTipHelper::Ins()) h->RemoveHelpTip(tipID, true);
}

// The road may come first or last. If all gifts have been given already, the check at the end
// starts the parting straight away.
void SceneManager_Wuzu::LayRoad() {
  if (auto* r = inter_Road.Get()) r->SetInteractAble(false);
  Withdraw(115005);
  // Must be set before the check, which returns early without it.
  haveRoad = true;
  CheckCondition();
}

void SceneManager_Wuzu::DropOnWuzuren(const std::string& ch) {
  NPC_Wuzu_Wuzuren* npc = npc_Wuzuren.Get();
  if (!npc) return;
  if (ch == "伞") {
    npc->SetHaveSan(true);
    Withdraw(115004);
  } else if (ch == "足") {
    Withdraw(115001);
    // Shoes join the accepted glyphs only once there are feet to put them on.
    if (auto* d = interDrop_wuzuren.Get()) d->dropStrs.push_back("鞋");
    npc->SetHaveFoot(true);
  } else if (ch == "花") {
    npc->SetHaveFlower(true);
    Withdraw(115003);
  } else if (ch == "鞋") {
    // Repeats that order for a drop zone that accepts shoes from the outset: without feet nothing
    // is set and the help tip stays.
    if (npc->haveFoot()) {
      npc->SetHaveShoe(true);
      Withdraw(115002);
    }
  } else if (ch == "菊") {
    yl::Ref<SceneManager_Wuzu> self(this);
    // The chrysanthemum sets no gift on the traveller; it only shows its object and a tip after
    // 0.2.
    yl::AttachTimer(this, kJuhuaDelay, [self] {
      if (!self) return;
      if (auto* j = self->inter_Juhua.Get()) j->Show(true);
      if (auto* t = SceneTipHelper::Ins()) t->TriggerCustomSceneTip(kJuhuaTip);
    });
  }
  CheckCondition();
}

// Safe to call after any change, because it returns until the road and all gifts are there.
void SceneManager_Wuzu::CheckCondition() {
  NPC_Wuzu_Wuzuren* npc = npc_Wuzuren.Get();
  if (!haveRoad || !npc || !npc->HasAllGifts()) return;
  // The parting plays once; a later gift only notes it.
  if (parted_) {
    LLog::Log("SceneManager_Wuzu: 告别的对话已经开始过了");
    return;
  }
  // Set before the dialogue is triggered, so a check made while it starts takes the branch above.
  parted_ = true;
  if (auto* h = SceneDubbingHelper::Ins()) h->TriggerCustomDialogue(kLeaveDialog);
}

// With times counted from the drop, the light dims until 0.6 and the rain then begins. At 3 the
// flower becomes usable and starts to fade out, at 3.5 its picture is changed, at 4.1 it starts to
// return and at 4.6 it is fully visible.
void SceneManager_Wuzu::Rain() {
  if (rained_) return;
  rained_ = true;
  if (auto* d = interDrop_Rain.Get()) d->SetCanDrop(false);
  if (auto* l = mainLight.Get()) {
    yl::Ref<yl::Light2D> ref(l);
    yl::Tweens::Float(l->intensity, kRainLight, kRainDim, [ref](float v) {
      if (ref) ref->intensity = v;
    })->SetTarget(l);
  }
  yl::Ref<SceneManager_Wuzu> self(this);
  yl::AttachTimer(this, kRainDim, [self] {
    if (!self || !self->rain) return;
    self->rain->SetIntensity(kRainIntensity);
    self->rain->StartRain();
  });
  if (auto* f = inter_follow.Get())
    if (auto* tip = f->gameObject()->GetComponentInChildren<MiscTip>(true)) tip->HideTip(true);
  yl::AttachTimer(this, kFollowDelay, [self] {
    if (!self) return;
    // Comes before the renderer test, so a flower without a picture to fade can still be used.
    if (auto* f = self->inter_follow.Get()) f->SetInteractAble(true);
    yl::SpriteRenderer* sr = self->followRenderer.Get();
    if (!sr) return;
    yl::Ref<yl::SpriteRenderer> ref(sr);
    FadeAlpha(sr, 0, kFollowFade, [self, ref] {
      if (!self || !ref) return;
      // Swapped at alpha 0, where the change cannot be seen.
      ref->sprite = self->followBig;
      // Attached to the sprite, since the remaining fade needs nothing from the scene manager.
      yl::AttachTimer(ref.Get(), kFollowPause, [ref] {
        if (ref) FadeAlpha(ref.Get(), 1, kFollowFade);
      });
    });
  });
}

// The obstacle goes and the dialogue trigger wakes at once, so the way is open before the picture
// has finished its fade of 2. Halfway, at 1, the fade amount is 0.5.
void SceneManager_Wuzu::Bridge() {
  if (bridged_) return;
  bridged_ = true;
  if (auto* g = trigger_DialogQiao.Get()) g->SetActive(true);
  if (auto* g = obstacleQiao.Get()) g->SetActive(false);
  if (auto* q = qiao.Get()) {
    yl::Ref<yl::SpriteRenderer> ref(q);
    yl::Tweens::Float(1, 0, kBridgeFade, [ref](float v) {
      if (ref) SetFadeAmount(ref.Get(), v);
    })->SetEase(yl::Ease::Linear)->SetTarget(q);
  }
  if (audioClipQiao)
    if (auto* a = AudioManager::Ins()) a->Play2DAudio(audioClipQiao);
}

void SceneManager_Wuzu::ReadSettings(yl::SettingsReader& r) {
  SceneManagerBase::ReadSettings(r);
  r.ReadRef("interDrop_wuzuren", interDrop_wuzuren);
  r.ReadRef("interDrop_Rain", interDrop_Rain);
  r.ReadRef("interDrop_San", interDrop_San);
  r.ReadRef("inter_Road", inter_Road);
  r.ReadRef("inter_follow", inter_follow);
  r.ReadRef("inter_Juhua", inter_Juhua);
  r.ReadRef("npc_Wuzuren", npc_Wuzuren);
  r.ReadRef("triggerEvent_Dialog", triggerEvent_Dialog);
  r.ReadRef("trigger_DialogQiao", trigger_DialogQiao);
  r.ReadRef("obstacleQiao", obstacleQiao);
  r.ReadRef("qiao", qiao);
  std::string clip;
  // The clip is loaded only when the setting is read; otherwise it stays null and Bridge plays no
  // sound.
  if (r.Read("audioClipQiao", clip)) audioClipQiao = yl::Audio::LoadClip(clip);
  r.ReadRef("rain", rain);
  r.ReadRef("followRenderer", followRenderer);
  yl::ReadSpriteSetting(r, "followBig", followBig);
  r.ReadRef("sangu", sangu);
  r.ReadRef("mainLight", mainLight);
  // A scene can begin with the road laid, leaving the gifts as the sole condition. Reading it runs
  // no check; the next drop on the traveller does.
  r.Read("haveRoad", haveRoad);
}

bool SceneManager_Wuzu::DriverGet(const std::string& name, std::string& out) const {
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  if (name == "haveRoad") out = b(haveRoad);
  else if (name == "rained") out = b(rained_);
  else if (name == "parted") out = b(parted_);
  else if (name == "bridge") out = b(bridged_);
  else return SceneManagerBase::DriverGet(name, out);
  return true;
}
