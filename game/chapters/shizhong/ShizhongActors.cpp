/*
 * Drives a sealed door, a mirrored reflection and a shaken plaque, which work independently of one
 * another. The door's Start hides the marks and enters Cycle, a chain of timers that restarts
 * itself; successful drops arrive at MarkSolved, and the last one leads to OpenDoor and then
 * PlayInsideScene. The chain and the code that stops it share seqGen_, so a timer left over from a
 * stopped chain does nothing. The reflection is placed and tested again on each update, while the
 * plaque acts on tap events alone. Delayed callbacks test their Ref first, because the object may
 * be gone by the time they run.
 */
#include "game/chapters/shizhong/ShizhongActors.h"

#include <cmath>
#include <numbers>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/render/RenderTweens.h"
#include "game/audio/AudioManager.h"
#include "game/chapters/kit/TapReaction.h"
#include "game/chapters/shizhong/SceneManager_shizhong.h"
#include "game/chars/CharsManager.h"
#include "game/dialogue/SceneDubbingHelper.h"
#include "game/dialogue/SceneTipHelpers.h"
#include "game/fx/RendererGroups.h"
#include "game/ui/UI_Manager.h"
#include "game/world/Interactable_Object.h"
#include "game/world/JoyStickManager.h"
#include "game/world/MathGeometryUtility.h"
#include "game/world/SceneUniversalMgr.h"

namespace shizhong {
// Tries start itself first, then the following indices with wrap-around, so a sole live mark is
// returned again and again. With alive {true, false, false, true} and start 1 it tries 1, 2 and 3
// and returns 3.
int NextLiveMark(const std::vector<bool>& alive, int start) {
  const int n = int(alive.size());
  if (n == 0) return -1;
  // The remainder of a negative number is negative in C++, hence the added n: start -1 with four
  // marks gives -1 + 4 = 3. The empty list has to be ruled out before this line, which divides by
  // n.
  start = ((start % n) + n) % n;
  for (int k = 0; k < n; ++k) {
    int i = (start + k) % n;
    if (alive[size_t(i)]) return i;
  }
  return -1;
}
}  // namespace shizhong

namespace {
void PlayClip(const std::shared_ptr<yl::AudioClip>& c, float volume = 1) {
  if (c)
    if (auto* a = AudioManager::Ins()) a->Play2DAudio(c, {}, false, yl::Vec2{1, 1}, volume);
}
// Null when the current scene manager is of another type, so callers have to test the result.
SceneManager_shizhong* Chapter() { return dynamic_cast<SceneManager_shizhong*>(SceneManagerBase::Ins()); }
SceneUniversalMgr* Services() { return yl::FindObjectOfType<SceneUniversalMgr>(); }
// A swing about z that settles back where it started, on top of what the object already does.
yl::TweenPtr PunchRotationZ(yl::Transform* t, float degrees, float duration, int vibrato, float elasticity) {
  yl::Ref<yl::Transform> ref(t);
  // Holds the part of the angle this swing has added so far. Each step writes only the difference,
  // which keeps rotation coming from elsewhere and lets overlapping swings add up.
  auto applied = std::make_shared<float>(0.f);
  auto tw = yl::Tweens::Float(0, 1, duration, [ref, applied, degrees, vibrato, elasticity](float u) {
    if (!ref) return;
    // Vibrato counts half swings. With 5 degrees, vibrato 5 and elasticity 0.5, u = 0.1 gives 5 *
    // 1 * 0.9 = 4.5 degrees, and u = 0.3 gives 5 * -0.5 * 0.7 = -1.75. The factor 1 - u brings the
    // swing to zero at the end.
    float swing = std::sin(u * float(vibrato) * std::numbers::pi_v<float>);
    if (swing < 0) swing *= elasticity;
    float z = degrees * swing * (1 - u);
    yl::Vec3 e = ref->localEulerAngles();
    ref->SetLocalEulerAngles({e.x, e.y, e.z + z - *applied});
    *applied = z;
  });
  tw->SetEase(yl::Ease::Linear)->SetTarget(t);
  return tw;
}
}  // namespace

// ---- Door -------------------------------------------------------------------------------------

void AI_shizhong_Door::SetIndex(int v) { index_ = (v < 0 || v >= int(interDrop_Siji.size())) ? 0 : v; }

// A mark is dead once solved, even while its object is still fading out, and also when its slot is
// empty. A mark missing from the map counts as live.
bool AI_shizhong_Door::Alive(size_t i) const {
  if (i >= interDrop_Siji.size()) return false;
  auto* m = interDrop_Siji[i].Get();
  if (!m) return false;
  auto it = dictInterDropActive.find(m);
  return it == dictInterDropActive.end() || it->second;
}

// Counts map entries and not objects, so marks that were solved and destroyed still count. The
// keys are compared as pointers and not dereferenced here.
int AI_shizhong_Door::SolvedCount() const {
  int n = 0;
  for (auto& [m, live] : dictInterDropActive) n += live ? 0 : 1;
  return n;
}

void AI_shizhong_Door::Start() {
  // The skeleton's figure slots start transparent; slots the skeleton lacks are skipped.
  if (auto* sk = animaShuge.Get(); sk && sk->valid())
    if (auto* skel = sk->skeleton())
      for (const char* name : {"people", "arm", "hair1", "hair2", "head"})
        if (auto* slot = skel->FindSlot(name)) slot->color.a = 0;
  yl::Ref<AI_shizhong_Door> self(this);
  for (auto& r : interDrop_Siji) {
    auto* m = r.Get();
    if (!m) continue;
    // One entry per distinct mark; empty slots get none. The marks must be entered and hidden
    // before Cycle starts, since Cycle shows just one of them.
    dictInterDropActive[m] = true;
    m->gameObject()->SetActive(false);
    subs_.push_back(m->OnSuccessDropEvent.Listen([self](Interactable_DropObject* d, const std::string&) {
      if (self) self->MarkSolved(d);
    }));
  }
  // Only alpha goes to zero, so the glow keeps its tint for the fades in Cycle.
  if (auto* g = sr_fade.Get()) g->SetColor({g->Color().r, g->Color().g, g->Color().b, 0});
  looping_ = true;
  Cycle(++seqGen_);
}

// One round of the loop: the next live mark shows, its glow comes and goes, it hides again.
void AI_shizhong_Door::Cycle(int gen) {
  if (!looping_ || gen != seqGen_) return;
  std::vector<bool> alive;
  for (size_t i = 0; i < interDrop_Siji.size(); ++i) alive.push_back(Alive(i));
  int at = shizhong::NextLiveMark(alive, index_);
  if (at < 0) return;
  index_ = at;
  shown_ = at;
  if (auto* m = interDrop_Siji[size_t(at)].Get()) m->gameObject()->SetActive(true);
  yl::Ref<AI_shizhong_Door> self(this);
  auto hide = [self, gen] {
    // KillSequence raises seqGen_, so a timer started under an older number stops here instead of
    // running a second chain beside a new one.
    if (!self || gen != self->seqGen_) return;
    // A mark solved during its round is left alone here, because MarkSolved already fades and
    // destroys it.
    if (self->Alive(size_t(self->index_)))
      if (auto* m = self->interDrop_Siji[size_t(self->index_)].Get()) m->gameObject()->SetActive(false);
    self->shown_ = -1;
    // Steps past the mark just shown; after the last of four, 3 + 1 = 4 is out of range and
    // becomes 0. NextLiveMark then skips the solved ones.
    self->SetIndex(self->index_ + 1);
    self->Cycle(gen);
  };
  auto fadeOut = [self, gen, hide] {
    if (!self || gen != self->seqGen_) return;
    if (auto* g = self->sr_fade.Get())
      g->DoFade(0, kGlowOut)->SetEase(yl::Ease::Linear);
    yl::AttachTimer(self.Get(), kGlowOut, hide);
  };
  if (auto* g = sr_fade.Get()) g->DoFade(1, kGlowIn)->SetEase(yl::Ease::Linear);
  yl::AttachTimer(this, kGlowIn + kGlowHold, fadeOut);
}

// Pending timers are not cancelled but made harmless by the new number; the running glow fade is a
// tween and has to be killed separately.
void AI_shizhong_Door::KillSequence() {
  looping_ = false;
  ++seqGen_;
  if (auto* g = sr_fade.Get()) yl::Tweens::Kill(g);
}

void AI_shizhong_Door::MarkSolved(Interactable_DropObject* mark) {
  if (!mark) return;
  // Ignores unknown marks and repeated calls, so solved_ rises once per mark even if the list
  // names the same mark twice.
  auto it = dictInterDropActive.find(mark);
  if (it == dictInterDropActive.end() || !it->second) return;
  it->second = false;
  ++solved_;
  // The object lives on for kSolveFade while it fades, so it is closed to further drops at once.
  mark->SetCanDrop(false);
  yl::Ref<Interactable_DropObject> ref(mark);
  if (auto* sr = mark->GetComponent<yl::SpriteRenderer>()) {
    const auto& mat = sr->material();
    yl::RenderTweens::MaterialFloat(mat, "_DistortAmount", 2, kSolveFade);
    yl::RenderTweens::MaterialFloat(mat, "_Alpha", 0, kSolveFade);
  }
  yl::AttachTimer(this, kSolveFade, [ref] {
    if (ref) yl::Destroy(ref->gameObject());
  });
  // Compared with the map and not the list, so an empty slot in interDrop_Siji cannot keep the
  // door shut.
  if (SolvedCount() == int(dictInterDropActive.size())) {
    OpenDoor();
    KillSequence();
  }
}

void AI_shizhong_Door::OpenDoor() {
  // The door opens once; OpenDoor is public and may be called without the marks being solved.
  if (opened_) return;
  opened_ = true;
  if (auto* s = Services(); s && s->joyStickMgr) s->joyStickMgr->DisableInput();
  KillSequence();
  if (auto* g = sr_fade.Get()) g->DoFade(0, kGlowOut);
  yl::Ref<AI_shizhong_Door> self(this);
  if (auto* ch = Chapter()) {
    yl::Ref<SceneManager_shizhong> chRef(ch);
    ch->ChangeBGM(audioOpenDoorBgm, [self, chRef] {
      if (!self || !chRef || !self->audioOpenDoorBgm) return;
      // The opening music plays for its full length, then the base music returns. Both refs are
      // tested again because the door or the chapter may be gone after that wait.
      yl::AttachTimer(self.Get(), self->audioOpenDoorBgm->Length(), [self, chRef] {
        if (!self || !chRef) return;
        auto* src = chRef->bgmAudioSource.Get();
        // The chapter may have switched to its own bgm2 in the meantime, and a late return to the
        // base music would cut that off.
        if (src && chRef->bgm2 && src->clip() == chRef->bgm2) return;
        chRef->ChangeBGM(self->audioBaseBgm);
      });
    });
  }
  PlayClip(audioOpenDoor, 0.4f);
  auto* ring = sr_Doorhuan.Get();
  // Everything from here counts from the end of the ring's turn: the wings start at 0.5 seconds
  // and stand open at 0.5 + 1.5 = 2, while the inside scene already starts at 1.7, shortly before
  // OnWingsOpen is raised.
  auto afterTurn = [self] {
    if (!self) return;
    if (auto* g = self->sr_Doorhuan.Get()) {
      g->SetIncludeChild(true);
      g->DoFade(0, kRingFade);
    }
    if (auto* l = self->transDoorL.Get()) {
      // Only x is replaced, so each wing slides sideways at its own height and depth.
      yl::Vec3 p = l->localPosition();
      yl::Tweens::LocalMove(l, {kWingLeftX, p.y, p.z}, kWingMove)->SetDelay(kWingDelay)->SetTarget(l);
    }
    if (auto* r = self->transDoorR.Get()) {
      yl::Vec3 p = r->localPosition();
      yl::Tweens::LocalMove(r, {kWingRightX, p.y, p.z}, kWingMove)->SetDelay(kWingDelay)->SetTarget(r);
    }
    yl::AttachTimer(self.Get(), kWingDelay + kWingMove, [self] {
      if (self) self->OnWingsOpen.Invoke();
    });
    yl::AttachTimer(self.Get(), kSceneAfterTurn, [self] {
      if (self) self->PlayInsideScene();
    });
  };
  if (ring) {
    yl::Transform* t = ring->transform();
    yl::Vec3 e = t->localEulerAngles();
    // 720 degrees is two full turns, so the ring ends at the angle it began with. Without a ring
    // the wings start at once, so the door can still open.
    yl::Tweens::LocalRotate(t, {e.x, e.y, e.z + 720}, kRingTurn)
        ->SetEase(yl::Ease::InOutSine)
        ->SetTarget(t)
        ->OnComplete(afterTurn);
  } else {
    afterTurn();
  }
}

// Steps through nested timers: the figures fade, after 6.5 seconds the exit animation and the book
// come, 0.5 seconds later the panel and UI are switched back, and 1 second after that the dialogue
// starts, 8 seconds in all.
void AI_shizhong_Door::PlayInsideScene() {
  if (auto* s = Services(); s && s->charManager) s->charManager->ShowOrHidePanelWithFade(true);
  if (auto* ui = UI_Manager::Current()) ui->Hide();
  if (auto* go = animator_shuge.Get()) go->SetActive(true);
  for (auto* fig : {huqiu.Get(), lieyu.Get()}) {
    if (!fig) continue;
    yl::Ref<yl::SpriteRenderer> ref(fig);
    // Set to opaque first, so that the fade runs its whole range whatever alpha the figure had.
    fig->color.a = 1;
    yl::RenderTweens::Fade(fig, 0, kFiguresFade)->OnComplete([ref] {
      if (ref) ref->gameObject()->SetActive(false);
    });
  }
  yl::Ref<AI_shizhong_Door> self(this);
  yl::AttachTimer(this, kSceneLength, [self] {
    if (!self) return;
    if (auto* go = self->animator_shuge.Get())
      if (auto* a = go->GetComponent<yl::Animator>(); a && a->HasState("Exit")) a->Play("Exit");
    if (auto* book = self->inter_Book.Get()) book->Show(true);
    yl::AttachTimer(self.Get(), kBookAfterExit, [self] {
      if (!self) return;
      // Destroyed only after kBookAfterExit, which leaves the exit animation time to be seen.
      if (auto* go = self->animator_shuge.Get()) yl::Destroy(go);
      if (auto* s = Services(); s && s->charManager) s->charManager->ShowOrHidePanelWithFade(false);
      if (auto* ui = UI_Manager::Current()) ui->Show();
      if (auto* h = SceneHelpTipHelper::Ins()) h->AddHelpTip(kBookHelpTip, true);
      yl::AttachTimer(self.Get(), kDialogueAfterBook, [self] {
        if (!self) return;
        if (auto* d = yl::FindObjectOfType<SceneDubbingHelper>(true)) d->TriggerCustomDialogue(kBookDialogue);
        self->sceneDone_ = true;
      });
    });
  });
}

void AI_shizhong_Door::OnDestroy() {
  KillSequence();
  subs_.clear();
}

bool AI_shizhong_Door::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "SetIndex" && !args.empty()) {
    // The argument must be a number, since std::stoi throws on other text; a number outside the
    // list becomes 0.
    SetIndex(std::stoi(args[0]));
    return true;
  }
  return false;
}

void AI_shizhong_Door::DeclareFields(yl::Fields& f) {
  auto clip = yl::Audio::Clip;
  f.Refs("interDrop_Siji", interDrop_Siji)
      .Ref("inter_Book", inter_Book)
      .Ref("animator_shuge", animator_shuge)
      .Ref("sr_Doorhuan", sr_Doorhuan)
      .Ref("transDoorL", transDoorL)
      .Ref("transDoorR", transDoorR)
      .Ref("sr_fade", sr_fade)
      .Ref("huqiu", huqiu)
      .Ref("lieyu", lieyu)
      .Ref("animaShuge", animaShuge)
      .Asset("audioOpenDoor", audioOpenDoor, clip)
      .Asset("audioOpenDoorBgm", audioOpenDoorBgm, clip)
      .Asset("audioBaseBgm", audioBaseBgm, clip)
      .Asset("bgm2", bgm2, clip)
      .Custom("OnWingsOpen", [this](const yl::SettingsReader& r, const char* key) { OnWingsOpen.Read(r, key); })
      .State("index", index_)
      .State("looping", looping_)
      .State("opened", opened_)
      .State("shown", shown_)
      .State("sceneDone", sceneDone_)
      .State("solved", solved_);
}

// ---- Mirror -----------------------------------------------------------------------------------

bool AI_shizhong_MirrorLink::InMirror(yl::Vec2 reflection, yl::Vec2 centre) {
  // Equal radii turn the oval into a circle. Around a centre at (0, 0), a reflection at (2, 1) is
  // about 2.24 away and inside, one at (2, 2) is about 2.83 away and outside.
  return MathGeometryUtility::inOval(reflection, centre, kMirrorRadius, kMirrorRadius);
}

void AI_shizhong_MirrorLink::Start() {
  if (auto* sr = mirrorLinkTrans.Get()) mirror_inter = sr->GetComponent<Interactable_Object>();
  inter = GetComponent<Interactable_Object>();
  yl::Ref<AI_shizhong_MirrorLink> self(this);
  if (auto* me = inter.Get()) {
    // The listener numbers are kept for OnDestroy; -1 there means that nothing was registered.
    hideId_ = me->OnHide.AddListener([self](const std::vector<std::string>&) {
      if (!self) return;
      if (auto* sr = self->mirrorLinkTrans.Get()) sr->color = {0, 0, 0, 0};
      if (auto* m = self->mirror_inter.Get()) m->SetInteractAble(false);
    });
    showId_ = me->OnShow.AddListener([self](const std::vector<std::string>&) {
      if (!self) return;
      if (auto* sr = self->mirrorLinkTrans.Get()) sr->color = yl::Color::White();
      // Reachable for the moment even outside the circle; the next full update sets it by
      // position.
      if (auto* m = self->mirror_inter.Get()) m->SetInteractAble(true);
      if (auto* sr = self->mirrorLinkTrans.Get(); sr && sr->gameObject()->activeInHierarchy()) self->Follow();
    });
  }
  RegisterUpdate();
}

// The offset is added in world axes and does not turn with the object, while the rotation is
// copied unchanged.
void AI_shizhong_MirrorLink::Follow() {
  auto* sr = mirrorLinkTrans.Get();
  if (!sr) return;
  yl::Vec3 p = transform()->position();
  sr->transform()->SetPosition({p.x + offset.x, p.y + offset.y, p.z + offset.z});
  sr->transform()->SetEulerAngles(transform()->eulerAngles());
}

void AI_shizhong_MirrorLink::OnUpdate(float) {
  auto* sr = mirrorLinkTrans.Get();
  if (!isUpdate || !sr || !sr->gameObject()->activeInHierarchy()) return;
  // A real object taken into the strip leaves its reflection blank and out of reach.
  if (!gameObject()->activeInHierarchy()) return;
  Follow();
  yl::Vec3 p = sr->transform()->position();
  // Without a mirror transform the circle lies around the world origin.
  yl::Vec3 c = mirrorTrans ? mirrorTrans->position() : yl::Vec3{};
  isInCirle = InMirror({p.x, p.y}, {c.x, c.y});
  if (auto* m = mirror_inter.Get()) {
    // Called only when the state differs, not on every update.
    if (m->CanInteractable != isInCirle) m->SetInteractAble(isInCirle);
  }
  sr->sortingLayerName = isInCirle ? "SceneGo" : "Background";
  // One of the two events is raised on every update that gets this far, not just on crossing the
  // edge, so listeners must cope with repeated calls.
  if (isInCirle) InCirle.Invoke();
  else OutCirle.Invoke();
}

void AI_shizhong_MirrorLink::OnDestroy() {
  UnRegisterUpdate();
  if (auto* me = inter.Get()) {
    if (hideId_ >= 0) me->OnHide.RemoveListener(hideId_);
    if (showId_ >= 0) me->OnShow.RemoveListener(showId_);
  }
}

void AI_shizhong_MirrorLink::DeclareFields(yl::Fields& f) {
  // isInCirle is bound twice, as a setting under its own name and as state under inCircle.
  // mirror_inter and inter are absent because Start looks them up.
  f.Ref("mirrorLinkTrans", mirrorLinkTrans)
      .Ref("mirrorTrans", mirrorTrans)
      .Value("offset", offset)
      .Value("isInCirle", isInCirle)
      .Custom("InCirle", [this](const yl::SettingsReader& r, const char* key) { InCirle.Read(r, key); })
      .Custom("OutCirle", [this](const yl::SettingsReader& r, const char* key) { OutCirle.Read(r, key); })
      .Value("isUpdate", isUpdate)
      .State("inCircle", isInCirle);
}

// ---- Plaque -----------------------------------------------------------------------------------

void AI_shizhong_Paibian::Start() {
  // What hangs behind the plaque stays up there, out of reach, until the plaque is shaken.
  if (auto* tu = inter_Tu.Get()) tu->SetInteractAble(false);
  yl::Ref<AI_shizhong_Paibian> self(this);
  // Without a TapReaction on the same object the plaque does not react to taps.
  if (auto* tap = GetComponent<TapReaction>())
    tapSub_ = tap->OnTapEvent.Listen([self](int) {
      if (self) self->DoubleTapped();
    });
}

void AI_shizhong_Paibian::DoubleTapped() {
  // Counts and swings on every call, whether or not anything still hangs there. After three calls
  // shakes_ is 3, but the drop has happened once.
  ++shakes_;
  PunchRotationZ(transform(), kShakeAngle, kShakeTime, kShakeVibrato, kShakeElasticity);
  auto* tu = inter_Tu.Get();
  if (!tu) return;
  tu->SetInteractAble(true);
  tu->SetRigidbody(true);
  // Clearing the ref makes the drop a one-time step: later calls return at the test above, before
  // physics and the falling sound.
  inter_Tu = {};
  dropped_ = true;
  if (clipDown)
    if (auto* a = AudioManager::Ins()) a->Play2DAudio(clipDown, kDownDelay);
}

void AI_shizhong_Paibian::DeclareFields(yl::Fields& f) {
  auto clip = yl::Audio::Clip;
  f.Ref("inter_Tu", inter_Tu).Asset("clipDown", clipDown, clip).State("shakes", shakes_).State("dropped", dropped_);
}

YL_REGISTER_COMPONENT(AI_shizhong_Door);
YL_REGISTER_COMPONENT(AI_shizhong_MirrorLink);
YL_REGISTER_COMPONENT(AI_shizhong_Paibian);
