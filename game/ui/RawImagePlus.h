#pragma once
// A raw image that keeps its texture's aspect ratio: stretched as the rectangle is, cropped to
// fill it, or shrunk to fit inside it.
#include <SDL.h>

#include "engine/ui/Graphic.h"

enum class ScaleMode { StretchToFill = 0, ScaleAndCrop = 1, ScaleToFit = 2 };

class RawImagePlus : public yl::RawImage {
 public:
  static constexpr int QuadIndices[6] = {0, 1, 2, 2, 3, 0};

  // What one draw puts on screen, before the rectangle's transform: `rect` in the rectangle's
  // local space (y up, pivot at the origin), `uv` in texture-rectangle coordinates (from the
  // bottom-left, as uvRect is given).
  struct Fit {
    yl::Rect rect;
    yl::Rect uv;
  };
  // `texSize` is the texture's size in pixels; a size without area leaves everything as given.
  static Fit Compute(ScaleMode mode, yl::Rect rect, yl::Vec2 pivot, yl::Vec2 texSize, yl::Rect uv);

  ::ScaleMode GetScaleMode() const { return scaleMode; }
  void SetScaleMode(::ScaleMode m) { scaleMode = m; }

  void Draw(yl::UIDrawContext& ctx) override;
  void ReadSettings(yl::SettingsReader& r) override;

  ::ScaleMode scaleMode = ScaleMode::ScaleToFit;

 private:
  SDL_Vertex _vertices[4]{};
};
