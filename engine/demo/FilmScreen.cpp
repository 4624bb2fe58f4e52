#include "engine/demo/FilmScreen.h"

#include "engine/core/Registry.h"
#include "engine/ui/Graphic.h"
#include "engine/video/VideoPlayer.h"

namespace yl {

YL_REGISTER_COMPONENT(FilmScreen);

void FilmScreen::DeclareFields(yl::Fields& f) {
  f.Ref("player", player);
}

// Late, so a film opened or advanced in this frame's Update is already in the texture.
void FilmScreen::LateUpdate() { Refresh(); }

void FilmScreen::Refresh() {
  auto* img = GetComponent<RawImage>();
  if (!img) return;
  VideoPlayer* v = player.Get();
  if (!v || !v->isPrepared()) {
    img->texture = nullptr;
    return;
  }
  auto tex = v->texture();
  if (img->texture != tex) img->texture = tex;
}

}  // namespace yl
