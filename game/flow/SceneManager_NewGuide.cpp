#include "game/flow/SceneManager_NewGuide.h"

#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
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
constexpr int kFirstReading = 10001001;
constexpr int kLastReadingLine = 10001002;
constexpr int kWriting = 10002001;
constexpr int kLookOutside = 10003001;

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

void PlayCustomDialogue(int id) {
  if (auto* h = yl::FindObjectOfType<SceneDubbingHelper>(true)) h->TriggerCustomDialogue(id);
  else if (auto* d = Dialogue()) d->ShowDialogue(id);
}

yl::TweenPtr FadeSprite(yl::SpriteRenderer* sr, float alpha, float duration) {
  if (!sr) return nullptr;
  return yl::RenderTweens::Fade(sr, alpha, duration)->SetEase(yl::Ease::Linear);
}

yl::TweenPtr FadePuppet(yl::SkeletonAnimation* s, float alpha, float duration) {
  if (!s) return nullptr;
  return yl::AnimTweens::Fade(s, alpha, duration)->SetEase(yl::Ease::Linear);
}
}  // namespace

bool SceneManager_NewGuide::TutorialDone() const { return yl::Prefs::GetInt(kNewPlayer, 0) == 1; }

bool SceneManager_NewGuide::MobileMessages() const { return !uiutil::IsDesktop(); }

void SceneManager_NewGuide::Awake() {
  if (TutorialDone()) {
    skipped_ = true;
    if (auto* dm = yl::FindObjectOfType<GameDataManager>(true))
      if (dm->GameData.playingStage < 0) dm->GameData.playingStage = 0;
    if (auto* gm = yl::FindObjectOfType<GameManager>(true)) gm->LoadScene(kStageSelectScene);
    else GameUtility::LoadScene(kStageSelectScene);
    return;
  }
  AwakeBase();
}

void SceneManager_NewGuide::After(float seconds, std::function<void()> fn) {
  yl::AttachTimer(this, seconds, std::move(fn));
}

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

void SceneManager_NewGuide::SetHeroBody(bool on) {
  PlayerCtrl* hero = Hero();
  if (!hero) return;
  if (auto* rb = hero->rigidbody2d.Get()) rb->SetSimulated(on);
  if (auto* c = hero->collider2d.Get()) c->SetEnabled(on);
}

CharContainer* SceneManager_NewGuide::Slot(const std::string& charStr) const {
  CharsManager* cm = charsManager.Get();
  if (!cm || !cm->charsMgr_Bottom) return nullptr;
  return cm->charsMgr_Bottom->GetCharInList(charStr);
}

void SceneManager_NewGuide::WhenShown(CharContainer* slot, std::function<void(CharContainer*)> fn) {
  if (!slot) return;
  yl::Ref<CharContainer> ref(slot);
  slot->OnShow.RemoveAllListeners();
  bool shown = slot->cgPlane && slot->cgPlane->alpha >= 1 && !yl::Tweens::IsTweening(slot->cgPlane.Get());
  if (shown) {
    fn(slot);
    return;
  }
  slot->OnShow.AddListener([ref, fn](const std::vector<std::string>&) {
    if (ref) fn(ref.Get());
  });
}

void SceneManager_NewGuide::MakeInert(const std::string& charStr) {
  WhenShown(Slot(charStr), [](CharContainer* s) { s->SetInteractable(false); });
}

void SceneManager_NewGuide::PlayHandAnimation(const std::string& state, yl::Transform* pointAt) {
  yl::Image* img = img_hand.Get();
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
  // Put the hand's anchor over what this step points at.
  if (yl::RectTransform* anchor = handAnchor.Get()) {
    yl::Transform* target = pointAt;
    yl::Vec2 offset{0, 0};
    for (const HandSpot& s : handSpots)
      if (s.state == state) {
        if (!target && s.target) target = s.target->transform();
        offset = s.offset;
        break;
      }
    if (target) {
      yl::Vec2 screen{};
      bool ok = true;
      if (auto* rt = target->gameObject()->GetComponent<yl::RectTransform>()) screen = rt->ScreenCenter();
      else if (auto* cam = yl::Camera::main()) screen = cam->WorldToScreenPoint(target->position());
      else ok = false;
      yl::Vec2 local{};
      if (ok && anchor->ParentRect() && anchor->ParentRect()->ScreenPointToLocal(screen, local))
        anchor->SetAnchoredPosition(local + offset);
    }
  }
  if (auto* a = animator_hand.Get()) a->Play(state);
}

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

void SceneManager_NewGuide::OnInitLoadScene() {
  if (!charsManager)
    if (auto* s = yl::FindObjectOfType<SceneUniversalMgr>()) charsManager = s->charManager;
  SetOnCloneNewWordCantTranstion({"笋", "毡"});

  for (auto& sr : srShow)
    if (sr) sr->color = {1, 1, 1, 0};
  for (auto& sk : skelMrShow) FadePuppet(sk.Get(), 0, 0.1f);

  PlayerCtrl* hero = Hero();
  if (hero) hero->IsForceMove = true;
  JoystickOff();
  FadePuppet(liaomuWalk.Get(), 0, 0.001f);

  if (auto* img = img_hand.Get()) img->color.a = 0;
  if (auto* m = msgbox.Get()) m->HideImmediate();
  if (auto* t = triggerEventWalk.Get()) t->gameObject()->SetActive(false);
  if (auto* b = goButter.Get()) b->SetActive(false);
  if (auto* l = goLeaf.Get()) l->SetActive(false);
  if (auto* sr = sr_tipBi.Get()) sr->color.a = 0;
  if (auto* sr = SR_bi.Get()) sr->color.a = 0;
  for (auto* o : {inter_sun.Get(), inter_zhan.Get()})
    if (o) o->CanInteractable = false;

  Step1Desk();

  if (hero) {
    yl::Ref<SceneManager_NewGuide> self(this);
    heroTalkSub_ = hero->OnEndItemTalkEvent.Subscribe([self](const std::string&, int id) {
      if (self) self->OnHeroLineEnd(id);
    });
  }
}

void SceneManager_NewGuide::OnStartSkipFrame() { SetHeroBody(false); }

void SceneManager_NewGuide::OnEndCutscenes() {
  // The in-scene UI stays hidden for the whole tutorial.
  chapterfx::SetGlobalInput(true);
}

void SceneManager_NewGuide::ToEndPosAndLoadNextScene() {
  if (IsQuitting()) return;
  SceneManagerBase::ToEndPosAndLoadNextScene();
  yl::Prefs::SetInt(kNewPlayer, 1);
  yl::Prefs::Save();
}

void SceneManager_NewGuide::OnHeroLineEnd(int dialogId) {
  if (dialogId == kLastReadingLine) Step4AfterReading();
  else if (dialogId == kWriting) Step13Rise();
  else if (dialogId == kLookOutside) Step14Walk();
}

// 1. The picture of the desk shrinks into the strip and becomes a glyph.
void SceneManager_NewGuide::Step1Desk() {
  step_ = 1;
  yl::Ref<SceneManager_NewGuide> self(this);
  yl::RectTransform* rt = rect_zhuo.Get();
  auto give = [self] {
    if (!self) return;
    if (auto* rz = self->rect_zhuo.Get()) rz->gameObject()->SetActive(false);
    CharsManager* cm = self->charsManager.Get();
    SingleCharController* glyph = cm ? cm->CloneNewChar("桌", self->inter_zhuo.Get()) : nullptr;
    if (!glyph) {
      LLog::LogError("新手引导: 没有得到【桌】");
      return;
    }
    yl::Ref<SingleCharController> g(glyph);
    self->WhenShown(glyph->charContainer.Get(), [self, g](CharContainer* slot) {
      slot->SetCanClick(false);
      if (self) self->PlayHandAnimation("tip_桌", slot->transform());
    });
    if (auto* desk = self->inter_zhuo.Get())
      self->deskAreaSub_ = desk->OnDragByUIHasAreaEvent.Subscribe([self](Interactable_Object*, yl::GameObject*) {
        if (self) self->Step2DeskPlaced();
      });
  };
  yl::CanvasGroup* cg = rt ? rt->gameObject()->GetComponent<yl::CanvasGroup>() : nullptr;
  if (!rt || !cg) {
    give();
    return;
  }
  cg->alpha = 0;
  yl::Ref<yl::RectTransform> r(rt);
  UGUIExtension::FadeAlpha(cg, 1, 1.6f)->SetDelay(0.4f)->SetEase(yl::Ease::Linear)->OnComplete([r, cg, give] {
    if (!r) return;
    yl::Vec2 pos = r->anchoredPosition;
    yl::Tweens::To([r] { return r ? r->anchoredPosition : yl::Vec2{}; },
                   [r](yl::Vec2 v) {
                     if (r) r->SetAnchoredPosition(v);
                   },
                   {pos.x, -458}, 1.2f)
        ->SetEase(yl::Ease::Linear)
        ->SetTarget(r.Get());
    yl::Tweens::To([r] { return r ? r->sizeDelta : yl::Vec2{}; },
                   [r](yl::Vec2 v) {
                     if (r) r->SetSizeDelta(v);
                   },
                   {145, 145}, 1.2f)
        ->SetEase(yl::Ease::Linear)
        ->SetTarget(r.Get());
    UGUIExtension::FadeAlpha(cg, 0, 1.2f)->SetEase(yl::Ease::Linear)->OnComplete(give);
  });
}

// 2. The desk stands on its place and the room comes into view.
void SceneManager_NewGuide::Step2DeskPlaced() {
  if (step_ != 1) return;
  step_ = 2;
  if (auto* desk = inter_zhuo.Get()) {
    desk->OnDragByUIHasAreaEvent.Unsubscribe(deskAreaSub_);
    desk->CanInteractable = false;
  }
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
  yl::Ref<SceneManager_NewGuide> self(this);
  After(1.6f, [self] {
    if (!self) return;
    if (auto* l = self->goLeaf.Get()) l->SetActive(true);
    self->Step3BookFalls();
  });
}

// 3. The book drops onto the desk and startles the hero, who reads it aloud.
void SceneManager_NewGuide::Step3BookFalls() {
  step_ = 3;
  yl::Ref<SceneManager_NewGuide> self(this);
  auto landed = [self] {
    if (!self) return;
    self->PlaySound(self->audioBookDown);
    if (auto* w = self->liaomuWrite.Get()) {
      w->sortingOrder = 3;
      w->SetAnimation(0, "shock", false);
    }
    if (auto* b = self->skelBook.Get()) {
      b->SetAnimation(0, "fanshu", true);
      b->SetTimeScale(2);
    }
    self->After(1.7f, [self] {
      if (!self) return;
      if (auto* b = self->skelBook.Get()) b->SetAnimation(0, "fandong", false);
      self->After(0.6f, [self] {
        if (!self) return;
        FadePuppet(self->skelBook.Get(), 0, 0.1f);
        if (auto* w = self->liaomuWrite.Get()) w->SetAnimation(0, "fanshu", true);
        if (auto* d = Dialogue()) d->ShowDialogue(kFirstReading);
      });
    });
  };
  yl::SkeletonAnimation* book = skelBook.Get();
  if (!book) {
    landed();
    return;
  }
  yl::Tweens::MoveY(book->transform(), -3.486f, 1.2f)->SetEase(yl::Ease::InQuart)->OnComplete(landed);
}

// 4. Reading done: the brush is wanted.
void SceneManager_NewGuide::Step4AfterReading() {
  if (step_ != 3) return;
  step_ = 4;
  if (auto* w = liaomuWrite.Get()) w->SetAnimation(0, "idle", true);
  if (auto* b = skelBook.Get()) {
    FadePuppet(b, 1, 0.1f);
    b->SetAnimation(0, "fandong", true);
    b->SetTimeScale(0.6f);
  }
  FadeSprite(sr_tipBi.Get(), 1, 0.3f);
  yl::Ref<SceneManager_NewGuide> self(this);
  After(0.05f, [] { JoystickOff(); });
  After(0.3f, [self] {
    if (self) self->Step5BambooShoot();
  });
}

// 5. and 6. Long presses take 笋 and 毡; neither may be opened or dragged yet.
void SceneManager_NewGuide::Step5BambooShoot() {
  step_ = 5;
  Interactable_Object* sun = inter_sun.Get();
  if (!sun) return;
  sun->CanInteractable = true;
  ShowMsg("长按竹笋，获取【笋】字");
  PlayHandAnimation("tip_sun", sun->transform());
  yl::Ref<SceneManager_NewGuide> self(this);
  sunGetSub_ = sun->OnSuccessGetEvent.Subscribe([self](Interactable_Object* o) {
    if (!self || self->step_ != 5) return;
    o->OnSuccessGetEvent.Unsubscribe(self->sunGetSub_);
    self->WhenShown(self->Slot("笋"), [](CharContainer* s) {
      s->SetCanClick(false);
      if (auto* g = s->singleCharCtrl.Get()) g->SetCanDarg(false);
    });
    self->HideHandAnimation();
    self->HideMsg();
    self->After(0.8f, [self] {
      if (self) self->Step6Felt();
    });
  });
}

void SceneManager_NewGuide::Step6Felt() {
  step_ = 6;
  Interactable_Object* zhan = inter_zhan.Get();
  if (!zhan) return;
  zhan->CanInteractable = true;
  ShowMsg("长按毛毡，获取【毡】字");
  PlayHandAnimation("tip_zhan", zhan->transform());
  yl::Ref<SceneManager_NewGuide> self(this);
  zhanGetSub_ = zhan->OnSuccessGetEvent.Subscribe([self](Interactable_Object* o) {
    if (!self || self->step_ != 6) return;
    o->OnSuccessGetEvent.Unsubscribe(self->zhanGetSub_);
    self->WhenShown(self->Slot("毡"), [](CharContainer* s) {
      s->SetCanClick(false);
      if (auto* g = s->singleCharCtrl.Get()) g->SetCanDarg(false);
    });
    self->HideHandAnimation();
    self->HideMsg();
    self->After(0.8f, [self] {
      if (self) self->Step7OpenSun();
    });
  });
}

// 7. to 9. Open each character and split it with a stroke; the centre stays open meanwhile.
void SceneManager_NewGuide::Step7OpenSun() {
  step_ = 7;
  CharsManager* cm = charsManager.Get();
  if (!cm || !cm->charsMgr_Bottom || !cm->charsMgr_Center) return;
  CharContainer* slot = Slot("笋");
  if (slot) slot->SetCanClick(true);
  cm->charsMgr_Center->SetCanCutChar(false);
  ShowMsg("点击【笋】，打开文字拆组界面");
  PlayHandAnimation("tip_clicksun", slot ? slot->transform() : nullptr);
  yl::Ref<SceneManager_NewGuide> self(this);
  clickSub_ = cm->charsMgr_Bottom->OnClickToCenterEvent.Subscribe([self](SingleCharController* g) {
    if (!self || self->step_ != 7 || !g || g->Name() != "笋") return;
    CharsManager* cm = self->charsManager.Get();
    cm->charsMgr_Bottom->OnClickToCenterEvent.Unsubscribe(self->clickSub_);
    self->After(0.3f, [self] {
      if (!self) return;
      CharsManager_Center* c = self->charsManager->charsMgr_Center.Get();
      c->SetCanCutChar(true);
      self->ShowMsg(self->MobileMessages() ? "手指下滑，拆分【笋】字" : "拖动鼠标下滑，拆分【笋】字");
      self->PlayHandAnimation("tip_cut", c->charImg ? c->charImg->transform() : nullptr);
      c->SetCanClickToHide(false);
      self->cutSub_ = c->OnCutCharEndEvent.Subscribe([self](const WordInfo* w) {
        if (self) self->Step8SplitSun(w);
      });
    });
  });
}

void SceneManager_NewGuide::Step8SplitSun(const WordInfo* split) {
  if (step_ != 7 || !split) return;
  step_ = 8;
  HideHandAnimation();
  std::string c1 = split->Comp1, c2 = split->Comp2;
  yl::Ref<SceneManager_NewGuide> self(this);
  After(0.82f, [self, c1, c2] {
    if (!self) return;
    self->MakeInert(c1);
    self->MakeInert(c2);
    self->After(0.5f, [self] {
      if (self) self->Step9OpenZhan();
    });
  });
}

void SceneManager_NewGuide::Step9OpenZhan() {
  step_ = 9;
  CharsManager* cm = charsManager.Get();
  if (!cm || !cm->charsMgr_Bottom || !cm->charsMgr_Center) return;
  CharsManager_Center* centre = cm->charsMgr_Center.Get();
  centre->OnCutCharEndEvent.Unsubscribe(cutSub_);
  CharContainer* slot = Slot("毡");
  if (slot) slot->SetCanClick(true);
  centre->SetCanCutChar(false);
  ShowMsg("点击【毡】，打开文字拆组界面");
  PlayHandAnimation("tip_clickzhan", slot ? slot->transform() : nullptr);
  yl::Ref<SceneManager_NewGuide> self(this);
  clickSub_ = cm->charsMgr_Bottom->OnClickToCenterEvent.Subscribe([self](SingleCharController* g) {
    if (!self || self->step_ != 9 || !g || g->Name() != "毡") return;
    self->charsManager->charsMgr_Bottom->OnClickToCenterEvent.Unsubscribe(self->clickSub_);
    self->After(0.3f, [self] {
      if (!self) return;
      CharsManager_Center* c = self->charsManager->charsMgr_Center.Get();
      c->SetCanCutChar(true);
      self->ShowMsg(self->MobileMessages() ? "手指下滑，拆分【毡】字" : "拖动鼠标下滑，拆分【毡】字");
      self->PlayHandAnimation("tip_cut", c->charImg ? c->charImg->transform() : nullptr);
      c->SetCanClickToHide(false);
      self->cutSub_ = c->OnCutCharEndEvent.Subscribe([self](const WordInfo* w) {
        if (!self || self->step_ != 9 || !w) return;
        self->charsManager->charsMgr_Center->OnCutCharEndEvent.Unsubscribe(self->cutSub_);
        self->HideHandAnimation();
        std::string c1 = w->Comp1, c2 = w->Comp2;
        self->After(1.0f, [self, c1, c2] {
          if (!self) return;
          self->MakeInert(c1);
          self->MakeInert(c2);
          self->After(0.8f, [self] {
            if (self) self->Step10OpenMao();
          });
        });
      });
    });
  });
}

// 10. and 11. Open 毛 and drop the bamboo radical on it: 笔.
void SceneManager_NewGuide::Step10OpenMao() {
  step_ = 10;
  CharsManager* cm = charsManager.Get();
  if (!cm || !cm->charsMgr_Bottom || !cm->charsMgr_Center) return;
  ShowMsg("点击【毛】，打开文字拆组界面");
  CharContainer* mao = Slot("毛");
  PlayHandAnimation("tip_clickmao", mao ? mao->transform() : nullptr);
  WhenShown(mao, [](CharContainer* s) {
    s->SetInteractable(true);
    s->SetCanClick(true);
  });
  yl::Ref<SceneManager_NewGuide> self(this);
  clickSub_ = cm->charsMgr_Bottom->OnClickToCenterEvent.Subscribe([self](SingleCharController* g) {
    if (!self || self->step_ != 10 || !g || g->Name() != "毛") return;
    self->charsManager->charsMgr_Bottom->OnClickToCenterEvent.Unsubscribe(self->clickSub_);
    self->After(0.3f, [self] {
      if (!self) return;
      CharContainer* radical = self->Slot("⺮");
      if (radical) {
        radical->SetInteractable(true);
        radical->SetCanClick(false);
      }
      self->ShowMsg("将【竹字头】拖拽到【毛】字上，进行组合");
      self->PlayHandAnimation("tip_dragbi", radical ? radical->transform() : nullptr);
      CharsManager_Center* c = self->charsManager->charsMgr_Center.Get();
      self->fuseSub_ = c->OnDropFuse.Subscribe([self](const WordInfo*) {
        if (self) self->Step11Fused();
      });
    });
  });
}

void SceneManager_NewGuide::Step11Fused() {
  if (step_ != 10) return;
  step_ = 11;
  CharsManager_Center* c = charsManager->charsMgr_Center.Get();
  c->OnDropFuse.Unsubscribe(fuseSub_);
  c->SetCanCutChar(false);
  yl::Ref<SceneManager_NewGuide> self(this);
  After(0.3f, [self] {
    if (!self) return;
    CharsManager_Center* c = self->charsManager->charsMgr_Center.Get();
    self->ShowMsg("点击空白处关闭拆组字界面");
    self->PlayHandAnimation("tip_tap");
    c->SetCanClickToHide(true);
    self->hideSub_ = c->OnClickToHideChar.Subscribe([self] {
      if (self) self->Step12Closed();
    });
  });
}

// 12. The brush goes back to the strip and is given to the hero.
void SceneManager_NewGuide::Step12Closed() {
  if (step_ != 11) return;
  step_ = 12;
  charsManager->charsMgr_Center->OnClickToHideChar.Unsubscribe(hideSub_);
  HideHandAnimation();
  HideMsg();
  yl::Ref<SceneManager_NewGuide> self(this);
  After(0.6f, [self] {
    if (!self) return;
    CharContainer* bi = self->Slot("笔");
    if (bi) {
      bi->SetInteractable(true);
      bi->SetCanClick(false);
    }
    self->ShowMsg("现在，把【笔】给他吧");
    self->PlayHandAnimation("tip_dragtoliaomu", bi ? bi->transform() : nullptr);
    if (auto* target = self->inter_liaomu.Get())
      self->dropSub_ = target->OnSuccessDropEvent.Subscribe([self](Interactable_DropObject*, const std::string&) {
        if (self) self->Step12BrushGiven();
      });
  });
}

void SceneManager_NewGuide::Step12BrushGiven() {
  if (step_ != 12) return;
  step_ = 13;
  if (auto* t = inter_liaomu.Get()) t->OnSuccessDropEvent.Unsubscribe(dropSub_);
  FadePuppet(skelBook.Get(), 0, 0.1f);
  FadeSprite(sr_tipBi.Get(), 0, 0.3f);
  HideMsg();
  HideHandAnimation();
  PlayCustomDialogue(kWriting);
  if (auto* w = liaomuWrite.Get()) {
    w->SetAnimation(0, "xie", true);
    w->SetTimeScale(0.25f);
  }
}

// 13. The hero writes, the butterfly comes, and he stands up.
void SceneManager_NewGuide::Step13Rise() {
  if (step_ != 13) return;
  yl::Ref<SceneManager_NewGuide> self(this);
  After(0.05f, [] { JoystickOff(); });
  if (auto* w = liaomuWrite.Get()) w->SetTimeScale(0.6f);
  After(2.0f, [self] {
    if (!self) return;
    if (auto* b = self->goButter.Get()) b->SetActive(true);
    self->After(0.9f, [self] {
      if (!self) return;
      self->SetHeroBody(true);
      FadePuppet(self->liaomuWrite.Get(), 0, 0.2f);
      FadePuppet(self->liaomuWalk.Get(), 1, 0.2f);
      FadePuppet(self->skelBook.Get(), 1, 0.5f);
      FadeSprite(self->SR_bi.Get(), 1, 0.5f);
      PlayCustomDialogue(kLookOutside);
    });
  });
}

// 14. Walking.
void SceneManager_NewGuide::Step14Walk() {
  if (step_ != 13) return;
  step_ = 14;
  if (PlayerCtrl* hero = Hero()) hero->IsForceMove = false;
  if (MobileMessages()) {
    PlayHandAnimation("tip_walk");
    if (auto* j = Joystick()) j->isInteractable = true;
    ShowMsg("手指左右滑动，控制辽沐行走");
  } else {
    ShowMsg("使用键盘 [A] [D] 控制行走");
  }
  if (auto* t = triggerEventWalk.Get()) {
    t->gameObject()->SetActive(true);
    yl::Ref<SceneManager_NewGuide> self(this);
    walkSub_ = t->OnPlayerEnterEvent.Subscribe([self](yl::Collider2D*) {
      if (!self || self->step_ != 14) return;
      self->step_ = 15;
      self->HideMsg();
      self->HideHandAnimation();
    });
  }
}

void SceneManager_NewGuide::OnDestroy() {
  if (heroTalkSub_)
    if (PlayerCtrl* hero = Hero()) hero->OnEndItemTalkEvent.Unsubscribe(heroTalkSub_);
  SceneManagerBase::OnDestroy();
}

void SceneManager_NewGuide::ReadSettings(yl::SettingsReader& r) {
  SceneManagerBase::ReadSettings(r);
  r.ReadRef("animator_hand", animator_hand);
  r.ReadRef("img_hand", img_hand);
  r.ReadRef("msgbox", msgbox);
  r.ReadRef("liaomuWrite", liaomuWrite);
  r.ReadRef("liaomuWalk", liaomuWalk);
  r.ReadRef("goButter", goButter);
  r.ReadRef("sr_tipBi", sr_tipBi);
  r.ReadRef("goLeaf", goLeaf);
  r.ReadRef("skelBook", skelBook);
  r.ReadRef("SR_bi", SR_bi);
  r.ReadRef("rect_zhuo", rect_zhuo);
  r.ReadRef("inter_zhuo", inter_zhuo);
  r.ReadRef("zhuoArea", zhuoArea);
  r.ReadRefs("srShow", srShow);
  r.ReadRefs("skelMrShow", skelMrShow);
  r.ReadRef("inter_sun", inter_sun);
  r.ReadRef("inter_zhan", inter_zhan);
  r.ReadRef("inter_liaomu", inter_liaomu);
  r.ReadRef("windLoopAudiosource", windLoopAudiosource);
  std::string clip;
  if (r.Read("audioDesk", clip)) audioDesk = yl::Audio::LoadClip(clip);
  if (r.Read("audioBookDown", clip)) audioBookDown = yl::Audio::LoadClip(clip);
  r.ReadRef("triggerEventWalk", triggerEventWalk);
  r.ReadRef("charsManager", charsManager);
  r.Read("kNewPlayer", kNewPlayer);
  r.ReadRef("handAnchor", handAnchor);
  const auto& j = r.Json();
  if (j.contains("handSpots") && j["handSpots"].is_array())
    for (const auto& e : j["handSpots"]) {
      yl::SettingsReader er(e, r.Context(), "SceneManager_NewGuide");
      HandSpot s;
      er.Read("state", s.state);
      er.ReadRef("target", s.target);
      er.Read("offset", s.offset);
      handSpots.push_back(s);
    }
}

bool SceneManager_NewGuide::DriverGet(const std::string& name, std::string& out) const {
  if (name == "step") out = std::to_string(step_);
  else if (name == "skipped") out = skipped_ ? "true" : "false";
  else if (name == "hand") out = animator_hand ? animator_hand->CurrentState() : "";
  else return SceneManagerBase::DriverGet(name, out);
  return true;
}

YL_REGISTER_COMPONENT(SceneManager_NewGuide);
