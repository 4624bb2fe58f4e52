/*
 * Keeps the global list of sorting layers, manages each renderer's shared or private material, and
 * orders renderers for drawing. Renderers store their layer by name and RenderBefore looks up its
 * index at each comparison, so a changed list takes effect at the next sort.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

namespace yl {

namespace {
std::vector<std::string>& LayerNames() {
  static std::vector<std::string> n = {"Default", "Background", "AI_NPC", "SceneGo", "Player", "OverPlayer"};
  return n;
}
uint64_t& Serial() {
  static uint64_t s = 0;
  return s;
}
}  // namespace

const std::vector<std::string>& SortingLayers::Names() { return LayerNames(); }
void SortingLayers::Set(std::vector<std::string> names) {
  // IndexOf falls back to "Default", so the list must contain it: {"A", "B"} becomes {"Default",
  // "A", "B"}, and unknown names then get index 0.
  if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
  LayerNames() = std::move(names);
}
int SortingLayers::IndexOf(const std::string& name) {
  const auto& n = LayerNames();
  auto it = std::find(n.begin(), n.end(), name);
  if (it == n.end()) it = std::find(n.begin(), n.end(), "Default");
  return int(it - n.begin());
}
void SortingLayers::ResetToDefault() {
  LayerNames() = {"Default", "Background", "AI_NPC", "SceneGo", "Player", "OverPlayer"};
}

Renderer::Renderer() : material_(Materials::Default()), serial_(++Serial()) {}

void Renderer::SetSharedMaterial(MaterialPtr m) {
  material_ = m ? std::move(m) : Materials::Default();
  // Clearing the flag makes the next material() call clone again, leaving the newly shared
  // material untouched.
  ownMaterial_ = false;
}

const MaterialPtr& Renderer::material() {
  if (!ownMaterial_) {
    material_ = material_->Clone();
    ownMaterial_ = true;
  }
  return material_;
}

MaterialParams Renderer::Params(float time) const {
  MaterialParams p = MaterialParams::Resolve(material_.get(), block_.empty() ? nullptr : &block_);
  p.time = time;
  return p;
}

void Renderer::ReadSettings(SettingsReader& r) {
  r.Read("sortingLayerName", sortingLayerName);
  r.Read("sortingLayer", sortingLayerName);
  r.Read("sortingOrder", sortingOrder);
  std::string mat;
  if (r.Read("material", mat)) SetSharedMaterial(Materials::Get(mat));
  // Has to follow the "material" read, since SetSharedMaterial would drop the private copy these
  // properties are written to.
  if (r.Has("materialProps")) material()->ReadJson(r.Raw("materialProps"));
}

bool RenderBefore(const Renderer* a, const Renderer* b) {
  int la = a->SortingLayerIndex(), lb = b->SortingLayerIndex();
  if (la != lb) return la < lb;
  if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
  float za = a->transform()->position().z, zb = b->transform()->position().z;
  if (za != zb) return za > zb;  // farther first
  uint64_t ta = a->BatchTextureId(), tb = b->BatchTextureId();
  if (ta != tb) return ta < tb;
  // Serials are unique, so no two renderers tie; std::sort is not stable and could otherwise
  // reorder equals between frames.
  return a->CreationIndex() < b->CreationIndex();
}

void SortRenderers(std::vector<Renderer*>& v) { std::sort(v.begin(), v.end(), RenderBefore); }

}  // namespace yl
