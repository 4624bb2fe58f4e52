/*
 * Moves a skeleton figure across the background again and again. Start works out two rates from
 * the marks' sizes and calls Cross, which tweens position and scale from a mark on one side to a
 * mark on the other. Arrived then picks a direction and waits before the next Cross. While it
 * moves, Update derives animation speed and alpha from the current scale.
 */
#include "game/flow/AI_Stage_KunBack.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "game/core/LLog.h"

YL_REGISTER_COMPONENT(AI_Stage_KunBack);

void AI_Stage_KunBack::Start() {
  if (!skel) skel = GetComponent<yl::SkeletonAnimation>();
  float d = (leftButtom && leftUp) ? leftButtom->localScale().x - leftUp->localScale().x : 0;
  if (std::fabs(d) < 1e-4f) {
    // Both sides equally far: keep the far values rather than divide by nothing.
    LLog::LogWarning("AI_Stage_KunBack: 上下两个标记一样大");
    float s = leftUp ? std::max(leftUp->localScale().x, 1e-3f) : 1;
    // Update multiplies by the scale, so dividing by it here gives the x value back at that size:
    // alpha 0.4 at scale 0.5 gives rate 0.8, and 0.5 * 0.8 is 0.4.
    skelTimeScaleRate = skelTimeScale.x / s;
    skelAlphaRate = skelAlpha.x / s;
  } else {
    skelTimeScaleRate = (skelTimeScale.y - skelTimeScale.x) / d;
    skelAlphaRate = (skelAlpha.y - skelAlpha.x) / d;
  }
  isRight = false;
  Cross(yl::Random::Range(0.f, std::nextafter(1.f, 0.f)), yl::Random::Range(0.f, std::nextafter(1.f, 0.f)));
}

// p picks the height of the target and q that of the start, below 0.5 meaning the upper mark;
// isRight picks the sides.
void AI_Stage_KunBack::Cross(float p, float q) {
  if (isRight) {
    targetPos = p < 0.5f ? rightUp : rightButtom;
    currentPos = q < 0.5f ? leftUp : leftButtom;
  } else {
    targetPos = p < 0.5f ? leftUp : leftButtom;
    currentPos = q < 0.5f ? rightUp : rightButtom;
  }
  // Without both marks no tween starts, so Arrived is not reached and no further crossing is
  // booked.
  if (!targetPos || !currentPos) return;
  yl::Transform* t = transform();
  t->SetPosition(currentPos->position());
  t->SetLocalScale(currentPos->localScale());
  if (auto* s = skel.Get()) s->SetFlipX(isRight);
  bool pLow = p < 0.5f, qLow = q < 0.5f;
  // Going up, towards the far mark, it slows down; coming down it speeds up; at equal height the
  // pace is even.
  moveEase = pLow == qLow ? yl::Ease::Linear : (pLow ? yl::Ease::OutSine : yl::Ease::InSine);
  yl::Tweens::Kill(t);
  moving_ = true;
  yl::Tweens::Move(t, targetPos->position(), duration)->SetEase(moveEase);
  yl::Ref<AI_Stage_KunBack> self(this);
  // Same duration and ease as the move, so size and place stay in step and one completion callback
  // serves both.
  yl::Tweens::Scale(t, targetPos->localScale(), duration)->SetEase(moveEase)->OnComplete([self] {
    if (self) self->Arrived();
  });
}

void AI_Stage_KunBack::Arrived() {
  moving_ = false;
  // Drawn afresh each time, so the figure may cross the same way twice running.
  isRight = yl::Random::Value() < 0.5f;
  yl::Ref<AI_Stage_KunBack> self(this);
  wait_ = yl::AttachTimer(this, yl::Random::Range(3.f, 5.f), [self] {
    if (self)
      self->Cross(yl::Random::Range(0.f, std::nextafter(1.f, 0.f)), yl::Random::Range(0.f, std::nextafter(1.f, 0.f)));
  });
}

void AI_Stage_KunBack::Update() {
  if (!moving_) return;
  auto* s = skel.Get();
  if (!s) return;
  float sx = transform()->localScale().x;
  s->SetTimeScale(sx * skelTimeScaleRate);
  yl::Color c = s->color();
  c.a = sx * skelAlphaRate;
  s->SetColor(c);
}

void AI_Stage_KunBack::OnDestroy() {
  // Ends the tweens and the pending wait, either of which would otherwise outlast the component.
  yl::Tweens::Kill(transform());
  if (wait_) wait_->Cancel();
}

void AI_Stage_KunBack::ReadSettings(yl::SettingsReader& r) {
  r.ReadRef("leftUp", leftUp);
  r.ReadRef("leftButtom", leftButtom);
  r.ReadRef("rightUp", rightUp);
  r.ReadRef("rightButtom", rightButtom);
  r.Read("duration", duration);
  r.ReadRef("skel", skel);
  r.Read("skelTimeScale", skelTimeScale);
  r.Read("skelAlpha", skelAlpha);
}

bool AI_Stage_KunBack::DriverGet(const std::string& name, std::string& out) const {
  if (name == "isRight") out = isRight ? "true" : "false";
  else if (name == "moving") out = moving_ ? "true" : "false";
  else if (name == "alpha") out = std::to_string(skel ? skel->color().a : 0.f);
  else return false;
  return true;
}
