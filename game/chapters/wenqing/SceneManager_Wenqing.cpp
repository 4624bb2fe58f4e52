/*
 * Runs the night-to-day scene by turning events from props, glyph panel and dialogue into changes
 * of light, props and camera. Sun events go through ChangeTheme, which lets wenqing::StepTheme
 * decide the step, fades the look and tells listeners such as the owl and the bats. The falling
 * tree, the clearing fog and the closing pan each run once, guarded by their own flags.
 * OnInitLoadScene does the wiring, so the references from ReadSettings must be in place before it
 * runs.
 */
#include "game/chapters/wenqing/SceneManager_Wenqing.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "engine/render/RenderTweens.h"
#include "game/audio/MyAudioSource.h"
#include "game/chapters/wenqing/WenqingActors.h"
#include "game/chars/CharsManager.h"
#include "game/chars/CharsManager_Bottom.h"
#include "game/chars/SingleCharController.h"
#include "game/core/LLog.h"
#include "game/dialogue/SceneDubbingHelper.h"
#include "game/dialogue/SceneTipHelpers.h"
#include "game/handbook/UI_Handbook_Achievement.h"
#include "game/world/CameraFollow.h"
#include "game/world/Interactable_Object.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/SceneUniversalMgr.h"
#include "game/world/TriggerEvent.h"

namespace {
// Prefers the panel the scene manager already holds and searches the scene only as a fallback. The
// result can still be null, so callers test it.
CharsManager* Panel() {
  if (auto* s = SceneUniversalMgr::Ins())
    if (auto* c = s->charManager.Get()) return c;
  return yl::FindObjectOfType<CharsManager>(true);
}
}  // namespace

// Each prop is wired only if its reference is set, so a scene lacking one still starts. The
// handlers test their Ref when they run, as the manager may be gone by then.
void SceneManager_Wenqing::OnInitLoadScene() {
  if (!playerCtrl) playerCtrl = yl::Ref<PlayerCtrl>(Hero());
  SetOnCloneNewWordCantTranstion({"歌"});
  yl::Ref<SceneManager_Wenqing> self(this);

  if (auto* t = interDrop_tree.Get())
    subs_.push_back(t->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
      if (self) self->FellTree();
    }));
  if (auto* c = interDrop_Chui.Get())
    subs_.push_back(c->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
      if (self) self->ClearFog();
    }));
  for (auto& r : interable_Ris) {
    Interactable_Object* sun = r.Get();
    if (!sun) continue;
    subs_.push_back(sun->OnEndDragByUIEvent.Listen([self](Interactable_Object* o) {
      if (self) self->OnSunPutUp(o);
    }));
    subs_.push_back(sun->OnSuccessGetEvent.Listen([self](Interactable_Object* o) {
      if (self) self->OnSunTaken(o);
    }));
  }
  if (auto* z = trigger_backToTalk.Get())
    subs_.push_back(z->OnPlayerEnterEvent.Listen([self](yl::Collider2D*) {
      if (self) self->StartClosingPan();
    }));
  if (auto* panel = Panel())
    subs_.push_back(panel->OnCloneNewCharEvent.Listen([self](SingleCharController* g) {
      if (self) self->OnGlyph(g);
    }));
  // One dialogue line hands the scene over to the talk: the music stops and the singer breaks off.
  // The way back is not handled here but by NPC_Liezi, on a line of its own.
  if (auto* hero = playerCtrl.Get())
    subs_.push_back(hero->OnNewItemTalkEvent.Listen([self](const DialogItem::Role&, const DialogItem& item) {
      if (!self || item.ID != kTalkStartLine) return;
      if (auto* h = self->npc_Huqiu.Get()) h->StopPlaying();
      if (auto* l = self->npc_Liezi.Get()) l->StartTalk();
    }));
  // The scene opens at the look of its starting count.
  float g = std::clamp(float(int(colorCurve.Evaluate(sunCount * 0.1f))), 0.f, 255.f) / 255.f;
  // The curve value is on a 0 to 255 scale and cut to a whole number, so 127.9 becomes 127, or
  // about 0.498. It is set at once, without the fade of ApplyLook, and each sprite keeps its own
  // alpha.
  for (auto& r : sceneSps)
    if (auto* sp = r.Get()) sp->color = {g, g, g, sp->color.a};
  for (auto& r : meshRens)
    if (auto* m = r.Get()) m->material()->SetColor("_Color", {g, g, g, 1});
  // Both curves are read at a tenth of the count, so three suns sample them at 0.3.
  if (auto* l = light2D.Get()) l->intensity = lightCurve.Evaluate(sunCount * 0.1f);
  // No theme event goes out here, so listeners keep their own starting state until ChangeTheme
  // raises one.
  night_ = sunCount <= 0;
  // The raft waits under the fog.
  if (auto* fa = inter_fa.Get()) fa->SetInteractAble(false);
}

void SceneManager_Wenqing::OnGlyph(SingleCharController* glyph) {
  // However a star was made, it stands for the star in the sky.
  if (glyph && glyph->Name() == "星" && interable_Star)
    glyph->linkInterableGo = yl::Ref<CharHolder>(interable_Star.Get());
}

void SceneManager_Wenqing::OnSunPutUp(Interactable_Object* sun) {
  if (!sun) return;
  yl::Transform* t = sun->transform();
  // Ends an earlier climb first, so that two moves do not pull at the same transform.
  yl::Tweens::Kill(t);
  float distance = std::fabs(kSunY - t->position().y);
  if (distance > 0) yl::Tweens::MoveY(t, kSunY, distance / kSunSpeed)->SetEase(yl::Ease::Linear);
  ChangeTheme(true);
  if (auto* h = SceneHelpTipHelper::Ins()) h->RemoveHelpTip(kRiseTip, true);
}

// Stops a climb still under way, or the old tween would go on moving a sun that has just been
// taken.
void SceneManager_Wenqing::OnSunTaken(Interactable_Object* sun) {
  if (sun) yl::Tweens::Kill(sun->transform());
  ChangeTheme(false);
}

// The new count is stored and the fades are started before any event goes out, so a listener that
// reads sunCount sees the new value.
void SceneManager_Wenqing::ChangeTheme(bool brighter) {
  // Glyphs are counted by name in the bottom strip. With no panel or strip both counts stay 0, and
  // StepTheme works with that.
  int xing = 0, ri = 0;
  if (auto* panel = Panel())
    if (auto* strip = panel->charsMgr_Bottom.Get())
      for (const auto& n : strip->CharNames()) {
        if (n == "星") ++xing;
        else if (n == "日") ++ri;
      }
  auto grey = [this](float t) { return colorCurve.Evaluate(t); };
  auto light = [this](float t) { return lightCurve.Evaluate(t); };
  // The last argument is the length of the sun list, with unset references counted too.
  wenqing::ThemeStep s = wenqing::StepTheme(sunCount, brighter, grey, light, xing, ri, int(interable_Ris.size()));
  sunCount = s.sunCount;
  ApplyLook(s);
  if (s.hideStar) {
    if (auto* star = interable_Star.Get()) star->Hide(0.5f);
    // Hiding the star and daybreak are separate results, so listeners hear false only on steps
    // that StepTheme marks as day.
    if (s.day) {
      night_ = false;
      OnChangeSceneThemeEvent.Invoke(false);
    }
    if (s.reportSuns) Achievements::Report(wenqing::kSunsAchievement, 1);
  } else {
    LLog::Log(fmt::format("xingCount:{0} riCount:{1}", xing, ri));
    if (s.offerStar) OfferStar();
    // The event goes out on each step that lands here, even when it was night already, so
    // listeners must cope with a repeated true.
    night_ = true;
    OnChangeSceneThemeEvent.Invoke(true);
  }
}

// Fades the scene to the step's values over one second; a grey of 51 becomes 0.2. Running fades on
// sprites and light are killed first, so when steps follow each other quickly the newest one wins.
void SceneManager_Wenqing::ApplyLook(const wenqing::ThemeStep& s) {
  float g = s.grey / 255.f;
  yl::Color tint{g, g, g, 1};
  for (auto& r : sceneSps)
    if (auto* sp = r.Get()) {
      yl::Tweens::Kill(sp);
      yl::RenderTweens::ColorTo(sp, tint, 1)->SetEase(yl::Ease::Linear);
    }
  for (auto& r : meshRens)
    if (auto* m = r.Get()) yl::RenderTweens::MaterialColor(m->material(), "_Color", tint, 1)->SetEase(yl::Ease::Linear);
  if (auto* l = light2D.Get()) {
    yl::Tweens::Kill(l);
    yl::RenderTweens::LightIntensity(l, s.intensity, 1)->SetEase(yl::Ease::Linear);
  }
}

// The star is placed before it is shown, so it does not appear where it was last left.
void SceneManager_Wenqing::OfferStar() {
  Interactable_Object* star = interable_Star.Get();
  if (!star) return;
  star->transform()->SetPosition({kStarX, kStarY, 0});
  star->Show(true);
}

// The flag is set only once the tree is found, and from then on further drops do nothing.
// Collider, skeleton, sound and trunk are each optional.
void SceneManager_Wenqing::FellTree() {
  if (treeDown_) return;
  Interactable_DropObject* tree = interDrop_tree.Get();
  if (!tree) return;
  treeDown_ = true;
  // Switched off as the fall begins, not after the 3.5 s turn, so the box no longer collides while
  // the trunk is still moving.
  if (auto* box = tree->GetComponent<yl::BoxCollider2D>()) box->SetEnabled(false);
  if (auto* sk = tree->GetComponent<yl::SkeletonAnimation>(); sk && sk->valid()) {
    sk->SetAnimation(0, "down", false);
    // Slowed to go with the long fall: at 0.3 speed, one second of animation takes about 3.3 s.
    sk->SetTimeScale(0.3f);
  }
  if (auto* snd = tree->GetComponent<MyAudioSource>()) snd->Play();
  yl::Transform* t = tree->transform();
  if (t->childCount() > 0) {
    yl::Transform* trunk = t->GetChild(0);
    yl::Vec3 e = trunk->localEulerAngles();
    // A quarter turn about the backward axis: it falls to the right.
    yl::Tweens::LocalRotate(trunk, {e.x, e.y, e.z - 90}, 3.5f);
  }
}

// The raft is freed before the early returns below, so it becomes usable even in a scene without
// fog particles.
void SceneManager_Wenqing::ClearFog() {
  if (fogGone_) return;
  fogGone_ = true;
  if (auto* fa = inter_fa.Get()) {
    fa->SetInteractAble(true);
    // It drifts on the water by script, not by falling.
    if (auto* rb = fa->Rigidbody2d.Get()) rb->SetGravityScale(0);
  }
  yl::ParticleSystem* fog = fogParticleSystem.Get();
  if (!fog) return;
  auto& keys = fog->colorOverLifetime.keys;
  if (keys.size() < 3) {
    // A fog without a middle stretch in its gradient just fades as a whole.
    yl::Ref<yl::GameObject> go(fog->gameObject());
    yl::Ref<yl::ParticleSystem> ref(fog);
    float a0 = fog->startColor.a;
    yl::Tweens::Float(a0, 0, 2, [ref](float a) {
      if (auto* f = ref.Get()) f->startColor.a = a;
    })->SetEase(yl::Ease::Linear)->SetTarget(fog)->OnComplete([go] { yl::Destroy(go.Get()); });
    return;
  }
  yl::Ref<yl::ParticleSystem> ref(fog);
  // Keys 1 and 2 fade together, both starting from the alpha of key 1, while other keys are left
  // alone. From 0.6, both stand at 0.3 after one second.
  float a1 = keys[1].second.a;
  yl::Tweens::Float(a1, 0, 2, [ref](float a) {
    auto* f = ref.Get();
    // The system and its key count are checked again on each step, as either may have changed
    // since the tween began.
    if (!f || f->colorOverLifetime.keys.size() < 3) return;
    f->colorOverLifetime.keys[1].second.a = a;
    f->colorOverLifetime.keys[2].second.a = a;
  })->SetEase(yl::Ease::Linear)->SetTarget(fog)->OnComplete([ref] {
    if (auto* f = ref.Get()) yl::Destroy(f->gameObject());
  });
}

yl::Vec3 SceneManager_Wenqing::CameraLocal() const {
  auto* cf = cameraFollow.Get();
  return cf ? cf->transform()->localPosition() : yl::Vec3{};
}

// A single closing shot of about 6.5 s: 3 s out to kPanX, half a second there, 3 s back. panning_
// blocks a second start during the run and panDone_ after it. Without a camera nothing is started
// and the trigger stays on.
void SceneManager_Wenqing::StartClosingPan() {
  CameraFollow* cf = cameraFollow.Get();
  if (panning_ || panDone_ || !cf) return;
  panning_ = true;
  if (auto* z = trigger_backToTalk.Get()) z->gameObject()->SetActive(false);
  chapterfx::SetGlobalInput(false);
  // The return point is noted before the pan moves the camera. Following is switched off next, as
  // it would compete with the tween for x.
  camBackX_ = CameraLocal().x;
  cf->isFollow = false;
  if (auto* hero = playerCtrl.Get()) hero->ForceStop();
  yl::Transform* cam = cf->transform();
  yl::Ref<SceneManager_Wenqing> self(this);
  auto seq = yl::Tweens::NewSequence();
  seq->Append(yl::Tweens::To([cam] { return cam->localPosition().x; },
                             [cam](float x) {
                               // y and z are read afresh on each step, so the pan controls x
                               // alone.
                               yl::Vec3 p = cam->localPosition();
                               cam->SetLocalPosition({x, p.y, p.z});
                             },
                             kPanX, kPanTime));
  seq->AppendCallback([self] {
    if (!self) return;
    // The fades start when the camera arrives, at 3 s. The longest lasts 2.8 s and is over at 5.8
    // s, before the callback at 6.5 s switches both objects off.
    if (auto* h = self->npc_Huqiu.Get()) h->Hide();
    if (auto* l = self->npc_Liezi.Get()) l->Hide();
  });
  seq->AppendInterval(0.5f);
  float back = camBackX_;
  seq->Append(yl::Tweens::To([cam] { return cam->localPosition().x; },
                             [cam](float x) {
                               yl::Vec3 p = cam->localPosition();
                               cam->SetLocalPosition({x, p.y, p.z});
                             },
                             back, kPanTime));
  seq->AppendCallback([self] {
    if (!self) return;
    if (auto* h = self->npc_Huqiu.Get()) h->gameObject()->SetActive(false);
    if (auto* l = self->npc_Liezi.Get()) l->gameObject()->SetActive(false);
    // Gives back what the start took away: camera follow, input and the hero's movement. The
    // closing line is triggered last, when the pan is already marked as done.
    if (auto* c = self->cameraFollow.Get()) c->isFollow = true;
    chapterfx::SetGlobalInput(true);
    if (auto* hero = self->playerCtrl.Get()) hero->ResumeMove();
    self->panning_ = false;
    self->panDone_ = true;
    if (auto* d = SceneDubbingHelper::Ins()) d->TriggerCustomDialogue(kClosingLine);
  });
  seq->SetTarget(cam);
}

void SceneManager_Wenqing::ReadSettings(yl::SettingsReader& r) {
  SceneManagerBase::ReadSettings(r);
  r.ReadRef("cameraFollow", cameraFollow);
  r.ReadRef("npc_Huqiu", npc_Huqiu);
  r.ReadRef("npc_Liezi", npc_Liezi);
  r.ReadRef("trigger_backToTalk", trigger_backToTalk);
  r.ReadRefs("interable_Ris", interable_Ris);
  r.ReadRef("interable_Star", interable_Star);
  r.ReadRef("inter_fa", inter_fa);
  r.ReadRef("interDrop_tree", interDrop_tree);
  r.ReadRef("interDrop_Chui", interDrop_Chui);
  r.ReadRef("light2D", light2D);
  // A missing curve keeps its default without a message; only one that is present but cannot be
  // read is logged.
  if (r.Has("lightCurve") && !lightCurve.Read(r.Raw("lightCurve")))
    LLog::LogError("SceneManager_Wenqing: lightCurve 不是曲线");
  if (r.Has("colorCurve") && !colorCurve.Read(r.Raw("colorCurve")))
    LLog::LogError("SceneManager_Wenqing: colorCurve 不是曲线");
  r.ReadRefs("sceneSps", sceneSps);
  r.ReadRefs("meshRens", meshRens);
  r.ReadRef("fogParticleSystem", fogParticleSystem);
  // This is the starting count, from which OnInitLoadScene derives the opening look and night_.
  r.Read("sunCount", sunCount);
  r.ReadRef("playerCtrl", playerCtrl);
}

bool SceneManager_Wenqing::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  // "true" or "1" means a step brighter, any other text a step darker. Without an argument the
  // call goes on to the base.
  if (action == "ChangeTheme" && !args.empty()) ChangeTheme(args[0] == "true" || args[0] == "1");
  else if (action == "StartClosingPan") StartClosingPan();
  else return SceneManagerBase::InvokeAction(action, args);
  return true;
}

bool SceneManager_Wenqing::DriverGet(const std::string& name, std::string& out) const {
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  if (name == "sunCount") out = std::to_string(sunCount);
  else if (name == "night") out = b(night_);
  else if (name == "starShown") out = b(interable_Star && interable_Star->IsActive);
  else if (name == "treeDown") out = b(treeDown_);
  else if (name == "fogGone") out = b(fogGone_);
  else if (name == "panning") out = b(panning_);
  else if (name == "panDone") out = b(panDone_);
  else if (name == "lightIntensity") out = std::to_string(light2D ? light2D->intensity : 0.f);
  else return SceneManagerBase::DriverGet(name, out);
  return true;
}

YL_REGISTER_COMPONENT(SceneManager_Wenqing);
