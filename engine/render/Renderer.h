#pragma once
// World renderers and the sorting they share. Every world renderer derives from Renderer and
// emits its triangles into the frame's world DrawList (screen pixels) through a RenderContext.
// Sorting: sorting layer (by its place in SortingLayers), then sortingOrder, then depth
// (larger z is farther and drawn first); renderers that tie on all three are grouped by texture
// so they batch, then kept in creation order.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"

namespace yl {

class Camera;

// The ordered list of sorting layer names (front-most last). Unknown names sort as "Default".
class SortingLayers {
 public:
  static const std::vector<std::string>& Names();
  static void Set(std::vector<std::string> names);
  static int IndexOf(const std::string& name);  // place in the list; Default's place if unknown
  static void ResetToDefault();  // "Default", "Background", "AI_NPC", "SceneGo", "Player", "OverPlayer"
};

struct RenderContext {
  DrawList* list = nullptr;
  const Camera* camera = nullptr;
  Vec2 screenSize;         // render output in pixels
  float pixelsPerUnit = 1; // screen pixels per world unit for this camera
  float time = 0;
  Affine worldToScreen;    // world units -> screen pixels
  Vec2 WorldToScreen(Vec2 w) const { return worldToScreen.Apply(w); }
};

class Renderer : public Component {
 public:
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

  // The shared material (many renderers may hold the same one).
  const MaterialPtr& sharedMaterial() const { return material_; }
  void SetSharedMaterial(MaterialPtr m);
  // This renderer's own material: the first call replaces the shared one with a private copy.
  const MaterialPtr& material();
  bool HasOwnMaterial() const { return ownMaterial_; }
  void SetPropertyBlock(const MaterialPropertyBlock& b) { block_ = b; }
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
  const MaterialPropertyBlock& propertyBlock() const { return block_; }
  MaterialParams Params(float time = 0) const;

  int SortingLayerIndex() const { return SortingLayers::IndexOf(sortingLayerName); }
  uint64_t CreationIndex() const { return serial_; }
  virtual void Emit(RenderContext& ctx) = 0;
  // World-space bounds for culling; empty (w=0) means "always draw".
  virtual Rect WorldBounds() const { return {}; }
  // The texture most of its triangles use (0: none), to group ties for batching.
  virtual uint64_t BatchTextureId() const { return 0; }
  bool isVisible = false;  // drawn by a camera in the last frame

  // Reads sortingLayerName, sortingOrder, "material" (name) and "materialProps" (object).
  void ReadSettings(SettingsReader& r) override;

 protected:
  Renderer();

 private:
  MaterialPtr material_;
  bool ownMaterial_ = false;
  MaterialPropertyBlock block_;
  uint64_t serial_;
};

// Strict weak order used by the renderer (exposed for tests and for the UI's world overlays).
bool RenderBefore(const Renderer* a, const Renderer* b);
void SortRenderers(std::vector<Renderer*>& v);

}  // namespace yl
