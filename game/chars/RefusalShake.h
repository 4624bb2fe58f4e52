#pragma once
// A piece of the panel shaking "no" when what the player tried was refused: three swings side to
// side around where it rests, dying away, and back at rest. A tween on the rectangle, so killing
// the rectangle's tweens stops it; `done` comes when it has settled.
#include <functional>

#include "engine/core/Tween.h"
#include "engine/ui/RectTransform.h"

yl::TweenPtr ShakeNo(yl::RectTransform* rt, float width, float seconds, std::function<void()> done = {});
