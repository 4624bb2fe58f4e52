/*
 * Drives one stage button through two materials: a picture whose brightness and dissolve are plain
 * floats, and a lock that can be shaken and dissolved. Init has to run first, since it finds or
 * creates the materials and hooks the click; SetLocked, DoEffect and DoUnlock then write or tween
 * those floats. LateUpdate passes the picture's floats through ApplyMaterial into the tint and
 * fade amount that are drawn. isLocked gates the click, and DoUnlock clears it when its animation
 * is over.
 */
#include "game/flow/BtnStageItem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "engine/render/RenderTweens.h"
#include "game/audio/AudioManager.h"

YL_REGISTER_COMPONENT(BtnStageItem);

namespace {
constexpr float kLockedLight = 0.4f, kUnlockedLight = 1.f;
constexpr float kShown = 1.f, kGone = -0.25f;
}  // namespace

// Prefers the button's target graphic when that is an Image, else the Image on this object; null
// when there is neither, and Init then leaves picMat_ empty.
yl::Image* BtnStageItem::Picture() const {
  if (auto* b = btn.Get())
    if (auto* g = dynamic_cast<yl::Image*>(b->targetGraphic.Get())) return g;
  return GetComponent<yl::Image>();
}

void BtnStageItem::Init() {
  if (inited_) return;
  inited_ = true;
  // Own copies, so one button's effects leave the others alone.
  if (auto* pic = Picture()) {
    picMat_ = pic->material();
    if (!picMat_) {
      pic->SetSharedMaterial(std::make_shared<yl::Material>("StageButton"));
      picMat_ = pic->material();
    }
    if (!picMat_->HasFloat(lightValue)) picMat_->SetFloat(lightValue, kUnlockedLight);
    if (!picMat_->HasFloat(effectIntensity)) picMat_->SetFloat(effectIntensity, kShown);
  }
  if (auto* lock = imgLock.Get()) {
    lockMat_ = lock->material();
    if (!lockMat_) {
      lock->SetSharedMaterial(std::make_shared<yl::Material>("StageLock"));
      lockMat_ = lock->material();
    }
    lockMat_->SetFloat("_Alpha", 1);
    lockMat_->SetFloat("_FadeAmount", 0);
    lockMat_->SetFloat("_DistortAmount", 0);
  }
  if (auto* b = btn.Get()) {
    yl::Ref<BtnStageItem> self(this);
    clickListener_ = b->OnCustomClick.AddListener([self](const std::vector<std::string>&) {
      if (self && !self->isLocked) self->OnClick.Invoke();
    });
  }
  ApplyMaterial();
}

void BtnStageItem::SetImgSprite(const yl::Sprite& sprite) {
  if (auto* pic = Picture()) pic->sprite = sprite;
}

// Needs Init before it: without picMat_ the brightness is skipped, and Init would then fill in the
// unlocked value.
void BtnStageItem::SetLocked(bool locked) {
  isLocked = locked;
  if (picMat_) picMat_->SetFloat(lightValue, locked ? kLockedLight : kUnlockedLight);
  if (auto* lock = imgLock.Get()) lock->gameObject()->SetActive(locked);
  ApplyMaterial();
}

void BtnStageItem::DoEffect(bool isShow, float fadeDuartion, std::function<void()> callback) {
  if (auto* lock = imgLock.Get(); lock && lock->gameObject()->activeSelf()) {
    // This stops tweens aimed at the lock image; DoUnlock's punch is aimed at its transform and
    // runs on.
    yl::Tweens::Kill(lock);
    yl::Ref<yl::Image> l(lock);
    yl::Tweens::Float(lock->color.a, isShow ? 1.f : 0.f, fadeDuartion, [l](float a) {
      if (l) l->color.a = a;
    })->SetTarget(lock);
  }
  if (!picMat_) {
    if (callback) callback();
    return;
  }
  // The old tween has to go first, or two would write the same float. The effect then starts from
  // the opposite end, so a show begins fully dissolved whatever was on screen.
  yl::Tweens::Kill(picMat_.get());
  picMat_->SetFloat(effectIntensity, isShow ? kGone : kShown);
  yl::RenderTweens::MaterialFloat(picMat_, effectIntensity, isShow ? kShown : kGone, fadeDuartion)
      ->SetEase(yl::Ease::Linear)
      ->OnComplete([callback] {
        if (callback) callback();
      });
}

// With both materials present, the shake runs from 0.8 s to 2.1 s, the sound and dissolve start at
// 1.5 s, and the lock is gone at 2.7 s (1.5 + 1.2). isLocked stays true until then, so taps during
// the animation are ignored.
void BtnStageItem::DoUnlock() {
  unlocking_ = true;
  yl::Ref<BtnStageItem> self(this);
  if (auto* lock = imgLock.Get()) {
    // A punch of the lock about the view axis: 6 swings, dying out over 1.3 s.
    yl::Ref<yl::Transform> t(lock->transform());
    yl::Tweens::Float(0, 1, 1.3f, [t](float k) {
      if (!t) return;
      // At k = 1/12 this is 8 * 11/12 * sin(pi/2), about 7.3 degrees; at k = 1 the swing has
      // shrunk to zero, so the lock ends upright.
      float a = 8.f * (1.f - k) * std::sin(k * 6.f * std::numbers::pi_v<float>);
      t->SetLocalEulerAngles({0, 0, a});
    })->SetEase(yl::Ease::Linear)->SetDelay(0.8f)->SetTarget(lock->transform());
  }
  yl::AttachTimer(this, 1.5f, [self] {
    if (!self) return;
    if (auto* am = AudioManager::Ins(); am && self->audioClip) am->Play2DAudio(self->audioClip, {}, false, {}, 0.8f);
    if (self->picMat_) yl::RenderTweens::MaterialFloat(self->picMat_, lightValue, 0.9f, 1.2f);
    if (auto& m = self->lockMat_) {
      yl::RenderTweens::MaterialFloat(m, "_Alpha", 0, 1.2f);
      yl::RenderTweens::MaterialFloat(m, "_FadeAmount", 1, 1.2f);
      yl::RenderTweens::MaterialFloat(m, "_DistortAmount", 2, 1.2f)->OnComplete([self] {
        if (!self) return;
        self->isLocked = false;
        self->unlocking_ = false;
        if (auto* lock = self->imgLock.Get()) lock->gameObject()->SetActive(false);
      });
    } else {
      // No lock material means nothing to dissolve, so the button opens as soon as the timer
      // fires.
      self->isLocked = false;
      self->unlocking_ = false;
      if (auto* lock = self->imgLock.Get()) lock->gameObject()->SetActive(false);
    }
  });
}

void BtnStageItem::ApplyMaterial() {
  if (!picMat_) return;
  float l = picMat_->GetFloat(lightValue, 1);
  yl::Color tint{l, l, l, 1};
  if (picMat_->GetColor("_Color") != tint) picMat_->SetColor("_Color", tint);
  // effectIntensity 1 is whole, -0.25 fully dissolved.
  float e = picMat_->GetFloat(effectIntensity, kShown);
  // The range spans 1.25, so an intensity of 0.375 gives 0.625 / 1.25 = 0.5; the clamp holds
  // values outside the range at whole or fully dissolved.
  float fade = std::clamp((kShown - e) / (kShown - kGone), 0.f, 1.f);
  if (picMat_->GetFloat("_FadeAmount", 0) != fade) picMat_->SetFloat("_FadeAmount", fade);
}

void BtnStageItem::LateUpdate() { ApplyMaterial(); }

void BtnStageItem::OnDestroy() {
  if (auto* b = btn.Get(); b && clickListener_ >= 0) b->OnCustomClick.RemoveListener(clickListener_);
  if (picMat_) yl::Tweens::Kill(picMat_.get());
  if (lockMat_) yl::Tweens::Kill(lockMat_.get());
}

void BtnStageItem::ReadSettings(yl::SettingsReader& r) {
  r.ReadRef("btn", btn);
  r.ReadRef("imgLock", imgLock);
  std::string clip;
  if (r.Read("audioClip", clip) && !clip.empty()) audioClip = yl::Audio::LoadClip(clip);
}

bool BtnStageItem::DriverGet(const std::string& name, std::string& out) const {
  if (name == "isLocked") out = isLocked ? "true" : "false";
  else if (name == "unlocking") out = unlocking_ ? "true" : "false";
  else if (name == "lightValue") out = std::to_string(picMat_ ? picMat_->GetFloat(lightValue, 1) : 1.f);
  else if (name == "effectIntensity") out = std::to_string(picMat_ ? picMat_->GetFloat(effectIntensity, 1) : 1.f);
  else return false;
  return true;
}
