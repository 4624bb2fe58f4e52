#pragma once
// Things drawn on a canvas. A Graphic has a colour, takes pointer hits over its rectangle when
// raycastTarget is on, and may be clipped by masks above it (maskable). A material's effects
// ("_Alpha", "_TwistUvAmount"...) apply to images as they do to sprites.
#include "engine/core/Object.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace yl {

struct UIDrawContext {
  DrawList* list = nullptr;
  float alpha = 1;  // from the canvas groups above
  float time = 0;
};

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  bool maskable = true;
  bool cull = false;  // skip drawing (still hit-testable)
  // Multiplied into the colour; selectables fade it for their states.
  Color crossFadeColor = Color::White();

  RectTransform* rectTransform() const;
  Color DrawColor(float groupAlpha) const;

  // The shared material (none: plain drawing); material() makes a private copy first.
  const MaterialPtr& sharedMaterial() const { return material_; }
  void SetSharedMaterial(MaterialPtr m) { material_ = std::move(m); ownMaterial_ = false; }
  const MaterialPtr& material();

  virtual void Draw(UIDrawContext& ctx) = 0;
  // Does a screen point inside the rectangle count as a hit (shaped images say no outside)?
  virtual bool IsRaycastLocationValid(Vec2 /*screen*/) const { return true; }
  // Layout's natural size (pixels of the canvas); negative: none.
  virtual Vec2 PreferredSize() const { return {-1, -1}; }
  // True when nothing is drawn outside the rectangle, so a graphic wholly outside its mask can
  // be skipped. Off unless the kind of graphic knows it.
  virtual bool DrawsInsideRect() const { return false; }

  // The graphic's colour as a tween target.
  void SetAlpha(float a) { color.a = a; }

  void ReadSettings(SettingsReader& r) override;

 protected:
  // Adds a quad of the local rectangle `local` with texture rectangle `uv` (0..1, y down).
  void AddLocalQuad(UIDrawContext& ctx, const TexturePtr& tex, Rect local, Rect uv, Color c, const Affine& toScreen);
  MaterialPtr material_;
  bool ownMaterial_ = false;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
// Origins: horizontal 0 left 1 right; vertical 0 bottom 1 top; radial 0 bottom 1 right 2 top 3 left.

class Image : public Graphic {
 public:
  Sprite sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  float fillAmount = 1;
  bool fillClockwise = true;
  bool preserveAspect = false;
  bool fillCenter = true;
  // Hits only where the picture's alpha is at least this (0: the whole rectangle).
  float alphaHitTestMinimumThreshold = 0;

  void SetNativeSize();
  void Draw(UIDrawContext& ctx) override;
  bool DrawsInsideRect() const override { return !material_; }  // effects may reach past it
  bool IsRaycastLocationValid(Vec2 screen) const override;
  Vec2 PreferredSize() const override;
  void ReadSettings(SettingsReader& r) override;

 private:
  Rect DrawRect() const;  // the rectangle after preserveAspect
  void DrawFilled(UIDrawContext& ctx, const Affine& m, Rect L, Rect uv, Color c);
};

class RawImage : public Graphic {
 public:
  TexturePtr texture;
  Rect uvRect{0, 0, 1, 1};  // x,y from the bottom-left as the familiar toolkits give it
  // The "texture" setting's name. A film registers its texture under a name only once it opens,
  // after the scene is read, so an image still without a texture looks the name up again as it
  // draws.
  std::string textureName;
  void Draw(UIDrawContext& ctx) override;
  bool DrawsInsideRect() const override;
  Vec2 PreferredSize() const override;
  void ReadSettings(SettingsReader& r) override;
};

}  // namespace yl
