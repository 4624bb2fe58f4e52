/*
 * Runs the pavilion's puzzles: the melody on the zither that opens the door, the bucket that pours
 * water, and the fruit that grows back while the player holds too few of its glyphs. The notes
 * still to be played are kept in listPu; a right note takes one off the front, a wrong one fills
 * the list again, and an empty list completes the melody. Completion starts two timers, one for
 * the tune and the door and one for a dialogue. The dialogue's timer is kept, so that leaving,
 * restarting or destroying the scene can cancel it.
 */
#include "game/chapters/jiuyin/SceneManager_Jiuyin.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Tween.h"
#include "game/audio/AudioManager.h"
#include "game/chapters/jiuyin/JiuyinActors.h"
#include "game/chapters/kit/HeldGlyphs.h"
#include "game/chars/CharsManager.h"
#include "game/dialogue/SceneDubbingHelper.h"
#include "game/dialogue/SceneTipHelpers.h"
#include "game/fx/SpriteAnimation.h"
#include "game/world/EventTriggerListener.h"
#include "game/world/Interactable_Object.h"
#include "game/world/SceneUniversalMgr.h"

// A null clip is silent, which the note list relies on: it can hold empty entries.
void SceneManager_Jiuyin::Play(const std::shared_ptr<yl::AudioClip>& c) {
  if (c)
    if (auto* a = AudioManager::Ins()) a->Play2DAudio(c);
}

void SceneManager_Jiuyin::OnInitLoadScene() {
  // The list must be filled before the first drop, because OnQinDrop compares each note with its
  // front.
  ResetPu();
  SetOnCloneNewWordCantTranstion({kCheng, kApricot});
  yl::Ref<SceneManager_Jiuyin> self(this);
  if (auto* q = qinpu.Get())
    EventTriggerListener::Execute(q)->OnMouseClick.AddListener([self](yl::PointerEventData&) {
      if (self && self->uiQingpu) self->uiQingpu->Show();
    });
  if (auto* d = inter_dropTong.Get())
    subs_.push_back(d->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
      if (self) self->OnBucketDrop();
    }));
  if (auto* d = inter_dropqin.Get())
    subs_.push_back(d->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string& ch) {
      if (self) self->OnQinDrop(ch);
    }));
  if (auto* c = inter_Cheng.Get())
    subs_.push_back(c->OnSuccessGetEvent.Listen([self](Interactable_Object*) {
      if (self) self->OnChengTaken();
    }));
  if (CharsManager* panel = Services() ? Services()->charManager.Get() : nullptr)
    subs_.push_back(panel->OnCloneNewCharEvent.Listen([self](SingleCharController*) {
      if (self) self->CountCheng();
    }));
}

int SceneManager_Jiuyin::HeldCheng() const {
  CharsManager* panel = Services() ? Services()->charManager.Get() : nullptr;
  // The services may not have their panel yet, so the scene is searched before the count is made.
  if (!panel) panel = yl::FindObjectOfType<CharsManager>(true);
  return HeldGlyphCount(panel, kCheng);
}

// Counts afresh instead of adding one, so glyphs that have left the strip are no longer included.
int SceneManager_Jiuyin::CountCheng() {
  chengCount = HeldCheng();
  return chengCount;
}

// The names of the mark objects are the melody, in the order of qinItems. An unset mark is left
// out of the list, which would shift the index worked out in OnQinDrop, so the entries should all
// be set.
void SceneManager_Jiuyin::ResetPu() {
  listPu.clear();
  for (auto& m : qinItems) {
    yl::Transform* t = m.Get();
    if (!t) continue;
    listPu.push_back(t->gameObject()->name());
    // A mark still lighting up goes out too, or a quick wrong note would leave it lit.
    if (t->localScale().x > kMarkOut || yl::Tweens::IsTweening(t)) {
      yl::Tweens::Kill(t);
      yl::Tweens::Scale(t, 0.f, kMarkTime)->SetTarget(t);
    }
  }
}

// A wrong note costs the whole progress and is not tried again as a first note, even if it is the
// one the melody begins with.
void SceneManager_Jiuyin::OnQinDrop(const std::string& ch) {
  if (melodyDone_) return;
  if (!listPu.empty() && ch == listPu.front()) {
    // Worked out before the erase. With five marks and three notes left it is 5 - 3 = 2, the third
    // mark, and the same index picks the sound.
    size_t i = qinItems.size() - listPu.size();
    listPu.erase(listPu.begin());
    if (i < qinItems.size())
      if (auto* t = qinItems[i].Get()) {
        yl::Tweens::Kill(t);
        yl::Tweens::Scale(t, kMarkLit, kMarkTime)->SetTarget(t);
      }
    if (i < qinAudios.size()) Play(qinAudios[i]);
  } else {
    ++discords_;
    Play(qinAudioError);
    ResetPu();
  }
  // After a wrong note the list has been refilled, so this holds only once the last right note has
  // been taken off.
  if (listPu.empty()) MelodyComplete();
}

// The way is unblocked and the zither closed at once; the tune, the turning door and the fading
// marks follow after kOpenDelay, which leaves the last note time to be heard.
void SceneManager_Jiuyin::MelodyComplete() {
  melodyDone_ = true;
  if (auto* h = yl::FindObjectOfType<SceneHelpTipHelper>(true)) h->RemoveHelpTip(kNotesTip, true);
  if (auto* o = obstacleDoor.Get()) o->SetActive(false);
  if (auto* q = inter_dropqin.Get()) q->SetCanDrop(false);
  yl::Ref<SceneManager_Jiuyin> self(this);
  yl::AttachTimer(this, kOpenDelay, [self] {
    if (!self) return;
    // Asked when the tune is about to start: a complete score gets the full piece, anything less,
    // or a missing panel, the half one.
    bool full = self->uiQingpu && self->uiQingpu->isBoolFull();
    self->melodyPlayed_ = full ? "full" : "half";
    Play(full ? self->audio_Full : self->audio_qinHalf);
    if (auto* d = self->door.Get()) {
      // The world is drawn flat: a gate turning about its upright edge shows as its width
      // narrowing with the cosine of the angle.
      yl::Vec3 base = d->localScale();
      yl::Ref<yl::Transform> dref(d);
      yl::Tweens::LocalRotate(d, {0, -90, 0}, kDoorTime)->SetTarget(d)->OnUpdate([dref, base] {
        if (!dref) return;
        // At -60 degrees the cosine is 0.5, so the door shows half its width; near -90 the floor
        // of 0.02 keeps the scale from reaching zero. The width is taken from the scale saved
        // before the turn, so the narrowing does not build up from frame to frame.
        float c = std::cos(dref->localEulerAngles().y * 3.14159265f / 180.f);
        dref->SetLocalScale({base.x * std::max(c, 0.02f), base.y, base.z});
      });
    }
    Play(self->doorAudio);
    for (auto& m : self->qinItems)
      if (auto* t = m.Get()) {
        yl::Tweens::Kill(t);
        yl::Tweens::Scale(t, 0.f, kMarkTime)->SetTarget(t);
      }
  });
  // Kept in a member, unlike the timer above, so that CancelDialogue can stop it.
  timerHaoshuxi = yl::AttachTimer(this, kDialogueDelay, [self] {
    if (!self || self->IsQuitting()) return;
    ++self->dialogues_;
    if (auto* d = yl::FindObjectOfType<SceneDubbingHelper>(true)) d->TriggerCustomDialogue(kAfterMelodyDialogue);
  });
}

// Two timers, one inside the other: after kPourDelay the water appears and its animation runs, and
// kPourTime later it is stopped.
void SceneManager_Jiuyin::OnBucketDrop() {
  if (auto* t = inter_tong.Get()) t->Hide(kBucketHide);
  yl::Ref<SceneManager_Jiuyin> self(this);
  yl::AttachTimer(this, kPourDelay, [self] {
    // Covers a vanished manager and an unset water object with one test.
    Interactable_Object* w = self ? self->inter_water.Get() : nullptr;
    if (!w) return;
    w->Show(true);
    auto* anim = w->GetComponent<SpriteAnimation>();
    if (anim) {
      anim->SetEnabled(true);
      anim->Play(true);
    }
    // Without physics the water stays in place while it pours; its body comes back when the
    // pouring ends.
    w->SetRigidbody(false);
    Play(self->audioWater);
    yl::Ref<Interactable_Object> water(w);
    yl::AttachTimer(self.Get(), kPourTime, [water] {
      if (!water) return;
      if (auto* a = water->GetComponent<SpriteAnimation>()) {
        a->Stop();
        a->SetEnabled(false);
      }
      water->SetRigidbody(true);
    });
  });
}

// One below kMaxCheng the fruit still grows back; the take that reaches the limit schedules
// nothing more.
void SceneManager_Jiuyin::OnChengTaken() {
  // Counted when it is taken: the new glyph is already in the strip.
  if (CountCheng() >= kMaxCheng) return;
  yl::Ref<SceneManager_Jiuyin> self(this);
  yl::AttachTimer(this, kRegrowDelay, [self] {
    if (!self || !self->inter_Cheng) return;
    ++self->regrowths_;
    self->inter_Cheng->Show(true);
  });
}

// Does nothing when the melody was not finished or the dialogue has already begun, so the ways out
// of the scene can call it without asking, even more than once.
void SceneManager_Jiuyin::CancelDialogue() {
  if (timerHaoshuxi && !timerHaoshuxi->IsDone()) timerHaoshuxi->Cancel();
}

void SceneManager_Jiuyin::LoadNextScene() {
  SceneManagerBase::LoadNextScene();
  CancelDialogue();
}

void SceneManager_Jiuyin::QuitCurrentScene() {
  SceneManagerBase::QuitCurrentScene();
  CancelDialogue();
}

void SceneManager_Jiuyin::RestartCurrentScene() {
  SceneManagerBase::RestartCurrentScene();
  CancelDialogue();
}

// Catches a removal that went through none of the three calls above, and cancels before the base
// class is torn down.
void SceneManager_Jiuyin::OnDestroy() {
  CancelDialogue();
  SceneManagerBase::OnDestroy();
}

void SceneManager_Jiuyin::DeclareFields(yl::Fields& f) {
  auto clip = yl::Audio::Clip;
  auto join = [](const std::vector<std::string>& v) {
    std::string s;
    for (auto& x : v) s += x;
    // An empty list reads as "-", so that a finished melody still gives a visible value.
    return s.empty() ? std::string("-") : s;
  };
  f.Ref("inter_tong", inter_tong)
      .Ref("inter_water", inter_water)
      .Ref("inter_Cheng", inter_Cheng)
      .Ref("inter_dropTong", inter_dropTong)
      .Ref("inter_dropqin", inter_dropqin)
      .Ref("obstacleDoor", obstacleDoor)
      .Ref("door", door)
      .Asset("audioWater", audioWater, clip)
      .Ref("uiQingpu", uiQingpu)
      .Ref("qinpu", qinpu)
      .Refs("qinItems", qinItems)
      .Custom("qinAudios",
              [this](const yl::SettingsReader& r, const char* key) {
                // A missing or malformed entry leaves the present sounds alone.
                if (!r.Has(key) || !r.Raw(key).is_array()) return;
                qinAudios.clear();
                // An entry that is not a string becomes a null clip instead of being skipped,
                // which keeps the sounds at the same indices as the marks.
                for (auto& v : r.Raw(key))
                  qinAudios.push_back(v.is_string() ? yl::Audio::LoadClip(v.get<std::string>()) : nullptr);
              })
      .Asset("qinAudioError", qinAudioError, clip)
      .Asset("audio_qinHalf", audio_qinHalf, clip)
      .Asset("audio_Full", audio_Full, clip)
      .Asset("doorAudio", doorAudio, clip)
      .State("listPu", [this, join] { return join(listPu); })
      .State("chengCount", [this] { return HeldCheng(); })
      .State("melodyDone", melodyDone_)
      .State("discords", discords_)
      .State("melodyPlayed", melodyPlayed_)
      .State("regrowths", regrowths_)
      .State("dialoguePending", [this] { return DialoguePending(); })
      .State("dialoguesStarted", dialogues_);
}

YL_REGISTER_COMPONENT(SceneManager_Jiuyin);
