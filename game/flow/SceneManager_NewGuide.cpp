/*
 * Runs the tutorial as one long coroutine, Sequence, which waits for a player's action or the end
 * of a dialogue line and then unlocks what the next step needs. OnInitLoadScene must come first:
 * it hides and locks the objects that later steps reveal, then starts the routine. TakeByLongPress
 * and OpenAndSplit are sub-steps awaited in between, and WhenShown delays changes to a strip slot
 * until its fade-in is over. A pointing hand is re-aimed in each LateUpdate at the target kept in
 * aim_. ToEndPosAndLoadNextScene stores the preference that makes Awake leave for stage selection
 * on a later visit.
 */
#include "game/flow/SceneManager_NewGuide.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTweens.h"
#include "game/audio/AudioManager.h"
#include "game/chars/CharContainer.h"
#include "game/chars/CharsManager.h"
#include "game/chars/CharsManager_Bottom.h"
#include "game/chars/CharsManager_Center.h"
#include "game/chars/SingleCharController.h"
#include "game/core/GameManager.h"
#include "game/core/LLog.h"
#include "game/dialogue/SceneDubbingHelper.h"
#include "game/dialogue/UI_Dialogue.h"
#include "game/flow/NewGuideHand.h"
#include "game/flow/NewGuide_MessageBox.h"
#include "game/save/GameDataManager.h"
#include "game/ui/UGUIExtension.h"
#include "game/ui/UI_Manager.h"
#include "game/world/Interactable_Object.h"
#include "game/world/JoyStickManager.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/SceneUniversalMgr.h"
#include "game/world/TriggerEvent.h"

namespace {
// Dialogue ids. The reading is started at 10001001 but counts as over when 10001002 ends, so the
// two must stay the first and last line of the same talk.
constexpr int kFirstReading = 10001001;
constexpr int kLastReadingLine = 10001002;
constexpr int kWriting = 10002001;
constexpr int kLookOutside = 10003001;

// Prefers the joystick held by the scene services and searches the scene when there are no
// services or they hold none. May return null.
JoyStickManager* Joystick() {
  if (auto* s = yl::FindObjectOfType<SceneUniversalMgr>())
    if (auto* j = s->joyStickMgr.Get()) return j;
  return yl::FindObjectOfType<JoyStickManager>(true);
}

void JoystickOff() {
  if (auto* j = Joystick()) j->DisableInput();
}

UI_Dialogue* Dialogue() {
  if (auto* ui = UI_Manager::Current())
    if (auto* d = ui->Dialogue<UI_Dialogue>()) return d;
  return yl::FindObjectOfType<UI_Dialogue>(true);
}

// Goes through the dubbing helper when the scene has one; otherwise the dialogue UI shows the line
// itself. With neither, nothing starts, and a step waiting for that line's end stays where it is.
void PlayCustomDialogue(int id) {
  if (auto* h = yl::FindObjectOfType<SceneDubbingHelper>(true)) h->TriggerCustomDialogue(id);
  else if (auto* d = Dialogue()) d->ShowDialogue(id);
}

// Returns null for a missing sprite, so a caller that chains further settings has to test the
// result first.
yl::TweenPtr FadeSprite(yl::SpriteRenderer* sr, float alpha, float duration) {
  if (!sr) return nullptr;
  return yl::RenderTweens::Fade(sr, alpha, duration)->SetEase(yl::Ease::Linear);
}

// Same contract as FadeSprite; the room's fade-in tests the result before it adds a delay.
yl::TweenPtr FadePuppet(yl::SkeletonAnimation* s, float alpha, float duration) {
  if (!s) return nullptr;
  return yl::AnimTweens::Fade(s, alpha, duration)->SetEase(yl::Ease::Linear);
}

// A step that cannot run without an object of the scene stops the tutorial there, and says so.
bool Present(const void* p, const char* what) {
  if (!p) LLog::LogError(std::string("新手引导: 场景缺少 ") + what);
  return p != nullptr;
}

// As soon as a slot has finished appearing, or is gone. Asked at every walk of the routines, so
// it is seen in the frame the fade-in ends, before the next frame's input.
class SlotShown : public yl::SignalAwait<SlotShown> {
 public:
  explicit SlotShown(CharContainer* slot) : slot_(slot) {}
  // Full alpha alone is not enough: a tween still running on the plane counts as not shown, so the
  // callback cannot be followed by a last write of that fade.
  static bool Shown(const CharContainer& s) {
    return s.cgPlane && s.cgPlane->alpha >= 1 && !yl::Tweens::IsTweening(s.cgPlane.Get());
  }
  // Nothing is registered for waking, since no event marks the end of the fade; the wait rests on
  // Poll alone.
  void Arm(yl::Waker) {}
  // A slot that is gone also ends the wait, otherwise the routine would hang on it. The caller
  // therefore has to test the slot again afterwards.
  bool Poll(yl::WaitPhase) const { return !slot_ || Shown(*slot_); }
  void Disarm() {}
  void Take() {}

 private:
  yl::Ref<CharContainer> slot_;
};
}  // namespace

// The value 1 is written by ToEndPosAndLoadNextScene; a missing key reads as 0 and means the
// tutorial is still to be played.
bool SceneManager_NewGuide::TutorialDone() const { return yl::Prefs::GetInt(kNewPlayer, 0) == 1; }

bool SceneManager_NewGuide::MobileMessages() const { return !uiutil::IsDesktop(); }

// With the tutorial done, this returns before AwakeBase, so the script does not become the scene's
// instance and IsOpening stays false while stage selection loads.
void SceneManager_NewGuide::Awake() {
  if (TutorialDone()) {
    skipped_ = true;
    // Lifts a negative playingStage to 0 and leaves higher values alone: -1 becomes 0, 3 stays 3.
    if (auto* dm = yl::FindObjectOfType<GameDataManager>(true))
      if (dm->GameData.playingStage < 0) dm->GameData.playingStage = 0;
    if (auto* gm = yl::FindObjectOfType<GameManager>(true)) gm->LoadScene(kStageSelectScene);
    else GameUtility::LoadScene(kStageSelectScene);
    return;
  }
  AwakeBase();
  // A player who has not finished the tutorial has no chapter open yet: the way back leads to
  // the title, whose start button brings him here again.
  if (auto* ui = UI_Manager::Current()) ui->SetBackDestination("返回标题", "是否返回标题界面?");
}

// Uses QuitToScene because that way out records no progress, so leaving halfway does not count as
// finishing.
void SceneManager_NewGuide::QuitCurrentScene() { QuitToScene(kTitleScene); }

void SceneManager_NewGuide::ShowMsg(const std::string& msg) {
  if (auto* m = msgbox.Get()) m->ShowMsg(msg, false, 1);
}

void SceneManager_NewGuide::HideMsg() {
  if (auto* m = msgbox.Get()) m->Hide(0);
}

void SceneManager_NewGuide::PlaySound(const std::shared_ptr<yl::AudioClip>& clip) {
  if (!clip) return;
  if (auto* a = yl::FindObjectOfType<AudioManager>(true)) a->Play2DAudio(clip);
}

// Body and collider are switched together. They go off in OnStartSkipFrame and come back on in
// step 13, just before the walking puppet fades in.
void SceneManager_NewGuide::SetHeroBody(bool on) {
  PlayerCtrl* hero = Hero();
  if (!hero) return;
  if (auto* rb = hero->rigidbody2d.Get()) rb->SetSimulated(on);
  if (auto* c = hero->collider2d.Get()) c->SetEnabled(on);
}

// Looks the glyph up afresh in the strip on each call. Null means no manager, no strip or no such
// glyph, and WhenShown accepts that null.
CharContainer* SceneManager_NewGuide::Slot(const std::string& charStr) const {
  CharsManager* cm = charsManager.Get();
  if (!cm || !cm->charsMgr_Bottom) return nullptr;
  return cm->charsMgr_Bottom->GetCharInList(charStr);
}

// Runs `then` on the slot once it has fully appeared, at once if it already has. A slot has at
// most one pending wait: a newer call replaces the older one, so a lock still waiting from
// OpenAndSplit cannot land after step 10 has unlocked the same slot.
void SceneManager_NewGuide::WhenShown(CharContainer* slot, void (*then)(CharContainer*)) {
  if (!slot) return;
  // Drops the waits of this slot and of slots that are gone, and keeps those of other live slots.
  // Only a live slot's routine needs stopping; for a vanished one SlotShown ends the wait and
  // AfterShown skips the callback.
  std::erase_if(slotWaits_, [slot](const SlotWait& w) {
    if (w.slot && w.slot != slot) return false;
    if (w.slot) yl::StopRoutine(w.routine);
    return true;
  });
  if (SlotShown::Shown(*slot)) {
    then(slot);
    return;
  }
  // The reference, not the raw pointer, goes into the routine, because the slot may be destroyed
  // before its fade ends.
  slotWaits_.push_back({yl::Ref<CharContainer>(slot), yl::StartRoutine(this, AfterShown(yl::Ref<CharContainer>(slot), then))});
}

yl::Routine SceneManager_NewGuide::AfterShown(yl::Ref<CharContainer> slot, void (*then)(CharContainer*)) {
  co_await SlotShown(slot.Get());
  if (slot) then(slot.Get());
}

// Shows the hand with the clip `state`. With `pointAt` alone it presses there, with `towards` it
// travels from one to the other, and with `stroke` it follows a cutting stroke across `pointAt`.
void SceneManager_NewGuide::PlayHandAnimation(const std::string& state, yl::Transform* pointAt, yl::Transform* towards,
                                              bool stroke) {
  yl::Image* img = img_hand.Get();
  // An earlier fade must stop first, or a hide still running would pull the alpha to 0 while this
  // one raises it to 1.
  if (handFade_) handFade_->Kill();
  if (img) {
    yl::Ref<yl::Image> ref(img);
    handFade_ = yl::Tweens::To([ref] { return ref ? ref->color.a : 0.f; },
                               [ref](float a) {
                                 if (ref) ref->color.a = a;
                               },
                               1, 0.3f);
    handFade_->SetTarget(img);
  }
  // Clearing the aim keeps a clip without a target, such as "tip_tap", from following the object
  // of the previous step.
  aim_ = {};
  if (pointAt) aim_.from = yl::Ref<yl::GameObject>(pointAt->gameObject());
  if (towards) aim_.to = yl::Ref<yl::GameObject>(towards->gameObject());
  aim_.stroke = stroke;
  // The scene's hand spots fill the gaps: the first entry for this state supplies the target when
  // the caller gave none, and its offset applies in either case.
  for (const HandSpot& s : handSpots)
    if (s.state == state) {
      if (!aim_.from && s.target) aim_.from = s.target;
      aim_.offset = s.offset;
      break;
    }
  if (auto* a = animator_hand.Get()) a->Play(state);
  PlaceHand();
}

// Runs late in the frame so that the animator has already written the hand's position, which
// PlaceHand reads as a share of the way.
void SceneManager_NewGuide::LateUpdate() { PlaceHand(); }

// Puts the anchor at the start of the way, then moves the hand along it. Recomputing from screen
// rectangles each frame keeps the hand on a target that moves.
void SceneManager_NewGuide::PlaceHand() {
  yl::RectTransform* anchor = handAnchor.Get();
  yl::RectTransform* layer = anchor ? anchor->ParentRect() : nullptr;
  yl::Rect from{}, to{};
  // Without a layer, a target or its screen rectangle, the hand stays where it was last placed.
  if (!layer || !aim_.from || !newguide::ScreenRectOf(aim_.from.Get(), from)) return;
  bool travels = aim_.stroke || (aim_.to && newguide::ScreenRectOf(aim_.to.Get(), to));
  // Start and end coincide by default, which gives a press on one point; the branches below
  // replace this when the hand has a way to go.
  newguide::Way way{newguide::PressPoint(from), newguide::PressPoint(from)};
  if (aim_.stroke) way = newguide::StrokeWay(from);
  else if (travels) way = newguide::DropWay(from, to);
  yl::Vec2 start{}, end{};
  if (!layer->ScreenPointToLocal(way.from, start) || !layer->ScreenPointToLocal(way.to, end)) return;
  anchor->SetAnchoredPosition(start + aim_.offset);
  // A plain press leaves the hand's local position to the clip; only a travelling hand has it
  // rewritten.
  if (!travels || !img_hand) return;
  // The clip has just put the hand at its share of the way (x from 0 to 1); turned into the way
  // itself, in the anchor's own turned frame.
  yl::Transform* hand = img_hand->transform();
  // The clip has to write x again before each pass, because the line at the end replaces the share
  // with a distance.
  yl::Vec3 lp = hand->localPosition();
  float share = lp.x;
  float turn = anchor->transform()->localEulerAngles().z * 3.14159265f / 180.f;
  // For a way from (0, 0) to (200, -100), a share of 0.5 gives the displacement (100, -50).
  yl::Vec2 d = (end - start) * share;
  float c = std::cos(turn), s = std::sin(turn);
  // Turns the displacement back by the anchor's angle, as local positions are measured in its
  // rotated frame. With a turn of 90 degrees, (100, 0) becomes (0, -100), which the anchor's
  // rotation carries back to (100, 0).
  hand->SetLocalPosition({d.x * c + d.y * s, -d.x * s + d.y * c, lp.z});
}

// Fades the hand out in 0.2 s and switches to the "null" clip only then, so the current clip plays
// on while it is still visible. The aim is kept, so the fading hand goes on following its target.
void SceneManager_NewGuide::HideHandAnimation() {
  yl::Image* img = img_hand.Get();
  if (handFade_) handFade_->Kill();
  handFade_.reset();
  yl::Ref<yl::Animator> anim(animator_hand.Get());
  if (!img) {
    if (anim) anim->Play("null");
    return;
  }
  yl::Ref<yl::Image> ref(img);
  handFade_ = yl::Tweens::To([ref] { return ref ? ref->color.a : 0.f; },
                             [ref](float a) {
                               if (ref) ref->color.a = a;
                             },
                             0, 0.2f);
  handFade_->SetTarget(img)->OnComplete([anim] {
    if (anim) anim->Play("null");
  });
}

// Sets the scene to its state before step 1. Whatever is hidden or disabled here is brought back
// by a particular step of Sequence, so an object added here needs its counterpart there.
void SceneManager_NewGuide::OnInitLoadScene() {
  if (!charsManager)
    if (auto* s = yl::FindObjectOfType<SceneUniversalMgr>()) charsManager = s->charManager;
  SetOnCloneNewWordCantTranstion({"笋", "毡"});

  for (auto& sr : srShow)
    if (sr) sr->color = {1, 1, 1, 0};
  for (auto& sk : skelMrShow) FadePuppet(sk.Get(), 0, 0.1f);

  PlayerCtrl* hero = Hero();
  // Stays set through the seated part; step 14 clears it when walking is taught.
  if (hero) hero->IsForceMove = true;
  JoystickOff();
  FadePuppet(liaomuWalk.Get(), 0, 0.001f);

  if (auto* img = img_hand.Get()) img->color.a = 0;
  if (auto* m = msgbox.Get()) m->HideImmediate();
  // Kept inactive until step 14, so that the hero cannot set it off before Sequence is waiting for
  // it.
  if (auto* t = triggerEventWalk.Get()) t->gameObject()->SetActive(false);
  if (auto* b = goButter.Get()) b->SetActive(false);
  if (auto* l = goLeaf.Get()) l->SetActive(false);
  if (auto* sr = sr_tipBi.Get()) sr->color.a = 0;
  if (auto* sr = SR_bi.Get()) sr->color.a = 0;
  // Each is enabled by TakeByLongPress when its turn comes, which fixes the order 笋, then 毡.
  for (auto* o : {inter_sun.Get(), inter_zhan.Get()})
    if (o) o->CanInteractable = false;

  yl::StartRoutine(this, Sequence());
}

void SceneManager_NewGuide::OnStartSkipFrame() { SetHeroBody(false); }

void SceneManager_NewGuide::OnEndCutscenes() {
  // The in-scene UI stays hidden for the whole tutorial.
  chapterfx::SetGlobalInput(true);
}

// A visit already on its way out returns before the mark is set, so the back button cannot
// complete the tutorial. The preference is saved at once, and TutorialDone reads it on the next
// visit.
void SceneManager_NewGuide::ToEndPosAndLoadNextScene() {
  if (IsQuitting()) return;
  SceneManagerBase::ToEndPosAndLoadNextScene();
  yl::Prefs::SetInt(kNewPlayer, 1);
  yl::Prefs::Save();
}

yl::Routine SceneManager_NewGuide::Sequence() {
  // Held as a reference and tested again after long waits, since the hero may be gone by the time
  // a wait ends.
  yl::Ref<PlayerCtrl> hero(Hero());
  CharsManager* cm = charsManager.Get();
  if (!Present(hero.Get(), "the hero") || !Present(inter_zhuo.Get(), "inter_zhuo") || !Present(cm, "charsManager") ||
      !Present(cm->charsMgr_Bottom.Get(), "the strip") || !Present(cm->charsMgr_Center.Get(), "the centre"))
    co_return;
  CharsManager_Bottom* strip = cm->charsMgr_Bottom.Get();
  CharsManager_Center* centre = cm->charsMgr_Center.Get();
  // Builds a filter that lets a wait pass on one dialogue id alone: lineEnds(10001002) ignores the
  // end of 10001001. The id is captured by value because the filter outlives this call.
  auto lineEnds = [](int id) {
    return [id](const std::string&, int item) { return item == id; };
  };

  // 1. The picture of the desk shrinks into the strip and becomes a glyph that can be dragged
  // but not opened.
  step_ = 1;
  co_await DeskPictureShrinks();
  if (auto* rz = rect_zhuo.Get()) rz->gameObject()->SetActive(false);
  // Cloned only after the picture has faded out, so the glyph seems to grow out of it. Without the
  // glyph there is nothing to drag, and the tutorial stops here.
  SingleCharController* glyph = cm->CloneNewChar("桌", inter_zhuo.Get());
  if (!glyph) {
    LLog::LogError("新手引导: 没有得到【桌】");
    co_return;
  }
  if (yl::Ref<CharContainer> slot(glyph->charContainer.Get()); slot) {
    co_await SlotShown(slot.Get());
    if (slot) {
      slot->SetCanClick(false);
      PlayHandAnimation("tip_桌", slot->transform(), zhuoArea ? zhuoArea->transform() : nullptr);
    }
  }

  // 2. The desk is dropped on its place and the room comes into view.
  co_await yl::Next(inter_zhuo->OnDragByUIHasAreaEvent);
  step_ = 2;
  if (auto* desk = inter_zhuo.Get()) desk->CanInteractable = false;
  if (auto* area = zhuoArea.Get()) area->SetActive(false);
  PlaySound(audioDesk);
  if (auto* w = windLoopAudiosource.Get()) {
    w->SetLoop(true);
    w->Play();
  }
  HideHandAnimation();
  for (auto& sr : srShow) FadeSprite(sr.Get(), 1, 1.3f);
  for (auto& sk : skelMrShow)
    if (auto t = FadePuppet(sk.Get(), 1, 1.6f)) t->SetDelay(0.5f);
  // The puppets need 0.5 + 1.6 = 2.1 s, so the leaf and the book start while they are still in the
  // last 0.5 s of their fade.
  co_await yl::Seconds(1.6f);
  if (auto* l = goLeaf.Get()) l->SetActive(true);

  // 3. The book drops onto the desk and startles the hero, who reads it aloud.
  step_ = 3;
  if (yl::SkeletonAnimation* book = skelBook.Get())
    co_await yl::Done(yl::Tweens::MoveY(book->transform(), -3.486f, 1.2f)->SetEase(yl::Ease::InQuart));
  PlaySound(audioBookDown);
  if (auto* w = liaomuWrite.Get()) {
    w->sortingOrder = 3;
    w->SetAnimation(0, "shock", false);
  }
  // The pages turn at double speed for 1.7 s, then "fandong" gets 0.6 s before the book fades. The
  // speed of 2 lasts until step 4 sets 0.6.
  if (auto* b = skelBook.Get()) {
    b->SetAnimation(0, "fanshu", true);
    b->SetTimeScale(2);
  }
  co_await yl::Seconds(1.7f);
  if (auto* b = skelBook.Get()) b->SetAnimation(0, "fandong", false);
  co_await yl::Seconds(0.6f);
  FadePuppet(skelBook.Get(), 0, 0.1f);
  if (auto* w = liaomuWrite.Get()) w->SetAnimation(0, "fanshu", true);
  if (auto* d = Dialogue()) d->ShowDialogue(kFirstReading);

  // 4. The reading is over: the brush is wanted.
  if (!hero) co_return;
  // ShowDialogue only starts the reading; this holds the routine until its last line has ended.
  co_await yl::Next(hero->OnEndItemTalkEvent, lineEnds(kLastReadingLine));
  step_ = 4;
  if (auto* w = liaomuWrite.Get()) w->SetAnimation(0, "idle", true);
  if (auto* b = skelBook.Get()) {
    FadePuppet(b, 1, 0.1f);
    b->SetAnimation(0, "fandong", true);
    b->SetTimeScale(0.6f);
  }
  FadeSprite(sr_tipBi.Get(), 1, 0.3f);
  // The joystick is switched off once more shortly after the talk, then 0.25 s follow: together
  // 0.3 s, the length of the brush hint's fade.
  co_await yl::Seconds(0.05f);
  JoystickOff();
  co_await yl::Seconds(0.25f);

  // 5. and 6. Long presses take 笋 and 毡.
  step_ = 5;
  if (!Present(inter_sun.Get(), "inter_sun")) co_return;
  co_await TakeByLongPress(inter_sun.Get(), "笋", "长按竹笋，获取【笋】字", "tip_sun");
  step_ = 6;
  if (!Present(inter_zhan.Get(), "inter_zhan")) co_return;
  co_await TakeByLongPress(inter_zhan.Get(), "毡", "长按毛毡，获取【毡】字", "tip_zhan");

  // 7. to 9. Each is opened and split with a stroke; the centre stays open meanwhile.
  step_ = 7;
  co_await OpenAndSplit("笋", "tip_clicksun", 8, 0.82f, 0.5f);
  // The step is 8 after the first split. Setting 9 here and passing 9 below means the second split
  // leaves the number unchanged.
  step_ = 9;
  co_await OpenAndSplit("毡", "tip_clickzhan", 9, 1.0f, 0.8f);

  // 10. 毛 is opened and the bamboo radical dropped on it.
  step_ = 10;
  ShowMsg("点击【毛】，打开文字拆组界面");
  CharContainer* mao = Slot("毛");
  PlayHandAnimation("tip_clickmao", mao ? mao->transform() : nullptr);
  // OpenAndSplit left the components inert. This waits for the fade-in if necessary and takes the
  // place of a lock still pending on 毛.
  WhenShown(mao, [](CharContainer* s) {
    s->SetInteractable(true);
    s->SetCanClick(true);
  });
  co_await yl::Next(strip->OnClickToCenterEvent, [](SingleCharController* g) { return g && g->Name() == "毛"; });
  co_await yl::Seconds(0.3f);
  CharContainer* radical = Slot("⺮");
  // The radical may be dragged but not clicked, so a tap cannot open it in place of 毛.
  if (radical) {
    radical->SetInteractable(true);
    radical->SetCanClick(false);
  }
  ShowMsg("将【竹字头】拖拽到【毛】字上，进行组合");
  PlayHandAnimation("tip_dragbi", radical ? radical->transform() : nullptr,
                    centre->charImg ? centre->charImg->transform() : nullptr);

  // 11. They fuse into 笔; only now may the centre be closed.
  co_await yl::Next(centre->OnDropFuse);
  step_ = 11;
  // Keeps the new 笔 from being split again, since the next steps need it whole.
  centre->SetCanCutChar(false);
  co_await yl::Seconds(0.3f);
  ShowMsg("点击空白处关闭拆组字界面");
  PlayHandAnimation("tip_tap");
  centre->SetCanClickToHide(true);

  // 12. Closing puts 笔 back into the strip, and it is given to the hero.
  co_await yl::Next(centre->OnClickToHideChar);
  step_ = 12;
  HideHandAnimation();
  HideMsg();
  co_await yl::Seconds(0.6f);
  // Looked up only now, 0.6 s after closing, because the glyph has to be back in the strip to be
  // found. It can be dragged but not opened.
  CharContainer* bi = Slot("笔");
  if (bi) {
    bi->SetInteractable(true);
    bi->SetCanClick(false);
  }
  ShowMsg("现在，把【笔】给他吧");
  PlayHandAnimation("tip_dragtoliaomu", bi ? bi->transform() : nullptr,
                    inter_liaomu ? inter_liaomu->transform() : nullptr);
  if (!Present(inter_liaomu.Get(), "inter_liaomu")) co_return;
  // Another word dropped on him does not end the wait; only 笔 does.
  co_await yl::Next(inter_liaomu->OnSuccessDropEvent,
                    [](Interactable_DropObject*, const std::string& word) { return word == "笔"; });
  step_ = 13;
  FadePuppet(skelBook.Get(), 0, 0.1f);
  FadeSprite(sr_tipBi.Get(), 0, 0.3f);
  HideMsg();
  HideHandAnimation();
  PlayCustomDialogue(kWriting);
  if (auto* w = liaomuWrite.Get()) {
    w->SetAnimation(0, "xie", true);
    w->SetTimeScale(0.25f);
  }

  // 13. The hero writes, the butterfly comes, and he stands up.
  if (!hero) co_return;
  co_await yl::Next(hero->OnEndItemTalkEvent, lineEnds(kWriting));
  if (auto* w = liaomuWrite.Get()) w->SetTimeScale(0.6f);
  co_await yl::Seconds(0.05f);
  JoystickOff();
  co_await yl::Seconds(1.95f);
  if (auto* b = goButter.Get()) b->SetActive(true);
  co_await yl::Seconds(0.9f);
  // The body must be back before control is handed over in step 14, as walking and the trigger
  // zones depend on it.
  SetHeroBody(true);
  FadePuppet(liaomuWrite.Get(), 0, 0.2f);
  FadePuppet(liaomuWalk.Get(), 1, 0.2f);
  FadePuppet(skelBook.Get(), 1, 0.5f);
  FadeSprite(SR_bi.Get(), 1, 0.5f);
  PlayCustomDialogue(kLookOutside);

  // 14. Walking, by joystick on a phone and by keys elsewhere.
  if (!hero) co_return;
  co_await yl::Next(hero->OnEndItemTalkEvent, lineEnds(kLookOutside));
  step_ = 14;
  // Releases the hold set in OnInitLoadScene. On a phone the joystick, switched off until now, is
  // enabled as well.
  if (hero) hero->IsForceMove = false;
  if (MobileMessages()) {
    PlayHandAnimation("tip_walk");
    if (auto* j = Joystick()) j->isInteractable = true;
    ShowMsg("手指左右滑动，控制辽沐行走");
  } else {
    ShowMsg("使用键盘 [A] [D] 控制行走");
  }
  TriggerEvent* walk = triggerEventWalk.Get();
  if (!Present(walk, "triggerEventWalk")) co_return;
  walk->gameObject()->SetActive(true);
  co_await yl::Next(walk->OnPlayerEnterEvent);
  step_ = 15;
  HideMsg();
  HideHandAnimation();
  // 15. The end trigger of the chapter base finishes the tutorial (ToEndPosAndLoadNextScene).
}

// The "桌" picture fades in, then moves down into the strip, shrinking and fading out.
yl::Routine SceneManager_NewGuide::DeskPictureShrinks() {
  yl::RectTransform* rt = rect_zhuo.Get();
  yl::CanvasGroup* cg = rt ? rt->gameObject()->GetComponent<yl::CanvasGroup>() : nullptr;
  if (!rt || !cg) co_return;
  cg->alpha = 0;
  co_await yl::Done(UGUIExtension::FadeAlpha(cg, 1, 1.6f)->SetDelay(0.4f)->SetEase(yl::Ease::Linear));
  // The picture may have been destroyed during the fade-in, so it is tested before its fields are
  // read.
  if (!rect_zhuo) co_return;
  yl::Ref<yl::RectTransform> r(rt);
  yl::Vec2 pos = rt->anchoredPosition;
  // Only y changes; x stays as laid out. Move, resize and fade all last 1.2 s, so awaiting the
  // fade alone covers the three, and a change to one duration must be made to all.
  yl::Tweens::To([r] { return r ? r->anchoredPosition : yl::Vec2{}; },
                 [r](yl::Vec2 v) {
                   if (r) r->SetAnchoredPosition(v);
                 },
                 {pos.x, -458}, 1.2f)
      ->SetEase(yl::Ease::Linear)
      ->SetTarget(rt);
  yl::Tweens::To([r] { return r ? r->sizeDelta : yl::Vec2{}; },
                 [r](yl::Vec2 v) {
                   if (r) r->SetSizeDelta(v);
                 },
                 {145, 145}, 1.2f)
      ->SetEase(yl::Ease::Linear)
      ->SetTarget(rt);
  co_await yl::Done(UGUIExtension::FadeAlpha(cg, 0, 1.2f)->SetEase(yl::Ease::Linear));
}

// Enables one object, waits until its glyph has been taken, and locks that glyph in the strip.
// OpenAndSplit lifts the click lock later, when the glyph's turn to be opened comes.
yl::Routine SceneManager_NewGuide::TakeByLongPress(Interactable_Object* obj, const char* charStr, const char* msg,
                                                   const char* hand) {
  obj->CanInteractable = true;
  ShowMsg(msg);
  PlayHandAnimation(hand, obj->transform());
  co_await yl::Next(obj->OnSuccessGetEvent);
  // Clicking and dragging are both blocked, so the first glyph cannot be used while the second is
  // still being collected.
  WhenShown(Slot(charStr), [](CharContainer* s) {
    s->SetCanClick(false);
    if (auto* g = s->singleCharCtrl.Get()) g->SetCanDarg(false);
  });
  HideHandAnimation();
  HideMsg();
  co_await yl::Seconds(0.8f);
}

// Has the player open a glyph and split it, then makes both components inert until step 10 needs
// them. `splitStep` is the step number set at the split; the two durations are the pauses before
// and after the lock. Relies on Sequence having checked the manager, strip and centre.
yl::Routine SceneManager_NewGuide::OpenAndSplit(const char* charStr, const char* hand, int splitStep, float inertAfter,
                                                float nextAfter) {
  CharsManager* cm = charsManager.Get();
  CharsManager_Bottom* strip = cm->charsMgr_Bottom.Get();
  CharsManager_Center* centre = cm->charsMgr_Center.Get();
  CharContainer* slot = Slot(charStr);
  if (slot) slot->SetCanClick(true);
  // Cutting is off before the glyph opens, so the tap that opens it cannot run on into a stroke.
  centre->SetCanCutChar(false);
  ShowMsg(std::string("点击【") + charStr + "】，打开文字拆组界面");
  PlayHandAnimation(hand, slot ? slot->transform() : nullptr);
  // The filter keeps the bare pointer `charStr`, so callers must pass text that outlives the wait,
  // as the string literals in Sequence do.
  co_await yl::Next(strip->OnClickToCenterEvent, [charStr](SingleCharController* g) { return g && g->Name() == charStr; });

  // Splitting only from 0.3 s after the tap, and the centre stays open until the fusion.
  co_await yl::Seconds(0.3f);
  centre->SetCanCutChar(true);
  ShowMsg(std::string(MobileMessages() ? "手指下滑，拆分【" : "拖动鼠标下滑，拆分【") + charStr + "】字");
  PlayHandAnimation("tip_cut", centre->charImg ? centre->charImg->transform() : nullptr, nullptr, true);
  // Closing now would take away the centre that the following steps work in; step 11 allows it
  // again.
  centre->SetCanClickToHide(false);
  const WordInfo* split = co_await yl::Next(centre->OnCutCharEndEvent, [](const WordInfo* w) { return w != nullptr; });
  step_ = splitStep;
  HideHandAnimation();
  // Copied before the next wait, so the slot lookups do not depend on the event's pointer staying
  // valid.
  std::string comp1 = split->Comp1, comp2 = split->Comp2;
  co_await yl::Seconds(inertAfter);  // by then both components have entered the strip
  // Must stay without captures: WhenShown takes a plain function pointer, and a capturing lambda
  // does not convert to one.
  auto inert = [](CharContainer* s) { s->SetInteractable(false); };
  WhenShown(Slot(comp1), inert);
  WhenShown(Slot(comp2), inert);
  co_await yl::Seconds(nextAfter);
}

// The base's own fields are still read by hand (SceneManagerBase::ReadSettings, not overridden).
void SceneManager_NewGuide::DeclareFields(yl::Fields& f) {
  // Binds the scene's settings to the members by key, so a key renamed here must be renamed in the
  // scene data too.
  f.Ref("animator_hand", animator_hand)
      .Ref("img_hand", img_hand)
      .Ref("msgbox", msgbox)
      .Ref("liaomuWrite", liaomuWrite)
      .Ref("liaomuWalk", liaomuWalk)
      .Ref("goButter", goButter)
      .Ref("sr_tipBi", sr_tipBi)
      .Ref("goLeaf", goLeaf)
      .Ref("skelBook", skelBook)
      .Ref("SR_bi", SR_bi)
      .Ref("rect_zhuo", rect_zhuo)
      .Ref("inter_zhuo", inter_zhuo)
      .Ref("zhuoArea", zhuoArea)
      .Refs("srShow", srShow)
      .Refs("skelMrShow", skelMrShow)
      .Ref("inter_sun", inter_sun)
      .Ref("inter_zhan", inter_zhan)
      .Ref("inter_liaomu", inter_liaomu)
      .Ref("windLoopAudiosource", windLoopAudiosource)
      .Asset("audioDesk", audioDesk, yl::Audio::Clip)
      .Asset("audioBookDown", audioBookDown, yl::Audio::Clip)
      .Ref("triggerEventWalk", triggerEventWalk)
      .Ref("charsManager", charsManager)
      .Value("kNewPlayer", kNewPlayer)
      .Ref("handAnchor", handAnchor)
      .Custom("handSpots",
              [this](const yl::SettingsReader& r, const char* key) {
                const auto& j = r.Json();
                // A missing or malformed list leaves handSpots as it is; the hand then aims only
                // at what PlayHandAnimation is given.
                if (!j.contains(key) || !j[key].is_array()) return;
                for (const auto& e : j[key]) {
                  yl::SettingsReader er(e, r.Context(), "SceneManager_NewGuide");
                  // A fresh entry per element, so a key left out does not inherit the previous
                  // spot's value. Order matters, as the first match for a state wins.
                  HandSpot s;
                  er.Read("state", s.state);
                  er.ReadRef("target", s.target);
                  er.Read("offset", s.offset);
                  handSpots.push_back(s);
                }
              })
      .State("step", step_)
      .State("skipped", skipped_)
      .State("hand", [this] { return animator_hand ? animator_hand->CurrentState() : std::string(); });
}

YL_REGISTER_COMPONENT(SceneManager_NewGuide);
