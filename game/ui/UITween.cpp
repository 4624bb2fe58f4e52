/*
 * Plays one move, scale or rotation on its element, chosen by `tweenType` when enabled or by name
 * through InvokeAction. Awake settles the end points of a move; each Do method then puts the
 * element at its start value and hands a new tween to Replace, which keeps a single one running.
 * OnDestroy ends whatever is left.
 */
#include "game/ui/UITween.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

bool UITween::ParseEase(const nlohmann::json& v, yl::Ease& out) {
  if (v.is_string()) return yl::EaseByName(v.get<std::string>(), out);
  // By number, in the order of the enum.
  if (v.is_number_integer()) {
    int i = v.get<int>();
    // Checked before the cast, so an out-of-range number leaves `out` as it was.
    if (i < 0 || i > int(yl::Ease::InOutFlash)) return false;
    out = yl::Ease(i);
    return true;
  }
  return false;
}

yl::RectTransform* UITween::Rect() { return GetComponent<yl::RectTransform>(); }

void UITween::Replace(yl::TweenPtr t) {
  // The old tween is killed before its handle is dropped; otherwise two could write the same
  // property in turn.
  if (running_ && running_->IsActive()) running_->Kill();
  running_ = std::move(t);
}

void UITween::Awake() {
  if (tweenType != TweenType::Move) return;
  // Taken once here because DoMove shifts the element to startPos; reading it on a later enable
  // could pick up a position from the middle of a move.
  if (useBasePosToTarget)
    if (auto* rt = Rect()) targetPos = rt->anchoredPosition;
  // The locked axis is copied from the target, so it does not change during the move. With only Y
  // moving, start (0, -200) and target (100, 50) give a path from (100, -200) to (100, 50). If
  // both flags are set, X wins.
  if (onlyMoveX) startPos.y = targetPos.y;
  else if (onlyMoveY) startPos.x = targetPos.x;
}

void UITween::OnEnable() {
  if (!playOnAwake) return;
  // Clears any rotation left from before, whichever kind of tween follows.
  transform()->SetLocalEulerAngles({0, 0, 0});
  switch (tweenType) {
    case TweenType::Move: DoMove(); break;
    case TweenType::Scale: DoScale(); break;
    case TweenType::Rotate: DoRotate(); break;
  }
}

void UITween::OnDestroy() { Replace(nullptr); }

void UITween::DoMove() {
  yl::RectTransform* rt = Rect();
  if (!rt) {
    yl::LogWarn("UITween {}: 没有 RectTransform，无法移动", name());
    return;
  }
  // Applied before the delay begins, so the element waits at its start position and does not show
  // at the target first.
  rt->SetAnchoredPosition(startPos);
  yl::Ref<yl::RectTransform> ref(rt);
  auto t = yl::Tweens::To([ref] { return ref ? ref->anchoredPosition : yl::Vec2{}; },
                          [ref](yl::Vec2 p) {
                            if (ref) ref->SetAnchoredPosition(p);
                          },
                          targetPos, moveDuartion);
  t->SetTarget(rt)->SetDelay(delayMove)->SetEase(moveEase);
  Replace(t);
}

void UITween::DoScale() {
  yl::Transform* tr = transform();
  tr->SetLocalScale(startScale);
  auto t = yl::Tweens::Scale(tr, TargetScale, scaleDuartion);
  t->SetDelay(delayScale)->SetEase(scaleOpenEase);
  Replace(t);
}

void UITween::DoRotate(std::function<void()> callback) {
  yl::Transform* tr = transform();
  tr->SetLocalEulerAngles(startAngle);
  yl::Ref<yl::Transform> ref(tr);
  auto t = yl::Tweens::To([ref] { return ref ? ref->localEulerAngles() : yl::Vec3{}; },
                          [ref](yl::Vec3 e) {
                            if (ref) ref->SetLocalEulerAngles(e);
                          },
                          startAngle + addAngle, rotateDuartion);
  // The end angle is relative to the start: 30 plus an added 90 ends at 120.
  t->SetTarget(tr);
  if (callback) t->OnComplete(std::move(callback));
  Replace(t);
}

bool UITween::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "DoMove") DoMove();
  else if (action == "DoScale") DoScale();
  else if (action == "DoRotate") DoRotate();
  else return false;
  return true;
}

void UITween::ReadSettings(yl::SettingsReader& r) {
  auto ease = [&](const char* key, yl::Ease& e) {
    // A missing key keeps the current easing without a warning.
    if (!r.Has(key)) return;
    if (!ParseEase(r.Raw(key), e)) yl::LogWarn("UITween {}: 无法识别的缓动 {}，保持原值", name(), key);
  };
  if (r.Has("tweenType")) {
    const auto& v = r.Raw("tweenType");
    // Accepts either the name or the enum number; anything else keeps the current type.
    if (v == "Move" || v == 0) tweenType = TweenType::Move;
    else if (v == "Scale" || v == 1) tweenType = TweenType::Scale;
    else if (v == "Rotate" || v == 2) tweenType = TweenType::Rotate;
    else yl::LogWarn("UITween {}: 无法识别的 tweenType，保持原值", name());
  }
  r.Read("playOnAwake", playOnAwake);
  ease("moveEase", moveEase);
  r.Read("moveDuartion", moveDuartion);
  r.Read("startPos", startPos);
  r.Read("targetPos", targetPos);
  r.Read("useBasePosToTarget", useBasePosToTarget);
  r.Read("delayMove", delayMove);
  r.Read("onlyMoveX", onlyMoveX);
  r.Read("onlyMoveY", onlyMoveY);
  ease("scaleOpenEase", scaleOpenEase);
  ease("scaleCloseEase", scaleCloseEase);
  r.Read("scaleDuartion", scaleDuartion);
  r.Read("startScale", startScale);
  r.Read("TargetScale", TargetScale);
  r.Read("delayScale", delayScale);
  ease("rotateEase", rotateEase);
  r.Read("rotateDuartion", rotateDuartion);
  r.Read("startAngle", startAngle);
  r.Read("addAngle", addAngle);
  r.Read("delayRotate", delayRotate);
}

YL_REGISTER_COMPONENT(UITween);
