/*
 * Moves a rectangle sideways along a fading sine with a single tween.
 */
#include "game/chars/RefusalShake.h"

#include <cmath>

yl::TweenPtr ShakeNo(yl::RectTransform* rt, float width, float seconds, std::function<void()> done) {
  if (!rt) return nullptr;
  const yl::Vec2 rest = rt->anchoredPosition;
  return yl::Tweens::Float(0, 1, seconds, [rt, rest, width](float t) {
           // At t = 0.25 the sine is at 1.5 pi, or -1, so the offset is -0.75 * width.
           rt->SetAnchoredPosition({rest.x + width * std::sin(t * 6 * yl::kPi) * (1 - t), rest.y});
         })
      ->SetTarget(rt)
      ->OnComplete([rt, rest, done = std::move(done)] {
        rt->SetAnchoredPosition(rest);
        if (done) done();
      });
}
