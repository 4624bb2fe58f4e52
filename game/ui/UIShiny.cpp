/*
 * Draws a shine band while a timed sweep is running. Play restarts the sweep and the elapsed time
 * together; Update advances both and ends the run at the sweep's duration.
 */
#include "game/ui/UIShiny.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"

void UIShiny::Play() {
  sweep.loop = false;
  sweep.Restart();
  elapsed_ = 0;
  playing_ = true;
}

void UIShiny::Update() {
  if (!playing_) return;
  sweep.Advance(yl::Time::deltaTime);
  elapsed_ += yl::Time::deltaTime;
  if (elapsed_ >= sweep.duration) playing_ = false;
}

void UIShiny::Draw(yl::UIDrawContext& ctx) {
  if (!playing_ || !ctx.list) return;
  yl::Color c = sweep.color;
  c.a *= ctx.alpha;
  yl::DrawShineBand(*ctx.list, rectTransform()->ScreenRect(), sweep.Location(), sweep.width, c);
}

void UIShiny::ReadSettings(yl::SettingsReader& r) {
  yl::Graphic::ReadSettings(r);
  r.Read("duration", sweep.duration);
  r.Read("width", sweep.width);
  r.Read("shineColor", sweep.color);
  // Set after the base settings are read, so it overrides them.
  raycastTarget = false;
}

YL_REGISTER_COMPONENT(UIShiny);
