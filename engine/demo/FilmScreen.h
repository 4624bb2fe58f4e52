#pragma once
// Shows a VideoPlayer's picture on the RawImage of this object. The player makes its texture
// when its film opens (at Awake, after every setting of the file was read), so the image picks
// it up here rather than by name in its own settings; a film opened again later is followed too.
//
// Scene settings of "FilmScreen": "player" (the object holding the VideoPlayer). While the film
// is not open the image shows nothing (its plain colour).
#include "engine/core/Object.h"

namespace yl {

class VideoPlayer;

class FilmScreen : public Component {
 public:
  Ref<VideoPlayer> player;

  // Hands the current texture to the image (Update does this each frame).
  void Refresh();

  void LateUpdate() override;
  void DeclareFields(yl::Fields& f) override;
};

}  // namespace yl
