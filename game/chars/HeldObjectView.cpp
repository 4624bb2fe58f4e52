/*
 * Draws one carried world object into the UI's draw list and keeps it out of the world pass. Hold
 * and Release set the one shared reference; Draw then collects the object's visible renderers
 * afresh, emits them through the main camera and renews the exclusion. With nothing held, or the
 * object inactive, Draw emits nothing.
 */
#include "game/chars/HeldObjectView.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

YL_REGISTER_COMPONENT(HeldObjectView);

namespace {
void LeaveOut(const std::vector<yl::Renderer*>& rs) {
  if (yl::RenderSystem* sys = yl::RenderSystem::Instance())
    sys->LeaveOutOfNextWorldPass(std::vector<const yl::Renderer*>(rs.begin(), rs.end()));
}
}  // namespace

std::vector<yl::Renderer*> HeldObjectView::RenderersOf(CharHolder* obj) {
  std::vector<yl::Renderer*> out;
  yl::Camera* cam = yl::Camera::main();
  if (!obj || !cam || !obj->gameObject()->activeInHierarchy()) return out;
  // Keeps to what the main camera would show: the layer picks one bit of its mask, so layer 5 is
  // tested against 1u << 5, which is 32.
  for (yl::Renderer* r : obj->gameObject()->GetComponentsInChildren<yl::Renderer>())
    if (r->IsActiveAndEnabled() && (cam->cullingMask & (1u << (r->gameObject()->layer() & 31)))) out.push_back(r);
  yl::SortRenderers(out);
  return out;
}

void HeldObjectView::Hold(CharHolder* obj) {
  held_ = yl::Ref<CharHolder>(obj);
  // From this frame on, not only from the next one: it is never drawn twice.
  LeaveOut(RenderersOf(obj));
}

void HeldObjectView::Release(CharHolder* obj) {
  // A glyph that lets go late must not end the hold of another object.
  if (obj && held_.Get() != obj) return;
  held_.Reset();
  LeaveOut({});
}

CharHolder* HeldObjectView::Held() { return held_.Get(); }

void HeldObjectView::DeclareFields(yl::Fields& f) {
  f.State("holding", [] {
    CharHolder* h = held_.Get();
    return h ? h->gameObject()->name() : std::string("-");
  });
}

void HeldObjectView::Draw(yl::UIDrawContext& ctx) {
  yl::Camera* cam = yl::Camera::main();
  yl::RenderSystem* sys = yl::RenderSystem::Instance();
  if (!cam || !sys || !ctx.list) return;
  std::vector<yl::Renderer*> rs = RenderersOf(held_.Get());
  if (rs.empty()) return;
  yl::RenderContext rc;
  rc.list = ctx.list;
  rc.camera = cam;
  rc.screenSize = sys->OutputSize();
  rc.pixelsPerUnit = cam->PixelsPerUnit();
  rc.worldToScreen = cam->WorldToScreenMatrix();
  rc.time = yl::Time::time;
  for (yl::Renderer* r : rs) r->Emit(rc);
  // A request covers only the next world pass, so it is made again with each draw.
  LeaveOut(rs);
}
