/*
 * Camera travel is the clock here: an update moves the sun by a scaled share of the camera's
 * horizontal step, turns the sun's x into a progress from 0 to 1, tints the sprites and the light
 * by it and raises an event with it. The mayflies listen and change stage only when the progress
 * falls in a different part of the day; the stage picks an adult's animation and whether it takes
 * drops, but only the size of a larva. The tree waits for the larva to be dropped on it, appears,
 * speaks, and clears the way when the talk ends.
 */
#include "game/chapters/fuyou/FuyouActors.h"

#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "game/core/GameManager.h"
#include "game/core/LLog.h"
#include "game/dialogue/SceneDubbingHelper.h"
#include "game/dialogue/SceneTipHelpers.h"
#include "game/world/Interactable_Object.h"
#include "game/world/TriggerEvent.h"

namespace {
// A gradient as [[t, colour], ...]; a malformed key is a load error.
void ReadGradient(const yl::SettingsReader& r, const char* key, yl::ColorGradient& g) {
  if (!r.Has(key)) return;
  const auto& raw = r.Raw(key);
  if (!raw.is_array()) {
    LLog::LogError(std::string("AI_Fuyou_Sun: ") + key + " 不是渐变");
    return;
  }
  // Cleared only once the setting is known to be an array, so an absent or wrongly typed one
  // leaves the gradient as it was.
  g.keys.clear();
  for (const auto& k : raw) {
    yl::Color c;
    // Colours are read by key, so the bare colour is wrapped in a one-key object. A malformed pair
    // gets null here and is turned away by the checks below before the reader is asked; the other
    // keys still load.
    nlohmann::json wrap = {{"c", k.is_array() && k.size() == 2 ? k[1] : nlohmann::json()}};
    yl::SettingsReader cr(wrap, r.Context());
    if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !cr.Read("c", c)) {
      LLog::LogError(std::string("AI_Fuyou_Sun: ") + key + " 的一个键写错了");
      continue;
    }
    g.keys.emplace_back(k[0].get<float>(), c);
  }
}
void ReadCurve(const yl::SettingsReader& r, const char* key, HermiteCurve& c) {
  if (r.Has(key) && !c.Read(r.Raw(key))) LLog::LogError(std::string("AI_Fuyou_Sun: ") + key + " 不是曲线");
}
}  // namespace

// ---- the sun ----

void AI_Fuyou_Sun::Start() {
  if (!trans) trans = transform();
  // With the default offsets the path is 54.28 - 6.56 = 47.72 long, so the sun moves 47.72 /
  // 62.58, about 0.76, for each unit the camera moves.
  moveLength = posXOffset.y - posXOffset.x;
  cameraRate = moveLength / FuyouDay::kCameraSpan;
  // Start from where the camera is now; otherwise the first update would take the camera's whole x
  // as one step and throw the sun off its place.
  if (auto* cam = cameraTrans.Get()) lastPosXCamera = cam->position().x;
  started_ = true;
  RegisterUpdate();
}

float AI_Fuyou_Sun::ProgressAt(float x) const {
  if (moveLength <= 0 || x < posXOffset.x || x > posXOffset.y) return -1;
  return (x - posXOffset.x) / moveLength;
}

void AI_Fuyou_Sun::OnUpdate(float) {
  yl::Transform* cam = cameraTrans.Get();
  yl::Transform* t = trans.Get();
  if (!started_ || !cam || !t) return;
  float camX = cam->position().x;
  float d = camX - lastPosXCamera;
  yl::Vec3 p = t->position();
  // The height follows the curve at where the sun was before this step.
  float y = moveYCurve.keys.empty() ? p.y : moveYCurve.Evaluate(p.x);
  // Moving by the camera's step, not to an absolute place, keeps the sun's own starting x and
  // takes it back when the camera turns back.
  t->SetPosition({p.x + d * cameraRate, y, p.z});
  lastPosXCamera = camX;
  float progress = ProgressAt(t->position().x);
  // Outside the path nothing is applied, so colours, light and listeners keep their last values.
  // Inside it the event is raised on each update, even with the camera still, so listeners must
  // filter repeats as OnDay does.
  if (progress >= 0) Apply(progress);
}

void AI_Fuyou_Sun::Apply(float t) {
  if (!sr_sunColor.empty()) {
    yl::Color c = sr_sunColor.Evaluate(t);
    if (auto* s = sr.Get()) s->color = c;
    if (auto* s = sr_Riyuan.Get()) s->color = c;
  }
  if (auto* l = sunLight.Get()) {
    if (!sunIntensity.keys.empty()) l->intensity = sunIntensity.Evaluate(t);
    if (!sunColor.empty()) l->color = sunColor.Evaluate(t);
  }
  // Stored before the event so that a listener calling LastProgress sees the value it is being
  // told.
  lastT_ = t;
  OnSunUpdateMoveEvent.Invoke(t);
}

void AI_Fuyou_Sun::DeclareFields(yl::Fields& f) {
  f.Ref("cameraTrans", cameraTrans)
      .Ref("sr", sr)
      .Ref("sr_Riyuan", sr_Riyuan)
      .Custom("moveYCurve", [this](const yl::SettingsReader& r, const char* k) { ReadCurve(r, k, moveYCurve); })
      .Custom("sr_sunColor", [this](const yl::SettingsReader& r, const char* k) { ReadGradient(r, k, sr_sunColor); })
      .Ref("sunLight", sunLight)
      .Custom("sunIntensity", [this](const yl::SettingsReader& r, const char* k) { ReadCurve(r, k, sunIntensity); })
      .Custom("sunColor", [this](const yl::SettingsReader& r, const char* k) { ReadGradient(r, k, sunColor); })
      .Value("IsPlayUpdate", IsPlayUpdate)
      .Ref("trans", trans)
      .Value("posXOffset", posXOffset)
      .Value("colorRateTime", colorRateTime)
      .State("t", lastT_)
      .State("x", [this] { return trans ? trans->position().x : transform()->position().x; })
      .State("moveLength", moveLength)
      .State("cameraRate", cameraRate);
}

// ---- a mayfly ----

void AI_Fuyou_fuyou::Awake() {
  if (!skelAnima) skelAnima = GetComponent<yl::SkeletonAnimation>();
  if (!inter_drop) inter_drop = GetComponent<Interactable_DropObject>();
}

void AI_Fuyou_fuyou::Start() {
  yl::Ref<AI_Fuyou_fuyou> self(this);
  if (auto* sun = ai_fuyou_sun.Get())
    subs_.push_back(sun->OnSunUpdateMoveEvent.Listen([self](float t) {
      if (self) self->OnDay(t);
    }));
  // Only an adult with isGong set reacts to the zones. Both are listened to for entering: the near
  // one mirrors it, the other turns it back.
  if (isGong && !isYouchong) {
    if (auto* z = triggerEventNear.Get())
      subs_.push_back(z->OnZoneEnterEvent.Listen([self](yl::Collider2D*) {
        if (self) self->Flicker(true);
      }));
    if (auto* z = triggerLeave.Get())
      subs_.push_back(z->OnZoneEnterEvent.Listen([self](yl::Collider2D*) {
        if (self) self->Flicker(false);
      }));
  }
  if (isYouchong) {
    // The larva keeps out of sight until the two adults become it.
    yl::AttachTimer(this, 0, [self] {
      if (!self) return;
      if (auto* o = self->GetComponent<Interactable_Object>()) {
        if (auto* g = o->srGroup.Get()) g->DoFade(0, kLarvaFade);
        o->SetInteractAble(false);
      }
    });
  }
}

// A larva returns before animation and drops are looked at. For an adult, evening closes the drop,
// so the merge must come by progress 0.66; if the camera goes back far enough for noon to return,
// the drop opens again.
void AI_Fuyou_fuyou::SetLiftType(LifeType s) {
  liftType = s;
  if (isYouchong) {
    if (float k = FuyouDay::LarvaScale(s); k > 0) transform()->SetLocalScale({k, k, k});
    return;
  }
  yl::SkeletonAnimation* sk = skelAnima.Get();
  bool ok = sk && sk->valid();
  Interactable_DropObject* drop = inter_drop.Get();
  switch (s) {
    case LifeType::Morning:
      if (ok) sk->SetAnimation(0, "idle", true);
      if (drop) drop->SetCanDrop(true);
      break;
    case LifeType::Noon:
      if (ok) sk->SetAnimation(0, "idle2", true);
      if (drop) drop->SetCanDrop(true);
      break;
    case LifeType::Evening:
      if (ok) sk->SetAnimation(0, "change2", false);
      if (drop) drop->SetCanDrop(false);
      break;
    default: break;
  }
}

void AI_Fuyou_fuyou::Flicker(bool mirrored) {
  yl::SkeletonAnimation* sk = skelAnima.Get();
  if (!sk) return;
  ++flickers_;
  yl::Ref<yl::SkeletonAnimation> ref(sk);
  // The turn is made at the lowest alpha, 0.3 s in, where it shows least; the whole flicker takes
  // 0.6 s. The skeleton may be gone by either callback, hence the checks on ref.
  GameUtility::FadeSkelMeshRenderer(sk, 1, kFlickerAlpha, kFlickerHalf, false)->OnComplete([ref, mirrored] {
    if (!ref) return;
    ref->SetFlipX(mirrored);
    GameUtility::FadeSkelMeshRenderer(ref.Get(), kFlickerAlpha, 1, kFlickerHalf, false)->OnComplete([ref, mirrored] {
      if (ref) ref->SetFlipX(mirrored);
    });
  });
}

void AI_Fuyou_fuyou::DeclareFields(yl::Fields& f) {
  f.Value("isGong", isGong)
      .Ref("triggerEventNear", triggerEventNear)
      .Ref("triggerLeave", triggerLeave)
      .Value("isYouchong", isYouchong)
      .Ref("inter_drop", inter_drop)
      .Ref("ai_fuyou_sun", ai_fuyou_sun)
      .Custom("liftType", [this](const yl::SettingsReader& r, const char* k) {
        int v = 0;
        if (r.Read(k, v)) liftType = LifeType(v);
      })
      .Ref("skelAnima", skelAnima)
      .State("stage", [this] { return int(liftType); })
      .State("flickers", flickers_)
      .State("open", [this] { return bool(inter_drop && inter_drop->canBeDrop); })
      .State("mirrored", [this] { return bool(skelAnima && skelAnima->FlipX()); })
      .State("scale", [this] { return transform()->localScale().x; });
}

// ---- the great tree ----

void AI_Fuyou_Dashu::OnStart() {
  RoleTalkBase::OnStart();
  RegisterFSM({"yin", "xian", "talk", "idle"}, true);
  yl::Ref<AI_Fuyou_Dashu> self(this);
  if (auto* drop = inter_tree.Get())
    dropSub_ = drop->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string& ch) {
      if (self) self->OnDropOnTree(ch);
    });
}

// The glyph is ignored: what counts is the world object being carried, which must be a mayfly with
// isYouchong set. woken_ lets the waking happen once, however often the larva is dropped again.
void AI_Fuyou_Dashu::OnDropOnTree(const std::string&) {
  Interactable_DropObject* drop = inter_tree.Get();
  CharHolder* holder = drop ? drop->CurrentDragInterGo() : nullptr;
  auto* obj = dynamic_cast<Interactable_Object*>(holder);
  auto* fly = obj ? obj->GetComponent<AI_Fuyou_fuyou>() : nullptr;
  if (fly && fly->isYouchong && !woken_) {
    woken_ = true;
    hidden_ = false;
    if (auto* help = SceneHelpTipHelper::Ins()) help->RemoveHelpTip(kLarvaHelpTip, true);
    yl::Ref<AI_Fuyou_Dashu> self(this);
    SetSkelAnimation("xian", false, [self] {
      if (!self) return;
      if (auto* d = SceneDubbingHelper::Ins()) d->TriggerCustomDialogue(kTreeDialogue);
      self->SetNewBaseState("idle");
    });
  }
  // Whatever it was, the world object may be taken again.
  if (obj) {
    yl::Ref<Interactable_Object> back(obj);
    yl::AttachTimer(this, kBackDelay, [back] {
      if (back) back->SetInteractAble(true);
    });
  }
}

void AI_Fuyou_Dashu::OnEndItemTalk(const std::string& eventMsg, int dialogId) {
  RoleTalkBase::OnEndItemTalk(eventMsg, dialogId);
  // Keyed to the message, not to the dialogue id, so any line that carries "Talk_End" counts.
  // hidden_ stops a second one from repeating the steps, and waking clears it.
  if (eventMsg != "Talk_End" || hidden_) return;
  hidden_ = true;
  UnRegisterFSM("yin", false);
  if (auto* w = wayBlock.Get()) w->SetActive(false);
}

void AI_Fuyou_Dashu::DeclareFields(yl::Fields& f) {
  f.Ref("inter_tree", inter_tree)
      .Ref("wayBlock", wayBlock)
      .State("woken", woken_)
      .State("hidden", hidden_)
      .State("state", currentState)
      .State("base", baseState);
}

YL_REGISTER_COMPONENT(AI_Fuyou_Sun);
YL_REGISTER_COMPONENT(AI_Fuyou_fuyou);
YL_REGISTER_COMPONENT(AI_Fuyou_Dashu);
