// The render system pumps SDL's events once per frame; the input layer listens there so the
// window's own handling (quit, resize, fullscreen keys) and ours see the same events.
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"

namespace yl {

void HookRenderEvents(InputSystem& in) {
  RenderSystem* rs = RenderSystem::Instance();
  if (!rs) return;
  auto refresh = [&in, rs] {
    in.outputSize = rs->OutputSize();
    Vec2 p = rs->WindowToPixels({1000, 1000});
    in.windowToPixels = {p.x / 1000.f, p.y / 1000.f};
  };
  refresh();
  rs->sdlEvent.Subscribe([&in](const SDL_Event& e) { in.HandleSdlEvent(e); }, &in);
  rs->resized.Subscribe([refresh](Vec2) { refresh(); }, &in);
}

void UnhookRenderEvents(InputSystem& in) {
  if (RenderSystem* rs = RenderSystem::Instance()) {
    rs->sdlEvent.UnsubscribeOwner(&in);
    rs->resized.UnsubscribeOwner(&in);
  }
}

}  // namespace yl
