#pragma once
// Plays a move, scale or rotation on a UI element each time it becomes active: panels and
// pictures slide, pop or turn in whenever they are shown.
#include <functional>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Tween.h"
#include "engine/ui/RectTransform.h"

enum class TweenType { Move = 0, Scale = 1, Rotate = 2 };

class UITween : public yl::Component {
 public:
  TweenType tweenType = TweenType::Move;
  bool playOnAwake = true;

  yl::Ease moveEase = yl::Ease::OutQuad;
  float moveDuartion = 0.5f;
  yl::Vec2 startPos;
  yl::Vec2 targetPos;
  // The target is where the element stands in the scene; startPos is where it comes from.
  bool useBasePosToTarget = true;
  float delayMove = 0;
  bool onlyMoveX = false;
  bool onlyMoveY = true;

  yl::Ease scaleOpenEase = yl::Ease::OutBack;
  yl::Ease scaleCloseEase = yl::Ease::InBack;  // kept for the scene files; nothing closes yet
  float scaleDuartion = 0.5f;
  yl::Vec3 startScale;
  yl::Vec3 TargetScale{1, 1, 1};
  float delayScale = 0;

  yl::Ease rotateEase = yl::Ease::Linear;  // kept for the scene files; rotation uses the default
  float rotateDuartion = 0;
  yl::Vec3 startAngle;
  yl::Vec3 addAngle;
  float delayRotate = 0;  // kept for the scene files; rotation starts at once

  void DoMove();
  void DoScale();
  // `callback` runs once the rotation has finished.
  void DoRotate(std::function<void()> callback = {});

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  void ReadSettings(yl::SettingsReader& r) override;

  // An easing given by name ("OutQuad", "Linear"...) or number; false when it is neither.
  static bool ParseEase(const nlohmann::json& v, yl::Ease& out);

 private:
  yl::RectTransform* Rect();
  // One animation at a time: a new one replaces whatever is still running.
  void Replace(yl::TweenPtr t);
  yl::TweenPtr running_;
};
