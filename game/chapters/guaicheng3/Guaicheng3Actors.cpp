/*
 * A guest and a cook pass control back and forth. The guest's timer raises a demand, the cook
 * collects its ingredients from drops, cooks, walks over and calls GetFood, which moves the guest
 * to his next dish or, after the last, reports that all are served; the cook pays once he is home
 * again. DachuOrder holds what is still missing, and the drop target's accepted strings are copied
 * from it after each change. Apart from them, a heated iron switches which of two targets takes
 * drops while it is red, and a soldier clears his obstacle after a successful drop.
 */
#include "game/chapters/guaicheng3/Guaicheng3Actors.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "game/audio/AudioManager.h"
#include "game/audio/MyAudioSource.h"
#include "game/chapters/kit/TapReaction.h"
#include "game/core/LLog.h"
#include "game/dialogue/SceneDubbingHelper.h"
#include "game/dialogue/SceneTipHelpers.h"
#include "game/world/Interactable_Object.h"

namespace {
auto LoadClip = yl::Audio::Clip;

void HelpTip(int id, bool add) {
  // 0 means no tip.
  if (id == 0) return;
  if (auto* h = SceneHelpTipHelper::Ins()) {
    if (add) h->AddHelpTip(id, true);
    else h->RemoveHelpTip(id, true);
  }
}

const char* FoodName(FoodType f) {
  switch (f) {
    case FoodType::Bing: return "Bing";
    case FoodType::Jiangrou: return "Jiangrou";
    case FoodType::Jitang: return "Jitang";
    default: return "None";
  }
}
}  // namespace

// GetFood writes out the same order in its own switch, so a change to the order of dishes must be
// made in both.
FoodType NextFood(FoodType f) {
  switch (f) {
    case FoodType::Bing: return FoodType::Jiangrou;
    case FoodType::Jiangrou: return FoodType::Jitang;
    default: return FoodType::None;
  }
}

// ---- DachuOrder ----

const std::map<FoodType, DachuOrder::Dish>& DachuOrder::Dishes() {
  // Built on the first call and shared from then on. None has no entry, so use find for a dish
  // that may be None and at only for a real one.
  static const std::map<FoodType, Dish> dishes{
      {FoodType::Bing, {111001, {"饼"}}},
      {FoodType::Jiangrou, {111002, {"酱", "肉"}}},
      {FoodType::Jitang, {111003, {"鸡", "水"}}},
  };
  return dishes;
}

// The guest repeats his demand until he is fed. A repeat returns false and leaves waiting alone,
// so ingredients already brought still count; only a new dish refills the list, and None empties
// it.
bool DachuOrder::Demand(FoodType d) {
  if (d == wish) return false;
  wish = d;
  auto it = Dishes().find(d);
  waiting = it == Dishes().end() ? std::vector<std::string>{} : it->second.ingredients;
  return true;
}

// Takes one matching ingredient off the list. With 酱 and 肉 waiting, 肉 returns true with complete
// false, then 酱 returns true with complete true; a second 肉 returns false. complete is written in
// each case.
bool DachuOrder::Arrive(const std::string& s, bool& complete) {
  auto it = std::find(waiting.begin(), waiting.end(), s);
  complete = false;
  if (it == waiting.end()) return false;
  waiting.erase(it);
  complete = waiting.empty();
  return true;
}

// ---- NPC_Guaicheng3_Keren ----

void NPC_Guaicheng3_Keren::Start() {
  Play("idle", true);
  AskForFood();
}

void NPC_Guaicheng3_Keren::Play(const std::string& anim, bool loop) {
  if (auto* sk = skelAnima.Get(); sk && sk->valid()) sk->SetAnimation(0, anim, loop);
}

void NPC_Guaicheng3_Keren::AskForFood() {
  isNeedFood = true;
  // Keeps at most one question pending, however often this is called.
  if (timer) timer->Cancel();
  yl::Ref<NPC_Guaicheng3_Keren> self(this);
  timer = yl::AttachTimer(this, yl::Random::Range(kAskMin, kAskMax), [self] {
    if (self) self->Demand();
  });
}

void NPC_Guaicheng3_Keren::Demand() {
  ++demands_;
  // A pointer to the member, null for None; the check below covers both no dish and a clip that
  // was not loaded.
  const std::shared_ptr<yl::AudioClip>* clip = needFoodType == FoodType::Bing       ? &audioBing
                                               : needFoodType == FoodType::Jiangrou ? &audioJiangrou
                                               : needFoodType == FoodType::Jitang   ? &audioJitang
                                                                                    : nullptr;
  if (auto* a = audioSource.Get(); a && clip && *clip) {
    a->SetNewAudioClip(*clip);
    a->Play();
  }
  Play("yaofan", false);
  yl::Ref<NPC_Guaicheng3_Keren> self(this);
  bang_ = yl::AttachTimer(this, kBangDelay, [self] {
    if (self && self->audiochuizhuo) self->audiochuizhuo->Play();
  });
  back_ = yl::AttachTimer(this, kDemandLength, [self] {
    if (!self) return;
    self->Play("idle", true);
    // This closes the loop: demand, back to idle, ask again after a random wait, until GetFood
    // clears isNeedFood.
    if (self->isNeedFood) self->AskForFood();
  });
  // Raised last, so bang_ and back_ are already stored if a listener answers with GetFood, which
  // cancels them.
  OnNeedFoodEvent.Invoke(needFoodType);
}

// The dish served, not needFoodType, decides what comes next. After the first two AskForFood sets
// isNeedFood again, and the eating animation loops until the next demand plays over it; after the
// last it stays false and no more demands are made.
void NPC_Guaicheng3_Keren::GetFood(FoodType f) {
  isNeedFood = false;
  // The whole pending demand goes, its banging too: he eats instead.
  for (auto* t : {&timer, &bang_, &back_})
    if (*t) (*t)->Cancel();
  switch (f) {
    case FoodType::Bing:
      Play("eat3", true);
      needFoodType = FoodType::Jiangrou;
      AskForFood();
      break;
    case FoodType::Jiangrou:
      Play("eat2", true);
      needFoodType = FoodType::Jitang;
      AskForFood();
      break;
    case FoodType::Jitang:
      Play("eat1", true);
      needFoodType = FoodType::None;
      OnGetAllFood.Invoke();
      break;
    case FoodType::None:
      break;
  }
}

void NPC_Guaicheng3_Keren::OnDestroy() {
  for (auto* t : {&timer, &bang_, &back_})
    if (*t) (*t)->Cancel();
  OnNeedFoodEvent.Clear();
  OnGetAllFood.Clear();
}

void NPC_Guaicheng3_Keren::DeclareFields(yl::Fields& f) {
  f.Ref("skelAnima", skelAnima)
      .Asset("audioBing", audioBing, LoadClip)
      .Asset("audioJiangrou", audioJiangrou, LoadClip)
      .Asset("audioJitang", audioJitang, LoadClip)
      .Ref("audioSource", audioSource)
      .Ref("audiochuizhuo", audiochuizhuo)
      .State("needFoodType", [this] { return std::string(FoodName(needFoodType)); })
      .State("isNeedFood", isNeedFood)
      .State("demands", demands_);
}

// ---- NPC_Guaicheng3_Dachu ----

void NPC_Guaicheng3_Dachu::OnStart() {
  RoleTalkBase::OnStart();
  if (auto* d = inter_dropDachu.Get()) {
    // Nothing can be dropped on him until his opening line has ended, and no string is accepted
    // until the guest has named a dish.
    d->SetCanDrop(false);
    d->dropStrs.clear();
  }
  RegisterFSM({"idle", "talk", "cook", "walk", "walk2"}, true);
  // The walk to the guest, kept paused and played forwards to serve and backwards to come home.
  seq = yl::Tweens::NewSequence();
  yl::Transform* me = transform();
  // A missing or unset point gives null and its leg is left out, so a short list still builds a
  // walk.
  auto at = [this](size_t i) -> yl::Transform* { return i < walkTrans.size() ? walkTrans[i].Get() : nullptr; };
  if (auto* p = at(0)) seq->Append(yl::Tweens::Move(me, p->position(), movePos1Duration)->SetEase(yl::Ease::Linear));
  // In effect a jump: 0.01 s to the second point, then the pause, then the last leg. The points'
  // positions are read here once, so moving them later does not change the walk.
  if (auto* p = at(1)) seq->Append(yl::Tweens::Move(me, p->position(), 0.01f)->SetEase(yl::Ease::Linear));
  seq->AppendInterval(movePos2Delay);
  if (auto* p = at(2)) seq->Append(yl::Tweens::Move(me, p->position(), movePos2Duration)->SetEase(yl::Ease::Linear));
  // Without this the sequence would be gone after its first full run and could not be played back
  // or used for the next dish.
  seq->SetAutoKill(false);
  seq->SetTarget(me);
  seq->Pause();
  if (walkTrans.size() < 3) LLog::LogError("怪城: 大厨的 walkTrans 不足三个点");
  for (auto& t : transTip)
    if (auto* tr = t.Get()) tr->gameObject()->SetActive(false);

  yl::Ref<NPC_Guaicheng3_Dachu> self(this);
  if (auto* k = npc_keren.Get()) {
    subs_.push_back(k->OnNeedFoodEvent.Listen([self](FoodType d) {
      if (self) self->OnNeedFood(d);
    }));
    // Only noted here, since he is still at the guest's side; WalkBack reads the flag and pays
    // once he is home.
    subs_.push_back(k->OnGetAllFood.Listen([self] {
      if (self) self->isSendAllFood = true;
    }));
  }
  if (auto* d = inter_dropDachu.Get())
    subs_.push_back(d->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string& s) {
      if (self) self->OnDrop(s);
    }));
}

bool NPC_Guaicheng3_Dachu::Open() const {
  auto* d = inter_dropDachu.Get();
  return d && d->canBeDrop;
}

void NPC_Guaicheng3_Dachu::OnEndItemTalk(const std::string& eventMsg, int dialogId) {
  RoleTalkBase::OnEndItemTalk(eventMsg, dialogId);
  if (dialogId != kOpenLine || Open()) return;
  if (auto* d = inter_dropDachu.Get()) d->SetCanDrop(true);
  // A demand made before this line raised no tip because the target was still closed, so it is
  // made up for here. Only the first dish can be waiting, as later ones need drops.
  if (kerenNeedFoodType == FoodType::Bing) HelpTip(DachuOrder::Dishes().at(FoodType::Bing).tipID, true);
  if (isBack && !cooking_) ShowTips();
}

// A new dish replaces the accepted strings and raises its help tip; a repeat only gets as far as
// the ingredient tips. Those need him at home and not cooking, so a demand made while he walks
// back shows them at a later repeat.
void NPC_Guaicheng3_Dachu::OnNeedFood(FoodType d) {
  if (order.Demand(d)) {
    kerenNeedFoodType = d;
    if (d == FoodType::None) return;
    if (auto* drop = inter_dropDachu.Get()) drop->dropStrs = order.waiting;
    if (Open()) HelpTip(DachuOrder::Dishes().at(d).tipID, true);
  }
  if (Open() && isBack && !cooking_) ShowTips();
}

// Tips are found by object name, so each must be named exactly as its ingredient in Dishes; the
// first match wins.
yl::Transform* NPC_Guaicheng3_Dachu::TipOf(const std::string& s) const {
  for (auto& t : transTip)
    if (auto* tr = t.Get(); tr && tr->gameObject()->name() == s) return tr;
  return nullptr;
}

void NPC_Guaicheng3_Dachu::ShowTips() {
  for (const auto& s : order.waiting) {
    yl::Transform* tip = TipOf(s);
    // A tip already showing is left alone, or each repeated demand would shrink it to nothing and
    // grow it again.
    if (!tip || tip->gameObject()->activeSelf()) continue;
    tip->gameObject()->SetActive(true);
    tip->SetLocalScale({0, 0, 0});
    yl::Tweens::Kill(tip);
    yl::Tweens::Scale(tip, kTipScale, kTipTime)->SetDelay(kTipDelay)->SetTarget(tip);
  }
}

void NPC_Guaicheng3_Dachu::OnDrop(const std::string& s) {
  bool complete = false;
  if (!order.Arrive(s, complete)) return;
  // The ingredient just taken is no longer accepted, so the same one cannot be dropped twice for
  // one dish.
  if (auto* drop = inter_dropDachu.Get()) drop->dropStrs = order.waiting;
  if (yl::Transform* tip = TipOf(s)) {
    // Stops a growth still running or waiting out its delay, which would otherwise pull against
    // the shrinking. The tip is found because both tweens set it as their target.
    yl::Tweens::Kill(tip);
    yl::Ref<yl::Transform> ref(tip);
    yl::Tweens::Scale(tip, 0.f, kTipTime)->SetTarget(tip)->OnComplete([ref] {
      if (ref) ref->gameObject()->SetActive(false);
    });
  }
  if (complete) Cook();
}

void NPC_Guaicheng3_Dachu::Cook() {
  cooking_ = true;
  SetSkelAnimation("cook", true);
  if (auto* a = audioSource.Get()) a->Play();
  yl::Ref<NPC_Guaicheng3_Dachu> self(this);
  yl::AttachTimer(this, kCookTime, [self] {
    if (self) self->Serve();
  });
}

// Both timers count from this moment, not one after the other. kServeTime is not worked out from
// the sequence, so it has to cover kTurnDelay and the whole walk; if the walk durations grow past
// it, the dish is handed over before he arrives.
void NPC_Guaicheng3_Dachu::Serve() {
  cooking_ = false;
  isBack = false;
  if (auto* a = audioSource.Get()) a->Stop();
  SetSkelAnimation("walk2", true);
  yl::Ref<NPC_Guaicheng3_Dachu> self(this);
  yl::AttachTimer(this, kTurnDelay, [self] {
    if (!self) return;
    if (auto* sk = self->skelAnimation.Get()) sk->SetFlipX(false);
    if (self->seq) self->seq->PlayForward();
  });
  yl::AttachTimer(this, kServeTime, [self] {
    if (!self) return;
    self->SetSkelAnimation("idle", true);
    FoodType dish = self->kerenNeedFoodType;
    ++self->served_;
    // For the last dish this raises OnGetAllFood before it returns, so isSendAllFood is set well
    // before WalkBack looks at it.
    if (auto* k = self->npc_keren.Get()) k->GetFood(dish);
    if (auto it = DachuOrder::Dishes().find(dish); it != DachuOrder::Dishes().end()) HelpTip(it->second.tipID, false);
    yl::AttachTimer(self.Get(), kHandOver, [self] {
      if (self) self->WalkBack();
    });
  });
}

void NPC_Guaicheng3_Dachu::WalkBack() {
  SetSkelAnimation("walk", true);
  if (auto* sk = skelAnimation.Get()) sk->SetFlipX(true);
  // Runs the same sequence in reverse, pause and jump included. kBackTime is a separate number and
  // must cover it as well.
  if (seq) seq->PlayBackwards();
  yl::Ref<NPC_Guaicheng3_Dachu> self(this);
  yl::AttachTimer(this, kBackTime, [self] {
    if (!self) return;
    self->isBack = true;
    self->SetSkelAnimation("idle", true);
    if (self->isSendAllFood) self->Pay();
  });
}

void NPC_Guaicheng3_Dachu::Pay() {
  // Payment and its line come once.
  if (paid_) return;
  paid_ = true;
  if (auto* bi = inter_bi.Get()) {
    bi->Show(true);
    if (auto* rb = bi->Rigidbody2d.Get()) rb->SetGravityScale(0);
  }
  if (auto* d = SceneDubbingHelper::Ins()) d->TriggerCustomDialogue(kPayLine);
}

void NPC_Guaicheng3_Dachu::OnDestroyed() {
  subs_.clear();
  // With auto-kill off the sequence does not end by itself, and it moves this object's transform.
  if (seq) seq->Kill();
  RoleTalkBase::OnDestroyed();
}

// The talker's own fields are still read by hand (RoleTalkBase::ReadSettings, not overridden).
void NPC_Guaicheng3_Dachu::DeclareFields(yl::Fields& f) {
  f.Ref("inter_dropDachu", inter_dropDachu)
      .Ref("inter_bi", inter_bi)
      .Ref("npc_keren", npc_keren)
      .Refs("walkTrans", walkTrans)
      .Refs("transTip", transTip)
      .Ref("triggerZhaomu1", triggerZhaomu1)
      .Ref("audioSource", audioSource)
      .Value("movePos1Duration", movePos1Duration)
      .Value("movePos2Duration", movePos2Duration)
      .Value("movePos2Delay", movePos2Delay)
      .State("isBack", isBack)
      .State("kerenNeedFoodType", [this] { return std::string(FoodName(kerenNeedFoodType)); })
      .State("isSendAllFood", isSendAllFood)
      .State("cooking", cooking_)
      .State("served", served_)
      .State("paid", paid_)
      .State("open", [this] { return Open(); })
      .State("waiting", order.waiting)
      .State("tips", [this] {
        std::string out;
        for (auto& t : transTip)
          if (auto* tr = t.Get(); tr && tr->gameObject()->activeSelf())
            out += (out.empty() ? "" : " ") + tr->gameObject()->name();
        return out;
      });
}

// ---- AI_Guaicheng3_Fe ----

void AI_Guaicheng3_Fe::Start() { SetIsFireToRed(false); }

// Keeps the two targets opposite: inter_dropLu takes drops while the iron is cold,
// inter_drop_tiejiang while it is red.
void AI_Guaicheng3_Fe::SetIsFireToRed(bool red) {
  isFireToRed = red;
  if (auto* lu = inter_dropLu.Get()) lu->SetCanDrop(!red);
  if (auto* tj = inter_drop_tiejiang.Get()) tj->SetCanDrop(red);
}

void AI_Guaicheng3_Fe::SetFeToFire() {
  ++heatings_;
  // Heating again starts the whole cycle over. A cold_ timer left from the last time would
  // otherwise end the new red spell early.
  for (auto* t : {&red_, &cold_})
    if (*t) (*t)->Cancel();
  yl::Ref<AI_Guaicheng3_Fe> self(this);
  red_ = yl::AttachTimer(this, kHeatTime, [self] {
    if (!self) return;
    self->SetIsFireToRed(true);
    // A sprite without a texture was not set in the scene, so the current picture stays.
    if (auto* s = self->sr.Get(); s && self->feRed.texture) s->sprite = self->feRed;
    if (auto* fe = self->inter_fe.Get()) {
      yl::Tweens::Move(fe->transform(), kPopTo, kPopTime)->SetTarget(fe->transform());
      fe->Show(true);
    }
    if (auto* a = self->audioSource.Get()) a->Play();
    // Started only once the iron is red, so it cools kHeatTime + kRedTime after the heating began.
    self->cold_ = yl::AttachTimer(self.Get(), kRedTime, [self] {
      if (!self) return;
      self->SetIsFireToRed(false);
      if (auto* s = self->sr.Get(); s && self->feNormar.texture) s->sprite = self->feNormar;
    });
  });
}

void AI_Guaicheng3_Fe::DeclareFields(yl::Fields& f) {
  auto sprite = [](yl::Sprite& sp) {
    // The returned reader keeps a reference to the sprite, so it may only be given members, not
    // locals. The cast is there because ReadSpriteSetting wants a non-const reader and Custom
    // hands over a const one.
    return [&sp](const yl::SettingsReader& r, const char* key) { yl::ReadSpriteSetting(const_cast<yl::SettingsReader&>(r), key, sp); };
  };
  f.Ref("inter_fe", inter_fe)
      .Ref("inter_dropLu", inter_dropLu)
      .Ref("inter_drop_tiejiang", inter_drop_tiejiang)
      .Ref("audioSource", audioSource)
      .Ref("sr", sr)
      .Custom("feNormar", sprite(feNormar))
      .Custom("feRed", sprite(feRed))
      .Value("wait", wait)
      .State("isFireToRed", isFireToRed)
      .State("heatings", heatings_);
}

// ---- NPC_Guaicheng3_Shibing ----

void NPC_Guaicheng3_Shibing::OnStart() {
  RoleTalkBase::OnStart();
  RegisterFSM(StateType, true);
  yl::Ref<NPC_Guaicheng3_Shibing> self(this);
  if (auto* d = inter_Drop_Shibing.Get())
    dropSub_ = d->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
      if (!self) return;
      if (self->audioClipB)
        if (auto* a = AudioManager::Ins()) a->Play2DAudio(self->audioClipB);
      if (auto* o = self->shibingObstacle.Get()) o->SetActive(false);
      self->open_ = true;
    });
}

// "angry" once with his grumble, then back to "idle": the shared tap reaction.
void NPC_Guaicheng3_Shibing::AngryToIdle() {
  if (auto* tap = GetComponent<TapReaction>()) {
    // A refused tap is neither counted nor heard. The soldier's own sound plays only when the
    // reaction has no clips, so the two do not sound together.
    if (!tap->Tap()) return;
    ++angers_;
    if (tap->clips.empty())
      if (auto* a = audioAngry.Get()) a->Play();
  } else {
    LLog::LogError("怪城: 士兵身上没有 TapReaction");
  }
}

bool NPC_Guaicheng3_Shibing::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  // Handled here by name; other actions go on to the base, whose answer is returned.
  if (action == "AngryToIdle") {
    AngryToIdle();
    return true;
  }
  return RoleTalkBase::InvokeAction(action, args);
}

void NPC_Guaicheng3_Shibing::OnDestroyed() {
  dropSub_ = {};
  RoleTalkBase::OnDestroyed();
}

void NPC_Guaicheng3_Shibing::DeclareFields(yl::Fields& f) {
  f.Ref("inter_Drop_Shibing", inter_Drop_Shibing)
      .Ref("shibingObstacle", shibingObstacle)
      .Ref("audioAngry", audioAngry)
      .Asset("audioClipB", audioClipB, LoadClip)
      .State("wayOpen", open_)
      .State("angers", angers_);
}

YL_REGISTER_COMPONENT(NPC_Guaicheng3_Keren);
YL_REGISTER_COMPONENT(NPC_Guaicheng3_Dachu);
YL_REGISTER_COMPONENT(AI_Guaicheng3_Fe);
YL_REGISTER_COMPONENT(NPC_Guaicheng3_Shibing);
